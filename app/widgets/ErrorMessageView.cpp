/*
 * Lays out an error text on a plate and resizes both to the number of lines. create runs
 * loadLayout once, and setErrorText repeats the measuring for a new message; both compare the
 * unwrapped text width with the wrap limit and share lineCount and wrappedTextArea. The text is a
 * child of the plate, so its position is in plate coordinates and it is shown and hidden with the
 * plate.
 */
#include "app/widgets/ErrorMessageView.h"

#include "app/common/Globals.h"

using tess::ui::ImageView;
using tess::ui::Text;
using tess::ui::Widget;

namespace {
constexpr float kPlatePadding = 20.0f;
constexpr float kViewPadding = 30.0f;
constexpr float kTextLeft = 0.05f;
} // namespace

ErrorMessageView* ErrorMessageView::create(tess::Size size, std::string text, int extraLines) {
    // The view joins the autorelease pool only after init succeeds, so a failed one is deleted
    // directly.
    auto* view = new ErrorMessageView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    view->loadLayout(size, text, extraLines);
    return view;
}

bool ErrorMessageView::init() {
    return Layout::init();
}

int ErrorMessageView::lineCount(float textWidth, float viewWidth, int extra) {
    // The cast drops the fraction: a text 1000 wide in a view of 500 gives 1000 / 405 + 1 = 3.47,
    // so 3 lines. At 2100 it is 6.19, so 6, which is above kManyLines and becomes 7. viewWidth
    // must not be zero.
    int lines = static_cast<int>(textWidth / (viewWidth * kTextLimit) + 1 + extra);
    if (lines > kManyLines) {
        ++lines;
    }
    return lines;
}

tess::Size ErrorMessageView::wrappedTextArea(int lines) const {
    const float width = getContentSize().width * kTextLimit;
    float height = static_cast<float>(lines) * app_size_small;
    if (WINSIZE.width > WINSIZE.height && lines >= 3) {
        height += 2;
    }
    return tess::Size(width, height);
}

void ErrorMessageView::loadLayout(tess::Size size, std::string text, int extraLines) {
    // Set before anything is measured, as wrappedTextArea takes its width from the view's content
    // size.
    setContentSize(size);
    m_background = ImageView::create("ActivateSensor/StepLayer_Error.png", Widget::TextureResType::LOCAL);
    m_background->setScale9Enabled(true);
    m_background->setContentSize(tess::Size(size.width * kPlateWidth, size.height));

    m_errorText = Text::create(text, FONT_Regular, app_size_small);
    m_errorText->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE_LEFT);
    m_errorText->setTextColor(tess::Color4B::WHITE);

    const float width = getContentSize().width;
    const float textWidth = m_errorText->getContentSize().width;
    if (textWidth > width * kTextLimit) {
        m_errorText->ignoreContentAdaptWithSize(false);
        const int lines = lineCount(textWidth, width, extraLines);
        m_errorText->setTextAreaSize(wrappedTextArea(lines));
        m_background->setContentSize(
            tess::Size(size.width * kPlateWidth, static_cast<float>(lines) * app_size_small + kPlatePadding));
        // With a font size of 20, three lines give a plate of 3 * 20 + 20 = 80 and a view of 110.
        setContentSize(tess::Size(width, m_background->getContentSize().height + kViewPadding));
    } else {
        setContentSize(tess::Size(width, size.height + kPlatePadding));
    }
    const float plateHeight = m_background->getContentSize().height;
    // In a view 400 wide the plate spans 20 to 380 and the text starts 20 inside it, at 40; its
    // wrap width of 324 ends at 364, still on the plate.
    m_errorText->setPosition(tess::Vec2(size.width * kTextLeft, plateHeight / 2));
    m_background->addChild(m_errorText);
    m_background->setPosition(tess::Vec2(size.width * 0.5f, getContentSize().height * 0.5f));
    addChild(m_background);
}

void ErrorMessageView::setErrorText(std::string text) {
    if (!m_errorText) {
        return;
    }
    m_errorText->setString(text);
    // A fresh text gives the one-line width; m_errorText may still have the fixed area of an
    // earlier wrap. The probe is never added to a parent, and a null one counts as width 0.
    Text* probe = Text::create(text, FONT_Regular, app_size_small);
    const float textWidth = probe ? probe->getContentSize().width : 0.0f;
    const float width = getContentSize().width;
    const float plateWidth = m_background->getContentSize().width;
    if (textWidth > width * kTextLimit) {
        m_errorText->ignoreContentAdaptWithSize(false);
        // The extraLines passed to create apply to the first layout only.
        const int lines = lineCount(textWidth, width, 0);
        m_errorText->setTextAreaSize(wrappedTextArea(lines));
        m_background->setContentSize(
            tess::Size(plateWidth, static_cast<float>(lines) * app_size_small + kPlatePadding));
        setContentSize(tess::Size(width, m_background->getContentSize().height + kViewPadding));
    } else {
        // Once wrapped, the text keeps its fixed area, so that area is cut back to one line here;
        // a text that never wrapped sizes itself.
        if (!m_errorText->isIgnoreContentAdaptWithSize()) {
            m_errorText->setTextAreaSize(tess::Size(width * kTextLimit, app_size_small));
        }
        m_background->setContentSize(tess::Size(plateWidth, app_size_small + kPlatePadding));
        setContentSize(tess::Size(width, app_size_small + 2 * kPlatePadding));
    }
    m_errorText->setPosition(tess::Vec2(width * kTextLeft, m_background->getContentSize().height / 2));
    m_background->setPosition(tess::Vec2(width * 0.5f, getContentSize().height * 0.5f));
}

void ErrorMessageView::showErrorView() {
    if (m_background) {
        m_background->setVisible(true);
    }
}

void ErrorMessageView::hideErrorView() {
    // Only the plate is hidden; the view keeps its content size, so its height reads the same as
    // before.
    if (m_background) {
        m_background->setVisible(false);
    }
}
