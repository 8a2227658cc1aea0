/*
 * Fits a picture to a widget in two steps: the setters load, measure and mark, and adaptRenderers
 * later turns the mark into a scale or a preferred size. Both texture loads end in setupTexture,
 * which records the picture's size; cap insets and plain scaling are worked out from that record,
 * so they depend on the load having come first. Turning nine-slice on forces a custom size and
 * remembers the earlier choice for when it is turned off.
 */
#include "engine/ui/UIImageView.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"
#include "engine/base/ObjectFactory.h"
#include "engine/ui/UIHelper.h"
#include "engine/ui/UIScale9Sprite.h"

#include <new>

namespace tess {
namespace ui {

namespace {

constexpr int kRendererZOrder = -1;
constexpr int kRendererTag = -1;

const ObjectFactory::TInfo s_imageViewType("ImageView", &ImageView::createInstance);

} // namespace

ImageView* ImageView::create() {
    auto* widget = new (std::nothrow) ImageView();
    if (widget && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType) {
    auto* widget = new (std::nothrow) ImageView();
    if (widget && widget->init(imageFileName, texType)) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Ref* ImageView::createInstance() { return create(); }

std::string ImageView::getDescription() const { return "ImageView"; }

bool ImageView::init() {
    if (!Widget::init()) {
        return false;
    }
    _imageTexType = TextureResType::LOCAL;
    return true;
}

// The load comes after the base init and its outcome is not looked at, so a picture that cannot be
// had still gives true.
bool ImageView::init(const std::string& imageFileName, TextureResType texType) {
    if (!Widget::init()) {
        return false;
    }
    loadTexture(imageFileName, texType);
    return true;
}

void ImageView::initRenderer() {
    _imageRenderer = Scale9Sprite::create();
    if (_imageRenderer == nullptr) {
        return;
    }
    _imageRenderer->setScale9Enabled(false);
    addProtectedChild(_imageRenderer, kRendererZOrder, kRendererTag);
}

Node* ImageView::getVirtualRenderer() { return _imageRenderer; }

void ImageView::loadTexture(const std::string& fileName, TextureResType texType) {
    if (fileName.empty() || _imageRenderer == nullptr) {
        return;
    }
    _imageTexType = texType;
    (void)Helper::loadScale9Image(_imageRenderer, fileName, texType);
    setupTexture();
}

void ImageView::loadTexture(SpriteFrame* spriteFrame) {
    if (_imageRenderer == nullptr) {
        return;
    }
    (void)_imageRenderer->initWithSpriteFrame(spriteFrame);
    setupTexture();
}

void ImageView::setupTexture() {
    _imageTextureSize = _imageRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    updateContentSizeWithTextureSize(_imageTextureSize);
    _imageRendererAdaptDirty = true;
    FrameDirty::mark();
}

void ImageView::setTextureRect(const Rect& rect) {
    if (_scale9Enabled || _imageRenderer == nullptr) {
        return;
    }
    Sprite* sprite = _imageRenderer->getSprite();
    if (sprite == nullptr) {
        tess::log("Warning!! you should load texture before set the texture's rect!");
        return;
    }
    sprite->setTextureRect(rect);
}

void ImageView::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled || _imageRenderer == nullptr) {
        return;
    }
    // Set before the calls below because ignoreContentAdaptWithSize reads it: with the old value
    // still on, restoring true while nine-slice is being turned off would be refused.
    _scale9Enabled = enabled;
    _imageRenderer->setScale9Enabled(enabled);
    if (enabled) {
        // The call below stores false in _prevIgnoreSize as well, so the earlier choice is put
        // back after it. A widget that followed its picture keeps true there and returns to it
        // when nine-slice goes off.
        const bool ignoreBefore = _ignoreContentAdaptWithSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    setCapInsets(_capInsets);
    _imageRendererAdaptDirty = true;
    FrameDirty::mark();
}

// With nine-slice on, a request to ignore the size is dropped, since the picture is then stretched
// to exactly that size.
void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    if (!_scale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        _prevIgnoreSize = ignore;
    }
}

// The restricted rectangle is what gets stored, measured against the picture loaded now. While the
// recorded size is 0 x 0, insets with a positive width and height are reduced to nothing, so they
// have to be set after the load.
void ImageView::setCapInsets(const Rect& capInsets) {
    FrameDirty::mark();
    _capInsets = Helper::restrictCapInsetRect(capInsets, _imageTextureSize);
    if (_scale9Enabled && _imageRenderer) {
        _imageRenderer->setCapInsets(_capInsets);
    }
}

void ImageView::onSizeChanged() {
    Widget::onSizeChanged();
    _imageRendererAdaptDirty = true;
    FrameDirty::mark();
}

void ImageView::adaptRenderers() {
    if (_imageRendererAdaptDirty) {
        imageTextureScaleChangedWithSize();
        _imageRendererAdaptDirty = false;
    }
}

// A plain picture of 100 x 50 in a widget of 200 x 50 gets the scales 2 and 1. Nine-slice keeps
// scale 1, as the preferred size already does the stretching.
void ImageView::imageTextureScaleChangedWithSize() {
    if (_imageRenderer == nullptr) {
        return;
    }
    if (_ignoreContentAdaptWithSize) {
        if (!_scale9Enabled) {
            _imageRenderer->setScale(1.0f);
        }
    } else if (_scale9Enabled) {
        _imageRenderer->setPreferredSize(_contentSize);
        _imageRenderer->setScale(1.0f);
    } else {
        // A picture without area would make the divisions below divide by zero.
        if (_imageTextureSize.width <= 0.0f || _imageTextureSize.height <= 0.0f) {
            _imageRenderer->setScale(1.0f);
            return;
        }
        _imageRenderer->setScaleX(_contentSize.width / _imageTextureSize.width);
        _imageRenderer->setScaleY(_contentSize.height / _imageTextureSize.height);
    }
    _imageRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

// ---- cloning ----

Widget* ImageView::createCloneInstance() { return ImageView::create(); }

// The image comes over as its sprite frame, whatever it was loaded from;
// a texture rect is not copied.
void ImageView::copySpecialProperties(Widget* model) {
    auto* view = dynamic_cast<ImageView*>(model);
    if (view == nullptr) return;
    _prevIgnoreSize = view->_prevIgnoreSize;
    setScale9Enabled(view->_scale9Enabled);
    Sprite* inner = view->_imageRenderer != nullptr ? view->_imageRenderer->getSprite() : nullptr;
    if (inner != nullptr) {
        loadTexture(inner->getSpriteFrame());
    }
    // Comes after the load because the insets are restricted to the picture size that the load
    // records.
    setCapInsets(view->_capInsets);
}

} // namespace ui
} // namespace tess
