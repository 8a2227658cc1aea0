// Glyphs and atlases: FreeType glyphs rendered into a CPU page, distance
// fields, filling atlas pages with the letters of 1,000 labels of 40
// characters, the per-change cost of a text whose letters are all known,
// and .fnt parsing in both forms.
//
// Fonts come from the build's resources/fonts (beside the bench folder).
// The atlas rows need a GL context: a hidden GLFW window is made when the
// program starts; without a display those rows are skipped.
#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontFNT.h"
#include "engine/2d/FontFreeType.h"
#include "engine/2d/GlyphDistanceField.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Configuration.h"
#include "tests/support/ScratchFolder.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Finds the build folder from the running program's path by cutting two components:
// /build/bench/fonts becomes /build/bench, then /build. The working directory therefore doesn't
// matter, unless the link can't be read and "." is returned.
std::string buildFolder() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    // readlink writes no terminating zero, so the string is made from the returned length.
    std::string exe(path, size_t(length));
    exe = exe.substr(0, exe.rfind('/')); // bench/
    return exe.substr(0, exe.rfind('/'));
}

// Keeps one path per name, so that the link is read once for each font and later calls cost only a
// short search.
const std::string& fontPath(const char* name) {
    static std::vector<std::pair<std::string, std::string>> paths;
    for (const auto& entry : paths) {
        if (entry.first == name) return entry.second;
    }
    paths.emplace_back(name, buildFolder() + "/resources/fonts/" + name);
    return paths.back().second;
}

bool haveGL() {
    // The static runs this once and keeps the answer, failure included, so the GL benchmarks share
    // one context. The window is never destroyed, which keeps that context current on this thread.
    static const bool made = [] {
        if (!glfwInit()) return false;
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        GLFWwindow* window = glfwCreateWindow(16, 16, "font bench", nullptr, nullptr);
        if (window == nullptr) return false;
        glfwMakeContextCurrent(window);
        // The order matters: glewInit loads the GL functions through the current context, and the
        // GPU can be queried only after that.
        glewExperimental = GL_TRUE;
        if (glewInit() != GLEW_OK) return false;
        tess::Configuration::getInstance()->gatherGPUInfo();
        return true;
    }();
    return made;
}

// 40 characters: English words, kana and ideographs, as the screens mix them.
std::u16string mixedText(int seed) {
    std::u16string text = u"Camera ";
    // Adds 33 characters to the 7 of the prefix: every third is kana out of 80, the rest
    // ideographs out of 3000. With seed 1 the first two are 0x3043 and 0x4E30. Seeds share
    // letters, so later labels find many of theirs already made.
    for (int i = 0; text.size() < 40; ++i) {
        text.push_back(i % 3 == 0 ? char16_t(0x3042 + (seed + i) % 80)
                                  : char16_t(0x4E00 + (seed * 37 + i * 11) % 3000));
    }
    return text;
}

void BM_GlyphRenderIntoPage(benchmark::State& state) {
    // The one argument picks the variant: 0 plain, 1 distance field, 2 an outline of 1.
    const bool distanceField = state.range(0) == 1;
    const int outline = state.range(0) == 2 ? 1 : 0;
    tess::FontFreeType* font = tess::FontFreeType::create(
        fontPath("TTAiQingXiJ_0.ttf"), 24, tess::GlyphCollection::DYNAMIC, nullptr, distanceField,
        outline);
    if (font == nullptr) {
        state.SkipWithError("font missing");
        return;
    }
    std::vector<unsigned char> page(512 * 512 * 2);
    const std::u16string text = mixedText(1);
    for (auto _ : state) {
        int x = 0;
        for (char16_t c : text) {
            long w = 0, h = 0;
            tess::Rect rect;
            int advance = 0;
            unsigned char* bitmap = font->getGlyphBitmap(c, w, h, rect, advance);
            if (bitmap != nullptr && w > 0 && h > 0) {
                // The wrap keeps the left edge within 0 to 479, which leaves at least 32 of the
                // 512 columns for the glyph. Later glyphs overwrite earlier ones, as only the cost
                // of rendering counts here.
                font->renderCharAt(page.data(), x % 480, 0, bitmap, w, h);
            }
            x += advance;
        }
        benchmark::DoNotOptimize(page.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    font->release();
}
BENCHMARK(BM_GlyphRenderIntoPage)->ArgName("plain0_field1_outline2")->Arg(0)->Arg(1)->Arg(2);

void BM_DistanceMap(benchmark::State& state) {
    const long side = state.range(0);
    std::vector<unsigned char> bitmap(size_t(side * side));
    for (long y = 0; y < side; ++y) {
        for (long x = 0; x < side; ++x) {
            const long dx = x - side / 2, dy = y - side / 2;
            const long r2 = dx * dx + dy * dy;
            // Draws a filled disc with a half-covered rim, like an antialiased glyph. For side 24
            // the limits are 576 / 9 = 64 and 576 / 8 = 72, so pixels closer than 8 to the centre
            // are 255, those up to about 8.5 are 128, and the rest 0.
            bitmap[size_t(y * side + x)] = r2 < side * side / 9 ? 255 : r2 < side * side / 8 ? 128 : 0;
        }
    }
    for (auto _ : state) {
        unsigned char* field = tess::makeDistanceMap(bitmap.data(), side, side);
        benchmark::DoNotOptimize(field[0]);
        // The caller owns the map and releases it with free, so each iteration includes one
        // allocation and its release.
        std::free(field);
    }
}
BENCHMARK(BM_DistanceMap)->Arg(24)->Arg(48);

// A fresh atlas filled with the letters of 1,000 labels of 40 characters.
void BM_AtlasFillThousandLabels(benchmark::State& state) {
    if (!haveGL()) {
        state.SkipWithError("no GL context");
        return;
    }
    std::vector<std::u16string> labels;
    // The texts are made ahead of the timed loop; creating the font and the atlas is inside it and
    // is part of the figure.
    for (int i = 0; i < 1000; ++i) labels.push_back(mixedText(i));
    size_t pages = 0;
    for (auto _ : state) {
        tess::FontFreeType* font = tess::FontFreeType::create(
            fontPath("TTAiQingXiJ_0.ttf"), 20, tess::GlyphCollection::DYNAMIC, nullptr);
        tess::FontAtlas* atlas = font->createFontAtlas();
        for (const std::u16string& text : labels) atlas->prepareLetterDefinitions(text);
        // Waits until GL has carried out the queued work, so that texture uploads are charged to
        // the iteration that caused them.
        glFinish();
        pages = atlas->getTextures().size();
        atlas->release();
    }
    state.counters["pages"] = double(pages);
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_AtlasFillThousandLabels)->Unit(benchmark::kMillisecond);

// One label's text changing every frame among letters the atlas has.
void BM_AtlasKnownText(benchmark::State& state) {
    if (!haveGL()) {
        state.SkipWithError("no GL context");
        return;
    }
    tess::FontFreeType* font = tess::FontFreeType::create(
        fontPath("arial.ttf"), 20, tess::GlyphCollection::ASCII, nullptr);
    tess::FontAtlas* atlas = font->createFontAtlas();
    const std::u16string texts[2] = {u"Living room camera: motion at 12:04:56 ok",
                                     u"Front door camera: offline since 09:13!!"};
    int frame = 0;
    for (auto _ : state) {
        // The low bit of the counter alternates between 0 and 1, so two iterations in a row never
        // prepare the same text.
        benchmark::DoNotOptimize(atlas->prepareLetterDefinitions(texts[frame++ & 1]));
        tess::FontLetterDefinition d;
        for (char16_t c : texts[frame & 1]) benchmark::DoNotOptimize(atlas->getLetterDefinitionForChar(c, d));
    }
    atlas->release();
}
BENCHMARK(BM_AtlasKnownText);

// Writes the same font description as text or in the binary form and returns its path, or an empty
// string if there is no scratch folder. Both hold 256 characters in a 16 by 16 grid of 32 pixel
// cells, which just fills the 512 by 512 page, and 200 kerning pairs.
std::string fntFile(bool binary) {
    static const std::string folder = tess::test::scratchFolder("tess-font-bench");
    if (folder.empty()) {
        return {};
    }
    const std::string path = folder + (binary ? "/b.fnt" : "/t.fnt");
    std::ofstream out(path, std::ios::binary);
    if (!binary) {
        out << "info face=\"Bench\" size=32 padding=0,0,0,0 spacing=1,1\n"
               "common lineHeight=32 base=26 scaleW=512 scaleH=512 pages=1 packed=0\n"
               "page id=0 file=\"bench.png\"\nchars count=256\n";
        for (int i = 0; i < 256; ++i) {
            // Character 17, for example, has id 49 and sits at x 32, y 32.
            out << "char id=" << i + 32 << " x=" << (i % 16) * 32 << " y=" << (i / 16) * 32
                << " width=30 height=30 xoffset=1 yoffset=2 xadvance=31 page=0 chnl=15\n";
        }
        for (int i = 0; i < 200; ++i) out << "kerning first=" << 65 + i % 26 << " second=" << 97 + i / 26 << " amount=-1\n";
        return path;
    }
    // The binary form is little-endian whatever the machine, so values are put byte by byte. A
    // negative value keeps its two's complement bits: -1 becomes FF FF.
    auto u16 = [&](int v) { out.put(char(v & 0xFF)).put(char((v >> 8) & 0xFF)); };
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.put(char((v >> (8 * i)) & 0xFF)); };
    out << "BMF" << char(3);
    // Each block is a type byte, a 32-bit length and the body, and the length must match what is
    // written after it. Here five 16-bit values and five single bytes make 15.
    out.put(2); u32(15); u16(32); u16(26); u16(512); u16(512); u16(1); for (int i = 0; i < 5; ++i) out.put(0);
    // The length of 10 is the nine letters of the name and its terminating zero, which has to be
    // written separately because streaming a literal leaves it out.
    out.put(3); u32(10); out << "bench.png" << '\0';
    out.put(4); u32(256 * 20);
    for (int i = 0; i < 256; ++i) {
        // One record is 20 bytes: a 32-bit id, seven 16-bit values and the two single bytes for
        // page and channel.
        u32(uint32_t(i + 32)); u16((i % 16) * 32); u16((i / 16) * 32); u16(30); u16(30); u16(1); u16(2); u16(31);
        out.put(0).put(15);
    }
    out.put(5); u32(200 * 10);
    // A pair takes 4 + 4 + 2 = 10 bytes. Pair 27 is 66 followed by 98, the same as in the text
    // form.
    for (int i = 0; i < 200; ++i) { u32(uint32_t(65 + i % 26)); u32(uint32_t(97 + i / 26)); u16(-1); }
    return path;
}

void BM_FntParse(benchmark::State& state) {
    if (!haveGL()) {
        state.SkipWithError("no GL context (the page size is checked against it)");
        return;
    }
    // The library may call this function several times while it settles the iteration count, so
    // each call writes its file before the loop and removes it afterwards.
    const std::string path = fntFile(state.range(0) == 1);
    for (auto _ : state) {
        auto* configuration = new tess::BMFontConfiguration();
        benchmark::DoNotOptimize(configuration->initWithFNTfile(path));
        configuration->release();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_FntParse)->ArgName("text0_binary1")->Arg(0)->Arg(1);

} // namespace
