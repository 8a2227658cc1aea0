// What the screens of a signed-in device (camera mode, the hub screen, the
// mode chooser) do with the server's network-error frame (command 0), by
// its "code":
//   4 to 7  the box "Login error, please login again!" (617); once it is
//           closed the account is reset and the sign-in scene opens. The
//           server's sign-out is done however the box ends: taken away
//           unread (another box, its scene replaced), the sign-in page
//           shows the text again; and a re-login asked for meanwhile signs
//           out instead (signOutIfAsked), as does a relogin of the link's
//           own (Session::setSignOutOwed). The signed-out account's
//           alarm ends at the notice: its overlay goes and none is shown
//           again while the sign-out is owed (serverSignOutOwed);
//   3       the silent re-login (or the sign-in scene);
//   1, 2    "<screen>: FRAME_CMD_NET_ERROR <code>" is logged and the link is
//           dropped to connect again;
//   other   nothing.
// Main thread only.
#pragma once

#include <functional>
#include <string>

namespace tess {
class Ref;
}

namespace shell {

struct NetErrorActions {
    // Shows the message box; closing it must run `closed`. Empty: the
    // running scene's box (showMessageBox).
    std::function<void(const std::string& message, const std::function<void(tess::Ref*)>& closed)> showBox;
    // Drops the link to connect again. Empty: LinuxNetMgr::setIsDisConnect.
    std::function<void()> reconnect;
};

// The code of a network-error payload; unreadable text reads 0.
int netErrorCode(const std::string& payload);

// Acts on `code` as above; `screen` names the screen in the log line.
void actOnNetError(const char* screen, int code, const NetErrorActions& actions = {});

// From the notice of a sign-out the server asked for until it is done.
[[nodiscard]] bool serverSignOutOwed();

// While a sign-out the server asked for is owed: does it now (the sign-in
// scene with the notice's text) and answers true; otherwise false.
[[nodiscard]] bool signOutIfAsked();

} // namespace shell
