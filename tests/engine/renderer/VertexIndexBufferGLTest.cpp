// Vertex and index buffers, vertex streams and primitives on Mesa: what
// updates write (read back from the GL buffer), how out-of-range updates
// are clamped or refused, stream ownership and the draw a primitive makes.
#include "engine/renderer/VertexIndexBuffer.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Primitive.h"
#include "engine/renderer/VertexIndexData.h"
#include "tests/engine/renderer/GLCallCounter.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/LogCapture.h"

#include <numeric>
#include <string>
#include <vector>

namespace tess {
namespace {

// Compares what the engine's buffer objects claim with what GL holds: data goes in through
// updateVertices, updateIndices and setStream, and comes back out through readBuffer or GL
// queries. readBuffer takes the name from getVBO, needs a count that fits the buffer, and leaves
// the target unbound. Objects come from create functions and belong to the current autorelease
// pool, so the tests keep plain pointers and do not release them. Direct GL calls go past the
// engine's state cache, which is why the fixture invalidates it before and after each test.
template <typename T>
std::vector<T> readBuffer(GLenum target, GLuint buffer, size_t count) {
    std::vector<T> values(count);
    glBindBuffer(target, buffer);
    glGetBufferSubData(target, 0, static_cast<GLsizeiptr>(count * sizeof(T)), values.data());
    glBindBuffer(target, 0);
    return values;
}

// The pool is cleared at the end of each test, so pointers from create are good for that test
// alone.
class VertexIndexBufferGLTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        // Queries GL, so it has to follow the base SetUp that makes the context.
        Configuration::getInstance()->gatherGPUInfo();
        GL::invalidateStateCache();
    }
    void TearDown() override {
        PoolManager::getInstance()->getCurrentPool()->clear();
        // Switches off the attribute arrays a test left on, so the next test does not start with
        // arrays pointing at deleted buffers.
        GL::enableVertexAttribs(0);
        GL::invalidateStateCache();
        // Comes last, so an error raised by the test body or by deleting its buffers fails the
        // test that caused it.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
};

// A 100-vertex buffer of one float each, zero-filled.
VertexBuffer* hundredFloats() {
    VertexBuffer* buffer = VertexBuffer::create(sizeof(float), 100);
    // Gives the buffer a known background: an element that still reads 0 was not touched by the
    // update under test.
    std::vector<float> zeros(100, 0.0f);
    (void)buffer->updateVertices(zeros.data(), 100, 0);
    return buffer;
}

TEST_F(VertexIndexBufferGLTest, VertexUpdatesAreClampedToTheBuffer) {
    std::vector<float> data(30);
    // The values are 1 to 30, so a value read back tells which source element it was, and none can
    // be mistaken for the zero background.
    std::iota(data.begin(), data.end(), 1.0f);
    {
        VertexBuffer* buffer = hundredFloats();
        // Starts after the buffer is filled, so the comparison of the whole list proves that the
        // update logged exactly one line.
        test::LogCapture capture;
        // The begin is moved to 0 and the count stays 10. Elements 0 to 9 receive 1 to 10 from the
        // start of the data, with nothing skipped for the -3, and element 10 keeps its zero.
        EXPECT_TRUE(buffer->updateVertices(data.data(), 10, -3));
        EXPECT_EQ(capture.lines(), std::vector<std::string>{"Update vertices with begin = -3, will set begin to 0"});
        const auto values = readBuffer<float>(GL_ARRAY_BUFFER, buffer->getVBO(), 100);
        EXPECT_EQ(values[0], 1.0f);
        EXPECT_EQ(values[9], 10.0f);
        EXPECT_EQ(values[10], 0.0f);
    }
    {
        VertexBuffer* buffer = hundredFloats();
        test::LogCapture capture;
        // 80 + 30 passes the end at 100, so the count is cut to 100 - 80 = 20. The last value
        // written is the 20th, at element 99, and element 79 just before the range stays zero.
        EXPECT_TRUE(buffer->updateVertices(data.data(), 30, 80));
        EXPECT_EQ(capture.lines(), std::vector<std::string>{"updated vertices exceed the max size of vertex buffer, "
                                                            "will set count to _vertexNumber-begin"});
        const auto values = readBuffer<float>(GL_ARRAY_BUFFER, buffer->getVBO(), 100);
        EXPECT_EQ(values[79], 0.0f);
        EXPECT_EQ(values[80], 1.0f);
        EXPECT_EQ(values[99], 20.0f);
    }
}

TEST_F(VertexIndexBufferGLTest, UpdatesWithNothingToWriteAreRefused) {
    VertexBuffer* vertices = hundredFloats();
    IndexBuffer* indices = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
    ASSERT_NE(indices, nullptr);
    const float data[4] = {1, 2, 3, 4};
    const unsigned short indexData[4] = {1, 2, 3, 4};
    test::LogCapture capture;
    // Counts calls through GLEW's pointer for glBufferSubData. It is set up after hundredFloats,
    // which writes to its buffer as well and would disturb the count.
    test::GLCallCounter<&__glewBufferSubData> subData;
    EXPECT_FALSE(vertices->updateVertices(data, 0, 0));
    EXPECT_FALSE(vertices->updateVertices(nullptr, 4, 0));
    EXPECT_FALSE(vertices->updateVertices(data, 4, 100)); // starts at the end
    EXPECT_FALSE(vertices->updateVertices(data, 4, 250));
    // Six indices occupy 0 to 5, so a begin of 6 leaves no room for even one.
    EXPECT_FALSE(indices->updateIndices(indexData, 4, 6));
    EXPECT_FALSE(indices->updateIndices(indexData, -2, 0));
    // The six refusals have to return before reaching GL, not send an empty or invalid range to
    // it.
    EXPECT_EQ(subData.calls(), 0);
    EXPECT_TRUE(indices->updateIndices(indexData, 4, 4)); // cut to two
    EXPECT_EQ(subData.calls(), 1);
    // 4 + 4 passes the six indices, so the count is cut to 6 - 4 = 2. Slots 4 and 5 receive 1 and
    // 2, and the last slot shows the second.
    EXPECT_EQ(readBuffer<unsigned short>(GL_ELEMENT_ARRAY_BUFFER, indices->getVBO(), 6)[5], 2);
    EXPECT_TRUE(capture.contains(
        "updated indices exceed the max size of vertex buffer, will set count to _indexNumber-begin"));
}

TEST_F(VertexIndexBufferGLTest, SizesFollowTheIndexTypeAndBadSizesAreRefused) {
    IndexBuffer* shorts = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
    IndexBuffer* ints = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_UINT_32, 6);
    ASSERT_NE(shorts, nullptr);
    ASSERT_NE(ints, nullptr);
    EXPECT_EQ(shorts->getSizePerIndex(), 2);
    // Size is in bytes, count times bytes per index: 6 * 2 = 12 here, and 6 * 4 = 24 for the
    // 32-bit buffer.
    EXPECT_EQ(shorts->getSize(), 12);
    EXPECT_EQ(ints->getSizePerIndex(), 4);
    EXPECT_EQ(ints->getSize(), 24);
    EXPECT_EQ(IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 0), nullptr);
    EXPECT_EQ(VertexBuffer::create(0, 10), nullptr);
    EXPECT_EQ(VertexBuffer::create(12, 0), nullptr);
    EXPECT_EQ(VertexBuffer::create(-12, 10), nullptr);
    // 65536 * 65536 is 2 to the 32nd, which would come out as 0 in 32-bit arithmetic, so the
    // product has to be checked before it is used as a size.
    EXPECT_EQ(VertexBuffer::create(1 << 16, 1 << 16), nullptr); // bytes past int
    VertexBuffer* vertices = VertexBuffer::create(24, 10);
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(vertices->getSize(), 240);
    // GL calls a name a buffer only once it has been bound, so this shows that create did more
    // than reserve a name.
    EXPECT_NE(glIsBuffer(vertices->getVBO()), GL_FALSE);
    EXPECT_FALSE(VertexBuffer::isShadowCopyEnabled());
}

TEST_F(VertexIndexBufferGLTest, StreamsRetainTheirBuffersOnePerSemantic) {
    VertexData* data = VertexData::create();
    VertexBuffer* first = VertexBuffer::create(12, 4);
    VertexBuffer* second = VertexBuffer::create(12, 4);
    // Read and not assumed, as it already includes the pool's reference. The checks below look at
    // the change against it.
    const unsigned int base = first->getReferenceCount();
    EXPECT_FALSE(data->setStream(nullptr, {0, 0, GL_FLOAT, 3}));
    EXPECT_EQ(data->getVertexStreamCount(), 0u);
    // The attribute lists offset, semantic, component type and component count. The semantic is
    // the key the stream is filed under.
    EXPECT_TRUE(data->setStream(first, {0, GLProgram::ATTRIB_INDEX_POSITION, GL_FLOAT, 3}));
    EXPECT_EQ(first->getReferenceCount(), base + 1);
    // The same semantic again replaces the stream: the count stays 1, the first buffer loses the
    // reference it gained, and the second gains one. Offset 4 below proves that the attribute was
    // replaced along with the buffer.
    EXPECT_TRUE(data->setStream(second, {4, GLProgram::ATTRIB_INDEX_POSITION, GL_FLOAT, 2}));
    EXPECT_EQ(data->getVertexStreamCount(), 1u);
    EXPECT_EQ(first->getReferenceCount(), base);
    EXPECT_EQ(second->getReferenceCount(), base + 1);
    EXPECT_EQ(data->getStreamBuffer(GLProgram::ATTRIB_INDEX_POSITION), second);
    EXPECT_EQ(data->getStreamAttribute(GLProgram::ATTRIB_INDEX_POSITION)->_offset, 4);

    data->removeStream(GLProgram::ATTRIB_INDEX_COLOR); // none there
    EXPECT_EQ(data->getVertexStreamCount(), 1u);
    EXPECT_EQ(data->getStreamAttribute(GLProgram::ATTRIB_INDEX_COLOR), nullptr);
    EXPECT_EQ(data->getStreamBuffer(GLProgram::ATTRIB_INDEX_COLOR), nullptr);
    data->removeStream(GLProgram::ATTRIB_INDEX_POSITION);
    // Removing the stream gives its reference back. The buffer itself lives on through the pool.
    EXPECT_EQ(second->getReferenceCount(), base);
    EXPECT_EQ(data->getVertexStreamCount(), 0u);
}

TEST_F(VertexIndexBufferGLTest, UseEnablesAndPointsEveryStreamInSemanticOrder) {
    VertexData* data = VertexData::create();
    VertexBuffer* positions = VertexBuffer::create(12, 4);
    VertexBuffer* texCoords = VertexBuffer::create(8, 4);
    // Set in reverse on purpose: texture coordinates before positions. Pointing the streams in the
    // order they were set would leave the position buffer bound last.
    ASSERT_TRUE(data->setStream(texCoords, {0, GLProgram::ATTRIB_INDEX_TEX_COORD, GL_FLOAT, 2}));
    ASSERT_TRUE(data->setStream(positions, {0, GLProgram::ATTRIB_INDEX_POSITION, GL_FLOAT, 3}));
    // Leaves the colour array on although the data has no colour stream, so use() has to switch it
    // off as well as switch on its own two.
    GL::enableVertexAttribs(GL::ATTRIB_FLAG_COLOR);
    data->use();
    // Asks GL itself and not the engine's state cache, so a wrong belief in the cache cannot hide
    // a wrong array state.
    auto enabled = [](GLuint index) {
        GLint on = 0;
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
        return on != 0;
    };
    auto bufferOf = [](GLuint index) {
        GLint buffer = 0;
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        return static_cast<GLuint>(buffer);
    };
    EXPECT_TRUE(enabled(0));
    EXPECT_FALSE(enabled(1));
    EXPECT_TRUE(enabled(2));
    EXPECT_EQ(bufferOf(0), positions->getVBO());
    EXPECT_EQ(bufferOf(2), texCoords->getVBO());
    GLint stride = 0;
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    // The stride is the buffer's size per vertex, 8 bytes for two floats.
    EXPECT_EQ(stride, 8);
    // The last stream's buffer stays bound.
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texCoords->getVBO());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

TEST_F(VertexIndexBufferGLTest, PrimitivesDrawTheirRange) {
    test::LogCapture capture;
    // A primitive needs vertex data. Passing null indices along with it does not matter here, as
    // the vertex data is already refused.
    EXPECT_EQ(Primitive::create(nullptr, nullptr, GL_TRIANGLES), nullptr);
    VertexData* data = VertexData::create();
    VertexBuffer* positions = VertexBuffer::create(12, 4);
    ASSERT_TRUE(data->setStream(positions, {0, GLProgram::ATTRIB_INDEX_POSITION, GL_FLOAT, 3}));
    IndexBuffer* indices = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_UINT_32, 12);
    Primitive* indexed = Primitive::create(data, indices, GL_TRIANGLES);
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(indexed->getCount(), 0); // a fresh primitive draws nothing
    EXPECT_EQ(indexed->getStart(), 0);
    // Start and count are in indices, so the draw covers indices 6 to 8 of the 12.
    indexed->setStart(6);
    indexed->setCount(3);
    // 32-bit indices from index 6: byte offset 24.
    GLProgram* program = GLProgram::createWithByteArrays("attribute vec4 a_position; void main() { gl_Position = a_position; }",
                                                         "void main() { gl_FragColor = vec4(1.0); }");
    ASSERT_NE(program, nullptr);
    // The test binds the program itself before drawing, so that the draw runs with a known shader.
    program->use();
    indexed->draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint boundElements = -1;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &boundElements);
    // The draw must leave no index buffer bound. The starting value of -1 is no buffer name, so a
    // query that failed could not pass as 0.
    EXPECT_EQ(boundElements, 0);
    EXPECT_EQ(indexed->getVertexData(), data);
    EXPECT_EQ(indexed->getIndexData(), indices);
    EXPECT_EQ(indices->getReferenceCount(), 2u); // the pool's and the primitive's
}

} // namespace
} // namespace tess
