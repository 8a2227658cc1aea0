// Server frames through the security screens in the program's window: the
// security page (SecurityLayer), which the account store's security state
// refreshes from the status replies (49), the server's pushes (48) and
// network errors, and the entry and exit delay page (SecuritySettingLayer)
// with its settings reply (53). Each frame goes through the session's
// server-frame bus, and the page is then drawn. The first byte picks the
// page and the frame (see PageRotation); the rest is the payload.
#include "app/common/Globals.h"
#include "app/net/FrameCommands.h"
#include "app/zwave/ZWaveArea.h"
#include "app/zwave/security/SecurityLayer.h"
#include "app/zwave/security/SecuritySettingLayer.h"
#include "tests/fuzz/FuzzWindow.h"

#include <cstdint>

using tess::fuzz::PageRotation;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zwave::registerZWaveArea(); // the store's security state is the Z-Wave area's
    tess::fuzz::startPages("tess-fuzz-security-screens");
    const PageRotation::Frame status = {FRAME_CMD_SECURITY_GET_STATUS, FRAME_CMD_RES};
    const PageRotation::Frame push = {FRAME_CMD_SECURITY_STATUS_BROADCAST, FRAME_CMD_REQ};
    tess::fuzz::setPages({
        {"SecurityLayer", [] { return SecurityLayer::createLayout(WINSIZE); },
         {status, push, {FRAME_CMD_NET_ERROR, FRAME_CMD_RES}, push}},
        {"SecuritySettingLayer", [] { return SecuritySettingLayer::createLayout(WINSIZE); },
         {{FRAME_CMD_GET_TIMEZONE, FRAME_CMD_RES}, push}},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tess::fuzz::takeInput(data, size);
    return 0;
}
