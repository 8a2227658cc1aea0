#include "engine/platform/linux/DisplayConnection.h"

#include "engine/base/Log.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace tess {

namespace {

// Never destroyed: the handler runs it while exit() destroys the
// process's static objects afterwards.
std::function<void()>* lostFunction = nullptr;
std::atomic<bool> handling{false};

int onDisplayConnectionLost(Display* /*display*/) {
    if (handling.exchange(true)) {
        // `lost` met the broken connection again: the process ends now.
        _exit(kDisplayLostExitStatus);
    }
    log("the display connection is lost; the program ends");
    if (lostFunction != nullptr && *lostFunction) {
        (*lostFunction)();
    }
    std::exit(kDisplayLostExitStatus);
}

} // namespace

void watchDisplayConnection(std::function<void()> lost) {
    if (lostFunction == nullptr) {
        lostFunction = new std::function<void()>();
    }
    *lostFunction = std::move(lost);
    XSetIOErrorHandler(onDisplayConnectionLost);
}

} // namespace tess
