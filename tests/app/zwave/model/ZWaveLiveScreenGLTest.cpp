// The model's boxes and overlay on a running scene: a refused reply takes
// the busy overlay away and shows the offline box; a device added while
// the link is down shows the connection box in its place.
#include "app/widgets/LoadingLayer.h"
#include "app/zwave/model/ZWaveData.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/NodeTexts.h"
#include "tests/support/RecordingSession.h"

#include <gtest/gtest.h>

namespace {

using ZWaveLiveScreenGLTest = tess::test::WidgetsGLTest;

std::string boxText(tess::Scene* scene) { return tess::test::textsIn(scene->getChildByName("PopListView"), "|"); }

// A model on a bus of the test's own, which the server's side drains.
struct LiveModel {
    qel::EventCustonListenerManager bus{nullptr};
    tess::test::RecordingSession session{&bus};
    ZWaveData model{&bus}; // the live screen

    void deliver(uint8_t cmd, uint8_t type, const std::string& payload) {
        session.push(cmd, payload, type);
        session.drain();
    }
};

TEST_F(ZWaveLiveScreenGLTest, ARefusedReplyTakesTheOverlayAwayAndShowsTheOfflineBox) {
    LiveModel live;
    ShowLoading(false, true, 120);
    frame();
    ASSERT_NE(scene->getChildByName("loading"), nullptr);
    live.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, R"({"status":0})");
    frame();
    EXPECT_EQ(scene->getChildByName("loading"), nullptr);
    EXPECT_NE(boxText(scene).find("Your Camera/Z-Wave controller may be offline!"), std::string::npos)
        << boxText(scene);

    live.session.setLinked(false);
    live.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, R"({"type":6,"deviceId":7003})");
    frame();
    const std::string text = boxText(scene);
    EXPECT_NE(text.find("Cannot connect to server. Please try again Later!"), std::string::npos) << text;
    EXPECT_EQ(text.find("offline"), std::string::npos) << "the new box replaces the old one";
}

TEST_F(ZWaveLiveScreenGLTest, AnAcceptedReplyOnlyTakesTheOverlayAway) {
    LiveModel live;
    ShowLoading(false, true, 120);
    frame();
    live.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, R"({"status":1,"accountDeviceList":true,"deviceList":[]})");
    frame();
    EXPECT_EQ(scene->getChildByName("loading"), nullptr);
    EXPECT_EQ(scene->getChildByName("PopListView"), nullptr);
}

} // namespace
