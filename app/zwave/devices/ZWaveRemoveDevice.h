// ZWaveRemoveDevice: the screen that removes a device from a controller's
// Z-Wave network (exclusion), opened from the controller's settings
// ("remove").
//
// On entering it asks the controller to start removing a device and then
// shows its progress: wait, press the device's button, the device is being
// removed (a turning picture and a 30-second time-out), removed; when the
// server reports the device deleted, the device leaves the Z-Wave model and
// the box leads to the home page. Back opens the controller's settings
// again. The logic is ZWaveRemoveDeviceFlow; this class is its widgets.
//
// Main thread only. create gives the screen autoreleased, or null.
#pragma once

#include "app/zwave/controllers/ZWaveControllerScreen.h"
#include "app/zwave/devices/ZWaveRemoveDeviceFlow.h"

#include <memory>

class ZWaveRemoveDevice : public zwave::ZWaveControllerScreen, public zwave::ZWaveRemoveDeviceView {
public:
    [[nodiscard]] static ZWaveRemoveDevice* create(tess::Size size, unsigned int addrId, unsigned int homeId);
    virtual bool init(tess::Size size, unsigned int addrId, unsigned int homeId);

    void onEnter() override;
    void backCallback(tess::Ref* sender) override;
    // Rebuilds the rows for the state.
    void loadLayout(State state) { showState(state); }

    // ZWaveRemoveDeviceView
    void showState(State state) override;
    void stopSpinner() override;
    void openControllerSettings() override;
    void openHome() override;


    zwave::ZWaveRemoveDeviceFlow& flow() { return *m_flow; }
    tess::ui::ImageView* getLoadingImage() const { return m_loadingImage; }
    tess::ui::Text* getStatusText() const { return m_statusText; }

protected:
    ZWaveRemoveDevice() = default;
    ~ZWaveRemoveDevice() override = default;

private:
    std::unique_ptr<zwave::ZWaveRemoveDeviceFlow> m_flow;
    tess::ui::ImageView* m_loadingImage = nullptr; // in the list; null when the REMOVING rows are not
    tess::ui::Text* m_statusText = nullptr;
};
