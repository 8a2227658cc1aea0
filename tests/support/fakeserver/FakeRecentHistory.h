// The default account's recent history, so that a developer who starts the
// back end without a script finds every screen of recordings and events at
// work: "Front door" (501) and "Garage" (502) each had motion and sound
// events today and yesterday, and "Garage" went offline and came back; each
// such event has the two minutes of recording it started (from ten seconds
// before it, so the event's row plays from a second before it), and each
// camera recorded five minutes in a row and a minute every 20 minutes over
// the hours before now. The events of today lie between the start of the
// UTC day and now whatever the hour: in the first 90 minutes of the day
// they are drawn together into the part of it that has passed before the
// newest, which keeps its place four minutes back, so that every recording
// has ended by now; in the day's first four minutes, before there is room
// for that, all of them are drawn into those minutes (so close that their
// recordings overlap and run on past now). Yesterday's are the
// same moments a day earlier.
//
// Every recording is a stored clip of kStoredClipSeconds in the bucket the
// caller names (the host and port of the back end's clip store), named as
// the recording store names its clips ("<camera id>_<start>.fm").
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fakeserver {

constexpr int kStoredClipSeconds = 60;

struct RecentHistory {
    Json::Value recordings = Json::Value(Json::arrayValue); // recording list items
    Json::Value events = Json::Value(Json::arrayValue);     // newest first
    std::vector<std::string> files;                         // the clips the recordings name
};

// The history about `now` (Unix seconds).
RecentHistory recentHistory(int64_t now, const std::string& bucket);

} // namespace fakeserver
