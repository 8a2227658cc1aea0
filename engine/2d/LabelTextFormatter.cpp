// Label layout: the page batch nodes, line breaking by word or by letter,
// the alignment of the lines in the label's box, clipping to a fixed
// height, and one quad per visible letter in its page's atlas.
//
// Positions are in points: letter metrics come in pixels and are divided by
// the content scale factor. No space is dropped at a line break: a space that
// does not fit begins the next line, and a space ending a line counts in its
// width. A word that begins a line is never broken, so it may overflow.
#include "engine/2d/Label.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/LabelCharacters.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

#include <algorithm>

namespace tess {
namespace {

float contentScale() {
    return Director::getInstance()->getContentScaleFactor();
}

// Where each character of the text begins (a letter with its marks, an
// emoji sequence: labelchars), so that no line begins inside one.
std::vector<bool> characterStartsOf(const std::u16string& text) {
    std::vector<bool> starts(text.size(), false);
    for (size_t at : labelchars::utf16CharacterStarts(text)) {
        if (at < starts.size()) {
            starts[at] = true;
        }
    }
    return starts;
}

// The units of the character at `at`.
int characterEnd(const std::vector<bool>& starts, int at, int textLength) {
    int end = at + 1;
    while (end < textLength && !starts[size_t(end)]) {
        ++end;
    }
    return end;
}

bool isSpaceOrLineFeed(char32_t c) {
    return c == U'\n' || (c <= 0xFFFF && StringUtils::isUnicodeSpace(char16_t(c)));
}

// The word at startIndex, in units: a space, a line feed, or a character
// a line breaks around (CJK, emoji) each alone; else the run up to the next
// of those. Japanese and Chinese keep their marks in place: an opening
// mark takes the word after it, the closing marks after a word stay with
// it, so that no line begins with a closing mark or ends with an opening
// one. `glued` tells a word made of several such characters, which may be
// parted again where even it alone is wider than a line.
int firstWordLength(const std::u16string& text, const std::vector<bool>& starts, int startIndex, int textLength,
                    bool& glued) {
    const char32_t first = labelchars::codePointAt(text, size_t(startIndex));
    int end = characterEnd(starts, startIndex, textLength);
    if (isSpaceOrLineFeed(first)) {
        return end - startIndex;
    }
    char32_t last = first;
    if (!labelchars::breaksAround(first)) {
        while (end < textLength) {
            const char32_t next = labelchars::codePointAt(text, size_t(end));
            if (isSpaceOrLineFeed(next) || labelchars::breaksAround(next)) {
                break;
            }
            last = next;
            end = characterEnd(starts, end, textLength);
        }
    }
    const int ownEnd = end;
    while (labelchars::isOpeningMark(last) && end < textLength) {
        const char32_t next = labelchars::codePointAt(text, size_t(end));
        if (isSpaceOrLineFeed(next)) {
            break;
        }
        last = next;
        end = characterEnd(starts, end, textLength);
    }
    while (end < textLength && labelchars::isClosingMark(labelchars::codePointAt(text, size_t(end)))) {
        end = characterEnd(starts, end, textLength);
    }
    glued = end != ownEnd || labelchars::breaksAround(first);
    return end - startIndex;
}

// The word at startIndex, taking along the one after it when that one is a
// single character breaking around (a kana, a kanji) that ends its
// paragraph: the last line of Japanese or Chinese is never one character
// alone.
int wordLengthAt(const std::u16string& text, const std::vector<bool>& starts, int startIndex, int textLength,
                 bool& glued) {
    int length = firstWordLength(text, starts, startIndex, textLength, glued);
    const char32_t first = labelchars::codePointAt(text, size_t(startIndex));
    const int next = startIndex + length;
    if (isSpaceOrLineFeed(first) || next >= textLength) {
        return length;
    }
    const char32_t following = labelchars::codePointAt(text, size_t(next));
    if (!labelchars::breaksAround(following)) {
        return length;
    }
    bool nextGlued = false;
    const int nextLength = firstWordLength(text, starts, next, textLength, nextGlued);
    const int after = next + nextLength;
    const bool endsParagraph = after >= textLength || text[size_t(after)] == u'\n';
    // (An opening mark takes what follows it: more than one character.)
    if (endsParagraph && !labelchars::isOpeningMark(following)) {
        length += nextLength;
        glued = true;
    }
    return length;
}

void logMissingLetter(char32_t ch) {
    log("LabelTextFormatter error:can't find letter definition in font file for letter: %c",
        static_cast<unsigned char>(ch & 0xFF));
}

// The running state of one layout pass.
struct WrapState {
    float nextX = 0.0f;
    float lineTop = 0.0f;
    int lineIndex = 0;
    float lineWidth = 0.0f;
    float longestLine = 0.0f;
    float highestY = 0.0f;
    float lowestY = 0.0f;
};

// Ends the current line (its width recorded) and moves the pen to the
// start of the next one.
void breakLine(WrapState& state, std::vector<float>& lineWidths, float lineHeight) {
    lineWidths.push_back(state.lineWidth);
    state.lineWidth = 0.0f;
    ++state.lineIndex;
    state.nextX = 0.0f;
    state.lineTop -= lineHeight;
}

// Where a character's first letter stood, for the letters after it: a
// mark its font gives an advance of its own (a spacing accent of a CJK
// face) is centred over that letter and takes no room; a letter drawn as
// the replacement mark behind a first letter drawn so takes no place, so
// that a character no face has is one mark however many code points it
// holds (an emoji family, an Indic syllable).
struct CharacterBase {
    float pen = 0.0f;     // pixels
    float advance = 0.0f; // pixels
    bool replaced = false;
    bool placed = false;
};

enum class Continuation { Own, OverBase, Nothing };

Continuation continuationOf(const CharacterBase& base, bool startsCharacter, char32_t letter,
                            const FontLetterDefinition& definition, const FontAtlas& atlas) {
    if (startsCharacter || !base.placed) {
        return Continuation::Own;
    }
    if (base.replaced && atlas.isDrawnAsReplacement(letter)) {
        return Continuation::Nothing;
    }
    if (labelchars::isNonspacingAccent(letter) && definition.advanceX > 0) {
        return Continuation::OverBase;
    }
    return Continuation::Own;
}

} // namespace

bool Label::alignText() {
    if (_fontAtlas == nullptr || _utf16Text.empty()) {
        setContentSize(Size::ZERO);
        return true;
    }
    (void)_fontAtlas->prepareLetterDefinitions(_utf16Text);

    const auto& textures = _fontAtlas->getTextures();
    const ssize_t pageCount = ssize_t(textures.size());
    for (ssize_t page = _batchNodes.size(); page < pageCount; ++page) {
        Texture2D* texture = _fontAtlas->getTexture(int(page));
        SpriteBatchNode* batchNode = texture != nullptr
                                         ? SpriteBatchNode::createWithTexture(texture, kPageBatchCapacity)
                                         : nullptr;
        if (batchNode == nullptr) {
            break;
        }
        _opacityModifyRGB = texture->hasPremultipliedAlpha();
        _blendFunc = batchNode->getBlendFunc();
        batchNode->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
        batchNode->setPosition(Vec2::ZERO);
        _batchNodes.pushBack(batchNode);
    }
    if (_batchNodes.empty()) {
        return true;
    }
    if (_quadSprite != nullptr) {
        _quadSprite->setBatchNode(_batchNodes.at(0));
    }
    _letterCount = 0;
    _textHeight = 0.0f;
    _lineWidths.clear();

    if (_maxLineWidth > 0.0f && !_lineBreakWithoutSpaces) {
        multilineTextWrapByWord();
    } else {
        multilineTextWrapByChar();
    }
    computeAlignmentOffset();
    updateQuads();
    updateLabelLetters();
    updateColor();
    return true;
}


void Label::finishWrap(int lastLineIndex, float lastLineWidth, float longestLine, float highestY,
                       float lowestY) {
    const float scale = contentScale();
    _lineWidths.push_back(lastLineWidth);
    _numberOfLines = lastLineIndex + 1;
    _textHeight = float(_numberOfLines) * _lineHeight / scale;
    Size contentSize(_labelWidth, _labelHeight);
    if (_labelWidth <= 0.0f) {
        contentSize.width = longestLine;
    }
    if (_labelHeight <= 0.0f) {
        contentSize.height = _textHeight;
    }
    setContentSize(contentSize);
    _clipTopY = contentSize.height;
    _clipBottomY = 0.0f;
    if (highestY > 0.0f) {
        _clipTopY = contentSize.height + highestY;
    }
    if (lowestY < -_textHeight) {
        _clipBottomY = _textHeight + lowestY;
    }
}

bool Label::multilineTextWrapByChar() {
    const float scale = contentScale();
    const int textLength = getStringLength();
    const std::vector<bool> starts = characterStartsOf(_utf16Text);
    WrapState state;
    FontLetterDefinition letterDef;
    CharacterBase base;

    for (int index = 0; index < textLength;) {
        size_t units = 1;
        const char32_t character = labelchars::codePointAt(_utf16Text, size_t(index), &units);
        const int next = index + int(units);
        if (units == 2) {
            recordPlaceholderInfo(index + 1, _utf16Text[size_t(index) + 1]);
        }
        if (character == U'\n') {
            breakLine(state, _lineWidths, _lineHeight);
            recordPlaceholderInfo(index, character);
            base.placed = false;
            index = next;
            continue;
        }
        if (character == U'\r') {
            recordPlaceholderInfo(index, character);
            index = next;
            continue;
        }
        if (!_fontAtlas->getLetterDefinitionForChar(character, letterDef)) {
            recordPlaceholderInfo(index, character);
            logMissingLetter(character);
            index = next;
            continue;
        }
        const bool startsCharacter = starts[size_t(index)];
        const Continuation continuation = continuationOf(base, startsCharacter, character, letterDef, *_fontAtlas);
        if (continuation == Continuation::Nothing) {
            recordPlaceholderInfo(index, character);
            index = next;
            continue;
        }

        float pen = state.nextX;
        // A mark stays on the line of the letter it belongs to.
        if (_maxLineWidth > 0.0f && state.nextX > 0.0f && startsCharacter &&
            (state.nextX + letterDef.offsetX) / scale + letterDef.width > _maxLineWidth) {
            breakLine(state, _lineWidths, _lineHeight);
            pen = 0.0f;
        }
        if (continuation == Continuation::OverBase) {
            pen = base.pen + (base.advance - float(letterDef.advanceX)) / 2;
        }
        const Vec2 letterPosition((pen + letterDef.offsetX) / scale, (state.lineTop - letterDef.offsetY) / scale);
        recordLetterInfo(letterPosition, character, index, state.lineIndex);
        if (startsCharacter) {
            base = {pen, float(letterDef.advanceX), _fontAtlas->isDrawnAsReplacement(character), true};
        }

        if (continuation != Continuation::OverBase) {
            if (_kernings != nullptr && next < textLength) {
                state.nextX += float(_kernings[next]);
            }
            state.nextX += float(letterDef.advanceX) + _additionalKerning;
        }

        const float right = letterPosition.x + letterDef.width;
        state.lineWidth = startsCharacter ? right : std::max(state.lineWidth, right);
        state.highestY = std::max(state.highestY, letterPosition.y);
        state.lowestY = std::min(state.lowestY, letterPosition.y - letterDef.height);
        state.longestLine = std::max(state.longestLine, state.lineWidth);
        index = next;
    }

    finishWrap(state.lineIndex, state.lineWidth, state.longestLine, state.highestY, state.lowestY);
    return true;
}

bool Label::multilineTextWrapByWord() {
    const float scale = contentScale();
    const int textLength = getStringLength();
    const std::vector<bool> starts = characterStartsOf(_utf16Text);
    WrapState state;
    FontLetterDefinition letterDef;

    for (int index = 0; index < textLength;) {
        const char16_t unit = _utf16Text[size_t(index)];
        if (unit == u'\n') {
            breakLine(state, _lineWidths, _lineHeight);
            recordPlaceholderInfo(index, unit);
            ++index;
            continue;
        }

        bool glued = false;
        int wordLength = wordLengthAt(_utf16Text, starts, index, textLength, glued);
        float wordHighestY = state.highestY;
        float wordLowestY = state.lowestY;
        float wordRight = state.lineWidth;
        float wordPen = state.nextX;
        bool brokeLine = false;
        bool partedWord = false;
        CharacterBase base; // a word begins with a character

        for (int position = 0; position < wordLength;) {
            const int letterIndex = index + position;
            size_t units = 1;
            const char32_t letter = labelchars::codePointAt(_utf16Text, size_t(letterIndex), &units);
            const int next = letterIndex + int(units);
            position += int(units);
            if (units == 2) {
                recordPlaceholderInfo(letterIndex + 1, _utf16Text[size_t(letterIndex) + 1]);
            }
            if (letter == U'\r') {
                recordPlaceholderInfo(letterIndex, letter);
                continue;
            }
            if (!_fontAtlas->getLetterDefinitionForChar(letter, letterDef)) {
                recordPlaceholderInfo(letterIndex, letter);
                logMissingLetter(letter);
                continue;
            }
            const bool startsCharacter = starts[size_t(letterIndex)];
            const Continuation continuation = continuationOf(base, startsCharacter, letter, letterDef, *_fontAtlas);
            if (continuation == Continuation::Nothing) {
                recordPlaceholderInfo(letterIndex, letter);
                continue;
            }
            const float pen = continuation == Continuation::OverBase
                                  ? base.pen + (base.advance - float(letterDef.advanceX)) / 2
                                  : wordPen;
            const float letterX = (pen + letterDef.offsetX) / scale;
            const bool overflows = _maxLineWidth > 0.0f && letterX + letterDef.width > _maxLineWidth;
            if (overflows && state.nextX > 0.0f) {
                // The whole word moves to a new line and is laid out again.
                breakLine(state, _lineWidths, _lineHeight);
                brokeLine = true;
                break;
            }
            if (overflows && glued && letterIndex > index && startsCharacter &&
                (labelchars::breaksAround(letter) || labelchars::isClosingMark(letter))) {
                // Marks held together wider than a whole line: they part
                // here, the rest beginning the next line.
                wordLength = letterIndex - index;
                partedWord = true;
                break;
            }
            const Vec2 letterPosition(letterX, (state.lineTop - letterDef.offsetY) / scale);
            recordLetterInfo(letterPosition, letter, letterIndex, state.lineIndex);
            if (startsCharacter) {
                base = {pen, float(letterDef.advanceX), _fontAtlas->isDrawnAsReplacement(letter), true};
            }

            if (continuation != Continuation::OverBase) {
                if (_kernings != nullptr && next < textLength) {
                    wordPen += float(_kernings[next]);
                }
                wordPen += float(letterDef.advanceX) + _additionalKerning;
            }

            const float right = letterPosition.x + letterDef.width;
            wordRight = startsCharacter ? right : std::max(wordRight, right);
            wordHighestY = std::max(wordHighestY, letterPosition.y);
            wordLowestY = std::min(wordLowestY, letterPosition.y - letterDef.height);
        }
        if (brokeLine) {
            continue; // same index, now at the start of the new line
        }

        state.nextX = wordPen;
        state.lineWidth = wordRight;
        state.highestY = std::max(state.highestY, wordHighestY);
        state.lowestY = std::min(state.lowestY, wordLowestY);
        state.longestLine = std::max(state.longestLine, state.lineWidth);
        index += wordLength;
        if (partedWord) {
            breakLine(state, _lineWidths, _lineHeight);
        }
    }

    finishWrap(state.lineIndex, state.lineWidth, state.longestLine, state.highestY, state.lowestY);
    return true;
}

void Label::computeAlignmentOffset() {
    _lineOffsetsX.clear();
    const Size& contentSize = _contentSize;
    switch (_hAlignment) {
    case TextHAlignment::LEFT:
        _lineOffsetsX.assign(size_t(std::max(_numberOfLines, 0)), 0.0f);
        break;
    case TextHAlignment::CENTER:
        for (float lineWidth : _lineWidths) {
            _lineOffsetsX.push_back((contentSize.width - lineWidth) / 2);
        }
        break;
    case TextHAlignment::RIGHT:
        for (float lineWidth : _lineWidths) {
            _lineOffsetsX.push_back(contentSize.width - lineWidth);
        }
        break;
    }
    switch (_vAlignment) {
    case TextVAlignment::TOP:
        _letterOffsetY = contentSize.height;
        break;
    case TextVAlignment::CENTER:
        _letterOffsetY = (contentSize.height + _textHeight) / 2;
        break;
    case TextVAlignment::BOTTOM:
        _letterOffsetY = _textHeight;
        break;
    }
}

void Label::recordLetterInfo(const Vec2& point, char32_t character, int letterIndex, int lineIndex) {
    if (size_t(letterIndex) >= _letterInfos.size()) {
        _letterInfos.resize(size_t(letterIndex) + 1);
    }
    LetterInfo& info = _letterInfos[size_t(letterIndex)];
    FontLetterDefinition definition;
    info.lineIndex = lineIndex;
    info.character = character;
    info.validLetter = _fontAtlas->getLetterDefinitionForChar(character, definition);
    info.positionX = point.x;
    info.positionY = point.y;
}

void Label::recordPlaceholderInfo(int letterIndex, char32_t character) {
    if (size_t(letterIndex) >= _letterInfos.size()) {
        _letterInfos.resize(size_t(letterIndex) + 1);
    }
    LetterInfo& info = _letterInfos[size_t(letterIndex)];
    info.character = character;
    info.validLetter = false;
}

void Label::updateQuads() {
    for (SpriteBatchNode* batchNode : _batchNodes) {
        batchNode->getTextureAtlas()->removeAllQuads();
    }
    _glyphBox = Rect::ZERO;
    if (_quadSprite == nullptr) {
        return;
    }
    FontLetterDefinition letterDef;
    for (int index = 0; index < _letterCount && size_t(index) < _letterInfos.size(); ++index) {
        LetterInfo& info = _letterInfos[size_t(index)];
        if (!info.validLetter) {
            continue;
        }
        (void)_fontAtlas->getLetterDefinitionForChar(info.character, letterDef);
        if (letterDef.textureIndex < 0 || letterDef.textureIndex >= _batchNodes.size()) {
            continue;
        }
        _quadRect.origin.x = letterDef.u;
        _quadRect.origin.y = letterDef.v;
        _quadRect.size.width = letterDef.width;
        _quadRect.size.height = letterDef.height;

        float py = info.positionY + _letterOffsetY;
        if (_labelHeight > 0.0f) {
            if (py > _clipTopY) {
                const float cut = py - _clipTopY;
                _quadRect.origin.y += cut;
                _quadRect.size.height -= cut;
                py -= cut;
            }
            if (_clipBottomY > py - letterDef.height) {
                _quadRect.size.height = py < _clipBottomY ? 0.0f : py - _clipBottomY;
            }
        }
        if (_quadRect.size.height > 0.0f && _quadRect.size.width > 0.0f) {
            const float lineOffset = size_t(info.lineIndex) < _lineOffsetsX.size()
                                         ? _lineOffsetsX[size_t(info.lineIndex)]
                                         : 0.0f;
            _quadSprite->setTextureRect(_quadRect, false, _quadRect.size);
            _quadSprite->setPosition(info.positionX + lineOffset, py);
            SpriteBatchNode* batchNode = _batchNodes.at(letterDef.textureIndex);
            const ssize_t atlasIndex = batchNode->getTextureAtlas()->getTotalQuads();
            info.atlasIndex = int(atlasIndex);
            batchNode->insertQuadFromSprite(_quadSprite, atlasIndex);
            const Rect glyph = _quadSprite->getBoundingBox();
            _glyphBox = _glyphBox.size.equals(Size::ZERO) ? glyph : _glyphBox.unionWithRect(glyph);
        }
    }
}

void Label::updateLabelLetters() {
    if (_letters.empty()) {
        return;
    }
    FontLetterDefinition letterDef;
    for (auto it = _letters.begin(); it != _letters.end();) {
        const int index = it->first;
        Sprite* letter = it->second;
        if (index >= _letterCount || size_t(index) >= _letterInfos.size()) {
            // Erase first: removeChild would look the sprite up again.
            it = _letters.erase(it);
            Node::removeChild(letter, true);
            continue;
        }
        const LetterInfo& info = _letterInfos[size_t(index)];
        (void)_fontAtlas->getLetterDefinitionForChar(info.character, letterDef);
        if (letterDef.textureIndex >= 0 && letterDef.textureIndex < _batchNodes.size()) {
            SpriteBatchNode* batchNode = _batchNodes.at(letterDef.textureIndex);
            letter->setTexture(_fontAtlas->getTexture(letterDef.textureIndex));
            if (letterDef.width <= 0.0f || letterDef.height <= 0.0f) {
                letter->setTextureAtlas(nullptr);
            } else {
                const Rect cell(letterDef.u, letterDef.v, letterDef.width, letterDef.height);
                letter->setTextureRect(cell, false, cell.size);
                letter->setTextureAtlas(batchNode->getTextureAtlas());
                letter->setAtlasIndex(info.atlasIndex);
            }
        }
        Vec2 center;
        letterCenter(info, letterDef, center);
        letter->setPosition(center);
        ++it;
    }
}

} // namespace tess
