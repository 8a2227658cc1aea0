// A camera's cloud history for the program tests: a stored clip made by
// gst-launch-1.0 (colour bars sliding sideways, so a recorded picture moves
// and never looks like the live ball), cut into the camera's packet records
// and written by tests/support/clips/clip_writer.py under the account's two
// keys, for nginx to serve; and the account script's recordings (command 82
// items) and events (command 66) around a moment.
#pragma once

#include "tests/support/MadeFiles.h"
#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"
#include "tests/support/fakeserver/FakeBackend.h"
#include "tests/support/fakeserver/FakeLiveStream.h"

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace historytest {

// The account's keys: the camera key the back end keeps under the
// security code, and a server key of the script's.
inline std::string cameraKey() { return fakeserver::Account::defaultCameraKey(); }
constexpr const char* kServerKey = "history-serverk!"; // 16 bytes
inline std::string hexOf(const std::string& bytes) {
    static const char* const digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

constexpr int kClipSeconds = 60;
constexpr int kFramesPerSecond = 10;
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Writes the stored clip to `path` (the records of each second led by its
// key frame); false, with the reason in *error, when a tool failed.
inline bool writeStoredClip(const std::string& folder, const std::string& path, std::string* error) {
    const std::string video = folder + "/recorded.h264";
    const std::string audio = folder + "/recorded.aac";
    const int audioFrames = (kClipSeconds * 16000 + 1023) / 1024;
    // The same clip for every test: a test run makes it once (MadeFiles.h).
    std::string failure;
    const bool made = tess::test::makeFilesOnce({
        "gst-launch-1.0", "-q", "videotestsrc", "num-buffers=" + std::to_string(kClipSeconds * kFramesPerSecond),
        "pattern=smpte", "horizontal-speed=4", "!",
        "video/x-raw,format=I420,width=" + std::to_string(kWidth) + ",height=" + std::to_string(kHeight) +
            ",framerate=" + std::to_string(kFramesPerSecond) + "/1",
        "!", "x264enc", "key-int-max=" + std::to_string(kFramesPerSecond), "bframes=0", "aud=true",
        "byte-stream=true", "speed-preset=ultrafast", "!", "video/x-h264,stream-format=byte-stream,alignment=au",
        "!", "filesink", "location=" + video, "audiotestsrc", "num-buffers=" + std::to_string(audioFrames),
        "samplesperbuffer=1024", "wave=sine", "freq=440", "!", "audio/x-raw,rate=16000,channels=1", "!",
        "audioconvert", "!", "avenc_aac", "!", "aacparse", "!", "audio/mpeg,stream-format=adts", "!", "filesink",
        "location=" + audio}, {video, audio}, [&failure](const std::vector<std::string>& argv) {
            const tess::test::RunResult run = tess::test::runProgram(argv);
            failure = run.output;
            return run.exitCode == 0;
        });
    if (!made) {
        *error = "gst-launch-1.0: " + failure;
        return false;
    }
    const auto clip = fakeserver::LiveClip::fromStreams(tess::test::readFile(video), tess::test::readFile(audio),
                                                        kFramesPerSecond, kWidth, kHeight);
    if (clip == nullptr) {
        *error = "the clip does not parse";
        return false;
    }
    std::vector<std::vector<const fakeserver::ClipRecord*>> seconds(kClipSeconds);
    for (const fakeserver::ClipRecord& record : clip->records()) {
        const size_t second = record.time / 1000;
        if (second >= seconds.size()) {
            continue;
        }
        auto& list = seconds[second];
        if (record.flags == fakeserver::LiveClip::kVideoKey) {
            list.insert(list.begin(), &record);
        } else {
            list.push_back(&record);
        }
    }
    Json::Value input;
    input["serverKey"] = hexOf(kServerKey);
    input["cameraKey"] = hexOf(cameraKey());
    input["header"]["videoCodecTag"] = 0x31637661u; // "avc1"
    input["header"]["width"] = kWidth;
    input["header"]["height"] = kHeight;
    input["header"]["audioCodecTag"] = 0x6134706du; // "mp4a"
    input["header"]["audioChannels"] = 1;
    input["header"]["audioSampleRate"] = 16000;
    input["header"]["timeBase"] = 1000;
    input["videoExtradata"] = hexOf(clip->videoSetup());
    input["audioExtradata"] = hexOf(clip->audioSetup());
    Json::Value list(Json::arrayValue);
    for (size_t s = 0; s < seconds.size(); ++s) {
        if (seconds[s].empty() || seconds[s].front()->flags != fakeserver::LiveClip::kVideoKey) {
            *error = "second " + std::to_string(s) + " does not start with a key frame";
            return false;
        }
        Json::Value records(Json::arrayValue);
        for (const fakeserver::ClipRecord* record : seconds[s]) {
            Json::Value one;
            one["flags"] = record->flags;
            one["time"] = record->time;
            one["payload"] = hexOf(record->payload);
            records.append(one);
        }
        list.append(records);
    }
    input["seconds"] = list;
    const tess::test::RunResult written = tess::test::runProgram(
        {"/usr/bin/python3", tess::test::sourceRoot() + "/tests/support/clips/clip_writer.py", path},
        Json::FastWriter().write(input));
    if (written.exitCode != 0) {
        *error = "clip_writer.py: " + written.output;
        return false;
    }
    return true;
}

// One cloud recording of the camera, stored in bucket "s3bkt" (which the
// test store setting sends to nginx), a minute long, expiring in 30 days.
inline Json::Value recording(uint32_t cameraId, int64_t startSeconds, const std::string& file = "clip.fm") {
    Json::Value item;
    item["camera_id"] = cameraId;
    item["camera_type"] = 1;
    item["start_time"] = static_cast<Json::Int64>(startSeconds * 1000);
    item["end_time"] = static_cast<Json::Int64>((startSeconds + kClipSeconds - 1) * 1000);
    item["storage_type"] = "S3";
    item["bucket"] = "s3bkt";
    item["filename"] = file;
    item["protocol"] = "http";
    item["expired_time"] = static_cast<Json::Int64>((startSeconds + 30 * 86400) * 1000);
    return item;
}

// One event of the camera as the event lists carry it.
inline Json::Value event(int id, uint32_t cameraId, int64_t time, const std::string& name, const std::string& type,
                         int64_t expiryMs) {
    Json::Value value;
    value["id"] = id;
    value["camera_id"] = cameraId;
    value["object_id"] = cameraId;
    value["unixTimeStamp"] = static_cast<Json::Int64>(time);
    value["name"] = name;
    value["type"] = type;
    value["extra"] = expiryMs > 0 ? "{\"files\":[{\"expired_time\":" + std::to_string(expiryMs) + "}]}" : "";
    return value;
}

} // namespace historytest
