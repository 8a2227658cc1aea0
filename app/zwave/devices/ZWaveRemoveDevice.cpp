/*
 * Draws the device removal screen and carries out its navigation, while the flow object it owns
 * decides what happens. Entering and going back are handed to the flow, which calls back into
 * showState, stopSpinner and the two open methods. A change of state clears the list and builds
 * its rows anew. The flow is created in init, so init must have succeeded before the screen is
 * entered or left.
 */
#include "app/zwave/devices/ZWaveRemoveDevice.h"

#include "app/common/Globals.h"
#include "app/i18n/Texts.h"
#include "app/shell/GlobalMethod.h"
#include "app/zwave/ZWavePages.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"

namespace {

constexpr const char* kTextRemoved = "The device was removed successfully.";

} // namespace

ZWaveRemoveDevice* ZWaveRemoveDevice::create(tess::Size size, unsigned int addrId, unsigned int homeId) {
    return tess::initAutoreleased(new (std::nothrow) ZWaveRemoveDevice(), size, addrId, homeId);
}

bool ZWaveRemoveDevice::init(tess::Size size, unsigned int addrId, unsigned int homeId) {
    if (!initFrame(size, zwave::controllerText(kTextZwaveHubTitle), [this] { backCallback(nullptr); })) {
        return false;
    }
    // The screen is passed twice, as view and as host. The flow keeps plain references to it,
    // which stay valid because the screen owns the flow.
    m_flow = std::make_unique<zwave::ZWaveRemoveDeviceFlow>(*this, *this, addrId, homeId);
    return true;
}

void ZWaveRemoveDevice::onEnter() {
    ZWaveControllerScreen::onEnter();
    m_flow->start();
}

void ZWaveRemoveDevice::backCallback(tess::Ref*) { m_flow->back(); }

void ZWaveRemoveDevice::showState(State state) {
    // Without a list there is nothing to draw, yet the flow's own state still moves on.
    if (m_listView == nullptr) {
        return;
    }
    m_listView->removeAllItems();
    m_loadingImage = nullptr; // it left with its rows
    m_statusText = nullptr;
    std::string text;
    switch (state) {
    case STATE_LOADING:
        text = zwave::controllerText(kTextLoadingPatientlyOnRemove);
        break;
    case STATE_LEARN:
        text = zwave::controllerText(kTextPressBindToRemove);
        break;
    case STATE_REMOVED:
        text = kTextRemoved;
        break;
    case STATE_REMOVING:
        text = zwave::controllerText(kTextDeviceBeingRemoved);
        pushSpinnerArea(&m_loadingImage); // above the text row
        break;
    default:
        break;
    }
    // The text row comes last, so in REMOVING it stands below the picture. A state outside the
    // cases gets a row with empty text.
    m_statusText = pushStatusRow();
    if (m_statusText != nullptr) {
        m_statusText->setString(text);
    }
}

void ZWaveRemoveDevice::stopSpinner() {
    // The flow calls this in whatever state it is, so the picture may well be absent.
    if (m_loadingImage != nullptr) {
        m_loadingImage->stopAllActions();
    }
}

void ZWaveRemoveDevice::openControllerSettings() {
    LoadMiddlePart(zwave::pages::controllerSettings(tess::Director::getInstance()->getVisibleSize(), m_flow->addrId(),
                                                   m_flow->homeId()),
                   "Controller Settings", "Controller Settings", true);
}

void ZWaveRemoveDevice::openHome() { GotoMainView(); }
