// The session seam: netlink::session() is the registered session while one
// is registered and the process-wide one over the link otherwise; a session
// made over a test's own link and session manager reads and sends through
// them, not through the singletons.
#include "app/net/Session.h"

#include "app/net/ConnectState.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/NetHooks.h"
#include "app/net/ServerChangeMgr.h"
#include "engine/base/Scheduler.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScopedRegistration.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(SessionSeam, TheRegisteredSessionTakesTheSendsAndTheProcessWideOneComesBack) {
    tess::test::ScopedRegistration saved(netlink::registry());
    netlink::registry().session = nullptr;
    EXPECT_EQ(&netlink::session(), &netlink::linkSession());
    {
        tess::test::RecordingSession recording;
        EXPECT_EQ(&netlink::session(), &recording);
        EXPECT_TRUE(netlink::session().sendFrame(17, 0, "{}", 0, netlink::kServerAddress));
        EXPECT_TRUE(netlink::session().queueFrame(18, 0, "[]", 1, 7));
        ASSERT_EQ(recording.size(), 2u);
        EXPECT_EQ(recording.frames()[0].road, tess::test::RecordingSession::Road::Sent);
        EXPECT_EQ(recording.frames()[0].destination, netlink::kServerAddress);
        EXPECT_EQ(recording.last().road, tess::test::RecordingSession::Road::Queued);
        EXPECT_EQ(recording.last().payload, "[]");
        {
            // A second one stacks on the first and gives it back.
            tess::test::RecordingSession inner;
            EXPECT_EQ(&netlink::session(), &inner);
            inner.setLinked(false);
            EXPECT_FALSE(netlink::session().sendFrame(19, 0, "{}", 0, netlink::kServerAddress));
            EXPECT_EQ(inner.size(), 0u);
        }
        EXPECT_EQ(&netlink::session(), &recording);
        EXPECT_EQ(recording.size(), 2u);
    }
    EXPECT_EQ(netlink::registry().session, nullptr);
    EXPECT_EQ(&netlink::session(), &netlink::linkSession());
}

TEST(SessionSeam, ASessionOverATestsOwnLinkReadsThatLink) {
    tess::Scheduler scheduler;
    qel::EventCustonListenerManager bus{&scheduler};
    LinuxNetMgr link(&bus);
    ServerChangeMgr manager(&scheduler, &link, &bus);
    std::unique_ptr<netlink::Session> session = netlink::makeLinkSession(&link, &manager, &bus, &scheduler);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(&session->bus(), &bus);
    EXPECT_EQ(session->scheduler(), &scheduler);
    // Never connected: nothing is written, and the state says so.
    EXPECT_FALSE(session->isLinked());
    EXPECT_EQ(session->connectState(), link.GetConnectState());
    EXPECT_NE(session->connectState(), netlink::kConnected);
    EXPECT_FALSE(session->sendFrame(17, 0, "{}", 0, netlink::kServerAddress));
    int sequence = -1;
    EXPECT_FALSE(session->sendFrame2(17, 0, "{}", &sequence, 0, netlink::kServerAddress));
    EXPECT_FALSE(session->queueFrameIfLinked(17, 0, "{}", 0, netlink::kServerAddress));
    EXPECT_EQ(session->hostIP(), "");
    EXPECT_EQ(session->isRegisterServer(), manager.isRegisterServer());
    EXPECT_FALSE(session->isLoginSuccess());
    // A reconnect asks that link, once connected, to drop, so its receive
    // thread connects again.
    link.SetConnectState(netlink::kConnected);
    EXPECT_FALSE(link.getIsDisConnect());
    session->reconnect();
    EXPECT_TRUE(link.getIsDisConnect());
    EXPECT_EQ(link.GetConnectState(), netlink::kDisconnected);
}

} // namespace
