// The camera view's live picture as the program tests see it in the 525 by
// 700 window: the test clips (the fake back end's, the RTSP camera's) show
// a white ball on black, so a picture that plays shows the ball's bright
// box at two places in two captures.
#pragma once

#include "tests/support/ProgramSession.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace cameraviewtest {

// The picture in window pixels (x, y, width, height): a 4:3 picture fitted
// into the band under the title bar.
constexpr int kPicture[4] = {65, 57, 393, 295};

// The bright box ("WxH+X+Y") of the picture in a capture, and its width
// (0 when none shows).
constexpr double kBallThreshold = 0.85;
inline std::string ballBox(const std::string& shot) {
    return tess::test::ProgramSession::brightBox(shot, kPicture[0], kPicture[1], kPicture[2], kPicture[3],
                                                 kBallThreshold);
}
inline int widthOf(const std::string& box) {
    int width = 0;
    int height = 0;
    return std::sscanf(box.c_str(), "%dx%d", &width, &height) == 2 ? width : 0;
}

// Looks at the window (in memory, every kBallLook) until the ball shows
// with a width the test wants in two looks in a row, at two places: a still
// busy indicator is no ball. False once the deadline passes. The last look
// is test-artifacts/<test>-<name>.png.
constexpr auto kBallLook = std::chrono::milliseconds(100);
template <class Wanted>
bool ballMovesAt(tess::test::ProgramSession& session, const std::string& name, Wanted wanted,
                 std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    tess::test::WindowPicture shown;
    std::string last;
    bool moved = false;
    for (bool first = true; !moved && std::chrono::steady_clock::now() < until; first = false) {
        if (!first) {
            std::this_thread::sleep_for(kBallLook); // nothing tells when a new picture is shown
        }
        if (!session.look(&shown)) {
            continue;
        }
        const std::string box = tess::test::ProgramSession::brightBox(shown, kPicture[0], kPicture[1], kPicture[2],
                                                                      kPicture[3], kBallThreshold);
        if (!wanted(widthOf(box))) {
            last.clear();
        } else if (!last.empty() && box != last) {
            moved = true;
        } else {
            last = box;
        }
    }
    if (!shown.pixels.empty()) {
        session.keep(shown, name);
    }
    return moved;
}

// Looks at the window (in memory, every kBallLook) until a look shows what
// the test wants, moving or not: a box drawn over a live picture, which
// never comes to rest. False once the deadline passes. The last look is
// test-artifacts/<test>-<name>.png.
template <class Shows>
bool looksUntil(tess::test::ProgramSession& session, const std::string& name, Shows shows,
                std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    tess::test::WindowPicture shown;
    bool found = false;
    for (bool first = true; !found && std::chrono::steady_clock::now() < until; first = false) {
        if (!first) {
            std::this_thread::sleep_for(kBallLook); // nothing tells when a new picture is shown
        }
        found = session.look(&shown) && shows(shown);
    }
    if (!shown.pixels.empty()) {
        session.keep(shown, name);
    }
    return found;
}

// The unzoomed picture plays: the ball, 20 to 80 pixels across, moves.
inline bool livePictureMoves(tess::test::ProgramSession& session, const std::string& name) {
    return ballMovesAt(session, name, [](int width) { return width >= 20 && width <= 80; });
}

// A click given again until the line it leads to comes (true), at most
// `tries` times, each given 3 s: a page still sliding into place, or a
// machine too busy to take a double click as one, lets a click pass.
template <class Click>
bool clickUntil(tess::test::ProgramRunner& runner, const std::string& line, Click click, int tries = 10) {
    const size_t before = runner.mark();
    for (int i = 0; i < tries; ++i) {
        click();
        if (runner.waitFor(line, before, std::chrono::milliseconds(3000))) {
            return true;
        }
    }
    return false;
}

} // namespace cameraviewtest
