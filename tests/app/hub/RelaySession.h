// The recording session (tests/support/RecordingSession.h) set up the way
// the stream clients' tests need it: the relay sends and the peer sends
// answer apart, a relay send can take (clock) time, and the frames read
// back in the clients' terms. Main thread sets, any thread sends.
#pragma once

#include "app/net/LinuxNetMgr.h"
#include "engine/base/Clock.h"
#include "tests/support/RecordingSession.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace hub::test {

struct RelayFrame {
    uint8_t cmd = 0;
    uint8_t type = 0;
    std::string payload;
    int crypto = 0;
    uint32_t destination = 0;
    bool peer = false;  // a peer-to-peer send
    uint32_t kind = 0;  // its kind
};

class RelaySession {
public:
    using Frame = tess::test::RecordingSession::Frame;
    using Road = tess::test::RecordingSession::Road;

    RelaySession() {
        session.answerWith([this](const Frame& frame) {
            return isPeer(frame) ? peerAccepts.load() : relayAccepts.load();
        });
        session.onFrame([this](const Frame& frame) {
            std::function<void(const Frame&)> observer;
            {
                std::lock_guard<std::mutex> hold(lock);
                observer = check;
            }
            if (observer) {
                observer(frame);
            }
            const int64_t delay = sendDelayMicros.load();
            if (!isPeer(frame) && delay > 0) {
                tess::Clock::advance(delay);
            }
        });
    }

    // Called for every frame on the sending thread (the test's checks).
    void onEachFrame(std::function<void(const Frame&)> observer) {
        std::lock_guard<std::mutex> hold(lock);
        check = std::move(observer);
    }

    static bool isPeer(const Frame& frame) { return frame.road == Road::P2P || frame.road == Road::P2P2; }

    std::vector<RelayFrame> take() { return converted(session.take()); }
    std::vector<RelayFrame> all() const { return converted(session.frames()); }

    std::atomic<bool> relayAccepts{true};
    std::atomic<bool> peerAccepts{true};
    std::atomic<int64_t> sendDelayMicros{0};

private:
    static std::vector<RelayFrame> converted(const std::vector<Frame>& frames) {
        std::vector<RelayFrame> out;
        for (const Frame& frame : frames) {
            out.push_back({frame.cmd, frame.type, frame.payload, frame.crypto, frame.destination, isPeer(frame),
                           frame.kind});
        }
        return out;
    }

    std::mutex lock;
    std::function<void(const Frame&)> check; // lock

public:
    tess::test::RecordingSession session; // last: installed while the knobs above exist
};

// Hands every frame sent to the server, and the video connection's opening,
// on to a signed-in link of the test's own (the peer sends are refused);
// the session keeps them too. Not owned: the link outlives the session's
// senders.
inline void forwardToLink(tess::test::RecordingSession& session, LinuxNetMgr* link) {
    session.answerWith([link](const tess::test::RecordingSession::Frame& frame) {
        return frame.road == tess::test::RecordingSession::Road::Sent &&
               link->sendFrame(frame.cmd, frame.type, frame.payload, frame.crypto, frame.destination);
    });
    session.onVideoConnect([link](bool opened) {
        if (opened) {
            link->openVideoConnect();
        }
    });
}

} // namespace hub::test
