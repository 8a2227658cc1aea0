// The event history of one Z-Wave device, one calendar day at a time:
// today first, a day bar stepping back and forward (never past today), 60
// events a page (66 with "zwaveDeviceId"), the next page when the list is
// scrolled to its bottom, rows built 20 at once and then 10 a frame. Each
// row shows the event's picture, its text and its 12-hour time; an event
// with a recording plays it in the camera view from one second before it.
// Built on the account event list (app/recordings/EventListScene.h), whose
// day bar, paging, busy overlay and rows it shares; the back action opens
// the device's screen again.
//
// A day change starts the new day's list afresh, so the paging request
// names the last event of the day shown (its 64-bit id). The 22 s loading
// time-out restarts with each request. A request that cannot go, or goes
// with the connection, is sent again at the next accepted sign-in while the
// screen is shown and its day is still the one shown. An arm event whose
// name holds none of "arm stay", "arm away" and "disarm" shows
// "events-arm-icon.png".
//
// Main thread only.
#pragma once

#include "app/recordings/EventListScene.h"

#include <cstdint>
#include <string>

class ZWaveDeviceEventListScene : public EventListScene {
public:
    [[nodiscard]] static ZWaveDeviceEventListScene* createLayout(tess::Size size, unsigned int deviceId);
    ~ZWaveDeviceEventListScene() override;

    virtual bool init(tess::Size size, unsigned int deviceId);
    // The device's screen again.
    void backCallback(tess::Ref* sender) override;
    void getEventsByDay(std::string date, int eventId) override;
    void getEventsByDay(const std::string& date, int64_t eventId);

    unsigned int getDeviceId() const { return m_deviceId; }
    // The request for a day from after eventId (0: from its start).
    static std::string dayRequest(const std::string& date, uint32_t deviceId, int64_t eventId);

protected:
    ZWaveDeviceEventListScene() = default;
    void queryNextPage() override;
    EventData eventRecord(const MYJson::Value& event) const override;

private:
    using EventListScene::init;
    unsigned int m_deviceId = 0;
};
