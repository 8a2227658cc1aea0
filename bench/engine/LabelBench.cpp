// Labels: the layout and page-quad update of 1,000 TrueType labels of 40
// characters each (English and Japanese, glyphs already in the atlas), and
// frames of a scene of 1,000 such labels in which one label changes its text
// every frame, against frames in which nothing changes. Needs a display (run
// under xvfb-run); frames end with glFinish so the GPU work is counted.
#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/renderer/Renderer.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr int kLabels = 1000;
constexpr int kWindow = 512;
constexpr float kFontSize = 14;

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
            tess::GLViewImpl* view = tess::GLViewImpl::createWithRect("labels", tess::Rect(0, 0, kWindow, kWindow));
            if (view == nullptr) return static_cast<tess::Director*>(nullptr);
            d->setOpenGLView(view);
        }
        tess::FileUtils::getInstance()->addSearchPath(buildFolder() + "/resources/");
        return d;
    }();
    return instance;
}

// Forty characters, different for every label and generation.
std::string englishText(int label, int generation) {
    std::string text = "Camera " + std::to_string(label) + " event " + std::to_string(generation) +
                       ": motion in the hall";
    text.resize(40, '.');
    return text;
}

std::string japaneseText(int label, int generation) {
    static const char16_t* const kWords = u"カメラの映像を録画しています。動きを検知しました";
    std::u16string text = kWords;
    text += char16_t(u'0' + label % 10);
    text += char16_t(u'0' + generation % 10);
    while (text.size() < 40) text += u'。';
    text.resize(40);
    std::string utf8;
    for (char16_t ch : text) {
        if (ch < 0x80) {
            utf8 += char(ch);
        } else {
            utf8 += char(0xE0 | (ch >> 12));
            utf8 += char(0x80 | ((ch >> 6) & 0x3F));
            utf8 += char(0x80 | (ch & 0x3F));
        }
    }
    return utf8;
}

struct Language {
    const char* font;
    std::string (*text)(int, int);
};
const Language kLanguages[] = {{"fonts/arial.ttf", englishText}, {"fonts/MS-PGothic.ttf", japaneseText}};

std::vector<tess::Label*> makeLabels(const Language& language, tess::Node* parent) {
    std::vector<tess::Label*> labels;
    labels.reserve(kLabels);
    for (int i = 0; i < kLabels; ++i) {
        tess::Label* label = tess::Label::createWithTTF(language.text(i, 0), language.font, kFontSize);
        if (label == nullptr) return {};
        label->setPosition(float((i * 37) % kWindow), float((i * 101) % kWindow));
        if (parent != nullptr) parent->addChild(label);
        label->retain();
        labels.push_back(label);
        (void)label->getContentSize(); // first layout: glyphs enter the atlas
    }
    return labels;
}

void releaseLabels(std::vector<tess::Label*>& labels) {
    for (tess::Label* label : labels) label->release();
    labels.clear();
    tess::PoolManager::getInstance()->getCurrentPool()->clear();
}

// New texts for all 1,000 labels, each laid out again with its quads.
void BM_LayoutOf1000Labels(benchmark::State& state) {
    if (director() == nullptr) {
        state.SkipWithError("no window: run under xvfb-run");
        return;
    }
    const Language& language = kLanguages[state.range(0)];
    std::vector<tess::Label*> labels = makeLabels(language, nullptr);
    if (labels.empty()) {
        state.SkipWithError("the font could not be loaded");
        return;
    }
    // Texts of two generations, made before timing; the glyphs of both are
    // in the atlas.
    std::vector<std::string> texts[2];
    for (int generation = 0; generation < 2; ++generation) {
        for (int i = 0; i < kLabels; ++i) texts[generation].push_back(language.text(i, generation + 1));
    }
    for (int i = 0; i < kLabels; ++i) {
        labels[size_t(i)]->setString(texts[1][size_t(i)]);
        (void)labels[size_t(i)]->getContentSize();
    }
    int generation = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLabels; ++i) {
            labels[size_t(i)]->setString(texts[generation][size_t(i)]);
            benchmark::DoNotOptimize(labels[size_t(i)]->getContentSize());
        }
        generation ^= 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLabels);
    state.counters["labels"] = kLabels;
    releaseLabels(labels);
}

// Frames of a scene of 1,000 labels; with "changing" one label gets a new
// text each frame.
void BM_FramesWithOneChangingLabel(benchmark::State& state) {
    tess::Director* d = director();
    if (d == nullptr) {
        state.SkipWithError("no window: run under xvfb-run");
        return;
    }
    const bool changing = state.range(0) != 0;
    tess::Scene* scene = tess::Scene::create();
    std::vector<tess::Label*> labels = makeLabels(kLanguages[0], scene);
    if (labels.empty()) {
        state.SkipWithError("the font could not be loaded");
        return;
    }
    if (d->getRunningScene() == nullptr) {
        d->runWithScene(scene);
    } else {
        d->replaceScene(scene);
    }
    d->mainLoop();
    const std::string texts[2] = {englishText(7, 100), englishText(7, 101)};
    int frame = 0;
    for (auto _ : state) {
        if (changing) labels[size_t(frame % kLabels)]->setString(texts[frame % 2]);
        d->drawScene();
        glFinish();
        ++frame;
    }
    state.counters["draw_calls"] = double(d->getRenderer()->getDrawnBatches());
    releaseLabels(labels);
}

BENCHMARK(BM_LayoutOf1000Labels)->ArgName("japanese")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramesWithOneChangingLabel)
    ->ArgName("changing")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
