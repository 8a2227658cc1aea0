// Shared by the image tests: a scratch folder, real encoders run on a
// picture of known pixels, and whole-file helpers.
#pragma once

#include "engine/renderer/Image.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tess::test {

// A small picture with distinct values in every channel of every pixel.
struct KnownPicture {
    int width = 5;
    int height = 3;
    // R, G, B, A per pixel, rows from the top.
    std::vector<uint8_t> rgba;
    KnownPicture() {
        const uint8_t alphas[5] = {255, 0, 128, 200, 1};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                rgba.push_back(uint8_t(x * 50 + 10));
                rgba.push_back(uint8_t(y * 90 + 5));
                rgba.push_back(uint8_t(200 - x * 20 - y * 30));
                rgba.push_back(alphas[x]);
            }
        }
    }
    // As a PAM file ImageMagick reads (RGB_ALPHA).
    std::string pam() const {
        std::string out = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " +
                          std::to_string(height) + "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
        out.append(rgba.begin(), rgba.end());
        return out;
    }
};

// An Image released at scope end.
struct ImageHolder {
    Image* image = new Image();
    ~ImageHolder() { image->release(); }
    Image* operator->() const { return image; }
};

inline std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::vector<uint8_t> pixelsOf(Image* image) {
    return std::vector<uint8_t>(image->getData(), image->getData() + image->getDataLen());
}

// Runs ImageMagick's convert with the arguments; fails the test if it does.
inline void runConvert(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"convert"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ASSERT_TRUE(runTool(argv)) << "convert failed: " << arguments.front();
}

// ImageMagick's own decode of a file as raw bytes of `map` ("rgb", "rgba", "gray").
inline std::vector<uint8_t> magickPixels(const std::string& path, const std::string& map) {
    RunResult result = runProgram({"convert", path, "-depth", "8", map + ":-"});
    EXPECT_EQ(result.exitCode, 0);
    return bytesOf(result.output);
}

} // namespace tess::test
