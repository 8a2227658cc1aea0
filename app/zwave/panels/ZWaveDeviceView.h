// The screen of one Z-Wave device, shown in the middle pane when the
// device's tile is tapped: a title bar with the back button (to the home
// page) and, at its right, the event history and settings buttons; under
// it a vertical list holding one framed container with the device's panels
// (ZWaveDeviceModel.h), stacked top to bottom in the order of its "models",
// 50 above the first and below the last, centred in the list while it is
// shorter than the list.
//
// Every enter asks the server for the device's record (150) and, when the
// data model knows no hub name for the device's controller, for the
// controller list (149), each with the screen's busy overlay and its
// "Cannot connect" box when it cannot go. While on the stage the view hears
// every reply 150, whoever asked: one for the device rebuilds the panels
// from the data model (which took the reply first); one that no longer
// lists the device removes it from the data model and shows "This device
// has been removed" (525), whose close goes home. A reply 153 (the device's
// settings saved) writes the name, icon and models into the data model and
// opens a new view.
//
// Main thread only.
#pragma once

#include "app/net/Reply.h"
#include "app/widgets/BaseLayout.h"
#include "app/zwave/ZWavePages.h"

#include <cstdint>

namespace tess::ui {
class Layout;
class ListView;
} // namespace tess::ui

class ZWaveDeviceView : public BaseLayout {
public:
    static constexpr const char* kTileName = zwave::pages::kDeviceFromTilePart; // from the tile, history, new-device form
    static constexpr const char* kReopenName = "ZWaveDeviceView"; // from the settings screens and itself
    static constexpr const char* kBackground = "zwave_device/zwave_device_bg.png";

    // Autoreleased, or null when the set-up fails.
    [[nodiscard]] static ZWaveDeviceView* create(tess::Size size, unsigned int deviceId);
    ~ZWaveDeviceView() override;

    void onEnter() override;
    // The home page.
    void backCallback(tess::Ref* sender) override;
    virtual bool init(tess::Size size, unsigned int deviceId);
    // Rebuilds the list from the data model.
    void updateValue();

    // The history and settings buttons' taps.
    void openEvents();
    void openSettings();

    unsigned int getDeviceId() const { return m_deviceId; }
    tess::ui::ListView* getListView() const { return m_listView; }
    // The panels' container, or null while the list is empty.
    tess::ui::Layout* getContainer() const { return m_container; }

protected:
    ZWaveDeviceView() = default;

private:
    // A request to the server, sent now; its answer reaches the view as
    // every other one of its command does.
    void askServer(uint8_t cmd, const std::string& payload);
    // Command 150 for the device (on entering, and when the link came back).
    void askForDevice();
    void deviceReply(const netlink::Reply& reply);
    void savedReply(const netlink::Reply& reply);

    unsigned int m_deviceId = 0;
    tess::ui::ListView* m_listView = nullptr; // child
    tess::ui::Layout* m_container = nullptr;  // an item of m_listView
};
