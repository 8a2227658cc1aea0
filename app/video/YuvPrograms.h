// Drawing decoded YUV pictures: the byte layout of one contiguous picture,
// the fitting rule that places the picture's sprite in its node, the three
// YUV-to-RGB programs and the upload of the planes into the three shared
// plane textures. The live player and the timelapse player draw through
// these same functions.
//
// A picture is one contiguous buffer, rows without gaps: the luma plane
// (height rows of width bytes), then either the U and the V plane (planar
// 4:2:0: AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P; height/2 rows of width/2
// bytes each) or one interleaved chroma plane (semi-planar: AV_PIX_FMT_NV12
// with U,V pairs, AV_PIX_FMT_NV21 with V,U pairs; height/2 rows of width/2
// pairs). Halves are integer halves: an odd side loses its last chroma
// column or row. The record's size is width x height x 1.5, truncated,
// which is at least what the layout uses.
//
// Main thread only for everything that touches GL (programs, uploads); the
// layout and the fitting rule are plain arithmetic for any thread.
#pragma once

#include "engine/math/Vec2.h"

#include <GL/glew.h>

#include <cstdint>

namespace tess {
class GLProgramState;
class Node;
class Sprite;
} // namespace tess

// The plane textures: Y, U (or the interleaved chroma) and V.
constexpr int kYuvPlaneCount = 3;

// Where the planes of a picture lie in its buffer.
struct YuvPictureLayout {
    bool planar = true;          // three planes; else luma and interleaved chroma
    uint32_t width = 0;          // luma
    uint32_t height = 0;
    uint32_t chromaWidth = 0;    // texels of a chroma plane (pairs when interleaved)
    uint32_t chromaHeight = 0;
    uint64_t uOffset = 0;        // the U plane, or the interleaved chroma plane
    uint64_t vOffset = 0;        // the V plane; 0 for semi-planar pictures
    uint64_t usedBytes = 0;      // bytes the planes fill
    uint64_t recordSize = 0;     // width x height x 1.5, truncated: what a record holds
};

// True for the two planar 4:2:0 formats; every other format is laid out
// as semi-planar.
bool isPlanarYuvFormat(int format);
// The layout of a width x height picture in the format (an AVPixelFormat);
// all zero for a side that is not positive.
YuvPictureLayout yuvPictureLayout(int width, int height, int format);

// The fitting rule: a picture of w x h in a node of W x H (each side of the
// node truncated to an integer) fills the node's height unless it would
// overflow the width, in which case it fills the width; it sits at the
// node's centre (integer halves). With `stretch` it fills the node on both
// axes instead.
struct PictureFit {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    tess::Vec2 position;
};
PictureFit fitPicture(float nodeWidth, float nodeHeight, float pictureWidth, float pictureHeight, bool stretch);
// Places and scales `sprite` by the fitting rule in a node of W x H;
// nothing for a null sprite.
void fitPictureSprite(tess::Node* sprite, float nodeWidth, float nodeHeight, float pictureWidth, float pictureHeight,
                      bool stretch);

// The sprite a picture of w x h is drawn on (autoreleased): its texture is
// the picture's luma plane as A8, which gives the sprite its size and
// texture rectangle; the YUV programs never sample it. Null when the
// texture or the sprite cannot be made. Main thread.
tess::Sprite* makeYuvPictureSprite(const uint8_t* luma, int width, int height);

// The three programs and the formats they serve.
enum class YuvProgramKind { Nv12, Nv21, ThreePlane };
YuvProgramKind yuvProgramKindFor(int format);
const char* yuvVertexShader();
const char* yuvFragmentShader(YuvProgramKind kind);

// Builds the program for the format, takes its state from the engine's
// program-state cache and binds its samplers to the plane textures
// ("y_texture", "u_texture" and, for the three-plane program, "v_texture").
// The state is not retained for the caller. Null, with a log line, when the
// program does not build.
tess::GLProgramState* makeYuvProgramState(int format, const GLuint planeTextures[kYuvPlaneCount]);
// The same from shader texts of the caller's own (a node that keeps its
// own program texts): `kind` says which samplers the fragment text has.
// Like these, its fragment text writes alpha 1: the state says its output
// is opaque.
tess::GLProgramState* makeYuvProgramStateFromTexts(const char* vertexShader, const char* fragmentShader,
                                                   YuvProgramKind kind, const GLuint planeTextures[kYuvPlaneCount]);

// The drawing state one kind of node shares across all its nodes (main
// thread): the three plane textures, made once, and the program state of
// the format drawn last, retained here and built from that kind's texts.
// It is never freed by itself (the process keeps it to its end); purge
// releases it, and the next use makes it again.
class YuvSharedDrawing {
public:
    using FragmentText = const char* (*)(YuvProgramKind kind);
    YuvSharedDrawing(const char* vertexShader, FragmentText fragmentShader)
        : m_vertexShader(vertexShader), m_fragmentShader(fragmentShader) {}

    // Makes the textures unless they exist; false when GL gave no name.
    [[nodiscard]] bool ensureTextures();
    const GLuint* textures() const { return m_textures; }
    // The program state for a picture format: the current one when it was
    // built for that format; otherwise the current one is released and a
    // new one is built (and retained). Null when it does not build.
    tess::GLProgramState* programFor(int format);
    tess::GLProgramState* programState() const { return m_programState; }
    int programFormat() const { return m_programFormat; }
    // Releases the program state and deletes the textures.
    void purge();

private:
    const char* m_vertexShader;
    FragmentText m_fragmentShader;
    GLuint m_textures[kYuvPlaneCount] = {0, 0, 0};
    int m_programFormat = 0;
    tess::GLProgramState* m_programState = nullptr; // retained
};

// Makes the three plane textures (linear filtering, clamped at the edges)
// into `names`, bound once each on units 0 to 2. False when GL gave no name.
bool createYuvPlaneTextures(GLuint names[kYuvPlaneCount]);

// Uploads a picture's planes into the plane textures: luma as GL_LUMINANCE;
// planar chroma as two GL_LUMINANCE planes; interleaved chroma as one
// GL_LUMINANCE_ALPHA plane. Rows are read back to back (unpack alignment 1
// where a row's length is not a multiple of 4). False, uploading nothing,
// when the size is not at least what the layout uses, the data is null or
// the format is not one of the four drawn (YUV420P, YUVJ420P, NV12, NV21).
[[nodiscard]] bool uploadYuvPlanes(const GLuint planeTextures[kYuvPlaneCount], const uint8_t* data, uint64_t size,
                                   int width, int height, int format);
// The same without marking the frame: the caller marks where the planes show.
[[nodiscard]] bool uploadYuvPlanesUnmarked(const GLuint planeTextures[kYuvPlaneCount], const uint8_t* data,
                                           uint64_t size, int width, int height, int format);
