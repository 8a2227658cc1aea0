// Label: creation, the font back ends, configuration, the purge and reset
// of shared atlases, the content update and the letter sprites. Layout is in
// LabelTextFormatter.cpp, drawing and effects in LabelRender.cpp.
#include "engine/2d/Label.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontAtlasCache.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/base/ConvertUTF.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureAtlas.h"

#include <algorithm>
#include <new>

namespace tess {
namespace {

// Turns a UTF-8 string and a font choice into either glyph quads from a shared font atlas or one
// sprite holding the whole text. Setters mostly just store a value and raise _contentDirty or
// _systemFontDirty; the costly work waits for updateContent, which getters such as getContentSize
// and getLetter run when a flag is up. An atlas comes from FontAtlasCache with a reference that
// must be given back once, and sprites pointing into its pages must be detached before the pages
// go. Letter sprites are made on request, cached by text index, and write into the quad their
// glyph already has on a page instead of drawing themselves.
constexpr int kPurgeListenerPriority = 1;
constexpr int kResetListenerPriority = 2;
constexpr char16_t kReplacementCharacter = 0xFFFD;
constexpr const char* kStrokeUnsupported = "Currently only supported on iOS and Android!";

} // namespace

// ---- UTF-8 text ----

std::u16string Label::decodeText(const std::string& utf8) {
    // The strict conversion of the whole string is tried first; the loop below runs only for
    // malformed text, so ordinary strings pay nothing for the repair.
    std::u16string out;
    if (StringUtils::UTF8ToUTF16(utf8, out)) {
        return out;
    }
    // A failed conversion may have left partial output, and the loop starts again from the first
    // byte.
    out.clear();
    using unicode::UTF16;
    using unicode::UTF8;
    const UTF8* cursor = reinterpret_cast<const UTF8*>(utf8.data());
    const UTF8* const end = cursor + utf8.size();
    while (cursor < end) {
        const unsigned length = unicode::getNumBytesForUTF8(*cursor);
        // The length test comes before the decoding, so a sequence cut off by the end of the
        // string is treated as bad and no byte past the end is read.
        if (length <= size_t(end - cursor) && unicode::isLegalUTF8Sequence(cursor, end)) {
            // Two units are enough for one character: anything above U+FFFF becomes a surrogate
            // pair, as the bytes F0 9F 98 80 give D83D DE00.
            UTF16 units[2];
            UTF16* target = units;
            const UTF8* source = cursor;
            if (unicode::convertUTF8toUTF16(source, cursor + length, target, units + 2,
                                            unicode::strictMode) == unicode::converted) {
                out.append(units, target);
                cursor += length;
                continue;
            }
        }
        // One replacement for the bad lead and the continuation bytes after it.
        out.push_back(kReplacementCharacter);
        // Stepping over the lead byte guarantees progress even when no continuation byte follows.
        // For the bytes 61 E2 82 62, the E2 asks for three bytes but 62 is no continuation, so E2
        // and 82 together become one U+FFFD and the result is a, U+FFFD, b.
        ++cursor;
        while (cursor < end && (*cursor & 0xC0) == 0x80) {
            ++cursor;
        }
    }
    return out;
}

// Text that converts cleanly comes back byte for byte. Other text makes the round trip through
// decodeText, so a stray FF byte returns as EF BF BD, the UTF-8 form of U+FFFD. If even the way
// back fails, the result is empty.
std::string Label::wellFormedText(const std::string& utf8) {
    std::u16string utf16;
    if (StringUtils::UTF8ToUTF16(utf8, utf16)) {
        return utf8;
    }
    std::string out;
    if (!StringUtils::UTF16ToUTF8(decodeText(utf8), out)) {
        out.clear();
    }
    return out;
}

// ---- creation ----

Label* Label::create() {
    return autoreleaseIfInitialised(new (std::nothrow) Label(TextHAlignment::LEFT, TextVAlignment::TOP),
                                    [](Label*) { return true; });
}

Label* Label::create(const std::string& text, const std::string& font, float fontSize,
                     const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // The font argument is read as a file path first; if no such file exists the same string is
    // used as a system font name, so a mistyped path gives a system font label and not a failure.
    if (FileUtils::getInstance()->isFileExist(font)) {
        return createWithTTF(text, font, fontSize, dimensions, hAlignment, vAlignment);
    }
    return createWithSystemFont(text, font, fontSize, dimensions, hAlignment, vAlignment);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment) {
    // The font is set before the size and text because a failing setTTFConfig resets the whole
    // label, which would wipe anything stored earlier.
    return autoreleaseIfInitialised(new (std::nothrow) Label(hAlignment, vAlignment), [&](Label* label) {
        if (!FileUtils::getInstance()->isFileExist(fontFile)) {
            return false;
        }
        // The size is cut to a whole number, so 17.9 asks for the font at 17.
        const _ttfConfig config(fontFile.c_str(), int(fontSize), GlyphCollection::DYNAMIC, nullptr,
                                false, 0);
        if (!label->setTTFConfig(config)) {
            return false;
        }
        label->setDimensions(dimensions.width, dimensions.height);
        label->setString(text);
        return true;
    });
}

Label* Label::createWithTTF(const _ttfConfig& ttfConfig, const std::string& text,
                            TextHAlignment hAlignment, int maxLineWidth) {
    return autoreleaseIfInitialised(new (std::nothrow) Label(hAlignment, TextVAlignment::TOP), [&](Label* label) {
        if (!FileUtils::getInstance()->isFileExist(ttfConfig.fontFilePath) ||
            !label->setTTFConfig(ttfConfig)) {
            return false;
        }
        // This takes effect because a new label has a width of 0; setMaxLineWidth ignores its
        // argument once a fixed width is set.
        label->setMaxLineWidth(float(maxLineWidth));
        label->setString(text);
        return true;
    });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
    // Nothing in here can report failure: the setters record the values and raise the dirty flags,
    // and the text is rendered only at the first updateContent.
    return autoreleaseIfInitialised(new (std::nothrow) Label(hAlignment, vAlignment), [&](Label* label) {
        label->setSystemFontName(font);
        label->setSystemFontSize(fontSize);
        label->setDimensions(dimensions.width, dimensions.height);
        label->setString(text);
        return true;
    });
}

Label* Label::createWithBMFont(const std::string& bmfontPath, const std::string& text,
                               const TextHAlignment& hAlignment, int maxLineWidth,
                               const Vec2& imageOffset) {
    return autoreleaseIfInitialised(new (std::nothrow) Label(hAlignment, TextVAlignment::TOP), [&](Label* label) {
        if (!label->setBMFontFilePath(bmfontPath, imageOffset)) {
            return false;
        }
        label->setMaxLineWidth(float(maxLineWidth));
        label->setString(text);
        return true;
    });
}

Label* Label::createWithCharMap(const std::string& plistFile) {
    return autoreleaseIfInitialised(new (std::nothrow) Label(TextHAlignment::LEFT, TextVAlignment::TOP),
                                    [&](Label* label) { return label->setCharMap(plistFile); });
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    return autoreleaseIfInitialised(
        new (std::nothrow) Label(TextHAlignment::LEFT, TextVAlignment::TOP), [&](Label* label) {
            return label->setCharMap(texture, itemWidth, itemHeight, startCharMap);
        });
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                int startCharMap) {
    return autoreleaseIfInitialised(
        new (std::nothrow) Label(TextHAlignment::LEFT, TextVAlignment::TOP), [&](Label* label) {
            return label->setCharMap(charMapFile, itemWidth, itemHeight, startCharMap);
        });
}

Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment)
    : _fontConfig("", 12, GlyphCollection::DYNAMIC, nullptr, false, 0) {
    _letters.max_load_factor(1.0f);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // reset puts both alignments back to left and top, so the constructor's arguments must be
    // stored after it, not before.
    reset();
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;

    // Both callbacks capture this, so the destructor has to take the listeners off the dispatcher;
    // otherwise a later purge or reset event would call into a destroyed label.
    _purgeListener = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS,
                                                 [this](EventCustom* event) { onPurgeEvent(event); });
    _resetListener = EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS,
                                                 [this](EventCustom* event) { onResetEvent(event); });
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->addEventListenerWithFixedPriority(_purgeListener, kPurgeListenerPriority);
        _eventDispatcher->addEventListenerWithFixedPriority(_resetListener, kResetListenerPriority);
    }
}

Label::~Label() {
    delete[] _kernings;
    _kernings = nullptr;
    if (_fontAtlas != nullptr) {
        // Letter sprites and page nodes use the atlas's textures, so they go before the reference
        // to the atlas is given back.
        Node::removeAllChildrenWithCleanup(true);
        _batchNodes.clear();
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    if (_quadSprite != nullptr) {
        _quadSprite->release();
        _quadSprite = nullptr;
    }
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->removeEventListener(_purgeListener);
        _eventDispatcher->removeEventListener(_resetListener);
    }
    if (_textSprite != nullptr) {
        _textSprite->release();
    }
    if (_shadowSprite != nullptr) {
        _shadowSprite->release();
    }
}

// Returns the label to an empty 12 point system font label, text, colours and layout settings
// included. The font setters also call it when an atlas can't be had, so after such a failure the
// caller has to set everything again, not just the font.
void Label::reset() {
    if (_textSprite != nullptr) {
        _textSprite->release();
        _textSprite = nullptr;
    }
    if (_shadowSprite != nullptr) {
        _shadowSprite->release();
        _shadowSprite = nullptr;
    }
    // The letter sprites are children of the label, so they are removed here and the _letters
    // entries that point at them are cleared just below, before the atlas is released.
    Node::removeAllChildrenWithCleanup(true);
    if (_quadSprite != nullptr) {
        _quadSprite->release();
        _quadSprite = nullptr;
    }
    _letters.clear();
    _batchNodes.clear();
    _letterInfos.clear();
    if (_fontAtlas != nullptr) {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }

    _currentLabelType = LabelType::STRING_TEXTURE;
    _currentEffect = LabelEffect::NORMAL;
    _contentDirty = false;
    _numberOfLines = 0;
    _letterCount = 0;
    _utf16Text.clear();
    _utf8Text.clear();
    _fontConfig = _ttfConfig("", 12, GlyphCollection::DYNAMIC, nullptr, false, 0);
    _outlineSize = 0.0f;
    _bmFontFilePath.clear();
    _systemFontDirty = false;
    _systemFontName = "Helvetica";
    _systemFontSize = 12.0f;

    // The kerning array is owned by the label and was sized for the old text, so it goes together
    // with that text.
    delete[] _kernings;
    _kernings = nullptr;
    _additionalKerning = 0.0f;
    _lineHeight = 0.0f;
    _maxLineWidth = 0.0f;
    _dimensions = Size::ZERO;
    _labelWidth = 0.0f;
    _labelHeight = 0.0f;
    _lineBreakWithoutSpaces = false;
    _hAlignment = TextHAlignment::LEFT;
    _vAlignment = TextVAlignment::TOP;

    _effectColor = Color4F::BLACK;
    _textColor = Color4B::WHITE;
    _textColorF = Color4F::WHITE;
    setColor(Color3B::WHITE);

    _shadowDirty = false;
    _shadowEnabled = false;
    _useDistanceField = false;
    _useA8Shader = false;
    _blendFuncDirty = false;
    _opacityModifyRGB = false;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _insideBounds = true;
}

std::string Label::getDescription() const {
    // The text is appended rather than passed through the formatter, so its length and any percent
    // signs in it play no part in the formatting.
    return StringUtils::format("<Label | Tag = %d, Label = >", _tag) + _utf8Text;
}

// ---- font back ends ----

bool Label::setTTFConfig(const _ttfConfig& ttfConfig) {
    // A null atlas leaves the label reset and answers false. Otherwise the label type is set
    // before setFontAtlas, which branches on it: for TTF it leaves the effect and the shader to
    // this method, because the outline decision below has to come first.
    FrameDirty::mark();
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&ttfConfig);
    if (atlas == nullptr) {
        reset();
        return false;
    }
    // Choosing a TTF font overrides a pending system font change; with the flag left up, the next
    // updateContent would throw the new atlas away.
    _systemFontDirty = false;
    _currentLabelType = LabelType::TTF;
    setFontAtlas(atlas, ttfConfig.distanceFieldEnabled, true);
    _fontConfig = ttfConfig;
    // An outline excludes distance field rendering, so the two shader flags that setFontAtlas has
    // just set are taken back. The stored config is corrected too, since onResetEvent builds the
    // font again from it.
    if (_fontConfig.outlineSize > 0) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currentEffect = LabelEffect::OUTLINE;
    } else {
        _currentEffect = LabelEffect::NORMAL;
    }
    // The shader choice depends on the effect and on both flags, so it comes after all of them are
    // final.
    updateShaderProgram();
    return true;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset) {
    FrameDirty::mark();
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (atlas == nullptr) {
        reset();
        return false;
    }
    _bmFontFilePath = bmfontFilePath;
    _currentLabelType = LabelType::BMFONT;
    setFontAtlas(atlas, false, false);
    return true;
}

// Shared end of the three setCharMap overloads. It takes over the reference that came with the
// atlas, or resets the label when the lookup gave null.
bool Label::useCharMapAtlas(FontAtlas* atlas) {
    if (atlas == nullptr) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    FrameDirty::mark();
    return useCharMapAtlas(FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap));
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    FrameDirty::mark();
    return useCharMapAtlas(FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap));
}

bool Label::setCharMap(const std::string& plistFile) {
    FrameDirty::mark();
    return useCharMapAtlas(FontAtlasCache::getFontAtlasCharMap(plistFile));
}

void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader) {
    // The label already holds a reference to this atlas, so the second one, which came with the
    // lookup, is given back. Nothing else changes here: the line height, the pages and the laid
    // out text stay as they are.
    if (atlas != nullptr && atlas == _fontAtlas) {
        FontAtlasCache::releaseFontAtlas(atlas);
        return;
    }
    if (_fontAtlas != nullptr) {
        // Letters are detached from the old pages before the atlas reference is released, as the
        // pages draw with that atlas's textures.
        dropPages();
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    _fontAtlas = atlas;
    // One sprite serves the label for its whole life until a reset, so it is made only once and
    // retained here; the destructor and reset release it.
    if (_quadSprite == nullptr) {
        _quadSprite = Sprite::create();
        if (_quadSprite != nullptr) {
            _quadSprite->setOpacityModifyRGB(_opacityModifyRGB);
            _quadSprite->retain();
            _quadSprite->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
        }
    }
    if (_fontAtlas != nullptr) {
        // The font's own line height replaces whatever setLineHeight stored, so a custom line
        // height has to be set after the font.
        _lineHeight = _fontAtlas->getLineHeight();
        _contentDirty = true;
        FrameDirty::mark();
    }
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    // Bitmap and char map fonts carry no outline or other effect over from an earlier font. TTF
    // labels are left out because setTTFConfig picks their effect and shader after this call.
    if (_currentLabelType != LabelType::TTF) {
        _currentEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

// On a label with an atlas font this also switches the font back end: the flag makes the next
// updateContent drop the atlas and render with the system font. Until then getLetter answers null.
void Label::setSystemFontName(const std::string& systemFont) {
    if (systemFont != _systemFontName) {
        _systemFontName = systemFont;
        _systemFontDirty = true;
        FrameDirty::mark();
    }
}

void Label::setSystemFontSize(float fontSize) {
    if (_systemFontSize != fontSize) {
        _systemFontSize = fontSize;
        _systemFontDirty = true;
        FrameDirty::mark();
    }
}

void Label::setFontDefinition(const FontDefinition& textDefinition) {
    FrameDirty::mark();
    _systemFontName = textDefinition._fontName;
    _systemFontSize = float(textDefinition._fontSize);
    _hAlignment = textDefinition._horizontalAlignment;
    _vAlignment = textDefinition._verticalAlignment;
    setDimensions(textDefinition._dimensions.width, textDefinition._dimensions.height);
    const Color4B textColor(textDefinition._fillColor.r, textDefinition._fillColor.g,
                            textDefinition._fillColor.b, textDefinition._fillAlpha);
    setTextColor(textColor);
    if (textDefinition._stroke._strokeEnabled) {
        log("%s", kStrokeUnsupported);
    }
    _outlineSize = 0.0f;
    if (textDefinition._shadow._shadowEnabled) {
        // The opacity is a fraction and is cut, not rounded: 0.5 gives 127.5 and so an alpha of
        // 127.
        const auto alpha = uint8_t(int(textDefinition._shadow._shadowOpacity * 255));
        enableShadow(Color4B(0, 0, 0, alpha), textDefinition._shadow._shadowOffset,
                     int(textDefinition._shadow._shadowBlur));
    }
}

FontDefinition Label::getFontDefinition() const {
    FontDefinition definition;
    definition._fontName = _systemFontName;
    // The definition holds whole sizes, so a font size of 14.6 is passed on as 14.
    definition._fontSize = int(_systemFontSize);
    definition._horizontalAlignment = _hAlignment;
    definition._verticalAlignment = _vAlignment;
    definition._dimensions = Size(_labelWidth, _labelHeight);
    definition._fillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
    definition._fillAlpha = _textColor.a;
    // The shadow is left out of the definition because updateContent makes a separate sprite for
    // it from the same definition.
    definition._shadow._shadowEnabled = false;
    // The outline's size and colour are copied into the stroke fields, and the enabled flag is
    // then cleared below, so the values can still be read but no stroke is asked for.
    if (_currentEffect == LabelEffect::OUTLINE && _outlineSize > 0.0f) {
        definition._stroke._strokeEnabled = true;
        definition._stroke._strokeSize = _outlineSize;
        definition._stroke._strokeColor = Color3B(uint8_t(int(_effectColor.r * 255)),
                                                  uint8_t(int(_effectColor.g * 255)),
                                                  uint8_t(int(_effectColor.b * 255)));
        definition._stroke._strokeAlpha = uint8_t(int(_effectColor.a * 255));
    }
    if (definition._stroke._strokeEnabled) {
        // The text renderer of this platform draws no stroke.
        log("%s", kStrokeUnsupported);
        definition._stroke._strokeEnabled = false;
    }
    return definition;
}

// ---- layout settings ----

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment != _hAlignment || vAlignment != _vAlignment) {
        _hAlignment = hAlignment;
        _vAlignment = vAlignment;
        _contentDirty = true;
        FrameDirty::mark();
    }
}

void Label::setDimensions(float width, float height) {
    if (height != _labelHeight || width != _labelWidth) {
        _labelWidth = width;
        _labelHeight = height;
        _dimensions = Size(width, height);
        // A fixed width is also the wrapping width and replaces any earlier maximum. After
        // setDimensions(200, 0) lines wrap at 200; a width of 0 clears the maximum and lets
        // setMaxLineWidth work again.
        _maxLineWidth = width;
        _contentDirty = true;
        FrameDirty::mark();
    }
}

void Label::setMaxLineWidth(float maxLineWidth) {
    // The fixed width from setDimensions wins: with a label width of 200, a call with 100 changes
    // nothing, and nothing is kept for later either.
    if (_labelWidth == 0.0f && _maxLineWidth != maxLineWidth) {
        _maxLineWidth = maxLineWidth;
        _contentDirty = true;
        FrameDirty::mark();
    }
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    FrameDirty::mark();
    assignLayoutValue(_lineBreakWithoutSpaces, breakWithoutSpace);
}

void Label::setLineHeight(float height) {
    FrameDirty::mark();
    TESS_CHECK(_currentLabelType != LabelType::STRING_TEXTURE, "Not supported system font!");
    assignLayoutValue(_lineHeight, height);
}

float Label::getLineHeight() const {
    TESS_CHECK(_currentLabelType != LabelType::STRING_TEXTURE, "Not supported system font!", 0.0f);
    // While the text is drawn as a single sprite there are no separate lines of glyphs to measure,
    // so the answer is 0 and not the stored value.
    return _textSprite != nullptr ? 0.0f : _lineHeight;
}

void Label::setAdditionalKerning(float space) {
    FrameDirty::mark();
    TESS_CHECK(_currentLabelType != LabelType::STRING_TEXTURE, "Not supported system font!");
    assignLayoutValue(_additionalKerning, space);
}

float Label::getAdditionalKerning() const {
    TESS_CHECK(_currentLabelType != LabelType::STRING_TEXTURE, "Not supported system font!", 0.0f);
    return _additionalKerning;
}

// ---- sizes ----

const Size& Label::getContentSize() const {
    if (_systemFontDirty || _contentDirty) {
        // The getter is const to its callers but may do the whole layout, replacing the text
        // sprites and pages, so pointers to those must not be held across a size query.
        const_cast<Label*>(this)->updateContent();
    }
    return _contentSize;
}

Rect Label::getBoundingBox() const {
    (void)getContentSize();
    return Node::getBoundingBox();
}

// Tells whether everything the label draws stays in its content box, with a tolerance of half a
// unit on each side. For a content width of 100, glyphs reaching 100.4 still count as inside and
// glyphs reaching 100.6 don't. A shadow always answers false, and a label that draws nothing
// answers true.
bool Label::drawsInsideContentBox() const {
    const Size& size = getContentSize(); // lays a changed text out first
    if (_shadowEnabled) {
        return false; // drawn again at an offset in the parent's space
    }
    // Rounding of a glyph's place is no way out of the box.
    constexpr float kSlack = 0.5f;
    // Both boxes are in the label's own space: the sprite's bounding box is relative to its
    // parent, and the glyph box stands in when there is no text sprite.
    const Rect drawn = _textSprite != nullptr ? _textSprite->getBoundingBox() : _glyphBox;
    if (drawn.size.width <= 0 || drawn.size.height <= 0) {
        return true; // nothing drawn
    }
    return drawn.getMinX() >= -kSlack && drawn.getMinY() >= -kSlack && drawn.getMaxX() <= size.width + kSlack &&
           drawn.getMaxY() <= size.height + kSlack;
}

int Label::getStringNumLines() const {
    auto* self = const_cast<Label*>(this);
    if (_contentDirty) {
        self->updateContent();
    }
    // Atlas text gets its line count during layout. System font text is one image, so its lines
    // are counted from the string and automatic wrapping isn't included.
    if (_currentLabelType == LabelType::STRING_TEXTURE) {
        self->computeStringNumLines();
    }
    return _numberOfLines;
}

int Label::getStringLength() const {
    auto* self = const_cast<Label*>(this);
    // The length is in UTF-16 units, so a character above U+FFFF counts as 2. The call also
    // refreshes _letterCount, which getLetter uses as its upper bound.
    self->_letterCount = int(_utf16Text.length());
    return _letterCount;
}

void Label::computeStringNumLines() {
    if (_utf16Text.empty()) {
        _numberOfLines = 0;
        return;
    }
    int lines = 1;
    // The last unit is not looked at, so a closing line break adds no line: "a\nb\n" counts 2.
    // Writing the bound as i + 1 keeps the unsigned arithmetic from wrapping below zero.
    for (size_t i = 0; i + 1 < _utf16Text.length(); ++i) {
        if (_utf16Text[i] == u'\n') {
            ++lines;
        }
    }
    _numberOfLines = lines;
}

// ---- text and content ----

void Label::setString(const std::string& text) {
    if (text == _utf8Text) {
        return;
    }
    _utf8Text = text;
    _contentDirty = true;
    FrameDirty::mark();
    // Decoding happens here and not only in updateContent, so getStringLength is right
    // immediately, before any layout.
    _utf16Text = decodeText(text);
}

// Needs an atlas, since the font is reached through it. The new array belongs to the label and
// replaces the old one; null, reported as false, means there are no kernings.
bool Label::computeHorizontalKernings(const std::u16string& stringToRender) {
    delete[] _kernings;
    _kernings = nullptr;
    int letterCount = 0;
    _kernings = _fontAtlas->getFont()->getHorizontalKerningForTextUTF16(stringToRender, letterCount);
    return _kernings != nullptr;
}

void Label::updateContent() {
    // A system font change wins over an atlas. Once the atlas is gone, the branch below takes the
    // system font path.
    if (_systemFontDirty) {
        if (_fontAtlas != nullptr) {
            dropPages();
            FontAtlasCache::releaseFontAtlas(_fontAtlas);
            _fontAtlas = nullptr;
        }
        _systemFontDirty = false;
    }
    // The sprites of the last rendering are dropped in either case, since the label may have moved
    // from system font text to atlas text since then.
    if (_textSprite != nullptr) {
        _textSprite->release();
        _textSprite = nullptr;
    }
    if (_shadowSprite != nullptr) {
        _shadowSprite->release();
        _shadowSprite = nullptr;
    }

    if (_fontAtlas != nullptr) {
        _utf16Text = decodeText(_utf8Text);
        // The kernings are computed from the freshly decoded text and before alignText, so that
        // the layout never works with an array made for another string.
        computeHorizontalKernings(_utf16Text);
        alignText();
    } else {
        const FontDefinition fontDef = getFontDefinition();
        createSpriteForSystemFont(fontDef);
        if (_shadowEnabled) {
            createShadowSpriteForSystemFont(fontDef);
        }
    }
    // Cleared last, so a dirty mark raised by the steps above doesn't cause a second layout.
    _contentDirty = false;
}

// ---- shared atlas purge and reset ----

void Label::dropPages() {
    // Each letter sprite keeps a pointer to the texture atlas of its page. It is set to null
    // before the pages go, and LabelLetter then skips its quad updates. The sprites themselves
    // stay children and stay in _letters.
    for (auto& entry : _letters) {
        entry.second->setTextureAtlas(nullptr);
    }
    _batchNodes.clear();
}

void Label::onPurgeEvent(EventCustom* event) {
    // The event reaches every label that listens, and its user data names the atlas concerned;
    // only TTF labels using that very atlas react.
    if (_fontAtlas == nullptr || _currentLabelType != LabelType::TTF ||
        event->getUserData() != _fontAtlas) {
        return;
    }
    for (auto& entry : _letters) {
        // The letters let go of the old page textures as well as of the pages, so nothing here
        // keeps a purged texture in use.
        entry.second->setTexture(nullptr);
    }
    dropPages();
    // The pointer stays until the reset event that always follows.
    FontAtlasCache::releaseFontAtlas(_fontAtlas);
}

void Label::onResetEvent(EventCustom* event) {
    if (_fontAtlas == nullptr || _currentLabelType != LabelType::TTF ||
        event->getUserData() != _fontAtlas) {
        return;
    }
    // The purge handler has already given this reference back. With the pointer left in place,
    // setFontAtlas would release it a second time or take the new atlas for the old one.
    _fontAtlas = nullptr;
    // A copy is needed because setTTFConfig takes a reference and, if it fails, calls reset, which
    // overwrites _fontConfig.
    const _ttfConfig config = _fontConfig;
    (void)setTTFConfig(config);
    // The indices are collected first because getLetter can run a layout and insert into _letters,
    // which must not happen while the map is being walked.
    std::vector<int> indices;
    indices.reserve(_letters.size());
    for (const auto& entry : _letters) {
        indices.push_back(entry.first);
    }
    for (int index : indices) {
        (void)getLetter(index);
    }
}

// ---- letter sprites ----

void Label::letterCenter(const LetterInfo& info, const FontLetterDefinition& definition, Vec2& out) const {
    // A line without a recorded offset is taken as not shifted, which also keeps the index in
    // range.
    const float lineOffset = size_t(info.lineIndex) < _lineOffsetsX.size() ? _lineOffsetsX[size_t(info.lineIndex)] : 0.0f;
    // The letter info gives the top left corner and y points up, so half the width is added and
    // half the height taken off. With position (10, 40), size 8 x 12, a line offset of 20 and a
    // vertical offset of 5, the centre is (34, 39).
    out.x = info.positionX + definition.width / 2 + lineOffset;
    out.y = info.positionY - definition.height / 2 + _letterOffsetY;
}

// Gives the sprite of one letter, made on the first request and then reused. The answer is null
// for system font text, for an index outside the text, for a character without a valid glyph and
// when no page matches. The label keeps the sprite as a child.
Sprite* Label::getLetter(int letterIndex) {
    if (_systemFontDirty || _currentLabelType == LabelType::STRING_TEXTURE) {
        return nullptr;
    }
    if (_contentDirty) {
        // The layout has to be current before the bounds are checked, because _letterInfos and the
        // pages belong to the last layout.
        updateContent();
    }
    if (_textSprite != nullptr || letterIndex < 0 || letterIndex >= _letterCount ||
        size_t(letterIndex) >= _letterInfos.size()) {
        return nullptr;
    }
    const LetterInfo& info = _letterInfos[size_t(letterIndex)];
    if (!info.validLetter) {
        return nullptr;
    }
    auto found = _letters.find(letterIndex);
    if (found != _letters.end()) {
        return found->second;
    }
    FontLetterDefinition definition;
    (void)_fontAtlas->getLetterDefinitionForChar(info.character, definition);
    const ssize_t page = definition.textureIndex;
    if (page < 0 || page >= _batchNodes.size()) {
        return nullptr;
    }
    Sprite* letter = nullptr;
    // A glyph without area, such as a space in many fonts, has nothing to cut from the page. It
    // still gets an empty sprite, so the caller receives a node; it has no atlas and no position
    // from the layout.
    if (definition.width <= 0.0f || definition.height <= 0.0f) {
        letter = LabelLetter::create();
    } else {
        SpriteBatchNode* batchNode = _batchNodes.at(page);
        const Rect cell(definition.u, definition.v, definition.width, definition.height);
        letter = LabelLetter::createWithTexture(_fontAtlas->getTexture(definition.textureIndex), cell, false);
        if (letter != nullptr) {
            // The sprite is tied to the quad the glyph already has on its page, so moving or
            // colouring the letter changes that quad instead of adding another one.
            letter->setTextureAtlas(batchNode->getTextureAtlas());
            letter->setAtlasIndex(info.atlasIndex);
            Vec2 center;
            letterCenter(info, definition, center);
            letter->setPosition(center);
            letter->setOpacity(_realOpacity);
        }
    }
    if (letter == nullptr) {
        return nullptr;
    }
    addChild(letter);
    _letters[letterIndex] = letter;
    return letter;
}

// ---- LabelLetter ----

LabelLetter* LabelLetter::create() {
    auto* letter = new (std::nothrow) LabelLetter();
    if (letter != nullptr && letter->init()) {
        letter->autorelease();
        return letter;
    }
    delete letter;
    return nullptr;
}

LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* letter = new (std::nothrow) LabelLetter();
    if (letter != nullptr && letter->initWithTexture(texture, rect, rotated)) {
        // Hidden because the page draws the glyph. updateTransform doesn't look at visibility, so
        // the quad still follows the sprite.
        letter->setVisible(false);
        letter->autorelease();
        return letter;
    }
    delete letter;
    return nullptr;
}

// Left empty on purpose of the design above: the glyph appears through its page's quad, and
// drawing here too would show it twice.
void LabelLetter::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

void LabelLetter::updateTransform() {
    if (isDirty()) {
        const Mat4& m = getNodeToParentTransform();
        const Size& size = _rect.size;
        float x1 = _offsetPosition.x;
        float y1 = _offsetPosition.y;
        float x2 = x1 + size.width;
        float y2 = y1 + size.height;
        // Swapping the x values mirrors the quad while its texture coordinates stay put: with
        // offset 0 and width 8, the bottom left vertex moves to x = 8 and the bottom right one to
        // 0.
        if (_flippedX) {
            std::swap(x1, x2);
        }
        if (_flippedY) {
            std::swap(y1, y2);
        }
        const float z = _positionZ;
        auto corner = [&](float x, float y) {
            // The matrix is stored by columns, so m[12] and m[13] hold the translation. With a
            // scale of 2 and a translation of (10, 5), the point (3, 4) lands on (16, 13). The
            // depth comes from the node's z and not from the matrix.
            return Vec3(x * m.m[0] + y * m.m[4] + m.m[12], x * m.m[1] + y * m.m[5] + m.m[13], z);
        };
        _quad.bl.vertices = corner(x1, y1);
        _quad.br.vertices = corner(x2, y1);
        _quad.tl.vertices = corner(x1, y2);
        _quad.tr.vertices = corner(x2, y2);
        // Without a page, as after dropPages, only the sprite's own copy of the quad is updated.
        if (_textureAtlas != nullptr) {
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        }
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

void LabelLetter::updateColor() {
    FrameDirty::mark();
    if (_textureAtlas == nullptr) {
        return;
    }
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // With premultiplied alpha the colour must be scaled by the opacity as well: red 200 at
    // opacity 128 becomes 100, cut down from about 100.4.
    if (_opacityModifyRGB) {
        const float scale = _displayedOpacity / 255.0f;
        color.r = uint8_t(int(color.r * scale));
        color.g = uint8_t(int(color.g * scale));
        color.b = uint8_t(int(color.b * scale));
    }
    _quad.bl.colors = color;
    _quad.br.colors = color;
    _quad.tl.colors = color;
    _quad.tr.colors = color;
    // The page keeps its own copy of the vertex data, so the new colours show only once the quad
    // is written back at this letter's index.
    _textureAtlas->updateQuad(&_quad, _atlasIndex);
}

} // namespace tess
