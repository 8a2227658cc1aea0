/*
 * Turns a contiguous YUV picture into something GL can draw: it computes where the planes lie,
 * uploads them as textures and builds the program that converts them to RGB. One layout
 * calculation serves the upload here and the packing of decoded frames, so both agree on every
 * offset. A node's shared drawing state needs its textures made before its program state, since
 * the texture names are handed to the samplers while the state is built. Later uploads redefine
 * the same textures, so new pictures need no new program until the format changes.
 */
#include "app/video/YuvPrograms.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <new>

namespace {

// GL's default row alignment, given back after every upload.
constexpr GLint kDefaultUnpackAlignment = 4;

// Indexed like the plane textures, so name i is bound to texture i. The semi-planar programs
// declare only the first two.
const char* const kPlaneSamplers[kYuvPlaneCount] = {"y_texture", "u_texture", "v_texture"};

// Sprite vertices arrive in world coordinates: the projection alone.
constexpr char kVertexShader[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif

void main()
{
    gl_Position = TS_PMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// The three fragment shaders differ only in where U and V are read; the
// matrix takes luma as it stands, without an offset or range scaling.
#define TESS_YUV_FRAGMENT(samplers, readU, readV)                              \
    "#ifdef GL_ES\n"                                                           \
    "precision mediump float;\n"                                               \
    "varying mediump vec2 v_texCoord;\n"                                       \
    "#else\n"                                                                  \
    "varying vec2 v_texCoord;\n"                                               \
    "#endif\n" samplers                                                        \
    "void main()\n"                                                            \
    "{\n"                                                                      \
    "#ifdef GL_ES\n"                                                           \
    "    mediump vec3 yuv;\n"                                                  \
    "    lowp vec3 rgb;\n"                                                     \
    "#else\n"                                                                  \
    "    vec3 yuv;\n"                                                          \
    "    vec3 rgb;\n"                                                          \
    "#endif\n"                                                                 \
    "    yuv.x = texture2D(y_texture, v_texCoord).r;\n"                        \
    "    yuv.y = " readU " - 0.5;\n"                                           \
    "    yuv.z = " readV " - 0.5;\n"                                           \
    "    rgb = mat3(1.0, 1.0, 1.0,\n"                                          \
    "               0.0, -0.39465, 2.03211,\n"                                 \
    "               1.13983, -0.58060, 0.0) * yuv;\n"                          \
    "    gl_FragColor = vec4(rgb, 1.0);\n"                                     \
    "}\n"

// These are string literals that the compiler joins into the fragment text between the varying and
// main, so each shader is complete at compile time.
#define TESS_TWO_SAMPLERS "uniform sampler2D y_texture;\nuniform sampler2D u_texture;\n"
#define TESS_THREE_SAMPLERS TESS_TWO_SAMPLERS "uniform sampler2D v_texture;\n"

// A GL_LUMINANCE_ALPHA texel returns its first byte in r, g and b and its second in a. NV12 stores
// U first, so U is read from r and V from a.
constexpr char kNv12Fragment[] = TESS_YUV_FRAGMENT(TESS_TWO_SAMPLERS, "texture2D(u_texture, v_texCoord).r",
                                                   "texture2D(u_texture, v_texCoord).a");
// NV21 stores V first, so the two reads trade places; the upload is the same as for NV12.
constexpr char kNv21Fragment[] = TESS_YUV_FRAGMENT(TESS_TWO_SAMPLERS, "texture2D(u_texture, v_texCoord).a",
                                                   "texture2D(u_texture, v_texCoord).r");
constexpr char kThreePlaneFragment[] = TESS_YUV_FRAGMENT(TESS_THREE_SAMPLERS, "texture2D(u_texture, v_texCoord).r",
                                                         "texture2D(v_texture, v_texCoord).r");

#undef TESS_THREE_SAMPLERS
#undef TESS_TWO_SAMPLERS
#undef TESS_YUV_FRAGMENT

// Wider than the set copyYuvFrame accepts: NV21 can be drawn from a buffer although no frame is
// packed in it.
bool isDrawnFormat(int format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_NV12 ||
           format == AV_PIX_FMT_NV21;
}

// Defines one plane texture from rows of `rowBytes` bytes back to back.
void definePlane(GLuint texture, GLenum glFormat, uint32_t width, uint32_t height, uint32_t rowBytes,
                 const uint8_t* pixels) {
    // GL rounds each row up to this alignment. With alignment 4, rows of 6 bytes would be read 8
    // apart, which slants the picture and runs past the end of the buffer; alignment 1 reads them
    // as they lie.
    glPixelStorei(GL_UNPACK_ALIGNMENT, rowBytes % 4 == 0 ? 4 : 1);
    // Through the engine's cache of bound textures, so that the next
    // sprite drawn on this unit binds its own texture again.
    tess::GL::bindTexture2DN(0, texture);
    // The storage is defined anew on each call, so a picture of another size needs no separate
    // handling.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, glFormat, GL_UNSIGNED_BYTE, pixels);
}

} // namespace

bool isPlanarYuvFormat(int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; }

// For a planar 5 x 3 picture: chroma is 2 x 1, luma fills 15 bytes, U starts at 15, V at 17, 19
// bytes are used and the record holds 15 * 3 / 2 = 22.
YuvPictureLayout yuvPictureLayout(int width, int height, int format) {
    YuvPictureLayout layout;
    if (width <= 0 || height <= 0) {
        return layout;
    }
    layout.planar = isPlanarYuvFormat(format);
    layout.width = static_cast<uint32_t>(width);
    layout.height = static_cast<uint32_t>(height);
    layout.chromaWidth = layout.width / 2;
    layout.chromaHeight = layout.height / 2;
    // Widened before multiplying, so that large sides do not overflow 32 bits.
    const uint64_t luma = uint64_t(layout.width) * layout.height;
    const uint64_t chromaPlane = uint64_t(layout.chromaWidth) * layout.chromaHeight;
    layout.uOffset = luma;
    if (layout.planar) {
        layout.vOffset = luma + chromaPlane;
        layout.usedBytes = luma + 2 * chromaPlane;
    } else {
        layout.usedBytes = luma + 2 * chromaPlane; // pairs of bytes
    }
    // Multiplied before halving, so truncation happens once, at the end. The two chroma planes
    // together take at most half the luma size, which keeps usedBytes within the record.
    layout.recordSize = luma * 3 / 2;
    return layout;
}

// A 640 x 480 picture in a 1280 x 720 node gets scale 720 / 480 = 1.5 and is 960 wide, which fits.
// A 1920 x 800 picture would get 0.9 and be 1728 wide, so it takes 1280 / 1920, about 0.67,
// instead.
PictureFit fitPicture(float nodeWidth, float nodeHeight, float pictureWidth, float pictureHeight, bool stretch) {
    const int width = static_cast<int>(nodeWidth);
    const int height = static_cast<int>(nodeHeight);
    PictureFit fit;
    fit.position = tess::Vec2(static_cast<float>(width / 2), static_cast<float>(height / 2));
    // Without a picture size there is nothing to divide by: the sprite is still centred, at scale
    // 1.
    if (pictureWidth <= 0.0f || pictureHeight <= 0.0f) {
        return fit;
    }
    if (stretch) {
        fit.scaleX = static_cast<float>(width) / pictureWidth;
        fit.scaleY = static_cast<float>(height) / pictureHeight;
        return fit;
    }
    float scale = static_cast<float>(height) / pictureHeight;
    if (pictureWidth * scale > static_cast<float>(width)) {
        scale = static_cast<float>(width) / pictureWidth;
    }
    fit.scaleX = scale;
    fit.scaleY = scale;
    return fit;
}

void fitPictureSprite(tess::Node* sprite, float nodeWidth, float nodeHeight, float pictureWidth, float pictureHeight,
                      bool stretch) {
    if (sprite == nullptr) {
        return;
    }
    const PictureFit fit = fitPicture(nodeWidth, nodeHeight, pictureWidth, pictureHeight, stretch);
    sprite->setPosition(fit.position);
    sprite->setScaleX(fit.scaleX);
    sprite->setScaleY(fit.scaleY);
}

tess::Sprite* makeYuvPictureSprite(const uint8_t* luma, int width, int height) {
    if (luma == nullptr || width <= 0 || height <= 0) {
        return nullptr;
    }
    auto texture = tess::RefPtr<tess::Texture2D>::adopt(new (std::nothrow) tess::Texture2D());
    // A8 takes one byte per pixel, so just width x height bytes are described, and a pointer to
    // the start of a whole contiguous picture will do. The test for null comes first because the
    // nothrow new reports failure that way.
    if (!texture || !texture->initWithData(luma, int64_t(width) * int64_t(height), tess::Texture2D::PixelFormat::A8,
                                           width, height, tess::Size(float(width), float(height)))) {
        return nullptr;
    }
    return tess::Sprite::createWithTexture(texture.get());
}

// An unknown format falls to the three-plane program, while yuvPictureLayout lays it out as
// semi-planar. The two agree for the four drawn formats, and the upload rejects the rest.
YuvProgramKind yuvProgramKindFor(int format) {
    if (format == AV_PIX_FMT_NV12) {
        return YuvProgramKind::Nv12;
    }
    if (format == AV_PIX_FMT_NV21) {
        return YuvProgramKind::Nv21;
    }
    return YuvProgramKind::ThreePlane;
}

const char* yuvVertexShader() { return kVertexShader; }

const char* yuvFragmentShader(YuvProgramKind kind) {
    switch (kind) {
    case YuvProgramKind::Nv12:
        return kNv12Fragment;
    case YuvProgramKind::Nv21:
        return kNv21Fragment;
    case YuvProgramKind::ThreePlane:
        // Leaves the switch for the return below, which also gives a value outside the enumeration
        // a valid text.
        break;
    }
    return kThreePlaneFragment;
}

tess::GLProgramState* makeYuvProgramState(int format, const GLuint planeTextures[kYuvPlaneCount]) {
    const YuvProgramKind kind = yuvProgramKindFor(format);
    return makeYuvProgramStateFromTexts(kVertexShader, yuvFragmentShader(kind), kind, planeTextures);
}

tess::GLProgramState* makeYuvProgramStateFromTexts(const char* vertexShader, const char* fragmentShader,
                                                   YuvProgramKind kind, const GLuint planeTextures[kYuvPlaneCount]) {
    tess::GLProgram* program = tess::GLProgram::createWithByteArrays(vertexShader, fragmentShader);
    // A null program skips the state lookup, so the one check below covers a failure of either
    // step.
    tess::GLProgramState* state =
        program != nullptr ? tess::GLProgramState::getOrCreateWithGLProgram(program) : nullptr;
    if (state == nullptr) {
        tess::log("video: a YUV program does not build");
        return nullptr;
    }
    // A picture is opaque: the texts write alpha 1.
    state->setOpaqueOutput(true);
    // The semi-planar texts have no v_texture uniform, so the third texture is left out for them.
    const int samplers = kind == YuvProgramKind::ThreePlane ? kYuvPlaneCount : kYuvPlaneCount - 1;
    for (int i = 0; i < samplers; ++i) {
        state->setUniformTexture(kPlaneSamplers[i], planeTextures[i]);
    }
    return state;
}

bool YuvSharedDrawing::ensureTextures() { return m_textures[0] != 0 || createYuvPlaneTextures(m_textures); }

// The comparison is by format, not by program kind: going from YUV420P to YUVJ420P also rebuilds,
// though both use the three-plane text. The returned pointer is borrowed, and a call with another
// format or a purge releases the reference held here.
tess::GLProgramState* YuvSharedDrawing::programFor(int format) {
    if (m_programState != nullptr && m_programFormat != format) {
        m_programState->release();
        m_programState = nullptr;
    }
    // Also reached after a failed build, since the state is then still null: the next call tries
    // again, even for the same format.
    if (m_programState == nullptr) {
        m_programFormat = format;
        const YuvProgramKind kind = yuvProgramKindFor(format);
        m_programState = makeYuvProgramStateFromTexts(m_vertexShader, m_fragmentShader(kind), kind, m_textures);
        if (m_programState != nullptr) {
            // The builder hands back a state it has not retained for the caller; this reference
            // keeps it alive between frames and is paired with the releases above and in purge.
            m_programState->retain();
        }
    }
    return m_programState;
}

void YuvSharedDrawing::purge() {
    if (m_programState != nullptr) {
        m_programState->release();
        m_programState = nullptr;
    }
    // 0 is also the value of AV_PIX_FMT_YUV420P, so it is the null state, not this number, that
    // tells programFor to build.
    m_programFormat = 0;
    for (GLuint& name : m_textures) {
        if (name != 0) {
            tess::GL::deleteTexture(name);
        }
        // GL never gives 0 as a texture name, so it marks a texture as not made, and
        // ensureTextures creates the set again.
        name = 0;
    }
}

bool createYuvPlaneTextures(GLuint names[kYuvPlaneCount]) {
    glGenTextures(kYuvPlaneCount, names);
    for (int i = 0; i < kYuvPlaneCount; ++i) {
        if (names[i] == 0) {
            return false;
        }
    }
    for (int i = 0; i < kYuvPlaneCount; ++i) {
        tess::GL::bindTexture2DN(static_cast<GLuint>(i), names[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // GL's default minifying filter expects mipmaps. These textures have only level 0 and
        // would count as incomplete, sampling as black, without this setting.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return true;
}

bool uploadYuvPlanes(const GLuint planeTextures[kYuvPlaneCount], const uint8_t* data, uint64_t size, int width,
                     int height, int format) {
    // Marked before the upload is tried, so the frame counts as dirty even when the upload is
    // refused.
    tess::FrameDirty::mark();
    return uploadYuvPlanesUnmarked(planeTextures, data, size, width, height, format);
}

bool uploadYuvPlanesUnmarked(const GLuint planeTextures[kYuvPlaneCount], const uint8_t* data, uint64_t size,
                             int width, int height, int format) {
    if (data == nullptr || !isDrawnFormat(format)) {
        return false;
    }
    const YuvPictureLayout layout = yuvPictureLayout(width, height, format);
    // All checks come before the first GL call, so a refused picture leaves the textures with
    // their former contents.
    if (layout.usedBytes == 0 || size < layout.usedBytes) {
        return false;
    }
    definePlane(planeTextures[0], GL_LUMINANCE, layout.width, layout.height, layout.width, data);
    if (layout.chromaWidth > 0 && layout.chromaHeight > 0) {
        if (layout.planar) {
            definePlane(planeTextures[1], GL_LUMINANCE, layout.chromaWidth, layout.chromaHeight, layout.chromaWidth,
                        data + layout.uOffset);
            definePlane(planeTextures[2], GL_LUMINANCE, layout.chromaWidth, layout.chromaHeight, layout.chromaWidth,
                        data + layout.vOffset);
        } else {
            // The width counts pairs and the row length counts bytes: a picture 6 wide gives 3
            // texels and 6 bytes per row, which selects unpack alignment 1.
            definePlane(planeTextures[1], GL_LUMINANCE_ALPHA, layout.chromaWidth, layout.chromaHeight,
                        2 * layout.chromaWidth, data + layout.uOffset);
        }
    }
    // The alignment is global GL state; left at 1 or 4 by the last plane, it would depend on the
    // picture's width for whatever is uploaded next.
    glPixelStorei(GL_UNPACK_ALIGNMENT, kDefaultUnpackAlignment);
    return true;
}
