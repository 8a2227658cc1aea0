// 10,000 sprites of one sheet drawn per frame: loose sprites, which the
// renderer batches by material, against the same sprites in one
// SpriteBatchNode. "moving" repositions every sprite each frame, so every
// quad is recomputed; "still" only draws. Needs a display (run under
// xvfb-run); each frame ends with glFinish so the GPU work is counted.
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Draws one scene of sprites over and over through the Director, with the sprites either directly
// under the scene or under a batch node. director() opens the window once, sheetFrames() makes the
// texture and its frames, and runFrames() builds the scene, makes it the running one, times the
// draws and clears the frame cache. The Director and its window outlive a run, so a later run
// finds the previous scene still in place and replaces it.
constexpr int kSprites = 10000;
constexpr int kWindow = 512;
constexpr int kSheetSide = 64;  // a 4 x 4 sheet of 16-pixel frames
constexpr int kFrameSide = 16;

// One Director with a window for the whole program.
tess::Director* director() {
    // The result is kept even when it is null, so a failed window is not tried again and each
    // later run skips with an error.
    static tess::Director* instance = [] {
        tess::Director* d = tess::Director::getInstance();
        tess::GLViewImpl* view = tess::GLViewImpl::createWithRect("sprites", tess::Rect(0, 0, kWindow, kWindow));
        if (view == nullptr) return static_cast<tess::Director*>(nullptr);
        d->setOpenGLView(view);
        return d;
    }();
    return instance;
}

// The sheet's frames: one texture, sixteen rectangles, registered by name.
std::vector<tess::SpriteFrame*> sheetFrames() {
    std::vector<unsigned char> pixels(kSheetSide * kSheetSide * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const size_t pixel = i / 4;
        // The products wrap at 256, which varies the colours from pixel to pixel: pixel 37 gives a
        // red of 259, stored as 3. Alpha stays 255, so the sheet is opaque.
        pixels[i] = static_cast<unsigned char>(pixel * 7);
        pixels[i + 1] = static_cast<unsigned char>(pixel * 13);
        pixels[i + 2] = static_cast<unsigned char>(pixel * 29);
        pixels[i + 3] = 255;
    }
    auto* texture = new tess::Texture2D();
    if (!texture->initWithData(pixels.data(), int64_t(pixels.size()), tess::Texture2D::PixelFormat::RGBA8888,
                               kSheetSide, kSheetSide, tess::Size(kSheetSide, kSheetSide))) {
        texture->release();
        return {};
    }
    std::vector<tess::SpriteFrame*> frames;
    for (int y = 0; y < kSheetSide; y += kFrameSide) {
        for (int x = 0; x < kSheetSide; x += kFrameSide) {
            tess::SpriteFrame* frame = tess::SpriteFrame::createWithTexture(
                texture, tess::Rect(float(x), float(y), kFrameSide, kFrameSide));
            // Names count along the rows: the frame at x = 16, y = 32 is the tenth and is called
            // "9". The returned vector holds plain pointers and takes no reference of its own.
            tess::SpriteFrameCache::getInstance()->addSpriteFrame(frame, std::to_string(frames.size()));
            frames.push_back(frame);
        }
    }
    // Gives up the reference that new created. From here the texture is reached through the
    // frames, as runFrames does with getTexture().
    texture->release();
    return frames;
}

void runFrames(benchmark::State& state, bool batched) {
    tess::Director* d = director();
    if (d == nullptr) {
        state.SkipWithError("no window: run under xvfb-run");
        return;
    }
    const bool moving = state.range(0) != 0;
    const std::vector<tess::SpriteFrame*> frames = sheetFrames();
    if (frames.empty()) {
        state.SkipWithError("the sheet texture could not be made");
        return;
    }

    tess::Scene* scene = tess::Scene::create();
    tess::Node* parent = scene;
    if (batched) {
        // The frames all share one texture, so the first frame's texture serves the whole batch.
        tess::SpriteBatchNode* batch = tess::SpriteBatchNode::createWithTexture(frames[0]->getTexture(), kSprites);
        scene->addChild(batch);
        parent = batch;
    }
    std::vector<tess::Sprite*> sprites;
    sprites.reserve(kSprites);
    for (int i = 0; i < kSprites; ++i) {
        tess::Sprite* sprite = tess::Sprite::createWithSpriteFrame(frames[size_t(i) % frames.size()]);
        // Scatters the sprites without random numbers, so every run draws the same picture. Sprite
        // 20 lands at (228, 484). Both coordinates repeat after 512 sprites, so the 10,000 sprites
        // stack up to 20 deep on 512 spots.
        sprite->setPosition(float((i * 37) % kWindow), float((i * 101) % kWindow));
        parent->addChild(sprite);
        sprites.push_back(sprite);
    }
    // Only the first run finds no running scene. The benchmark library may call this function
    // several times per row, and those calls take the other branch.
    if (d->getRunningScene() == nullptr) {
        d->runWithScene(scene);
    } else {
        d->replaceScene(scene);
    }
    d->mainLoop(); // the scene change takes effect and the first frame draws

    int frameNumber = 0;
    for (auto _ : state) {
        if (moving) {
            // The shift alternates between 0 and 1, so x differs from the frame before while the
            // sprites stay in place overall: sprite 20 goes 228, 229, 228.
            const float shift = float(frameNumber % 2);
            for (int i = 0; i < kSprites; ++i) {
                sprites[size_t(i)]->setPosition(float((i * 37) % kWindow) + shift, float((i * 101) % kWindow));
            }
        }
        d->drawScene();
        glFinish();
        ++frameNumber;
    }
    state.counters["draw_calls"] = double(d->getRenderer()->getDrawnBatches());
    state.counters["sprites"] = kSprites;
    tess::PoolManager::getInstance()->getCurrentPool()->clear();
    tess::SpriteFrameCache::getInstance()->removeSpriteFrames();
}

void BM_SpritesAutoBatched(benchmark::State& state) { runFrames(state, false); }
void BM_SpritesInBatchNode(benchmark::State& state) { runFrames(state, true); }

// The argument reaches runFrames as state.range(0): 0 is still, 1 is moving. Real time is used
// because waiting in glFinish for the GPU need not show up as CPU time.
BENCHMARK(BM_SpritesAutoBatched)->ArgName("moving")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpritesInBatchNode)->ArgName("moving")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
