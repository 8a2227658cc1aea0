/*
 * Ties the vertex layout of a mesh part to the attributes of a GL program. create looks for a live
 * binding of the same pair and otherwise runs init, which copies the program's attributes, gives
 * each one the mesh carries an offset into the vertex buffer, and records the result in a vertex
 * array object where those are in use. bind then needs only that object, or sets buffers, arrays
 * and pointers again without it. The shared list holds plain pointers, and the destructor takes
 * each binding out of it.
 */
#include "engine/renderer/VertexAttribBinding.h"

#include "engine/base/Log.h"
#include "engine/renderer/RenderGLHelpers.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/MeshVertexIndexData.h"
#include "engine/renderer/VertexIndexBuffer.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace tess {

namespace {

// Attribute names by attribute index.
const std::string s_attributeNames[] = {
    GLProgram::ATTRIBUTE_NAME_POSITION,   GLProgram::ATTRIBUTE_NAME_COLOR,        GLProgram::ATTRIBUTE_NAME_TEX_COORD,
    GLProgram::ATTRIBUTE_NAME_TEX_COORD1, GLProgram::ATTRIBUTE_NAME_TEX_COORD2,   GLProgram::ATTRIBUTE_NAME_TEX_COORD3,
    GLProgram::ATTRIBUTE_NAME_NORMAL,     GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT, GLProgram::ATTRIBUTE_NAME_BLEND_INDEX,
};
// Bounds the index before a name is looked up, so the array's order must match the attribute
// indices that meshes use.
constexpr int kAttributeNameCount = sizeof(s_attributeNames) / sizeof(s_attributeNames[0]);

std::vector<VertexAttribBinding*>& bindingCache() {
    static std::vector<VertexAttribBinding*> bindings;
    return bindings;
}

// The device limit, asked for once and shared by later bindings; 0 means not known yet.
GLuint s_maxVertexAttribs = 0;

bool useVAO() {
    return render_gl::vertexArrayObjectsInUse();
}

} // namespace

VertexAttribBinding* VertexAttribBinding::create(MeshIndexData* meshIndexData, GLProgramState* glProgramState) {
    TESS_CHECK(meshIndexData && glProgramState, "Invalid MeshIndexData and/or GLProgramState", nullptr);
    for (VertexAttribBinding* binding : bindingCache()) {
        if (binding->_meshIndexData == meshIndexData && binding->_glProgramState == glProgramState) {
            // A shared binding comes back with no added reference, so a caller that keeps it must
            // retain it.
            return binding;
        }
    }
    auto* binding = new (std::nothrow) VertexAttribBinding();
    if (binding && binding->init(meshIndexData, glProgramState)) {
        binding->autorelease();
        // The list does not retain. If it did, no binding would ever be destroyed and its mesh
        // data and program state would stay alive with it.
        bindingCache().push_back(binding);
        return binding;
    }
    // init may have failed before or after its retains; the destructor copes with both, since it
    // tests each pointer and the handle. The binding is not in the list yet.
    delete binding;
    return nullptr;
}

size_t VertexAttribBinding::liveBindingCount() {
    return bindingCache().size();
}

VertexAttribBinding::~VertexAttribBinding() {
    auto& cache = bindingCache();
    auto found = std::find(cache.begin(), cache.end(), this);
    if (found != cache.end()) {
        // Without this, create would compare against, and could return, a destroyed binding.
        cache.erase(found);
    }
    if (_meshIndexData) {
        _meshIndexData->release();
    }
    if (_glProgramState) {
        _glProgramState->release();
    }
    _attributes.clear();
    if (_handle) {
        glDeleteVertexArrays(1, &_handle);
        _handle = 0;
    }
}

bool VertexAttribBinding::init(MeshIndexData* meshIndexData, GLProgramState* glProgramState) {
    TESS_CHECK(meshIndexData && glProgramState, "Invalid arguments", false);
    if (s_maxVertexAttribs == 0) {
        GLint maxAttribs = 0;
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttribs);
        s_maxVertexAttribs = maxAttribs > 0 ? static_cast<GLuint>(maxAttribs) : 0;
        if (s_maxVertexAttribs == 0) {
            log("The maximum number of vertex attributes supported by OpenGL on the current device is 0 or less.");
            return false;
        }
    }
    _meshIndexData = meshIndexData;
    _meshIndexData->retain();
    _glProgramState = glProgramState;
    _glProgramState->retain();
    // Must come before the pointers are set: setVertexAttribPointer only fills entries that
    // already exist, and parseAttributes also clears the flags.
    parseAttributes();

    MeshVertexData* vertexData = meshIndexData->getMeshVertexData();
    VertexBuffer* vertexBuffer = vertexData ? vertexData->getVertexBuffer() : nullptr;
    TESS_CHECK(vertexBuffer && meshIndexData->getIndexBuffer(), "Invalid MeshIndexData and/or GLProgramState", false);
    intptr_t offset = 0;
    for (ssize_t i = 0; i < vertexData->getMeshVertexAttribCount(); ++i) {
        const MeshVertexAttrib& attrib = vertexData->getMeshVertexAttrib(i);
        if (attrib.vertexAttrib >= 0 && attrib.vertexAttrib < kAttributeNameCount) {
            setVertexAttribPointer(s_attributeNames[attrib.vertexAttrib], attrib.size, attrib.type, GL_FALSE,
                                   vertexBuffer->getSizePerVertex(), reinterpret_cast<GLvoid*>(offset));
        }
        // Advances for skipped attributes too, since their bytes are still in the vertex. Sizes of
        // 12, 4 and 8 bytes give offsets 0, 12 and 16, so attributes must be listed in memory
        // order without gaps.
        offset += attrib.attribSizeBytes;
    }

    if (useVAO()) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glGenVertexArrays(1, &_handle);
        GL::bindVAO(_handle);
        // The array buffer binding is not itself part of the vertex array object; each attribute
        // pointer captures the buffer bound when it is set, so this must precede the apply calls.
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer->getVBO());
        // Enabled directly: the state cache would unbind this VAO first.
        for (GLuint bit = 0; bit < 32; ++bit) {
            if (_vertexAttribsFlags & (1u << bit)) {
                glEnableVertexAttribArray(bit);
            }
        }
        // The element buffer binding is recorded in the vertex array object, so it is made while
        // that object is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIndexData->getIndexBuffer()->getVBO());
        for (auto& entry : _attributes) {
            entry.second.apply();
        }
        // Ends the recording, so that later buffer and pointer calls do not alter this object.
        GL::bindVAO(0);
    }
    return true;
}

void VertexAttribBinding::parseAttributes() {
    TESS_CHECK(_glProgramState != nullptr, "invalid glprogram");
    _attributes.clear();
    _vertexAttribsFlags = 0;
    GLProgram* program = _glProgramState->getGLProgram();
    TESS_CHECK(program != nullptr, "invalid glprogram");
    for (const auto& entry : program->getVertexAttribs()) {
        _attributes[entry.first] = VertexAttribValue(program->getVertexAttrib(entry.first));
    }
}

VertexAttribValue* VertexAttribBinding::getVertexAttribValue(const std::string& name) {
    auto found = _attributes.find(name);
    // The address stays valid until parseAttributes clears the map, which happens only in init.
    return found == _attributes.end() ? nullptr : &found->second;
}

void VertexAttribBinding::setVertexAttribPointer(const std::string& name, GLint size, GLenum type,
                                                 GLboolean normalized, GLsizei stride, GLvoid* pointer) {
    VertexAttribValue* value = getVertexAttribValue(name);
    if (!value) {
        log("tess: warning: Attribute not found: %s", name.c_str());
        return;
    }
    value->setPointer(size, type, normalized, stride, pointer);
    // The flags have 32 bits, and a shift by 32 or more is undefined. Attributes at indices 0 and
    // 2 give 1 | 4 = 5.
    if (value->getVertexAttrib() && value->getVertexAttrib()->index < 32) {
        _vertexAttribsFlags |= 1u << value->getVertexAttrib()->index;
    }
}

void VertexAttribBinding::bind() {
    if (_handle) {
        GL::bindVAO(_handle);
        return;
    }
    // The element binding belongs to the bound vertex array object: make it
    // VAO 0's before binding the buffers.
    GL::bindVAO(0);
    MeshVertexData* vertexData = _meshIndexData->getMeshVertexData();
    glBindBuffer(GL_ARRAY_BUFFER, vertexData->getVertexBuffer()->getVBO());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _meshIndexData->getIndexBuffer()->getVBO());
    GL::enableVertexAttribs(_vertexAttribsFlags);
    for (auto& entry : _attributes) {
        entry.second.apply();
    }
}

void VertexAttribBinding::unbind() {
    if (_handle) {
        // The element buffer is left alone here: unbinding it with the object still bound would
        // erase the recorded binding.
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

} // namespace tess
