/*
 * Draws one indexed mesh, either through a material's technique, pass by pass, or through a
 * program state with a texture and a state block. The two init overloads choose the route, and a
 * set material takes precedence in the draw methods. A mesh is drawn alone by execute, which binds
 * and unbinds its own buffers, or by batchDraw between preBatchDraw and postBatchDraw, which set
 * up and undo the vertex state around it. On the program-state route that setup lives in a vertex
 * array object when these are in use, built at the first preBatchDraw.
 */
#include "engine/renderer/MeshCommand.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/RenderGLHelpers.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Pass.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Technique.h"

#include <xxhash.h>

#include <cstdint>
#include <cstring>

namespace tess {

namespace {

bool useVAO() {
    return render_gl::vertexArrayObjectsInUse();
}

// Counts indices, not distinct vertices, and runs once per pass: a 36-index mesh with 3 passes
// adds 3 batches and 108 vertices. Without a renderer nothing is counted.
void countDraw(ssize_t indexCount) {
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(indexCount);
    }
}

} // namespace

MeshCommand::MeshCommand() {
    _type = Type::MESH_COMMAND;
}

MeshCommand::~MeshCommand() {
    releaseVAO();
}

void MeshCommand::init(float globalZOrder, Material* material, GLuint vertexBuffer, GLuint indexBuffer,
                       GLenum primitive, GLenum indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags) {
    TESS_CHECK(material != nullptr, "material cannot be nill");
    _material = material;
    initGeometry(globalZOrder, vertexBuffer, indexBuffer, primitive, indexFormat, indexCount, mv, flags);
}

void MeshCommand::init(float globalZOrder, GLuint textureID, GLProgramState* glProgramState,
                       RenderState::StateBlock* stateBlock, GLuint vertexBuffer, GLuint indexBuffer,
                       GLenum primitive, GLenum indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags) {
    TESS_CHECK(glProgramState != nullptr, "GLProgramState cannot be nill");
    TESS_CHECK(stateBlock != nullptr, "StateBlock cannot be nill");
    // The draw methods test _material first, so one left from an earlier init would hide the
    // program state set here.
    TESS_CHECK(_material == nullptr, "cannot init with GLProgramState if previously inited without GLProgramState");
    _textureID = textureID;
    _glProgramState = glProgramState;
    _stateBlock = stateBlock;
    initGeometry(globalZOrder, vertexBuffer, indexBuffer, primitive, indexFormat, indexCount, mv, flags);
}

void MeshCommand::initGeometry(float globalZOrder, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
                               GLenum indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags) {
    RenderCommand::init(globalZOrder, mv, flags);
    _globalOrder = globalZOrder;
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = mv;
    _is3D = true;
}

void MeshCommand::setDisplayColor(const Vec4& color) {
    TESS_CHECK(_material == nullptr, "If using material, you should set the color as a uniform: use u_color");
    _displayColor = color;
}

void MeshCommand::setMatrixPalette(const Vec4* matrixPalette) {
    TESS_CHECK(_material == nullptr,
               "If using material, you should set the color as a uniform: use u_matrixPalette");
    _matrixPalette = matrixPalette;
}

void MeshCommand::setMatrixPaletteSize(int size) {
    TESS_CHECK(_material == nullptr,
               "If using material, you should set the color as a uniform: use u_matrixPalette with its size");
    _matrixPaletteSize = size;
}

// Packs the inputs end to end in a zeroed array, so that no struct padding reaches the hash and
// equal inputs give equal ids. Neither init calls it.
void MeshCommand::genMaterialID(GLuint texID, void* glProgramState, GLuint vertexBuffer, GLuint indexBuffer,
                                BlendFunc blend) {
    unsigned char key[28] = {};
    const auto programState = reinterpret_cast<uintptr_t>(glProgramState);
    const uint32_t src = blend.src;
    const uint32_t dst = blend.dst;
    std::memcpy(key + 0, &texID, 4);
    std::memcpy(key + 4, &programState, 8);
    std::memcpy(key + 12, &vertexBuffer, 4);
    std::memcpy(key + 16, &indexBuffer, 4);
    std::memcpy(key + 20, &src, 4);
    std::memcpy(key + 24, &dst, 4);
    _materialID = XXH32(key, sizeof(key), 0);
}

void MeshCommand::applyRenderState() {
    TESS_CHECK(_material == nullptr, "Must not be called when using materials");
    TESS_CHECK(_stateBlock != nullptr, "StateBlock must be non null");
    GL::bindTexture2D(_textureID);
    _stateBlock->bind();
}

// Does nothing for a material, whose passes are bound one at a time in batchDraw.
void MeshCommand::preBatchDraw() {
    if (_material || !_glProgramState) {
        return;
    }
    if (useVAO() && _vao == 0) {
        buildVAO();
    }
    if (_vao) {
        GL::bindVAO(_vao);
    } else {
        GL::bindVAO(0);
        // applyAttributes follows this bind because OpenGL ties an attribute pointer to the array
        // buffer bound when it is set.
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        _glProgramState->applyAttributes(true);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    }
}

void MeshCommand::buildVAO() {
    releaseVAO();
    glGenVertexArrays(1, &_vao);
    GL::bindVAO(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    const uint32_t flags = _glProgramState->getVertexAttribsFlags();
    for (GLuint bit = 0; bit < 32; ++bit) {
        if (flags & (1u << bit)) {
            // Calls OpenGL directly because GL::enableVertexAttribs would first bind VAO 0 and
            // enable the arrays there. Flags of 5, for instance, enable arrays 0 and 2 in this
            // object.
            glEnableVertexAttribArray(bit);
        }
    }
    _glProgramState->applyAttributes(false);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    // The object records the index buffer binding, so it must be unbound before that binding is
    // cleared; otherwise the stored index buffer would be lost.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::releaseVAO() {
    if (_vao) {
        glDeleteVertexArrays(1, &_vao);
        _vao = 0;
        // Brings the cached binding back to 0, as OpenGL itself does when the bound object is
        // deleted. A stale cached name could cause a later bind to be skipped if OpenGL hands the
        // same name out again.
        GL::bindVAO(0);
    }
}

void MeshCommand::batchDraw() {
    const auto count = static_cast<GLsizei>(_indexCount);
    if (_material) {
        Technique* technique = _material->getTechnique();
        if (!technique) {
            return;
        }
        for (Pass* pass : technique->getPasses()) {
            pass->bind(_mv);
            // The null pointer means offset 0 in the bound index buffer, so drawing starts at its
            // first index.
            glDrawElements(_primitive, count, _indexFormat, nullptr);
            countDraw(_indexCount);
            pass->unbind();
        }
        return;
    }
    if (!_glProgramState || !_stateBlock) {
        return;
    }
    // The buffers and attributes used here are those preBatchDraw left bound.
    _glProgramState->applyGLProgram(_mv);
    applyRenderState();
    glDrawElements(_primitive, count, _indexFormat, nullptr);
    countDraw(_indexCount);
}

void MeshCommand::postBatchDraw() {
    if (_material) {
        return;
    }
    if (_vao) {
        // The index buffer goes out of use along with the object that records it.
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (RenderState::StateBlock::_defaultState) {
        RenderState::StateBlock::restore(0);
    }
}

void MeshCommand::execute() {
    const auto count = static_cast<GLsizei>(_indexCount);
    // VAO 0 comes first because the index buffer bind below would otherwise be written into
    // whichever object is still bound.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    if (_material) {
        if (Technique* technique = _material->getTechnique()) {
            for (Pass* pass : technique->getPasses()) {
                pass->bind(_mv, true);
                glDrawElements(_primitive, count, _indexFormat, nullptr);
                countDraw(_indexCount);
                pass->unbind();
            }
        }
    } else if (_glProgramState && _stateBlock) {
        _glProgramState->apply(_mv);
        applyRenderState();
        glDrawElements(_primitive, count, _indexFormat, nullptr);
        countDraw(_indexCount);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace tess
