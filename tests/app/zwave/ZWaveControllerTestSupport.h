// What the controller screens' headless tests share: a recording host (the
// requests sent through the session seam with their answers or their end
// without one, the frames
// heard, the boxes with their close actions, the overlay shown and removed
// as a screen's ask shows and removes it, the timers on a scheduler of the
// test's own, stepped with the engine clock), and the controller's frames
// in the server's shapes, delivered through the session's bus.
//
//     zwavetest::HostOf<zwave::ZWaveRemoveDeviceView> view;  // + the view's own operations
//     zwavetest::deliver(session, zwavetest::progressPush(4, 7));
//     view.step(30);                                         // 30 s of engine clock and timers
//
// Main thread only.
#pragma once

#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "app/i18n/Texts.h"
#include "app/i18n/Language.h"
#include "app/net/Session.h"
#include "app/zwave/controllers/ZWaveControllerScreen.h"
#include "engine/base/Clock.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Timer.h"
#include "tests/support/RecordingSession.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zwavetest {

constexpr uint32_t kControllerAddress = 3001;
constexpr uint32_t kHomeId = 0xC0FFEE;
constexpr uint32_t kOtherHub = 3999;

template <class View>
class HostOf : public View, public zwave::ControllerHost {
public:
    HostOf() { tess::Clock::setManual(1700000000LL * 1000000LL, 1000000LL); }
    ~HostOf() override {
        scheduler.unscheduleAllForTarget(this);
        tess::Clock::useSystem();
    }

    // The session's ask, the overlay counted as the screens' ask shows it;
    // an ask that ends unanswered ends as the screens' does (the overlay
    // down, the style's own word or the "Cannot connect" box).
    bool request(const netlink::Request& request, netlink::ReplyHandler onReply, const AskStyle& style) override {
        const bool overlay = style.overlay;
        const bool hideOnAnswer = overlay && style.hideOnAnswer;
        netlink::Request timed = request;
        timed.answerWithin = answerWithin(style);
        netlink::Subscription token = netlink::session().ask(
            timed,
            [this, hideOnAnswer, onReply](const netlink::Reply& reply) {
                if (hideOnAnswer) {
                    hideLoading();
                }
                onReply(reply);
            },
            [this, style](netlink::Unanswered why) {
                const bool overlayAnswered = why == netlink::Unanswered::TimedOut && style.overlayEndsItself();
                if (style.overlay && !overlayAnswered) {
                    hideLoading();
                }
                if (style.onUnanswered) {
                    style.onUnanswered(why);
                } else if (style.refusalBox && !overlayAnswered) {
                    showMessage(Language::GetShowStringByKey(kTextCannotConnect), nullptr);
                }
            });
        if (!token.active()) {
            if (style.refusalBox) {
                showMessage(Language::GetShowStringByKey(kTextCannotConnect), nullptr);
            }
            return false;
        }
        held.add(std::move(token));
        if (overlay) {
            showLoading();
        }
        return true;
    }
    // An answer that does not fit is passed by (the wait is not renewed).
    bool requestFor(const netlink::Request& request, std::function<bool(const netlink::Reply&)> fits,
                    netlink::ReplyHandler onReply, const AskStyle& style) override {
        return this->request(
            request,
            [fits, onReply](const netlink::Reply& reply) {
                if (fits(reply)) {
                    onReply(reply);
                }
            },
            style);
    }
    void hear(uint8_t cmd, uint8_t type, netlink::ReplyHandler handler) override {
        held.add(netlink::session().bus().subscribe(cmd, type, std::move(handler)));
    }
    void showLoading() override { ++loadings; }
    void hideLoading() override { ++hides; }
    void showMessage(const std::string& text, std::function<void()> closed) override {
        messages.push_back(text);
        lastClose = std::move(closed);
        lastWork = nullptr;
    }
    void showMessageDoing(const std::string& text, std::function<void()> work,
                          std::function<void()> closed) override {
        showMessage(text, std::move(closed));
        lastWork = std::move(work);
    }
    void startTimer(const std::string& key, float seconds, bool repeat, std::function<void()> fire) override {
        if (scheduler.isScheduled(key, this)) {
            scheduler.unschedule(key, this);
        }
        scheduler.schedule([fire](float) { fire(); }, this, repeat ? seconds : 0, repeat ? tess::kRepeatForever : 0,
                           repeat ? 0 : seconds, false, key);
    }
    void stopTimer(const std::string& key) override {
        if (scheduler.isScheduled(key, this)) {
            scheduler.unschedule(key, this);
        }
    }
    bool timerScheduled(const std::string& key) override { return scheduler.isScheduled(key, this); }

    // Seconds of engine clock, in quarter-second frames, running the timers.
    void step(float seconds) {
        constexpr float kFrame = 0.25f;
        scheduler.update(0); // a timer's first pass only starts its count
        for (float done = 0; done < seconds - 1e-4f; done += kFrame) {
            tess::Clock::advance(static_cast<int64_t>(kFrame * 1e6f));
            scheduler.update(kFrame);
        }
    }
    // Closes the newest box as its button does.
    void closeBox() {
        doBoxWork();
        std::function<void()> close = std::move(lastClose);
        lastClose = nullptr;
        if (close) {
            close();
        }
    }
    // The newest box taken away unread: its own work only.
    void dropBox() {
        doBoxWork();
        lastClose = nullptr;
    }
    void doBoxWork() {
        std::function<void()> work = std::move(lastWork);
        lastWork = nullptr;
        if (work) {
            work();
        }
    }

    std::vector<std::string> messages;
    std::function<void()> lastClose;
    std::function<void()> lastWork; // the newest box's own work, until done
    int loadings = 0;
    int hides = 0;
    tess::Scheduler scheduler;
    netlink::Subscriptions held; // the asks and subscriptions, ended with the host
};

inline EventCustonServerFrame frameOf(uint8_t cmd, uint8_t type, const std::string& payload,
                                      uint32_t source = netlink::kServerAddress) {
    return EventCustonServerFrame(EventCustonServerFrame::CRYPTO_AES, 1, source, 1001, cmd, type, payload);
}
inline EventCustonServerFrame replyOf(uint8_t cmd, const std::string& payload) {
    return frameOf(cmd, FRAME_CMD_RES, payload);
}

// The frame as the server sends it, onto the session's bus, delivered now.
inline void deliver(tess::test::RecordingSession& session, const EventCustonServerFrame& frame) {
    session.push(frame.m_cmd, frame.m_payload, frame.m_type, frame.m_src, frame.m_seq);
    session.drain();
}

// A controller progress push (144 kind 3).
inline EventCustonServerFrame progressPush(int command, int state, uint32_t addrId = kControllerAddress) {
    MYJson::Value push(MYJson::objectValue);
    push["type"] = 3;
    push["addrId"] = addrId;
    push["data"]["command"] = command;
    push["data"]["commandStata"] = state;
    return frameOf(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, QelUtils::getFastString(push), addrId);
}

// Any push: the object as it stands.
inline EventCustonServerFrame pushOf(const MYJson::Value& push) {
    return frameOf(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, QelUtils::getFastString(push), push["addrId"].asUInt());
}

// The node-added push (kind 4) of a device on the controller.
inline MYJson::Value nodeAdded(uint32_t deviceId, uint32_t addrId = kControllerAddress, uint32_t homeId = kHomeId) {
    MYJson::Value push(MYJson::objectValue);
    push["type"] = 4;
    push["deviceId"] = deviceId;
    push["accountId"] = 42;
    push["addrId"] = addrId;
    push["hubId"] = 601;
    push["controllerId"] = 9001;
    push["data"]["homeId"] = homeId;
    push["data"]["nodeId"] = 12;
    return push;
}

inline MYJson::Value kindPush(int kind, uint32_t deviceId, uint32_t addrId = kControllerAddress) {
    MYJson::Value push(MYJson::objectValue);
    push["type"] = kind;
    push["deviceId"] = deviceId;
    push["addrId"] = addrId;
    return push;
}

} // namespace zwavetest
