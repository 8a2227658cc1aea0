/*
 * Builds one GL cube map from six image files and hands its name to the Texture2D part. create
 * wraps init, which stores the paths, decodes and checks the six faces, uploads them and only then
 * swaps the new GL name in for the old one. A bad face ends init before GL is touched, so a cube
 * built earlier stays in use. reloadTexture runs init again on the stored paths, and
 * setTexParameters needs a cube that init has finished.
 */
#include "engine/renderer/TextureCube.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Image.h"

namespace tess {
namespace {

constexpr int kFaceCount = 6;

// The decoded image of a face (one reference, the caller's), or null when
// the path does not resolve or the file does not decode.
Image* createImage(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        return nullptr;
    }
    auto* image = new Image();
    if (!image->initWithImageFile(fullPath)) {
        image->release();
        return nullptr;
    }
    return image;
}

// The pixels to upload and their format: the image's own bytes, AUTO for an
// image with alpha (RGBA8888), RGB888 otherwise.
unsigned char* getImageData(Image* image, Texture2D::PixelFormat& format) {
    format = image->hasAlpha() ? Texture2D::PixelFormat::AUTO : Texture2D::PixelFormat::RGB888;
    return image->getData();
}

bool isFaceFormat(Texture2D::PixelFormat format) {
    // init chooses between GL_RGB and GL_RGBA with GL_UNSIGNED_BYTE only, so a face in another
    // layout would be read with the wrong pixel size.
    return format == Texture2D::PixelFormat::RGBA8888 || format == Texture2D::PixelFormat::RGB888;
}

} // namespace

TextureCube* TextureCube::create(const std::string& positive_x, const std::string& negative_x,
                                 const std::string& positive_y, const std::string& negative_y,
                                 const std::string& positive_z, const std::string& negative_z) {
    auto* cube = new TextureCube();
    if (cube->init(positive_x, negative_x, positive_y, negative_y, positive_z, negative_z)) {
        cube->autorelease();
        return cube;
    }
    cube->release();
    return nullptr;
}

// Six empty entries from the start, because reloadTexture indexes 0 to 5 even if init never ran.
TextureCube::TextureCube() : _imgPath(kFaceCount) {}

TextureCube::~TextureCube() = default;

bool TextureCube::init(const std::string& positive_x, const std::string& negative_x,
                       const std::string& positive_y, const std::string& negative_y,
                       const std::string& positive_z, const std::string& negative_z) {
    // The list copies the strings before the old ones are overwritten, which lets reloadTexture
    // pass references into _imgPath itself. The paths change even when the faces then fail.
    _imgPath = {positive_x, negative_x, positive_y, negative_y, positive_z, negative_z};

    std::vector<Image*> images;
    bool usable = true;
    for (const std::string& path : _imgPath) {
        Image* image = createImage(path);
        // A failure does not end the loop: images gets one entry per path, null for a face that
        // failed, and releaseImages skips the nulls.
        if (image == nullptr || !isFaceFormat(image->getRenderFormat())) {
            usable = false;
        }
        images.push_back(image);
    }
    auto releaseImages = [&images]() {
        for (Image* image : images) {
            if (image != nullptr) image->release();
        }
    };
    if (!usable) {
        releaseImages();
        return false;
    }

    GLuint handle = 0;
    glGenTextures(1, &handle);
    GL::bindTextureN(0, handle, GL_TEXTURE_CUBE_MAP);
    // Rows of 24-bit faces need not be a multiple of 4 bytes long.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < kFaceCount; ++i) {
        Image* image = images[size_t(i)];
        Texture2D::PixelFormat format = Texture2D::PixelFormat::NONE;
        unsigned char* data = getImageData(image, format);
        // The six face targets are consecutive GL constants in the order of _imgPath, so i = 3 is
        // the -Y face.
        const GLenum target = GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i);
        const GLenum layout = format == Texture2D::PixelFormat::RGB888 ? GL_RGB : GL_RGBA;
        glTexImage2D(target, 0, GLint(layout), image->getWidth(), image->getHeight(), 0, layout,
                     GL_UNSIGNED_BYTE, data);
    }
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // A rebuild replaces the cube it made before.
    const GLuint previous = getName();
    // The new name is stored before the old texture is deleted, so getName never returns a deleted
    // one.
    setGLName(handle);
    GL::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
    if (previous != 0) {
        GL::deleteTexture(previous);
    }
    // glTexImage2D has copied the pixels by the time it returns, so the images can go now.
    releaseImages();
    return true;
}

void TextureCube::setTexParameters(const _TexParams& texParams) {
    TESS_CHECK(getName() != 0, "setTexParameters");
    GL::bindTextureN(0, getName(), GL_TEXTURE_CUBE_MAP);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GLint(texParams.minFilter));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GLint(texParams.magFilter));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GLint(texParams.wrapS));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GLint(texParams.wrapT));
    GL::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
}

bool TextureCube::reloadTexture() {
    return init(_imgPath[0], _imgPath[1], _imgPath[2], _imgPath[3], _imgPath[4], _imgPath[5]);
}

} // namespace tess
