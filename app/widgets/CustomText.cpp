/*
 * Adds height measuring to the text widget. Changes of flag, font or size run through autoSize,
 * which hands the current area back to setTextAreaSize, where getAutoHeight supplies the height.
 */
#include "app/widgets/CustomText.h"

#include "engine/2d/Label.h"

#include <new>

CustomText* CustomText::create(const std::string& text, const std::string& fontName, int fontSize) {
    auto* widget = new (std::nothrow) CustomText();
    if (widget == nullptr) {
        return nullptr;
    }
    if (!widget->tess::ui::Text::init(text, fontName, static_cast<float>(fontSize))) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

// Switching the flag off leaves the area at its last measured height, because autoSize then does
// nothing.
void CustomText::setAutoHeight(bool autoHeight) {
    m_autoHeight = autoHeight;
    autoSize();
}

void CustomText::setTextAreaSize(const tess::Size& size) {
    tess::Size area = size;
    // The caller's height is ignored here: (200, 50) becomes (200, 72) when the string wraps to 72
    // at width 200.
    if (m_autoHeight) {
        area.height = getAutoHeight(area.width);
    }
    tess::ui::Text::setTextAreaSize(area);
}

void CustomText::setFontName(const std::string& name) {
    tess::ui::Text::setFontName(name);
    autoSize();
}

void CustomText::setFontSize(int size) {
    tess::ui::Text::setFontSize(static_cast<float>(size));
    autoSize();
}

float CustomText::getAutoHeight(float width) {
    // Height 0 leaves the label free to grow downwards, so its content height is that of all the
    // wrapped lines.
    tess::Label* measure =
        tess::Label::createWithTTF(getString(), getFontName(), getFontSize(), tess::Size(width, 0),
                                   getTextHorizontalAlignment(), getTextVerticalAlignment());
    if (measure == nullptr) {
        return 0.0f;
    }
    return measure->getContentSize().height;
}

void CustomText::autoSize() {
    const tess::Size area = tess::ui::Text::getTextAreaSize();
    if (m_autoHeight && area.width > 0) {
        setTextAreaSize(area);
    }
}

void CustomText::setTextSize(tess::Size size) {
    if (_labelRenderer == nullptr) {
        return;
    }
    _labelRenderer->setDimensions(size.width, size.height);
    ignoreContentAdaptWithSize(false);
    // This is the overriding setter, so with auto height on the label's height is measured once
    // more at its width.
    setTextAreaSize(_labelRenderer->getContentSize());
}
