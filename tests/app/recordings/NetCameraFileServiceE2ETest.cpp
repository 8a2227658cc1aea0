// The ranged reader against real HTTP peers on loopback: nginx serving a
// clip written by the python writer (plain and over TLS with a test CA),
// and a python peer that answers wrongly (200 for 206, short bodies), plus
// a port nobody listens on. Answers arrive on the main thread through the
// engine client; the test pumps the scheduler until the source settles.
#include "app/recordings/NetCameraFileService.h"

#include "engine/base/AutoreleasePool.h"
#include "tests/app/recordings/ClipFixture.h"
#include "tests/app/recordings/RangePeer.h"
#include "tests/engine/network/HttpTestSupport.h"
#include "tests/support/FreePort.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NginxServer.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

class NetCameraFileServiceE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance();
        spec = sampleClip(9);
        clip = writeClip(spec, nginx.root() + "/clip.fm");
        ASSERT_FALSE(clip.bytes.empty());
    }
    void TearDown() override { EXPECT_TRUE(destroyClientAndWait(logCapture)); }

    NetCameraFileService* makeSource(const std::string& host, const std::string& path) {
        AutoreleasePool pool;
        NetCameraFileV3* made =
            NetCameraFileV3::createFile(host, path, 1, kTestServerKey, kTestCameraKey, 0, 0, false);
        if (made) {
            made->retain();
        }
        return static_cast<NetCameraFileService*>(made);
    }

    // Starts the source and pumps until it finished or failed.
    bool play(NetCameraFileService* source, int from = 0) {
        source->start(from, 0, nullptr);
        return pumpUntil([&] {
            const auto status = source->getStatus();
            return status == NetCameraFileV3::CameraFile_Complete || status == NetCameraFileV3::CameraFile_Stopped;
        });
    }

    std::vector<std::string> drain(NetCameraFileService* source) {
        std::vector<std::string> records;
        std::string packet;
        while (source->getPacket(packet) == GetPacket_Success) {
            records.push_back(packet);
        }
        return records;
    }

    bool startPeer() { return peer.start(nginx.root()); }
    std::string peerHost() const { return peer.host(); }

    LogCapture logCapture;
    NginxServer nginx;
    RangePeer peer;
    ClipSpecification spec;
    WrittenClip clip;
};

TEST_F(NetCameraFileServiceE2ETest, PlaysAClipFromNginxByRanges) {
    ASSERT_TRUE(nginx.start()) << nginx.lastError();
    for (int from : {0, 4}) {
        NetCameraFileService* source = makeSource("http://127.0.0.1:" + std::to_string(nginx.port()), "/clip.fm");
        ASSERT_NE(nullptr, source);
        ASSERT_TRUE(play(source, from));
        EXPECT_EQ(NetCameraFileV3::CameraFile_Complete, source->getStatus());
        EXPECT_EQ(spec.videoExtradata, source->getVideoExtradata());
        EXPECT_EQ(storedRecords(spec, static_cast<size_t>(from)), drain(source)) << from;
        std::string packet;
        EXPECT_EQ(GetPacket_Finished, source->getPacket(packet));
        source->release();
    }
}

TEST_F(NetCameraFileServiceE2ETest, SendsTheRangeLineAndCutsChunksAtSeconds) {
    ASSERT_TRUE(startPeer()) << peer.output();
    NetCameraFileService* source = makeSource(peerHost(), "/ok/clip.fm");
    ASSERT_TRUE(play(source, 2));
    EXPECT_EQ(storedRecords(spec, 2), drain(source));
    const std::string requests = peer.output();
    EXPECT_NE(std::string::npos, requests.find("request /ok/clip.fm  bytes=0-707")) << requests;
    const auto& first = source->chunks().front();
    EXPECT_NE(std::string::npos, requests.find("  bytes=" + std::to_string(first.startPos) + "-" +
                                               std::to_string(first.endPos - 1)))
        << requests;
    source->release();
}

TEST_F(NetCameraFileServiceE2ETest, WrongAnswersAreCountedAttempts) {
    ASSERT_TRUE(startPeer()) << peer.output();
    struct Case {
        const char* what;
        std::string host;
        std::string path;
        NetCameraFileV3::CameraFileStatus status;
        size_t headRequests;
        size_t records;
    };
    const uint16_t closedPort = freePort();
    const Case cases[] = {
        {"200 for the head", peerHost(), "/full/clip.fm", NetCameraFileV3::CameraFile_Stopped, 4, 0},
        {"a short head", peerHost(), "/short/clip.fm", NetCameraFileV3::CameraFile_Stopped, 4, 0},
        // Every chunk is asked three times, passed over, and the source ends.
        {"200 for every chunk", peerHost(), "/chunk200/clip.fm", NetCameraFileV3::CameraFile_Complete, 1, 0},
        {"a refused port", "http://127.0.0.1:" + std::to_string(closedPort), "/clip.fm",
         NetCameraFileV3::CameraFile_Stopped, 0, 0},
    };
    for (const Case& c : cases) {
        const size_t before = peer.output().size();
        NetCameraFileService* source = makeSource(c.host, c.path);
        ASSERT_TRUE(play(source)) << c.what;
        EXPECT_EQ(c.status, source->getStatus()) << c.what;
        const std::string requests = peer.output().substr(before);
        EXPECT_EQ(c.headRequests, countOf(requests, "bytes=0-707")) << c.what << "\n" << requests;
        if (c.status == NetCameraFileV3::CameraFile_Complete) {
            EXPECT_EQ(3 * source->chunks().size(), countOf(requests, "request ") - c.headRequests) << requests;
        }
        EXPECT_EQ(c.records, drain(source).size()) << c.what;
        source->release();
    }
}

TEST_F(NetCameraFileServiceE2ETest, AReplyAfterStopIsDropped) {
    ASSERT_TRUE(nginx.start()) << nginx.lastError();
    NetCameraFileService* source = makeSource("http://127.0.0.1:" + std::to_string(nginx.port()), "/clip.fm");
    logCapture.clear();
    source->start(0, 0, nullptr);
    source->stop();
    EXPECT_EQ(2u, source->getReferenceCount()); // the owner's and the head request's
    // The answer gives its reference back and changes nothing.
    ASSERT_TRUE(pumpUntil([&] { return source->getReferenceCount() == 1; }));
    EXPECT_FALSE(logCapture.contains("videoHeader.length"));
    EXPECT_EQ(NetCameraFileV3::CameraFile_Stopped, source->getStatus());
    source->release();
}

} // namespace
} // namespace tess::test
