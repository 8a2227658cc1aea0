/*
 * Answers which recording covers a given second and keeps a separate copy of the window being
 * played. Lookups first find the window that holds the time, then search its recordings, which
 * must be in time order. refreshPlayWindow drives the copy: it finds the window under the play
 * time, copies it or only renews the clip carried from the older window, and then slides the list.
 * The results are pointers into the list or the copy, so the list's slides and the copy's inserts
 * and erases decide how long they live.
 */
#include "app/cameraview/RecordingLookups.h"

#include "app/cameraview/ArchiveReplies.h"

#include <algorithm>
#include <iterator>

using namespace recording_timeline;

namespace {

// The value -1 matters to findRecording: there it equals i - 1 when i is 0, which ends the walk
// for a time before the first recording.
constexpr int kNone = -1;
constexpr int64_t kGuessSecondsPerRecording = 60;
constexpr int kMiddleLow = 4;  // play window positions 4..7 (1 = newest) stay put
constexpr int kMiddleHigh = 7;
constexpr int kMiddle = 6;

// The index of the recording at t, else of the nearer neighbour within the
// tolerance, else kNone. Starts at the index one recording a minute would
// give and walks toward t; on equal distances the one examined first wins.
// With firstBeforeIsResult a t before the first recording gives index 0.
int findRecording(const std::vector<VideoRecordData>& recordings, int64_t t, int64_t tolerance,
                  bool firstBeforeIsResult) {
    const int n = static_cast<int>(recordings.size());
    if (n == 0) {
        return kNone;
    }
    // A time before the first recording gives a guess of 0 or less, so the walk starts at index 0.
    // The clamp is done in 64 bits, before the cast to int, so a far-off time cannot overflow the
    // index.
    const int64_t guess = (t - toSeconds(recordings[0].startTime)) / kGuessSecondsPerRecording;
    int i = static_cast<int>(std::clamp<int64_t>(guess, 0, n - 1));
    int prev = kNone;
    while (i >= 0 && i < n) {
        const int64_t start = toSeconds(recordings[i].startTime);
        const int64_t end = toSeconds(recordings[i].endTime);
        if (start <= t && t <= end) {
            return i;
        }
        if (t < start) {
            // The walk came up from prev, so t lies in the gap between prev and i.
            if (prev == i - 1) {
                if (i == 0) {
                    return firstBeforeIsResult ? 0 : kNone;
                }
                const int64_t before = t - toSeconds(recordings[prev].endTime);
                const int64_t after = start - t;
                if (before > tolerance && after > tolerance) {
                    return kNone;
                }
                return before <= after ? prev : i;
            }
            prev = i;
            --i;
        } else {
            // The walk came down from prev, so t lies in the gap after i. With recordings at 0-50
            // s and 100-150 s, t = 70 guesses index 1, steps down to 0 and compares 20 s before
            // with 30 s after: index 0 is returned.
            if (prev == i + 1) {
                const int64_t before = t - end;
                const int64_t after = toSeconds(recordings[prev].startTime) - t;
                if (before > tolerance && after > tolerance) {
                    return kNone;
                }
                return before < after ? i : prev;
            }
            prev = i;
            ++i;
        }
    }
    // Reached by stepping past the last recording. The tolerance is applied only in a gap between
    // two recordings, so a t after the last one finds nothing here.
    return kNone;
}

bool inOfflinePeriod(const std::vector<CameraOfflineData>& periods, int64_t t) {
    return std::any_of(periods.begin(), periods.end(),
                       [t](const CameraOfflineData& p) { return p.startTime <= t && t <= p.endTime; });
}

// Both ends count, in whole seconds. Windows are laid with one second between the end of one and
// the start of the next, so no whole second falls between them.
bool holds(const VideoRecordIntervalData& window, int64_t t) {
    return toSeconds(window.startTime) <= t && t <= toSeconds(window.endTime);
}

bool runsAt(const VideoRecordData& record, int64_t t) {
    return toSeconds(record.startTime) <= t && t <= toSeconds(record.endTime);
}

// A recording that can still be played; one about to expire is marked.
bool playable(VideoRecordData& record) {
    // The mark is written into the record passed in, so callers pass the list's own record, and a
    // record once marked stays expired even if its time would no longer say so.
    if (record.isExpired || ArchiveReplies::isExpiredNow(record.expiredTime)) {
        record.isExpired = true;
        return false;
    }
    return true;
}

// The copy begins with a recording carried from the older window.
bool carriesOlderClip(const VideoRecordIntervalData& copy) {
    // No flag records the carried clip; it is known only by starting before the copy's window.
    return !copy.recordings.empty() && copy.recordings.front().startTime < copy.startTime;
}

// The newest window holding t (Unix s) and its position (1 = newest), or
// the list's end.
std::list<VideoRecordIntervalData>::iterator windowHolding(std::list<VideoRecordIntervalData>& windows, int64_t t,
                                                          int* position) {
    *position = 1;
    auto window = windows.begin();
    for (; window != windows.end(); ++window, ++*position) {
        if (holds(*window, t)) {
            break;
        }
    }
    return window;
}

} // namespace

RecordingLookups::RecordingLookups(RecordingTimelineMembers members) : m_members(members) {}

VideoRecordData* RecordingLookups::getRecording(long t, int* offline) {
    if (offline != nullptr) {
        *offline = 0;
    }
    std::list<VideoRecordIntervalData>& windows = m_members.windows;
    int position = 0;
    auto window = windowHolding(windows, t, &position);
    if (window == windows.end()) {
        return nullptr;
    }
    // A recording that began in the older window may run on past the
    // boundary into this window's first minute.
    if (static_cast<size_t>(position) < windows.size() && !window->recordings.empty() &&
        t < toSeconds(window->startTime) + kGuessSecondsPerRecording &&
        t < toSeconds(window->recordings.front().startTime)) {
        // The size test above keeps this step off the list's end. For a window starting at 7200 s
        // whose first recording starts at 7230 s, t = 7210 is searched in the older window, and so
        // are the offline periods below.
        ++window;
    }
    const int found = findRecording(window->recordings, t, kListToleranceSeconds, false);
    if (found != kNone) {
        return &window->recordings[found];
    }
    if (offline != nullptr && inOfflinePeriod(window->offlinePeriods, t)) {
        *offline = 1;
    }
    return nullptr;
}

VideoRecordData* RecordingLookups::getCurValidRecording(long long t, int* index, int* offline) {
    VideoRecordIntervalData& copy = m_members.playWindow;
    const int found = findRecording(copy.recordings, t, kPlayToleranceSeconds, true);
    if (found != kNone) {
        if (index != nullptr) {
            *index = found;
        }
        return &copy.recordings[found];
    }
    if (offline != nullptr) {
        *offline = inOfflinePeriod(copy.offlinePeriods, t) ? 1 : 0;
    }
    return nullptr;
}

RecordingLookups::Status RecordingLookups::recordingStatus(long t) {
    int offline = 0;
    const VideoRecordData* record = getRecording(t, &offline);
    if (record != nullptr) {
        return record->isExpired ? Status::Expired : Status::Playable;
    }
    return offline == 1 ? Status::Offline : Status::Standby;
}

RecordingLookups::Refresh RecordingLookups::refreshPlayWindow(long playTime, RecordingWindowList& windowList) {
    Refresh refresh;
    std::list<VideoRecordIntervalData>& windows = m_members.windows;
    if (windows.empty()) {
        return refresh;
    }
    // The slide only lays the newer window; the play time can be found in it on a later call.
    if (playTime > toSeconds(windows.front().endTime)) {
        windowList.moveForwarRecordList(1);
        return refresh;
    }
    int position = 0;
    auto window = windowHolding(windows, playTime, &position);
    if (window == windows.end()) {
        return refresh;
    }
    VideoRecordIntervalData& copy = m_members.playWindow;
    const int64_t playTimeMs = static_cast<int64_t>(playTime) * 1000;
    // The start time identifies the copied window, so a start moved by updateLiveEdge also causes
    // a fresh copy.
    if (copy.startTime != window->startTime) {
        copyPlayWindow(*window, playTimeMs);
        refresh.copyReplaced = true;
    } else {
        // The old carried clip goes first: clipRunningInto looks through the copy, and a clip left
        // in front would stay there after the play time had passed its end.
        if (carriesOlderClip(copy)) {
            copy.recordings.erase(copy.recordings.begin());
        }
        // The pointer leads into the list, not into the copy, so inserting into the copy does not
        // disturb it. Pointers held into the copy's recordings become invalid here.
        if (VideoRecordData* carried = clipRunningInto(*window, playTimeMs)) {
            copy.recordings.insert(copy.recordings.begin(), *carried);
        }
    }
    // Either slide aims at position 6: position 8 moves back by 2, position 1 forward by 5. Near
    // the present the forward slide may stop earlier, leaving the window at a lower position.
    if (position > kMiddleHigh) {
        windowList.movebackRecordList(position - kMiddle);
    } else if (position < kMiddleLow) {
        windowList.moveForwarRecordList(kMiddle - position);
    }
    refresh.result = kPlayWindowFound;
    return refresh;
}

// Matches by start and end time rather than by address, so a copy of a window will do. A window
// whose bounds have since changed in the list is not found.
VideoRecordIntervalData* RecordingLookups::olderWindow(const VideoRecordIntervalData& window) {
    std::list<VideoRecordIntervalData>& windows = m_members.windows;
    auto it = std::find_if(windows.begin(), windows.end(), [&window](const VideoRecordIntervalData& w) {
        return w.startTime == window.startTime && w.endTime == window.endTime;
    });
    if (it == windows.end() || std::next(it) == windows.end()) {
        return nullptr;
    }
    return &*std::next(it);
}

// The copy must already hold the window's own recordings, since they are checked first and take
// precedence over the older clip.
VideoRecordData* RecordingLookups::clipRunningInto(const VideoRecordIntervalData& window, int64_t tMs) {
    const int64_t t = toSeconds(tMs);
    const VideoRecordIntervalData& copy = m_members.playWindow;
    if (std::any_of(copy.recordings.begin(), copy.recordings.end(),
                    [t](const VideoRecordData& r) { return runsAt(r, t); })) {
        return nullptr;
    }
    VideoRecordIntervalData* older = olderWindow(window);
    if (older == nullptr || older->recordings.empty()) {
        return nullptr;
    }
    VideoRecordData& last = older->recordings.back();
    // playable comes last because it may mark the recording: only one that would otherwise be
    // carried is touched.
    if (last.startTime >= window.startTime || !runsAt(last, t) || !playable(last)) {
        return nullptr;
    }
    return &last;
}

// window must be one of the list, not the copy itself: clearing the copy's recordings would empty
// the very vector the loop reads.
void RecordingLookups::copyPlayWindow(VideoRecordIntervalData& window, std::optional<int64_t> tMs) {
    VideoRecordIntervalData& copy = m_members.playWindow;
    copy = window;
    copy.recordings.clear();
    for (VideoRecordData& record : window.recordings) {
        if (playable(record)) {
            copy.recordings.push_back(record);
        }
    }
    if (!tMs) {
        return;
    }
    if (VideoRecordData* carried = clipRunningInto(window, *tMs)) {
        copy.recordings.insert(copy.recordings.begin(), *carried);
    }
}

bool RecordingLookups::awaitsOlderList(const VideoRecordIntervalData& window, int64_t tMs) {
    const int64_t t = toSeconds(tMs);
    if (t >= toSeconds(window.startTime) + kGuessSecondsPerRecording ||
        (!window.recordings.empty() && t >= toSeconds(window.recordings.front().startTime))) {
        return false;
    }
    const VideoRecordIntervalData* older = olderWindow(window);
    // Idle counts as waiting too, because updateRequests puts a window whose reply is overdue back
    // to idle before asking again. The oldest window has no older one, so there is nothing to wait
    // for.
    return older != nullptr && (older->requestState == kRequestIdle || older->requestState == kRequestSent);
}

void RecordingLookups::takeMarkedWindow(const VideoRecordIntervalData& window) {
    VideoRecordIntervalData& copy = m_members.playWindow;
    if (!carriesOlderClip(copy)) {
        copy = window;
        return;
    }
    // Taken by value, since the assignment below replaces the vector it lives in.
    VideoRecordData carried = copy.recordings.front();
    copy = window;
    // The url check keeps the clip from standing twice in front when the window's own list already
    // begins with it.
    if (copy.recordings.empty() || copy.recordings.front().url != carried.url) {
        copy.recordings.insert(copy.recordings.begin(), std::move(carried));
    }
}

VideoRecordData* RecordingLookups::getRecordingByTime(long t) {
    for (VideoRecordIntervalData& window : m_members.windows) {
        // Two windows can hold the same second after updateLiveEdge moves a boundary: ends of
        // 10499 ms and starts of 10500 ms share second 10. A window without a match therefore does
        // not end the search.
        if (!holds(window, t)) {
            continue;
        }
        for (VideoRecordData& record : window.recordings) {
            if (toSeconds(record.startTime) <= t && t <= toSeconds(record.endTime)) {
                return &record;
            }
        }
    }
    return nullptr;
}

// The index counts a carried clip as 0, so it shifts by one when such a clip is added or removed
// and should not be kept across a refresh.
int RecordingLookups::getFileDateByName(const std::string& path) const {
    const std::vector<VideoRecordData>& recordings = m_members.playWindow.recordings;
    for (size_t i = 0; i < recordings.size(); ++i) {
        if (recordings[i].url == path) {
            return static_cast<int>(i);
        }
    }
    return kNone;
}

VideoRecordData* RecordingLookups::getFileDateByIndex(int i) {
    std::vector<VideoRecordData>& recordings = m_members.playWindow.recordings;
    if (i < 0 || i >= static_cast<int>(recordings.size())) {
        return nullptr;
    }
    return &recordings[i];
}
