// The font files the program ships, found by the names the screens give.
//
// Screens name their fonts either as resource files ("fonts/arial.ttf",
// "fonts/MS-PGothic.ttf", "fonts/TTAiQingXiJ_0.ttf") or as the desktop
// families the interface was drawn with ("Arial", "Helvetica", ...). The
// build places free fonts under the file names (Liberation Sans, IPA P
// Gothic, WenQuanYi Micro Hei); this is the one place that turns either
// kind of name into such a file, so the system-font texts (labels, the edit
// box) draw in the same face as the TrueType texts beside them.
//
// Main thread only (a resource name is resolved through FileUtils' cache).
#pragma once

#include <string>
#include <vector>

namespace tess {

// The full path of the font file a name stands for, or "" when the name is
// none of the shipped fonts (an installed family, say, left to fontconfig):
//   - a font file (".ttf", ".ttc", ".otf", any case) that FileUtils finds,
//     by its resource name or its full path;
//   - a family name of a shipped font, with or without its folder and
//     extension, in any case: "arial" or "fonts/arial" and the desktop
//     families standing for it ("Arial", "Helvetica", "Thonburi"),
//     "MS-PGothic" (also "MS PGothic"), "TTAiQingXiJ_0".
[[nodiscard]] std::string shippedFontFile(const std::string& fontName);

// A face of an installed font file.
struct InstalledFace {
    std::string file;
    int index = 0; // in a collection
};

// The installed faces that draw the character, best first (as fontconfig
// ranks the machine's faces for a sans-serif text): scalable faces without
// colour glyphs, which the text atlases can hold. Empty when no installed
// face has it or fontconfig cannot be read. The machine's faces are listed
// once, at the first call. Main thread only.
[[nodiscard]] std::vector<InstalledFace> installedFacesFor(char32_t character);

} // namespace tess
