// ZWaveRemoveInvalidDevice: a page of the controller screens laid out to
// list devices to delete, one row each with a delete icon; nothing in the
// program opens it yet.
//
// On entering it starts the controller's remove-device mode (146) and shows
// the busy overlay, which only its own time-out removes (the page reads no
// reply); when the page is left it stops that mode again (147), so the
// controller does not stay in it. The back button leads to the home page.
//
// Main thread only. create gives the page autoreleased, or null.
#pragma once

#include "app/zwave/controllers/ZWaveControllerScreen.h"

class ZWaveRemoveInvalidDevice : public zwave::ZWaveControllerScreen {
public:
    [[nodiscard]] static ZWaveRemoveInvalidDevice* create(tess::Size size, unsigned int addrId, unsigned int homeId);
    virtual bool init(tess::Size size, unsigned int addrId, unsigned int homeId);

    void onEnter() override;
    void onExit() override;

    // Empties the list.
    void loadLayout();
    // Appends one device row: the name text, the delete icon, a separator.
    void addItem();

    [[nodiscard]] unsigned int getAddrId() const { return m_addrId; }
    [[nodiscard]] unsigned int getHomeId() const { return m_homeId; }

    static constexpr const char* kTitle = "ZWAVE DEVICE";
    static constexpr const char* kDeviceName = "device\u540d\u5b57"; // "device" and the word for name

protected:
    ZWaveRemoveInvalidDevice() = default;
    ~ZWaveRemoveInvalidDevice() override = default;

private:
    unsigned int m_addrId = 0;
    unsigned int m_homeId = 0;
    bool m_removing = false; // 146 went out: 147 goes when the page is left
};
