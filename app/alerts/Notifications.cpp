/*
 * Shows the account's notification options as a list of editable rows and sends them back when the
 * user taps Done. Entering the stage requests the options; a successful reply has loadLayout empty
 * the list and build it anew, keeping pointers to the widgets that hold a value. Edits are not
 * copied anywhere: values reads them straight from those widgets when saveConfig runs. The
 * explanation below the "When" row comes and goes with that row's choice, and its parts are found
 * again by their item names.
 */
#include "app/alerts/Notifications.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/account/AccountData.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/BGTextLayout.h"
#include "app/widgets/ItemSelectListStd.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

#include <new>

namespace {

using alerts::text;

// By alerts::kEventKeys.
constexpr int kEventTexts[] = {kTextMotionDetected, kTextSoundDetected, kTextSensorStatusChanged,
                               kTextDeviceStatusChanged, kTextArmStatusChanged};
constexpr float kRowHeight = 80;
constexpr float kSpacerHeight = 15;
constexpr float kDoneWidth = 80;
constexpr unsigned char kLineOpacity = 100;
constexpr unsigned char kHeaderOpacity = 200;
// Counts what loadLayout adds first: the master switch (0), a line (1) and "When" (2). A row added
// above or between these needs this index raised too.
constexpr int kExplanationIndex = 3; // directly below "When" (item 2)
// Names given to the explanation's items so that they can be removed later. An item inserted by
// showExplanation under a name absent from this list would stay behind when the others go.
constexpr const char* kExplanationRows[] = {"push1", "push2", "push3", "push4"};

// A row of an option set: a missing set or key reads as 0.
MYJson::Value optionSet(const std::string& textValue) {
    MYJson::Value set = QelUtils::getJsonFromWire(textValue);
    // Text that does not parse to an object is replaced by an empty one, so the lookups by key in
    // loadLayout can go ahead and give off and 0.
    return set.isObject() ? set : MYJson::Value(MYJson::objectValue);
}

tess::ui::Text* makeText(const std::string& value, float size) {
    tess::ui::Text* label = tess::ui::Text::create(value, FONT_Regular, size);
    if (label != nullptr) {
        label->setTextColor(AppFontColor4B);
    }
    return label;
}

// A row that does not exist counts as off, which lets values run without checking each pointer
// itself.
bool switchOn(const ItemSwitchButtonStd* item) { return item != nullptr && item->getState(); }
const char* trueOrFalse(bool value) { return value ? "true" : "false"; }

} // namespace

Notifications* Notifications::createLayout(tess::Size size) {
    return tess::initAutoreleased(new (std::nothrow) Notifications(), size);
}

bool Notifications::init(tess::Size size) {
    // The background image is added except in mode 1.
    if (!initFrame(size, kTextNotificationsTitle, AccountData::getInstance()->getCurMode() != 1)) {
        return false;
    }
    // The options are asked for and answered under this command, whatever its name suggests; the
    // request in onEnter has to use the same one.
    subscribe(FRAME_CMD_GET_TIMEZONE, FRAME_CMD_RES,
              [this](const netlink::Reply& reply) { onServerFrameEvent(reply); });
    return true;
}

void Notifications::onEnter() {
    AlertsPage::onEnter();
    tess::log("Notifications: asking for the notification options");
    (void)request(FRAME_CMD_GET_TIMEZONE, alerts::optionsRequest(), kCryptoAES);
}

void Notifications::backCallback(tess::Ref* /*sender*/) { GotoMainView(); }

void Notifications::onServerFrameEvent(const netlink::Reply& reply) {
    // The overlay goes down for a failure too, so that it does not cover the message box shown
    // below.
    HideLoading();
    if (reply.ok()) {
        loadLayout(reply.json["push_option"].asString(), reply.json["alert_option"].asString(),
                   reply.json["notification_option"].asString());
    } else {
        showMessageBox(reply.message, "", nullptr);
    }
}

// Every call rebuilds the whole list, so a later successful reply replaces edits that have not
// been saved with the server's values. Items are appended in screen order, apart from the
// explanation, which is inserted at a fixed index.
void Notifications::loadLayout(std::string pushOption, std::string alertOption, std::string notificationOption) {
    if (m_listView == nullptr) {
        return;
    }
    const MYJson::Value push = optionSet(pushOption);
    const MYJson::Value alert = optionSet(alertOption);
    const MYJson::Value notification = optionSet(notificationOption);
    if (m_topBar != nullptr) {
        m_topBar->setRightButtonVisiable(true);
    }
    m_listView->removeAllItems();
    const float width = getContentSize().width;
    const auto onSwitch = [this](tess::Ref* sender) { itemSwitchButtonCallback(sender); };
    auto switchRow = [&](int title, bool state) {
        ItemSwitchButtonStd* row = ItemSwitchButtonStd::createItem(text(title), onSwitch, state, "YES", "NO",
                                                                   "ListView/SwitchButton_BG.png",
                                                                   "ListView/SwitchButton_Btn.png");
        if (row != nullptr) {
            m_listView->pushBackCustomItem(row);
        }
        return row;
    };

    m_activatedItem = switchRow(kTextNotifications, notification["activated"].asBool());
    if (UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(width, 1), AppLineColor, kLineOpacity, UI_MARGIN)) {
        m_listView->pushBackCustomItem(line);
    }
    // The number is the position in the choices below: 0 selects "all the time", 1 "by the
    // system's arm status".
    const int when = notification["when"].asInt();
    m_whenItem = ItemSelectListStd::createItem(
        text(kTextWhen), [this](tess::Ref* sender) { whenCallback(sender); },
        {text(kTextAllTheTime), text(kTextBySystemArmStatus)}, when, true);
    if (m_whenItem != nullptr) {
        m_listView->pushBackCustomItem(m_whenItem);
    }
    // Has to run after the three items above are in the list, because the explanation is inserted
    // at index 3. At this point that is the end of the list, and the interval rows then follow it.
    if (when != 0) {
        showExplanation(true);
    }
    addIntervalRows(notification["interval"].asInt());
    addHeader(kTextPush);
    addSwitchRows(push, m_pushItems);
    addHeader(kTextEmailChannel);
    addSwitchRows(alert, m_alertItems);

    // Done is added only here, once the options are on screen, so there is something to save when
    // it is tapped.
    if (m_topBar != nullptr) {
        m_topBar->addRightButtion(widgets::barTextButton(text(kTextDone), kDoneWidth,
                                                         [this](tess::Ref* sender) { saveConfig(sender); }, "Done"),
                                  tess::Size(0, 0));
    }
    m_listView->requestRefreshView();
    tess::log("Notifications: the options are shown");
}

// Builds the five switches of one set and stores each in items at its key's index, the same index
// values reads it back from. The set holds numbers, not booleans: 0 or a missing key gives off,
// anything else on.
void Notifications::addSwitchRows(const MYJson::Value& set, std::array<ItemSwitchButtonStd*, 5>& items) {
    for (size_t index = 0; index < alerts::kEventKeys.size(); ++index) {
        items[index] = ItemSwitchButtonStd::createItem(
            text(kEventTexts[index]), [this](tess::Ref* sender) { itemSwitchButtonCallback(sender); },
            set[alerts::kEventKeys[index]].asInt() != 0, "YES", "NO", "ListView/SwitchButton_BG.png",
            "ListView/SwitchButton_Btn.png");
        if (items[index] != nullptr) {
            m_listView->pushBackCustomItem(items[index]);
        }
    }
}

void Notifications::addHeader(int textKey) {
    if (BGTextLayout* header = BGTextLayout::create4(tess::Size(WINSIZE.width, kRowHeight), AppButtonColor,
                                                     kHeaderOpacity, text(textKey),
                                                     static_cast<int>(app_size_small), 0)) {
        m_listView->pushBackCustomItem(header);
    }
}

// Adds two list items: a caption, and a row with the current number at the left, the slider in the
// middle and the highest value at the right.
void Notifications::addIntervalRows(int interval) {
    const float width = getContentSize().width;
    if (tess::ui::Layout* caption = UIUtils::createLayout(tess::Size(width, kRowHeight))) {
        if (tess::ui::Text* title = makeText(text(kTextMinimumInterval), app_size_large)) {
            title->setAnchorPoint(tess::Vec2(0, 0.5f));
            title->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), 30));
            caption->addChild(title);
        }
        m_listView->pushBackCustomItem(caption);
    }
    tess::ui::Layout* row = UIUtils::createLayout(tess::Size(width, kRowHeight));
    if (row == nullptr) {
        return;
    }
    m_intervalText = makeText(QelUtils::itoa(interval, 0), app_size_large - 2);
    if (m_intervalText != nullptr) {
        m_intervalText->setAnchorPoint(tess::Vec2(0, 0.5f));
        m_intervalText->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), 40));
        row->addChild(m_intervalText);
    }
    m_intervalSlider = tess::ui::Slider::create();
    if (m_intervalSlider != nullptr) {
        m_intervalSlider->loadBarTexture("video-slider-track-icon.png");
        m_intervalSlider->loadSlidBallTextures("video-setting-potentiometer-icon.png",
                                               "video-setting-potentiometer-icon.png", "");
        m_intervalSlider->loadProgressBarTexture("pub_bu_white1.png");
        m_intervalSlider->setScale9Enabled(true);
        m_intervalSlider->setName(kSliderName);
        m_intervalSlider->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        // Centred on the row, this width leaves three margins free at each side for the two
        // numbers: with a page 1000 wide and a margin of 20 the bar is 880 long and runs from 60
        // to 940.
        m_intervalSlider->setContentSize(tess::Size(width - 6.0f * UI_MARGIN, 4));
        // Changes and clicks come through separate listeners; both end in actionCallback, so the
        // number follows the slider either way.
        m_intervalSlider->addEventListener(
            [this](tess::Ref* sender, tess::ui::Slider::EventType type) { actionChangeCallback(sender, type); });
        m_intervalSlider->addClickEventListener([this](tess::Ref* sender) { actionCallback(sender); });
        // With the maximum set to kMaxInterval the slider's "percent" is the interval itself, and
        // neither actionCallback nor values has to convert it. The maximum comes first, so that
        // the interval is placed on that scale.
        m_intervalSlider->setMaxPercent(kMaxInterval);
        m_intervalSlider->setPercent(interval);
        m_intervalSlider->setPosition(tess::Vec2(width * 0.5f, 40));
        row->addChild(m_intervalSlider);
    }
    if (tess::ui::Text* most = makeText(QelUtils::itoa(kMaxInterval, 0), app_size_large - 2)) {
        most->setAnchorPoint(tess::Vec2(1, 0.5f));
        most->setPosition(tess::Vec2(width - static_cast<float>(UI_MARGIN), 40));
        row->addChild(most);
    }
    if (UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(width, 1), AppLineColor, kLineOpacity, UI_MARGIN)) {
        line->setPosition(tess::Vec2(0, 0));
        row->addChild(line);
    }
    m_listView->pushBackCustomItem(row);
}

void Notifications::whenCallback(tess::Ref* sender) {
    auto* row = dynamic_cast<ItemSelectListStd*>(sender);
    if (row == nullptr) {
        return;
    }
    // The state is the position of the chosen entry, so any choice other than the first shows the
    // explanation.
    showExplanation(row->getState() != 0);
}

// Can be called repeatedly with the same value: hiding skips names it does not find, and showing
// stops when the text is already there. Both loadLayout and whenCallback rely on this and do not
// track whether the rows are present.
void Notifications::showExplanation(bool shown) {
    if (m_listView == nullptr) {
        return;
    }
    if (!shown) {
        // The search starts over for each name, because a removal shifts the items behind it. The
        // break leaves the inner loop at once, as the index now points at a different item.
        for (const char* name : kExplanationRows) {
            for (ssize_t index = 0; index < static_cast<ssize_t>(m_listView->getItems().size()); ++index) {
                if (m_listView->getItems().at(index)->getName() == name) {
                    m_listView->removeItem(index);
                    break;
                }
            }
        }
        m_listView->requestRefreshView();
        return;
    }
    // The text item stands for the whole group; without this test a second call would insert the
    // four rows again.
    for (tess::ui::Widget* item : m_listView->getItems()) {
        if (item->getName() == "push2") {
            return; // already shown
        }
    }
    // Inserted as push1, push4, push2, push3, they read from the top push3, push2, push4, push1:
    // space, text, space, line. A new part therefore goes into the code at the mirrored place.
    const float width = m_listView->getContentSize().width;
    // Each goes in at the same index, so they stand in reverse order.
    if (UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(width, 1), AppLineColor, kLineOpacity, UI_MARGIN)) {
        line->setName("push1");
        m_listView->insertCustomItem(line, kExplanationIndex);
    }
    if (tess::ui::Layout* space = UIUtils::createLayout(tess::Size(width, kSpacerHeight))) {
        space->setName("push4");
        m_listView->insertCustomItem(space, kExplanationIndex);
    }
    if (UITemplateLayout* explanation = UITemplateLayout::create()) {
        explanation->loadLeftLayout5(tess::Size(width, app_size_small), text(kTextNotificationRules), 0);
        explanation->setName("push2");
        m_listView->insertCustomItem(explanation, kExplanationIndex);
    }
    if (tess::ui::Layout* space = UIUtils::createLayout(tess::Size(width, kSpacerHeight))) {
        space->setName("push3");
        m_listView->insertCustomItem(space, kExplanationIndex);
    }
    m_listView->requestRefreshView();
}

void Notifications::actionChangeCallback(tess::Ref* sender, tess::ui::Slider::EventType /*type*/) { actionCallback(sender); }

// Only refreshes the number beside the slider; the interval that gets saved is read from the
// slider itself.
void Notifications::actionCallback(tess::Ref* sender) {
    auto* slider = dynamic_cast<tess::ui::Slider*>(sender);
    if (slider == nullptr || m_intervalText == nullptr) {
        return;
    }
    m_intervalText->setString(QelUtils::itoa(slider->getPercent(), 0));
}

// Takes a snapshot of the widgets as they stand now. A missing "When" row or slider gives 0, in
// the same way as a missing switch gives off.
alerts::NotificationValues Notifications::values() const {
    alerts::NotificationValues values;
    values.activated = switchOn(m_activatedItem);
    values.when = m_whenItem != nullptr ? m_whenItem->getState() : 0;
    values.interval = m_intervalSlider != nullptr ? m_intervalSlider->getPercent() : 0;
    for (size_t index = 0; index < alerts::kEventKeys.size(); ++index) {
        values.push[index] = switchOn(m_pushItems[index]);
        values.alert[index] = switchOn(m_alertItems[index]);
    }
    return values;
}

void Notifications::saveConfig(tess::Ref* /*sender*/) {
    // Keeps a page that has no rows from saving the defaults of values, all off and 0, over the
    // account's options.
    if (hasRows()) {
        // Read once, so that the logged values and the saved ones are the same.
        const alerts::NotificationValues now = values();
        tess::log("notificationOption.activated:%s", trueOrFalse(now.activated));
        tess::log("notificationOption.when:%d", now.when);
        tess::log("notificationOption.interval:%d", now.interval);
        // The sound switches log as "audio".
        const char* logNames[] = {"motion", "audio", "sensor", "device", "arm"};
        for (size_t index = 0; index < alerts::kEventKeys.size(); ++index) {
            tess::log("pushOption.%s:%s", logNames[index], trueOrFalse(now.push[index]));
        }
        for (size_t index = 0; index < alerts::kEventKeys.size(); ++index) {
            tess::log("alertOption.%s:%s", logNames[index], trueOrFalse(now.alert[index]));
        }
        tess::log("Notifications: saving the notification options");
        (void)netlink::session().queueFrame(FRAME_CMD_SET_TIMEZONE, FRAME_CMD_REQ, alerts::saveRequest(now),
                                            kCryptoAES, netlink::kServerAddress);
    }
    // The page is left whether or not anything was queued, and without waiting for an answer to
    // the save.
    GotoMainView();
}
