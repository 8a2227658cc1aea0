// The hub store end to end through the fake back end after a real sign-in
// in hub mode: the sign-in's account record fills the account store (id,
// server key, FTP password, recording type); a cloud cache fed a
// gst-launch-1.0 clip's stream hands its first minute to the upload thread,
// which gets a B2 upload address (176) and stores the clip with the
// loopback B2 peer, or the S3 keys (177) and stores it in s3rver; the clip
// read back (an independent python3 reader over openssl) decodes, and the
// upload report (87) reaches the back end; a failed upload leaves a
// failure note (0). A camera's FTP alarm upload reaches the back end as an
// opening frame 67 and its 1024-byte chunks, and a login without upload as
// a motion event (65).
#include "app/account/AccountData.h"
#include "app/account/AccountNetHooks.h"
#include "app/hub/ftp/AlarmRecorder.h"
#include "app/hub/upload/B2Upload.h"
#include "app/hub/ftp/CameraFtp.h"
#include "app/hub/ftp/ClipHandover.h"
#include "app/net/Session.h"
#include "app/hub/store/CloudCache.h"
#include "app/recordings/ClipLayout.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"
#include "tests/app/hub/HexText.h"
#include "tests/app/hub/UploadPeer.h"
#include "tests/app/net/SignInFixture.h"
#include "tests/support/FreePort.h"
#include "tests/support/Paths.h"
#include "tests/support/media/ClipPackets.h"
#include "tests/support/media/MediaReference.h"

#include <filesystem>

namespace {

namespace media = tess::test::media;

// Held as raw characters here. The scripted account record carries the key as hex, and signInToHub
// compares the stored key with this raw form, so the decoding is tested too.
const std::string kServerKey = "0123456789abcdef";
const std::string kCameraKey = "fedcba9876543210";
const std::string kFtpPassword = "ftp-pw-1001";
const char* const kBucket = "tess-clips";
// The number 7 is also written out in the expected JSON payloads, the FTP user name 1001-7 and the
// camera list, so a change here has to be made there as well.
constexpr uint32_t kCamera = 7;

using hub::test::hex;
using hub::test::unhex;

// The fixture's session hooks, with the S3 keys of a 177 reply going to
// the account store as the program's hooks take them.
class HubAccount : public netlink::AccountHooks {
public:
    // Keeps a reference, so the base account must outlive this object. Most calls pass straight
    // through to it; the five S3 setters below go to the account store instead.
    explicit HubAccount(nettest::TestAccount& base) : base(base) {}
    std::string getAESKey() override { return base.getAESKey(); }
    void setAESKey(const std::string& key) override { base.setAESKey(key); }
    std::string getSessionKey() override { return base.getSessionKey(); }
    void setSessionKey(const std::string& key) override { base.setSessionKey(key); }
    int getContactNbr() override { return base.getContactNbr(); }
    int getCurMode() override { return base.getCurMode(); }
    void setCurMode(int value) override { base.setCurMode(value); }
    void saveLoginInfo(const std::string& payload) override { base.saveLoginInfo(payload); }
    std::string getSocketId() override { return base.getSocketId(); }
    void setSocketId(const std::string& id) override { base.setSocketId(id); }
    // From here the values land in the account store, which is why the S3 test can wait for the
    // bucket to appear in AccountData's storage credentials.
    void setSecretAccessKey(const std::string& value) override { store.setSecretAccessKey(value); }
    void setAccessKeyId(const std::string& value) override { store.setAccessKeyId(value); }
    void setS3UserName(const std::string& value) override { store.setS3UserName(value); }
    void setS3Region(const std::string& value) override { store.setS3Region(value); }
    void setS3Bucket(const std::string& value) override { store.setS3Bucket(value); }

private:
    nettest::TestAccount& base;
    account::AccountNetHooks store;
};

// The account store as a cache sees it; its frames go through the session
// over the fixture's link.
class CacheLink : public hub::CloudCacheEnvironment {
public:
    // The type picks the storage the cache uploads to: the tests pass 3 for B2 and 2 for S3.
    explicit CacheLink(int type) : type(type) {}
    bool isContinuous(uint32_t) override { return true; }
    // The period prefix becomes the start of the stored S3 key: with the scripted user name, the
    // S3 test expects 7d/tessuser/ at the front.
    StorageSpaceData storageSpace(uint32_t) override {
        StorageSpaceData space;
        space.id = 12;
        space.plan_period = 168;
        space.period_prefix = "7d/";
        return space;
    }
    bool hasSchedule(uint32_t) override { return true; }
    int recordingType() override { return type; }
    bool connected() override { return true; }
    // For a B2 clip the upload report names this host in its bucket field, not kBucket.
    std::string b2DownloadHost() override { return "f000.download.test"; }
    int type;
};

// The helpers depend on each other's results. signInToHub sets the camera key that feed encrypts
// with, makeStream fills the stream whose header startCache passes on, and startCache creates the
// cache that feed writes to. Tests that store a clip therefore call them in that order, then pump
// until a frame from the upload shows up at the back end.
class HubStoreE2ETest : public nettest::SignInFixture {
protected:
    void SetUp() override {
        // Set ahead of the base SetUp so that the mode is in place while that runs.
        signInMode = 3;
        SignInFixture::SetUp();
        // The peer has to be running before its certificate file and its upload URL are asked for
        // below.
        ASSERT_TRUE(peer.start(home.path(), kBucket));
        // The registry gets a plain pointer; the fixture keeps ownership of the uploader.
        hub::registry().cloudUploader = &uploader;
        tess::UserDefault::getInstance()->setStringForKey("CLOUD_CA_BUNDLE", peer.caFile());
        MYJson::Value script(MYJson::objectValue);
        script["accountInfo"]["id"] = 1001;
        script["accountInfo"]["server_key"] = hex(kServerKey);
        script["accountInfo"]["ftp_password"] = kFtpPassword;
        // The record names the type as text; signInToHub checks that the account store turns b2
        // into the number 3.
        script["accountInfo"]["recording_type"] = "b2";
        script["b2Upload"]["uploadUrl"] = peer.url("/ok");
        script["b2Upload"]["authorizationToken"] = "4_b2-upload-token";
        script["s3Keys"]["SecretAccessKey"] = "S3RVER";
        script["s3Keys"]["AccessKeyId"] = "S3RVER";
        script["s3Keys"]["UserName"] = "tessuser";
        script["s3Keys"]["region"] = "us-east-1";
        script["s3Keys"]["bucket"] = kBucket;
        ASSERT_TRUE(application.loadAccount(QelUtils::getFastString(script)));
    }
    void TearDown() override {
        // The cache goes first because it sends through the registered session. The registry
        // pointer is then cleared before overLink is destroyed, so that it never points at a dead
        // session.
        cache.reset();
        netlink::registry().session = nullptr;
        overLink.reset();
        // The account store's sign-in handling reached the process-wide
        // link: its threads end here, before the hooks go.
        if (LinuxNetMgr::m_pLinuxNetMgr != nullptr) {
            LinuxNetMgr::m_pLinuxNetMgr->stopThreads();
        }
        // UserDefault is shared by the whole process, so the CA file and the S3 host set for one
        // test are taken out again before the next.
        tess::UserDefault::getInstance()->setStringForKey("CLOUD_CA_BUNDLE", "");
        tess::UserDefault::getInstance()->setStringForKey("S3_REGION_HOST", "");
        // The base comes last because overLink was built on raw pointers to the fixture's link,
        // session and scheduler.
        SignInFixture::TearDown();
    }
    // Signs in; the program's account store takes the sign-in reply, and a
    // B2 upload address reaches the cache that asked for it (the hub
    // service's part).
    void signInToHub() {
        SignInFixture::signIn();
        // The sign-in reply has already arrived by now, so it is picked out of the recorded frames
        // and handed to the account store afterwards.
        for (const EventCustonServerFrame& frame : recorder.frames) {
            if (frame.getCmd() == 17 && frame.getType() == 1) {
                AccountData::getInstance()->saveLoginInfo(frame.getPayload());
            }
        }
        // This replaces the recorder's handler, so the fixture's own onReply is called first to
        // keep its handling working. The cache is looked up when a frame arrives, not now, as
        // startCache creates it later.
        recorder.onFrame = [this](const EventCustonServerFrame& frame) {
            onReply(frame);
            const MYJson::Value reply = QelUtils::getJsonFromString(frame.getPayload());
            // The frame type and command are tested before the status is read. A reply with a
            // status other than 1, or one that comes while there is no cache, is passed over.
            if (frame.getType() == 1 && frame.getCmd() == FRAME_CMD_B2_UPLOAD_URL && reply["status"].asInt() == 1 &&
                cache) {
                // The reply's sequence number goes along with the address and token, so that the
                // cache can tell which request is being answered.
                cache->updateUrl(frame.getSeq(), reply["uploadUrl"].asString(), reply["authorizationToken"].asString());
            }
        };
        AccountData* account = AccountData::getInstance();
        ASSERT_TRUE(pumpUntil([&] { return account->getServerKey() == kServerKey; }));
        EXPECT_EQ(account->getAccountId(), 1001);
        EXPECT_EQ(account->getFtpPassword(), kFtpPassword);
        EXPECT_EQ(static_cast<int>(account->getRecordingType()), 3);
        // The camera key comes with the device authorisation, not the sign-in.
        account->setCameraKey(kCameraKey);
    }
    // 62 s of 64 x 48 video at 5 frames a second, a key frame every second.
    void makeStream() {
        media::ClipSpec spec;
        spec.width = 64;
        spec.height = 48;
        spec.framesPerSecond = 5;
        // 5 x 62 gives 310 pictures. The stored clip is expected to hold the first 300, so the
        // stream runs two seconds past the end of that minute.
        spec.videoFrames = 5 * 62;
        spec.keyFrameInterval = 5;
        // Without audio the packets are all video, which lets expectFirstMinute compare packet i
        // of the stream with record i of the clip.
        spec.audio = false;
        ASSERT_TRUE(media::makeClip(spec, home.file("stream.mp4")));
        ASSERT_TRUE(media::demuxClip(home.file("stream.mp4"), &stream, 1000));
    }
    // Feeds the stream as a recording client does: each key frame's record
    // as one unit, the records up to the next key frame as one chain.
    void feed() {
        const std::string cameraKey = AccountData::getInstance()->getCameraKey();
        std::string rest;
        uint8_t motion = 0;
        // Encrypts the collected records as one unit and empties the buffer. With nothing
        // collected, as before the first key frame, it appends nothing. At five pictures a second
        // with a key frame each second, a chain holds the four pictures between two key frames.
        auto flushRest = [&] {
            if (!rest.empty()) {
                cache->appendCacheFile(kCamera, false, 0, cliplayout::encryptUnit(cameraKey, rest), &motion);
                rest.clear();
            }
        };
        for (const media::ClipPacket& packet : stream.packets) {
            const std::string record = cliplayout::buildRecord(0x80 | packet.flags, packet.time, packet.payload);
            if (packet.flags & kVideoPacketKeyFrame) {
                // The waiting chain must go in before the new key frame, or the pictures would be
                // stored out of order.
                flushRest();
                cache->appendCacheFile(kCamera, true, packet.time, cliplayout::encryptUnit(cameraKey, record), &motion);
            } else {
                rest += record;
            }
        }
        // No key frame follows the last chain, so it is flushed here.
        flushRest();
    }
    // From here on the areas' frames go through the fixture's link.
    void sendThroughTheLink() {
        // The session borrows the fixture's objects and the registry borrows the session, so
        // overLink must stay alive until TearDown clears the registry.
        overLink = netlink::makeLinkSession(link.get(), session.get(), &bus, &scheduler);
        netlink::registry().session = overLink.get();
    }
    void startCache(int type) {
        // The link session is registered before the cache exists, so that even the first frame the
        // cache sends reaches the fake back end.
        sendThroughTheLink();
        cache = std::make_unique<hub::LocalStorageB2Cache>(std::make_shared<CacheLink>(type));
        ASSERT_TRUE(cache->init(kCamera));
        cache->start(stream.header, stream.videoExtradata);
    }
    // The stored clip: head and records read apart from the program, the
    // video decoded; the first minute of the stream.
    void expectFirstMinute(const std::string& clip) {
        const std::string path = home.file("read.fm");
        // The temporary stream closes at the end of this statement, so the whole clip is on disk
        // before the Python reader opens it.
        std::ofstream(path, std::ios::binary) << clip;
        const tess::test::RunResult run =
            tess::test::runProgram({"python3", tess::test::sourceRoot() + "/tests/support/clips/clip_reader.py", path,
                                    hex(kServerKey), hex(AccountData::getInstance()->getCameraKey())});
        ASSERT_EQ(run.exitCode, 0);
        const MYJson::Value read = QelUtils::getJsonFromString(run.output);
        EXPECT_EQ(read["header"]["width"].asInt(), 64);
        // The last of the 300 pictures starts at 299 / 5 = 59.8 s, which is 59 in whole seconds.
        EXPECT_EQ(read["header"]["length"].asInt(), 59);
        std::vector<std::string> units;
        for (const MYJson::Value& record : read["records"]) {
            units.push_back(unhex(record["payload"].asString()));
        }
        ASSERT_EQ(units.size(), 300u) << "60 s of 5 pictures";
        for (size_t i = 0; i < units.size(); ++i) {
            // Compares the bytes with what was fed in, so a lost, reordered or wrongly decrypted
            // record stops the check at its index.
            ASSERT_EQ(units[i], stream.packets[i].payload) << i;
        }
        media::VideoDecode pictures;
        // The decoder settings come from the clip itself and not from the source stream, which
        // shows that the stored file can be played on its own.
        ASSERT_TRUE(media::decodeH264Units(unhex(read["videoExtradata"].asString()), units, &pictures));
        EXPECT_EQ(pictures.pictures.size(), 300u);
    }
    netlink::AccountHooks* accountHooks() override { return &hubAccount; }
    // An ASSERT cannot be used in a function that returns a value, so the count is checked with
    // EXPECT and an empty value is returned when no report came.
    MYJson::Value onlyReport() {
        const std::vector<fakeserver::WireFrame> reports = application.receivedOf(FRAME_CMD_UPLOAD_RECORD);
        EXPECT_EQ(reports.size(), 1u);
        return reports.empty() ? MYJson::Value() : QelUtils::getJsonFromString(reports[0].payload);
    }

    // Binds to the base fixture's account, which is constructed before the members of this class.
    HubAccount hubAccount{account};
    hub::ProviderUploader uploader;
    // Declared after the uploader and so destroyed before it, while the object the registry was
    // pointed at still exists.
    tess::test::ScopedRegistration<hub::HubRegistry> savedHub{hub::registry()};
    hub::test::UploadPeer peer;
    media::ClipPackets stream;
    std::unique_ptr<netlink::Session> overLink;
    std::unique_ptr<hub::LocalStorageB2Cache> cache;
};

TEST_F(HubStoreE2ETest, ACachedClipIsStoredWithTheB2PeerReadBackAndDecoded) {
    signInToHub();
    makeStream();
    startCache(3);
    feed();
    ASSERT_TRUE(pumpUntil([&] { return !application.receivedOf(FRAME_CMD_UPLOAD_RECORD).empty(); }, 60));
    const std::vector<fakeserver::WireFrame> asked = application.receivedOf(FRAME_CMD_B2_UPLOAD_URL);
    // More than one address request is accepted; the first is the one compared.
    ASSERT_FALSE(asked.empty());
    // The payload is compared as exact text, including the newline at its end.
    EXPECT_EQ(asked[0].payload, "{\"cameraId\":7}\n");
    const MYJson::Value report = onlyReport();
    EXPECT_EQ(report["fileName"].asString(), "4_z27c88f1d182b150646ff0b16_f1004ba650fe24e6b_d20231231");
    EXPECT_EQ(report["storageType"].asString(), "B2");
    EXPECT_EQ(report["bucket"].asString(), "f000.download.test");
    std::vector<MYJson::Value> uploads;
    for (const MYJson::Value& request : peer.requests()) {
        // The peer may have recorded other requests, so only those to the scripted upload path are
        // counted.
        if (request["path"].asString() == "/ok") {
            uploads.push_back(request);
        }
    }
    ASSERT_EQ(uploads.size(), 1u);
    bool token = false;
    for (const MYJson::Value& header : uploads[0]["headers"]) {
        // The peer lists a header as one text, name and value joined by a colon without a space.
        token = token || header.asString() == "Authorization:4_b2-upload-token";
    }
    EXPECT_TRUE(token);
    // The peer's stored bodies are looked up by their SHA-1, so this fetches exactly the bytes of
    // the one upload.
    const std::string clip = peer.body(uploads[0]["sha1"].asString());
    EXPECT_EQ(clip.size(), report["size"].asUInt());
    expectFirstMinute(clip);
}

TEST_F(HubStoreE2ETest, AFailedUploadLeavesAFailureNote) {
    MYJson::Value script(MYJson::objectValue);
    script["b2Upload"]["uploadUrl"] = peer.url("/503");
    script["b2Upload"]["authorizationToken"] = "4_b2-upload-token";
    // Loaded on top of the script from SetUp, with an upload address that fails. The account
    // record is not repeated, yet signInToHub still expects its values, so the test relies on the
    // earlier entries staying in force.
    ASSERT_TRUE(application.loadAccount(QelUtils::getFastString(script)));
    signInToHub();
    makeStream();
    startCache(3);
    feed();
    ASSERT_TRUE(pumpUntil([&] { return !application.receivedOf(FRAME_CMD_NET_ERROR).empty(); }, 60));
    const std::string note = application.receivedOf(FRAME_CMD_NET_ERROR)[0].payload;
    EXPECT_NE(note.find("B2 file Upload failed"), std::string::npos) << note;
    // The note has to carry the HTTP status as well as the message, so that the cause can be read
    // from it.
    EXPECT_NE(note.find("503"), std::string::npos) << note;
    // A clip that was not stored must not be reported as uploaded.
    EXPECT_TRUE(application.receivedOf(FRAME_CMD_UPLOAD_RECORD).empty());
}

TEST_F(HubStoreE2ETest, ACachedClipIsStoredInS3rverReadBackAndDecoded) {
    if (hub::test::UploadPeer::s3rverPath().empty()) {
        GTEST_SKIP() << "s3rver is not installed in the build folder (./setup installs it)";
    }
    tess::test::ProgramRunner server;
    const uint16_t port = peer.startS3rver(server, kBucket);
    // Port 0 means that the server did not start; its output is shown as the reason.
    ASSERT_NE(port, 0) << server.output();
    // Points the uploader at the local server. The port is only known once the server runs, so
    // this cannot be set in SetUp.
    tess::UserDefault::getInstance()->setStringForKey("S3_REGION_HOST", "s3.localhost:" + std::to_string(port));

    signInToHub();
    // The account's S3 keys, asked for as the sign-in does for a camera.
    ASSERT_TRUE(link->sendFrame(FRAME_CMD_IAM_GET_KEY, FRAME_CMD_REQ, "{\"cameraId\":7}", kCryptoAES, 0xFFFFFFFF));
    // The reply passes through HubAccount's setters into the account store. Waiting here makes
    // sure the bucket is known before the cache starts an upload.
    ASSERT_TRUE(pumpUntil([] { return AccountData::getInstance()->getStorageCredentials().bucket == kBucket; }));
    makeStream();
    startCache(2);
    feed();
    ASSERT_TRUE(pumpUntil([&] { return !application.receivedOf(FRAME_CMD_UPLOAD_RECORD).empty(); }, 60));
    const MYJson::Value report = onlyReport();
    EXPECT_EQ(report["storageType"].asString(), "S3Local");
    EXPECT_EQ(report["protocol"].asString(), "http");
    EXPECT_EQ(report["bucket"].asString(), kBucket);
    const std::string key = report["fileName"].asString();
    // Searching from position 0 and getting 0 back means that the key starts with this text. The
    // remainder of the key is left open.
    EXPECT_EQ(key.rfind("7d/tessuser/", 0), 0u) << key;
    const std::string readBack = home.file("s3.fm");
    // With -f curl exits with an error on an HTTP failure, so an error page is not taken for the
    // clip. The bucket is part of the host name here, not of the path.
    ASSERT_TRUE(tess::test::runTool({"curl", "-sSf", "--cacert", peer.caFile(), "-o", readBack,
                                     "https://" + std::string(kBucket) + ".s3.localhost:" + std::to_string(port) + "/" +
                                         key}));
    std::ifstream in(readBack, std::ios::binary);
    expectFirstMinute(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    server.stop();
}

// The sessions' link to the fixture's server link, with real recorders;
// their frames go through the session over that link.
class FtpLink : public hub::CameraFtpLink, public hub::AlarmRecorderLink {
public:
    // Keeps a plain pointer; the fixture's link must outlive this object.
    explicit FtpLink(LinuxNetMgr* link) : link(link) {}
    std::string getHostIP() override { return "127.0.0.1"; }
    bool getIsIpv6() override { return false; }
    void sendFtpFile(const std::string& path, unsigned cameraId, uint64_t startTime, uint64_t endTime,
                     const std::function<bool()>& keepWaiting) override {
        // A fresh session is made for each file. It is a temporary that lives until sendFtpFile
        // returns, so the call must be done with it by then.
        hub::sendFtpFile(*netlink::makeLinkSession(link, nullptr), path, cameraId, startTime, endTime, keepWaiting);
    }
    std::unique_ptr<hub::CameraFtpRecorder> makeRecorder(const std::string& path, int cameraId,
                                                         uint64_t loginTime) override {
        // The recorder gets a shared pointer to this link. It would be null if self had not been
        // set after construction.
        return std::make_unique<hub::RecordCameraFtpFile>(path, static_cast<unsigned>(cameraId), loginTime, self.lock());
    }
    LinuxNetMgr* link;
    // Weak on purpose: a shared pointer to itself would keep the object alive for ever.
    std::weak_ptr<FtpLink> self;
};

// Reads two bytes, high byte first: 0x01 0x2C gives 300. The casts to unsigned keep bytes from
// 0x80 up from turning negative. Both bytes must be present, as there is no length check.
uint16_t word(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>((static_cast<uint8_t>(bytes[at]) << 8) | static_cast<uint8_t>(bytes[at + 1]));
}

TEST_F(HubStoreE2ETest, AnFtpAlarmUploadReachesTheBackEndIn1024ByteChunks) {
    signInToHub();
    AccountData* account = AccountData::getInstance();
    // The hub's record and its cameras, as the hub service keeps them.
    account->setHubInfo(R"({"hubInfo":{"id":5,"name":"Hall","parameters":"{}"}})");
    // The hub_id must match the id 5 of the hub record above, and id 7 is the camera that the FTP
    // user name refers to.
    account->setCameraList(QelUtils::getJsonFromString(R"([{"id":7,"hub_id":5}])"));
    account->setCurMode(3);
    std::filesystem::create_directories(tess::FileUtils::getInstance()->getWritablePath() + "cache");
    sendThroughTheLink();
    auto ftpLink = std::make_shared<FtpLink>(link.get());
    // Must be set before any session makes a recorder, because makeRecorder passes this pointer
    // on.
    ftpLink->self = ftpLink;
    const uint16_t port = tess::test::freePort();
    hub::CameraFtp sessions(ftpLink, port);
    // The server is put in place first, then its callbacks are attached, and the first
    // checkFtpConnect follows. After that the server is expected to be running.
    sessions.setFtpServer(std::make_unique<hub::FtpServer>());
    sessions.setFtpServerCallback();
    sessions.checkFtpConnect();
    ASSERT_TRUE(sessions.getFtpServer()->getIsRuning());

    media::ClipSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.videoFrames = 25;
    ASSERT_TRUE(media::makeClip(spec, home.file("alarm.mp4")));
    media::ClipPackets reference;
    ASSERT_TRUE(media::demuxClip(home.file("alarm.mp4"), &reference));
    // The script logs in twice: once to store the clip and once to leave without storing anything,
    // which should produce the motion event. The user name is the account id and the camera id
    // joined by a dash. This thread waits for the script to end, so the server has to answer
    // without its help.
    const tess::test::RunResult upload = tess::test::runPython(
        "import ftplib, sys\nftp = ftplib.FTP()\nftp.connect('127.0.0.1', int(sys.argv[1]))\n"
        "ftp.login('1001-7', sys.argv[2])\nftp.storbinary('STOR alarm.mp4', open(sys.argv[3], 'rb'))\nftp.quit()\n"
        "ftp = ftplib.FTP()\nftp.connect('127.0.0.1', int(sys.argv[1]))\nftp.login('1001-7', sys.argv[2])\nftp.quit()\n",
        {std::to_string(port), kFtpPassword, home.file("alarm.mp4")});
    ASSERT_EQ(upload.exitCode, 0) << upload.output;

    std::vector<fakeserver::WireFrame> frames;
    ASSERT_TRUE(pumpUntil(
        [&] {
            // Called again on each round, so the sessions keep being served while the test waits
            // for the frames.
            sessions.checkFtpConnect();
            frames = application.receivedOf(FRAME_CMD_FTP_FILE);
            if (frames.empty()) {
                return false;
            }
            // The payload starts with two 16-bit words, and the opening frame's JSON follows after
            // these four bytes.
            const MYJson::Value opening = QelUtils::getJsonFromString(frames[0].payload.substr(4));
            // The opening frame announces the number of chunks, so with a count of 3 the wait ends
            // at 4 frames. The motion event must have arrived too, since it is checked below.
            return frames.size() == 1 + opening["totle"].asUInt() && !application.receivedOf(FRAME_CMD_EVENT_PRODUCE).empty();
        },
        60));
    const MYJson::Value opening = QelUtils::getJsonFromString(frames[0].payload.substr(4));
    EXPECT_EQ(opening["cameraId"].asUInt(), kCamera);
    EXPECT_EQ(opening["type"].asInt(), 1);
    EXPECT_EQ(opening["endTime"].asUInt64() - opening["startTime"].asUInt64(), 0u) << "under a second of media";
    EXPECT_EQ(word(frames[0].payload, 2), 0);
    EXPECT_EQ(frames[0].crypto, kCryptoNone);
    std::string clip;
    for (size_t i = 1; i < frames.size(); ++i) {
        // The first word is the same in all frames of one upload and ties the chunks to their
        // opening frame.
        EXPECT_EQ(word(frames[i].payload, 0), word(frames[0].payload, 0));
        // The second word numbers the frames: 0 for the opening one, then 1, 2, 3 for the chunks
        // in the order they arrived.
        EXPECT_EQ(word(frames[i].payload, 2), i);
        // Only the last chunk may be shorter. A clip of 2500 bytes would come as 1024, 1024 and
        // 452.
        if (i + 1 < frames.size()) {
            EXPECT_EQ(frames[i].payload.size(), 4u + 1024);
        }
        // Dropping the four leading bytes of each chunk and joining the remainder gives back the
        // clip file.
        clip += frames[i].payload.substr(4);
    }
    const std::vector<fakeserver::WireFrame> motion = application.receivedOf(FRAME_CMD_EVENT_PRODUCE);
    // One event for two logins: the login that stored a clip must not raise a motion event of its
    // own.
    ASSERT_EQ(motion.size(), 1u) << "the login without upload";
    EXPECT_EQ(motion[0].payload, "{\"cameraId\":7,\"type\":1}\n");

    const std::string path = home.file("alarm.fm");
    std::ofstream(path, std::ios::binary) << clip;
    const tess::test::RunResult run = tess::test::runProgram(
        {"python3", tess::test::sourceRoot() + "/tests/support/clips/clip_reader.py", path, hex(kServerKey),
         hex(account->getCameraKey())});
    ASSERT_EQ(run.exitCode, 0);
    const MYJson::Value read = QelUtils::getJsonFromString(run.output);
    std::vector<std::string> video;
    size_t records = 0;
    for (const MYJson::Value& record : read["records"]) {
        ++records;
        // This clip was made without switching audio off, so records with the lowest flag bit set
        // are kept from the video decoder. They still count towards the total, which is compared
        // with all packets of the source.
        if ((record["flags"].asUInt() & 1) == 0) {
            video.push_back(unhex(record["payload"].asString()));
        }
    }
    EXPECT_EQ(records, reference.packets.size());
    media::VideoDecode pictures;
    // The decoder settings are taken from the source clip here, unlike in expectFirstMinute.
    ASSERT_TRUE(media::decodeH264Units(reference.videoExtradata, video, &pictures));
    EXPECT_EQ(pictures.pictures.size(), 25u);
    // The FTP side is stopped while the link and the fixture it works through are still there.
    sessions.stopFtp();
}

} // namespace
