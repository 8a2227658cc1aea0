#include "app/widgets/UITemplateLayout.h"
#include "app/common/ShownText.h"

#include "app/common/Globals.h"
#include "app/widgets/CustomText.h"
#include "app/widgets/HairLine.h"
#include "app/widgets/UIUtils.h"
#include "engine/2d/Layer.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/ui/UIText.h"

#include <new>
#include <utility>

namespace {
constexpr float kWrapFraction = 0.9f;
constexpr float kTagWrapFraction = 0.85f;
constexpr float kUnderlineFraction = 0.88f;
constexpr int kTitleRowHeight = 80;
constexpr int kManyLines = 20;
const char* const kRowButtonImage = "GatewayEdit/Gateway_Edit_box.png";
} // namespace

UITemplateLayout* UITemplateLayout::create() {
    return tess::initAutoreleased(new (std::nothrow) UITemplateLayout());
}

bool UITemplateLayout::init() {
    return tess::ui::Layout::init();
}

UITemplateLayout* UITemplateLayout::CreateLine(tess::Size size, const tess::Color3B& color, unsigned char opacity,
                                               int indent) {
    UITemplateLayout* row = create();
    if (row == nullptr) {
        return nullptr;
    }
    row->setContentSize(size);
    tess::ui::Layout* line = HairLine::create();
    if (line != nullptr) {
        const int inset = 2 * indent;
        line->setContentSize(tess::Size(size.width - static_cast<float>(inset), size.height));
        line->setBackGroundColor(color);
        line->setBackGroundColorType(tess::ui::Layout::BackGroundColorType::SOLID);
        line->setBackGroundColorOpacity(opacity);
        line->setPosition(tess::Vec2(static_cast<float>(indent), 0));
        row->addChild(line);
    }
    return row;
}

UITemplateLayout* UITemplateLayout::CreateLine2(tess::Size size, const tess::Color3B& color, unsigned char opacity) {
    UITemplateLayout* row = create();
    if (row == nullptr) {
        return nullptr;
    }
    row->setContentSize(size);
    row->setAnchorPoint(tess::Vec2(0, 0.5f));
    row->setBackGroundColor(color);
    row->setBackGroundColorType(tess::ui::Layout::BackGroundColorType::SOLID);
    row->setBackGroundColorOpacity(opacity);
    return row;
}

// ---- helpers ----

CustomText* UITemplateLayout::makeLabel(const std::string& text, int fontSize, const tess::Vec2& anchor,
                                        const tess::Color4B& color, const tess::Vec2& position) {
    CustomText* label = CustomText::create(shown::bounded(text), FONT_Regular, fontSize);
    if (label == nullptr) {
        return nullptr;
    }
    label->setAnchorPoint(anchor);
    label->setTextColor(color);
    label->setPosition(position);
    addChild(label);
    return label;
}

void UITemplateLayout::wrapLabel(CustomText* label) {
    const float width = getContentSize().width;
    label->ignoreContentAdaptWithSize(false);
    label->setAutoHeight(true);
    label->setTextAreaSize(tess::Size(width * kWrapFraction, 10));
    setContentSize(tess::Size(width, label->getContentSize().height));
}

void UITemplateLayout::loadTwoLabels(tess::Size size, const std::string& left, const std::string& right, float leftX,
                                     float rightX, bool withButton) {
    setContentSize(size);
    setAnchorPoint(tess::Vec2::ZERO);
    if (withButton) {
        m_button = tess::ui::Button::create(kRowButtonImage, "", "", TextureResType::LOCAL);
        if (m_button != nullptr) {
            m_button->setScale9Enabled(true);
            m_button->setContentSize(getContentSize());
            m_button->setPosition(tess::Vec2(getContentSize().width / 2, getContentSize().height / 2));
            m_button->addClickEventListener([this](tess::Ref* sender) { showCallback(sender); });
            m_button->setZoomScale(0);
            addChild(m_button);
        }
    }
    const int fontSize = static_cast<int>(app_size_small);
    m_leftLabel = makeLabel(left, fontSize, tess::Vec2(0, 0.5f), tess::Color4B::WHITE,
                            tess::Vec2(leftX, size.height * 0.5f));
    m_rightLabel = makeLabel(right, fontSize, tess::Vec2(1, 0.5f), tess::Color4B::WHITE,
                             tess::Vec2(rightX, size.height * 0.5f));
    m_leftWhole = left;
    m_rightWhole = right;
    m_pairLeft = leftX;
    m_pairRight = rightX;
    fitPair();
}

void UITemplateLayout::fitPair() {
    if (m_pairRight < 0) {
        return;
    }
    UIUtils::showNameAndValue(m_leftLabel, m_leftWhole, m_rightLabel, m_rightWhole, m_pairLeft, m_pairRight);
}

void UITemplateLayout::showOnLabel(CustomText* label, const std::string& whole, float room) {
    // A wrapped label keeps the text whole inside its area; a one-line one
    // is cut to its room.
    const bool oneLine = label != nullptr && label->isIgnoreContentAdaptWithSize();
    UIUtils::showFitted(label, whole, oneLine ? room : UIUtils::kAnyWidth);
}

// ---- two-label loaders ----

void UITemplateLayout::loadLayout(tess::Size size, std::string left, std::string right, bool withButton) {
    loadTwoLabels(size, left, right, size.width * 0.05f, size.width * 0.95f, withButton);
}

void UITemplateLayout::loadLayout3(tess::Size size, std::string left, std::string right, bool withButton) {
    loadTwoLabels(size, left, right, static_cast<float>(UI_MARGIN), size.width - static_cast<float>(UI_MARGIN),
                  withButton);
}

void UITemplateLayout::loadLayout(tess::Size size, UITemplateData data) {
    loadTwoLabels(size, data.name, data.value, size.width * 0.05f, size.width * 0.95f, false);
}

// ---- centre loaders ----

void UITemplateLayout::loadCenterText(const std::string& text, int fontSize,
                                      const tess::Color4B& color, float wrapLimit, bool centreAlign) {
    CustomText* label = CustomText::create(shown::bounded(text), FONT_Regular, fontSize);
    if (label == nullptr) {
        return;
    }
    m_centerLabel = label;
    m_centerRoom = wrapLimit;
    label->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
    label->setTextColor(color);
    if (label->getContentSize().width > wrapLimit) {
        wrapLabel(label);
    }
    if (centreAlign) {
        label->setTextVerticalAlignment(tess::TextVAlignment::CENTER);
        label->setTextHorizontalAlignment(tess::TextHAlignment::CENTER);
    }
    label->setPosition(tess::Vec2(getContentSize().width * 0.5f, getContentSize().height * 0.5f));
    addChild(label);
}

void UITemplateLayout::loadCenterLayout(tess::Size size, std::string text, int /*unused*/) {
    setContentSize(size);
    setAnchorPoint(tess::Vec2::ZERO);
    loadCenterText(text, static_cast<int>(app_size_small), AppFontColor4B, size.width * kWrapFraction, true);
}

void UITemplateLayout::loadCenterLayout2(tess::Size size, std::string text, int fontSize) {
    setContentSize(size);
    setAnchorPoint(tess::Vec2::ZERO);
    loadCenterText(text, fontSize, AppFontColor4B, size.width - 2.0f * static_cast<float>(UI_MARGIN), true);
}

void UITemplateLayout::loadCenterBGLayout(tess::Size size, std::string text, std::string bgImage) {
    setContentSize(size);
    setBackGroundImageScale9Enabled(true);
    setBackGroundImage(bgImage, TextureResType::LOCAL);
    setAnchorPoint(tess::Vec2::ZERO);
    loadCenterText(text, static_cast<int>(app_size_small), tess::Color4B::WHITE, size.width * kWrapFraction,
                   false);
}

void UITemplateLayout::loadTitleLayout(tess::Size /*size*/, std::string title, std::string subtitle, bool twoLines) {
    const float width = WINSIZE.width;
    setContentSize(tess::Size(width, static_cast<float>(kTitleRowHeight)));
    setAnchorPoint(tess::Vec2::ZERO);
    // Title and subtitle are one line each, centred between the margins.
    m_centerRoom = width - 2.0f * static_cast<float>(UI_MARGIN);
    m_centerLabel = CustomText::create("", FONT_Regular, static_cast<int>(app_size_large));
    if (m_centerLabel != nullptr) {
        UIUtils::showFitted(m_centerLabel, title, m_centerRoom);
        m_centerLabel->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
        m_centerLabel->setTextColor(tess::Color4B::BLUE);
    }
    tess::ui::Text* sub = UIUtils::createFittedText(subtitle, app_size_small, m_centerRoom);
    if (sub != nullptr) {
        sub->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
        sub->setTextColor(tess::Color4B::WHITE);
    }
    const float titleY = static_cast<float>(twoLines ? kTitleRowHeight / 4 * 3 : kTitleRowHeight / 2);
    if (m_centerLabel != nullptr) {
        m_centerLabel->setPosition(tess::Vec2(width / 2, titleY));
        addChild(m_centerLabel);
    }
    if (twoLines && sub != nullptr) {
        sub->setPosition(tess::Vec2(width / 2, static_cast<float>(kTitleRowHeight / 4)));
        addChild(sub);
    }
}

void UITemplateLayout::loadLeftTitleLayout(tess::Size size, std::string text, bool underline, int /*unused*/) {
    setContentSize(size);
    setAnchorPoint(tess::Vec2::ZERO);
    CustomText* label = CustomText::create(shown::bounded(text), FONT_Regular, static_cast<int>(size.height));
    if (label == nullptr) {
        return;
    }
    m_leftLabel = label;
    m_leftWhole = text;
    m_leftRoom = kUnderlineFraction * size.width;
    label->setAnchorPoint(tess::Vec2(0, 0.5f));
    label->setTextColor(tess::Color4B::WHITE);
    const float natural = label->getContentSize().width;
    const bool wide = natural > kUnderlineFraction * getContentSize().width;
    if (underline) {
        tess::LayerColor* line = tess::LayerColor::create(AppButtonColor4B);
        if (line != nullptr) {
            line->setContentSize(tess::Size(wide ? kUnderlineFraction * size.width : natural, 1));
            line->setPosition(tess::Vec2(size.width * 0.05f, 0));
            addChild(line);
        }
    }
    if (wide) {
        wrapLabel(label);
        label->setPosition(tess::Vec2(size.width * 0.05f, getContentSize().height / 2 - 3));
    } else {
        label->setPosition(tess::Vec2(size.width * 0.05f, getContentSize().height / 2));
    }
    addChild(label);
}

// ---- left loaders ----

void UITemplateLayout::loadLeftText(tess::Size size, const std::string& text, int fontSize,
                                    const tess::Color4B& color, float x, float wrapLimit, bool alwaysWrap) {
    setContentSize(size);
    setAnchorPoint(tess::Vec2::ZERO);
    CustomText* label = CustomText::create(shown::bounded(text), FONT_Regular, fontSize);
    if (label == nullptr) {
        return;
    }
    m_leftLabel = label;
    m_leftWhole = text;
    m_leftRoom = wrapLimit;
    label->setAnchorPoint(tess::Vec2(0, 0.5f));
    label->setTextColor(color);
    if (alwaysWrap || label->getContentSize().width > wrapLimit) {
        wrapLabel(label);
    }
    label->setPosition(tess::Vec2(x, getContentSize().height / 2));
    addChild(label);
}

void UITemplateLayout::loadLeftLayout(tess::Size size, std::string text, int /*unused*/) {
    loadLeftText(size, text, static_cast<int>(size.height), AppFontColor4B, size.width * 0.05f,
                 size.width * kWrapFraction, false);
}

void UITemplateLayout::loadLeftLayout2(tess::Size size, std::string text, int /*unused*/) {
    loadLeftText(size, text, static_cast<int>(app_size_small), AppFontColor4B, size.width * 0.05f,
                 size.width * kWrapFraction, false);
}

void UITemplateLayout::loadLeftLayout3(tess::Size size, std::string text, int /*unused*/) {
    loadLeftText(size, text, static_cast<int>(size.height), AppFontColor4B, static_cast<float>(UI_MARGIN),
                 size.width - 2.0f * static_cast<float>(UI_MARGIN), false);
}

void UITemplateLayout::loadLeftLayout4(tess::Size size, std::string text, int offset) {
    loadLeftText(size, text, static_cast<int>(size.height), tess::Color4B::WHITE,
                 static_cast<float>(UI_MARGIN + offset), size.width * kWrapFraction, false);
}

void UITemplateLayout::loadLeftLayout5(tess::Size size, std::string text, int /*unused*/) {
    loadLeftText(size, text, static_cast<int>(size.height), AppFontColor4B, size.width * 0.05f,
                 size.width * kWrapFraction, true);
}

void UITemplateLayout::loadLeftTagLayout(tess::Size size, const std::string& tag, const std::string& text,
                                         int extraLines) {
    setContentSize(size);
    setAnchorPoint(tess::Vec2::ZERO);
    const float lineHeight = size.height;
    tess::ui::Text* tagText = tess::ui::Text::create(tag, FONT_Regular, lineHeight);
    if (tagText != nullptr) {
        tagText->setAnchorPoint(tess::Vec2(0, 0.5f));
        tagText->setPosition(tess::Vec2(size.width * 0.05f, getContentSize().height - lineHeight / 2));
        addChild(tagText);
    }
    CustomText* label = CustomText::create(shown::bounded(text), FONT_Regular, static_cast<int>(lineHeight));
    if (label == nullptr) {
        return;
    }
    m_leftLabel = label;
    m_leftWhole = text;
    m_leftRoom = kTagWrapFraction * size.width;
    label->setAnchorPoint(tess::Vec2(0, 0.5f));
    label->setTextColor(tess::Color4B::WHITE);
    const float natural = label->getContentSize().width;
    const float wrapWidth = kTagWrapFraction * getContentSize().width;
    if (natural > wrapWidth) {
        label->ignoreContentAdaptWithSize(false);
        int lines = static_cast<int>(static_cast<double>(natural) / static_cast<double>(wrapWidth) + 2 + extraLines);
        if (lines > kManyLines) {
            ++lines;
        }
        label->setTextAreaSize(tess::Size(wrapWidth, static_cast<float>(lines) * lineHeight));
        setContentSize(tess::Size(size.width, static_cast<float>(lines) * lineHeight));
    }
    label->setPosition(tess::Vec2(size.width * 0.1f, getContentSize().height / 2));
    addChild(label);
    if (tagText != nullptr) {
        tagText->setPosition(tess::Vec2(size.width * 0.05f, getContentSize().height - lineHeight / 2));
    }
}

void UITemplateLayout::showCallback(tess::Ref* /*sender*/) {}

// ---- label access ----

void UITemplateLayout::setLeftLabel(std::string text) {
    if (m_leftLabel == nullptr) {
        return;
    }
    m_leftWhole = std::move(text);
    if (m_pairRight >= 0) {
        fitPair();
    } else {
        showOnLabel(m_leftLabel, m_leftWhole, m_leftRoom);
    }
}
void UITemplateLayout::setCenterLabel(std::string text) {
    showOnLabel(m_centerLabel, text, m_centerRoom);
}
void UITemplateLayout::setRightLabel(std::string text) {
    if (m_rightLabel == nullptr) {
        return;
    }
    m_rightWhole = std::move(text);
    fitPair();
}
std::string UITemplateLayout::getLeftLabel() {
    return m_leftLabel ? m_leftWhole : std::string();
}
std::string UITemplateLayout::getRightLabel() {
    return m_rightLabel ? m_rightWhole : std::string();
}
void UITemplateLayout::setLeftLabelColor(tess::Color4B color) {
    if (m_leftLabel) m_leftLabel->setTextColor(color);
}
void UITemplateLayout::setRightLabelColor(tess::Color4B color) {
    if (m_rightLabel) m_rightLabel->setTextColor(color);
}
void UITemplateLayout::setLeftLabelColor(const tess::Color3B& color) {
    if (m_leftLabel) m_leftLabel->setColor(color);
}
void UITemplateLayout::setRightLabelColor(const tess::Color3B& color) {
    if (m_rightLabel) m_rightLabel->setColor(color);
}
void UITemplateLayout::setCenterLabelColor(const tess::Color3B& color) {
    if (m_centerLabel) m_centerLabel->setColor(color);
}
void UITemplateLayout::setTextColor(const tess::Color3B& color) {
    setLeftLabelColor(color);
    setRightLabelColor(color);
    setCenterLabelColor(color);
}
void UITemplateLayout::setLeftLabelName(const std::string& name) {
    if (m_leftLabel) m_leftLabel->setFontName(name);
}
void UITemplateLayout::setRightLabelName(const std::string& name) {
    if (m_rightLabel) m_rightLabel->setFontName(name);
}
void UITemplateLayout::setCenterLabelName(const std::string& name) {
    if (m_centerLabel) m_centerLabel->setFontName(name);
}
void UITemplateLayout::setTextName(const std::string& name) {
    setLeftLabelName(name);
    setRightLabelName(name);
    setCenterLabelName(name);
}
void UITemplateLayout::setLeftLabelSize(int size) {
    if (m_leftLabel) m_leftLabel->setFontSize(size);
}
void UITemplateLayout::setRightLabelSize(int size) {
    if (m_rightLabel) m_rightLabel->setFontSize(size);
}
void UITemplateLayout::setCenterLabelSize(int size) {
    if (m_centerLabel) m_centerLabel->setFontSize(size);
}
void UITemplateLayout::setTextSize(int size) {
    setLeftLabelSize(size);
    setRightLabelSize(size);
    setCenterLabelSize(size);
}
