/*
 * Turns pixels, decoded images or rendered text into one GL texture, then changes, filters and
 * draws it. The image and text paths convert to the requested format where needed and go through
 * initWithData, which wraps the bytes as a single level; that and ready-made mip chains end in
 * initWithMipmaps, where the GL texture is created and the size, format and mipmap fields are
 * recorded. The filtering choice outlives the GL name, so it can be made before an upload and is
 * applied again by each one. Updating, filtering and drawing all work on the name the last upload
 * left.
 */
#include "engine/renderer/Texture2D.h"

#include "engine/base/FrameDirty.h"

#include "engine/base/Log.h"
#include "engine/base/Utils.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"

#include <atomic>
#include <cstdlib>

namespace tess {

namespace {

// Null until a source is registered; getContentScaleFactor then answers 1.
std::atomic<Texture2D::ContentScaleFactorSource> contentScaleFactorSource{nullptr};
PixelFormat defaultAlphaPixelFormat = PixelFormat::AUTO;

constexpr GLuint kClampToEdge = GL_CLAMP_TO_EDGE;

// A power of two is its own next power of two: 64 stays 64, while 100 becomes 128 and fails. The
// first test keeps zero and negative sizes out.
bool isPowerOfTwo(int value) { return value > 0 && tsNextPOT(value) == value; }

// Picks the largest alignment GL accepts that divides the row length, so GL expects no padding
// after a row. A row of 5 pixels at 16 bits is 10 bytes and gives 2; at 32 bits it is 20 bytes and
// gives 4.
GLint unpackAlignmentFor(int bytesPerRow) {
    if (bytesPerRow % 8 == 0) return 8;
    if (bytesPerRow % 4 == 0) return 4;
    if (bytesPerRow % 2 == 0) return 2;
    return 1;
}

// One supported family is enough to pass. A compressed format the GPU still rejects shows up as a
// GL error when its level is uploaded.
bool deviceSamplesCompressedTextures() {
    Configuration* configuration = Configuration::getInstance();
    return configuration->supportsPVRTC() || configuration->supportsETC() ||
           configuration->supportsS3TC() || configuration->supportsATITC();
}

} // namespace

void Texture2D::setContentScaleFactorSource(ContentScaleFactorSource source) {
    contentScaleFactorSource.store(source);
}

float Texture2D::getContentScaleFactor() {
    // Loaded once into a local, so the pointer tested for null is the same one that is called.
    ContentScaleFactorSource source = contentScaleFactorSource.load();
    return source != nullptr ? source() : 1.0f;
}

// The tess:: prefix selects the free function; without it the member would call itself.
const PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap() { return tess::getPixelFormatInfoMap(); }

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { defaultAlphaPixelFormat = format; }

PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return defaultAlphaPixelFormat; }

void Texture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    Image::setPVRImagesHavePremultipliedAlpha(haveAlphaPremultiplied);
}

Texture2D::Texture2D() = default;

// Drops the reference taken by setGLProgram and deletes the GL texture, so a GL context must be
// current when a texture that still has a name dies.
Texture2D::~Texture2D() {
    if (_shaderProgram != nullptr) {
        _shaderProgram->release();
    }
    delete _ninePatchInfo;
    if (_name != 0) {
        GL::deleteTexture(_name);
    }
}

bool Texture2D::initWithData(const void* data, int64_t dataLen, PixelFormat pixelFormat,
                             int pixelsWide, int pixelsHigh, const Size& /*contentSize*/) {
    TESS_CHECK(dataLen > 0 && pixelsWide > 0 && pixelsHigh > 0, "Invalid size", false);
    TESS_CHECK(data != nullptr, "Invalid size", false);
    // One level's length is a signed 32-bit count; longer data cannot be a
    // texture the GPU takes in one call.
    if (dataLen > INT32_MAX) {
        log("tess: Texture2D: %lld bytes are too many for one texture level",
            static_cast<long long>(dataLen));
        return false;
    }
    _MipmapInfo level;
    // The level record holds a non-const pointer, but the upload only reads through it, so casting
    // const away changes nothing for the caller.
    level.address = static_cast<unsigned char*>(const_cast<void*>(data));
    level.len = int(dataLen);
    return initWithMipmaps(&level, 1, pixelFormat, pixelsWide, pixelsHigh);
}

// Creates the GL texture for all the init methods. It works in three stages: check the arguments
// and level lengths, replace the GL name and set its parameters, then upload level by level. The
// fields describing the texture are written last, once GL has accepted every level.
bool Texture2D::initWithMipmaps(_MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat,
                                int pixelsWide, int pixelsHigh) {
    FrameDirty::mark();
    TESS_CHECK(pixelFormat != PixelFormat::NONE && pixelFormat != PixelFormat::AUTO,
               "the \"pixelFormat\" param must be a certain value!", false);
    TESS_CHECK(pixelsWide > 0 && pixelsHigh > 0, "Invalid size", false);
    if (mipmapsNum <= 0) {
        log("tess: WARNING: mipmap number is less than 1");
        return false;
    }
    TESS_CHECK(mipmaps != nullptr, "Invalid size", false);
    const PixelFormatInfo* info = findPixelFormatInfo(pixelFormat);
    if (info == nullptr) {
        log("tess: WARNING: unsupported pixelformat: %lx", static_cast<unsigned long>(pixelFormat));
        return false;
    }
    if (info->compressed && !deviceSamplesCompressedTextures()) {
        log("tess: WARNING: PVRTC/ETC images are not supported");
        return false;
    }
    // GL reads width x height pixels of every uncompressed level: a shorter
    // buffer would be read past its end.
    if (!info->compressed) {
        // 64-bit so that width x height x bits cannot wrap for large sizes. At 16 bits per pixel a
        // 5 x 3 level needs 30 bytes and the next one, 2 x 1, needs 4. The halving must match the
        // upload loop below.
        int64_t w = pixelsWide;
        int64_t h = pixelsHigh;
        for (int i = 0; i < mipmapsNum; ++i) {
            const int64_t needed = w * h * info->bpp / 8;
            if (mipmaps[i].address == nullptr || mipmaps[i].len < needed) {
                log("tess: Texture2D: level %d holds %d bytes, fewer than %lld x %lld pixels need",
                    i, mipmaps[i].len, static_cast<long long>(w), static_cast<long long>(h));
                return false;
            }
            w = std::max<int64_t>(w >> 1, 1);
            h = std::max<int64_t>(h >> 1, 1);
        }
    }

    // Levels of a chain have different row lengths, so only byte alignment suits them all: a
    // 4-pixel row at 16 bits is 8 bytes, but the 1-pixel row two levels down is 2. A single level
    // can use the wider alignment its row allows.
    GLint alignment = 1;
    if (mipmapsNum == 1 && !info->compressed) {
        alignment = unpackAlignmentFor(pixelsWide * info->bpp / 8);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    // The checks above come before this point, so a call they refuse leaves the earlier GL texture
    // in place.
    if (_name != 0) {
        GL::deleteTexture(_name);
        _name = 0;
    }
    glGenTextures(1, &_name);
    GL::bindTexture2D(_name);

    // A minification filter that uses mipmaps makes a texture with only level 0 incomplete, so
    // that kind is chosen only when several levels follow.
    const bool several = mipmapsNum > 1;
    const GLint minFilter = _antialiasEnabled
                                ? (several ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR)
                                : (several ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    // A new GL name starts with GL's default parameters, whose minification filter expects
    // mipmaps, so filters and wrapping are set on every upload. Wrapping chosen earlier through
    // setTexParameters goes back to clamping here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Reads an error left pending by earlier calls and only logs it. Otherwise the check after the
    // first level would take it for a failed upload.
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s %s %d\n", error, "engine/renderer/Texture2D.cpp",
            "initWithMipmaps", __LINE__);
    }

    int width = pixelsWide;
    int height = pixelsHigh;
    for (int i = 0; i < mipmapsNum; ++i) {
        const _MipmapInfo& level = mipmaps[i];
        // Compressed data needs its byte length passed on. For plain pixels GL works out the
        // length from size, format and alignment, which is why the levels were measured above.
        if (info->compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, i, info->internalFormat, width, height, 0,
                                   level.len, level.address);
        } else {
            glTexImage2D(GL_TEXTURE_2D, i, GLint(info->internalFormat), width, height, 0,
                         info->format, info->type, level.address);
        }
        // Only a warning, and the upload goes on: an 8 x 4 image logs it for its 4 x 2 level.
        // Level 0 is exempt.
        if (i > 0 && (width != height || tsNextPOT(width) != width)) {
            log("tess: Texture2D. WARNING. Mipmap level %u is not squared. Texture won't render "
                "correctly. width=%d != height=%d",
                unsigned(i), width, height);
        }
        error = glGetError();
        if (error != GL_NO_ERROR) {
            log("tess: Texture2D: Error uploading compressed texture level: %u . glError: 0x%04X",
                unsigned(i), error);
            return false;
        }
        // Each side stops at 1 while the other keeps halving, as GL requires of a full chain: 8 x
        // 2, 4 x 1, 2 x 1, 1 x 1.
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }

    _contentSize = Size(float(pixelsWide), float(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    // The whole texture is in use after an upload, so earlier values from setMaxS and setMaxT are
    // replaced.
    _maxS = 1.0f;
    _maxT = 1.0f;
    // Raw data carries no word on premultiplication, so the flag is reset here; callers that know
    // better must set it after the upload.
    _hasPremultipliedAlpha = false;
    _hasMipmaps = several;
    setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE));
    return true;
}

bool Texture2D::initWithImage(Image* image) {
    return initWithImage(image, defaultAlphaPixelFormat);
}

// Chooses one of three routes: mip chains and compressed images go up in the image's own format
// whatever was requested, and only a plain single-level image is converted.
bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (image == nullptr) {
        log("tess: Texture2D. Can't create Texture. UIImage is nil");
        return false;
    }
    const int imageWidth = image->getWidth();
    const int imageHeight = image->getHeight();
    const int maxTextureSize = Configuration::getInstance()->getMaxTextureSize();
    if (imageWidth > maxTextureSize || imageHeight > maxTextureSize) {
        log("tess: WARNING: Image (%u x %u) is bigger than the supported %u x %u",
            unsigned(imageWidth), unsigned(imageHeight), unsigned(maxTextureSize),
            unsigned(maxTextureSize));
        return false;
    }
    const PixelFormat imageFormat = image->getRenderFormat();
    PixelFormat requested = format;
    // NONE and AUTO both mean keeping the image's own format, so no conversion is asked for.
    if (requested == PixelFormat::NONE || requested == PixelFormat::AUTO) {
        requested = imageFormat;
    }

    // Every branch reports the upload's own result, so a texture that GL
    // refused is never handed on as made.
    if (image->getNumberOfMipmaps() > 1) {
        if (requested != imageFormat) {
            log("tess: WARNING: This image has more than 1 mipmaps and we will not convert the data format");
        }
        return initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), imageFormat,
                               imageWidth, imageHeight);
    }
    if (image->isCompressed()) {
        if (requested != imageFormat) {
            log("tess: WARNING: This image is compressed and we cann't convert it for now");
        }
        return initWithData(image->getData(), image->getDataLen(), imageFormat, imageWidth,
                            imageHeight, Size(float(imageWidth), float(imageHeight)));
    }

    unsigned char* converted = nullptr;
    int64_t convertedLen = 0;
    // The upload uses the format returned here, not the requested one, because it is the format
    // that describes the converted bytes.
    const PixelFormat uploaded = convertDataToFormat(image->getData(), image->getDataLen(),
                                                     imageFormat, requested, &converted,
                                                     &convertedLen);
    const bool made = initWithData(converted, convertedLen, uploaded, imageWidth, imageHeight,
                                   Size(float(imageWidth), float(imageHeight)));
    // The conversion can hand back the image's own buffer, which must not be freed here. A
    // separate buffer can go at once, since GL has copied the pixels by the time the upload
    // returns.
    if (converted != image->getData()) {
        free(converted);
    }
    // Set after initWithData, which resets the flag to false.
    if (made) {
        _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    }
    return made;
}

bool Texture2D::initWithString(const char* text, const std::string& fontName, float fontSize,
                               const Size& dimensions, TextHAlignment hAlignment,
                               TextVAlignment vAlignment) {
    FontDefinition definition;
    definition._fontName = fontName;
    // The fraction is dropped before the content scale is applied: 12.9 at scale 2 is rendered at
    // 24, not 25.
    definition._fontSize = int(fontSize);
    definition._dimensions = dimensions;
    definition._horizontalAlignment = hAlignment;
    definition._verticalAlignment = vAlignment;
    definition._fillColor = Color3B::WHITE;
    return initWithString(text, definition);
}

// Scales the definition to pixels, has the device render the text to a bitmap, converts that to
// the requested format and uploads it.
bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition) {
    if (text == nullptr || text[0] == '\0') {
        return false;
    }
    // High nibble: 1 top, 3 centre, 2 bottom; low nibble: 1 left, 3 centre,
    // 2 right (any other horizontal value).
    unsigned vertical = 0;
    switch (textDefinition._verticalAlignment) {
    case TextVAlignment::TOP: vertical = 0x10; break;
    case TextVAlignment::CENTER: vertical = 0x30; break;
    case TextVAlignment::BOTTOM: vertical = 0x20; break;
    default: break;
    }
    TESS_CHECK(vertical != 0, "Not supported alignment format!", false);
    unsigned horizontal = 0x2;
    if (textDefinition._horizontalAlignment == TextHAlignment::LEFT) {
        horizontal = 0x1;
    } else if (textDefinition._horizontalAlignment == TextHAlignment::CENTER) {
        horizontal = 0x3;
    }
    // The two nibbles combine into one value: top and left give 0x11, centred both ways gives
    // 0x33.
    const auto align = static_cast<Device::TextAlign>(vertical | horizontal);
    TESS_CHECK(!textDefinition._stroke._strokeEnabled,
               "Currently stroke only supported on iOS and Android!", false);

    PixelFormat requested = defaultAlphaPixelFormat;
    if (requested == PixelFormat::AUTO || requested == PixelFormat::NONE) {
        requested = PixelFormat::RGBA8888;
    }
    const float scale = getContentScaleFactor();
    // Works on a copy, so the caller's definition stays in points. The font size is cut to a whole
    // number again: 13 at scale 1.5 gives 19.
    FontDefinition scaled = textDefinition;
    scaled._fontSize = int(float(textDefinition._fontSize) * scale);
    scaled._dimensions.width = textDefinition._dimensions.width * scale;
    scaled._dimensions.height = textDefinition._dimensions.height * scale;
    scaled._stroke._strokeSize = textDefinition._stroke._strokeSize * scale;
    scaled._shadow._shadowEnabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data bitmap = Device::getTextureDataForText(text, scaled, align, width, height, premultiplied);
    if (bitmap.isNull() || width <= 0 || height <= 0) {
        return false;
    }
    unsigned char* converted = nullptr;
    int64_t convertedLen = 0;
    // The bitmap is taken as 4 bytes per pixel, so 100 x 20 is 8000 bytes; the first factor is
    // widened so that the product is computed in 64 bits.
    const PixelFormat uploaded =
        convertDataToFormat(bitmap.getBytes(), int64_t(width) * height * 4, PixelFormat::RGBA8888,
                            requested, &converted, &convertedLen);
    const bool made = initWithData(converted, convertedLen, uploaded, width, height,
                                   Size(float(width), float(height)));
    // As with images, only a buffer separate from the bitmap is freed; the bitmap's own bytes
    // belong to the Data object.
    if (converted != bitmap.getBytes()) {
        free(converted);
    }
    // Must follow the upload, which clears the flag.
    _hasPremultipliedAlpha = premultiplied;
    return made;
}

// GL reads the rectangle from the pointer without knowing how long the buffer is, so the caller
// must supply width x height pixels in the texture's format and keep the rectangle inside level 0.
bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height) {
    FrameDirty::mark();
    if (_name == 0) {
        return false;
    }
    const PixelFormatInfo* info = findPixelFormatInfo(_pixelFormat);
    TESS_CHECK(info != nullptr, "unrecognized pixel format", false);
    GL::bindTexture2D(_name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info->format, info->type,
                    data);
    return true;
}

void Texture2D::releaseGLTexture() {
    FrameDirty::mark();
    if (_name != 0) {
        GL::deleteTexture(_name);
    }
    // Zero marks the texture as having no GL name: the destructor will not delete it again and
    // updateWithData returns false.
    _name = 0;
}

// Converts pixels to points with the factor in force at the time of the call, so the result can
// change without an upload. 200 pixels at scale 2 are 100 points.
Size Texture2D::getContentSize() const {
    const float scale = getContentScaleFactor();
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

void Texture2D::setGLProgram(GLProgram* program) {
    FrameDirty::mark();
    // The new program is retained before the old one is released, so setting the same program
    // again cannot destroy it in between. Null just drops the current one.
    if (program != nullptr) {
        program->retain();
    }
    if (_shaderProgram != nullptr) {
        _shaderProgram->release();
    }
    _shaderProgram = program;
}

unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format) const {
    if (format == PixelFormat::NONE || format == PixelFormat::AUTO) {
        return 0;
    }
    // A format without a table row yields 0, the same answer as NONE and AUTO.
    const PixelFormatInfo* info = findPixelFormatInfo(format);
    return info != nullptr ? unsigned(info->bpp) : 0;
}

unsigned int Texture2D::getBitsPerPixelForFormat() const {
    return getBitsPerPixelForFormat(_pixelFormat);
}

// Names only the formats listed; any other is reported through assertFailed and returns null, so
// the result needs a null check before use as a string.
const char* Texture2D::getStringForFormat() const {
    switch (_pixelFormat) {
    case PixelFormat::RGBA8888: return "RGBA8888";
    case PixelFormat::RGB888: return "RGB888";
    case PixelFormat::RGB565: return "RGB565";
    case PixelFormat::A8: return "A8";
    case PixelFormat::I8: return "I8";
    case PixelFormat::AI88: return "AI88";
    case PixelFormat::RGBA4444: return "RGBA4444";
    case PixelFormat::RGB5A1: return "RGB5A1";
    case PixelFormat::PVRTC4: return "PVRTC4";
    case PixelFormat::PVRTC2: return "PVRTC2";
    default: break;
    }
    assertFailed("unrecognized pixel format");
    return nullptr;
}

std::string Texture2D::getDescription() const {
    char text[160];
    snprintf(text, sizeof(text), "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>",
             _name, long(_pixelsWide), long(_pixelsHigh), double(_maxS), double(_maxT));
    return text;
}

void Texture2D::setTexParameters(const _TexParams& texParams) {
    FrameDirty::mark();
    // Each axis is judged separately: a 100 x 64 texture must clamp along S but may repeat along
    // T.
    TESS_CHECK((isPowerOfTwo(_pixelsWide) || texParams.wrapS == kClampToEdge) &&
                   (isPowerOfTwo(_pixelsHigh) || texParams.wrapT == kClampToEdge),
               "GL_CLAMP_TO_EDGE should be used in NPOT dimensions");
    GL::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(texParams.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(texParams.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(texParams.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(texParams.wrapT));
}

void Texture2D::setAliasTexParameters() { setFiltering(false); }

void Texture2D::setAntiAliasTexParameters() { setFiltering(true); }

// The choice is recorded before the name is tested, so a call on a texture without a GL name still
// takes effect: the next initWithMipmaps reads it.
void Texture2D::setFiltering(bool antialias) {
    FrameDirty::mark();
    if (_antialiasEnabled == antialias) {
        return;
    }
    _antialiasEnabled = antialias;
    if (_name == 0) {
        return;
    }
    // Follows the same table as initWithMipmaps, with _hasMipmaps standing in for the level count;
    // the two must stay in step.
    const GLint minFilter = antialias ? (_hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR)
                                      : (_hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    GL::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, antialias ? GL_LINEAR : GL_NEAREST);
}

void Texture2D::generateMipmap() {
    FrameDirty::mark();
    // Zero is not a power of two here, so a texture whose size was never set is refused as well.
    TESS_CHECK(isPowerOfTwo(_pixelsWide) && isPowerOfTwo(_pixelsHigh),
               "Mipmap texture only works in POT textures");
    GL::bindTexture2D(_name);
    glGenerateMipmap(GL_TEXTURE_2D);
    // From now on setFiltering chooses minification filters that use mipmaps.
    _hasMipmaps = true;
}

// Draws with the point as the corner of least x and y, at the size in pixels, not points, reduced
// to the used part: 100 pixels wide with _maxS at 0.5 covers 50 units.
void Texture2D::drawAtPoint(const Vec2& point) {
    const GLfloat width = GLfloat(_pixelsWide) * _maxS;
    const GLfloat height = GLfloat(_pixelsHigh) * _maxT;
    const GLfloat vertices[] = {point.x,         point.y,          point.x + width, point.y,
                                point.x,         point.y + height, point.x + width,
                                point.y + height};
    // T runs against y: the edge of least y gets _maxT and the opposite edge gets 0, so the first
    // row of the data lies at the greatest y.
    const GLfloat coordinates[] = {0.0f, _maxT, _maxS, _maxT, 0.0f, 0.0f, _maxS, 0.0f};
    drawQuad(vertices, coordinates);
}

// Stretches the used part of the texture over the rectangle, whatever its proportions; corners and
// coordinates go in the same order as in drawAtPoint.
void Texture2D::drawInRect(const Rect& rect) {
    const GLfloat vertices[] = {rect.getMinX(), rect.getMinY(), rect.getMaxX(), rect.getMinY(),
                                rect.getMinX(), rect.getMaxY(), rect.getMaxX(), rect.getMaxY()};
    const GLfloat coordinates[] = {0.0f, _maxT, _maxS, _maxT, 0.0f, 0.0f, _maxS, 0.0f};
    drawQuad(vertices, coordinates);
}

// Draws four corners as a triangle strip, two floats per corner in each array. Both arrays are
// read during the draw call, so they may be locals of the caller.
void Texture2D::drawQuad(const GLfloat* vertices, const GLfloat* coordinates) {
    TESS_CHECK(_shaderProgram != nullptr, "Texture2D has no program to draw with");
    GL::enableVertexAttribs(GL::ATTRIB_FLAG_POSITION | GL::ATTRIB_FLAG_TEX_COORD);
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    GL::bindTexture2D(_name);
    // The pointers below address client memory; with a vertex buffer bound GL would read them as
    // offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Creates the nine-patch record on first use, which is what isContain9PatchInfo tests. Adding the
// same frame again overwrites its insets.
void Texture2D::addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets) {
    if (_ninePatchInfo == nullptr) {
        _ninePatchInfo = new NinePatchInfo();
    }
    if (spriteFrame == nullptr) {
        _ninePatchInfo->capInsetSize = capInsets;
    } else {
        _ninePatchInfo->capInsetMap[spriteFrame] = capInsets;
    }
}

// A frame without an entry of its own falls back to the insets of the whole texture. The reference
// points into the texture's record, so it is valid only while that entry and the texture exist.
const Rect& Texture2D::getSpriteFrameCapInset(SpriteFrame* spriteFrame) const {
    TESS_CHECK(_ninePatchInfo != nullptr,
               "Can't get the sprite frame capInset when the texture contains no 9-patch info.",
               Rect::ZERO);
    if (spriteFrame != nullptr) {
        auto found = _ninePatchInfo->capInsetMap.find(spriteFrame);
        if (found != _ninePatchInfo->capInsetMap.end()) {
            return found->second;
        }
    }
    return _ninePatchInfo->capInsetSize;
}

// Frames are keyed by address and not retained, so an entry should go before its frame does, or a
// later frame at that address would inherit the insets. The record itself stays, so
// isContain9PatchInfo remains true after the last entry is removed.
void Texture2D::removeSpriteFrameCapInset(SpriteFrame* spriteFrame) {
    if (_ninePatchInfo != nullptr) {
        _ninePatchInfo->capInsetMap.erase(spriteFrame);
    }
}

} // namespace tess
