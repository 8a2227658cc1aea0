#include "app/zwave/ZWaveArea.h"

#include "app/shell/ShellRegistry.h"
#include "app/zwave/ZWaveControllerList.h"
#include "app/zwave/ZWaveData.h"
#include "app/zwave/ZWaveMainIcon.h"

namespace zwave {

void registerZWaveArea() {
    shell::registry().startZWaveModel = [] { (void)ZWaveData::getInstance(); };
    shell::registry().zwaveTiles = [] { return ZWaveMainIcon::getZWaveMainIconVector(); };
    shell::registry().zwaveControllerPage = [](const tess::Size& size) -> tess::Node* {
        return ZWaveControllerList::create(size);
    };
}

} // namespace zwave
