#include "app/zwave/security/SecurityLayer.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/MenuLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/TopBar.h"
#include "app/zwave/ZWavePages.h"
#include "app/zwave/security/SecurityData.h"
#include "app/zwave/security/SecurityItem.h"
#include "app/zwave/security/SecuritySettingLayer.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"


namespace {

constexpr float kTileSide = 220;
constexpr const char* kMenuClosedName = "hide";

// What the page shows for a status name. Text 0: the fixed English word.
struct View {
    const char* status;
    int title;
    const char* name; // the first tile's node name, which the tap handler reads
    int text;
    const char* fixedText;
    const char* icon;
    enum Animation { None, ExitAway, ExitStay, Blink } animation;
};

constexpr View kViews[] = {
    {"disarmed", kTextDisarmedCaps, "Arm Stay", kTextArmStay, nullptr, "icon-stay-white.png", View::None},
    {"armed_stay", kTextArmedStayCaps, "Armed Stay", kTextArmedStay, nullptr, "icon-stay-white.png", View::None},
    {"armed_away", kTextArmedAwayCaps, "Armed Away", kTextArmedAway, nullptr, "icon-away-white.png", View::None},
    {"exit_delay_stay", kTextExitDelayCaps, "Exit Delay", kTextExitDelayState,
      nullptr, "icon-exit-delay-white.png", View::ExitStay},
    {"exit_delay_away", kTextExitDelayCaps, "Exit Delay", kTextExitDelayState,
      nullptr, "icon-exit-delay-white.png", View::ExitAway},
    {"entry_delay", kTextEntryDelayCaps, "Entry Delay", kTextEntryDelayState,
      nullptr, "icon-entry-alarm.png", View::Blink},
    {"alarm", 0, "Alarm", 0, "Alarm", "icon-alarm-white.png", View::Blink},
};

std::string text(int key) { return Language::GetShowStringByKey(key); }

account::SecurityDataLink* securityState() { return AccountData::getInstance()->getSecurityData(); }

// The page's requests wait for the panel's answer (the alarm overlay's
// disarm, through the link alone, does not).
void sendMode(const char* mode) {
    account::SecurityDataLink* security = securityState();
    if (auto* state = dynamic_cast<SecurityData*>(security)) {
        state->sendAwaitingAnswer(mode);
    } else if (security != nullptr) {
        security->sendFrameByMappings(mode);
    }
}

void askThenDisarm(int question) {
    showOKCancelBox(
        text(question), "", nullptr, [](tess::Ref*, PopListView::ButtonType) { sendMode("disarm"); }, nullptr);
}

} // namespace

SecurityLayer* SecurityLayer::createLayout(tess::Size size) {
    return tess::initAutoreleased(new (std::nothrow) SecurityLayer(), size);
}

tess::Node* zwave::pages::security(const tess::Size& size) { return SecurityLayer::createLayout(size); }

bool SecurityLayer::init(tess::Size size) {
    if (!BaseLayout::init()) {
        return false;
    }
    setContentSize(size);
    widgets::PageFrame frame(text(kTextDisarmedCaps));
    frame.left = widgets::barImageButton("toolBar_menu.png", [this](tess::Ref* sender) { menuCallback(sender); },
                                         kMenuClosedName);
    frame.right = widgets::barImageButton("video-setting-icon.png",
                                          [this](tess::Ref* sender) { settingCallback(sender); }, "setting");
    (void)addPageFrame(frame);
    loadLayer();
    return true;
}

void SecurityLayer::loadLayer() {
    const tess::Size size = getContentSize();
    auto makeTile = [this](const char* icon, const std::string& label, tess::Vec2 centre) {
        SecurityItem* tile =
            SecurityItem::createLayout(tess::Size(kTileSide, kTileSide), tess::Color3B::BLACK, icon, label, "");
        if (tile != nullptr) {
            tile->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
            tile->setPosition(centre);
            tile->setTouchEnabled(true);
            tile->addClickEventListener([this](tess::Ref* sender) { buttonCallback(sender); });
            addChild(tile);
        }
        return tile;
    };
    m_firstItem = makeTile("icon-stay-white.png", "Arm Stay", tess::Vec2(0.5f * size.width, 0.66f * size.height));
    m_secondItem =
        makeTile("icon-away-white.png", "Arm Away", tess::Vec2(0.5f * size.width + 1, 0.4f * size.height));
    updateState();
}

void SecurityLayer::onEnter() {
    BaseLayout::onEnter();
    account::SecurityDataLink* security = securityState();
    tess::log("SecurityLayer: shown (%s)", security != nullptr ? security->getAlermStatus().c_str() : "no state");
}

void SecurityLayer::updateState() {
    account::SecurityDataLink* security = securityState();
    if (security == nullptr) {
        return;
    }
    const std::string status = security->getAlermStatus();
    if (m_firstItem != nullptr) {
        m_firstItem->hideExitDelay();
        m_firstItem->hideEntryDelay();
    }
    const View* view = nullptr;
    for (const View& candidate : kViews) {
        if (status == candidate.status) {
            view = &candidate;
            break;
        }
    }
    if (view == nullptr) {
        return;
    }
    if (m_firstItem != nullptr) {
        if (m_firstItem->isVisible() && m_firstItem->getName() != view->name) {
            m_firstItem->markAppeared(); // shown again, it appears by itself
        }
        m_firstItem->setVisible(true);
        m_firstItem->setName(view->name);
        m_firstItem->updateText1(view->fixedText != nullptr ? view->fixedText : text(view->text));
        m_firstItem->updateIcon(view->icon);
        switch (view->animation) {
        case View::ExitAway:
            m_firstItem->showExitDelay(true);
            break;
        case View::ExitStay:
            m_firstItem->showExitDelay(false);
            break;
        case View::Blink:
            m_firstItem->showEntryDelay();
            break;
        case View::None:
            break;
        }
    }
    if (m_secondItem != nullptr) {
        const bool disarmed = status == "disarmed";
        m_secondItem->setVisible(disarmed);
        if (disarmed) {
            m_secondItem->setName("Arm Away");
            m_secondItem->updateText1(text(kTextArmAway));
            m_secondItem->updateIcon("icon-away-white.png");
        }
    }
    if (m_topBar != nullptr) {
        m_topBar->setTitle(view->title != 0 ? text(view->title) : "ALARM");
    }
    tess::log("SecurityLayer: shows %s", status.c_str());
}

void SecurityLayer::buttonCallback(tess::Ref* sender) {
    auto* tile = dynamic_cast<SecurityItem*>(sender);
    if (tile == nullptr || securityState() == nullptr) {
        return;
    }
    const std::string name = tile->getName();
    if (name == "Arm Stay") {
        sendMode("arm_stay");
    } else if (name == "Arm Away") {
        sendMode("arm_away");
    } else if (name == "Armed Stay" || name == "Armed Away") {
        askThenDisarm(kTextSureToDisarm);
    } else if (name == "Entry Delay" || name == "Exit Delay") {
        sendMode("disarm");
    } else if (name == "Alarm") {
        askThenDisarm(kTextSureToDisarmNoSiren);
    }
}

void SecurityLayer::menuCallback(tess::Ref* sender) { toggleSideMenu(dynamic_cast<tess::Node*>(sender)); }

void SecurityLayer::settingCallback(tess::Ref*) {
    LoadMiddlePart(SecuritySettingLayer::createLayout(WINSIZE), "SecuritySettingLayer", "SecuritySettingLayer", true);
}

void SecurityLayer::backCallback(tess::Ref*) {
    BaseSceneControl* control = GlobalMethod::getInstance()->getBaseSceneControl();
    if (control == nullptr || !control->getShowMenu()) {
        GotoMainView();
        return;
    }
    if (m_topBar != nullptr && m_topBar->getLeftButton() != nullptr) {
        m_topBar->getLeftButton()->setName(kMenuClosedName);
    }
    HideLeftPart();
    ResetMiddlePart();
}
