// tess::ui::ImageView: the widget that shows one image.
//
// The image comes from an image file or from a sprite frame of a loaded
// sheet and is drawn by a nine-slice sprite the widget owns (a protected
// child kept for the widget's whole life; each load re-initialises it).
// Plainly drawn, the widget is as large as its image, or stretches the image
// by scale to a custom size; with nine-slice on, the image stretches to the
// widget's size by its cap insets without distorting the corners.
//
// Like every control, it only marks work in its setters: the renderer is
// fitted to the content size at the next visit.
//
// Failure: a file or frame that cannot be loaded leaves the renderer as it
// was (empty at first, so a widget that follows its image becomes 0 x 0);
// nothing is reported to the caller. Main thread only.
#pragma once

#include "engine/ui/UIWidget.h"

#include <string>

namespace tess {

class SpriteFrame;

namespace ui {

class Scale9Sprite;

class ImageView : public Widget {
public:
    // Autoreleased, or null when the init fails; an image that cannot be
    // loaded does not fail it.
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();

    std::string getDescription() const override;
    bool init() override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override { return _imageTextureSize; }
    // A new, empty control of this class, and the copy of this class's own
    // settings from another one (anything that is not of this class is ignored).
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    virtual bool init(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);

    // An empty name is ignored.
    void loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void loadTexture(SpriteFrame* spriteFrame);
    // Shows only that part of the texture (plain drawing only).
    void setTextureRect(const Rect& rect);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Kept restricted to the image size; applied while nine-slice is on.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }

protected:
    ImageView() = default;
    ~ImageView() override = default;

    void onSizeChanged() override;
    void initRenderer() override;
    void adaptRenderers() override;

    void setupTexture();
    void imageTextureScaleChangedWithSize();

    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    Scale9Sprite* _imageRenderer = nullptr; // a protected child
    TextureResType _imageTexType = TextureResType::LOCAL;
    Size _imageTextureSize;
    bool _imageRendererAdaptDirty = true;
};

} // namespace ui
} // namespace tess
