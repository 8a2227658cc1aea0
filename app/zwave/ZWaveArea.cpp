#include "app/zwave/ZWaveArea.h"

#include "app/shell/ShellRegistry.h"
#include "app/zwave/ZWaveData.h"
#include "app/zwave/ZWaveMainIcon.h"
#include "app/zwave/SceneListLayout.h"
#include "app/zwave/TriggerListLayout.h"

namespace zwave {

void registerZWaveArea() {
    shell::registry().startZWaveModel = [] { (void)ZWaveData::getInstance(); };
    shell::registry().zwaveTiles = [] { return ZWaveMainIcon::getZWaveMainIconVector(); };
    shell::registry().sceneListPage = [](const tess::Size& size, int mode) -> tess::Node* {
        return SceneListLayout::create(size, mode == SceneListLayout::EDIT ? SceneListLayout::EDIT : SceneListLayout::RUN);
    };
    shell::registry().triggerListPage = [](const tess::Size& size) -> tess::Node* {
        return TriggerListLayout::create(size);
    };
}

} // namespace zwave
