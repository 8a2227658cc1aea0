/*
 * Lays out a run of time windows, slides it through time and asks the server for what each window
 * lacks. initVideoRecordIntervalList comes first; after that updateRequests, given the elapsed
 * seconds, counts down each window's delay, sends its request and repeats those left unanswered.
 * Long lists come in pages, which askForNextPage chains from the last recording taken.
 * updateLiveEdge separately follows the present by asking for additions and laying a new window.
 * Progress is kept in the windows' own request and mark states and in one shared slot for the
 * offline request, so a slide discards a window together with its state.
 */
#include "app/cameraview/RecordingWindowList.h"

#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#include <cstdlib>
#include <utility>

using namespace recording_timeline;

namespace {

constexpr int64_t kLiveEdgeSlackSeconds = 120; // a newest window ending this close to now is the edge
constexpr int64_t kFocusKMax = 6;              // windows up to 14 h back keep the present as anchor
constexpr int kFarFocus = 6;                   // a time further back lies in the sixth window
constexpr int64_t kFarAnchorOffset = 43199;    // s from that window's start to the newest window's end
// The clip running at a time began at most this long before it (the clips
// are about a minute long, and the archive lists a clip in the window where
// it starts): an event's row opens a second before the event, inside its
// clip. The sixth window starts this long before a far time; nearer times
// keep the windows ending at the present, so when the time lies in its
// window's first minute the older window, where that clip may have begun,
// is asked for together with the time's own.
constexpr int64_t kClipLeadSeconds = 60;
constexpr int64_t kRefreshGapSeconds = 60;     // a newest window older than this asks for additions
constexpr int64_t kBoundaryStepMs = 60000;
constexpr float kRefreshAgain = 61.0f; // above the refresh interval: refresh on the next frame

int64_t nowSeconds() {
    return tess::Clock::wallNow().seconds;
}

MYJson::Value typeArray(const char* first, const char* second) {
    MYJson::Value types(MYJson::arrayValue);
    types.append(first);
    types.append(second);
    return types;
}

} // namespace

RecordingWindowList::RecordingWindowList(RecordingTimelineMembers members) : m_members(members) {}

// The result of queueFrame is ignored. Window lists, marks and offline events are recovered by the
// deadlines in updateRequests; other requests are not repeated here.
void RecordingWindowList::sendRequest(uint8_t command, const std::string& payload) {
    (void)netlink::session().queueFrame(command, FRAME_CMD_REQ, payload, kCryptoAES, netlink::kServerAddress);
}

// Times are in milliseconds, the delay in seconds. A delay of 0 makes the window due at the next
// updateRequests.
VideoRecordIntervalData RecordingWindowList::makeWindow(int64_t startTime, int64_t endTime, float delay) const {
    VideoRecordIntervalData window;
    window.startTime = startTime;
    window.endTime = endTime;
    window.requestState = kRequestIdle;
    window.requestDeadline = 0;
    window.requestDelay = delay;
    window.motionState = kMarksNotLoaded;
    window.motionDeadline = 0;
    return window;
}

// t is in Unix seconds. The windows are built anew, so pointers into the old list are invalid
// afterwards.
void RecordingWindowList::initVideoRecordIntervalList(long long t) {
    m_members.windows.clear();
    m_members.offlinePeriods.clear();
    const int64_t now = nowSeconds();
    // For t 20000 s ago k is 2 and the focus is window 3, which spans 21599 to 14400 s ago. It is
    // asked at once, its neighbours one interval later, the next ones after two.
    const int64_t k = (now - t) / kWindowSeconds;
    int64_t anchor = now;
    int focus = static_cast<int>(k + 1);
    if (k > kFocusKMax) {
        // The sixth window ends 5 * 7200 = 36000 s before the anchor and lasts 7199 s, so it
        // starts 43199 s before it, which is exactly t - 60.
        anchor = t - kClipLeadSeconds + kFarAnchorOffset;
        focus = kFarFocus;
    }
    m_members.offlineFromTime = 0;
    m_members.offlineToTime = 0;
    m_members.offlinePeriods.clear();
    getOfflineEvents(0, anchor, "OfflineEvents");
    const int64_t clipStartMs = (t - kClipLeadSeconds) * 1000;
    for (int i = 0; i < kWindowCount; ++i) {
        const int64_t endTime = (anchor - kWindowSeconds * i) * 1000;
        const int64_t startTime = endTime - kWindowSpanMs;
        // With t 30 s into window 3, the clip may have begun in window 4, so both get delay 0. The
        // edges and clipStartMs are all whole seconds, so the time cannot fall into the one-second
        // step between windows.
        const bool mayHoldClipStart = startTime <= clipStartMs && clipStartMs <= endTime;
        const float delay =
            mayHoldClipStart ? 0.0f : static_cast<float>(std::abs(i + 1 - focus)) * fRequestIntervalTime;
        m_members.windows.push_back(makeWindow(startTime, endTime, delay));
    }
}

// Adds up to n newer windows in front and drops as many from the back, so the count stays the
// same. Pointers into a dropped window become invalid.
void RecordingWindowList::moveForwarRecordList(int n) {
    if (n < 1 || n > kWindowCount - 1 || m_members.windows.empty()) {
        return;
    }
    const int64_t now = nowSeconds();
    for (int i = 0; i < n; ++i) {
        const VideoRecordIntervalData& newest = m_members.windows.front();
        // A newest window that ends less than two minutes ago, or in the future, already reaches
        // the present, so no window is laid beyond it.
        if (toSeconds(newest.endTime) >= now - kLiveEdgeSlackSeconds) {
            return;
        }
        // A newest window ending at 10000 s is followed by one from 10001 to 17200 s. The delay
        // builds on the neighbour's, so windows laid in one slide are asked one after another
        // rather than together.
        VideoRecordIntervalData window =
            makeWindow(newest.endTime + 1000, newest.endTime + kWindowMs, newest.requestDelay + fRequestIntervalTime);
        m_members.windows.pop_back();
        m_members.windows.push_front(std::move(window));
    }
    const int64_t newestEnd = toSeconds(m_members.windows.front().endTime);
    // Only the part after what offline replies already cover is asked for.
    if (m_members.offlineToTime + 1 < newestEnd) {
        getOfflineEvents(m_members.offlineToTime + 1, newestEnd, "LastOfflineEvents");
    }
}

// The mirror of moveForwarRecordList, but without a limit in the past: n older windows always go
// on at the back while the newest leave at the front.
void RecordingWindowList::movebackRecordList(int n) {
    if (n < 1 || n > kWindowCount - 1 || m_members.windows.empty()) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        const VideoRecordIntervalData& oldest = m_members.windows.back();
        VideoRecordIntervalData window =
            makeWindow(oldest.startTime - kWindowMs, oldest.startTime - 1000, oldest.requestDelay + fRequestIntervalTime);
        m_members.windows.pop_front();
        m_members.windows.push_back(std::move(window));
    }
    const int64_t oldestStart = toSeconds(m_members.windows.back().startTime);
    if (oldestStart < m_members.offlineFromTime - 1) {
        getOfflineEvents(oldestStart, m_members.offlineFromTime - 1, "BackOfflineEvents");
    }
}

// t is in Unix milliseconds here, unlike in initVideoRecordIntervalList. The window is asked
// without waiting for its delay; the idle test keeps one already asked, loaded or failed from
// being asked again.
void RecordingWindowList::getArchiveByRecordList(long long t) {
    for (VideoRecordIntervalData& window : m_members.windows) {
        if (window.startTime <= t && t <= window.endTime && window.requestState == kRequestIdle) {
            askWindow(window, nowSeconds());
            return;
        }
    }
}

void RecordingWindowList::askWindow(VideoRecordIntervalData& window, int64_t now) {
    window.requestState = kRequestSent;
    window.requestDeadline = now + kReplyDeadlineSeconds;
    if (window.recordings.empty()) {
        getArchive2(window.startTime, window.endTime, true, "updateRecording");
    } else {
        // Recordings are already there when a later page was lost, so the list resumes 1 ms after
        // the start of the last one instead of from the beginning.
        getArchive2(window.recordings.back().startTime + 1, window.endTime, true, "updateRecording");
    }
}

// start and end are in milliseconds. The tag travels with the request; askForNextPage uses it to
// tell a window's own list from additions.
void RecordingWindowList::getArchive2(long long start, long long end, bool forward, const std::string& tag) {
    MYJson::Value request;
    request["start"] = start;
    request["end"] = end;
    request["Limit"] = kArchiveLimit;
    request["cameraId"] = m_cameraId;
    request["ScanIndexForward"] = forward;
    request["tag"] = tag;
    sendRequest(FRAME_CMD_ARCHIVE, QelUtils::getFastString(request));
}

// Returns true when a further page was asked for, false when the list is finished or given up. A
// page shorter than the limit is the last one. If nothing was filed, the last recording has not
// moved on and the next request would only repeat this one.
bool RecordingWindowList::askForNextPage(VideoRecordIntervalData& window, size_t pageItems, size_t filed,
                                         const std::string& tag) {
    // Nothing can follow a last recording at the window's very end.
    if (pageItems < static_cast<size_t>(kArchiveLimit) || filed == 0 || window.recordings.empty() ||
        window.recordings.back().startTime >= window.endTime) {
        endPages(window);
        return false;
    }
    // Bounds the chain against replies that never end: at most kMaxPagesAfterTheFirst + 1 pages
    // are taken for one list, and the recordings received so far stay.
    if (window.pagesAsked >= kMaxPagesAfterTheFirst) {
        tess::log("RecordingWindowList: the window %lld-%lld is not whole after %d pages; what follows its "
                  "recording of %lld is not asked",
                  static_cast<long long>(window.startTime), static_cast<long long>(window.endTime),
                  window.pagesAsked + 1, static_cast<long long>(window.recordings.back().startTime));
        endPages(window);
        return false;
    }
    ++window.pagesAsked;
    // Only the window's own list goes back to the sent state with a new deadline, so
    // updateRequests repeats it if lost. Pages of additions leave the state alone.
    if (tag == "updateRecording") {
        window.requestState = kRequestSent;
        window.requestDeadline = nowSeconds() + kReplyDeadlineSeconds;
    }
    // The server's query takes a time bound: the next page starts just
    // after the last recording it gave.
    getArchive2(window.recordings.back().startTime + 1, window.endTime, true, tag);
    return true;
}

void RecordingWindowList::endPages(VideoRecordIntervalData& window) {
    if (window.droppedRecordings > 0) {
        tess::log("RecordingWindowList: the window %lld-%lld holds more recordings than the %zu it keeps; its "
                  "%zu oldest are dropped, the newest kept",
                  static_cast<long long>(window.startTime), static_cast<long long>(window.endTime),
                  kMaxWindowRecordings, window.droppedRecordings);
    }
    // Both counters start again from zero, so the next list of this window gets its full number of
    // pages and reports only its own drops.
    window.droppedRecordings = 0;
    window.pagesAsked = 0;
}

void RecordingWindowList::getRecordingStartTime() {
    MYJson::Value request;
    request["start"] = 0;
    request["end"] = static_cast<long long>(tess::Clock::wallNow().seconds * 1000);
    // Scanning forward from time 0 with a limit of one yields the oldest recording up to now.
    request["Limit"] = 1;
    request["cameraId"] = m_cameraId;
    request["ScanIndexForward"] = true;
    request["tag"] = "getRecordingStartTime";
    sendRequest(FRAME_CMD_ARCHIVE, QelUtils::getFastString(request));
}

// from and to are in Unix seconds. Only one offline request can be open: a call made while another
// is in flight does nothing, so callers compare the covered range again on a later slide or
// refresh.
void RecordingWindowList::getOfflineEvents(long long from, long long to, const std::string& tag) {
    if (m_members.offlineRequesting) {
        return;
    }
    m_members.offlineRequesting = true;
    m_offlineRetrySeconds = kOfflineRetrySeconds;
    MYJson::Value request;
    request["cameraId"] = m_cameraId;
    request["dir"] = false;
    request["from"] = from;
    request["to"] = to;
    if (tag == "OfflineEvents") {
        request["Limit"] = kOfflineLimit;
    }
    request["type"] = typeArray("camera offline", "camera online");
    request["tag"] = tag;
    // The text is kept so that updateRequests can send the identical request again until the flag
    // is cleared.
    m_members.offlineRequestText = QelUtils::getFastString(request);
    sendOfflineRequest();
}

void RecordingWindowList::sendOfflineRequest() {
    sendRequest(FRAME_CMD_EVENT_GET_LIST, m_members.offlineRequestText);
}

void RecordingWindowList::getMotionEvents(long long from, long long to, const std::string& tag) {
    MYJson::Value request;
    request["cameraId"] = m_cameraId;
    request["dir"] = true;
    // The window's milliseconds become the seconds the event query takes; getOfflineEvents is
    // given seconds already.
    request["from"] = from / 1000;
    request["to"] = to / 1000;
    request["type"] = typeArray("motion", "sound");
    request["tag"] = tag;
    sendRequest(FRAME_CMD_EVENT_GET_LIST, QelUtils::getFastString(request));
}

// dt is the time in seconds since the last call. Delays and the offline retry run on dt, while
// reply deadlines are compared with the wall clock.
void RecordingWindowList::updateRequests(float dt) {
    if (m_members.offlineRequesting) {
        m_offlineRetrySeconds -= dt;
        if (m_offlineRetrySeconds < 0.0f && !m_members.offlineRequestText.empty()) {
            m_offlineRetrySeconds = kOfflineRetrySeconds;
            sendOfflineRequest();
        }
    }
    const int64_t now = nowSeconds();
    for (VideoRecordIntervalData& window : m_members.windows) {
        if (window.requestState == kRequestSent && window.requestDeadline < now) {
            // An overdue window is not asked again in this pass: it turns idle and the other
            // branch sends the request once kLostReplyDelay has run down. askWindow then continues
            // after the recordings it already holds.
            window.requestState = kRequestIdle;
            window.requestDelay = kLostReplyDelay;
            // A page after the first is lost: the recordings taken stay
            // and are shown, so their marks are asked now; the whole
            // list's are asked again once it is whole.
            if (!window.recordings.empty() && window.motionState == kMarksNotLoaded) {
                window.motionState = kMarksRequested;
                window.motionDeadline = now + kMarksRetrySeconds;
                getMotionEvents(window.startTime, window.endTime, "CurVideoData");
            }
        } else if (window.requestState == kRequestIdle) {
            window.requestDelay -= dt;
            if (window.requestDelay <= 0.0f) {
                askWindow(window, now);
            }
        }
        // Marks are repeated independently of the list's state. When they were first asked just
        // above, the deadline set there keeps this from sending them a second time in the same
        // pass.
        if (window.motionState == kMarksRequested && window.motionDeadline < now) {
            window.motionDeadline = now + kMarksRetrySeconds;
            getMotionEvents(window.startTime, window.endTime, "CurVideoData");
        }
    }
}

// Does its work only after more than kLiveEdgeRefreshSeconds have added up. What follows depends
// on whether now lies inside the newest window or past its end.
void RecordingWindowList::updateLiveEdge(float dt, bool isRealTime) {
    m_members.intervalRefreshTime += dt;
    if (m_members.intervalRefreshTime <= kLiveEdgeRefreshSeconds || m_members.windows.empty()) {
        return;
    }
    m_members.intervalRefreshTime = 0.0f;
    const int64_t now = nowSeconds();
    VideoRecordIntervalData& newest = m_members.windows.front();
    if (toSeconds(newest.startTime) < now && now < toSeconds(newest.endTime)) {
        if (!newest.recordings.empty()) {
            const int64_t lastEnd = newest.recordings.back().endTime;
            if (toSeconds(lastEnd) + kRefreshGapSeconds < now) {
                // The range begins one second before the last recording's end, not at the window's
                // start, so only the newest part is fetched.
                getArchive2(lastEnd - 1000, newest.endTime, true, "updateAdd");
                getOfflineEvents(m_members.offlineToTime + 1, toSeconds(newest.endTime), "AddOfflineEvents");
            }
        } else if (toSeconds(newest.startTime) + kRefreshGapSeconds < now && m_members.windows.size() > 1) {
            // A recording that began in the second window may run on into
            // this one: move the boundary to its end, or a minute back.
            VideoRecordIntervalData& second = *std::next(m_members.windows.begin());
            // The gap is in milliseconds. If the second window ends at 7200000 and its last
            // recording at 7170000, the gap is 30000: the second window then ends at 7169999 and
            // the newest starts at 7170000.
            const int64_t gap = second.recordings.empty() ? 0 : second.endTime - second.recordings.back().endTime;
            if (!second.recordings.empty() && 0 < gap && gap < kBoundaryStepMs) {
                const int64_t lastEnd = second.recordings.back().endTime;
                second.endTime = lastEnd - 1;
                newest.startTime = lastEnd;
                getArchive2(second.startTime, newest.endTime, true, "updateAdd");
            } else {
                // Both edges move by the same minute, so the step between the windows is kept, and
                // each refresh that still finds the newest window empty moves them again. The
                // newest window's end stays, since moveForwarRecordList counts from it.
                second.endTime -= kBoundaryStepMs;
                newest.startTime -= kBoundaryStepMs;
            }
            getArchive2(newest.startTime, newest.endTime, true, "updateAdd");
            getOfflineEvents(m_members.offlineToTime + 1, toSeconds(newest.endTime), "AddOfflineEvents");
        }
    } else if (toSeconds(newest.endTime) + kRefreshGapSeconds < now && isRealTime) {
        // Only live viewing lets the list follow the clock; during playback of older footage
        // refreshPlayWindow does the sliding.
        moveForwarRecordList(1);
        m_members.intervalRefreshTime = kRefreshAgain;
        // The loaded state keeps updateRequests from asking for the front window's list; its
        // recordings are asked for by this method under "updateAdd".
        m_members.windows.front().requestState = kRequestLoaded;
    }
}
