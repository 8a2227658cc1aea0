// What the Z-Wave model does on screen: the message box of a failed send
// or a refused reply, the busy overlay of a request and its removal when a
// reply comes. The live screen shows the app-wide message box (empty title, no
// callback) and removes the running scene's overlay (app/widgets); tests
// give the model a recorder instead (ZWaveData::setScreen).
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

namespace zwave {

class ZWaveScreen {
public:
    virtual ~ZWaveScreen() = default;
    // showMessageBox(text, "", no callback).
    virtual void showMessage(const std::string& text) = 0;
    // HideLoading().
    virtual void hideLoading() = 0;
    // ShowLoading(false, true, 120): the busy overlay of a request waiting
    // for its reply, which says "Oops! Please Try Again." (612) when none
    // came in time (a recorder without its own shows nothing).
    virtual void showLoading() {}
    // showMessageBox(text, "", onClose): a box whose close runs onClose
    // (a recorder without its own keeps the text only).
    virtual void showMessage(const std::string& text, const std::function<void()>& onClose) {
        (void)onClose;
        showMessage(text);
    }
};

// The screen over the widgets' boxes and overlay; never destroyed.
ZWaveScreen& liveScreen();

} // namespace zwave
