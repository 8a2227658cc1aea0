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

// 1 for a CJK character, a space or a line feed (each a word of its own);
// else the run up to the next of those or the end.
int firstWordLength(const std::u16string& text, int startIndex, int textLength) {
    const char16_t first = text[size_t(startIndex)];
    if (StringUtils::isCJKUnicode(first) || StringUtils::isUnicodeSpace(first) || first == u'\n') {
        return 1;
    }
    int length = 1;
    for (int index = startIndex + 1; index < textLength; ++index) {
        const char16_t ch = text[size_t(index)];
        if (ch == u'\n' || StringUtils::isUnicodeSpace(ch) || StringUtils::isCJKUnicode(ch)) {
            break;
        }
        ++length;
    }
    return length;
}

void logMissingLetter(char16_t ch) {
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
    WrapState state;
    FontLetterDefinition letterDef;

    for (int index = 0; index < textLength; ++index) {
        const char16_t character = _utf16Text[size_t(index)];
        if (character == u'\n') {
            breakLine(state, _lineWidths, _lineHeight);
            recordPlaceholderInfo(index, character);
            continue;
        }
        if (character == u'\r') {
            recordPlaceholderInfo(index, character);
            continue;
        }
        if (!_fontAtlas->getLetterDefinitionForChar(character, letterDef)) {
            recordPlaceholderInfo(index, character);
            logMissingLetter(character);
            continue;
        }

        float letterX = (state.nextX + letterDef.offsetX) / scale;
        if (_maxLineWidth > 0.0f && state.nextX > 0.0f && letterX + letterDef.width > _maxLineWidth) {
            breakLine(state, _lineWidths, _lineHeight);
            letterX = letterDef.offsetX / scale;
        }
        const Vec2 letterPosition(letterX, (state.lineTop - letterDef.offsetY) / scale);
        recordLetterInfo(letterPosition, character, index, state.lineIndex);

        if (_kernings != nullptr && index < textLength - 1) {
            state.nextX += float(_kernings[index + 1]);
        }
        state.nextX += float(letterDef.advanceX) + _additionalKerning;

        state.lineWidth = letterPosition.x + letterDef.width;
        state.highestY = std::max(state.highestY, letterPosition.y);
        state.lowestY = std::min(state.lowestY, letterPosition.y - letterDef.height);
        state.longestLine = std::max(state.longestLine, state.lineWidth);
    }

    finishWrap(state.lineIndex, state.lineWidth, state.longestLine, state.highestY, state.lowestY);
    return true;
}

bool Label::multilineTextWrapByWord() {
    const float scale = contentScale();
    const int textLength = getStringLength();
    WrapState state;
    FontLetterDefinition letterDef;

    for (int index = 0; index < textLength;) {
        const char16_t character = _utf16Text[size_t(index)];
        if (character == u'\n') {
            breakLine(state, _lineWidths, _lineHeight);
            recordPlaceholderInfo(index, character);
            ++index;
            continue;
        }

        const int wordLength = firstWordLength(_utf16Text, index, textLength);
        float wordHighestY = state.highestY;
        float wordLowestY = state.lowestY;
        float wordRight = state.lineWidth;
        float wordPen = state.nextX;
        bool brokeLine = false;

        for (int position = 0; position < wordLength; ++position) {
            const int letterIndex = index + position;
            const char16_t letter = _utf16Text[size_t(letterIndex)];
            if (letter == u'\r') {
                recordPlaceholderInfo(letterIndex, letter);
                continue;
            }
            if (!_fontAtlas->getLetterDefinitionForChar(letter, letterDef)) {
                recordPlaceholderInfo(letterIndex, letter);
                logMissingLetter(letter);
                continue;
            }
            const float letterX = (wordPen + letterDef.offsetX) / scale;
            if (_maxLineWidth > 0.0f && state.nextX > 0.0f && letterX + letterDef.width > _maxLineWidth) {
                // The whole word moves to a new line and is laid out again.
                breakLine(state, _lineWidths, _lineHeight);
                brokeLine = true;
                break;
            }
            const Vec2 letterPosition(letterX, (state.lineTop - letterDef.offsetY) / scale);
            recordLetterInfo(letterPosition, letter, letterIndex, state.lineIndex);

            if (_kernings != nullptr && letterIndex < textLength - 1) {
                wordPen += float(_kernings[letterIndex + 1]);
            }
            wordPen += float(letterDef.advanceX) + _additionalKerning;

            wordRight = letterPosition.x + letterDef.width;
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

void Label::recordLetterInfo(const Vec2& point, char16_t utf16Char, int letterIndex, int lineIndex) {
    if (size_t(letterIndex) >= _letterInfos.size()) {
        _letterInfos.resize(size_t(letterIndex) + 1);
    }
    LetterInfo& info = _letterInfos[size_t(letterIndex)];
    FontLetterDefinition definition;
    info.lineIndex = lineIndex;
    info.utf16Char = utf16Char;
    info.validLetter = _fontAtlas->getLetterDefinitionForChar(utf16Char, definition);
    info.positionX = point.x;
    info.positionY = point.y;
}

void Label::recordPlaceholderInfo(int letterIndex, char16_t utf16Char) {
    if (size_t(letterIndex) >= _letterInfos.size()) {
        _letterInfos.resize(size_t(letterIndex) + 1);
    }
    LetterInfo& info = _letterInfos[size_t(letterIndex)];
    info.utf16Char = utf16Char;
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
        (void)_fontAtlas->getLetterDefinitionForChar(info.utf16Char, letterDef);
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
        (void)_fontAtlas->getLetterDefinitionForChar(info.utf16Char, letterDef);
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
