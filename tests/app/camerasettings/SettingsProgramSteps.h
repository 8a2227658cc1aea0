// Steps the camera settings area's program tests share: a click given again
// until the line it leads to comes, a list scrolled to its end or dragged
// by a set distance, and a browser opener that only reports what it was
// asked to open.
//
// The program is tests/support/ProgramSession.h's; one thread uses these.
#pragma once

#include "tests/support/DesignSpace.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace settingstest {

// Two cameras of the service's own make with firmware 1.0.0, for which the
// server offers 2.0.0: "Front door" switched on, "Attic" switched off (its
// firmware page leads to its settings; their save stores the PAL/NTSC
// choice it had not, and asks for the reboot).
inline constexpr const char* kUpgradableCamerasAccount = R"({"authCode":"",
  "firmware":[{"type":"TV1","url":"http://127.0.0.1:9/tv1.bin","md5":"0123abcd","version_number":"2.0.0"}],
  "cameras":[
    {"id":501,"name":"Front door","type":1,"addr_id":2001,"hub_id":0,
     "parameters":"{\"serial_number\":\"TV1-0501\",\"firmware\":\"1.0.0\",\"is_live\":1}"},
    {"id":504,"name":"Attic","type":1,"addr_id":2004,"hub_id":0,
     "parameters":"{\"serial_number\":\"TV1-0504\",\"firmware\":\"1.0.0\",\"is_live\":0,\"cameraVideoSizes\":[\"1280:720\"]}"}]})";

// A click on a page that is still sliding into the middle pane does not
// reach it, and a turning spinner keeps the window from resting: the click
// is given again until the line it leads to comes.
constexpr int kClickTries = 10;
constexpr std::chrono::milliseconds kClickAnswer{3000};

inline void clickUntil(tess::test::ProgramSession& session, tess::Vec2 at, tess::test::ProgramRunner& runner,
                       const std::string& line) {
    const size_t before = runner.mark();
    for (int i = 0; i < kClickTries; ++i) {
        session.click(at);
        if (runner.waitFor(line, before, kClickAnswer)) {
            return;
        }
    }
    ADD_FAILURE() << "no " << line << " after " << kClickTries << " clicks";
}

// Drags the list under the title bar up until its picture no longer
// changes: the list rests on its last row, whose place is then fixed.
constexpr int kScrollTries = 8;

inline std::string scrollToEnd(tess::test::ProgramSession& session, const std::string& name) {
    const float top = tess::test::ProgramSession::designTop();
    std::string before = session.screenshot(name + "-scroll-0");
    for (int i = 1; i <= kScrollTries; ++i) {
        session.drag(tess::Vec2(320, 120), tess::Vec2(320, top - 160));
        const std::string after = session.screenshot(name + "-scroll-" + std::to_string(i));
        if (!tess::test::ProgramSession::differ(before, after)) {
            return after;
        }
        before = after;
    }
    ADD_FAILURE() << "the list did not come to its end";
    return before;
}

// A drag that leaves the list where the pointer left it: a list keeps
// gliding after a release that follows quick moves, so the drag goes at a
// person's pace and ends with moves of a pixel each, far enough apart that
// the list finds no speed to glide on (its last six moves span more than
// half a second). The list moves by the pointer's travel, the same on
// every run.
constexpr int kStopMoves = 6;
constexpr auto kStopMovePause = std::chrono::milliseconds(120);

inline void dragAndStop(tess::test::ProgramSession& session, tess::Vec2 from, tess::Vec2 to) {
    const tess::Size window = tess::test::ProgramSession::windowSize();
    auto pixel = [&](tess::Vec2 at) { return tess::test::programWindowPixelOf(at, window); };
    auto moveTo = [&](tess::Vec2 p, const std::vector<std::string>& then) {
        std::vector<std::string> argv = {"xdotool", "mousemove", "--window", session.window(),
                                         std::to_string(static_cast<int>(p.x)), std::to_string(static_cast<int>(p.y))};
        argv.insert(argv.end(), then.begin(), then.end());
        return tess::test::runTool(argv);
    };
    const tess::Vec2 start = pixel(from);
    const tess::Vec2 end = pixel(to);
    const float direction = end.y < start.y ? -1.0f : 1.0f;
    // The person's part stops short of the end by the last pixel moves.
    const tess::Vec2 near(end.x, end.y - direction * kStopMoves);
    EXPECT_TRUE(moveTo(start, {"mousedown", "1"}));
    const tess::Vec2 path = near - start;
    const float step = tess::test::ProgramSession::kDragStep * window.width / tess::test::kProgramDesignWidth;
    const int steps = std::max(1, static_cast<int>(std::ceil(path.length() / step)));
    for (int i = 1; i <= steps; ++i) {
        moveTo(start + path * (static_cast<float>(i) / static_cast<float>(steps)), {});
        std::this_thread::sleep_for(tess::test::ProgramSession::kDragStepPause);
    }
    for (int i = 1; i <= kStopMoves; ++i) {
        std::this_thread::sleep_for(kStopMovePause);
        moveTo(tess::Vec2(near.x, near.y + direction * static_cast<float>(i)), {});
    }
    EXPECT_TRUE(tess::test::runTool({"xdotool", "mouseup", "1"}));
}

// An xdg-open first on PATH for the program started after it: it writes
// "xdg-open: <its argument>" to its standard output, which is the
// program's log, or appends it to `record` when one is named (a test that
// runs the window in its own process reads it there). PATH is put back
// when the object goes.
class BrowserStub {
public:
    static constexpr const char* kLine = "xdg-open: ";
    static constexpr int kRecordWaitSeconds = 10;

    explicit BrowserStub(const tess::test::TempHome& home, const std::string& record = "") : record(record) {
        const std::string bin = home.file("bin");
        const std::string stub = bin + "/xdg-open";
        EXPECT_EQ(mkdir(bin.c_str(), 0700), 0);
        const std::string target = record.empty() ? std::string() : " >> '" + record + "'";
        EXPECT_TRUE(tess::test::writeFile(stub, std::string("#!/bin/sh\nprintf '") + kLine + "%s\\n' \"$1\"" +
                                                    target + "\n"));
        EXPECT_EQ(chmod(stub.c_str(), 0700), 0);
        const char* path = std::getenv("PATH");
        savedPath = path != nullptr ? path : "";
        setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    }
    ~BrowserStub() { setenv("PATH", savedPath.c_str(), 1); }
    BrowserStub(const BrowserStub&) = delete;
    BrowserStub& operator=(const BrowserStub&) = delete;

    // The line the stub writes for an address.
    static std::string opened(const std::string& url) { return kLine + url + "\n"; }

    // What the record holds once it holds `count` lines, or when
    // kRecordWaitSeconds have passed (the stub runs on its own).
    std::string recorded(size_t count = 1) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRecordWaitSeconds);
        std::string text = tess::test::readFile(record);
        while (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) < count &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            text = tess::test::readFile(record);
        }
        return text;
    }

private:
    std::string record;
    std::string savedPath;
};

} // namespace settingstest
