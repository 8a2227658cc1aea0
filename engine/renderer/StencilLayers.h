// Stencil clipping shared by every kind of clipped subtree (clipping nodes
// and stencil-clipped layouts), so that one nested inside the other clips
// to the intersection of both shapes.
//
// Each clipped subtree active in the render pass owns one bit of the
// stencil buffer, its layer; one process-wide counter hands the bits out
// in nesting order (-1 while no layer is active, the outermost layer gets
// bit 0). A StencilClip runs the three render-time steps of one such
// subtree, from the custom commands queued around it:
//   beforeStencil  takes the next layer, saves the stencil (and depth
//                  write) state, clears the layer's bit with a full-screen
//                  quad and lets the stencil shape drawn next set it (clear
//                  it, inverted) without writing colour;
//   afterStencil   restores depth writing (and the alpha test) and lets
//                  the content draw only where this layer's bit and the
//                  bits of every enclosing layer are set;
//   afterContent   restores the saved stencil state and gives the layer
//                  back.
// A layer past the buffer's stencil bits (nesting too deep, or no stencil
// buffer at all) is logged once per StencilClip and drawn unclipped: the
// stencil shape is drawn with colour writes off, and only the enclosing
// layers clip the content.
//
// Main (GL) thread only; the steps must run balanced within one render
// pass (every beforeStencil has its afterContent).
#pragma once

#include <GL/glew.h>

#include <cstdint>

namespace tess {

class StencilLayers {
public:
    // The counter's value while no layer is active.
    static constexpr int kNoLayer = -1;
    // Layers that fit an unsigned 32-bit mask.
    static constexpr int kMaxLayers = 32;

    // GL_STENCIL_BITS, read the first time it is asked for (with a GL
    // context current); below 1 logs "Stencil buffer is not enabled." once.
    static int stencilBits();
    // The innermost active layer, kNoLayer between clipped subtrees.
    static int currentLayer();
    // How many layers can clip: the stencil bits, at most kMaxLayers.
    static int usableLayers();

    // Draws a quad over the whole viewport in white with identity matrices
    // (through the Director's stacks) and "ShaderPosition_uColor"; counted
    // as one batch of 4 vertices. The stencil state in force decides what
    // it writes.
    static void drawFullScreenQuadClearStencil();

private:
    friend class StencilClip;
    static int enterLayer();
    static void leaveLayer();
};

class StencilClip {
public:
    void beforeStencil(bool inverted, float alphaThreshold);
    void afterStencil();
    void afterContent();

    // The layer taken by the last beforeStencil, and whether it clips.
    int layer() const { return _layer; }
    bool isClipping() const { return _clipping; }
    // This layer's bit with every bit below it.
    GLuint layerMask() const { return _layerMask; }

private:
    int _layer = StencilLayers::kNoLayer;
    bool _clipping = false;
    bool _warnedTooDeep = false;
    bool _alphaTest = false;
    GLuint _layerMask = 0;

    GLboolean _savedStencilTest = GL_FALSE;
    GLuint _savedStencilWriteMask = ~0u;
    GLenum _savedStencilFunc = GL_ALWAYS;
    GLint _savedStencilRef = 0;
    GLuint _savedStencilValueMask = ~0u;
    GLenum _savedStencilFail = GL_KEEP;
    GLenum _savedStencilPassDepthFail = GL_KEEP;
    GLenum _savedStencilPassDepthPass = GL_KEEP;
    GLboolean _savedDepthWriteMask = GL_TRUE;
    GLboolean _savedColorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean _savedAlphaTest = GL_FALSE;
    GLenum _savedAlphaTestFunc = GL_ALWAYS;
    GLfloat _savedAlphaTestRef = 1.0f;
};

} // namespace tess
