/*
 * Gives the scene and trigger screens their shared steps: sending a request, judging its reply,
 * and building title bars, buttons, rows and pick lists. A request goes out through sendRequest,
 * and the screen later hands the answering frame to readReply. The rows of editRow pair with
 * rowTagOf, which finds the tapped row through the button's parent. Pick lists hang on the running
 * scene under a name, and that name is the only handle removePickLists needs to take them down
 * again.
 */
#include "app/zwave/SceneScreens.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UITemplateLayout.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

namespace scenes {

namespace {

constexpr int kDoneText = 16;
constexpr float kDoneWidth = 80;
constexpr uint8_t kLineOpacity = 100;
// Both shares mark a button's right edge, because the buttons are anchored at their middle right.
// On a row 400 wide the settings button ends at 320 and the delete button at 360.
constexpr float kSettingsAt = 0.8f; // of the row's width
constexpr float kDeleteAt = 0.9f;

} // namespace

std::string text(int key) { return Language::GetShowStringByKey(key); }

// True means only that the frame was queued; the answer arrives separately. The loading layer goes
// up just in that case, and with the link down the user gets a message box instead, so a caller
// need not report the refusal itself.
bool sendRequest(const char* screen, uint8_t cmd, const std::string& payload) {
    const bool queued =
        netlink::session().queueFrameIfLinked(cmd, FRAME_CMD_REQ, payload, kCryptoAES, netlink::kServerAddress);
    if (queued) {
        tess::log("%s: sends %d %s", screen, cmd, payload.c_str());
        ShowLoading(false, true, kBusySeconds);
    } else {
        tess::log("%s: request %d refused, the link is down", screen, cmd);
        showBox(kCannotConnectText);
    }
    return queued;
}

// The checks run from left to right, so "status" is looked up only in an object and read only when
// present. A body such as {"status":0} gives ok false but is still returned for the caller to
// inspect.
Reply readReply(const EventCustonServerFrame& frame) {
    Reply reply;
    reply.body = QelUtils::getJsonFromString(frame.getPayload());
    reply.ok = reply.body.isObject() && reply.body.isMember("status") && reply.body["status"].asInt() == 1;
    return reply;
}

void showBox(int key, const std::function<void(tess::Ref*)>& closed) { showMessageBox(text(key), "", closed); }

TopBar* addTitleBar(tess::ui::Layout* page, int titleKey, const std::function<void(tess::Ref*)>& onBack) {
    TopBar* bar = TopBar::createLayout(text(titleKey));
    if (bar == nullptr) {
        return nullptr;
    }
    // Measured from the page's bottom, so the page must have its final size before this call. With
    // a height of 800, a bar of 50 and a status bar of 20, the bar sits at 730.
    bar->setPosition(tess::Vec2(0, page->getContentSize().height - fTopBarHeight - STATUS_BAR_HEIGHT));
    page->addChild(bar);
    // A missing back picture costs only the button; the bar is still returned.
    if (tess::ui::Widget* back = imageButton("pub_back.png", onBack)) {
        bar->addLeftButtion(back, tess::Size(0, 0));
    }
    return bar;
}

tess::ui::Widget* imageButton(const std::string& image, const std::function<void(tess::Ref*)>& onClick) {
    tess::ui::Button* button = tess::ui::Button::create(image, "", "");
    if (button != nullptr) {
        button->addClickEventListener(onClick);
    }
    return button;
}

tess::ui::Widget* doneButton(const std::function<void(tess::Ref*)>& onClick) {
    tess::ui::Button* done = tess::ui::Button::create();
    if (done == nullptr) {
        return nullptr;
    }
    // Nine-patch scaling is switched on before the size is set, so that the button takes the given
    // size and not that of a picture.
    done->setScale9Enabled(true);
    done->setAnchorPoint(tess::Vec2(0, 0.5f));
    done->setContentSize(tess::Size(kDoneWidth, static_cast<float>(BUTTON_HIGHT)));
    done->setTitleText(text(kDoneText));
    done->setTitleFontName(FONT_Regular);
    done->setTitleFontSize(app_size_large);
    done->addClickEventListener(onClick);
    return done;
}

// The row comes back without a tag. The caller sets one that identifies the item, since both click
// handlers get the button and rowTagOf reads the tag from its parent.
tess::ui::Layout* editRow(float width, const std::string& name, const std::function<void(tess::Ref*)>& onEdit,
                          const std::function<void(tess::Ref*)>& onDelete) {
    tess::ui::Layout* row = tess::ui::Layout::create();
    if (row == nullptr) {
        return nullptr;
    }
    row->setContentSize(tess::Size(width, kRowHeight));
    if (tess::ui::Text* label = tess::ui::Text::create(name, FONT_Regular, app_size_large)) {
        label->setTextColor(AppFontColor4B);
        label->setAnchorPoint(tess::Vec2(0, 0.5f));
        label->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), kRowHeight / 2));
        row->addChild(label);
    }
    if (tess::ui::Widget* edit = imageButton("zwave_device_bt_settings.png", onEdit)) {
        edit->setName("edit");
        edit->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE_RIGHT);
        edit->setPosition(tess::Vec2(width * kSettingsAt, kRowHeight / 2));
        row->addChild(edit);
    }
    if (tess::ui::Widget* remove = imageButton("zwave_device_bt_delete.png", onDelete)) {
        remove->setName("delete");
        remove->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE_RIGHT);
        remove->setPosition(tess::Vec2(width * kDeleteAt, kRowHeight / 2));
        row->addChild(remove);
    }
    if (UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(width, 1), AppLineColor, kLineOpacity,
                                                              UI_MARGIN)) {
        row->addChild(line);
    }
    return row;
}

// Works only for a direct child of the tagged row, and leaves *tag untouched when it returns
// false. The tag is converted to unsigned, so -1 comes out as 4294967295.
bool rowTagOf(tess::Ref* sender, uint32_t* tag) {
    auto* node = dynamic_cast<tess::Node*>(sender);
    if (node == nullptr || node->getParent() == nullptr) {
        return false;
    }
    *tag = static_cast<uint32_t>(node->getParent()->getTag());
    return true;
}

void showPickList(PopListView* list, const char* name) {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    if (list == nullptr || scene == nullptr) {
        return;
    }
    list->refreshLayout();
    // The scene holds the list, not the page that opened it, so replacing the page does not by
    // itself remove the list.
    scene->addChild(list, kPickListZOrder, name);
}

void removePickLists(const char* name) {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return;
    }
    // Several lists may carry the same name. Each pass detaches the one found, so the search ends
    // once none is left.
    while (tess::Node* list = scene->getChildByName(name)) {
        list->removeFromParent();
    }
}

} // namespace scenes
