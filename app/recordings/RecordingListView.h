// RecordingListView: one camera's cloud recordings of one calendar day,
// newest first (command 82 over the local day's window, echoed "tag" and
// "start" picking its replies). Each row shows the start time and the
// storage time left (" TTL:expired" when it has run out: the row then
// offers more storage time); a tap opens the camera view one second before
// the recording's start, and back returns to the camera's live view.
// Built on the day list frame (DayListFrame.h). Recordings shorter than
// 5 s get no row.
//
// Main thread only.
#pragma once

#include "app/recordings/DayListFrame.h"
#include "app/recordings/VideoRecordData.h"

#include <cstdint>
#include <string>
#include <vector>

class RecordingListView : public DayListFrame {
public:
    [[nodiscard]] static RecordingListView* createLayout(tess::Size size, unsigned int cameraId, int cameraType);
    ~RecordingListView() override;

    virtual bool init(tess::Size size, unsigned int cameraId, int cameraType);
    void backCallback(tess::Ref* sender) override;
    // Command 82, answers only.
    void onServerFrameEvent(const netlink::Reply& reply) override;
    // Sends one archive query for [startMs, endMs).
    void getArchive(int64_t startMs, int64_t endMs, bool forward);
    [[nodiscard]] tess::ui::Layout* createItem(std::string fileName, int64_t startMs, int durationSeconds,
                                               int64_t expiryMs, tess::Color3B colour, std::string icon,
                                               bool clickable, int cameraId);

    const std::vector<VideoRecordData>& getEventDataList() const { return m_eventDataList; }
    // The shown day's window in Unix ms: local midnight to the next.
    int64_t dayStartMs() const;
    int64_t dayEndMs() const;

protected:
    RecordingListView() = default;
    void queryShownDay() override;
    void queryNextPage() override;
    size_t recordCount() const override { return m_eventDataList.size(); }
    tess::Node* createRow(size_t index) override;
    void clearRecords() override { m_eventDataList.clear(); }
    bool hasRow(size_t index) const override;
    float rowHeight() const override;
    long long playStartMs(long long rowName) const override { return rowName - 1000; }

    unsigned int m_cameraId = 0;
    int m_cameraType = 0; // stored, not read
    std::vector<VideoRecordData> m_eventDataList; // newest first
};
