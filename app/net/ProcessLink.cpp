#include "app/net/ProcessLink.h"

#include "app/net/LinuxNetMgr.h"
#include "app/net/ServerChangeMgr.h"
#include "engine/base/Log.h"

namespace netlink {

void startSessionManager(tess::Scheduler* scheduler) {
    ServerChangeMgr::setDefaultScheduler(scheduler);
    (void)ServerChangeMgr::getInstance();
}

void endsWithTheProgram() {
    LinuxNetMgr* link = LinuxNetMgr::m_pLinuxNetMgr;
    if (link == nullptr || link->isShutDown()) {
        return;
    }
    if (ServerChangeMgr::instance != nullptr) {
        ServerChangeMgr::instance->endWithTheProgram();
    } else {
        link->writeFramesAtOnce();
    }
}

void endProcessLink() {
    LinuxNetMgr* link = LinuxNetMgr::m_pLinuxNetMgr;
    if (link != nullptr && !link->isShutDown()) {
        // Nothing ticks any more: what is queued goes now, or is logged.
        endsWithTheProgram();
        link->shutDown();
        if (ServerChangeMgr::instance != nullptr) {
            ServerChangeMgr::instance->linkEnded();
        }
        tess::log("LinuxNetMgr: the link has ended with its threads");
    }
}

void processLink(float dt) { LinuxNetMgr::getInstance()->Process(dt); }

void checkNetworkStatus() { LinuxNetMgr::getInstance()->checkNetworkStatus(); }

P2PClientLink* p2pClient() { return LinuxNetMgr::getInstance()->getP2PClient(); }

bool receiveP2PFrame(const std::string& record) { return LinuxNetMgr::getInstance()->recvP2PFrame(record); }

} // namespace netlink
