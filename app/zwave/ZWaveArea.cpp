#include "app/zwave/ZWaveArea.h"

#include "app/shell/ShellRegistry.h"
#include "app/zwave/ZWaveData.h"

namespace zwave {

void registerZWaveArea() {
    shell::registry().startZWaveModel = [] { (void)ZWaveData::getInstance(); };
}

} // namespace zwave
