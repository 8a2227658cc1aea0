// The program's window for the fuzzers over screens: the desktop view of
// 525 by 700 laid out by the delegate's own initDirector, the English
// texts, the resources of the build, the base scene with its home page, and
// the engine clock stepped by hand. Screens go into the base scene's middle
// pane as the program puts them there, join the session's server-frame bus
// when they enter, and frames reach them through the bus as received frames
// do. Needs a display: run such a fuzzer under xvfb-run -a.
//
//     tess::fuzz::openWindow();                         // once, in LLVMFuzzerInitialize
//     tess::fuzz::showPage(SchedulesList::create(WINSIZE, 501), "Schedules");
//     tess::fuzz::deliver(FRAME_CMD_SCHEDULE_LIST, FRAME_CMD_RES, payload);
//     tess::fuzz::frame();                              // one pass of the main loop
//
// or, for a fuzzer over several pages, a PageRotation: the input's first
// byte picks the page and the frame it is sent, the rest is the payload:
//
//     tess::fuzz::startPages("tess-fuzz-plans-screens");  // home, session, window
//     tess::fuzz::setPages({{"CloudStorage", [] { return CloudStorage::create(WINSIZE); }, {...}}});
//     tess::fuzz::takeInput(data, size);                  // in LLVMFuzzerTestOneInput
//
// Main thread only.
#pragma once

#include "app/net/EventCustonServerFrame.h"
#include "app/net/Session.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/GlobalMethod.h"
#include "app/i18n/Language.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/2d/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "tests/fuzz/FuzzHome.h"
#include "tests/support/LeakSuppressions.h"
#include "tests/support/RecordingSession.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The fuzzer's one source includes this header: the definition is its own.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    return tess::test::libraryLeakSuppressions();
}

namespace tess::fuzz {

constexpr int kWindowWidth = 525;
constexpr int kWindowHeight = 700;
constexpr int64_t kFrameMicros = 125000;

inline void frame() {
    Clock::advance(kFrameMicros);
    Director::getInstance()->mainLoop();
}

inline void openWindow() {
    static AppDelegate* delegate = nullptr;
    if (delegate != nullptr) {
        return;
    }
    // Mesa's software renderer on this thread, without the 10-bit formats
    // no window asks for (as the tests run it).
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("allow_rgb10_configs", "false", 0);
    Clock::setManual(1800000000LL * 1000000LL, 1000000LL);
    FileUtils::getInstance()->addSearchPath(TESS_FUZZ_BUILD_ROOT "/resources/");
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
    delegate = new AppDelegate();
    delegate->initGLContextAttrs();
    GLView* view = GLViewImpl::createWithRect("tess-fuzz", Rect(0, 0, kWindowWidth, kWindowHeight), 1.0f);
    if (view == nullptr) {
        std::abort(); // no display: run under xvfb-run -a
    }
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    delegate->initDirector();
    AppDelegate::setApplicationColours();
    qel::EventCustonListenerManager::setDefaultScheduler(director->getScheduler());
    director->runWithScene(Scene::create());
    frame();
    frame();
    GotoBaseSence();
    for (int i = 0; i < 4; ++i) {
        frame();
    }
}

// The page in the middle pane, as the program opens it; a few frames let
// it enter (and ask the server).
inline void showPage(Node* page, const std::string& partType) {
    LoadMiddlePart(page, partType, partType, true);
    frame();
    frame();
}

// A frame as received from the server, handed to every listener now.
inline void deliver(uint8_t cmd, uint8_t type, const std::string& payload,
                    uint32_t source = netlink::kServerAddress) {
    EventCustonServerFrame received(EventCustonServerFrame::CRYPTO_AES, 1, source, 1, cmd, type, payload);
    qel::EventCustonListenerManager::getInstance()->onServerFrameEvent(&received);
}

// Pages and the frames each takes, fed one frame per input: the first byte
// picks the page (its value modulo the page count) and, of the page's
// frames, one (the rest of the byte's value modulo their count). The page
// is opened anew when another page was on screen, and every 64 inputs (so
// what the replies built stays bounded); each frame is followed by one
// pass of the main loop, which draws what it built.
class PageRotation {
public:
    struct Frame {
        uint8_t cmd = 0;
        uint8_t type = 0;
        uint32_t source = netlink::kServerAddress;
    };
    struct Page {
        std::string partType;
        std::function<Node*()> make; // the page (autoreleased), or null for the home page
        std::vector<Frame> frames;
    };

    explicit PageRotation(std::vector<Page> pages) : m_pages(std::move(pages)) {}

    void take(const uint8_t* data, size_t size) {
        if (size < 1 || m_pages.empty()) {
            return;
        }
        const size_t pick = data[0] % m_pages.size();
        const Page& page = m_pages[pick];
        if (pick != m_shown || ++m_inputs % kFreshPageEvery == 0) {
            if (page.make) {
                showPage(page.make(), page.partType);
            } else {
                GotoMainView();
                frame();
            }
            m_shown = pick;
        }
        if (!page.frames.empty()) {
            const Frame& sent = page.frames[(data[0] / m_pages.size()) % page.frames.size()];
            deliver(sent.cmd, sent.type, std::string(reinterpret_cast<const char*>(data + 1), size - 1), sent.source);
        }
        frame();
    }

private:
    static constexpr unsigned kFreshPageEvery = 64;
    std::vector<Page> m_pages;
    size_t m_shown = static_cast<size_t>(-1);
    unsigned m_inputs = 0;
};

struct PageFuzzer {
    std::unique_ptr<test::RecordingSession> session; // what the pages send, dropped after each input
    std::unique_ptr<PageRotation> pages;
};

inline PageFuzzer& pageFuzzer() {
    static PageFuzzer fuzzer;
    return fuzzer;
}

// A temporary home under the prefix, the recording session and the window.
inline void startPages(const std::string& homePrefix) {
    useTemporaryHome(homePrefix);
    pageFuzzer().session = std::make_unique<test::RecordingSession>();
    openWindow();
}

inline void setPages(std::vector<PageRotation::Page> pages) {
    pageFuzzer().pages = std::make_unique<PageRotation>(std::move(pages));
}

inline void takeInput(const uint8_t* data, size_t size) {
    pageFuzzer().session->clear();
    pageFuzzer().pages->take(data, size);
}

} // namespace tess::fuzz
