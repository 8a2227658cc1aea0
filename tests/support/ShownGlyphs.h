// What a TrueType text shows in place of its characters: the characters a
// label (or the label of a tess::ui::Text) draws as the replacement mark
// although a face it may draw from has them: its own font file, the
// interface fonts it falls back on, or a face installed on the machine.
// A character drawn as the mark has the mark's letter metrics exactly;
// a glyph of its own differs in some of them.
//
// Main thread; the text must have been laid out (a frame drawn, or its
// content size asked).
#pragma once

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontFreeType.h"
#include "engine/2d/Label.h"
#include "engine/2d/LabelCharacters.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FontLookup.h"
#include "engine/ui/UIText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace tess::test {

// Whether the font file's first face has a glyph for the character.
inline bool fontFileHas(const std::string& path, char32_t character) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool has = false;
    if (FT_Init_FreeType(&library) != 0) return false;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        has = FT_Get_Char_Index(face, FT_ULong(character)) != 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return has;
}

// Whether a face the label's font may draw from has the character.
inline bool someFaceHas(const std::string& fontFile, char32_t character) {
    FileUtils* files = FileUtils::getInstance();
    if (fontFileHas(files->fullPathForFilename(fontFile), character)) return true;
    for (const std::string& name : FontFreeType::getFallbackFontNames()) {
        if (fontFileHas(files->fullPathForFilename(name), character)) return true;
    }
    return !installedFacesFor(character).empty();
}

inline Label* labelOf(Node* text) {
    if (auto* widget = dynamic_cast<ui::Text*>(text)) {
        return dynamic_cast<Label*>(widget->getVirtualRenderer());
    }
    return dynamic_cast<Label*>(text);
}

// The characters of the label's text drawn as the mark (or not drawn at
// all) though a face has them, each once, in text order; empty for a
// system-font label, which draws no atlas letters. A character a face has
// with no ink and no advance (a joiner) is drawn as nothing, rightly.
inline std::u32string replacedThoughDrawable(Node* text) {
    Label* label = labelOf(text);
    std::u32string replaced;
    if (label == nullptr || label->getFontAtlas() == nullptr) {
        return replaced;
    }
    (void)label->getContentSize(); // laid out
    FontAtlas* atlas = label->getFontAtlas();
    (void)atlas->prepareLetterDefinitions(u"\uFFFD");
    FontLetterDefinition mark;
    if (!atlas->getLetterDefinitionForChar(U'\uFFFD', mark)) {
        return replaced;
    }
    std::u32string characters;
    std::u16string units;
    if (!StringUtils::UTF8ToUTF16(label->getString(), units)) {
        return replaced;
    }
    for (size_t at = 0; at < units.size();) {
        size_t length = 1;
        const char32_t c = labelchars::codePointAt(units, at, &length);
        at += length;
        if (c > U' ' && c != U'\uFFFD' && characters.find(c) == std::u32string::npos) {
            characters.push_back(c);
        }
    }
    const std::vector<Label::LetterInfo>& letters = label->getLetterInfos();
    const auto laidOut = [&](char32_t c) {
        for (int i = 0; i < label->getStringLength() && size_t(i) < letters.size(); ++i) {
            if (letters[size_t(i)].character == c) return true;
        }
        return false;
    };
    for (char32_t c : characters) {
        if (!someFaceHas(label->getTTFConfig().fontFilePath, c)) {
            continue;
        }
        FontLetterDefinition letter;
        letter.advanceX = -1; // stays when the atlas has no definition
        const bool valid = atlas->getLetterDefinitionForChar(c, letter);
        const bool asMark = valid && letter.advanceX == mark.advanceX && letter.width == mark.width &&
                            letter.height == mark.height && letter.offsetX == mark.offsetX &&
                            letter.offsetY == mark.offsetY;
        if (!laidOut(c) || letter.advanceX == -1 || asMark) {
            replaced.push_back(c);
        }
    }
    return replaced;
}

// The characters as UTF-8, for a failure's message.
inline std::string utf8OfCharacters(const std::u32string& characters) {
    std::u16string units;
    for (char32_t c : characters) {
        if (c > 0xFFFF) {
            units += char16_t(0xD800 + ((c - 0x10000) >> 10));
            units += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += char16_t(c);
        }
    }
    std::string out;
    (void)StringUtils::UTF16ToUTF8(units, out);
    return out;
}

} // namespace tess::test
