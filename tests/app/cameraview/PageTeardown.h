#pragma once

#include "app/account/AccountData.h"
#include "app/net/LinuxNetMgr.h"
#include "engine/2d/Scene.h"

// The end of a window test that opened camera pages. A page that left the
// scene outlives it on the account's tick, for the threads that may still
// call in: that time passes here, so every page ends, joining its probe
// thread. The page sends through the server-selection manager, which
// started the link's threads: they end before the program.
inline void endCameraPages(tess::Scene* scene) {
    if (scene != nullptr) {
        scene->removeAllChildren();
    }
    AccountData::getInstance()->update(4.0f);
    LinuxNetMgr::getInstance()->stopThreads();
}
