// The hub service on a scheduler and bus of the test's own, its frames and
// its stream clients' frames caught by one recording session, the account store
// holding this computer's hub (801, siren on); the store's mode is left
// alone (hub mode reads as any mode but 2), so no process-wide link starts. The fixture steps
// the service's tick by hand or through the scheduler.
#pragma once

#include "app/account/AccountData.h"
#include "app/account/AccountLinks.h"
#include "app/cameramode/HubData.h"
#include "app/common/QelUtils.h"
#include "app/hub/HubRegistry.h"
#include "app/hub/service/HubContral.h"
#include "app/hub/stream/RelayClient.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "app/shell/ShellRegistry.h"
#include "engine/base/Scheduler.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScopedRegistration.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace hubtest {

using namespace std::chrono_literals;

constexpr int kOwnHub = 801;
constexpr uint32_t kViewer = 0x5001;
constexpr uint32_t kSecondViewer = 0x5002;

using SentFrame = tess::test::RecordingSession::Frame;

// One side of the session's log: the service's own frames (its replies and
// its hub settings, 114) or its stream clients' (every other request),
// with a wait on them. Only the frames sent to the server are read: the
// peer sends are refused.
class FrameLog {
public:
    using Frame = tess::test::RecordingSession::Frame;
    using Road = tess::test::RecordingSession::Road;

    FrameLog(const tess::test::RecordingSession& session, bool serviceSide)
        : session(session), serviceSide(serviceSide) {}

    // Whether the service itself sent the frame: the stream clients send
    // requests only, and never the hub settings.
    static bool fromService(const Frame& frame) {
        return frame.type == FRAME_CMD_RES || frame.cmd == FRAME_CMD_HUB_UPDATE;
    }

    std::vector<SentFrame> all() const {
        std::vector<SentFrame> picked;
        for (const Frame& frame : session.frames()) {
            if (frame.road == Road::Sent && fromService(frame) == serviceSide) {
                picked.push_back(frame);
            }
        }
        return picked;
    }
    std::vector<SentFrame> of(uint8_t cmd, int type = -1) const {
        std::vector<SentFrame> picked;
        for (const SentFrame& frame : all()) {
            if (frame.cmd == cmd && (type < 0 || frame.type == type)) {
                picked.push_back(frame);
            }
        }
        return picked;
    }
    // Waits until done() holds: woken by every frame, and looking again
    // every 10 ms for conditions no frame announces (a client's thread end).
    template <typename Predicate>
    bool waitUntil(Predicate done, std::chrono::milliseconds deadline = 60000ms) const {
        return session.waitFor(done, deadline);
    }

private:
    const tess::test::RecordingSession& session;
    const bool serviceSide;
};

class HubServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        account::registry().hubData = [] { return std::make_unique<HubData>(); };
        AccountData* store = AccountData::getInstance();
        store->setCameraKey("fedcba9876543210");
        store->setRecordingType(RECORDING_TYPE_S3_REMOTE);
        store->setIsAlarm(false);
        setOwnHub("{\"siren\":1}");
        store->setCameraList(MYJson::Value(MYJson::arrayValue));

        bus.init();
        session.answerWith([](const Frame& frame) { return frame.road == Road::Sent; });
        session.onVideoConnect([this](bool opened) { ++(opened ? videoOpens : videoStops); });
        hub::registry().makeVideoServer = nullptr;

        shell::registry().showAlarm = [this] { ++alarmsShown; };
        shell::registry().hideAlarm = [this] { ++alarmsHidden; };
        HubContral::setMainThread(std::this_thread::get_id());
    }

    void TearDown() override {
        HubContral::Destory();
        EXPECT_TRUE(HubContral::waitForTeardown(60));
        AccountData::getInstance()->setCameraKey("");
        AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
    }

    static void setOwnHub(const std::string& parameters) {
        MYJson::Value hubInfo(MYJson::objectValue);
        hubInfo["id"] = kOwnHub;
        hubInfo["name"] = "Hall hub";
        hubInfo["addr_id"] = 3001;
        hubInfo["parameters"] = parameters;
        MYJson::Value text(MYJson::objectValue);
        text["hubInfo"] = hubInfo;
        AccountData::getInstance()->setHubInfo(QelUtils::getFastString(text));
    }

    // One frame from the server to the running service, delivered by the
    // bus's drain.
    void deliver(uint8_t cmd, uint8_t type, const std::string& payload, uint32_t source = kViewer,
                 uint32_t sequence = 7) {
        HubContral::getInstance();
        session.push(cmd, payload, type, source, sequence);
        session.drain();
    }

    // A viewer's live request as the server passes it on.
    void live(int command, const MYJson::Value& cameraInfoOrId, uint32_t source = kViewer) {
        MYJson::Value request(MYJson::objectValue);
        request["command"] = command;
        if (command == 1) {
            request["cameraInfo"] = cameraInfoOrId;
        } else {
            request["cameraId"] = cameraInfoOrId;
        }
        deliver(83, 0, QelUtils::getFastString(request), source);
    }

    using Frame = tess::test::RecordingSession::Frame;
    using Road = tess::test::RecordingSession::Road;

    tess::test::ScopedRegistration<hub::HubRegistry> savedHub{hub::registry()};
    tess::test::ScopedRegistration<shell::ShellRegistry> savedShell{shell::registry()};
    tess::test::ScopedRegistration<account::AccountRegistry> savedAccount{account::registry()};
    tess::Scheduler scheduler;
    qel::EventCustonListenerManager bus{&scheduler};
    // Every frame the service and its clients send (the link stays up
    // until a test takes it down with setLinked).
    tess::test::RecordingSession session{&bus, &scheduler};
    FrameLog service{session, true};  // the service's own frames
    FrameLog clients{session, false}; // its stream clients' frames
    int videoOpens = 0;
    int videoStops = 0;
    int alarmsShown = 0;
    int alarmsHidden = 0;
};

} // namespace hubtest
