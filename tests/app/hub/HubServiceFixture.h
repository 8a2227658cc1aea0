// The hub service on a scheduler and bus of the test's own, its frames and
// its stream clients' frames caught by recording links, the account store
// holding this computer's hub (801, siren on); the store's mode is left
// alone (hub mode reads as any mode but 2), so no process-wide link starts. The fixture steps
// the service's tick by hand or through the scheduler.
#pragma once

#include "app/account/AccountData.h"
#include "app/account/AccountLinks.h"
#include "app/cameramode/HubData.h"
#include "app/common/QelUtils.h"
#include "app/hub/service/HubContral.h"
#include "app/hub/stream/RelayClient.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/shell/ShellRegistry.h"
#include "engine/base/Scheduler.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScopedRegistration.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hubtest {

using namespace std::chrono_literals;

constexpr int kOwnHub = 801;
constexpr uint32_t kViewer = 0x5001;
constexpr uint32_t kSecondViewer = 0x5002;

struct SentFrame {
    uint8_t cmd = 0;
    uint8_t type = 0;
    std::string payload;
    int crypto = 0;
    uint32_t destination = 0;
};

// Frames of the service itself and of its clients, with a wait on them.
class FrameLog {
public:
    void add(SentFrame frame) {
        std::lock_guard<std::mutex> hold(lock);
        frames.push_back(std::move(frame));
        changed.notify_all();
    }
    std::vector<SentFrame> all() {
        std::lock_guard<std::mutex> hold(lock);
        return frames;
    }
    std::vector<SentFrame> of(uint8_t cmd, int type = -1) {
        std::vector<SentFrame> picked;
        for (const SentFrame& frame : all()) {
            if (frame.cmd == cmd && (type < 0 || frame.type == type)) {
                picked.push_back(frame);
            }
        }
        return picked;
    }
    // Waits until done() holds: woken by every frame, and looking again
    // every 20 ms for conditions no frame announces (a client's thread end).
    template <typename Predicate>
    bool waitUntil(Predicate done, std::chrono::milliseconds deadline = 60000ms) {
        const auto until = std::chrono::steady_clock::now() + deadline;
        std::unique_lock<std::mutex> hold(lock);
        while (true) {
            hold.unlock();
            if (done()) {
                return true;
            }
            hold.lock();
            if (std::chrono::steady_clock::now() >= until) {
                hold.unlock();
                return done();
            }
            changed.wait_for(hold, 20ms);
        }
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<SentFrame> frames;
};

// The stream clients' frames, from the recording session into a log; the
// peer sends are refused.
class ClientLink {
public:
    using Frame = tess::test::RecordingSession::Frame;
    using Road = tess::test::RecordingSession::Road;
    explicit ClientLink(FrameLog& log) : log(log) {
        session.answerWith([](const Frame& frame) { return frame.road == Road::Sent; });
        session.onFrame([this](const Frame& frame) {
            if (frame.road == Road::Sent) {
                this->log.add(SentFrame{frame.cmd, frame.type, frame.payload, frame.crypto, frame.destination});
            }
        });
    }
    FrameLog& log;
    tess::test::RecordingSession session;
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
        hub::HubServiceLinks& links = hub::serviceLinks();
        links.scheduler = [this] { return &scheduler; };
        links.bus = [this] { return &bus; };
        links.sendFrame = [this](uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                                 uint32_t destination) {
            service.add(SentFrame{cmd, type, payload, crypto, destination});
            return true;
        };
        links.openVideoConnect = [this] { ++videoOpens; };
        links.stopVideoConnect = [this] { ++videoStops; };
        links.connectState = [this] { return connectState; };
        links.makeVideoServer = nullptr;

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

    // One frame to the service as the bus hands it out.
    void deliver(uint8_t cmd, uint8_t type, const std::string& payload, uint32_t source = kViewer,
                 uint32_t sequence = 7) {
        EventCustonServerFrame frame(EventCustonServerFrame::CRYPTO_NONE, sequence, source, 3001, cmd, type,
                                     payload);
        HubContral::getInstance()->onServerFrameEvent(&frame);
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

    tess::test::ScopedRegistration<hub::HubServiceLinks> savedLinks{hub::serviceLinks()};
    tess::test::ScopedRegistration<shell::ShellRegistry> savedShell{shell::registry()};
    tess::test::ScopedRegistration<account::AccountRegistry> savedAccount{account::registry()};
    tess::Scheduler scheduler;
    qel::EventCustonListenerManager bus{&scheduler};
    FrameLog service; // the service's own frames
    FrameLog clients; // its stream clients' frames
    ClientLink clientLink{clients};
    int connectState = 1;
    int videoOpens = 0;
    int videoStops = 0;
    int alarmsShown = 0;
    int alarmsHidden = 0;
};

} // namespace hubtest
