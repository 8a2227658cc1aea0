/*
 * Stores three factories in the shell registry. No screen is built at registration: each lambda
 * creates its page when it is called, with the size or hub record given then.
 */
#include "app/hub/screens/ModeScreensArea.h"

#include "app/hub/screens/ChangeMode.h"
#include "app/hub/screens/EditHubView.h"
#include "app/shell/ShellRegistry.h"

namespace hub {

void registerModeScreens() {
    shell::ShellRegistry& pages = shell::registry();
    pages.changeModeScene = [] { return ChangeMode::createScene(); };
    pages.changeModePage = [](const tess::Size& size) -> tess::Node* { return ChangeMode::create(size); };
    pages.editHubPage = [](const tess::Size& size, const strTag_Hub_Info& hub) -> tess::Node* {
        return EditHubView::create(size, hub);
    };
}

} // namespace hub
