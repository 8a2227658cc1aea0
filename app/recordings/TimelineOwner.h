// What the recording timeline reads of the camera view that owns it: the
// recording lookups over the view's loaded windows and the play from a
// tapped time. The camera view (a higher area) implements it; the timeline
// holds a non-owning pointer, null until set, and then does no cell work.
//
// Main thread only.
#pragma once

#include "app/recordings/VideoRecordData.h"

class RecordingTimelineOwner {
public:
    virtual ~RecordingTimelineOwner() = default;
    // The recording covering t (Unix s), else the nearer neighbour within
    // 30 s, else null; *offline becomes 1 when t lies in a loaded offline
    // period, else 0. The record stays the owner's; the timeline may write
    // its motion thumbnail.
    virtual VideoRecordData* getRecording(long t, int* offline) = 0;
    // Marks a recording kept by the account's hub expired when it ended
    // before the oldest time the hub still keeps.
    virtual void checkRecording(VideoRecordData* record) = 0;
    // Plays the recordings from t (Unix s).
    virtual void playVideoByTime(long t) = 0;
    // True while the owner waits for its live picture with nothing of its
    // own moving: the timeline's per-frame work then lets the window sleep
    // between ticks unless a finger moves it. Main thread.
    virtual bool waitsIdleForPicture() const { return false; }
};
