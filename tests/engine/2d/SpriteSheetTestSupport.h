// Sprite sheets for the tests, written by a small python generator
// (tests/engine/2d/inputs/sprite_sheet.py: plistlib for the property list,
// a hand-made PNG for the atlas), and property lists from python literals
// for malformed sheets.
#pragma once

#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess::test {

struct SheetFrame {
    std::string name;
    int sourceWidth = 0, sourceHeight = 0;          // untrimmed picture
    int trimX = 0, trimY = 0, trimWidth = 0, trimHeight = 0; // kept part, top-left origin
    int atX = 0, atY = 0;                           // kept part in the atlas
    bool rotated = false;
    std::vector<std::string> aliases;

    // The packers' offset: kept centre minus picture centre, y up.
    float offsetX() const { return trimX + trimWidth / 2.0f - sourceWidth / 2.0f; }
    float offsetY() const { return sourceHeight / 2.0f - (trimY + trimHeight / 2.0f); }
};

struct SheetDescription {
    int atlasWidth = 64, atlasHeight = 64;
    std::vector<SheetFrame> frames;
    std::string textureFileName; // empty: none in the metadata
    bool binary = false;
    bool omitMetadata = false;

    std::string json() const {
        auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
        std::string out = "{\"atlas\":[" + std::to_string(atlasWidth) + "," + std::to_string(atlasHeight) + "]";
        if (!textureFileName.empty()) out += ",\"textureFileName\":" + quoted(textureFileName);
        out += std::string(",\"binary\":") + (binary ? "true" : "false");
        out += std::string(",\"omitMetadata\":") + (omitMetadata ? "true" : "false");
        out += ",\"frames\":[";
        for (size_t i = 0; i < frames.size(); ++i) {
            const SheetFrame& f = frames[i];
            if (i > 0) out += ",";
            out += "{\"name\":" + quoted(f.name) + ",\"source\":[" + std::to_string(f.sourceWidth) + "," +
                   std::to_string(f.sourceHeight) + "],\"trim\":[" + std::to_string(f.trimX) + "," +
                   std::to_string(f.trimY) + "," + std::to_string(f.trimWidth) + "," +
                   std::to_string(f.trimHeight) + "],\"at\":[" + std::to_string(f.atX) + "," +
                   std::to_string(f.atY) + "],\"rotated\":" + (f.rotated ? "true" : "false") + ",\"aliases\":[";
            for (size_t a = 0; a < f.aliases.size(); ++a) out += (a ? "," : "") + quoted(f.aliases[a]);
            out += "]}";
        }
        return out + "]}";
    }
};

inline std::string python3() { return "/usr/bin/python3"; }

// Writes the property list (and the atlas when pngPath is given).
inline void writeSpriteSheet(int format, const SheetDescription& sheet, const std::string& plistPath,
                             const std::string& pngPath = "") {
    std::vector<std::string> argv = {python3(), inputPath("engine/2d", "sprite_sheet.py"),
                                     std::to_string(format), plistPath};
    if (!pngPath.empty()) argv.push_back(pngPath);
    RunResult result = runProgram(argv, sheet.json());
    ASSERT_EQ(result.exitCode, 0) << "sprite_sheet.py failed for " << plistPath;
}

// The XML property list of a python literal (dicts, lists, str, int, float, bool).
inline std::string plistText(const std::string& pythonLiteral) {
    RunResult result = runPython(
        "import plistlib,sys\nsys.stdout.buffer.write(plistlib.dumps(eval(sys.argv[1])))\n", {pythonLiteral});
    EXPECT_EQ(result.exitCode, 0) << pythonLiteral;
    return result.output;
}

} // namespace tess::test
