#include "app/hub/screens/ModeScreenLinks.h"

#include "app/hub/screens/ChangeMode.h"
#include "app/hub/screens/EditHubView.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/ShellRegistry.h"

namespace hub {

bool sendModeScreenRequest(uint8_t cmd, const std::string& payload, int crypto, uint32_t destination) {
    return netlink::session().queueFrameIfLinked(cmd, FRAME_CMD_REQ, payload, crypto, destination);
}

void registerModeScreens() {
    shell::ShellRegistry& pages = shell::registry();
    pages.changeModeScene = [] { return ChangeMode::createScene(); };
    pages.changeModePage = [](const tess::Size& size) -> tess::Node* { return ChangeMode::create(size); };
    pages.editHubPage = [](const tess::Size& size, const strTag_Hub_Info& hub) -> tess::Node* {
        return EditHubView::create(size, hub);
    };
}

} // namespace hub
