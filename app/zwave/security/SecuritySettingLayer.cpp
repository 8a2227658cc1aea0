#include "app/zwave/security/SecuritySettingLayer.h"

#include "app/common/Globals.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/BGTextLayout.h"
#include "app/widgets/ItemButtonStd.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/zwave/ZWavePages.h"
#include "app/zwave/security/SecurityData.h"
#include "app/zwave/security/SecurityKeyBoard.h"
#include "engine/2d/ActionInstant.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

#include <algorithm>

namespace {

constexpr float kBandHeight = 80;
constexpr unsigned char kBandOpacity = 200;
constexpr float kTimeRowHeight = 100;
constexpr unsigned char kLineOpacity = 100;
constexpr float kDoneWidth = 80;
constexpr int kTopBarZ = 10; // above the keypad, so back still closes it
constexpr int kKeyBoardZ = 5;
constexpr unsigned char kKeyBoardShade = 160;

std::string text(int key) { return Language::GetShowStringByKey(key); }

// A whole number of the record: 32-bit or 0 (see readSettings).
int readWhole(const MYJson::Value& record, const char* key) {
    const MYJson::Value& member = record[key];
    if (member.isBool()) {
        return member.asBool() ? 1 : 0;
    }
    if (!member.isNumeric()) {
        return 0;
    }
    const double value = member.asDouble();
    if (!(value > static_cast<double>(MYJson::Value::minInt) - 1 && value < static_cast<double>(MYJson::Value::maxInt) + 1)) {
        return 0;
    }
    return member.asInt();
}

int clampDelay(int value) { return std::clamp(value, 0, SecuritySettingLayer::kMaxDelay); }

} // namespace

SecuritySettingLayer::DelaySettings SecuritySettingLayer::readSettings(const std::string& settingsText) {
    const MYJson::Value record = QelUtils::getJsonFromWire(settingsText);
    DelaySettings read;
    if (!record.isObject()) {
        return read;
    }
    read.exitDelay = readWhole(record, "exitDelay");
    read.exitDelayTime = readWhole(record, "exitDelayTime");
    read.entryDelay = readWhole(record, "entryDelay");
    read.entryDelayTime = readWhole(record, "entryDelayTime");
    return read;
}

std::string SecuritySettingLayer::saveRequest(const DelaySettings& settings) {
    MYJson::Value record(MYJson::objectValue);
    record["exitDelay"] = settings.exitDelay != 0 ? 1 : 0;
    record["exitDelayTime"] = clampDelay(settings.exitDelayTime);
    record["entryDelay"] = settings.entryDelay != 0 ? 1 : 0;
    record["entryDelayTime"] = clampDelay(settings.entryDelayTime);
    const char* regId = Utils::getRegId();
    tokenOfDevice = regId != nullptr ? regId : "";
    MYJson::Value request(MYJson::objectValue);
    request["parameters"] = QelUtils::getFastString(record);
    request["deviceType"] = pushType;
    request["pushToken"] = tokenOfDevice;
    if (!pushTokenVoip.empty()) {
        request["pushTokenVoip"] = pushTokenVoip;
    }
    return QelUtils::getFastString(request);
}

SecuritySettingLayer* SecuritySettingLayer::createLayout(tess::Size size) {
    return tess::initAutoreleased(new (std::nothrow) SecuritySettingLayer(), size);
}

bool SecuritySettingLayer::init(tess::Size size) {
    if (!BaseLayout::init()) {
        return false;
    }
    m_topBar = nullptr;
    m_pExitDelaySwitch = nullptr;
    m_pEntryDelaySwitch = nullptr;
    setContentSize(size);
    widgets::PageFrame frame(text(kTextSecuritySettingsTitle), backToCallback());
    frame.barZOrder = kTopBarZ;
    frame.list = true;
    m_pListView = addPageFrame(frame).list;
    return true;
}

void SecuritySettingLayer::onEnter() {
    BaseLayout::onEnter();
    tess::log("SecuritySettingLayer: shown, asking for the delays");
    MYJson::Value request(MYJson::objectValue);
    request["parameters"] = true;
    // 53 is also the time-zone request of the settings page: the answer
    // handed to this ask is this page's own.
    (void)ask(FRAME_CMD_GET_TIMEZONE, QelUtils::getFastString(request), [this](const netlink::Reply& reply) {
        if (reply.ok()) {
            const MYJson::Value& settings = reply.json["parameters"];
            loadLayout(settings.isString() ? settings.asString() : std::string());
        } else {
            showMessageBox(reply.message, "", nullptr);
        }
    }, AskStyle::loading());
}

void SecuritySettingLayer::loadLayout(const std::string& settings) {
    if (m_pExitDelaySwitch != nullptr) {
        return; // built once
    }
    loadParameters(settings);
    if (m_topBar == nullptr) {
        return;
    }
    if (tess::ui::Button* done = tess::ui::Button::create()) {
        done->setName("Done");
        done->setScale9Enabled(true);
        done->setContentSize(tess::Size(kDoneWidth, BUTTON_HIGHT));
        done->setTitleFontSize(app_size_large);
        done->setTitleFontName(FONT_Regular);
        done->setTitleText(text(kTextDone));
        done->addClickEventListener([this](tess::Ref* sender) { saveConfig(sender); });
        m_topBar->addRightButtion(done, tess::Size(0, 0));
    }
}

void SecuritySettingLayer::loadParameters(const std::string& settings) {
    if (m_pListView == nullptr) {
        return;
    }
    const DelaySettings read = readSettings(settings);
    tess::log("SecuritySettingLayer: delays read (exit %s %d, entry %s %d)", read.exitDelay != 0 ? "on" : "off",
              read.exitDelayTime, read.entryDelay != 0 ? "on" : "off", read.entryDelayTime);
    const float width = WINSIZE.width;
    auto addSwitch = [this](int title, int on) {
        ItemSwitchButtonStd* row = ItemSwitchButtonStd::createItem(
            text(title), [](tess::Ref*) {}, on != 0, "YES", "NO", "ListView/SwitchButton_BG.png",
            "ListView/SwitchButton_Btn.png");
        if (row != nullptr) {
            m_pListView->pushBackCustomItem(row);
        }
        return row;
    };
    auto addBand = [this, width](int title) {
        if (BGTextLayout* band = BGTextLayout::create5(tess::Size(width, kBandHeight), AppButtonColor, kBandOpacity,
                                                       text(title), static_cast<int>(app_size_large), 0)) {
            m_pListView->pushBackCustomItem(band);
        }
    };
    m_pExitDelaySwitch = addSwitch(kTextExitDelaySetting, read.exitDelay);
    addBand(kTextExitDelayTime);
    addDelayTimeRow("ExitDelay", read.exitDelayTime, &m_pExitDelaySlider, &m_pExitDelayText);
    m_pEntryDelaySwitch = addSwitch(kTextEntryDelaySetting, read.entryDelay);
    addBand(kTextEntryDelayTime);
    addDelayTimeRow("EntryDelay", read.entryDelayTime, &m_pEntryDelaySlider, &m_pEntryDelayText);
    m_pPinRow = ItemButtonStd::createItem([this](tess::Ref*) { showPinKeyBoard(); }, text(kTextSecurityPin), "");
    if (m_pPinRow != nullptr) {
        m_pPinRow->setName("Security PIN");
        m_pListView->pushBackCustomItem(m_pPinRow);
    }
    m_pListView->refreshView();
}

void SecuritySettingLayer::addDelayTimeRow(const char* sliderName, int value, tess::ui::Slider** slider,
                                           tess::ui::Text** shown) {
    const float width = WINSIZE.width;
    const float middle = kTimeRowHeight / 2;
    tess::ui::Layout* row = tess::ui::Layout::create();
    if (row == nullptr) {
        return;
    }
    row->setContentSize(tess::Size(width, kTimeRowHeight));
    *shown = tess::ui::Text::create(QelUtils::itoa(value, 0), FONT_Regular, app_size_large - 2);
    if (*shown != nullptr) {
        (*shown)->setTextColor(AppFontColor4B);
        (*shown)->setAnchorPoint(tess::Vec2(0, 0.5f));
        (*shown)->setPosition(tess::Vec2(UI_MARGIN, middle));
        row->addChild(*shown);
    }
    *slider = tess::ui::Slider::create();
    if (*slider != nullptr) {
        tess::ui::Slider* made = *slider;
        made->loadBarTexture("video-slider-track-icon.png");
        made->loadSlidBallTextures("video-setting-potentiometer-icon.png", "video-setting-potentiometer-icon.png", "");
        made->loadProgressBarTexture("pub_bu_white1.png");
        made->setName(sliderName);
        made->setScale9Enabled(true);
        made->setContentSize(tess::Size(width - 6 * UI_MARGIN, 4));
        made->addEventListener([this](tess::Ref* sender, tess::ui::Slider::EventType type) {
            actionChangeCallback(sender, type);
        });
        made->addClickEventListener([this](tess::Ref* sender) { actionCallback(sender); });
        made->setMaxPercent(kMaxDelay);
        made->setPercent(value);
        made->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        made->setPosition(tess::Vec2(width / 2, middle));
        row->addChild(made);
    }
    if (tess::ui::Text* most = tess::ui::Text::create(QelUtils::itoa(kMaxDelay, 0), FONT_Regular, app_size_large - 2)) {
        most->setTextColor(AppFontColor4B);
        most->setAnchorPoint(tess::Vec2(1, 0.5f));
        most->setPosition(tess::Vec2(width - UI_MARGIN, middle));
        row->addChild(most);
    }
    if (UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(width, 1), AppLineColor, kLineOpacity, UI_MARGIN)) {
        row->addChild(line);
    }
    m_pListView->pushBackCustomItem(row);
}

void SecuritySettingLayer::actionChangeCallback(tess::Ref* sender, tess::ui::Slider::EventType) {
    actionCallback(sender);
}

void SecuritySettingLayer::actionCallback(tess::Ref* sender) {
    auto* slider = dynamic_cast<tess::ui::Slider*>(sender);
    if (slider == nullptr) {
        return;
    }
    tess::ui::Text* shown = slider->getName() == "EntryDelay" ? m_pEntryDelayText : m_pExitDelayText;
    if (shown != nullptr) {
        shown->setString(QelUtils::itoa(slider->getPercent(), 0));
    }
}

void SecuritySettingLayer::saveConfig(tess::Ref*) {
    if (m_pExitDelaySwitch != nullptr && m_pEntryDelaySwitch != nullptr && m_pExitDelaySlider != nullptr &&
        m_pEntryDelaySlider != nullptr) {
        DelaySettings settings;
        settings.exitDelay = m_pExitDelaySwitch->getState() ? 1 : 0;
        settings.exitDelayTime = m_pExitDelaySlider->getPercent();
        settings.entryDelay = m_pEntryDelaySwitch->getState() ? 1 : 0;
        settings.entryDelayTime = m_pEntryDelaySlider->getPercent();
        // The save awaits no answer, and one the link cannot take is not
        // told either: Done leaves for the security screen all the same.
        const bool sent = netlink::session().sendFrame(FRAME_CMD_SET_TIMEZONE, FRAME_CMD_REQ, saveRequest(settings),
                                                       kCryptoAES, netlink::kServerAddress);
        tess::log("SecuritySettingLayer: delays %s", sent ? "sent" : "not sent, the link is down");
    }
    leave();
}

void SecuritySettingLayer::backCallback(tess::Ref*) {
    if (m_pKeyBoard != nullptr) {
        hidePinKeyBoard();
        return;
    }
    leave();
}

void SecuritySettingLayer::leave() {
    LoadMiddlePart(zwave::pages::security(WINSIZE), "SecurityLayer", "Security", true);
}

void SecuritySettingLayer::showPinKeyBoard() {
    if (m_pKeyBoard != nullptr) {
        return;
    }
    const tess::Size size = getContentSize();
    const float barHeight = m_topBar != nullptr ? m_topBar->getContentSize().height : 0;
    m_pendingPin.clear();
    m_pKeyBoard = KeyBoard::create(tess::Size(size.width, size.height - barHeight - STATUS_BAR_HEIGHT),
                                   [this](const std::string& pin) { pinTyped(pin); });
    if (m_pKeyBoard == nullptr) {
        return;
    }
    m_pKeyBoard->setName(kKeyBoardName);
    m_pKeyBoard->setBackGroundColorType(tess::ui::Layout::BackGroundColorType::SOLID);
    m_pKeyBoard->setBackGroundColor(tess::Color3B::BLACK);
    m_pKeyBoard->setBackGroundColorOpacity(kKeyBoardShade);
    addChild(m_pKeyBoard, kKeyBoardZ);
    m_pKeyBoard->registerEvent();
    tess::log("SecuritySettingLayer: PIN keypad shown");
}

void SecuritySettingLayer::pinTyped(const std::string& pin) {
    // A PIN mistyped once, unseen behind its stars, would lock the user out
    // of arming and disarming: it is taken only when typed twice alike.
    if (m_pKeyBoard != nullptr) {
        m_pKeyBoard->clearAllPin();
    }
    if (m_pendingPin.empty()) {
        m_pendingPin = pin;
        tess::log("SecuritySettingLayer: the new PIN waits for its confirmation");
        showMessageBox(text(kTextEnterNewPinAgain), "", nullptr);
        return;
    }
    const bool same = pin == m_pendingPin;
    m_pendingPin.clear();
    if (!same) {
        tess::log("SecuritySettingLayer: the two PINs differ; nothing changed");
        showMessageBox(text(kTextPinsDiffer), "", nullptr);
        return;
    }
    if (SecurityData::setDefaultPin(pin)) {
        hidePinKeyBoard();
        showMessageBox(text(kTextOperationSuccessful), "", nullptr);
    }
}

void SecuritySettingLayer::hidePinKeyBoard() {
    m_pendingPin.clear();
    if (m_pKeyBoard == nullptr) {
        return;
    }
    // The keypad may be inside its own key's handler: it goes after it.
    KeyBoard* keyBoard = m_pKeyBoard;
    m_pKeyBoard = nullptr;
    keyBoard->removeEvent();
    keyBoard->setVisible(false);
    keyBoard->runAction(tess::RemoveSelf::create());
}
