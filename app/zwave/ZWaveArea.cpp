#include "app/zwave/ZWaveArea.h"

#include "app/account/AccountLinks.h"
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
    shell::registry().startZWaveModel = [] { (void)ZWaveData::getInstance(); };
    shell::registry().zwaveTiles = [] { return ZWaveMainIcon::getZWaveMainIconVector(); };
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
