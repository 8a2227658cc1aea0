/*
 * Puts one controller's settings on the screen and turns taps into calls on its flow object, which
 * decides what happens next. Entering starts the flow's check; a good answer comes back through
 * the view methods and fills the list with rows. A tap is dispatched by the row's name, either to
 * another page, to a flow command or to the password form. The form, and later the count-down
 * page, each empty the same list and build themselves in it. The widget pointers shared by these
 * steps are therefore cleared at each rebuild, and the methods that use them test for null.
 */
#include "app/zwave/controllers/ZWaveControllerSettings.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/BottomButton.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UIEditInfoCellLayout.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "app/zwave/ZWavePages.h"
#include "app/zwave/devices/ZWaveAddDevice.h"
#include "app/zwave/devices/ZWaveRemoveDevice.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/UIButton.h"

#include <string>

namespace {

constexpr const char* kDiscoveryLabel = "Discovery";
constexpr const char* kResettingMessage = "Zwave Controller is resetting.\nYou can choose to wait or skip.\n\n";
constexpr const char* kSkipTitle = "skip";
constexpr const char* kCountdownName = "TimeOutText";
constexpr const char* kSkipName = "NextButton";

// A share, so the gap follows the screen: a content height of 1000 gives a spacer of 100 above the
// password field.
constexpr float kFormTopShare = 0.1f; // of the screen's height
constexpr float kFormGap = 20;
constexpr float kMessageHeight = 200;
constexpr float kSkipWidth = 200;
constexpr float kCountdownFontShrink = 4;
constexpr float kMessageFontGrow = 2;

struct ActionRow {
    const char* name;
    int text; // 0: the name itself, in every language
};

// The order here is the order on the screen. A row added here also needs a branch in
// buttonCallback, or its tap ends in the error log.
constexpr ActionRow kRows[] = {
    {ZWaveControllerSettings::kRowAdd, kTextAddDevice},
    {ZWaveControllerSettings::kRowRemove, kTextRemoveDevice},
    {ZWaveControllerSettings::kRowUpdate, kTextUpdateZwaveNetwork},
    {ZWaveControllerSettings::kRowDiscovery, 0},
    {ZWaveControllerSettings::kRowReset, kTextResetController},
};

} // namespace

ZWaveControllerSettings* ZWaveControllerSettings::create(tess::Size size, unsigned int addrId, unsigned int homeId) {
    return tess::initAutoreleased(new (std::nothrow) ZWaveControllerSettings(), size, addrId, homeId);
}

// Gives the screen as a plain Node, so a caller can open it without knowing this class.
tess::Node* zwave::pages::controllerSettings(const tess::Size& size, uint32_t addrId, uint32_t homeId) {
    return ZWaveControllerSettings::create(size, addrId, homeId);
}

// The flow is built only once the frame stands, because its constructor already calls hear on this
// host. It gets the same object twice, as view and as host, and holds it by reference, which works
// because the screen owns the flow. When the frame fails, m_flow stays null.
bool ZWaveControllerSettings::init(tess::Size size, unsigned int addrId, unsigned int homeId) {
    if (!initFrame(size, zwave::controllerText(kTextZwaveHubTitle), [this] { backCallback(nullptr); })) {
        return false;
    }
    m_flow = std::make_unique<zwave::ZWaveControllerSettingsFlow>(*this, *this, addrId, homeId);
    return true;
}

void ZWaveControllerSettings::onEnter() {
    // The base goes first: the screen hears frames only while it is on the stage, and start sends
    // a request whose answer has to be heard.
    ZWaveControllerScreen::onEnter();
    m_flow->start();
}

// The argument is not read, which is why init can pass nullptr from the title bar's button.
void ZWaveControllerSettings::backCallback(tess::Ref*) {
    tess::log("ZWaveControllerSettings: left for the controller list");
    LoadMiddlePart(zwave::pages::controllerList(tess::Director::getInstance()->getVisibleSize()), "Controller List",
                   "Controller List", true);
}

// Appends without emptying the list first, so the caller must see that it holds no rows yet.
void ZWaveControllerSettings::loadLayout(MYJson::Value) {
    if (m_listView == nullptr) {
        return;
    }
    const float width = getContentSize().width;
    for (const ActionRow& action : kRows) {
        // A text of 0 skips the language lookup and takes kDiscoveryLabel; every other row is
        // looked up by its tag.
        const std::string label = action.text != 0 ? zwave::controllerText(action.text) : kDiscoveryLabel;
        UIEditCellButton* row =
            UIEditCellButton::create3(tess::Size(width, zwave::kRowHeight), label, "", nullptr, true);
        if (row == nullptr) {
            // A row that could not be made is left out and the remaining ones are still added.
            continue;
        }
        // buttonCallback recognises the tapped row by this name, not by its label, so the choice
        // does not depend on the language.
        row->setName(action.name);
        row->setTextValueColor(tess::Color4B::GRAY);
        row->addButtonCallback([this](tess::Ref* sender) { buttonCallback(sender); });
        m_listView->pushBackCustomItem(row);
    }
}

// Add and remove replace this screen and hand on both ids, update and discovery run in the flow
// while the rows stay, and reset swaps the rows for the password form. A sender that is null or no
// Node yields an empty name, which matches no row and falls through to the log.
void ZWaveControllerSettings::buttonCallback(tess::Ref* sender) {
    auto* row = dynamic_cast<tess::Node*>(sender);
    const std::string name = row != nullptr ? row->getName() : "";
    const unsigned int addrId = m_flow->addrId();
    const unsigned int homeId = m_flow->homeId();
    if (name == kRowAdd) {
        LoadMiddlePart(ZWaveAddDevice::create(WINSIZE, addrId, homeId), "ZWaveAddDevice", "ZWaveAddDevice", true);
    } else if (name == kRowRemove) {
        LoadMiddlePart(ZWaveRemoveDevice::create(WINSIZE, addrId, homeId), "ZWaveRemoveDevice", "ZWaveRemoveDevice",
                       true);
    } else if (name == kRowUpdate) {
        m_flow->update();
    } else if (name == kRowDiscovery) {
        m_flow->discovery();
    } else if (name == kRowReset) {
        addPasswordView();
    } else {
        tess::log("error 2984");
    }
}

// ----- The reset ------------------------------------------------------------------

void ZWaveControllerSettings::forgetResetWidgets() {
    m_passwordCell = nullptr;
    m_resetBar = nullptr;
    m_countdownText = nullptr;
    m_skipButton = nullptr;
    m_resetSpinner = nullptr;
}

// Builds the form from top to bottom: spacer, password field, gap, Reset bar. A piece that cannot
// be created is skipped, and its pointer stays null for the later checks.
void ZWaveControllerSettings::addPasswordView() {
    if (m_listView == nullptr) {
        return;
    }
    m_listView->removeAllItems();
    forgetResetWidgets();
    if (m_topBar != nullptr) {
        m_topBar->setRightButtonVisiable(false);
    }
    const tess::Size size = getContentSize();
    if (tess::ui::Layout* spacer = UIUtils::createLayout(tess::Size(size.width, size.height * kFormTopShare))) {
        m_listView->pushBackCustomItem(spacer);
    }
    m_passwordCell = UIEditInfoCellLayout::create5(tess::Size(size.width, zwave::kRowHeight),
                                                   zwave::controllerText(kTextPleaseInputPassword), "",
                                                   "login_input_box.png");
    if (m_passwordCell != nullptr) {
        m_passwordCell->setInputFlag(tess::ui::EditBox::InputFlag::PASSWORD);
        m_listView->pushBackCustomItem(m_passwordCell);
    }
    if (tess::ui::Layout* spacer = UIUtils::createLayout(tess::Size(size.width, kFormGap))) {
        m_listView->pushBackCustomItem(spacer);
    }
    // Reset is the right-hand button of this bar, the one setResetEnabled switches while a
    // password is being checked.
    m_resetBar = BottomButton::create(tess::Size(size.width, BUTTON_MARGIN), "", zwave::controllerText(kTextResetButton),
                                      nullptr, [this](tess::Ref*) { resetTapped(); });
    if (m_resetBar != nullptr) {
        m_listView->pushBackCustomItem(m_resetBar);
    }
    // Moves the flow to its Password phase; without it confirmReset would turn down every
    // password.
    m_flow->passwordFormShown();
}

void ZWaveControllerSettings::resetTapped() {
    // Nothing happens without a form, while an earlier check is still out, or with an empty field,
    // so the confirmation box does not open for a reset that could not start.
    if (m_passwordCell == nullptr || m_flow->verifying() || m_passwordCell->getEditBoxText().empty()) {
        return;
    }
    // The box can outlast the form, so its callback holds both the screen and the cell. Holding
    // the cell also keeps its address from being reused, which makes the pointer comparison below
    // reliable.
    tess::RefPtr<ZWaveControllerSettings> keep(this);
    tess::RefPtr<UIEditInfoCellLayout> cell(m_passwordCell);
    showOKCancelBox(
        zwave::controllerText(kTextSureToResetController), "", nullptr,
        [keep, cell](tess::Ref*, PopListView::ButtonType) {
            // OK counts only while the screen is on the stage and still shows the very field the
            // box was opened for. The password is read here, at OK, and not when Reset was tapped.
            if (keep->isRunning() && keep->getPasswordCell() == cell.get()) {
                keep->flow().confirmReset(cell->getEditBoxText());
            }
        },
        [](tess::Ref*, PopListView::ButtonType) {});
}

void ZWaveControllerSettings::setResetEnabled(bool enabled) {
    if (m_resetBar != nullptr) {
        m_resetBar->setRightEnable(enabled);
    }
}

// Builds the page alone. The ticking and the phase belong to the flow, so outside a reset the
// number stands still and skip does nothing.
void ZWaveControllerSettings::showLayoutReset() { showResetPage(zwave::ZWaveControllerSettingsFlow::kCountdownSeconds); }

void ZWaveControllerSettings::showResetPage(int seconds) {
    if (m_listView == nullptr) {
        return;
    }
    m_listView->removeAllItems();
    // Has to come before makeSpinnerArea, which fills m_resetSpinner; the other way round the new
    // spinner would be forgotten at once.
    forgetResetWidgets();
    const tess::Size size = getContentSize();
    tess::ui::ImageView* picture = nullptr;
    tess::ui::Layout* page = makeSpinnerArea(&m_resetSpinner, &picture);
    // With no page the list stays empty, but the flow's count-down still runs to its end, since
    // the setters accept null widgets.
    if (page == nullptr) {
        return;
    }
    if (picture != nullptr) {
        m_countdownText = tess::ui::Text::create(QelUtils::itoa(seconds, 0), FONT_Regular,
                                                 app_size_large - kCountdownFontShrink);
        if (m_countdownText != nullptr) {
            const tess::Size pictureSize = picture->getContentSize();
            m_countdownText->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
            // The label is a child of the picture, so this is the picture's own space: a picture
            // of 200 by 160 puts the number at (100, 80).
            m_countdownText->setPosition(tess::Vec2(pictureSize.width / 2, pictureSize.height / 2));
            m_countdownText->setName(kCountdownName);
            picture->addChild(m_countdownText);
        }
    }
    if (UITemplateLayout* message = UITemplateLayout::create()) {
        message->loadCenterLayout(tess::Size(size.width, kMessageHeight), kResettingMessage, 0);
        message->setCenterLabelSize(static_cast<int>(app_size_small + kMessageFontGrow));
        message->setContentSize(tess::Size(size.width, kMessageHeight));
        // Message, skip button and bottom spacer follow the picture in the order they are added.
        page->addChild(message);
    }
    m_skipButton = tess::ui::Button::create(AppButtonBG, "", "");
    if (m_skipButton != nullptr) {
        m_skipButton->setAnchorPoint(tess::Vec2(0.5f, 0));
        m_skipButton->setScale9Enabled(true);
        m_skipButton->setContentSize(tess::Size(kSkipWidth, BUTTON_HIGHT));
        m_skipButton->setTitleText(kSkipTitle);
        m_skipButton->setTitleColor(tess::Color3B::WHITE);
        m_skipButton->setTitleFontName(FONT_Regular);
        m_skipButton->setTitleFontSize(app_size_large);
        m_skipButton->setPositionX(size.width / 2);
        m_skipButton->setName(kSkipName);
        // The flow decides whether skip counts; the button itself holds no state.
        m_skipButton->addClickEventListener([this](tess::Ref*) { m_flow->skip(); });
        page->addChild(m_skipButton);
    }
    if (tess::ui::Layout* spacer = UIUtils::createLayout(tess::Size(size.width, size.height * zwave::kSpacerShare))) {
        page->addChild(spacer);
    }
    UIUtils::checkLayoutContextSize(page);
    m_listView->pushBackCustomItem(page);
}

void ZWaveControllerSettings::setCountdown(int seconds) {
    // Null when the picture or the label could not be made; the count then goes on unseen.
    if (m_countdownText != nullptr) {
        m_countdownText->setString(QelUtils::itoa(seconds, 0));
    }
}

void ZWaveControllerSettings::stopResetSpinner() {
    if (m_resetSpinner != nullptr) {
        m_resetSpinner->stopAllActions();
    }
}

void ZWaveControllerSettings::openHome() { GotoMainView(); }
