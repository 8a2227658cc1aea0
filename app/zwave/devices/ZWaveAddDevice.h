// ZWaveAddDevice: the screen that adds a device to a controller's Z-Wave
// network (inclusion), opened from the controller's settings ("add").
//
// On entering it asks the controller to start inclusion and then shows the
// controller's progress: wait, press the device's button, the device is
// being added (a turning picture and a 100-second time-out), the device is
// being bound; at the end it opens the new device's settings form
// (ZWaveAddDeviceSetting) with the recommended kind, or lets the user
// choose among several ("RECOMMEND").
// Back (the title bar's button, Escape, the time-out box) stops inclusion
// (147) and opens the controller's settings again. The logic is
// ZWaveAddDeviceFlow; this class is its widgets.
//
// Main thread only. create gives the screen autoreleased, or null.
#pragma once

#include "app/zwave/controllers/ZWaveControllerScreen.h"
#include "app/zwave/devices/ZWaveAddDeviceFlow.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZWaveAddDevice : public zwave::ZWaveControllerScreen, public zwave::ZWaveAddDeviceView {
public:
    // The recommendation records (icon, name, models).
    using m_productUI = zwave::DeviceKind;
    using m_specificUI = zwave::DeviceKind;
    using m_genericUI = zwave::DeviceKind;

    [[nodiscard]] static ZWaveAddDevice* create(tess::Size size, unsigned int addrId, unsigned int homeId);
    virtual bool init(tess::Size size, unsigned int addrId, unsigned int homeId);

    void onEnter() override;
    void onExit() override;
    void backCallback(tess::Ref* sender) override;

    // ZWaveAddDeviceView
    void showState(State state) override;
    void showBinding() override;
    [[nodiscard]] bool spinnerShown() override { return m_loadingImage != nullptr; }
    void stopSpinner() override;
    void showChoices(const std::vector<zwave::DeviceKind>& kinds) override;
    void openNewDeviceForm(uint32_t deviceId, const std::vector<uint32_t>& genericClasses,
                           const zwave::DeviceKind& kind) override;
    void openControllerSettings() override;


    zwave::ZWaveAddDeviceFlow& flow() { return *m_flow; }
    tess::ui::Text* getStatusText() const { return m_statusText; }
    tess::ui::ImageView* getLoadingImage() const { return m_loadingImage; }

protected:
    ZWaveAddDevice() = default;
    ~ZWaveAddDevice() override = default;

private:
    std::unique_ptr<zwave::ZWaveAddDeviceFlow> m_flow;
    tess::ui::ImageView* m_loadingImage = nullptr; // in the list; null when no ADDING picture is
    tess::ui::Text* m_statusText = nullptr;        // in the list's first row
    bool m_binding = false;                        // the binding picture is shown
};
