// Which stored recording covers a second, over the camera view's loaded
// windows: the timeline colours its one-minute lines and the status text
// says why nothing plays (getRecording, 30 s tolerance, the whole list),
// playback picks its file (getCurValidRecording, 60 s tolerance, the copy
// of the played window). refreshPlayWindow keeps that copy on the window
// under the timeline's play time and that window near the middle of the list.
//
// The searches guess an index from about one recording a minute and walk
// outward from it: a lookup normally touches one or two recordings,
// allocates nothing and returns a pointer into the list or the copy, valid
// until either changes (a reply, a slide, a refresh). Callers may write
// through it (the expired mark, the motion picture data).
//
// Main thread only.
#pragma once

#include "app/cameraview/RecordingTimeline.h"
#include "app/cameraview/RecordingWindowList.h"

#include <string>

class RecordingLookups {
public:
    static constexpr int64_t kListToleranceSeconds = 30;
    static constexpr int64_t kPlayToleranceSeconds = 60;
    static constexpr int kPlayWindowFound = 2001;

    // What the status text over the video says for a second.
    enum class Status { Playable, Expired, Offline, Standby };

    explicit RecordingLookups(RecordingTimelineMembers members);

    // The recording of the window list at t (Unix s), else the nearer
    // neighbour within 30 s, else null; *offline is 1 when there is none and
    // t lies in an offline period of the window searched, else 0.
    VideoRecordData* getRecording(long t, int* offline);
    // The same over the played window's copy with 60 s tolerance, where a t
    // before the first recording gives the first. With a result *index is
    // its index (offline untouched); without, *offline is set (index untouched).
    VideoRecordData* getCurValidRecording(long long t, int* index, int* offline);
    // The status text's case for t.
    Status recordingStatus(long t);

    struct Refresh {
        int result = 0;               // 2001 when a window holds the play time, else 0
        bool copyReplaced = false;    // the copy now comes from another window
    };
    // Points the copy at the window holding playTime (Unix s), leaving the
    // expired recordings out (and marking them in the list), and slides the
    // list so that window stands at position 4 to 7 of the twelve. A play
    // time after the newest window slides one window forward and finds none.
    Refresh refreshPlayWindow(long playTime, RecordingWindowList& windowList);

    // The recording of the window list whose range holds t; no tolerance.
    VideoRecordData* getRecordingByTime(long t);
    // Index of the copy's first recording with this url, or -1.
    int getFileDateByName(const std::string& path) const;
    // The copy's recording at i, or null when i is out of range.
    VideoRecordData* getFileDateByIndex(int i);

private:
    RecordingTimelineMembers m_members;
};
