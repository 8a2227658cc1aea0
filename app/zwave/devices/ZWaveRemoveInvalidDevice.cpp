/*
 * Keeps a controller's remove mode tied to the time this page is on the stage, and builds its list
 * rows by hand. init stores the ids and builds the frame but sends nothing. The request goes out
 * in onEnter, and m_removing carries its outcome to onExit, which sends the stop command just when
 * the start was accepted.
 */
#include "app/zwave/devices/ZWaveRemoveInvalidDevice.h"

#include "app/common/Globals.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/UITemplateLayout.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

namespace {

constexpr unsigned char kLineOpacity = 100;

} // namespace

ZWaveRemoveInvalidDevice* ZWaveRemoveInvalidDevice::create(tess::Size size, unsigned int addrId,
                                                           unsigned int homeId) {
    // The nothrow form gives null instead of an exception when memory runs out, in keeping with a
    // create that may return null.
    return tess::initAutoreleased(new (std::nothrow) ZWaveRemoveInvalidDevice(), size, addrId, homeId);
}

bool ZWaveRemoveInvalidDevice::init(tess::Size size, unsigned int addrId, unsigned int homeId) {
    // Both ids are set before the frame is built, so anything initFrame calls on this object
    // already reads the right controller.
    m_addrId = addrId;
    m_homeId = homeId;
    return initFrame(size, kTitle, [] { GotoMainView(); });
}

void ZWaveRemoveInvalidDevice::onEnter() {
    ZWaveControllerScreen::onEnter();
    // The flag is set on the accepted branch alone; after a refusal there is nothing to stop, and
    // the box is shown instead of the overlay.
    if (zwave::sendToController(FRAME_CMD_ZWAVE_REMOVE_DEVICE, zwave::kEmptyBody, m_addrId)) {
        m_removing = true;
        tess::log("ZWaveRemoveInvalidDevice: remove mode asked of controller %u", m_addrId);
        showLoading();
    } else {
        showMessage(zwave::controllerText(kTextCannotConnect), nullptr);
    }
}

void ZWaveRemoveInvalidDevice::onExit() {
    if (m_removing) {
        // Cleared before the stop is sent, so a second exit without a new start sends nothing. The
        // result of the stop is dropped because the page is already going.
        m_removing = false;
        (void)zwave::sendToController(FRAME_CMD_ZWAVE_STOP, zwave::kEmptyBody, m_addrId);
        tess::log("ZWaveRemoveInvalidDevice: remove mode stopped");
    }
    ZWaveControllerScreen::onExit();
}

void ZWaveRemoveInvalidDevice::loadLayout() {
    if (m_listView != nullptr) {
        m_listView->removeAllItems();
    }
}

void ZWaveRemoveInvalidDevice::addItem() {
    if (m_listView == nullptr) {
        return;
    }
    const float width = getContentSize().width;
    tess::ui::Layout* row = tess::ui::Layout::create();
    if (row == nullptr) {
        return;
    }
    row->setContentSize(tess::Size(width, zwave::kRowHeight));
    // Each part is added just when its creation succeeded, so a missing one leaves a row without
    // it rather than no row.
    if (tess::ui::Text* name = tess::ui::Text::create(kDeviceName, FONT_Regular, app_size_large)) {
        name->setAnchorPoint(tess::Vec2(0, 0.5f));
        name->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), zwave::kRowHeight / 2));
        row->addChild(name);
    }
    if (tess::ui::ImageView* remove = tess::ui::ImageView::create("zwave_device_bt_delete.png")) {
        remove->setName("Delete");
        // Anchor x of 1 places the icon by its right edge: with a width of 600 and a margin of 20
        // that edge stands at 580, whatever the picture's size.
        remove->setAnchorPoint(tess::Vec2(1, 0.5f));
        remove->setPosition(tess::Vec2(width - static_cast<float>(UI_MARGIN), zwave::kRowHeight / 2));
        remove->setTouchEnabled(true);
        remove->addClickEventListener([](tess::Ref*) {});
        row->addChild(remove);
    }
    if (UITemplateLayout* line =
            UITemplateLayout::CreateLine(tess::Size(width, 1), tess::Color3B::WHITE, kLineOpacity, UI_MARGIN)) {
        line->setPosition(tess::Vec2(0, 0));
        row->addChild(line);
    }
    m_listView->pushBackCustomItem(row);
}
