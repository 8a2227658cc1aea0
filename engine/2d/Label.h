// tess::Label: the node that shows a text. Four back ends, chosen by how the
// label is configured: a TrueType font whose glyphs fill the pages of a
// shared font atlas, a bitmap font (.fnt), a character map cut from one
// image, or the system font, which renders the whole text into one texture
// shown by an inner sprite.
//
// Setters only record what changed; the text is laid out (wrapped by word or
// by letter, aligned in the label's box, clipped to a fixed height) the next
// time the label is visited or measured. The atlas back ends write one quad
// per visible letter into one texture atlas per page and draw each page with
// one call; outline, glow (distance field) and shadow are drawn with the text.
// getLetter hands out a sprite per letter that moves the drawn glyph.
//
// Ill-formed UTF-8 is shown with U+FFFD in place of each bad sequence, so the
// screen follows the text that was set.
//
// Ownership: the label holds one use of its atlas in the atlas cache, retains
// its page batch nodes, the quad sprite and the system-font sprites; letter
// sprites are its children. Main thread only. Misuse (colour or outline on a
// bitmap-font or char-map label, line height on a system-font label) logs
// "Assert failed: %s" and changes nothing. A font that cannot be loaded
// resets the label to an empty system-font label and the setter answers false.
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/2d/Font.h"
#include "engine/2d/Layer.h"
#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"
#include "engine/math/Geometry.h"
#include "engine/math/Mat4.h"
#include "engine/platform/Device.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/QuadCommand.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace tess {

class EventCustom;
class EventListenerCustom;
class FontAtlas;
struct FontLetterDefinition;
class GLProgram;
class SpriteBatchNode;
class Texture2D;

// Nodes that show a text.
class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& label) = 0;
    virtual const std::string& getString() const = 0;
};

enum class LabelEffect {
    NORMAL = 0,
    OUTLINE = 1,
    SHADOW = 2,
    GLOW = 3,
    ALL = 4, // only an argument of disableEffect
};

// A letter sprite handed out by Label::getLetter. It draws nothing itself:
// moving, scaling, turning or tinting it rewrites its quad in the label's
// page atlas.
class LabelLetter : public Sprite {
public:
    static LabelLetter* create();
    // Invisible until shown: the glyph is drawn by the label.
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    ~LabelLetter() override = default;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Its glyph is drawn by the label.
    bool drawsInsideContentBox() const override { return false; }
    void updateTransform() override;
    void updateColor() override;

protected:
    LabelLetter() = default;
};

class Label : public Node, public LabelProtocol, public BlendProtocol {
public:
    enum class LabelType {
        TTF = 0,
        BMFONT = 1,
        CHARMAP = 2,
        STRING_TEXTURE = 3,
    };

    // Initial room of a page's quad store.
    static constexpr ssize_t kPageBatchCapacity = 29;

    // An empty system-font label ("Helvetica" 12), left and top aligned.
    static Label* create();
    // A TrueType label when the font names an existing file, else a
    // system-font label of that name.
    static Label* create(const std::string& text, const std::string& font, float fontSize,
                         const Size& dimensions = Size::ZERO,
                         TextHAlignment hAlignment = TextHAlignment::LEFT,
                         TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null when the font file is missing or cannot be loaded.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const _ttfConfig& ttfConfig, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                int maxLineWidth = 0);
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithBMFont(const std::string& bmfontPath, const std::string& text,
                                   const TextHAlignment& hAlignment = TextHAlignment::LEFT,
                                   int maxLineWidth = 0, const Vec2& imageOffset = Vec2::ZERO);
    static Label* createWithCharMap(const std::string& plistFile);
    static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                    int startCharMap);

    // One entry per UTF-16 unit laid out. A character beyond the Basic
    // Multilingual Plane is one letter at its pair's first unit (holding
    // the code point); the second unit is a placeholder.
    struct LetterInfo {
        char32_t character = 0;
        bool validLetter = false;
        float positionX = 0; // cell left, from the start of its line
        float positionY = 0; // cell top, from the top of the text (0 or below)
        int atlasIndex = 0;
        int lineIndex = 0;
    };

    // ---- Node overrides ----
    ~Label() override;
    // "<Label | Tag = %d, Label = >" followed by the text.
    std::string getDescription() const override;
    void setGlobalZOrder(float globalZOrder) override;
    // Lays the text out first when it changed.
    const Size& getContentSize() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::draw;
    using Node::visit;
    Rect getBoundingBox() const override;
    // Whether its glyphs (or its system-font picture) lie inside its box as
    // laid out now; a shadow, drawn again beside the text, may not.
    bool drawsInsideContentBox() const override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    void updateColor() override;

    // ---- font back ends ----
    // Each answers false, leaving an empty system-font label, when the
    // font cannot be loaded.
    virtual bool setTTFConfig(const _ttfConfig& ttfConfig);
    virtual const _ttfConfig& getTTFConfig() const { return _fontConfig; }
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBMFontFilePath() const { return _bmFontFilePath; }
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return _systemFontName; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    virtual void requestSystemFontRefresh() {
        _systemFontDirty = true;
        FrameDirty::mark();
    }

    // ---- text ----
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8Text; }
    int getStringNumLines() const;
    // UTF-16 units of the text; does not lay it out.
    int getStringLength() const;

    // ---- colour and effects ----
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // The blur radius is accepted and not used.
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK,
                              const Size& offset = Size(2, -2), int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    // TrueType only: switches the font to a distance field.
    virtual void enableGlow(const Color4B& glowColor);
    virtual void disableEffect();
    virtual void disableEffect(LabelEffect effect);

    virtual void updateContent();
    // The sprite of one letter, made on first request; null for a letter
    // that takes no place, an index beyond the text, or a system-font label.
    virtual Sprite* getLetter(int letterIndex);

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override;

    virtual void setFontDefinition(const FontDefinition& textDefinition);
    FontDefinition getFontDefinition() const;

    // ---- layout settings ----
    void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    // Only while no fixed width is set.
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _maxLineWidth; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }
    void setLineHeight(float height);
    float getLineHeight() const;
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const;

    // The back end in use and the atlas (for the text widget and tests).
    LabelType getLabelType() const { return _currentLabelType; }
    LabelEffect getLabelEffectType() const { return _currentEffect; }
    FontAtlas* getFontAtlas() const { return _fontAtlas; }
    const Color4F& getEffectColor() const { return _effectColor; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    const Color4F& getShadowColor() const { return _shadowColor4F; }
    bool isShadowEnabled() const { return _shadowEnabled; }
    Sprite* getTextSprite() const { return _textSprite; }
    Sprite* getShadowSprite() const { return _shadowSprite; }
    const Vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }
    const std::vector<LetterInfo>& getLetterInfos() const { return _letterInfos; }
    const std::vector<float>& getLineWidths() const { return _lineWidths; }
    const std::vector<float>& getLineOffsetsX() const { return _lineOffsetsX; }
    float getTextHeight() const { return _textHeight; }

protected:
    Label(TextHAlignment hAlignment = TextHAlignment::LEFT,
          TextVAlignment vAlignment = TextVAlignment::TOP);

    // Back to an empty system-font label.
    void reset();

    // Stores a layout setting; a changed value marks the content dirty.
    template <typename T>
    void assignLayoutValue(T& field, const T& value) {
        if (field != value) {
            field = value;
            _contentDirty = true;
        }
    }

    // Every atlas arriving here carries one use taken for this call.
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    // A char-map atlas from the cache, or the reset when there is none.
    bool useCharMapAtlas(FontAtlas* atlas);
    virtual bool alignText();
    virtual void updateShaderProgram();

    // ---- layout (LabelTextFormatter.cpp) ----
    bool multilineTextWrapByChar();
    bool multilineTextWrapByWord();
    // Shared end of both wraps: line count, text height, content size and
    // the clip bounds.
    void finishWrap(int lastLineIndex, float lastLineWidth, float longestLine, float highestY,
                    float lowestY);
    void computeAlignmentOffset();
    void recordLetterInfo(const Vec2& point, char32_t character, int letterIndex, int lineIndex);
    void recordPlaceholderInfo(int letterIndex, char32_t character);

    bool computeHorizontalKernings(const std::u16string& stringToRender);
    void updateQuads();
    void updateLabelLetters();
    void computeStringNumLines();

    // ---- drawing (LabelRender.cpp) ----
    void drawSelf(bool visibleByCamera, Renderer* renderer, uint32_t flags);
    void onDraw(const Mat4& transform, bool transformUpdated);
    void onDrawShadow(GLProgram* glProgram);
    void createSpriteForSystemFont(const FontDefinition& fontDef);
    void createShadowSpriteForSystemFont(const FontDefinition& fontDef);
    void updateLetterSpriteTransforms();
    void drawPageAtlases();
    void letterCenter(const LetterInfo& info, const FontLetterDefinition& definition, Vec2& out) const;
    // Lets go of the page batch nodes; letter sprites forget the page
    // atlases they wrote into until the next layout gives them new ones.
    void dropPages();
    void onPurgeEvent(EventCustom* event);
    void onResetEvent(EventCustom* event);

    // The text as UTF-16 with U+FFFD for every ill-formed sequence (a
    // character of any plane kept, as its surrogate pair); and the text as well-formed UTF-8, U+FFFD for every ill-formed
    // sequence (what the system font is asked to draw).
    static std::u16string decodeText(const std::string& utf8);
    static std::string wellFormedText(const std::string& utf8);

    LabelType _currentLabelType = LabelType::STRING_TEXTURE;
    bool _contentDirty = false;
    std::u16string _utf16Text;
    std::string _utf8Text;
    int _numberOfLines = 0;

    std::string _bmFontFilePath;
    _ttfConfig _fontConfig;
    float _outlineSize = 0.0f;

    bool _systemFontDirty = false;
    std::string _systemFontName = "Helvetica";
    float _systemFontSize = 12.0f;
    Sprite* _textSprite = nullptr;   // retained
    Sprite* _shadowSprite = nullptr; // retained

    FontAtlas* _fontAtlas = nullptr; // one use in the atlas cache
    Vector<SpriteBatchNode*> _batchNodes;
    std::vector<LetterInfo> _letterInfos;

    Sprite* _quadSprite = nullptr; // retained
    Rect _quadRect;
    // What the glyph quads of the last layout cover, in the label's space.
    Rect _glyphBox;
    int _letterCount = 0;
    float _lineHeight = 0.0f;
    float _additionalKerning = 0.0f;
    int* _kernings = nullptr; // owned (delete[])
    bool _lineBreakWithoutSpaces = false;
    float _maxLineWidth = 0.0f;
    Size _dimensions;
    float _labelWidth = 0.0f;
    float _labelHeight = 0.0f;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;

    float _textHeight = 0.0f;
    std::vector<float> _lineWidths;
    std::vector<float> _lineOffsetsX;
    float _letterOffsetY = 0.0f;
    float _clipTopY = 0.0f;
    float _clipBottomY = 0.0f;

    LabelEffect _currentEffect = LabelEffect::NORMAL;
    Color4F _effectColor = Color4F::BLACK;
    Color4B _textColor = Color4B::WHITE;
    Color4F _textColorF = Color4F::WHITE;

    QuadCommand _quadCommand;
    CustomCommand _customCommand;
    Mat4 _shadowTransform;
    int _uniformEffectColor = -1;
    int _uniformTextColor = -1;
    bool _useDistanceField = false;
    bool _useA8Shader = false;

    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    Color4F _shadowColor4F;
    Color3B _shadowColor3B;
    uint8_t _shadowAlpha = 0;

    bool _blendFuncDirty = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _insideBounds = true;
    bool _opacityModifyRGB = false;

    std::unordered_map<int, Sprite*> _letters; // children of the label

    EventListenerCustom* _purgeListener = nullptr;
    EventListenerCustom* _resetListener = nullptr;

private:
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;
};

} // namespace tess
