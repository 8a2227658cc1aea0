// The rules of the day list screens that need no window: what an event's
// kind shows, how long a recording has left, the payloads of the day
// queries, a recording item as a record, and a local day's window.
//
// Free of state; any thread. Texts from the server are only read: missing
// keys read as 0 or "", and nothing here trusts a length or an index.
#pragma once

#include "app/common/MYJson.h"
#include "app/recordings/VideoRecordData.h"

#include <cstdint>
#include <string>

namespace daylist {

constexpr int kEventPageLimit = 60;    // events and recordings per page
constexpr int kArchiveLimit = 60;
constexpr int64_t kLongestExpiryMs = 10368000000LL; // 120 days after the start
constexpr int kShortestRecordingSeconds = 5;
constexpr const char* kArchiveTag = "RecordingListView";

struct EventKind {
    std::string icon;
    bool hasRecording = false;
    uint64_t expiredTime = 0; // ms; the camera event list's only
};

// The account event list's kinds: "name" tested for its phrases anywhere.
EventKind accountEventKind(const std::string& type, const std::string& name, const std::string& extra);
// The camera event list's kinds: "name" tested for its phrases at its start,
// and the recording's expiry from "extra".
EventKind cameraEventKind(const std::string& type, const std::string& name, const std::string& extra);

// The storage time left before expiryMs at nowSeconds, " TTL:..."; when it
// has run out, *expired becomes true and the text is `expiredText`.
std::string remainingStorageText(int64_t expiryMs, int64_t nowSeconds, const std::string& expiredText, bool* expired);

// The day query of the event lists (66): {"date","dir":false,"limit":60}
// with "eventId" and "compare" when eventId is not 0, and "cameraId" when
// forCamera is set.
std::string eventDayPayload(const std::string& date, int eventId, bool forCamera, uint32_t cameraId);
// The archive query (82).
std::string archivePayload(uint32_t cameraId, int64_t startMs, int64_t endMs, bool forward);

// One item of an archive reply's "Items" as a record; an expiry more than
// 120 days after the start becomes -1 (none).
VideoRecordData recordingFromItem(const MYJson::Value& item);
// (end - start) / 1000 as whole seconds.
int recordingSeconds(const VideoRecordData& record);

// Local midnight of a calendar day as Unix ms, daylight saving found by
// the C library (so a day that starts in another offset than now is right).
int64_t localMidnightMs(int year, int month, int day);

// The 12-hour clock time of a row ("01:05 PM").
std::string clockText(int hour, int minute);

} // namespace daylist
