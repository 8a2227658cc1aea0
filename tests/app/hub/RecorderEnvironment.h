// What a recording client's cloud cache sees of the account, the link and
// camera mode in the recorder tests: an S3 account (recording type 2) with
// a storage space and a schedule for every camera, motion recording unless
// told otherwise, and a link that is up. The frames the cache sends go
// through the session, the test's recording session. Uploads go to a
// session the test chooses (a capturing one, or a real provider session).
#pragma once

#include "app/hub/store/CloudCache.h"
#include "app/hub/upload/CloudUploader.h"
#include "tests/support/Wait.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hub::test {

class RecorderEnvironment : public CloudCacheEnvironment {
public:
    static constexpr const char* kServerKey = "0123456789abcdef";

    std::mutex lock;
    bool continuous = false;

    RecorderEnvironment() {
        space.id = 12;
        space.plan_period = 168;
        space.period_prefix = "7d/";
        keys.accessKeyId = "S3RVER";
        keys.secretAccessKey = "S3RVER";
        keys.userName = "tessuser";
        keys.region = "us-east-1";
        keys.bucket = "tess-clips";
    }
    bool isContinuous(uint32_t) override {
        std::lock_guard<std::mutex> held(lock);
        return continuous;
    }
    StorageSpaceData storageSpace(uint32_t) override { return space; }
    bool hasSchedule(uint32_t) override { return true; }
    uint32_t ownCameraId() override { return 0; }
    std::string serverKey() override { return kServerKey; }
    int recordingType() override { return 2; }
    StorageCredentials storageCredentials() override { return keys; }
    bool connected() override { return true; }
    void updateBitrateRatio(float) override {}
    std::string b2DownloadHost() override { return "f000.download.example"; }
    uint64_t nowMs() override {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count());
    }

    StorageSpaceData space;
    StorageCredentials keys;
};

// Keeps every clip handed to it and answers with a stored object's id.
class CapturingUploader : public CloudUploader {
public:
    struct Clip {
        std::string key;
        std::string bytes;
    };
    tess::test::Awaited<std::vector<Clip>> clips;

    std::unique_ptr<CloudUploadSession> openSession(RunningCheck) override {
        struct Session : CloudUploadSession {
            CapturingUploader* to;
            explicit Session(CapturingUploader* to) : to(to) {}
            std::string B2fileUpload(const std::string&, const std::string& name, const unsigned char* data,
                                     size_t size, const std::string&) override {
                return to->keep(name, data, size);
            }
            std::string S3FileUpload(const std::string&, const std::string& key, const unsigned char* data,
                                     size_t size, const std::string&, const std::string&,
                                     const std::string&) override {
                return to->keep(key, data, size);
            }
        };
        return std::make_unique<Session>(this);
    }
    std::string keep(const std::string& key, const unsigned char* data, size_t size) {
        clips.change([&](std::vector<Clip>& all) {
            all.push_back({key, std::string(reinterpret_cast<const char*>(data), size)});
        });
        return "\"9b2cf535f27731c974343645a3985328\"";
    }
    bool waitForClip(std::chrono::seconds deadline) {
        return clips.waitFor([](const std::vector<Clip>& all) { return !all.empty(); }, deadline);
    }
};

} // namespace hub::test
