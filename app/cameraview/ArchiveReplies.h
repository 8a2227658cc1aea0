// The server's answer to a window's recording-list request (command 82,
// tag "updateRecording") turned into the window's recordings, with their
// download addresses (RecordingAddress.h) and expiry marks; the camera's
// offline periods spread over the windows; and two later corrections of
// loaded recordings that the timeline drives: a hub recording the hub no
// longer holds, and the motion picture data of one event shared with every
// recording that covers it.
//
// A reply answers the first window, newest first, with its exact range that
// is idle or requested; a window loaded or failed is never answered twice.
// A reply as long as the request's limit is a page: the window stays
// requested while the rest is asked for from its last recording on
// (RecordingWindowList::askForNextPage), and a reply for the same window's
// end from after its first recording is its next page, filed after the
// recordings it holds, even when it comes after its deadline; the first
// page answered again then is not taken again. The window's marks are
// asked for once its list is whole. No window holds more than
// kMaxWindowRecordings: past it the oldest go, and the end of its pages
// says how many.
// Bad input (text that is not JSON, missing members) changes nothing or
// gives records of zeros and empty texts; nothing here fails otherwise.
//
// Works on the view's members; asks for marks through the window list.
// Time is the engine clock's. Main thread only.
#pragma once

#include "app/cameraview/RecordingTimeline.h"
#include "app/cameraview/RecordingWindowList.h"
#include "app/common/MYJson.h"

#include <functional>
#include <string>

class ArchiveReplies {
public:
    static constexpr int64_t kExpiryMarginMs = 10000; // a file expiring this soon counts as expired
    static constexpr size_t kOfflineTrimThreshold = 120;

    ArchiveReplies(RecordingTimelineMembers members, RecordingWindowList& windowList);

    // Files one archive reply into its window. True when the reply had
    // status 1 and its range holds playTime (Unix ms) in the part of the
    // window's list known by now: the caller then moves playback to the
    // play time with the new recordings.
    [[nodiscard]] bool updateRecordingList(const std::string& text, int64_t playTime);
    // Trims a long offline list to the windows and gives each window that
    // has none the offline periods overlapping it.
    void updateRecordingOfflineData();
    // Marks a hub-kept recording expired when the hub has dropped its clip.
    void checkRecording(VideoRecordData* record) const;
    // Copies d's motion picture data into every loaded recording that holds
    // d's event second; always true.
    bool updateMotionData(const VideoRecordData& d);

    // Whether a file expiring at expiredTime (Unix ms) counts as expired now.
    static bool isExpiredNow(int64_t expiredTime);

    // Files the records of a reply's items into the window in the reply's
    // order, those whose start `accept` takes (it sees the window as filed
    // so far), each with its expiry mark when markExpiry is set; past
    // kMaxWindowRecordings the window's oldest go, counted in its
    // droppedRecordings. The count filed.
    static size_t fileItems(VideoRecordIntervalData& window, const MYJson::Value& items, bool markExpiry,
                            const std::function<bool(int64_t start)>& accept);

private:
    // The window's list is whole: its marks are asked for when it holds
    // recordings or the last reply had items.
    void finishList(VideoRecordIntervalData& window, bool replyHadItems);

    RecordingTimelineMembers m_members;
    RecordingWindowList& m_windowList;
};
