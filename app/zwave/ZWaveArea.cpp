#include "app/zwave/ZWaveArea.h"

#include "app/shell/ShellRegistry.h"
#include "app/zwave/ZWaveData.h"
#include "app/zwave/ZWaveMainIcon.h"

namespace zwave {

void registerZWaveArea() {
    shell::registry().startZWaveModel = [] { (void)ZWaveData::getInstance(); };
    shell::registry().zwaveTiles = [] { return ZWaveMainIcon::getZWaveMainIconVector(); };
}

} // namespace zwave
