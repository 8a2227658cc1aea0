// The server's side of a camera's recording list for the camera view's
// tests: recordings as the fake back end keeps them, and the answer to a
// recording-list request (command 82) through the back end's own query
// (fakeserver::recordingListAnswer: a time bound, "Limit" and
// "ScanIndexForward", as the service's servers query their table).
#pragma once

#include "tests/support/fakeserver/FakeBackend.h"
#include "tests/support/fakeserver/FakeWire.h"

#include <json/json.h>

#include <cstdint>
#include <string>

namespace tess::test {

// `count` recordings of a camera, one every (toMs - fromMs) / count ms from
// fromMs on, each lasting `lengthMs`, expiring in a day from expiryBaseMs.
inline Json::Value evenRecordings(uint32_t cameraId, int64_t fromMs, int64_t toMs, int count, int64_t lengthMs,
                                  int64_t expiryBaseMs) {
    Json::Value items(Json::arrayValue);
    for (int i = 0; i < count; ++i) {
        const int64_t start = fromMs + (toMs - fromMs) * i / count;
        Json::Value item;
        item["camera_id"] = cameraId;
        item["camera_type"] = 1;
        item["start_time"] = static_cast<Json::Int64>(start);
        item["end_time"] = static_cast<Json::Int64>(start + lengthMs);
        item["expired_time"] = static_cast<Json::Int64>(expiryBaseMs + 86'400'000);
        item["storage_type"] = "S3";
        item["protocol"] = "https";
        item["bucket"] = "bucket.example";
        item["filename"] = "clip" + std::to_string(start);
        items.append(item);
    }
    return items;
}

// The items of b after those of a.
inline Json::Value joined(Json::Value a, const Json::Value& b) {
    for (const Json::Value& item : b) {
        a.append(item);
    }
    return a;
}

// The back end's answer text to a recording-list request's payload.
inline std::string archiveAnswer(const Json::Value& recordings, const std::string& requestPayload) {
    return fakeserver::compactJson(fakeserver::recordingListAnswer(recordings, fakeserver::parseJson(requestPayload)));
}

} // namespace tess::test
