#include "app/zwave/ZWaveArea.h"

#include "app/account/AccountLinks.h"
#include "app/net/NetHooks.h"
#include "app/shell/ShellRegistry.h"
#include "app/zwave/controllers/ZWaveControllerList.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/scenes/SceneListLayout.h"
#include "app/zwave/security/SecurityData.h"
#include "app/zwave/security/SecurityLayer.h"
#include "app/zwave/tiles/ZWaveMainIcon.h"
#include "app/zwave/triggers/TriggerListLayout.h"

#include <memory>
#include <new>

namespace zwave {

void registerZWaveArea() {
    shell::registry().startZWaveModel = [] {
        // The home page's tiles follow the account's devices (a reset
        // controller leaves none): the page is told to look, and its grid's
        // roll of what the tiles show says whether they changed (a device's
        // panels or alarm type are on no tile). The watch lasts as long as
        // the model.
        static zwave::Watch homeTiles;
        homeTiles = ZWaveData::getInstance()->watchDevices(
            [](const MYJson::Value&) { netlink::shell().UpdateState("Main"); });
    };
    shell::registry().zwaveTileMakers = [] { return ZWaveMainIcon::getZWaveMainIconMakers(); };
    shell::registry().zwaveTileRoll = [] { return ZWaveMainIcon::getZWaveTileRoll(); };
    shell::registry().zwaveControllerPage = [](const tess::Size& size) -> tess::Node* {
        return ZWaveControllerList::create(size);
    };
    shell::registry().securityPage = [](const tess::Size& size) -> tess::Node* {
        return SecurityLayer::createLayout(size);
    };
    account::registry().securityData = []() -> std::unique_ptr<account::SecurityDataLink> {
        return std::unique_ptr<account::SecurityDataLink>(new (std::nothrow) SecurityData());
    };
    shell::registry().sceneListPage = [](const tess::Size& size, int mode) -> tess::Node* {
        return SceneListLayout::create(size, mode == SceneListLayout::EDIT ? SceneListLayout::EDIT : SceneListLayout::RUN);
    };
    shell::registry().triggerListPage = [](const tess::Size& size) -> tess::Node* {
        return TriggerListLayout::create(size);
    };
}

} // namespace zwave
