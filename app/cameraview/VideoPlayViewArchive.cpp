// The camera view's recording-list replies (command 82): a window's list
// for the timeline, the camera's oldest recording, the newest window's new
// recordings, and a reply without status, which sends the view back live.
#include "app/cameraview/VideoPlayView.h"

#include "app/cameraview/RecordingAddress.h"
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
    const RecordingHosts hosts = recordingHostsFromSettings();
    for (MYJson::ArrayIndex i = 0; i < items.size(); ++i) {
        VideoRecordData record = recordingFromArchiveItem(items[i], hosts);
        if (newest.recordings.empty() || newest.recordings.back().startTime < record.startTime) {
            newest.recordings.push_back(std::move(record));
        }
    }
    getMotionEvents(newest.startTime, newest.endTime, "CurVideoData");
}
