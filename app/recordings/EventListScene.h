// EventListScene: the "EVENTS" page of the side menu, the events of the
// whole account on one calendar day, 60 to a page (command 66 through the
// server link, which may refuse it: message 611). Each row shows the kind's
// icon, the event's text and its time; an event with a recording gets a
// play mark and opens the camera view one second before it. Built on the
// day list frame (DayListFrame.h); the camera's own event list derives
// from it (VideoEventListScene.h).
//
// Main thread only.
#pragma once

#include "app/common/MYJson.h"
#include "app/recordings/DayListFrame.h"
#include "app/recordings/DayListRules.h"

#include <cstdint>
#include <string>
#include <vector>

class EventListScene : public DayListFrame {
public:
    // One event row's record.
    struct EventData {
        int64_t eventId = 0;
        std::string label;     // filled and read by nothing
        std::string title;     // " " + the event's name
        std::string icon;
        int64_t timeStamp = 0; // Unix s
        bool hasRecording = false;
        int32_t objectId = 0;  // the camera the event belongs to
        uint64_t expiredTime = 0; // ms; the camera event list's only
    };

    [[nodiscard]] static EventListScene* createLayout(tess::Size size);
    ~EventListScene() override;

    virtual bool init(tess::Size size);
    void backCallback(tess::Ref* sender) override;
    // Command 66, any type.
    void onServerFrameEvent(const netlink::Reply& reply) override;
    // Sends one page query for the day from after eventId (0: from the start).
    virtual void getEventsByDay(std::string date, int eventId);
    [[nodiscard]] tess::ui::Layout* createItem(std::string title, long long timeStamp, std::string icon,
                                               bool hasRecording, int objectId);

    const std::vector<EventData>& getEventDataList() const { return m_eventDataList; }

protected:
    EventListScene() = default;
    void queryShownDay() override;
    void queryNextPage() override;
    size_t recordCount() const override { return m_eventDataList.size(); }
    tess::Node* createRow(size_t index) override;
    void clearRecords() override { m_eventDataList.clear(); }
    float rowHeight() const override;
    // One element of a reply's "eventList" as a record (this page's kinds).
    virtual EventData eventRecord(const MYJson::Value& event) const;
    // Whether rows are built after each record (this page) or once a reply.
    virtual bool batchEachRecord() const { return true; }
    // The fields every event list reads, with the kind found for them.
    static EventData eventFields(const MYJson::Value& event, const daylist::EventKind& kind);
    // Whether the frame answers this page's query for the shown day.
    bool isDayReply(const netlink::Reply& reply) const;
    // Hears command 66 (any type) from now on.
    void subscribeToEvents();
    // The row of an event: its time text (the clock, the month by
    // monthName, the day) and its name.
    tess::ui::Layout* eventRow(const EventData& record, const std::string& detailSuffix, const std::string& name,
                               bool shortMonth);

    std::vector<EventData> m_eventDataList;
};
