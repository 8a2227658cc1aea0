// The cloud recording cache of one camera and its upload thread, driven
// with the stream pieces a recording client sends: continuous and motion
// clips, the buffers' edges, the hand-over's name, expiry and head, the
// own camera's bitrate steps, the credential requests, the judging of the
// providers' results and the reports, notes and retried reports that
// reach the server. The providers are a scripted session; the account and
// camera mode are this test's environment, and the frames to the server
// are kept by a recording session.
#include "app/hub/store/CloudCache.h"

#include "app/common/QelUtils.h"
#include "app/recordings/ClipLayout.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using hub::LocalStorageB2Cache;
using Frame = tess::test::RecordingSession::Frame;

const std::string kServerKey = "0123456789abcdef";
constexpr auto kWait = std::chrono::seconds(20);

struct Upload {
    std::string kind; // "B2" or "S3"
    std::string name; // file name or object key
    std::string credential; // token or access key id
    std::string target;     // upload URL or bucket
    std::string bytes;
};

// The upload thread's passes: how many have begun, and whether the next
// waits at its start.
struct Passes {
    uint64_t begun = 0;
    bool held = false;
};

// The account, the link's state and camera mode, guarded by one lock; the
// upload thread's passes, which the test holds and waits for, apart.
class Environment : public hub::CloudCacheEnvironment {
public:
    std::mutex lock;
    bool continuous = true;
    StorageSpaceData space;
    bool schedule = true;
    bool isConnected = true;
    uint32_t own = 0;
    int type = 1;
    StorageCredentials keys;
    int refuseReports = 0; // the next n reports are refused by the link
    std::vector<float> ratios;
    uint64_t now = 1700000000000;
    // While held, a pass of the upload thread waits at its start, so the
    // test can look at what the intake alone did.
    tess::test::Awaited<Passes> passes;

    template <typename F>
    auto hold(F f) {
        std::lock_guard<std::mutex> held(lock);
        return f();
    }

    Environment() {
        space.id = 12;
        space.plan_period = 168;
        space.period_prefix = "7d/";
    }
    bool isContinuous(uint32_t) override { return hold([&] { return continuous; }); }
    StorageSpaceData storageSpace(uint32_t) override { return hold([&] { return space; }); }
    bool hasSchedule(uint32_t) override { return hold([&] { return schedule; }); }
    uint32_t ownCameraId() override { return hold([&] { return own; }); }
    std::string serverKey() override { return kServerKey; }
    // Read once at the start of every pass of the upload thread.
    int recordingType() override {
        bool held = false;
        passes.change([&](Passes& p) {
            ++p.begun;
            held = p.held; // in the same step: a hold set later holds the next pass
        });
        if (held) {
            EXPECT_TRUE(passes.waitFor([](const Passes& p) { return !p.held; }, kHeldAtMost))
                << "a held pass was never let go";
        }
        return hold([&] { return type; });
    }
    // Holds the upload thread at the start of its next pass; true once the
    // pass running now has ended.
    bool holdPasses() {
        uint64_t begun = 0;
        passes.change([&](Passes& p) {
            p.held = true;
            begun = p.begun;
        });
        return passesBegun(begun + 1);
    }
    void releasePasses() {
        passes.change([](Passes& p) { p.held = false; });
    }
    StorageCredentials storageCredentials() override { return hold([&] { return keys; }); }
    bool connected() override { return hold([&] { return isConnected; }); }
    void updateBitrateRatio(float ratio) override {
        std::lock_guard<std::mutex> held(lock);
        ratios.push_back(ratio);
    }
    std::string b2DownloadHost() override { return "f000.download.example"; }
    uint64_t nowMs() override { return hold([&] { return now; }); }

    // Returns once n more passes have begun: the pass running now has ended.
    bool afterPasses(uint64_t n) { return passesBegun(passes.read([](const Passes& p) { return p.begun; }) + n); }

private:
    bool passesBegun(uint64_t target) {
        return passes.waitFor([&](const Passes& p) { return p.begun >= target; }, kWait);
    }

    // A test holds a pass only while it looks at the intake.
    static constexpr auto kHeldAtMost = std::chrono::seconds(60);
};

// Scripted provider answers; every upload is kept under the environment's
// lock.
class ScriptedUploader : public hub::CloudUploader, public hub::CloudUploadSession {
public:
    Environment* env;
    std::deque<std::string> results;
    std::vector<Upload> uploads;
    std::function<void()> during; // runs inside each upload
    explicit ScriptedUploader(Environment* env) : env(env) {}

    std::unique_ptr<hub::CloudUploadSession> openSession(hub::RunningCheck) override {
        struct Forward : hub::CloudUploadSession {
            ScriptedUploader* to;
            explicit Forward(ScriptedUploader* to) : to(to) {}
            std::string B2fileUpload(const std::string& t, const std::string& n, const unsigned char* d, size_t s,
                                     const std::string& u) override {
                return to->B2fileUpload(t, n, d, s, u);
            }
            std::string S3FileUpload(const std::string& k, const std::string& n, const unsigned char* d, size_t s,
                                     const std::string& b, const std::string& r, const std::string& a) override {
                return to->S3FileUpload(k, n, d, s, b, r, a);
            }
        };
        return std::make_unique<Forward>(this);
    }
    std::string answer(Upload upload) {
        if (during) {
            during();
        }
        std::lock_guard<std::mutex> held(env->lock);
        uploads.push_back(std::move(upload));
        std::string result = results.empty() ? "" : results.front();
        if (!results.empty()) {
            results.pop_front();
        }
        return result;
    }
    std::string B2fileUpload(const std::string& token, const std::string& name, const unsigned char* data,
                             size_t size, const std::string& url) override {
        return answer({"B2", name, token, url, std::string(reinterpret_cast<const char*>(data), size)});
    }
    std::string S3FileUpload(const std::string&, const std::string& key, const unsigned char* data, size_t size,
                             const std::string& bucket, const std::string&, const std::string& id) override {
        return answer({"S3", key, id, bucket, std::string(reinterpret_cast<const char*>(data), size)});
    }
};

t_VideoHeader streamHeader() {
    t_VideoHeader header{};
    header.header_type = 0xF1;
    header.version = 2;
    header.video_codec_tag = 0x31637661;
    header.width = 1280;
    header.height = 720;
    header.time_base = 1000;
    header.video_extra_size = 3;
    return header;
}

class CloudCacheTest : public ::testing::Test {
protected:
    tess::test::ScopedRegistration<hub::HubRegistry> saved{hub::registry()};
    std::shared_ptr<Environment> env = std::make_shared<Environment>();
    ScriptedUploader uploader{env.get()};
    tess::test::RecordingSession session; // outlives the cache and its upload thread
    std::unique_ptr<LocalStorageB2Cache> cache;
    uint8_t motion = 0;

    void SetUp() override {
        hub::registry().cloudUploader = &uploader;
        // The link refuses the reports the environment says it refuses.
        session.answerWith([this](const Frame& frame) {
            std::lock_guard<std::mutex> held(env->lock);
            if (frame.cmd == 87 && env->refuseReports > 0) {
                --env->refuseReports;
                return false;
            }
            return true;
        });
    }
    void TearDown() override {
        if (cache) {
            env->releasePasses(); // a test that ended early may hold one
            cache->stop();
        }
    }
    // Waits until done() holds: woken by every frame the cache sends, and
    // looking again now and then for the uploads and passes no frame
    // announces.
    bool waitFor(const std::function<bool()>& done) { return session.waitFor(done, kWait); }
    void startCache(uint32_t camera = 5) {
        cache = std::make_unique<LocalStorageB2Cache>(env);
        cache->init(camera);
        cache->start(streamHeader(), "SPS");
    }
    void key(uint32_t time, size_t size = 32) { cache->appendCacheFile(5, true, time, std::string(size, 'K'), &motion); }
    void piece(size_t size = 48) { cache->appendCacheFile(5, false, 0, std::string(size, 'n'), &motion); }
    // One 60-second continuous clip from the given stream time: a key frame
    // and a piece per second, and the key frame that closes it.
    void clipFrom(uint32_t t0) {
        for (uint32_t s = 0; s < 60; ++s) {
            key(t0 + s * 1000);
            piece();
        }
        key(t0 + 60000);
    }
    size_t count(uint8_t cmd) const { return session.count(cmd); }
    // The sequence number of the newest credential request.
    uint32_t lastRequest() const {
        const std::vector<Frame> requests = session.frames(176);
        return requests.empty() ? 0 : requests.back().sequence;
    }
    void giveB2Credentials() {
        ASSERT_TRUE(waitFor([&] { return count(176) >= 1; }));
        cache->updateUrl(lastRequest(), "https://up.example/b2", "token-1");
    }
};

TEST_F(CloudCacheTest, ContinuousClipIsHandedOverWithItsHeadNameAndIndex) {
    env->type = 3;
    startCache();
    giveB2Credentials();
    uploader.results = {"4_z27c88f1d182b150646ff0b16_f1004ba650fe24e6b_d20230101_m000000_c002_v0001000_t0000"};
    piece(); // before the first key frame: dropped
    clipFrom(10000);
    ASSERT_TRUE(waitFor([&] { return count(87) == 1; }));

    const Upload upload = env->hold([&] { return uploader.uploads.at(0); });
    EXPECT_EQ(upload.kind, "B2");
    EXPECT_EQ(upload.credential, "token-1");
    EXPECT_EQ(upload.target, "https://up.example/b2");
    EXPECT_EQ(upload.name, "7d/5_1700000000000.fm");
    ASSERT_EQ(upload.bytes.size(), 708u + 60 * 80);
    cliplayout::ClipHead head;
    ASSERT_EQ(cliplayout::readClipHead(upload.bytes.substr(0, 708), kServerKey, head), cliplayout::HeadResult::Ok);
    EXPECT_EQ(static_cast<int>(head.header.header_type), 0xF2);
    EXPECT_EQ(static_cast<int>(head.header.length), 59);
    EXPECT_EQ(head.videoExtradata, "SPS");
    for (size_t s = 0; s < 60; ++s) {
        EXPECT_EQ(cliplayout::secondOffset(head.header, s), s * 80) << s;
        EXPECT_EQ(cliplayout::keySize(head.header, s), 32u) << s;
    }
    EXPECT_EQ(upload.bytes.substr(708, 32), std::string(32, 'K'));

    const MYJson::Value report = QelUtils::getJsonFromString(session.last().payload);
    EXPECT_EQ(report["fileName"].asString(),
              "4_z27c88f1d182b150646ff0b16_f1004ba650fe24e6b_d20230101_m000000_c002_v0001000_t0000");
    EXPECT_EQ(report["cameraId"].asUInt(), 5u);
    EXPECT_EQ(report["storageType"].asString(), "B2");
    EXPECT_EQ(report["protocol"].asString(), "https");
    EXPECT_EQ(report["bucket"].asString(), "f000.download.example");
    EXPECT_EQ(report["size"].asUInt(), 708u + 4800);
    EXPECT_EQ(report["startTime"].asUInt64(), 1700000000000u);
    EXPECT_EQ(report["endTime"].asUInt64(), 1700000060000u);
    EXPECT_EQ(report["expired_time"].asUInt64(), 1700000000000u + 168 * 3600000ull);
    EXPECT_EQ(report["event_time"].asUInt64(), 0u);
    EXPECT_EQ(session.last().crypto, 0xFE);
    EXPECT_EQ(session.last().road, tess::test::RecordingSession::Road::Sent);
    EXPECT_EQ(session.last().destination, netlink::kServerAddress);
    EXPECT_TRUE(cache->getRecording());
}

// The upload results and what reaches the server for each.
TEST_F(CloudCacheTest, B2ResultsAreJudgedIntoReportsAndNotes) {
    struct Case {
        std::vector<std::string> results;
        size_t uploads;
        std::string note; // "" for a report
        bool credentialsKept;
    };
    const std::string sep = "\xCA";
    const std::vector<Case> cases = {
        {{"401"}, 1, "B2 file Upload failed" + sep + "Upload Token error cameraId:5", false},
        {{"404"}, 1, "B2 file Upload failed" + sep + "Upload Url error cameraId:5", true},
        {{"000", "4_fileid"}, 2, "", true},
        {{"000", "000"}, 2, "B2 file Upload failed" + sep + "Upload error code :000 cameraId:5", true},
        {{""}, 1, "B2 file Upload failed" + sep + "Upload error code : cameraId:5", true},
        {{"503"}, 1, "B2 file Upload failed" + sep + "Upload error code :503 cameraId:5", true},
    };
    env->type = 3;
    startCache();
    giveB2Credentials();
    uint32_t t0 = 1000;
    for (const Case& c : cases) {
        const size_t uploadsBefore = env->hold([&] { return uploader.uploads.size(); });
        const size_t framesBefore = session.size();
        const size_t requestsBefore = env->hold([&] { return count(176); });
        env->hold([&] {
            uploader.results.assign(c.results.begin(), c.results.end());
            return 0;
        });
        clipFrom(t0);
        t0 += 60000;
        ASSERT_TRUE(waitFor([&] { return session.size() > framesBefore; })) << c.results[0];
        ASSERT_TRUE(env->afterPasses(2));
        const Frame frame = session.frames()[framesBefore];
        EXPECT_EQ(env->hold([&] { return uploader.uploads.size(); }) - uploadsBefore, c.uploads) << c.results[0];
        if (c.note.empty()) {
            EXPECT_EQ(frame.cmd, 87);
            EXPECT_EQ(QelUtils::getJsonFromString(frame.payload)["fileName"].asString(), c.results.back());
        } else {
            EXPECT_EQ(frame.cmd, 0) << c.results[0];
            EXPECT_EQ(frame.payload, c.note);
            EXPECT_EQ(frame.crypto, 0xFD);
        }
        if (!c.credentialsKept) {
            // Emptied: a new request goes out at once.
            ASSERT_TRUE(waitFor([&] { return count(176) > requestsBefore; }));
            cache->updateUrl(999, "https://wrong.example", "wrong"); // another cache's reply
            cache->updateUrl(lastRequest(), "https://up.example/b2", "token-2");
        }
        // The cache opened the next clip at the closing key frame: drop it.
        cache->stop();
        cache->start(streamHeader(), "SPS");
    }
    const Upload last = env->hold([&] { return uploader.uploads.back(); });
    EXPECT_EQ(last.credential, "token-2");
}

TEST_F(CloudCacheTest, RefusedReportsAreSentAgain) {
    env->type = 3;
    env->refuseReports = 2;
    startCache();
    giveB2Credentials();
    uploader.results = {"4_stored"};
    clipFrom(1000);
    // Refused twice, then taken: the same report three times.
    ASSERT_TRUE(waitFor([&] { return count(87) == 3; }));
    EXPECT_EQ(env->hold([&] { return env->refuseReports; }), 0);
    const std::vector<Frame> reports = session.frames(87);
    EXPECT_EQ(reports[1].payload, reports[0].payload);
    EXPECT_EQ(reports[2].payload, reports[0].payload);
}

TEST_F(CloudCacheTest, S3UploadsUnderTheUserNameAndReportsEvenWhenStopped) {
    env->type = 2;
    env->keys = {"secret", "AKIDEXAMPLE", "hubuser", "eu-west-1", "clips-bucket"};
    startCache();
    uploader.results = {"\"etag-1\""};
    clipFrom(1000);
    ASSERT_TRUE(waitFor([&] { return count(87) == 1; }));
    Upload upload = env->hold([&] { return uploader.uploads.at(0); });
    EXPECT_EQ(upload.kind, "S3");
    EXPECT_EQ(upload.name, "7d/hubuser/5_1700000000000.fm");
    EXPECT_EQ(upload.credential, "AKIDEXAMPLE");
    EXPECT_EQ(upload.target, "clips-bucket");
    MYJson::Value report = QelUtils::getJsonFromString(session.last().payload);
    EXPECT_EQ(report["fileName"].asString(), "7d/hubuser/5_1700000000000.fm");
    EXPECT_EQ(report["storageType"].asString(), "S3Local");
    EXPECT_EQ(report["protocol"].asString(), "http");
    EXPECT_EQ(report["bucket"].asString(), "clips-bucket");

    // A clip name with no folder is dropped without a request or a note.
    env->hold([&] {
        env->space.period_prefix = "";
        env->now += 60000;
        return 0;
    });
    // The finished clip waits for the upload thread, held meanwhile.
    ASSERT_TRUE(env->holdPasses());
    clipFrom(61000);
    EXPECT_EQ(cache->getUploadStatus(), 1);
    env->releasePasses();
    ASSERT_TRUE(env->afterPasses(2));
    EXPECT_EQ(cache->getUploadStatus(), 0);
    cache->stop();
    EXPECT_EQ(env->hold([&] { return uploader.uploads.size(); }), 1u);
    EXPECT_EQ(env->hold([&] { return count(0); }), 0u);

    // Stopping while the object is stored still reports it.
    env->hold([&] {
        env->space.period_prefix = "7d/";
        uploader.results = {"\"etag-2\""};
        return 0;
    });
    cache->start(streamHeader(), "SPS");
    std::thread stopper;
    uploader.during = [this, &stopper] {
        stopper = std::thread([this] { cache->stop(); });
        // The stop waits for this upload; the flag is down once stop runs.
        EXPECT_TRUE(tess::test::waitUntil([this] { return !cache->IsRuning(); }));
    };
    clipFrom(1000);
    ASSERT_TRUE(waitFor([&] { return count(87) == 2; }));
    stopper.join();
    EXPECT_EQ(QelUtils::getJsonFromString(session.last().payload)["fileName"].asString(),
              "7d/hubuser/5_1700000060000.fm");
}

// A stop during an S3 upload ends the pass whatever the provider answered:
// the stop is logged, the buffer given back, and no failure note and no
// second try go, also when the stop comes during the second try.
TEST_F(CloudCacheTest, S3UploadStoppedSendsNoFailureNote) {
    struct Case {
        std::vector<std::string> results;
        size_t stopAtUpload; // the upload during which the cache stops
    };
    const std::vector<Case> cases = {
        {{"401"}, 1}, {{"404"}, 1}, {{"503"}, 1}, {{""}, 1}, {{"000"}, 1}, {{"000", "401"}, 2}, {{"000", "000"}, 2},
    };
    env->type = 2;
    env->keys = {"secret", "AKIDEXAMPLE", "hubuser", "eu-west-1", "clips-bucket"};
    startCache();
    cache->stop();
    tess::test::LogCapture log;
    for (const Case& c : cases) {
        const std::string name = c.results.front() + "/" + std::to_string(c.stopAtUpload);
        size_t upload = 0;
        std::thread stopper;
        env->hold([&] {
            uploader.results.assign(c.results.begin(), c.results.end());
            uploader.uploads.clear();
            return 0;
        });
        uploader.during = [&] {
            if (++upload == c.stopAtUpload) {
                env->hold([&] {
                    stopper = std::thread([this] { cache->stop(); });
                    return 0;
                });
                // The stop waits for this upload; the flag is down once stop runs.
                EXPECT_TRUE(tess::test::waitUntil([this] { return !cache->IsRuning(); }));
            }
        };
        log.clear();
        session.clear();
        cache->start(streamHeader(), "SPS");
        clipFrom(1000);
        ASSERT_TRUE(tess::test::waitUntil([&] { return env->hold([&] { return stopper.joinable(); }); })) << name;
        stopper.join(); // the upload thread has ended
        EXPECT_EQ(env->hold([&] { return uploader.uploads.size(); }), c.stopAtUpload) << name;
        EXPECT_EQ(session.size(), 0u) << name << ": no note, no report";
        EXPECT_EQ(cache->getUploadStatus(), 0) << name;
        EXPECT_EQ(log.lines(), std::vector<std::string>{"LocalStorageB2Cache stop S3FileUpload"}) << name;
        uploader.during = nullptr;
    }
}

// With no keys the S3 loop does not ask at once (the request waits for
// 15 s of passes), unlike the B2 loop; with recording type 1 nothing is
// uploaded or asked for.
TEST_F(CloudCacheTest, S3DoesNotAskAtOnceAndType1UploadsNothing) {
    env->type = 2;
    startCache();
    ASSERT_TRUE(env->afterPasses(3));
    EXPECT_EQ(env->hold([&] { return count(177); }), 0u);
    env->hold([&] {
        env->type = 3;
        return 0;
    });
    ASSERT_TRUE(waitFor([&] { return count(176) == 1; }));
    EXPECT_EQ(session.frames().at(0).payload, "{\"cameraId\":5}\n");
    cache->stop();

    session.clear();
    env->hold([&] {
        env->type = 1;
        return 0;
    });
    cache->start(streamHeader(), "SPS");
    clipFrom(1000);
    EXPECT_EQ(cache->getUploadStatus(), 1) << "a handed-over clip waits";
    cache->stop();
    EXPECT_EQ(cache->getUploadStatus(), 0);
    EXPECT_EQ(session.size(), 0u);
    EXPECT_TRUE(uploader.uploads.empty());
}

// Every continuous clip that finds the upload buffer busy lowers the own
// camera's bitrate by 10 points down to 20.
TEST_F(CloudCacheTest, BusyBufferLowersTheOwnCamerasBitrate) {
    env->own = 5;
    startCache();
    uint32_t t0 = 1000;
    for (int clip = 0; clip < 11; ++clip, t0 += 60000) {
        clipFrom(t0);
    }
    const std::vector<float> expected = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.2f, 0.2f};
    const std::vector<float> got = env->hold([&] { return env->ratios; });
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_FLOAT_EQ(got[i], expected[i]) << i;
    }
    EXPECT_EQ(cache->curBitrateRatio(), 20);
}

TEST_F(CloudCacheTest, WithoutAnUploaderNothingIsHandedOverAndTheBitrateStays) {
    hub::registry().cloudUploader = nullptr;
    env->own = 5;
    startCache();
    clipFrom(1000);
    clipFrom(61000);
    EXPECT_EQ(cache->getUploadStatus(), 0);
    EXPECT_TRUE(env->hold([&] { return env->ratios.empty(); }));
}

// The clip buffer's edges: the size split and a full buffer.
TEST_F(CloudCacheTest, SizeSplitAndFullBuffer) {
    struct Case {
        size_t fill; // bytes before the next key frame
        bool closes;
    };
    for (const Case& c : {Case{LocalStorageB2Cache::kSizeSplit, false}, Case{LocalStorageB2Cache::kSizeSplit + 1, true}}) {
        startCache();
        key(1000, 16);
        piece(c.fill - 16);
        key(2000, 16);
        EXPECT_EQ(cache->getUploadStatus(), c.closes ? 1 : 0) << c.fill;
        cache->stop();
    }
    startCache();
    key(1000, 16);
    piece(LocalStorageB2Cache::kCacheBufferSize - 16); // exactly full: written
    EXPECT_EQ(cache->getUploadStatus(), 0);
    piece(16); // does not fit: the clip is handed over, the piece lost
    ASSERT_EQ(cache->getUploadStatus(), 1);
}

// Motion: five GOPs of pre-record, the flush at the seventh key frame, the
// live clip stamped with its own start and closed after second 15.
TEST_F(CloudCacheTest, MotionEventGivesPreRecordAndLiveClips) {
    env->continuous = false;
    env->type = 3;
    startCache();
    giveB2Credentials();
    uploader.results = {"4_prerecord", "4_live"};
    uint32_t t = 1000;
    for (int gop = 0; gop < 3; ++gop, t += 1000) { // before the event
        key(t);
        piece();
    }
    motion = 1;
    env->hold([&] {
        env->now += 5000;
        return 0;
    });
    for (int gop = 0; gop < 4; ++gop, t += 1000) { // fills the pre-record to five; the seventh flushes
        key(t);
        piece();
    }
    ASSERT_TRUE(waitFor([&] { return count(87) == 1; }));
    ASSERT_TRUE(env->afterPasses(2));
    const uint64_t motionStart = 1700000005000;
    MYJson::Value report = QelUtils::getJsonFromString(session.last().payload);
    EXPECT_EQ(report["fileName"].asString(), "4_prerecord");
    EXPECT_EQ(report["event_time"].asUInt64(), motionStart);
    EXPECT_EQ(report["expired_time"].asUInt64() - report["startTime"].asUInt64(), 168 * 3600000ull);
    const Upload prerecord = env->hold([&] { return uploader.uploads.at(0); });
    EXPECT_EQ(prerecord.bytes.size(), 708u + 5 * 80);

    for (int s = 0; s <= 16; ++s, t += 1000) { // the live clip: closed at the key frame after second 15
        key(t);
        piece();
    }
    ASSERT_TRUE(waitFor([&] { return count(87) == 2; }));
    report = QelUtils::getJsonFromString(session.last().payload);
    EXPECT_EQ(report["fileName"].asString(), "4_live");
    EXPECT_EQ(report["event_time"].asUInt64(), report["startTime"].asUInt64());
    EXPECT_EQ(motion, 1) << "the event ends at the next key frame";
    key(t);
    EXPECT_EQ(motion, 0);
}

} // namespace

namespace {

// Run under the sanitizers: the main thread replaces the upload address
// over and over while the upload thread takes it for its uploads and drops
// it on a refused token; every upload used one whole address.
TEST_F(CloudCacheTest, UploadsWhileUpdateUrlRunsTakeOneWholeAddress) {
    env->type = 3;
    startCache();
    giveB2Credentials();
    const std::string stored = "4_z27c88f1d182b150646ff0b16_f1004ba650fe24e6b_d20230101_m000000_c002_v0001000_t0000";
    uploader.results = {"401", stored, "401", stored, stored};
    std::atomic<bool> done{false};
    std::thread updater([&] {
        for (int i = 0; !done; ++i) {
            const uint32_t sequence = lastRequest();
            const std::string n = std::to_string(i % 97);
            cache->updateUrl(sequence, "https://up.example/b2/" + n + std::string(200, 'u'),
                             "token-" + n + std::string(200, 't'));
        }
    });
    // Each upload also replaces the address while it runs.
    uploader.during = [&] { cache->updateUrl(0, "https://wrong.example/", "wrong"); };
    struct Join {
        std::atomic<bool>& done;
        std::thread& thread;
        ~Join() {
            done = true;
            thread.join();
        }
    } join{done, updater};
    for (uint32_t clip = 0; clip < 5; ++clip) {
        clipFrom(10000 + clip * 61000);
        ASSERT_TRUE(waitFor([&] { return env->hold([&] { return uploader.uploads.size(); }) >= clip + 1; })) << clip;
        ASSERT_TRUE(env->afterPasses(2)) << "the upload's pass has ended: the buffer is free";
    }
    ASSERT_TRUE(waitFor([&] { return count(87) == 3; }));
    for (const Upload& upload : env->hold([&] { return uploader.uploads; })) {
        const std::string url = upload.target.substr(std::string("https://up.example/b2/").size());
        const std::string token = upload.credential.substr(std::string("token-").size());
        EXPECT_EQ(url.substr(0, url.find('u')), token.substr(0, token.find('t')));
        EXPECT_GT(upload.bytes.size(), 708u + 59 * 80);
    }
}

} // namespace
