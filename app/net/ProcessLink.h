// The process-wide link's own wiring: what the program's start-up, its
// tick and the live transports plug into the process-wide link itself.
// These are not sends and no test double stands in for them: they always
// reach the process-wide link and session manager. The areas' sends and
// state go through the session seam (Session.h) instead.
#pragma once

#include <string>

namespace tess {
class Scheduler;
}

namespace netlink {

class P2PClientLink;

// Makes the session manager, ticking on the given (main-thread) scheduler.
void startSessionManager(tess::Scheduler* scheduler);
// The program ends (its boxes end next, their close work sending): no tick
// or sender pass follows, so from here each request goes at once or not at
// all (ServerChangeMgr::endWithTheProgram: written on the link before its
// line says it went; what is owed and cannot go is dropped with the line
// that says why, not kept for a next sign-in). Nothing when the link was
// never made; it never makes one. endProcessLink calls it again.
void endsWithTheProgram();
// Shuts the process-wide link down (LinuxNetMgr::shutDown) when it was made,
// what is queued and owed let out first (endsWithTheProgram); nothing
// otherwise, and it never makes one. The program's end and the tests' main
// call it before the process's static objects go, so no thread of the link
// calls into them while they are destroyed.
void endProcessLink();
// The link's main-thread tick (its idle times grow by dt).
void processLink(float dt);
// Looks at the network again (the program came back to the foreground).
void checkNetworkStatus();
// The peer-to-peer client, or null while none runs.
P2PClientLink* p2pClient();
// One live record a peer sent, delivered as the video connection's are.
bool receiveP2PFrame(const std::string& record);

} // namespace netlink
