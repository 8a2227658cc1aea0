// Which stored recording covers a second, over the camera view's loaded
// windows: the timeline colours its one-minute lines and the status text
// says why nothing plays (getRecording, 30 s tolerance, the whole list),
// playback picks its file (getCurValidRecording, 60 s tolerance, the copy
// of the played window). refreshPlayWindow keeps that copy on the window
// under the timeline's play time and that window near the middle of the list.
//
// The copy normally holds only its window's recordings. The archive lists
// a clip in the window where it starts, so the clip running a few seconds
// after a window's start may be listed in the older window: when none of
// the window's own recordings runs at the time played and the older
// window's last one does, the copy carries that recording in front, and
// playback (the slider, the playlist and its file hand-over) finds it there.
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

#include <optional>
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
    // Makes the copy the window to play from tMs (Unix ms): its recordings
    // but those about to expire (marked expired in the window), led by the
    // older window's last recording when that one, and none of the
    // window's own, runs at tMs. Without tMs, only the window's own.
    void copyPlayWindow(VideoRecordIntervalData& window, std::optional<int64_t> tMs);
    // True while the clip running at tMs cannot be known yet: tMs lies in
    // the window's first minute, before its first recording, and the older
    // window's list has not come in (neither loaded nor failed).
    bool awaitsOlderList(const VideoRecordIntervalData& window, int64_t tMs);
    // The copy once its window's marks are complete: a plain copy of the
    // window, still led by the recording it carried from the older window.
    void takeMarkedWindow(const VideoRecordIntervalData& window);

    // Points the copy at the window holding playTime (Unix s), leaving the
    // expired recordings out (and marking them in the list), and slides the
    // list so that window stands at position 4 to 7 of the twelve. A copy
    // already made from that window stays, but for the recording carried
    // from the older window, which follows playTime. A play time after the
    // newest window slides one window forward and finds none.
    Refresh refreshPlayWindow(long playTime, RecordingWindowList& windowList);

    // The recording of the window list whose range holds t; no tolerance.
    VideoRecordData* getRecordingByTime(long t);
    // Index of the copy's first recording with this url, or -1.
    int getFileDateByName(const std::string& path) const;
    // The copy's recording at i, or null when i is out of range.
    VideoRecordData* getFileDateByIndex(int i);

private:
    // The window just older than window in the list, or null.
    VideoRecordIntervalData* olderWindow(const VideoRecordIntervalData& window);
    // The older window's last recording when it began before window, runs
    // at tMs (Unix ms) and can still be played, while no recording of the
    // copy's own does; else null. One about to expire is marked expired.
    VideoRecordData* clipRunningInto(const VideoRecordIntervalData& window, int64_t tMs);

    RecordingTimelineMembers m_members;
};
