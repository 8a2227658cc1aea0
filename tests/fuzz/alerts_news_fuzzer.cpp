// Server replies through the alerts area's pages in the program's window:
// the system messages page (MessageView) with the message list (180
// "list"), the notification settings page (Notifications) with its three
// option sets (53), and the home page (Main) with the latest news (180
// "latest"), which opens the news pop-up. Each reply goes through the
// session's server-frame bus to the page on screen, which is then drawn.
// The first byte picks the page (see PageRotation); the rest is the reply.
#include "app/alerts/AlertsArea.h"
#include "app/alerts/MessageView.h"
#include "app/alerts/Notifications.h"
#include "app/common/Globals.h"
#include "app/net/FrameCommands.h"
#include "tests/fuzz/FuzzHome.h"
#include "tests/fuzz/FuzzWindow.h"
#include "tests/support/RecordingSession.h"

#include <cstdint>
#include <memory>

namespace {

tess::test::RecordingSession* session = nullptr;
std::unique_ptr<tess::fuzz::PageRotation> pages;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::useTemporaryHome("tess-fuzz-alerts");
    session = new tess::test::RecordingSession();
    tess::fuzz::openWindow();
    alerts::registerAlertsArea();
    pages = std::make_unique<tess::fuzz::PageRotation>(std::vector<tess::fuzz::PageRotation::Page>{
        {"MessageView", [] { return MessageView::create(); }, {{FRAME_CMD_NEWS, FRAME_CMD_RES}}},
        {"Notifications", [] { return Notifications::createLayout(WINSIZE); },
         {{FRAME_CMD_GET_TIMEZONE, FRAME_CMD_RES}}},
        {"Main", nullptr, {{FRAME_CMD_NEWS, FRAME_CMD_RES}}},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    session->clear();
    pages->take(data, size);
    return 0;
}
