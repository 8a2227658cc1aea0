// The camera view's recording-list replies (command 82): a window's list
// for the timeline, the camera's oldest recording, the newest window's new
// recordings (those that start inside it and not after now, page by page
// while a reply is as long as the request's limit), and a reply without
// status, which sends the view back live.
#include "app/cameraview/VideoPlayView.h"

#include "app/recordings/RecordingScrollView.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/SliderLayout.h"
#include "engine/base/Clock.h"

namespace {

constexpr int kStatusOk = 1;

} // namespace

void VideoPlayView::onArchiveReply(const MYJson::Value& reply, const std::string& payload) {
    if (reply["cameraId"].asUInt() != m_cameraInfo.id) {
        return;
    }
    if (!reply.isMember("status")) {
        if (m_sliderLayout != nullptr) {
            m_sliderLayout->setPercent(m_sliderLayout->getMaxPercent());
        }
        startRealVideo();
        return;
    }
    const std::string tag = reply["tag"].asString();
    const int status = reply["status"].asInt();
    const MYJson::Value& items = reply["data"]["Items"];
    if (tag == "updateRecording") {
        HideLoading();
        updateRecordingList(payload);
        return;
    }
    if (tag == "getRecordingStartTime") {
        // One item: the oldest recording; the timeline scrolls back no
        // further than it.
        if (status == kStatusOk && items.isArray() && items.size() == 1) {
            m_recordingStartTime = items[0u]["start_time"].asInt64();
            if (m_recordingScrollView != nullptr) {
                m_recordingScrollView->setMinNumber(static_cast<long>(m_recordingStartTime / 1000));
            }
        }
        return;
    }
    if (tag != "updateAdd" || status != kStatusOk || m_videoRecordIntervalList.empty()) {
        return;
    }
    VideoRecordIntervalData& newest = m_videoRecordIntervalList.front();
    const int64_t now = tess::Clock::wallNow().seconds;
    if (!(newest.startTime / 1000 < now && now < newest.endTime / 1000) || !items.isArray() || items.empty() ||
        !reply["ScanIndexForward"].asBool()) {
        return;
    }
    // Only a recording that starts inside the newest window, after its last
    // one and not after now, is the window's.
    const int64_t nowMs = tess::Clock::wallMicros() / 1000;
    const size_t filed = ArchiveReplies::fileItems(newest, items, false, [&newest, nowMs](int64_t start) {
        return newest.startTime <= start && start < newest.endTime && start <= nowMs &&
               (newest.recordings.empty() || newest.recordings.back().startTime < start);
    });
    // A reply as long as the limit may not be all: the rest follows.
    m_recordingWindows.setCameraId(m_cameraInfo.id);
    (void)m_recordingWindows.askForNextPage(newest, items.size(), filed, "updateAdd");
    getMotionEvents(newest.startTime, newest.endTime, "CurVideoData");
}
