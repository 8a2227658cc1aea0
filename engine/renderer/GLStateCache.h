// A process-wide shadow of the OpenGL states that change on almost every
// draw: the current program, the blend factors, the texture on each of 16
// units, the active unit, the bound vertex array object and the enabled
// generic attribute arrays. Every request that equals the cached value
// skips its OpenGL call.
//
// Vertex array objects are the ARB ones; bindVAO does nothing unless the
// configuration found them. Drawing from client memory needs VAO 0 bound,
// which enableVertexAttribs does first.
//
// Main thread only (the thread that owns the GL context); no lock. Nothing
// here fails towards the caller; a texture unit of 16 or more is a logged
// refusal.
#pragma once

#include <GL/glew.h>

#include <cstdint>

namespace tess::GL {

// Bits of enableVertexAttribs: bit i is generic attribute i.
enum {
    ATTRIB_FLAG_NONE = 0,
    ATTRIB_FLAG_POSITION = 1 << 0,
    ATTRIB_FLAG_COLOR = 1 << 1,
    ATTRIB_FLAG_TEX_COORD = 1 << 2,
    ATTRIB_FLAG_POS_COLOR_TEX = ATTRIB_FLAG_POSITION | ATTRIB_FLAG_COLOR | ATTRIB_FLAG_TEX_COORD,
};

constexpr GLuint MAX_ACTIVE_TEXTURE = 16;
constexpr GLuint MAX_VERTEX_ATTRIBUTES = 16;

void useProgram(GLuint program);
// Always deletes; forgets the program when it is the current one.
void deleteProgram(GLuint program);

// (GL_ONE, GL_ZERO) switches blending off without a glBlendFunc call.
void blendFunc(GLenum sfactor, GLenum dfactor);
// Sends the cached pair again, with GL_FUNC_ADD; nothing when no pair has
// been cached since start or the last invalidateStateCache.
void blendResetToCache();

void bindTexture2D(GLuint textureId);
void bindTexture2DN(GLuint textureUnit, GLuint textureId);
// One cached name per unit, whatever target it was bound to.
void bindTextureN(GLuint textureUnit, GLuint textureId, GLuint textureType = GL_TEXTURE_2D);
// Takes GL_TEXTURE0 + n, not n.
void activeTexture(GLenum texture);
void deleteTexture(GLuint textureId);
void deleteTextureN(GLuint textureUnit, GLuint textureId);

void bindVAO(GLuint vaoId);
// Binds VAO 0, then enables exactly the arrays 0..15 whose bits are set.
void enableVertexAttribs(uint32_t flags);

void setProjectionMatrixDirty();
// Forgets every cached value except the active unit (no OpenGL call) and
// asks the Director to reset its matrix stacks.
void invalidateStateCache();

// Hooks for the parts that sit above this cache and are registered at
// start-up; each is null until then, and a null hook is skipped.
// The Director's matrix-stack reset, run by invalidateStateCache.
using MatrixStackResetHook = void (*)();
void setMatrixStackResetHook(MatrixStackResetHook hook);
MatrixStackResetHook getMatrixStackResetHook();
// The default render-state block's record of blending: told on every
// SetBlending (enabled false with (GL_ONE, GL_ZERO) meaning off).
using BlendStateMirrorHook = void (*)(bool enabled, GLenum sfactor, GLenum dfactor);
void setBlendStateMirrorHook(BlendStateMirrorHook hook);
BlendStateMirrorHook getBlendStateMirrorHook();

} // namespace tess::GL
