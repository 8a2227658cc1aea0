// The video connection against the fake back end on loopback: opened by
// the link after the sign-in, logged in with the session the sign-in gave,
// fed with relayed video, refused, and carried through a dropped server.
#include "tests/app/net/SignInFixture.h"

#include "app/net/LinuxNetConnect.h"

#include "tests/app/net/StreamTestSupport.h"
#include "tests/support/LogCapture.h"

#include <atomic>

namespace {

using nettest::countReceived;

// The payload is the sub-type byte, the camera id in network order, four filler bytes for sub-type
// 2 only, then the packet. videoFrame(2, 7, "key packet") makes 1 + 4 + 4 + 10 = 19 bytes. The
// receiver skips the filler, so without it the packet would lose its first four bytes.
fakeserver::WireFrame videoFrame(uint8_t subType, uint32_t cameraId, const std::string& packet) {
    fakeserver::WireFrame frame;
    frame.cmd = 0x54;
    frame.type = 0;
    frame.payload = std::string(1, static_cast<char>(subType)) + QelUtils::uint32ToNetworkString(cameraId);
    if (subType == 2) {
        frame.payload += std::string(4, '\0');
    }
    frame.payload += packet;
    return frame;
}

// The login the fake read, decrypted by its own codec.
MYJson::Value lastLogin(const fakeserver::FakeBackend& server, uint8_t cmd) {
    MYJson::Value login;
    // The loop runs to the end so that a later login replaces an earlier one, which matters after
    // a reconnect. Each login passed on the way must have come under RSA, and with no match the
    // value returned is still null.
    for (const auto& frame : server.received()) {
        if (frame.cmd == cmd) {
            EXPECT_EQ(frame.crypto, 0xFF);
            login = QelUtils::getJsonFromString(frame.payload);
        }
    }
    return login;
}

class LinuxNetConnectE2E : public nettest::SignInFixture {
protected:
    bool videoLoggedIn() {
        return pumpUntil([&] { return link->VideoConnectIsLoginSuccess(); }, 15);
    }
};

TEST_F(LinuxNetConnectE2E, AViewerLogsInWithTheSessionAndReceivesItsCamerasVideo) {
    signIn();
    ASSERT_TRUE(videoLoggedIn());
    EXPECT_TRUE(link->checkVideoConnect());
    EXPECT_EQ(application.videoLoginsAccepted(), 1u);
    const MYJson::Value login = lastLogin(application, 0x5B);
    EXPECT_EQ(login["socketType"].asInt(), 3);
    EXPECT_EQ(login["userId"].asInt(), 42);
    EXPECT_EQ(login["token"].asString(), QelUtils::aToHexString(account.getAESKey()));
    EXPECT_EQ(login["socketId"].asString(), account.getSocketId());
    EXPECT_EQ(countReceived(application, 0x5A), 0u);

    nettest::RecordingView view(7);
    link->setVideoPlayView(&view);
    // Of these four frames the view for camera 7 takes two: the stream header goes to the bus
    // instead, where the recorder sees it as 0x54, and the packet of camera 8 is not handed over.
    application.sendFrameToViewers(videoFrame(1, 7, "stream header"));
    application.sendFrameToViewers(videoFrame(2, 7, "key packet"));
    application.sendFrameToViewers(videoFrame(3, 8, "another camera's packet"));
    application.sendFrameToViewers(videoFrame(3, 7, "packet"));
    ASSERT_TRUE(pumpUntil([&] { return view.taken().size() == 2 && recorder.has(0x54); }));
    // The link was given the address of a local, so it is withdrawn before the view goes out of
    // scope.
    link->setVideoPlayView(nullptr);
    const auto packets = view.taken();
    EXPECT_EQ(packets[0], (tess::test::ViewPacket{"key packet", true}));
    EXPECT_EQ(packets[1], (tess::test::ViewPacket{"packet", false}));
}

TEST_F(LinuxNetConnectE2E, ACameraLogsInAsADeviceAndSendsVideoOnTheVideoConnection) {
    // The mode has to be set before the sign-in, because the video login that follows depends on
    // it: 2 logs in as a device with 0x5A, where a viewer uses 0x5B.
    signInMode = 2;
    signIn();
    ASSERT_TRUE(videoLoggedIn());
    EXPECT_EQ(lastLogin(application, 0x5A)["socketType"].asInt(), 2);
    EXPECT_EQ(countReceived(application, 0x5B), 0u);

    const std::string packet(20000, 'v'); // more than the socket's send buffer
    std::atomic<int> sent{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t) {
        senders.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                // The length 5 is given because the prefix holds zero bytes; without it the string
                // would end after \x03. The prefix is sub-type 3 and camera 7.
                sent += link->sendFrame(0x54, 0, std::string("\x03\x00\x00\x00\x07", 5) + packet, 253, 1001) ? 1 : 0;
            }
        });
    }
    for (auto& sender : senders) {
        sender.join();
    }
    EXPECT_EQ(sent.load(), 15);
    // A send that returned true may not have been read by the server yet, so the 3 x 5 frames are
    // waited for. Frames mixed together by the three threads would not all arrive as plain ones of
    // 20005 bytes.
    ASSERT_TRUE(pumpUntil([&] { return countReceived(application, 0x54) == 15; }));
    for (const auto& frame : application.received()) {
        if (frame.cmd == 0x54) {
            EXPECT_EQ(frame.crypto, 0xFD);
            EXPECT_EQ(frame.payload.size(), 5 + packet.size());
        }
    }
}

TEST_F(LinuxNetConnectE2E, ARefusedViewerLoginReachesTheScreensAndStopsTheConnection) {
    // The answer must be in place before the sign-in, since the link opens the video connection by
    // itself afterwards. The refusal of the 0x5B login reaches the recorder as a 0x53 reply.
    application.setVideoLoginAnswer(2);
    signIn();
    ASSERT_TRUE(pumpUntil([&] { return recorder.has(0x53); }, 15));
    for (const auto& frame : recorder.frames) {
        if (frame.getCmd() == 0x53) {
            EXPECT_EQ(frame.getType(), 1);
            EXPECT_EQ(frame.getPayload(), "{\"status\":2}");
        }
    }
    EXPECT_FALSE(link->VideoConnectIsLoginSuccess());
    EXPECT_FALSE(link->checkVideoConnect());
    // Stopped: no new attempt until the connection is opened again.
    const size_t accepted = application.connectionsAccepted();
    // A condition that never holds keeps the link running for the whole time, so a new attempt
    // would have the chance to show.
    pumpUntil([] { return false; }, 2);
    EXPECT_EQ(application.connectionsAccepted(), accepted);
    application.setVideoLoginAnswer(0);
    link->openVideoConnect();
    EXPECT_TRUE(videoLoggedIn());
}

TEST_F(LinuxNetConnectE2E, TheSessionAndItsVideoConnectionSurviveServerDrops) {
    signIn();
    ASSERT_TRUE(videoLoggedIn());
    for (size_t round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        application.dropConnections();
        // The loss has to be noticed first; otherwise the waits below could be met by the state of
        // the old connection.
        ASSERT_TRUE(pumpUntil([&] { return !link->VideoConnectIsLoginSuccess(); }));
        // The link relogins by itself and the accepted relogin opens the
        // video connection again, which logs in with the new socket id.
        ASSERT_TRUE(pumpUntil([&] { return countReceived(application, 18) == round && link->getIsLoginSuccess(); }));
        ASSERT_TRUE(videoLoggedIn());
        // The first login counts as well, so round 1 ends with 2 and round 2 with 3.
        EXPECT_EQ(application.videoLoginsAccepted(), round + 1);
        EXPECT_EQ(lastLogin(application, 0x5B)["socketId"].asString(), account.getSocketId());
    }
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_READY);
    EXPECT_FALSE(account.getSessionKey().empty());
}

TEST_F(LinuxNetConnectE2E, VideoSentFromSeveralThreadsWhileTheConnectionIsDroppedArrivesWhole) {
    signInMode = 2;
    signIn();
    ASSERT_TRUE(videoLoggedIn());
    std::atomic<bool> running{true};
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t) {
        senders.emplace_back([&, t] {
            // The threads send 3005, 7005 and 11005 bytes, all leaving 5 when divided by 1000,
            // which is how the end of the test recognises a whole frame. The loop variable is
            // captured by value because it changes while the threads run.
            const std::string payload = std::string("\x03\x00\x00\x00\x07", 5) + std::string(3000 + 4000 * t, 'p');
            while (running) {
                // The result is ignored, as sends may be refused while the connection is down.
                link->sendFrame(0x54, 0, payload, 253, 1001);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    for (int round = 0; round < 3; ++round) {
        pumpUntil([] { return false; }, 0.3);
        application.dropConnections();
        ASSERT_TRUE(pumpUntil([&] { return !link->VideoConnectIsLoginSuccess(); }));
        ASSERT_TRUE(pumpUntil([&] { return link->getIsLoginSuccess() && link->VideoConnectIsLoginSuccess(); }, 20));
    }
    pumpUntil([] { return false; }, 0.3);
    running = false;
    for (auto& sender : senders) {
        sender.join();
    }
    EXPECT_EQ(application.streamFaults(), 0u);
    // One login after the sign-in and one after each of the three drops.
    EXPECT_EQ(application.videoLoginsAccepted(), 4u);
    // Without this the loop below would also pass if no video had arrived.
    EXPECT_GT(countReceived(application, 0x54), 0u);
    for (const auto& frame : application.received()) {
        if (frame.cmd == 0x54) {
            EXPECT_EQ(frame.payload.size() % 1000, 5u) << "a video frame arrived cut";
        }
    }
}

// The server's relay: video a camera sends on its video connection reaches
// a viewer's video connection of the same account, and the viewer's camera
// view gets the packets.
TEST_F(LinuxNetConnectE2E, VideoFromACameraIsRelayedToAViewer) {
    signInMode = 2;
    signIn();
    ASSERT_TRUE(videoLoggedIn());
    account.setCurMode(1); // a second connection of the same session, as a viewer
    // The viewer belongs to the same link, so what it receives goes to the view set on that link.
    // The link's own video connection remains the camera's, and a packet travels from it through
    // the server to the viewer.
    LinuxNetConnect viewer(link.get(), &bus);
    ASSERT_TRUE(viewer.init());
    viewer.start();
    ASSERT_TRUE(pumpUntil([&] { return viewer.IsLoginSuccess(); }, 15));
    EXPECT_EQ(lastLogin(application, 0x5B)["socketType"].asInt(), 3);

    nettest::RecordingView view(7);
    link->setVideoPlayView(&view);
    // "skip" stands in the four filler bytes of sub-type 2 and must not reach the view. Sub-type 3
    // has no filler, so its packet starts right after the camera id.
    const std::string key = std::string("\x02\x00\x00\x00\x07", 5) + "skip" + "key frame";
    const std::string other = std::string("\x03\x00\x00\x00\x07", 5) + "next frame";
    ASSERT_TRUE(link->sendFrame(0x54, 0, key, 253, 1001));
    ASSERT_TRUE(link->sendFrame(0x54, 0, other, 253, 1001));
    ASSERT_TRUE(pumpUntil([&] { return view.taken().size() == 2; }));
    link->setVideoPlayView(nullptr);
    const auto packets = view.taken();
    EXPECT_EQ(packets[0], (tess::test::ViewPacket{"key frame", true}));
    EXPECT_EQ(packets[1], (tess::test::ViewPacket{"next frame", false}));
    // init started threads that work on this local object, so they are ended before it goes out of
    // scope.
    viewer.stopThreads();
}

} // namespace
