// Render commands without a GL context: the flags init reads, the custom
// command's callback, and the batching keys of quad, triangles and mesh
// commands.
#include "engine/renderer/RenderCommand.h"

#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/MeshCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/TrianglesCommand.h"
#include "tests/support/StdoutCapture.h"

#include <xxhash.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <set>

namespace tess {
namespace {

// Builds commands directly and compares their getters, callback counts, batching keys and printed
// text with expected values. This probe gives access to the depth field, so a test can plant a
// value and see whether init replaces it. The key tests lay out the hashed bytes by hand, so a
// changed field order or width fails there even if equal inputs still give equal ids.
class DepthProbe : public CustomCommand {
public:
    void setDepth(float depth) { _depth = depth; }
};

TEST(RenderCommandTest, NewCommandsAreTransparentAndTyped) {
    CustomCommand custom;
    QuadCommand quad;
    TrianglesCommand triangles;
    MeshCommand mesh;
    EXPECT_TRUE(custom.isTransparent());
    EXPECT_FALSE(custom.is3D());
    EXPECT_FALSE(custom.isSkipBatching());
    EXPECT_EQ(custom.getType(), RenderCommand::Type::CUSTOM_COMMAND);
    EXPECT_EQ(quad.getType(), RenderCommand::Type::QUAD_COMMAND);
    EXPECT_EQ(triangles.getType(), RenderCommand::Type::TRIANGLES_COMMAND);
    EXPECT_EQ(mesh.getType(), RenderCommand::Type::MESH_COMMAND);
    // A quad that has not been given a key already carries the no-batch id.
    EXPECT_EQ(quad.getMaterialID(), QuadCommand::NO_BATCH_MATERIAL_ID);
}

// The planted depth of 7 differs from 0 and from every order used, so each check shows whether
// init wrote the depth or left it. The complement of the flag sets every other bit, which proves
// that none of them is taken for 3D.
TEST(RenderCommandTest, InitReadsOnlyTheRenderAs3DFlag) {
    DepthProbe command;
    command.setDepth(7.0f);
    // Without the flag: 2D, depth 0, whatever other bits are set.
    command.init(2.0f, Mat4::IDENTITY, ~RenderCommand::FLAGS_RENDER_AS_3D);
    EXPECT_FALSE(command.is3D());
    EXPECT_EQ(command.getDepth(), 0.0f);
    EXPECT_EQ(command.getGlobalOrder(), 2.0f);

    // With it and no camera visiting: 3D, the depth stays.
    command.setDepth(7.0f);
    command.init(0.0f, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    EXPECT_TRUE(command.is3D());
    EXPECT_EQ(command.getDepth(), 7.0f);

    // The order-only form keeps 3D and depth.
    command.init(5.0f);
    EXPECT_TRUE(command.is3D());
    EXPECT_EQ(command.getDepth(), 7.0f);
    EXPECT_EQ(command.getGlobalOrder(), 5.0f);
}

// execute has to test func before calling it, as the first call runs with no callback set.
TEST(RenderCommandTest, CustomCommandRunsItsCallbackWhenSet) {
    CustomCommand command;
    command.execute(); // empty: nothing happens
    int calls = 0;
    command.func = [&calls]() { ++calls; };
    command.execute();
    EXPECT_EQ(calls, 1);
}

TEST(RenderCommandTest, MaterialIdIsTheHashOfProgramTextureAndBlend) {
    // The key is four 32-bit words without padding: program, texture, blend source, blend
    // destination. It is hashed with seed 0.
    const uint32_t key[4] = {3, 9, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    EXPECT_EQ(renderMaterialID(3, 9, BlendFunc::ALPHA_NON_PREMULTIPLIED), XXH32(key, sizeof(key), 0));
    EXPECT_EQ(renderMaterialID(3, 9, BlendFunc::ALPHA_NON_PREMULTIPLIED),
              renderMaterialID(3, 9, BlendFunc::ALPHA_NON_PREMULTIPLIED));

    // Each input changes the key.
    std::set<uint32_t> ids = {
        renderMaterialID(3, 9, BlendFunc::ALPHA_NON_PREMULTIPLIED),
        renderMaterialID(4, 9, BlendFunc::ALPHA_NON_PREMULTIPLIED),
        renderMaterialID(3, 10, BlendFunc::ALPHA_NON_PREMULTIPLIED),
        renderMaterialID(3, 9, BlendFunc{GL_SRC_ALPHA, GL_ONE}),
        renderMaterialID(3, 9, BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}),
    };
    // A set drops duplicates, so an input left out of the hash would make two ids equal and the
    // size less than 5.
    EXPECT_EQ(ids.size(), 5u);
}

TEST(RenderCommandTest, MeshMaterialIdCoversBuffersProgramStateAndBlend) {
    int stateA = 0;
    int stateB = 0;
    // Uses a fresh command for each id, so nothing carries over from an earlier call.
    auto id = [](GLuint texture, void* state, GLuint vertices, GLuint indices, BlendFunc blend) {
        MeshCommand command;
        command.genMaterialID(texture, state, vertices, indices, blend);
        return command.getMaterialID();
    };
    const uint32_t base = id(5, &stateA, 11, 12, BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(base, id(5, &stateA, 11, 12, BlendFunc::ALPHA_PREMULTIPLIED));

    // The fields are packed without gaps: 4 + 8 + 4 + 4 + 4 + 4 = 28 bytes. A plain struct would
    // align the 8-byte pointer and grow to 32, so the parts are copied to fixed offsets. The
    // layout needs 64-bit pointers.
    unsigned char key[28] = {};
    const GLuint texture = 5, vertices = 11, indices = 12;
    // The address itself is hashed, not what it points to. It can differ from run to run, so the
    // expected id is computed here and not written as a constant.
    const auto pointer = reinterpret_cast<uintptr_t>(&stateA);
    const uint32_t src = GL_ONE, dst = GL_ONE_MINUS_SRC_ALPHA;
    std::memcpy(key, &texture, 4);
    std::memcpy(key + 4, &pointer, 8);
    std::memcpy(key + 12, &vertices, 4);
    std::memcpy(key + 16, &indices, 4);
    std::memcpy(key + 20, &src, 4);
    std::memcpy(key + 24, &dst, 4);
    EXPECT_EQ(base, XXH32(key, sizeof(key), 0));

    EXPECT_NE(base, id(5, &stateA, 11, 13, BlendFunc::ALPHA_PREMULTIPLIED));
    // stateA and stateB both hold 0, so only their addresses can make these ids differ.
    EXPECT_NE(base, id(5, &stateB, 11, 12, BlendFunc::ALPHA_PREMULTIPLIED));
    EXPECT_NE(base, id(5, &stateA, 11, 12, BlendFunc::ADDITIVE));
}

TEST(RenderCommandTest, DiagnosticsPrintOrderAndBits) {
    CustomCommand command;
    command.init(1.5f);
    const uint16_t value = 0x0102;
    const std::string printed = test::captureStdout([&]() {
        command.printID();
        printBits(sizeof(value), &value);
    });
    // The "Depth" printed is the global order, 1.5. The bits come out with the most significant
    // byte first: 0x01 gives 00000001, then 0x02 gives 00000010, although a little-endian machine
    // stores 0x02 first.
    EXPECT_EQ(printed, "Command Depth: 1.500000\n0000000100000010\n");
}

} // namespace
} // namespace tess
