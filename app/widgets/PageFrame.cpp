/*
 * Gives a page its top bar and, on request, a list filling the space below. addPageFrame creates
 * the bar first because the list's height depends on it, and returns both parts to the caller. The
 * two button helpers make widgets for the bar's sides; the default back button comes from one of
 * them.
 */
#include "app/widgets/PageFrame.h"

#include "app/common/Globals.h"
#include "app/widgets/TopBar.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UILayoutParameter.h"
#include "engine/ui/UIListView.h"

namespace widgets {
namespace {

constexpr const char* kBackImage = "pub_back.png";
constexpr const char* kBackName = "Back";

// Either sets a fixed position or leaves it to the page's relative layout; in both cases
// STATUS_BAR_HEIGHT stays free above the bar.
void placeBar(TopBar* bar, tess::ui::Layout* page, const PageFrame& frame) {
    if (!frame.barName.empty()) {
        bar->setName(frame.barName);
    }
    if (frame.placement == BarPlacement::PageTop) {
        // Computed once from the page's current height, so the page must have its size before the
        // frame is added. For a page 1000 high, a bar of 90 and a status strip of 20, y is 890.
        bar->setPosition(tess::Vec2(0, page->getContentSize().height - fTopBarHeight - STATUS_BAR_HEIGHT));
        return;
    }
    using tess::ui::RelativeLayoutParameter;
    RelativeLayoutParameter* parameter = RelativeLayoutParameter::create();
    parameter->setAlign(RelativeLayoutParameter::RelativeAlign::PARENT_TOP_CENTER_HORIZONTAL);
    parameter->setMargin(tess::ui::Margin(0, STATUS_BAR_HEIGHT, 0, 0));
    if (!frame.barName.empty()) {
        // Lets other widgets in the relative layout refer to the bar by the same name.
        parameter->setRelativeName(frame.barName);
    }
    bar->setLayoutParameter(parameter);
}

TopBar* addBar(tess::ui::Layout* page, const PageFrame& frame) {
    TopBar* bar = TopBar::createLayout(frame.title);
    if (bar == nullptr) {
        return nullptr;
    }
    placeBar(bar, page, frame);
    page->addChild(bar, frame.barZOrder);
    tess::ui::Widget* left = frame.left;
    // A left widget given by the caller wins over onBack; the back button is made only when there
    // is a callback and no such widget. With neither, the left side stays empty.
    if (left == nullptr && frame.onBack) {
        left = barImageButton(kBackImage, frame.onBack, kBackName);
    }
    if (left != nullptr) {
        bar->addLeftButtion(left, tess::Size(0, 0));
    }
    if (frame.right != nullptr) {
        bar->addRightButtion(frame.right, tess::Size(0, 0));
    }
    return bar;
}

// Takes what the bar and the status strip leave, starting at the page's bottom: 1000 - 90 - 20
// gives a list 890 high, ending where the bar begins.
tess::ui::ListView* addList(tess::ui::Layout* page, float barHeight) {
    tess::ui::ListView* list = tess::ui::ListView::create();
    if (list == nullptr) {
        return nullptr;
    }
    // A list is vertical from the start.
    const tess::Size size = page->getContentSize();
    list->setContentSize(tess::Size(size.width, size.height - barHeight - STATUS_BAR_HEIGHT));
    list->setPosition(tess::Vec2(0, 0));
    page->addChild(list);
    return list;
}

} // namespace

FrameParts addPageFrame(tess::ui::Layout* page, const PageFrame& frame) {
    FrameParts parts;
    if (page == nullptr) {
        return parts;
    }
    parts.bar = addBar(page, frame);
    if (frame.list) {
        // Without a bar the list is still made and grows by the bar's height, but it keeps clear
        // of the status strip.
        parts.list = addList(page, parts.bar != nullptr ? parts.bar->getContentSize().height : 0);
    }
    return parts;
}

tess::ui::Button* barImageButton(const std::string& image, ClickAction onClick, const std::string& name) {
    tess::ui::Button* button = tess::ui::Button::create(image);
    if (button == nullptr) {
        return nullptr;
    }
    if (!name.empty()) {
        button->setName(name);
    }
    button->addClickEventListener(std::move(onClick));
    return button;
}

// The caller chooses the width, while the height is fixed at BUTTON_HIGHT. An empty name leaves
// the button's name unset, as in barImageButton.
tess::ui::Button* barTextButton(const std::string& title, float width, ClickAction onClick, const std::string& name) {
    tess::ui::Button* button = tess::ui::Button::create();
    if (button == nullptr) {
        return nullptr;
    }
    if (!name.empty()) {
        button->setName(name);
    }
    button->setScale9Enabled(true);
    button->setContentSize(tess::Size(width, static_cast<float>(BUTTON_HIGHT)));
    button->setTitleText(title);
    button->setTitleFontName(FONT_Regular);
    button->setTitleFontSize(app_size_large);
    button->addClickEventListener(std::move(onClick));
    return button;
}

} // namespace widgets
