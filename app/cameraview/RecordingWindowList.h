// The twelve two-hour windows of the camera view's recordings timeline, 24
// hours laid around the time the user looks at, and every request the view
// sends for them: the recording list of a window (command 82, tag
// "updateRecording"), the camera's oldest recording ("getRecordingStartTime"),
// the live-edge refresh ("updateAdd"), motion and sound marks (command 66,
// "CurVideoData") and offline periods (command 66, "OfflineEvents",
// "LastOfflineEvents", "BackOfflineEvents", "AddOfflineEvents").
//
// Window states: a window is idle until its request delay runs out (the
// window holding the focus time first, together with the older one when
// the clip running at that time may have begun there; the others one
// second apart per step), requested with a 20 s deadline, and then loaded
// or failed; a lost reply makes it idle again with a 2 s delay. A reply as
// long as the request's limit may not be all the server holds: the window
// stays requested while the rest is asked for from its last recording on,
// page by page, each page with a new deadline. A page lost on the way is
// asked again on its own, what was taken is kept, and the marks of what
// was taken are asked meanwhile. Marks are
// asked again every 20 s while unanswered; an unanswered offline request
// is sent again every 5 s, and only one is in flight at a time.
//
// Works on the view's members (RecordingTimelineMembers) and queues every
// request for the session's tick (netlink::session(): type 0, AES, to the
// server). Time is the engine clock's. Main thread only.
#pragma once

#include "app/cameraview/RecordingTimeline.h"

#include <functional>
#include <string>

class RecordingWindowList {
public:
    static constexpr float fRequestIntervalTime = 1.0f; // s between neighbouring windows' requests
    static constexpr int64_t kReplyDeadlineSeconds = 20;
    static constexpr float kLostReplyDelay = 2.0f;
    static constexpr int64_t kMarksRetrySeconds = 20;
    static constexpr float kOfflineRetrySeconds = 5.0f;
    static constexpr float kLiveEdgeRefreshSeconds = 30.0f;
    static constexpr int kArchiveLimit = 1200;
    static constexpr int kOfflineLimit = 120;
    // Pages a window's list is asked in after its first, at most: four
    // times what a bound's worth of full pages takes. A path that answers
    // each page with a recording or two more ends here, not a second of
    // the window at a time.
    static constexpr int kMaxPagesAfterTheFirst =
        4 * static_cast<int>(recording_timeline::kMaxWindowRecordings / kArchiveLimit);

    explicit RecordingWindowList(RecordingTimelineMembers members);

    void setCameraId(uint32_t cameraId) { m_cameraId = cameraId; }
    uint32_t getCameraId() const { return m_cameraId; }

    // Empties windows and offline periods, lays twelve windows around t
    // (Unix s; the sixth starts a minute before a t more than 14 h back)
    // and asks for the offline periods up to the newest window's end. The
    // window holding t, and the one holding the minute before t when they
    // differ, are asked for on the next frame.
    void initVideoRecordIntervalList(long long t);
    // Slides n (1..11) windows towards the present, stopping at the live
    // edge (a newest window ending within the last 120 s).
    void moveForwarRecordList(int n);
    // Slides n (1..11) windows into the past.
    void movebackRecordList(int n);
    // Requests at once the idle window that holds t (Unix ms), if any.
    void getArchiveByRecordList(long long t);

    void getArchive2(long long start, long long end, bool forward, const std::string& tag);
    // After a page of `pageItems` items filed into the window (`filed` of
    // them new to it): when the page was as long as the limit and moved the
    // window's list on, asks for what follows the window's last recording
    // under the page's tag, and for "updateRecording" keeps the window
    // requested with a new deadline. False, asking nothing, when the page
    // was shorter, brought nothing new, or the window holds a last
    // recording at its end or has been asked its most pages; its pages
    // have then ended (endPages).
    bool askForNextPage(VideoRecordIntervalData& window, size_t pageItems, size_t filed, const std::string& tag);
    // A window's pages have ended: what its bound let go of its oldest
    // recordings meanwhile is logged, once, and the count starts again.
    static void endPages(VideoRecordIntervalData& window);
    void getRecordingStartTime();
    // Dropped (with its range) while another offline request is in flight.
    void getOfflineEvents(long long from, long long to, const std::string& tag);
    // from and to in Unix ms; the request carries seconds.
    void getMotionEvents(long long from, long long to, const std::string& tag);

    // The per-frame requests: the offline retry, then each window's
    // deadline, delay and marks retry. dt in seconds.
    void updateRequests(float dt);
    // The per-frame live-edge refresh of the newest window: every 30 s it
    // asks for the recordings and offline periods added since, and while
    // playing live it slides the list on when the present has left the
    // newest window.
    void updateLiveEdge(float dt, bool isRealTime);

private:
    // The window's recording list asked for (it is requested, with a new
    // deadline): whole from its start, or, when it holds the pages taken
    // so far, the page that follows them alone.
    void askWindow(VideoRecordIntervalData& window, int64_t now);
    void sendOfflineRequest();
    // Queues one request payload (compact JSON text) under a server command.
    static void sendRequest(uint8_t command, const std::string& payload);
    VideoRecordIntervalData makeWindow(int64_t startTime, int64_t endTime, float delay) const;

    RecordingTimelineMembers m_members;
    uint32_t m_cameraId = 0;
    float m_offlineRetrySeconds = 0.0f; // until the in-flight offline request goes again
};
