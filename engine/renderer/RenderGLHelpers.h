// Small GL steps the renderer, the texture atlas, the mesh command and the
// attribute binding share: whether vertex array objects are in use, the
// attribute layout of a V3F_C4B_T2F vertex in the bound array buffer, and
// the engine's one-line report of a pending GL error. Main thread only,
// with the GL context current.
#pragma once

#include "engine/base/Log.h"
#include "engine/base/Types.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLProgram.h"

#include <GL/glew.h>

#include <cstddef>

namespace tess::render_gl {

// What Configuration found; false before the GPU facts were gathered.
inline bool vertexArrayObjectsInUse() {
    Configuration* configuration = Configuration::getInstance();
    return configuration && configuration->supportsShareableVAO();
}

// Position, colour and texture coordinate of V3F_C4B_T2F vertices, pointed
// into the bound array buffer.
inline void pointV3F_C4B_T2FAttributes() {
    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, texCoords)));
}

// Reads the GL error flag once and logs a pending error; nothing else.
inline void checkGLError(const char* sourceUnit, const char* operation, int line) {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s %s %d\n", error, sourceUnit, operation, line);
    }
}

} // namespace tess::render_gl
