// Where history play starts after the timeline moved: the end of a drag or
// fling, a tap on the timeline, and a play time moved by the step buttons,
// the calendar or a window's arriving recordings.
#include "app/cameraview/VideoPlayView.h"

#include "app/common/SGTime.h"
#include "app/recordings/RecordingScrollView.h"
#include "app/widgets/SliderLayout.h"
#include "engine/base/Log.h"

#include <algorithm>

using namespace recording_timeline;

namespace {
// Turns a moment on the timeline into a recording and a slider position, then starts play. The
// moment comes from the scroll view, from a tapped second or from m_playTime. Play times and
// recording bounds are kept in milliseconds and divided by 1000 for comparison with timeline
// seconds; slider positions are seconds counted from the start of the window in m_curInterval, not
// percentages. playVideoRecord takes no argument, so the slider has to be set before it is called.
// The drag and tap paths stop what is running through stopForHistoryStart, while
// updateCurVideoPlay starts something only when no video is started.
constexpr int64_t kNeighbourSeconds = 60;
constexpr int64_t kTapLeadSeconds = 10;    // play begins this long before the tapped second
constexpr int64_t kTapStartSeconds = 4;    // a tap in a recording's first seconds starts before it
constexpr int kPastTheList = recording_timeline::kWindowCount + 1;
} // namespace

void VideoPlayView::rebuildPlayWindow(VideoRecordIntervalData& window, std::optional<int64_t> playTimeMs) {
    m_recordingLookups.copyPlayWindow(window, playTimeMs);
    if (m_sliderLayout != nullptr) {
        m_sliderLayout->clearMotion();
    }
}

void VideoPlayView::stopForHistoryStart() {
    m_isStartAwaitingOlderList = false;
    // The stops come before setIsRealTime(false): stopVideo1 tells the relay to stop its stream
    // only while m_isRealTime still holds, so with the order turned round a live relay stream
    // would be left running.
    stopVideo1();
    stopVideo2();
    stopSpeedVide();
    zeroFileProgress();
    setIsRealTime(false);
    m_isPlayHistory = true;
    clearRecordArchive();
}

void VideoPlayView::playVideoByNumber(int /*unused*/) {
    if (m_isTimelineTouching) {
        tess::log("VideoPlayView::playVideoByNumber error 1");
    } else if (m_recordingScrollView != nullptr) {
        stopForHistoryStart();
        const long t = m_recordingScrollView->getPlayTime();
        m_playTime = static_cast<int64_t>(t) * 1000;
        if (m_sgTime != nullptr) {
            m_sgTime->updateTime2(m_playTime);
        }
        updateVideoProgress();
        const std::vector<VideoRecordData>& list = m_curInterval.recordings;
        const int n = static_cast<int>(list.size());
        auto start = [&](int k) { return list[k].startTime / 1000; };
        auto end = [&](int k) { return list[k].endTime / 1000; };
        int chosen = -1;
        if (n > 0) {
            // First guess as if there were one recording a minute: 150 s after the first start
            // gives index 2. The clamp keeps early or late times inside the list, and the walk
            // below corrects the guess in either direction, which needs the list sorted by start
            // time.
            int i = static_cast<int>(std::clamp<int64_t>((t - start(0)) / kNeighbourSeconds, 0, n - 1));
            int j = -1;
            while (i >= 0 && i < n) {
                if (start(i) <= t && t <= end(i)) {
                    playVideoRecord();
                    return;
                }
                // j is the entry visited just before i. Coming from j on the other side of t means
                // that t lies in the gap between the two, and the nearer one is taken unless both
                // are more than 60 s away. With an end at 100, the next start at 150 and t at 110,
                // the distances are 10 and 40, so the earlier recording is chosen. A time before
                // the first recording takes that recording at any distance.
                if (t < start(i)) {
                    if (j == i - 1) {
                        if (i == 0) {
                            chosen = 0;
                        } else {
                            const int64_t a = t - end(j);
                            const int64_t b = start(i) - t;
                            chosen = (a > kNeighbourSeconds && b > kNeighbourSeconds) ? -1 : (a > b ? i : j);
                        }
                        break;
                    }
                    j = i;
                    --i;
                } else {
                    if (j == i + 1) {
                        const int64_t a = t - end(i);
                        const int64_t b = start(j) - t;
                        chosen = (a > kNeighbourSeconds && b > kNeighbourSeconds) ? -1 : (a < b ? i : j);
                        break;
                    }
                    // Walking off the end of the list leaves chosen at -1: a time after the last
                    // recording starts nothing.
                    j = i;
                    ++i;
                }
            }
        }
        if (chosen >= 0 && chosen < n) {
            if (m_sliderLayout != nullptr) {
                // A recording picked from a gap plays from its beginning, even when t lies after
                // its end.
                m_sliderLayout->setPercent(static_cast<int>(start(chosen) - m_curInterval.startTime / 1000));
            }
            playVideoRecord();
            return;
        }
        tess::log("VideoPlayView::playVideoByNumber error 2 m_vecCurValidVideoData.size():%lu",
                  static_cast<unsigned long>(n));
    }
    if (m_recordingScrollView != nullptr) {
        upateCurRecordingStatus(m_recordingScrollView->getPlayTime());
    }
}

void VideoPlayView::playVideoByTime(long t) {
    m_isTimelineScrubbing = false;
    m_isTimelineTouching = false;
    m_isTimelineFling = false;
    auto window = std::find_if(m_videoRecordIntervalList.begin(), m_videoRecordIntervalList.end(),
                               [t](const VideoRecordIntervalData& w) {
                                   return w.startTime / 1000 <= t && t <= w.endTime / 1000;
                               });
    if (window == m_videoRecordIntervalList.end()) {
        return;
    }
    // Compared before the rebuild, because the loop below already reads m_curInterval as the
    // tapped window.
    const bool changed = m_curInterval.startTime != window->startTime;
    rebuildPlayWindow(*window, static_cast<int64_t>(t) * 1000);
    int64_t percent = 0;
    for (const VideoRecordData& r : m_curInterval.recordings) {
        if (r.startTime / 1000 <= t && t <= r.endTime / 1000) {
            const int64_t d = t - r.startTime / 1000;
            const int64_t o = r.startTime / 1000 - window->startTime / 1000;
            // With a recording 300 s into the window, a tap 25 s into it gives 315, a tap 2 s into
            // it gives 290, and a tap 7 s into it gives 300. The check on o keeps the second case
            // from going below zero. A tap outside the recordings leaves 0, the window's start.
            if (d > kTapLeadSeconds) {
                percent = o + d - kTapLeadSeconds;
            } else if (d < kTapStartSeconds && o > kTapLeadSeconds) {
                percent = o - kTapLeadSeconds;
            } else {
                percent = o;
            }
        }
    }
    // Reached only once a window is found, so a tap outside the list leaves the current play
    // running.
    stopForHistoryStart();
    if (changed) {
        updateVideoProgress();
    }
    if (m_sliderLayout != nullptr) {
        m_sliderLayout->setPercent(static_cast<int>(percent));
    }
    playVideoRecord();
}

void VideoPlayView::updateCurVideoPlay(bool toFirst) {
    m_isStartAwaitingOlderList = false;
    int position = 1;
    auto window = m_videoRecordIntervalList.begin();
    for (; window != m_videoRecordIntervalList.end(); ++window, ++position) {
        if (window->startTime <= m_playTime && m_playTime <= window->endTime) {
            break;
        }
    }
    int64_t percent = 0;
    // The step buttons go to a window's first recording; any other move
    // plays the clip running at the play time, which may have begun in the
    // older window: a start waits for that window's list.
    bool awaitOlderList = false;
    if (window != m_videoRecordIntervalList.end()) {
        rebuildPlayWindow(*window, toFirst ? std::nullopt : std::optional<int64_t>(m_playTime));
        awaitOlderList = !toFirst && m_recordingLookups.awaitsOlderList(*window, m_playTime);
        for (const VideoRecordData& r : m_curInterval.recordings) {
            if (r.startTime <= m_playTime && m_playTime <= r.endTime) {
                percent = (m_playTime - window->startTime) / 1000;
                break;
            }
        }
    } else {
        // A list shorter than kWindowCount would end the search at a small position; raising it
        // makes the check below return instead of moving the list.
        position = std::max(position, kPastTheList);
    }
    if (percent == 0 && toFirst && !m_curInterval.recordings.empty()) {
        percent = (m_curInterval.recordings.front().startTime - m_curInterval.startTime) / 1000;
    }
    if (position >= kPastTheList) {
        return;
    }
    // Both arguments are the distance to position 6: position 9 moves by 3, position 2 by 4, and 4
    // to 7 stay put. percent and awaitOlderList are worked out before this, and window is not read
    // after the list may have moved.
    if (position > 7) {
        movebackRecordList(position - 6);
    } else if (position < 4) {
        moveForwarRecordList(6 - position);
    }
    updateVideoProgress();
    // The start is put off, not dropped: the flag records it, and the next updateCurVideoPlay or
    // stopForHistoryStart clears it.
    if (awaitOlderList && !m_isVideoStarted && (m_isPlayHistory || m_isSpeedPlay)) {
        m_isStartAwaitingOlderList = true;
        return;
    }
    if (m_curInterval.recordings.empty()) {
        return;
    }
    if (!m_isPlayHistory && !m_isSpeedPlay && getIsRealTime() && m_sliderLayout != nullptr) {
        m_sliderLayout->setPercent(m_sliderLayout->getMaxPercent());
    }
    if (!m_isVideoStarted && (m_isPlayHistory || m_isSpeedPlay)) {
        if (m_sliderLayout != nullptr) {
            m_sliderLayout->setPercent(static_cast<int>(percent));
        }
        if (m_isSpeedPlay) {
            playVideoSpeed();
        } else {
            tess::log("updateCurVideoPlay PlayRecord");
            playVideoRecord();
        }
        if (m_recordingScrollView != nullptr && m_sgTime != nullptr) {
            m_recordingScrollView->resetLayoutByTime(m_sgTime->getCurSecond());
        }
    }
}
