/*
 * Builds sets of integer keys from closed ranges and turns UTF-8 bytes into code points. Each of
 * the two language sets is made through keyRange on its first call and then returned by reference,
 * so callers share one set that lives until the program ends. decodeUtf8 uses none of this and
 * keeps no state between calls.
 */
#include "tests/app/i18n/TableText.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace tess::test::i18n {

KeySet keyRange(std::initializer_list<std::pair<int, int>> ranges) {
    KeySet keys;
    for (const auto& [first, last] : ranges) {
        for (int key = first; key <= last; ++key) {
            keys.insert(key);
        }
    }
    return keys;
}

const KeySet& japaneseKeptEnglish() {
    static const KeySet keys = keyRange({{4, 4}, {22, 23}, {25, 26}, {30, 31}, {50, 50}, {52, 68},
    {106, 106}, {110, 110}, {120, 120}, {125, 133}, {145, 145}, {168, 168}, {174, 175}, {201, 203},
    {211, 215}, {217, 217}, {223, 224}, {231, 231}, {244, 244}, {275, 275}, {277, 282}, {295, 297},
    {299, 300}, {315, 318}, {332, 335}, {337, 342}, {346, 346}, {355, 355}, {371, 374}, {377, 405},
    {410, 410}, {414, 419}, {431, 436}, {438, 438}, {443, 446}, {450, 450}, {454, 459}, {467, 472},
    {480, 480}, {483, 483}, {495, 497}, {499, 499}, {518, 525}, {534, 534}, {537, 540}, {549, 549},
    {551, 551}, {555, 555}, {585, 587}, {601, 601}, {605, 605}, {612, 615}, {619, 626}, {632, 649}});
    return keys;
}

const KeySet& chineseKeptEnglish() {
    static const KeySet keys = keyRange({{22, 23}, {52, 68}, {275, 275}, {281, 282}, {387, 387}, {421, 421}});
    return keys;
}

bool decodeUtf8(const std::string& bytes, std::vector<char32_t>& codePoints) {
    // On false the list still holds the code points decoded before the bad sequence.
    codePoints.clear();
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        size_t length;
        char32_t c;
        char32_t smallest;
        if (lead < 0x80) {
            codePoints.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, c = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, c = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, c = lead & 0x07, smallest = 0x10000;
        } else {
            return false;
        }
        // Must come before the loop, which reads up to bytes[i + length - 1].
        if (i + length > bytes.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            // E2 82 AC goes 0x2, 0x82, 0x20AC, six bits a step.
            c = (c << 6) | (next & 0x3F);
        }
        // The masks alone let these through: C0 80 gives 0 (below 0x80), ED A0 80 gives 0xD800, F5
        // 80 80 80 gives 0x140000.
        if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
        codePoints.push_back(c);
        i += length;
    }
    return true;
}

} // namespace tess::test::i18n
