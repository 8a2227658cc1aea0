/*
 * Turns the decisions of the inclusion flow into list rows, and the page's events back into calls
 * on the flow. init builds the frame and then the flow, onEnter starts it, and from there the flow
 * calls the show and open methods through its view interface. The widget pointers refer to rows
 * inside the list, so whatever empties the list must also reset them.
 */
#include "app/zwave/devices/ZWaveAddDevice.h"

#include "app/common/Globals.h"
#include "app/i18n/Texts.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/zwave/ZWavePages.h"
#include "app/zwave/devices/ZWaveAddDeviceSetting.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"

namespace {

constexpr const char* kTextBinding = " The device is being bound. ";
constexpr const char* kChoiceTitle = "RECOMMEND";

} // namespace

ZWaveAddDevice* ZWaveAddDevice::create(tess::Size size, unsigned int addrId, unsigned int homeId) {
    return tess::initAutoreleased(new (std::nothrow) ZWaveAddDevice(), size, addrId, homeId);
}

bool ZWaveAddDevice::init(tess::Size size, unsigned int addrId, unsigned int homeId) {
    if (!initFrame(size, zwave::controllerText(kTextZwaveHubTitle), [this] { backCallback(nullptr); })) {
        return false;
    }
    // The flow takes this object twice, as its view and as its host. It is built only once the
    // frame exists, and as a member it ends with the screen.
    m_flow = std::make_unique<zwave::ZWaveAddDeviceFlow>(*this, *this, addrId, homeId);
    return true;
}

void ZWaveAddDevice::onEnter() {
    ZWaveControllerScreen::onEnter();
    m_flow->start();
}

void ZWaveAddDevice::onExit() {
    // The flow is told first, while the screen is still whole; the base class leaves afterwards.
    m_flow->leftTheStage();
    ZWaveControllerScreen::onExit();
}

void ZWaveAddDevice::backCallback(tess::Ref*) { m_flow->back(); }

void ZWaveAddDevice::showState(State state) {
    if (m_listView == nullptr) {
        return;
    }
    m_listView->removeAllItems();
    m_loadingImage = nullptr; // it left with its row
    m_binding = false;
    m_statusText = pushStatusRow();
    // Zero stands for no text: a state without a case leaves the status row as pushStatusRow made
    // it.
    int text = 0;
    switch (state) {
    case STATE_LOADING:
        text = kTextLoadingPatientlyOnAdd;
        break;
    case STATE_LEARN:
        text = kTextPressBindToLearn;
        break;
    case STATE_FAILED:
        text = kTextDeviceFailedToAdd;
        break;
    case STATE_ADDING:
        text = kTextDeviceBeingAdded;
        break;
    default:
        break;
    }
    if (m_statusText != nullptr && text != 0) {
        m_statusText->setString(zwave::controllerText(text));
    }
    // Only this layout keeps its picture's pointer. spinnerShown reports it, and the flow's
    // time-out acts only while it is set.
    if (state == STATE_ADDING) {
        pushSpinnerArea(&m_loadingImage);
    }
}

void ZWaveAddDevice::showBinding() {
    if (m_statusText != nullptr) {
        m_statusText->setString(kTextBinding);
    }
    if (!m_binding) { // one picture, however often the node is reported
        // The null argument keeps this picture out of m_loadingImage, so it does not count for
        // spinnerShown. The flag follows the result: when no picture came, the next report tries
        // again.
        m_binding = pushSpinnerArea(nullptr) != nullptr;
    }
}

void ZWaveAddDevice::stopSpinner() {
    if (m_loadingImage != nullptr) {
        m_loadingImage->stopAllActions();
    }
}

void ZWaveAddDevice::showChoices(const std::vector<zwave::DeviceKind>& kinds) {
    if (m_listView == nullptr) {
        return;
    }
    m_listView->removeAllItems();
    m_loadingImage = nullptr;
    // The text went with its row; null keeps showBinding from writing to it.
    m_statusText = nullptr;
    m_binding = false;
    const tess::Size size = getContentSize();
    if (m_topBar != nullptr) {
        m_topBar->removeAllChildren(); // title and back button go; the empty bar stays
    }
    // The choice's own bar over it: its title, no buttons.
    addPageFrame(widgets::PageFrame(kChoiceTitle));
    for (size_t i = 0; i < kinds.size(); ++i) {
        UIEditCellButton* row = UIEditCellButton::create3(tess::Size(size.width, zwave::kRowHeight), kinds[i].name,
                                                          "", [](tess::Ref*) {}, true);
        if (row == nullptr) {
            continue;
        }
        row->setPosition(tess::Vec2(0, 0));
        // The row carries its index in kinds, not its place in the list. If the second of three
        // rows cannot be made, the last one still reports 2 and the flow finds the right kind.
        row->addButtonCallback([this, i](tess::Ref*) { m_flow->chooseKind(i); });
        m_listView->pushBackCustomItem(row);
    }
}

void ZWaveAddDevice::openNewDeviceForm(uint32_t deviceId, const std::vector<uint32_t>& genericClasses,
                                       const zwave::DeviceKind& kind) {
    ZWaveAddDeviceSetting::m_tempUI chosen;
    chosen.icon = kind.icon;
    chosen.name = kind.name;
    chosen.models = kind.models;
    std::vector<unsigned int> classes(genericClasses.begin(), genericClasses.end());
    // The kind travels as a list of one, which the form's doneCallback takes as settled and writes
    // into the device's configuration.
    LoadMiddlePart(ZWaveAddDeviceSetting::create(WINSIZE, deviceId, m_flow->addrId(), m_flow->homeId(), classes,
                                                 {chosen}),
                   "ZWaveAddDeviceSetting", "ZWaveAddDeviceSetting", true);
}

void ZWaveAddDevice::openControllerSettings() {
    tess::Node* settings = zwave::pages::controllerSettings(
        tess::Director::getInstance()->getVisibleSize(), m_flow->addrId(), m_flow->homeId());
    LoadMiddlePart(settings, "ControllerSettings", "ControllerSettings", true);
}
