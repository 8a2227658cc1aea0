/*
 * Resolves a font name in two steps: a name with a font extension is tried as a file exactly as
 * given, then the lower-cased name, stripped of folder and extension, is compared with a fixed
 * table of families. Both steps ask FileUtils for the full path with its missing-file notices
 * turned off. No result is kept here, and a miss gives an empty string.
 */
#include "engine/platform/FontLookup.h"

#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace tess {

namespace {

struct ShippedFont {
    const char* family; // lower case
    const char* resource;
};

// The families the screens name, each with the resource it is shipped as.
constexpr ShippedFont kShippedFonts[] = {
    {"arial", "fonts/arial.ttf"},
    {"helvetica", "fonts/arial.ttf"},
    {"thonburi", "fonts/arial.ttf"},
    {"ms-pgothic", "fonts/MS-PGothic.ttf"},
    {"ms pgothic", "fonts/MS-PGothic.ttf"},
    {"ttaiqingxij_0", "fonts/TTAiQingXiJ_0.ttf"},
};

constexpr const char* kFontExtensions[] = {".ttf", ".ttc", ".otf"};

std::string lowerCase(std::string text) {
    // tolower needs a value in unsigned char's range; a plain char can be negative for the bytes
    // of non-ASCII names.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool hasFontExtension(const std::string& lowerName) {
    return std::any_of(std::begin(kFontExtensions), std::end(kFontExtensions), [&](const char* extension) {
        const std::string ext = extension;
        // Strictly longer, so a bare ".ttf" does not count and the subtraction cannot wrap.
        return lowerName.size() > ext.size() && lowerName.compare(lowerName.size() - ext.size(), ext.size(), ext) == 0;
    });
}

// "fonts/Arial.TTF" -> "arial".
std::string familyKey(const std::string& lowerName) {
    std::string key = lowerName;
    const size_t slash = key.find_last_of('/');
    if (slash != std::string::npos) {
        key = key.substr(slash + 1);
    }
    if (hasFontExtension(key)) {
        key = key.substr(0, key.find_last_of('.'));
    }
    return key;
}

// Looking a name up is no error: a miss is not reported as a missing file.
std::string existingFile(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    if (!files || name.empty()) {
        return "";
    }
    // The setting belongs to the shared instance, so its earlier value is put back rather than
    // simply true.
    const bool notify = files->isPopupNotify();
    files->setPopupNotify(false);
    std::string path = files->isFileExist(name) ? files->fullPathForFilename(name) : "";
    files->setPopupNotify(notify);
    return path;
}

} // namespace

std::string shippedFontFile(const std::string& fontName) {
    if (fontName.empty()) {
        return "";
    }
    const std::string lower = lowerCase(fontName);
    if (hasFontExtension(lower)) {
        // Passed with its case kept, since file names may be case-sensitive. "Arial.TTF", when not
        // found as a file, still reaches the key "arial" below.
        std::string file = existingFile(fontName);
        if (!file.empty()) {
            return file;
        }
    }
    const std::string key = familyKey(lower);
    for (const ShippedFont& font : kShippedFonts) {
        if (key == font.family) {
            return existingFile(font.resource);
        }
    }
    return "";
}

} // namespace tess
