/*
 * Lets the server link reach the shell through an interface: the hooks forward to the shell's free
 * functions, and registerShellArea installs them.
 */
#include "app/shell/ShellNetHooks.h"

#include "app/account/AccountLinks.h"
#include "app/i18n/Language.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/NetErrorExit.h"
#include "app/shell/ShellArea.h"
#include "app/widgets/PopListView.h"
#include "engine/platform/Application.h"

namespace shell {

// Empty when no base scene is up, as in camera or hub mode.
std::string ShellNetHooks::getCurPartName() {
    BaseSceneControl* control = GlobalMethod::getInstance()->getBaseSceneControl();
    return control != nullptr ? control->getCurPartName() : std::string();
}

// The leading :: picks the global function; without it the method would call itself without end.
void ShellNetHooks::GotoReloginScene() { ::GotoReloginScene(); }

void ShellNetHooks::GotoLoginScene() { ::GotoLoginScene(); }

bool ShellNetHooks::signOutIfAsked() { return shell::signOutIfAsked(); }

void ShellNetHooks::UpdateState(const std::string& partType) { ::UpdateState(partType); }

void ShellNetHooks::showOKCancelBox(int messageTag, const std::function<void()>& onOk,
                                    const std::function<void()>& onCancel) {
    ::showOKCancelBox(
        Language::GetShowStringByKey(messageTag), "", nullptr,
        [onOk](tess::Ref*, PopListView::ButtonType) {
            if (onOk) {
                onOk();
            }
        },
        [onCancel](tess::Ref*, PopListView::ButtonType) {
            if (onCancel) {
                onCancel();
            }
        });
}

void ShellNetHooks::openURL(const std::string& url) {
    if (tess::Application* application = tess::Application::getInstance()) {
        application->openURL(url);
    }
}

void registerShellArea() {
    static ShellNetHooks hooks; // lives as long as the process
    // The link keeps a plain pointer, hence the static object.
    netlink::registry().shell = &hooks;
    account::registry().openCameraPlayView = [] { GotoCameraPlayView(); };
}

} // namespace shell
