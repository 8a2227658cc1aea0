// Break-point play: the recorded picture under a dragged timeline or slider
// thumb, one key frame asked of the playlist and shown by the timelapse node.
#include "app/cameraview/VideoPlayView.h"

#include "app/common/Globals.h"
#include "app/recordings/NetCameraFileV3.h"
#include "app/recordings/RecordingScrollView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// Storage type of recordings that get no key frame request in break-point play; the match is on
// the exact text.
constexpr const char* kHubStorage = "localStrage";
constexpr uint32_t kPictureStepMs = 100;

} // namespace

void VideoPlayView::updateBreakPointPlay() {
    const int found = getRecordingList();
    // No timeline or an unusable result from getRecordingList ends the update before m_playTime
    // changes.
    if (found < 1 || found % 1000 == 0 || m_recordingScrollView == nullptr) {
        return;
    }
    const long t = m_recordingScrollView->getPlayTime();
    // The timeline counts seconds, m_playTime milliseconds: 1700000000 becomes 1700000000000. The
    // cast comes before the multiplication, so a 32-bit long does not overflow.
    m_playTime = static_cast<int64_t>(t) * 1000;
    updateVideoProgress();
    const std::vector<VideoRecordData>& list = m_curInterval.recordings;
    for (size_t i = 0; i < list.size(); ++i) {
        const VideoRecordData& r = list[i];
        // Compared in whole seconds with both ends included, so where two recordings share a
        // second the earlier one in the list is taken.
        if (r.startTime / 1000 <= t && t <= r.endTime / 1000) {
            if (m_netCameraEvents == nullptr || r.storageType == kHubStorage) {
                return;
            }
            // The recording's number counts from 1 and the offset is in seconds from its start:
            // list index 2 starting at 1000400 ms, with t at 1010, asks for number 3 at offset 10.
            m_netCameraEvents->getVideoData(
                list, SRCADDRID, r.host, r.url, static_cast<int>(i) + 1, static_cast<int>(t - r.startTime / 1000),
                [this](NetCameraFileV3* file, std::string record) { getVideoDataCallback(file, std::move(record)); },
                false);
            return;
        }
    }
}

// The picture itself, for either switch.
static void showBreakPointPicture(VideoPlayView& view, NetCameraFileV3* file, const std::string& record) {
    // The buffers are replaced by ones of the header's lengths.
    view.m_liveFeed.replaceStreamDescription(file->getHeader(), file->getVideoExtradata(),
                                             file->getAudioExtradate());
    // Started before the packet is pushed, and only if it is not running yet, so later pictures of
    // the same drag reuse it.
    if (!view.m_isVideoStarted) {
        view.startSpeedVideo();
    }
    view.m_liveFeed.stepTimeBase(kPictureStepMs);
    t_VideoPacket packet;
    view.videoReadPacket(&packet, record);
    view.pushVideoPacket(packet);
}

void VideoPlayView::getVideoDataCallback(NetCameraFileV3* file, std::string record) {
    // The answer can come after the timeline was let go; it is then dropped, so a late still does
    // not disturb what plays by then.
    if (!m_isTimelineScrubbing || record.empty() || file == nullptr) {
        return;
    }
    showBreakPointPicture(*this, file, record);
}

void VideoPlayView::getVideoDataCallback2(NetCameraFileV3* file, std::string record) {
    // Same rule for the slider thumb: actionCallback clears m_isSliderMoving on release, which
    // turns late previews away.
    if (!m_isSliderMoving || record.empty() || file == nullptr) {
        return;
    }
    showBreakPointPicture(*this, file, record);
}

void VideoPlayView::getMotionVideoDataCallback(NetCameraFileV3* /*file*/, std::string /*record*/) {}
