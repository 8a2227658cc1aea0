// Decoding a full-HD picture, the size of a camera frame or a screen
// snapshot, set against ImageMagick's own decode of the same file.
//
// The pictures are made once, when the program starts, by ImageMagick's
// convert in a temporary folder (removed at exit). The "Magick" rows time a
// whole convert process writing raw RGBA to /dev/null; the "MagickStartup"
// row is the same process on a 1 x 1 picture, so the decode itself is the
// difference between the two.
#include "engine/renderer/Image.h"
#include "tests/support/ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Runs a program with its output sent to /dev/null; true on exit status 0.
bool runQuietly(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The temporary folder and the pictures in it.
class Pictures {
public:
    Pictures() {
        _folder = tess::test::scratchFolder("tess-image-bench");
        if (_folder.empty()) {
            return;
        }
        const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
        // A seeded fractal: detail everywhere, as a photograph has, so the
        // encoders cannot collapse it the way they would a flat fill.
        const std::string source = path("source.ppm");
        _ready = runQuietly({"convert", "-seed", "7", "-size", size, "plasma:fractal", source}) &&
                 runQuietly({"convert", source, "PNG24:" + path("rgb.png")}) &&
                 runQuietly({"convert", source, "-alpha", "set", "-channel", "A", "-fx",
                             "0.25+0.75*u.r", "+channel", "PNG32:" + path("rgba.png")}) &&
                 runQuietly({"convert", source, "-quality", "90", path("photo.jpg")});
    }
    ~Pictures() {
        if (!_folder.empty()) {
            for (const char* name : {"source.ppm", "rgb.png", "rgba.png", "photo.jpg"}) {
                std::remove(path(name).c_str());
            }
            rmdir(_folder.c_str());
        }
    }
    bool ready() const { return _ready; }
    std::string path(const std::string& name) const { return _folder + "/" + name; }
    std::vector<unsigned char> bytes(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string _folder;
    bool _ready = false;
};

const Pictures& pictures() {
    static Pictures made;
    return made;
}

void decode(benchmark::State& state, const char* name) {
    if (!pictures().ready()) {
        state.SkipWithError("convert could not make the pictures");
        return;
    }
    const std::vector<unsigned char> file = pictures().bytes(name);
    for (auto _ : state) {
        auto* image = new tess::Image();
        const bool decoded = image->initWithImageData(file.data(), ssize_t(file.size()));
        benchmark::DoNotOptimize(image->getData());
        image->release();
        if (!decoded) {
            state.SkipWithError("decode failed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

void magickDecode(benchmark::State& state, const char* name) {
    if (!pictures().ready()) {
        state.SkipWithError("convert could not make the pictures");
        return;
    }
    const std::string input = pictures().path(name);
    for (auto _ : state) {
        if (!runQuietly({"convert", input, "-depth", "8", "rgba:/dev/null"})) {
            state.SkipWithError("convert failed");
            return;
        }
    }
}

void magickStartup(benchmark::State& state) {
    for (auto _ : state) {
        if (!runQuietly({"convert", "-size", "1x1", "xc:black", "-depth", "8",
                         "rgba:/dev/null"})) {
            state.SkipWithError("convert failed");
            return;
        }
    }
}

BENCHMARK_CAPTURE(decode, PngRgb1080p, "rgb.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, PngRgba1080p, "rgba.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, Jpeg1080p, "photo.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(magickDecode, PngRgb1080p, "rgb.png")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(magickDecode, PngRgba1080p, "rgba.png")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(magickDecode, Jpeg1080p, "photo.jpg")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(magickStartup)->Name("MagickStartup")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
