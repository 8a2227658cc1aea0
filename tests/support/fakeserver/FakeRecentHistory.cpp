#include "tests/support/fakeserver/FakeRecentHistory.h"

#include <algorithm>

namespace fakeserver {

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kMinute = 60;
// Today's events lie this far back at most; earlier in the UTC day they
// are drawn together into the part of it that has passed (placed).
constexpr int64_t kEventWindow = 90 * kMinute;
constexpr int64_t kLeadSeconds = 10; // a recording starts this long before its event
constexpr int kEventClips = 2;       // and goes on for two clips
constexpr int64_t kKeptDays = 30;

struct Camera {
    uint32_t id;
    const char* name;
    int type;
};
constexpr Camera kFrontDoor{501, "Front door", 1};
constexpr Camera kGarage{502, "Garage", 2};

struct Moment {
    const Camera& camera;
    const char* kind; // the event's type
    int64_t minutesAgo;
};
// Newest first.
const Moment kEvents[] = {
    {kFrontDoor, "motion", 4},          {kGarage, "motion", 9},           {kFrontDoor, "sound", 18},
    {kGarage, "camera online", 27},     {kGarage, "camera offline", 32},  {kFrontDoor, "motion", 47},
    {kGarage, "sound", 66},
};

struct Run {
    const Camera& camera;
    int64_t firstMinutesAgo; // the oldest recording's start
    int count;
    int64_t stepMinutes;
};
const Run kRuns[] = {
    {kFrontDoor, 40, 5, 1},  {kGarage, 58, 5, 1}, // five minutes in a row
    {kFrontDoor, 180, 6, 20}, {kGarage, 190, 6, 20}, // a minute every 20
};

bool recorded(const char* kind) {
    return std::string(kind) == "motion" || std::string(kind) == "sound";
}

// Where an event of today `ago` seconds back lies: `ago` before now, or,
// while less than the window of the day has passed, drawn together with
// the others between the day's start and the newest event's place, as far
// into that span as it lies in the window. The newest event keeps its
// place, so that every recording has ended by now, once the day has
// passed it; before (in the day's first minutes) all of them are drawn
// into the part of the day that has passed, as far into it as they lie in
// the window.
int64_t placed(int64_t now, int64_t ago) {
    const int64_t newest = kEvents[0].minutesAgo * kMinute;
    const int64_t dayStart = now - now % kDay;
    const int64_t passed = now - dayStart;
    if (passed < newest) {
        return dayStart + passed * (kEventWindow - ago) / kEventWindow;
    }
    return std::max(now - ago, dayStart + (passed - newest) * (kEventWindow - ago) / (kEventWindow - newest));
}

} // namespace

RecentHistory recentHistory(int64_t now, const std::string& bucket) {
    RecentHistory history;
    const Json::Int64 expiry = static_cast<Json::Int64>((now + kKeptDays * kDay) * 1000);
    struct Span {
        uint32_t camera;
        int64_t start;
    };
    std::vector<Span> eventSpans;
    auto addRecording = [&](const Camera& camera, int64_t start) {
        Json::Value item;
        const std::string file = std::to_string(camera.id) + "_" + std::to_string(start) + ".fm";
        item["camera_id"] = camera.id;
        item["camera_type"] = camera.type;
        item["start_time"] = static_cast<Json::Int64>(start * 1000);
        item["end_time"] = static_cast<Json::Int64>((start + kStoredClipSeconds) * 1000);
        item["storage_type"] = "S3";
        item["bucket"] = bucket;
        item["filename"] = file;
        item["protocol"] = "http";
        item["expired_time"] = expiry;
        history.recordings.append(item);
        history.files.push_back(file);
    };
    Json::UInt64 id = 1;
    for (int64_t daysBack : {0, 1}) {
        for (const Moment& moment : kEvents) {
            const int64_t time = placed(now, moment.minutesAgo * kMinute) - daysBack * kDay;
            Json::Value event;
            event["id"] = id++;
            event["camera_id"] = moment.camera.id;
            event["object_id"] = moment.camera.id;
            event["unixTimeStamp"] = static_cast<Json::Int64>(time);
            const std::string kind = moment.kind;
            event["name"] = std::string(moment.camera.name) + " " + kind; // "Garage camera offline"
            event["type"] = kind;
            event["extra"] = recorded(moment.kind)
                                 ? "{\"files\":[{\"expired_time\":" + std::to_string(expiry) + "}]}"
                                 : std::string();
            history.events.append(event);
            if (recorded(moment.kind)) {
                for (int clip = 0; clip < kEventClips; ++clip) {
                    addRecording(moment.camera, time - kLeadSeconds + clip * kStoredClipSeconds);
                }
                eventSpans.push_back({moment.camera.id, time - kLeadSeconds});
            }
        }
    }
    // The runs, but where an event's recording (drawn into the early day)
    // already covers the minute.
    for (const Run& run : kRuns) {
        for (int i = 0; i < run.count; ++i) {
            const int64_t start = now - (run.firstMinutesAgo - i * run.stepMinutes) * kMinute;
            const bool taken = std::any_of(eventSpans.begin(), eventSpans.end(), [&](const Span& span) {
                return span.camera == run.camera.id && start < span.start + kEventClips * kStoredClipSeconds &&
                       span.start < start + kStoredClipSeconds;
            });
            if (!taken) {
                addRecording(run.camera, start);
            }
        }
    }
    return history;
}

} // namespace fakeserver
