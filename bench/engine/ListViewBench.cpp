// A list view of 1,000 rows filling the window, scrolled by one screen
// every frame (one drag step of the list's height; at the end it jumps
// back to the top), the way a fast fling moves a long list:
//   - plain rows: a solid-colour layout each,
//   - labelled rows: the same with a TrueType name and value label, as the
//     settings and event lists build them.
// Each iteration is one whole frame (visit, layout check, render,
// glFinish); the counters give the draw calls and rows per frame. The rows
// outside the list still cost their visit and their commands: the list
// does not cull. Needs a display (run under xvfb-run).
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/renderer/Renderer.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

namespace {

constexpr int kRows = 1000;
constexpr float kRowHeight = 48;
constexpr int kWindow = 512;

std::string buildFolder() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    std::string exe(path, size_t(length));
    exe = exe.substr(0, exe.rfind('/')); // bench/
    return exe.substr(0, exe.rfind('/'));
}

// The Director with a window, shared with the other benchmarks of the program.
tess::Director* director() {
    static tess::Director* instance = [] {
        tess::Director* d = tess::Director::getInstance();
        if (d->getOpenGLView() == nullptr) {
            tess::GLViewImpl* view = tess::GLViewImpl::createWithRect("list", tess::Rect(0, 0, kWindow, kWindow));
            if (view == nullptr) return static_cast<tess::Director*>(nullptr);
            d->setOpenGLView(view);
        }
        tess::FileUtils::getInstance()->addSearchPath(buildFolder() + "/resources/");
        return d;
    }();
    return instance;
}

tess::ui::Layout* makeRow(int index, float width, bool labelled) {
    tess::ui::Layout* row = tess::ui::Layout::create();
    row->setContentSize(tess::Size(width, kRowHeight));
    row->setBackGroundColorType(tess::ui::Layout::BackGroundColorType::SOLID);
    row->setBackGroundColor(index % 2 ? tess::Color3B(236, 240, 245) : tess::Color3B(255, 255, 255));
    if (labelled) {
        tess::ui::Text* name = tess::ui::Text::create("Camera " + std::to_string(index), "fonts/arial.ttf", 18);
        tess::ui::Text* value = tess::ui::Text::create("Motion at 12:" + std::to_string(10 + index % 50),
                                                       "fonts/arial.ttf", 14);
        if (name && value) {
            name->setTextColor(tess::Color4B(40, 40, 48, 255));
            name->setAnchorPoint(tess::Vec2(0, 0.5f));
            name->setPosition(tess::Vec2(12, kRowHeight / 2));
            value->setTextColor(tess::Color4B(110, 110, 120, 255));
            value->setAnchorPoint(tess::Vec2(1, 0.5f));
            value->setPosition(tess::Vec2(width - 12, kRowHeight / 2));
            row->addChild(name);
            row->addChild(value);
        }
    }
    return row;
}

void scrollFrames(benchmark::State& state, bool labelled) {
    tess::Director* d = director();
    if (d == nullptr) {
        state.SkipWithError("no window: run under xvfb-run");
        return;
    }
    const tess::Size screen = d->getWinSize();
    tess::Scene* scene = tess::Scene::create();
    tess::ui::ListView* list = tess::ui::ListView::create();
    list->setContentSize(screen);
    list->setItemsMargin(1);
    for (int i = 0; i < kRows; ++i) {
        list->pushBackCustomItem(makeRow(i, screen.width, labelled));
    }
    list->setInertiaScrollEnabled(false);
    scene->addChild(list);
    if (d->getRunningScene() == nullptr) {
        d->runWithScene(scene);
    } else {
        d->replaceScene(scene);
    }
    d->mainLoop(); // the scene change takes effect, the list lays out and draws
    d->mainLoop();

    int64_t drawCalls = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        if (list->getInnerContainerPosition().y >= 0) {
            list->jumpToTop();
        } else {
            list->scrollChildren(0, screen.height);
        }
        d->drawScene();
        glFinish();
        drawCalls += d->getRenderer()->getDrawnBatches();
        ++frames;
    }
    state.counters["draw_calls"] = frames ? double(drawCalls) / double(frames) : 0.0;
    state.counters["rows"] = kRows;
    scene->removeAllChildren();
    tess::PoolManager::getInstance()->getCurrentPool()->clear();
}

void BM_ListViewScrollPlainRows(benchmark::State& state) { scrollFrames(state, false); }
void BM_ListViewScrollLabelledRows(benchmark::State& state) { scrollFrames(state, true); }

BENCHMARK(BM_ListViewScrollPlainRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListViewScrollLabelledRows)->Unit(benchmark::kMillisecond);

} // namespace
