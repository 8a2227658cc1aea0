// The camera view's twelve recording windows and its archive requests: the
// view's side of RecordingWindowList, and the calendar's date pick.
#include "app/cameraview/VideoPlayView.h"

#include "app/common/SGTime.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/recordings/RecordingScrollView.h"
#include "app/widgets/CalenderView.h"
#include "engine/base/Log.h"

namespace {
constexpr int64_t kHourMs = 3600000;
} // namespace

// The initialiser is positional: its order has to follow the members of RecordingTimelineMembers,
// so a change there must be matched here.
RecordingTimelineMembers VideoPlayView::timelineMembers() {
    return {m_videoRecordIntervalList, m_cameraOfflineList, m_curInterval,       m_offlineFromTime,
            m_offlineToTime,           m_isOfflineRequesting, m_offlineRequestText, m_intervalRefreshTime,
            m_sdFirstFileTime};
}

// The view's current camera id is handed over before the load. The archive requests below do the
// same, while the two move calls rely on the id set earlier.
void VideoPlayView::initVideoRecordIntervalList(long long t) {
    m_recordingWindows.setCameraId(m_cameraInfo.id);
    m_recordingWindows.initVideoRecordIntervalList(t);
}

void VideoPlayView::moveForwarRecordList(int n) {
    m_recordingWindows.moveForwarRecordList(n);
}

void VideoPlayView::movebackRecordList(int n) {
    m_recordingWindows.movebackRecordList(n);
}

void VideoPlayView::getArchiveByRecordList(long long t) {
    m_recordingWindows.setCameraId(m_cameraInfo.id);
    m_recordingWindows.getArchiveByRecordList(t);
}

void VideoPlayView::getArchive2(long long start, long long end, bool forward, std::string tag) {
    m_recordingWindows.setCameraId(m_cameraInfo.id);
    m_recordingWindows.getArchive2(start, end, forward, tag);
}

void VideoPlayView::getRecordingStartTime() {
    m_recordingWindows.setCameraId(m_cameraInfo.id);
    m_recordingWindows.getRecordingStartTime();
}

void VideoPlayView::getOfflineEvents(long long from, long long to, std::string tag) {
    m_recordingWindows.setCameraId(m_cameraInfo.id);
    m_recordingWindows.getOfflineEvents(from, to, tag);
}

void VideoPlayView::getMotionEvents(long long from, long long to, std::string tag) {
    m_recordingWindows.setCameraId(m_cameraInfo.id);
    m_recordingWindows.getMotionEvents(from, to, tag);
}

// Moves playback to the picked date: stops the running videos, resets the progress state, then
// shifts the loaded windows or loads them anew. A sender that is no CalenderView, or that has no
// selected time, leaves playback alone.
void VideoPlayView::selectDateCallback(tess::Ref* sender) {
    auto* calendar = dynamic_cast<CalenderView*>(sender);
    SGTime* pick = calendar != nullptr ? calendar->getCurSelectTime() : nullptr;
    if (pick != nullptr) {
        const int64_t t = pick->getCurMillSecond();
        // Both bounds are exclusive: a pick equal to the recording start or to the present is
        // refused, and playback stays as it was.
        if (t <= m_recordingStartTime || t >= GetCurMillSecond()) {
            showMessage(Language::GetShowStringByKey(kTextNoRecording), "");
        } else {
            m_playTime = t;
            hideVideoloading("loading");
            stopVideo1();
            stopVideo2();
            if (m_isSpeedPlay) {
                clearSpeedArchive();
            } else {
                zeroFileProgress();
                setIsRealTime(false);
                m_isPlayHistory = true;
                clearRecordArchive();
            }
            if (m_sgTime != nullptr) {
                m_sgTime->updateTime2(t);
                updateCurTimeText(m_sgTime->getAllTimeString4());
            }
            if (m_recordingScrollView != nullptr) {
                m_recordingScrollView->resetLayoutByTime(static_cast<long>(t / 1000));
            }
            if (!m_videoRecordIntervalList.empty()) {
                const int64_t oldest = m_videoRecordIntervalList.back().startTime;
                const int64_t newest = m_videoRecordIntervalList.front().endTime;
                // The list runs newest first. Picks less than 12 hours outside the loaded span are
                // reached by shifting windows; anything farther is loaded anew.
                if (oldest - 12 * kHourMs < t && t < newest + 12 * kHourMs) {
                    if (t < oldest + 6 * kHourMs) {
                        // The shift aims at 6 hours between the pick and the edge: a pick 2 hours
                        // before oldest gives 8 hours, divided by the window length. The division
                        // truncates, so the count can be 0.
                        movebackRecordList(static_cast<int>((oldest + 6 * kHourMs - t) / recording_timeline::kWindowMs));
                    } else if (t > newest - 6 * kHourMs) {
                        moveForwarRecordList(static_cast<int>((t - newest + 6 * kHourMs) / recording_timeline::kWindowMs));
                    }
                    updateCurVideoPlay(false);
                } else {
                    // The loader takes seconds, while t is in milliseconds.
                    initVideoRecordIntervalList(t / 1000);
                }
            } else {
                initVideoRecordIntervalList(t / 1000);
            }
        }
    }
    // Reached after a refused pick too, so the calendar closes either way. It comes last because
    // pick was obtained from the calendar.
    if (calendar != nullptr) {
        calendar->removeFromParent();
    }
}
