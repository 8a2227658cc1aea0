// A change whose answer is lost, as the pages' read-back tables take it
// on the stepped engine clock with tests/support/RecordingSession.h: what
// the server did with the change, and how its answer went. The table runs
// the page's change with the session's server keeping quiet about it (and
// carrying it out or not), then loseTheAnswer takes it from there to the
// moment the page has read back what the server holds.
#pragma once

#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "tests/support/RecordingSession.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>

namespace tess::test::lostanswer {

enum class Way {
    ConnectionLeft,               // the link leaves the connection; signed in again 30 s later
    ConnectionLeftPastTheOverlay, // the same, signed in again after the overlay's 120 s
    NeverAnswered,                // the connection stays, the answer never comes
};

struct Case {
    const char* name;
    bool carriedOut; // the server made the change
    Way way;
};

inline constexpr Case kCases[] = {
    {"made, the connection left", true, Way::ConnectionLeft},
    {"never got, the connection left", false, Way::ConnectionLeft},
    {"made, signed in again past the overlay's time", true, Way::ConnectionLeftPastTheOverlay},
    {"never got, signed in again past the overlay's time", false, Way::ConnectionLeftPastTheOverlay},
    {"made, never answered", true, Way::NeverAnswered},
    {"never got, never answered", false, Way::NeverAnswered},
};

// The page's side, as its fixture steps and reads it.
struct Page {
    std::function<void(double seconds)> wait; // the engine clock on by that much, frames drawn, the bus drained
    std::function<bool()> busy;               // the busy overlay is up
    std::function<bool()> boxShown;           // a message box is up
};

// A page on the running scene, whose busy overlay and message box are
// the scene's children "loading" and "PopListView": the fixture's idle
// frames for a wait, the session's bus drained after it, one frame more.
inline Page onTheRunningScene(RecordingSession& session, std::function<void(double seconds)> idle,
                              std::function<void()> frame) {
    const auto shown = [](const char* name) {
        tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
        return scene != nullptr && scene->getChildByName(name) != nullptr;
    };
    return Page{[&session, idle = std::move(idle), frame = std::move(frame)](double seconds) {
                    idle(seconds);
                    session.drain();
                    frame();
                },
                [shown] { return shown("loading"); }, [shown] { return shown("PopListView"); }};
}

// The link's connection now, as the bus was told of it: its numbers only
// grow, through every test of the process.
inline uint64_t& connectionInUse() {
    static uint64_t number = 9000;
    return number;
}
// The link on a connection of its own, for the change to go out on.
inline void enterNewConnection(RecordingSession& session) { session.bus().enterConnection(++connectionInUse()); }

// The overlay's time-out, and a little over the ask's own (a second more).
constexpr double kOverlaySeconds = 120;
constexpr double kPastTheAsk = 121.5;

// From just after the change went out (on the connection entered last) to
// the page's read-back being answered: nothing is told while the outcome is
// unknown, and the overlay goes without a word at its time-out.
inline void loseTheAnswer(const Case& c, RecordingSession& session, const Page& page) {
    qel::EventCustonListenerManager& bus = session.bus();
    if (c.way == Way::NeverAnswered) {
        page.wait(kOverlaySeconds + 0.5);
        EXPECT_FALSE(page.busy()) << "gone at its time-out";
        EXPECT_FALSE(page.boxShown()) << "without saying the change failed";
        page.wait(kPastTheAsk - kOverlaySeconds - 0.5); // still signed in: read back at once
    } else {
        bus.leaveConnection(connectionInUse());
        enterNewConnection(session);
        page.wait(c.way == Way::ConnectionLeft ? 30 : kPastTheAsk);
        EXPECT_EQ(page.busy(), c.way == Way::ConnectionLeft) << "the overlay stays for its 120 s";
        EXPECT_FALSE(page.boxShown()) << "nothing told while the outcome is unknown";
        session.push(FRAME_CMD_USER_RELOGIN, "{\"status\":1}", FRAME_CMD_RES);
    }
    for (int round = 0; round < 3; ++round) { // the sign-in, the read-back and its answer
        page.wait(0.25);
    }
    EXPECT_FALSE(page.busy());
}

} // namespace tess::test::lostanswer
