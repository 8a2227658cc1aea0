// Connects a mesh part's vertex layout to the attributes of a program
// state: every attribute the vertices carry gets the matching program
// attribute's pointer into the vertex buffer (whole vertex as stride), and
// where vertex array objects may be used the buffers and pointers are
// recorded in one once, at init. Bindings are shared per pair of mesh
// index data and program state while they live.
//
// Main thread only. Null arguments are logged refusals; an attribute the
// program lacks is a logged warning and is skipped.
#pragma once

#include "engine/base/Ref.h"
#include "engine/renderer/GLProgramState.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace tess {

class MeshIndexData;

class VertexAttribBinding : public Ref {
public:
    // The live binding for the pair, or a new one (autoreleased); null when
    // it cannot be made.
    static VertexAttribBinding* create(MeshIndexData* meshIndexData, GLProgramState* glProgramState);

    // With a vertex array object only binds it; otherwise binds both
    // buffers, enables exactly the flagged arrays and points them.
    void bind();
    void unbind();

    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    GLuint getHandle() const { return _handle; }
    VertexAttribValue* getVertexAttribValue(const std::string& name);

    // The live bindings (for tests and diagnostics).
    static size_t liveBindingCount();

private:
    VertexAttribBinding() = default;
    ~VertexAttribBinding() override;

    [[nodiscard]] bool init(MeshIndexData* meshIndexData, GLProgramState* glProgramState);
    void parseAttributes();
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                GLsizei stride, GLvoid* pointer);

    GLuint _handle = 0;
    MeshIndexData* _meshIndexData = nullptr;   // retained
    GLProgramState* _glProgramState = nullptr; // retained
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    uint32_t _vertexAttribsFlags = 0;
};

} // namespace tess
