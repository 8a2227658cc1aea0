// tess::ui::Button: the push button of the widget set.
//
// Three nine-slice sprites draw the normal, pressed and disabled images (any
// of them may be absent) and an optional label, made on first use, draws a
// title centred on the button. While pressed the button swaps to its
// pressed image or, without one, enlarges its normal image by the zoom
// scale (added to the fitting scale); with the pressed action on, the swap
// is animated. Disabled, it shows its disabled image or its normal image in
// grey. Touches, the press state and the click callbacks come from the
// widget base, which calls the three press-state hooks.
//
// Sizing: a button follows its normal image's size (or its title's when it
// has no image) until nine-slice scaling or a custom size takes over; the
// renderers are fitted to the content size at the next visit.
//
// Failure: an empty image name is ignored; an image that cannot be loaded
// leaves that look as it was, not loaded, and the button's size untouched.
// Nothing is logged. Main thread only.
#pragma once

#include "engine/2d/Label.h"
#include "engine/ui/UIWidget.h"

#include <string>

namespace tess {

class SpriteFrame;

namespace ui {

class Scale9Sprite;

class Button : public Widget {
public:
    // Autoreleased, or null when the init fails. Empty names leave a look
    // without image; a button takes touches from the start.
    static Button* create();
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "", TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();

    ~Button() override;

    std::string getDescription() const override;
    bool init() override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    // A new, empty control of this class, and the copy of this class's own
    // settings from another one (anything that is not of this class is ignored).
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    virtual void setScale9Enabled(bool enabled);
    virtual bool init(const std::string& normalImage, const std::string& selectedImage,
                      const std::string& disableImage, TextureResType texType = TextureResType::LOCAL);
    virtual Size getNormalTextureSize() const { return _normalTextureSize; }
    // Per axis the larger of the title's and the normal image's size.
    virtual Size getNormalSize() const;

    bool isScale9Enabled() const { return _scale9Enabled; }

    // ---- images ----
    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                      TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(SpriteFrame* normalSpriteFrame);
    void loadTexturePressed(SpriteFrame* pressedSpriteFrame);
    void loadTextureDisabled(SpriteFrame* disabledSpriteFrame);
    bool isNormalLoaded() const { return _normalTextureLoaded; }
    bool isPressedLoaded() const { return _pressedTextureLoaded; }
    bool isDisabledLoaded() const { return _disabledTextureLoaded; }

    // Each kept restricted to its image's size; applied while nine-slice
    // is on.
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return _capInsetsNormal; }
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    const Rect& getCapInsetsPressedRenderer() const { return _capInsetsPressed; }
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsDisabledRenderer() const { return _capInsetsDisabled; }

    // ---- press feedback ----
    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    // 0: no growth while pressed.
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    // ---- title ----
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    // Whole points: the fraction is dropped.
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return static_cast<float>(_fontSize); }
    // An existing file is a TrueType font, or a bitmap font when its name
    // holds ".fnt" in any case; anything else names a system font.
    void setTitleFontName(const std::string& fontName);
    std::string getTitleFontName() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    void setTitleAlignment(TextHAlignment hAlignment);
    void setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    Label* getTitleRenderer() const { return _titleRenderer; }

    Scale9Sprite* getRendererNormal() const { return _buttonNormalRenderer; }
    Scale9Sprite* getRendererClicked() const { return _buttonClickedRenderer; }
    Scale9Sprite* getRendererDisabled() const { return _buttonDisabledRenderer; }

protected:
    enum class FontType : int32_t { SYSTEM = 0, TTF = 1, BMFONT = 2 };

    Button();

    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;

    void createTitleRenderer();
    void updateTitleLocation();
    void updateContentSize();
    // Loads into a renderer; false when nothing could be loaded.
    bool loadInto(Scale9Sprite* renderer, const std::string& name, TextureResType texType);
    void setupNormalTexture(bool loaded);
    void setupPressedTexture(bool loaded);
    void setupDisabledTexture(bool loaded);
    // Fits a renderer to the content size; scaleX / scaleY, when given,
    // receive the fitting scale.
    void fitRenderer(Scale9Sprite* renderer, const Size& textureSize, float* scaleX, float* scaleY,
                     bool resetScaleFirst);

    Scale9Sprite* _buttonNormalRenderer = nullptr;   // protected children
    Scale9Sprite* _buttonClickedRenderer = nullptr;
    Scale9Sprite* _buttonDisabledRenderer = nullptr;
    Label* _titleRenderer = nullptr;                 // a protected child, made on first use

    float _zoomScale = 0.1f;
    bool _prevIgnoreSize = true;
    bool _scale9Enabled = false;
    bool _pressedActionEnabled = false;

    Rect _capInsetsNormal;
    Rect _capInsetsPressed;
    Rect _capInsetsDisabled;

    Size _normalTextureSize;
    Size _pressedTextureSize;
    Size _disabledTextureSize;

    float _normalTextureScaleXInSize = 1.0f;
    float _normalTextureScaleYInSize = 1.0f;
    float _pressedTextureScaleXInSize = 1.0f;
    float _pressedTextureScaleYInSize = 1.0f;

    bool _normalTextureLoaded = false;
    bool _pressedTextureLoaded = false;
    bool _disabledTextureLoaded = false;
    bool _normalTextureAdaptDirty = true;
    bool _pressedTextureAdaptDirty = true;
    bool _disabledTextureAdaptDirty = true;

    int _fontSize = 10;
    FontType _type = FontType::SYSTEM;
};

} // namespace ui
} // namespace tess
