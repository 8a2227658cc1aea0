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
#include "tests/fuzz/FuzzWindow.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::startPages("tess-fuzz-alerts");
    alerts::registerAlertsArea();
    tess::fuzz::setPages({
        {"MessageView", [] { return MessageView::create(); }, {{FRAME_CMD_NEWS, FRAME_CMD_RES}}},
        {"Notifications", [] { return Notifications::createLayout(WINSIZE); },
         {{FRAME_CMD_GET_TIMEZONE, FRAME_CMD_RES}}},
        {"Main", nullptr, {{FRAME_CMD_NEWS, FRAME_CMD_RES}}},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tess::fuzz::takeInput(data, size);
    return 0;
}
