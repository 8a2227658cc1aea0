/*
 * Builds the brushes that prepare a camera's viewport and issues their GL calls at once when
 * drawBackground runs. The depth and colour brushes share one drawing routine: init fills a quad
 * in client memory, setColor recolours it, and _clearColor decides whether colour is written along
 * with depth. The sky box instead owns GL buffers, made by init through initBuffer, and samples
 * the cube texture given to setTexture. Each create function runs init before handing out an
 * autoreleased brush, and a brush without a program state draws nothing.
 */
#include "engine/2d/CameraBackgroundBrush.h"

#include "engine/2d/Camera.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/math/Vec4.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TextureCube.h"

#include <new>

namespace tess {

namespace {

constexpr const char* kSourceUnit = "engine/2d/CameraBackgroundBrush.cpp";

// The two triangles of the depth and colour quad.
constexpr GLushort kQuadIndices[6] = {0, 1, 2, 3, 2, 1};

// The sky cube's corners and its twelve triangles.
constexpr float kSkyCorners[8 * 3] = {
    1, -1, 1,  1, 1, 1,  -1, 1, 1,  -1, -1, 1,
    1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, -1,
};
// With GL's default front face, each triangle winds counter-clockwise as seen from inside the
// cube, so the GL_BACK culling in drawBackground keeps the faces around the viewer. For instance
// 2, 1, 0 on the z = 1 face runs (-1, 1), (1, 1), (1, -1), which is clockwise from outside.
// Reversing the order would cull the whole sky.
constexpr GLubyte kSkyIndices[36] = {
    2, 1, 0, 3, 2, 0, 1, 5, 4, 1, 4, 0, 4, 5, 6, 4, 6, 7,
    7, 6, 2, 7, 2, 3, 2, 6, 5, 2, 5, 1, 3, 0, 4, 3, 4, 7,
};

// The vertex-attribute flags of position, colour and texture coordinate.
constexpr uint32_t kPositionColorTexCoord = 7;
constexpr uint32_t kPositionOnly = 1;

// The sky box's initBuffer, drawBackground and destructor all branch on this answer, so they must
// agree on whether _vao is in use.
bool vaoSupported() {
    return Configuration::getInstance()->supportsShareableVAO();
}

} // namespace

// ---- none ----

CameraBackgroundBrush::~CameraBackgroundBrush() {
    // Balances the retain made in the derived brushes' init; a none brush never gets a state, so
    // the pointer is null there.
    if (_glProgramState) {
        _glProgramState->release();
        _glProgramState = nullptr;
    }
}

CameraBackgroundBrush* CameraBackgroundBrush::createNoneBrush() {
    auto* brush = new (std::nothrow) CameraBackgroundBrush();
    if (!brush) {
        return nullptr;
    }
    brush->init();
    brush->autorelease();
    return brush;
}

CameraBackgroundDepthBrush* CameraBackgroundBrush::createDepthBrush(float depth) {
    return CameraBackgroundDepthBrush::create(depth);
}

CameraBackgroundColorBrush* CameraBackgroundBrush::createColorBrush(const Color4F& color, float depth) {
    return CameraBackgroundColorBrush::create(color, depth);
}

CameraBackgroundSkyBoxBrush* CameraBackgroundBrush::createSkyboxBrush(
    const std::string& positive_x, const std::string& negative_x, const std::string& positive_y,
    const std::string& negative_y, const std::string& positive_z, const std::string& negative_z) {
    return CameraBackgroundSkyBoxBrush::create(positive_x, negative_x, positive_y, negative_y,
                                               positive_z, negative_z);
}

void CameraBackgroundBrush::drawBackground(Camera* /*camera*/) {}

// ---- depth ----

CameraBackgroundDepthBrush* CameraBackgroundDepthBrush::create(float depth) {
    auto* brush = new (std::nothrow) CameraBackgroundDepthBrush();
    if (!brush) {
        return nullptr;
    }
    brush->_depth = depth;
    brush->init();
    brush->autorelease();
    return brush;
}

bool CameraBackgroundDepthBrush::init() {
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_CAMERA_CLEAR);
    // The state belongs to the program, not to this brush, so another depth or colour brush may
    // have changed its values. That is why drawBackground sets the depth again before each apply.
    _glProgramState = GLProgramState::getOrCreateWithGLProgram(program);
    if (_glProgramState) {
        _glProgramState->retain();
    }

    // The corners are already in clip space, and their order must match kQuadIndices: triangles 0,
    // 1, 2 and 3, 2, 1 share the diagonal from bottom-left to top-right.
    const float positions[4][3] = {{-1, 1, 0}, {-1, -1, 0}, {1, 1, 0}, {1, -1, 0}};
    const float texCoords[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) {
            _quad[i].position[k] = positions[i][k];
        }
        // Opaque black is only a starting value: a plain depth brush masks colour writes off, and
        // a colour brush replaces it through setColor.
        _quad[i].color[0] = 0;
        _quad[i].color[1] = 0;
        _quad[i].color[2] = 0;
        _quad[i].color[3] = 255;
        _quad[i].texCoord[0] = texCoords[i][0];
        _quad[i].texCoord[1] = texCoords[i][1];
    }
    return true;
}

void CameraBackgroundDepthBrush::drawBackground(Camera* /*camera*/) {
    if (!_glProgramState) {
        return;
    }
    const GLboolean writeColor = _clearColor ? GL_TRUE : GL_FALSE;
    GLint oldStencilMask = 0;
    // The quad covers the viewport, so the stencil write mask is saved and zeroed to keep the draw
    // from altering stencil bits.
    glGetIntegerv(GL_STENCIL_WRITEMASK, &oldStencilMask);
    glColorMask(writeColor, writeColor, writeColor, writeColor);
    glStencilMask(0);

    const GLboolean oldDepthTest = glIsEnabled(GL_DEPTH_TEST);
    GLint oldDepthFunc = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &oldDepthFunc);
    GLboolean oldDepthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &oldDepthMask);

    // GL writes depth only while the depth test is enabled, so the test is switched on and
    // GL_ALWAYS lets each fragment pass whatever the buffer holds. Disabling the test instead
    // would leave the old depth in place.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);

    _glProgramState->setUniformFloat("depth", _depth);
    _glProgramState->apply(Mat4::IDENTITY);

    // The attribute pointers below are addresses in client memory. With a buffer still bound GL
    // would take them as offsets into it, so the vertex array and the array buffer are unbound
    // first; the index buffer is unbound before the draw for the same reason.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(kPositionColorTexCoord);
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          &_quad[0].position);
    // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          &_quad[0].color);
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          &_quad[0].texCoord);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kQuadIndices);

    if (!oldDepthTest) {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthFunc(static_cast<GLenum>(oldDepthFunc));
    if (!oldDepthMask) {
        glDepthMask(GL_FALSE);
    }
    // The stencil mask is put back as it was found, not to a fixed value.
    glStencilMask(static_cast<GLuint>(oldStencilMask));
    // The colour mask is not saved above: all four channels are writable after this call, whatever
    // they were before.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// ---- colour ----

CameraBackgroundColorBrush* CameraBackgroundColorBrush::create(const Color4F& color, float depth) {
    auto* brush = new (std::nothrow) CameraBackgroundColorBrush();
    if (!brush) {
        return nullptr;
    }
    // init has to precede setColor because it resets the four vertices to opaque black; a colour
    // set earlier would be lost.
    brush->init();
    brush->setColor(color);
    brush->setDepth(depth);
    brush->autorelease();
    return brush;
}

bool CameraBackgroundColorBrush::init() {
    // The base init fills the quad and fetches the program state; raising _clearColor is what
    // makes the inherited drawBackground write colour too.
    CameraBackgroundDepthBrush::init();
    _clearColor = true;
    return true;
}

void CameraBackgroundColorBrush::setColor(const Color4F& color) {
    // All four corners get the same bytes, so interpolation gives a flat fill. The quad lives in
    // client memory, so the next draw picks the change up without any upload.
    const Color4B bytes(color);
    for (Vertex& vertex : _quad) {
        vertex.color[0] = bytes.r;
        vertex.color[1] = bytes.g;
        vertex.color[2] = bytes.b;
        vertex.color[3] = bytes.a;
    }
}

// ---- sky box ----

CameraBackgroundSkyBoxBrush* CameraBackgroundSkyBoxBrush::create() {
    auto* brush = new (std::nothrow) CameraBackgroundSkyBoxBrush();
    if (!brush) {
        return nullptr;
    }
    brush->init();
    brush->autorelease();
    return brush;
}

CameraBackgroundSkyBoxBrush* CameraBackgroundSkyBoxBrush::create(
    const std::string& positive_x, const std::string& negative_x, const std::string& positive_y,
    const std::string& negative_y, const std::string& positive_z, const std::string& negative_z) {
    // The texture is made first, so faces that do not form a cube map end the call before a brush
    // or its GL buffers exist.
    TextureCube* texture = TextureCube::create(positive_x, negative_x, positive_y, negative_y,
                                               positive_z, negative_z);
    if (!texture) {
        return nullptr;
    }
    Texture2D::_TexParams parameters;
    // GL_LINEAR minification reads the base level only, so no mipmaps are needed. Clamping keeps
    // filtering at a face's border from wrapping round to its opposite side.
    parameters.minFilter = GL_LINEAR;
    parameters.magFilter = GL_LINEAR;
    parameters.wrapS = GL_CLAMP_TO_EDGE;
    parameters.wrapT = GL_CLAMP_TO_EDGE;
    texture->setTexParameters(parameters);

    auto* brush = new (std::nothrow) CameraBackgroundSkyBoxBrush();
    if (!brush) {
        return nullptr;
    }
    // init creates the program state that setTexture writes u_Env into; in the other order the
    // texture would be held but not handed to the sampler.
    brush->init();
    brush->setTexture(texture);
    brush->autorelease();
    return brush;
}

void CameraBackgroundSkyBoxBrush::setTexture(TextureCube* texture) {
    TESS_CHECK(texture != nullptr, "Invalid texture");
    // Retaining before releasing keeps the texture alive when the one already held is set again.
    texture->retain();
    if (_texture) {
        _texture->release();
    }
    _texture = texture;
    if (_glProgramState) {
        _glProgramState->setUniformTexture("u_Env", _texture);
    }
}

CameraBackgroundSkyBoxBrush::~CameraBackgroundSkyBoxBrush() {
    if (_texture) {
        _texture->release();
        _texture = nullptr;
    }
    // GL ignores the name 0, so this also holds for a brush whose init stopped before initBuffer.
    glDeleteBuffers(1, &_vertexBuffer);
    glDeleteBuffers(1, &_indexBuffer);
    _vertexBuffer = 0;
    _indexBuffer = 0;
    if (vaoSupported() && _vao) {
        glDeleteVertexArrays(1, &_vao);
        GL::bindVAO(0);
        _vao = 0;
    }
}

bool CameraBackgroundSkyBoxBrush::init() {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_3D_SKYBOX);
    _glProgramState = program ? GLProgramState::create(program) : nullptr;
    // Without a program init still answers true, but no buffers are made and drawBackground
    // returns early.
    if (!_glProgramState) {
        return true;
    }
    // This layout, three tightly packed floats from offset 0, is what applyAttributes records in
    // initBuffer, so it must be set before that call.
    _glProgramState->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 3, GL_FLOAT, GL_FALSE,
                                            3 * sizeof(float), nullptr);
    _glProgramState->retain();
    initBuffer();
    return true;
}

void CameraBackgroundSkyBoxBrush::initBuffer() {
    // Old objects are deleted before new ones are generated, so a repeated call does not leak
    // them.
    if (_vertexBuffer) {
        glDeleteBuffers(1, &_vertexBuffer);
    }
    if (_indexBuffer) {
        glDeleteBuffers(1, &_indexBuffer);
    }
    const bool useVAO = vaoSupported();
    if (useVAO && _vao) {
        glDeleteVertexArrays(1, &_vao);
        GL::bindVAO(0);
        _vao = 0;
    }
    // The vertex array must be bound before the buffers: it records the index buffer binding, the
    // enabled attribute and its pointer, so drawing later needs only the one bind.
    if (useVAO) {
        glGenVertexArrays(1, &_vao);
        GL::bindVAO(_vao);
    }
    glGenBuffers(1, &_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kSkyCorners), kSkyCorners, GL_STATIC_DRAW);
    glGenBuffers(1, &_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kSkyIndices), kSkyIndices, GL_STATIC_DRAW);
    if (useVAO) {
        glEnableVertexAttribArray(GLProgram::ATTRIB_INDEX_POSITION);
        _glProgramState->applyAttributes(false);
        GL::bindVAO(0);
    }
}

void CameraBackgroundSkyBoxBrush::drawBackground(Camera* camera) {
    if (!_glProgramState || !camera) {
        return;
    }
    Mat4 cameraModelMat = camera->getNodeToWorldTransform();
    // Elements 12 to 14 hold the translation of the column-major matrix. Clearing them leaves the
    // rotation, so a camera at (100, 50, 0) sees the same sky as one at the origin.
    cameraModelMat.m[12] = 0.0f;
    cameraModelMat.m[13] = 0.0f;
    cameraModelMat.m[14] = 0.0f;

    _glProgramState->setUniformVec4("u_color", Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    _glProgramState->setUniformMat4("u_cameraRot", cameraModelMat);
    _glProgramState->apply(Mat4::IDENTITY);

    RenderState::StateBlock* mirror = RenderState::StateBlock::_defaultState;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_ALWAYS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    // The default state block is told the same six settings just made in GL, so its record agrees
    // with the state left behind.
    if (mirror) {
        mirror->setDepthTest(true);
        mirror->setDepthWrite(true);
        mirror->setDepthFunction(RenderState::DEPTH_ALWAYS);
        mirror->setCullFace(true);
        mirror->setCullFaceSide(RenderState::CULL_FACE_SIDE_BACK);
        mirror->setBlend(false);
    }

    const bool useVAO = vaoSupported();
    if (useVAO) {
        GL::bindVAO(_vao);
    } else {
        GL::enableVertexAttribs(kPositionOnly);
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        glVertexAttribPointer(GLProgram::ATTRIB_INDEX_POSITION, 3, GL_FLOAT, GL_FALSE,
                              3 * sizeof(float), nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    }

    // The null pointer means offset 0 in the bound index buffer; 36 byte-sized indices make the
    // twelve triangles.
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_BYTE, nullptr);

    if (useVAO) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        // Counts the cube's 8 distinct corners, not the 36 indices.
        renderer->addDrawnVertices(8);
    }

    // glGetError reports a recorded error flag and clears it, so the error logged here may come
    // from a GL call made before this method.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s %s %d\n", error, kSourceUnit, "drawBackground", __LINE__);
    }
}

} // namespace tess
