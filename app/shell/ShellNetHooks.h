// The shell as the server link's shell hooks: the part name of the page the
// base scene shows, the re-login and sign-in scenes, page refreshes, the
// link's confirm box and the browser. Registered by shell::registerShellArea()
// (app/shell/ShellArea.h) before the link exists, for the rest of the process.
//
// Main thread only, as the link calls these hooks.
#pragma once

#include "app/net/NetHooks.h"

namespace shell {

class ShellNetHooks : public netlink::ShellHooks {
public:
    std::string getCurPartName() override;
    void GotoReloginScene() override;
    void GotoLoginScene() override;
    bool signOutIfAsked() override;
    void UpdateState(const std::string& partType) override;
    void showOKCancelBox(int messageTag, const std::function<void()>& onOk,
                         const std::function<void()>& onCancel) override;
    void openURL(const std::string& url) override;
};

} // namespace shell
