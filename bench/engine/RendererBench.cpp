// One frame of the renderer: queueing, sorting, batching and drawing
//   - 10,000 one-quad commands whose texture is one atlas (all batchable),
//   - the same quads over four textures taken in turn (every quad a new run),
//   - the same quads over four textures in four runs of 2,500,
//   - one batch command drawing a 10,000-quad texture atlas,
//   - 2,000 mixed commands (quads, triangles, custom draws and groups).
// Each iteration is a whole frame, glFinish included; the counters give the
// draw calls and indices per frame.
//
// Needs a display (run under xvfb-run); without a GL context the rows are
// skipped with an error. The window is tiny, so the figures are the
// renderer's CPU work rather than rasterisation.
#include "engine/base/Director.h"
#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TrianglesCommand.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

using namespace tess;

constexpr int kQuads = 10000;
constexpr int kMixedCommands = 2000;

// The window, context and the objects every row draws with; made once.
struct Scene {
    GLFWwindow* window = nullptr;
    std::unique_ptr<Renderer> renderer;
    GLProgramState* sprite = nullptr;
    GLProgram* spriteProgram = nullptr;
    Texture2D* textures[4] = {};
    std::vector<V3F_C4B_T2F_Quad> quads;

    bool ready() const { return renderer != nullptr; }
};

V3F_C4B_T2F_Quad quadAt(int i) {
    const float x = static_cast<float>(i % 100) / 50.0f - 1.0f;
    const float y = static_cast<float>(i / 100 % 100) / 50.0f - 1.0f;
    const Color4B color(255, 255, 255, 255);
    V3F_C4B_T2F_Quad quad{};
    quad.tl = {Vec3(x, y + 0.02f, 0), color, Tex2F(0, 0)};
    quad.bl = {Vec3(x, y, 0), color, Tex2F(0, 1)};
    quad.tr = {Vec3(x + 0.02f, y + 0.02f, 0), color, Tex2F(1, 0)};
    quad.br = {Vec3(x + 0.02f, y, 0), color, Tex2F(1, 1)};
    return quad;
}

Scene& scene() {
    static Scene shared;
    static bool tried = false;
    if (tried) {
        return shared;
    }
    tried = true;
    if (!glfwInit()) {
        return shared;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    shared.window = glfwCreateWindow(64, 64, "renderer bench", nullptr, nullptr);
    if (!shared.window) {
        return shared;
    }
    glfwMakeContextCurrent(shared.window);
    glfwSwapInterval(0);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        return shared;
    }
    Configuration::getInstance()->gatherGPUInfo();
    Director* director = Director::getInstance();
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    shared.spriteProgram = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    shared.sprite = GLProgramState::getOrCreateWithGLProgram(
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    shared.sprite->retain();
    for (Texture2D*& texture : shared.textures) {
        texture = new Texture2D();
        const unsigned char pixel[4] = {255, 255, 255, 255};
        if (!texture->initWithData(pixel, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1))) {
            return shared;
        }
    }
    for (int i = 0; i < kQuads; ++i) {
        shared.quads.push_back(quadAt(i));
    }
    shared.renderer = std::make_unique<Renderer>();
    shared.renderer->initGLView();
    return shared;
}

void finishFrame(benchmark::State& state, Scene& s, int64_t& batches, int64_t& indices) {
    glFinish();
    Renderer* statistics = Director::getInstance()->getRenderer();
    batches += s.renderer->getDrawnBatches() + statistics->getDrawnBatches();
    indices += s.renderer->getDrawnVertices() + statistics->getDrawnVertices();
    s.renderer->clearDrawStats();
    statistics->clearDrawStats();
    (void)state;
}

void report(benchmark::State& state, int64_t batches, int64_t indices) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["draw_calls"] = static_cast<double>(batches) / frames;
    state.counters["indices"] = static_cast<double>(indices) / frames;
}

// 10,000 one-quad commands over `textureCount` textures, taken in turn or
// in runs of equal length.
void quadFrame(benchmark::State& state, int textureCount, bool inTurn) {
    Scene& s = scene();
    if (!s.ready()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    std::vector<QuadCommand> commands(kQuads);
    int64_t batches = 0;
    int64_t indices = 0;
    for (auto _ : state) {
        for (int i = 0; i < kQuads; ++i) {
            const int texture = inTurn ? i % textureCount : i * textureCount / kQuads;
            commands[static_cast<size_t>(i)].init(0, s.textures[texture]->getName(), s.sprite,
                                                  BlendFunc::ALPHA_PREMULTIPLIED, &s.quads[static_cast<size_t>(i)],
                                                  1, Mat4::IDENTITY);
            s.renderer->addCommand(&commands[static_cast<size_t>(i)]);
        }
        s.renderer->render();
        finishFrame(state, s, batches, indices);
    }
    report(state, batches, indices);
}

void BM_TenThousandQuadsOneAtlas(benchmark::State& state) {
    quadFrame(state, 1, true);
}
BENCHMARK(BM_TenThousandQuadsOneAtlas)->Unit(benchmark::kMillisecond);

void BM_TenThousandQuadsFourTextures(benchmark::State& state) {
    quadFrame(state, 4, true);
}
BENCHMARK(BM_TenThousandQuadsFourTextures)->Unit(benchmark::kMillisecond);

void BM_TenThousandQuadsFourTexturesInRuns(benchmark::State& state) {
    quadFrame(state, 4, false);
}
BENCHMARK(BM_TenThousandQuadsFourTexturesInRuns)->Unit(benchmark::kMillisecond);

void BM_TenThousandQuadsOneBatchCommand(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    TextureAtlas* atlas = TextureAtlas::createWithTexture(s.textures[0], kQuads);
    atlas->retain();
    BatchCommand command;
    int64_t batches = 0;
    int64_t indices = 0;
    for (auto _ : state) {
        // The owner rewrites its quads every frame, as a moving batch would.
        for (int i = 0; i < kQuads; ++i) {
            atlas->updateQuad(&s.quads[static_cast<size_t>(i)], i);
        }
        command.init(0, s.spriteProgram, BlendFunc::ALPHA_PREMULTIPLIED, atlas, Mat4::IDENTITY);
        s.renderer->addCommand(&command);
        s.renderer->render();
        finishFrame(state, s, batches, indices);
    }
    report(state, batches, indices);
    atlas->release();
}
BENCHMARK(BM_TenThousandQuadsOneBatchCommand)->Unit(benchmark::kMillisecond);

// 2,000 commands in a repeating pattern of ten: five quads (two textures),
// two triangles commands, one custom draw and one group holding a quad;
// orders from -1 to 1 so all three 2-D groups are used.
void BM_TwoThousandMixedCommands(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    constexpr int kPattern = 10;
    constexpr int kRounds = kMixedCommands / kPattern;
    std::vector<QuadCommand> quads(kRounds * 6);
    std::vector<TrianglesCommand> triangles(kRounds * 2);
    std::vector<CustomCommand> customs(kRounds);
    std::deque<GroupCommand> groups;
    for (int i = 0; i < kRounds; ++i) {
        groups.emplace_back(s.renderer.get());
    }
    unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
    const TrianglesCommand::Triangles shape{&s.quads[0].tl, indices, 4, 6};
    for (CustomCommand& custom : customs) {
        custom.func = [&s]() { GL::bindTexture2D(s.textures[3]->getName()); };
    }
    int64_t batches = 0;
    int64_t indexTotal = 0;
    for (auto _ : state) {
        size_t quad = 0;
        for (int round = 0; round < kRounds; ++round) {
            const float order = static_cast<float>(round % 3 - 1);
            for (int k = 0; k < 5; ++k, ++quad) {
                quads[quad].init(order, s.textures[k / 3]->getName(), s.sprite, BlendFunc::ALPHA_PREMULTIPLIED,
                                 &s.quads[quad], 1, Mat4::IDENTITY);
                s.renderer->addCommand(&quads[quad]);
            }
            for (int k = 0; k < 2; ++k) {
                TrianglesCommand& command = triangles[static_cast<size_t>(round * 2 + k)];
                command.init(order, s.textures[2]->getName(), s.sprite, BlendFunc::ALPHA_PREMULTIPLIED, shape,
                             Mat4::IDENTITY);
                s.renderer->addCommand(&command);
            }
            CustomCommand& custom = customs[static_cast<size_t>(round)];
            custom.init(order);
            s.renderer->addCommand(&custom);
            GroupCommand& group = groups[static_cast<size_t>(round)];
            group.init(order);
            s.renderer->addCommand(&group);
            s.renderer->pushGroup(group.getRenderQueueID());
            QuadCommand& inner = quads[static_cast<size_t>(kRounds * 5 + round)];
            inner.init(0, s.textures[0]->getName(), s.sprite, BlendFunc::ALPHA_PREMULTIPLIED,
                       &s.quads[static_cast<size_t>(kRounds * 5 + round)], 1, Mat4::IDENTITY);
            s.renderer->addCommand(&inner);
            s.renderer->popGroup();
        }
        s.renderer->render();
        finishFrame(state, s, batches, indexTotal);
    }
    report(state, batches, indexTotal);
}
BENCHMARK(BM_TwoThousandMixedCommands)->Unit(benchmark::kMillisecond);

} // namespace
