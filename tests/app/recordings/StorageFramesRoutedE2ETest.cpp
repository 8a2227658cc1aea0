// A hub-stored recording fetched end to end: this test is the viewer, its
// own server link signed in to the fake back end on loopback, and the clip
// comes from a storing hub in a program of its own, signed in to the same
// back end, which forwards the frames between the two by address id. The
// storing hub is either a python3 one written from the protocol apart from
// our code (tests/support/clips/storage_hub.py) or our own frame server in
// its test host (tess_storage_host). Clips from the python writer.
#include "app/recordings/NetCameraEventsV3.h"
#include "app/recordings/NetCameraFileOtherClient.h"
#include "app/recordings/StorageFrames.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "engine/base/AutoreleasePool.h"
#include "tests/app/recordings/ClipFixture.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/fakeserver/FakeBackend.h"
#include "tests/support/fakeserver/FakeWireClient.h"
#include "tests/support/storagehost/StorageLink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace tess::test {
namespace {

constexpr uint32_t kHub = 3001; // the default account's "Hall hub"
const std::string kHubHost = std::string("http://") + kDefaultLocalStorageHost + ":" + std::to_string(kHub);

struct Fetch {
    int offset;
    int code;
    std::vector<size_t> keySeconds; // timelapse: only these seconds' key records
};

class StorageFramesRoutedE2E : public ::testing::Test {
protected:
    void SetUp() override {
        application.shareAccountWith(registration);
        ASSERT_TRUE(registration.start());
        ASSERT_TRUE(application.start());
        registration.setAppServer("127.0.0.1", application.port());
        std::error_code error;
        std::filesystem::create_directories(hubHome.file("storage"), error);
        ASSERT_FALSE(error) << error.message();
        viewer = std::make_unique<StorageLink>(registration.port(), 0);
        ASSERT_TRUE(viewer->signIn("user@example.com", "secret", 1));
        ASSERT_NE(SRCADDRID.load(), 0u);
        ASSERT_NE(SRCADDRID.load(), kHub);
    }
    void TearDown() override { hub.stop(); }

    ClipSpecification store(const std::string& name, const ClipSpecification& spec) {
        EXPECT_FALSE(writeClip(spec, hubHome.file("storage/" + name)).bytes.empty()) << name;
        return spec;
    }

    void startPythonHub(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> argv = {"/usr/bin/python3", sourceRoot() + "/tests/support/clips/storage_hub.py",
                                         "--port", std::to_string(application.port()), "--address",
                                         std::to_string(kHub), "--folder", hubHome.file("storage"),
                                         "--server-key", hexOf(kTestServerKey)};
        argv.insert(argv.end(), extra.begin(), extra.end());
        ASSERT_TRUE(hub.start(argv, artifactPath("storage-hub.log")));
        ASSERT_TRUE(hub.waitFor("signed in as " + std::to_string(kHub))) << hub.output();
    }

    // `whileStarting` runs while the host signs in.
    void startHostedServer(const std::function<void()>& whileStarting = nullptr) {
        const std::string home = hubHome.path();
        ASSERT_TRUE(hub.start({buildRoot() + "/tests/tess_storage_host", "--port", std::to_string(registration.port()),
                               "--address", std::to_string(kHub), "--home", home, "--server-key",
                               hexOf(kTestServerKey)},
                              artifactPath("storage-host.log"),
                              {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                               "XDG_DATA_HOME=" + home + "/data", "XDG_CACHE_HOME=" + home + "/cache"}));
        if (whileStarting) {
            whileStarting();
        }
        ASSERT_TRUE(hub.waitFor("serving as " + std::to_string(kHub))) << hub.output();
    }

    // Plays the clip from the hub through the hub-stored source until its
    // last piece; the records it handed out.
    std::vector<std::string> play(const std::string& name, const Fetch& fetch, const ClipSpecification& spec) {
        AutoreleasePool pool;
        NetCameraFileV3* source = NetCameraFileV3::createFile(kHubHost, "/" + name, SRCADDRID.load(), kTestServerKey,
                                                              kTestCameraKey, fetch.offset, fetch.code, false);
        EXPECT_NE(nullptr, dynamic_cast<NetCameraFileOtherClient*>(source));
        if (source == nullptr) {
            return {};
        }
        source->start(fetch.offset, fetch.code, nullptr);
        std::vector<std::string> packets;
        const bool complete = viewer->pumpUntil([&] {
            std::string packet;
            while (source->getPacket(packet) == GetPacket_Success) {
                packets.push_back(packet);
            }
            return source->getStatus() == NetCameraFileV3::CameraFile_Complete;
        });
        EXPECT_TRUE(complete) << name << " from " << fetch.offset << " code " << fetch.code << "\n" << hub.output();
        std::string packet;
        while (source->getPacket(packet) == GetPacket_Success) {
            packets.push_back(packet);
        }
        EXPECT_EQ(spec.videoExtradata, source->getVideoExtradata());
        EXPECT_EQ(static_cast<int>(spec.seconds.size()), static_cast<int>(source->getHeader().length));
        source->stop();
        return packets;
    }

    fakeserver::FakeBackend registration;
    fakeserver::FakeBackend application;
    TempHome hubHome;
    ProgramRunner hub;
    std::unique_ptr<StorageLink> viewer;
};

TEST_F(StorageFramesRoutedE2E, ClipsFromAPythonStoringHubEqualTheWrittenRecords) {
    const ClipSpecification spec = store("clip.fm", sampleClip(6, 5));
    // Pieces split inside record headers and blocks, replies under 93, sent
    // as fast as they go: nothing here plays them.
    startPythonHub({"--reply-command", "93", "--pieces", "7,33,1,100", "--clip-second", "0"});
    const Fetch fetches[] = {{0, 0, {}}, {2, 0, {}}, {1, 2, {1, 3, 5}}};
    for (const Fetch& fetch : fetches) {
        SCOPED_TRACE("offset " + std::to_string(fetch.offset) + " code " + std::to_string(fetch.code));
        const size_t mark = hub.mark();
        expectDecipheredRecords(fetchedRecords(spec, fetch.offset, fetch.keySeconds), play("clip.fm", fetch, spec));
        EXPECT_TRUE(hub.waitFor("stop clip.fm", mark)) << "the source ends its fetch with request 2";
    }

    // One picture: the key record of the second asked for.
    {
        AutoreleasePool pool;
        NetCameraFileV3* source = NetCameraFileV3::createFile(kHubHost, "/clip.fm", SRCADDRID.load(), kTestServerKey,
                                                              kTestCameraKey, 4, NetCameraFileOtherClient::kPictureCode,
                                                              false);
        ASSERT_NE(nullptr, source);
        std::string picture;
        bool handed = false;
        source->start(4, NetCameraFileOtherClient::kPictureCode, [&](NetCameraFileV3*, std::string data) {
            picture = std::move(data);
            handed = true;
        });
        ASSERT_TRUE(viewer->pumpUntil([&] { return handed; })) << hub.output();
        EXPECT_EQ(0u, picture.find(spec.seconds[4][0].stored()));
    }

    // A file the hub does not have marks the recording as missing there.
    NetCameraEventsV3::getInstance()->setSDPlayNoFile(false);
    {
        AutoreleasePool pool;
        NetCameraFileV3* source = NetCameraFileV3::createFile(kHubHost, "/gone.fm", SRCADDRID.load(), kTestServerKey,
                                                              kTestCameraKey, 0, 0, false);
        ASSERT_NE(nullptr, source);
        source->start(0, 0, nullptr);
        EXPECT_TRUE(viewer->pumpUntil([] { return NetCameraEventsV3::getInstance()->getSDPlayNoFile(); }))
            << hub.output();
        source->stop();
    }
    EXPECT_TRUE(hub.waitFor("no file gone.fm"));
}

TEST_F(StorageFramesRoutedE2E, ClipsFromTheFrameServerInItsHostEqualTheWrittenRecords) {
    const ClipSpecification spec = store("clip.fm", sampleClip(5, 4));
    startHostedServer();
    const Fetch fetches[] = {{0, 0, {}}, {3, 0, {}}, {0, 2, {0, 2, 4}}};
    for (const Fetch& fetch : fetches) {
        SCOPED_TRACE("offset " + std::to_string(fetch.offset) + " code " + std::to_string(fetch.code));
        const size_t mark = hub.mark();
        expectDecipheredRecords(fetchedRecords(spec, fetch.offset, fetch.keySeconds), play("clip.fm", fetch, spec));
        // The stream ends with its last piece or the source's stop request.
        EXPECT_TRUE(hub.waitFor("streams 0", mark)) << hub.output();
    }
    EXPECT_GT(application.framesRouted(), 10u);
    EXPECT_EQ(hub.stop(), 0) << "the host ends cleanly";
}

// A bare viewer on the wire: the frame server's refusals and its end of a
// stream that nobody keeps alive reach it through the routing.
TEST_F(StorageFramesRoutedE2E, TheHostedServerRefusesNamesAndEndsAStreamNobodyKeepsAlive) {
    startHostedServer([&] { store("long.fm", sampleClip(20, 2)); }); // paced well past the idle limit
    fakeserver::FakeWireClient bare("bare-viewer-key!");
    ASSERT_TRUE(bare.connectTo(application.port()));
    ASSERT_TRUE(bare.signIn(7001, "user@example.com", "secret", 1));
    auto ask = [&](const std::string& name) {
        MYJson::Value request;
        request["command"] = storageframes::kRequestStart;
        request["fileName"] = name;
        request["offset"] = 0;
        request["fastSec"] = 0;
        request["isp2p"] = false;
        fakeserver::WireFrame frame;
        frame.crypto = kCryptoAES;
        frame.cmd = storageframes::kCommand;
        frame.dst = kHub;
        frame.payload = QelUtils::getFastString(request);
        ASSERT_TRUE(bare.send(frame));
    };
    // The next reply from the hub: its JSON and binary part.
    auto next = [&](MYJson::Value& json, std::string& binary, std::chrono::milliseconds deadline) {
        fakeserver::WireFrame frame;
        if (!bare.nextOf(storageframes::kCommand, frame, deadline)) {
            return false;
        }
        EXPECT_EQ(frame.src, kHub);
        EXPECT_EQ(frame.dst, 7001u);
        return storageframes::parseReply(frame.payload, json, binary);
    };
    MYJson::Value json;
    std::string binary;
    const std::string tooLong(300, 'n');
    const struct {
        std::string name;
        std::string echoed;
    } refusals[] = {{"../long.fm", "../long.fm"}, {"storage/long.fm", "storage/long.fm"}, {tooLong, ""}};
    for (const auto& refusal : refusals) {
        ask(refusal.name);
        ASSERT_TRUE(next(json, binary, std::chrono::seconds(10))) << refusal.name << "\n" << hub.output();
        EXPECT_EQ(json["command"].asInt(), storageframes::kReplyEnd) << refusal.name;
        EXPECT_EQ(json["fileName"].asString(), refusal.echoed);
        EXPECT_TRUE(binary.empty());
    }

    ask("long.fm");
    ASSERT_TRUE(next(json, binary, std::chrono::seconds(10))) << hub.output();
    EXPECT_EQ(json["command"].asInt(), storageframes::kReplyHeader);
    EXPECT_EQ(binary.size(), 708u);
    size_t pieces = 0;
    bool ended = false;
    while (!ended && next(json, binary, std::chrono::seconds(20))) {
        if (json["command"].asInt() == storageframes::kReplyData) {
            ++pieces;
            EXPECT_FALSE(json.isMember("playend")) << "the stream was to end before its last piece";
        } else {
            ended = json["command"].asInt() == storageframes::kReplyEnd && json["fileName"].asString() == "long.fm";
        }
    }
    EXPECT_TRUE(ended) << hub.output();
    EXPECT_GT(pieces, 100u);
    EXPECT_TRUE(hub.waitFor("streams 0"));
}

TEST_F(StorageFramesRoutedE2E, AHubThatIsNotConnectedEndsTheFetchAtOnce) {
    AutoreleasePool pool;
    NetCameraFileV3* source = NetCameraFileV3::createFile(kHubHost, "/clip.fm", SRCADDRID.load(), kTestServerKey,
                                                          kTestCameraKey, 0, 0, false);
    ASSERT_NE(nullptr, source);
    source->start(0, 0, nullptr);
    // The server answers for the hub that nobody holds: the fetch is over.
    EXPECT_TRUE(viewer->pumpUntil([&] { return source->getStatus() == NetCameraFileV3::CameraFile_Stopped; }, 10));
    source->stop();
}

} // namespace
} // namespace tess::test
