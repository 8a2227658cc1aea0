#include "app/p2p/P2PHooks.h"

#include "app/common/Globals.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "app/net/ProcessLink.h"
#include "app/net/Session.h"

namespace p2p {

namespace {

constexpr uint32_t kStoredRecordSequence = 1;

HubContralLink defaultHub;

} // namespace

P2PRegistry& registry() {
    static P2PRegistry instance;
    return instance;
}

HubContralLink& hub() {
    HubContralLink* registered = registry().hub;
    return registered != nullptr ? *registered : defaultHub;
}

void RecordOutlet::liveRecord(const std::string& record) {
    (void)netlink::receiveP2PFrame(record);
}

void RecordOutlet::storedRecord(uint32_t peerId, const std::string& payload) {
    qel::EventCustonListenerManager::getInstance()->pushNetworkRecData(
        EventCustonServerFrame::CRYPTO_NONE, kStoredRecordSequence, peerId, SRCADDRID.load(),
        FRAME_CMD_PLAYER_CAMERA_CHANNEL, FRAME_CMD_RES, payload);
}

RecordOutlet& defaultOutlet() {
    static RecordOutlet instance;
    return instance;
}

} // namespace p2p
