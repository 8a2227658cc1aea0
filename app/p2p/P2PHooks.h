// The narrow ways by which the peer-to-peer transport reaches the areas
// built above it and the places its received records go.
//
// `p2p::registry()` holds the hub-mode service's part (`HubContral`'s
// p2pPlayAck, startP2PPlay and stopP2PPlay): null until the hub area
// registers it, and then these calls do nothing. The hub registers from its
// area registration function, which the program's main calls before any
// client exists; the object lives for the rest of the process.
//
// `RecordOutlet` is where the receiving stream hands what it reassembles:
// by default live records go to `netlink::receiveP2PFrame` and stored-video
// records to the process-wide server-frame bus as received frames of
// command 86. A client can be given another outlet (tests, benchmarks).
//
// Threads: the hub calls and the outlet run on the transport's receive
// thread. p2pPlayAck is called while the peer table is locked, so it must
// not call back into the transport.
#pragma once

#include <cstdint>
#include <string>

namespace p2p {

class HubContralLink {
public:
    virtual ~HubContralLink() = default;
    // A packet came from a peer while this computer is in camera mode: the
    // own camera's stream client hears that its viewer is alive.
    virtual void p2pPlayAck() {}
    // A viewer asked for the live stream in camera mode: start this
    // computer's own camera stream towards the transport.
    virtual void startP2PPlay() {}
    // The last viewer closed its stream in camera mode.
    virtual void stopP2PPlay() {}
};

struct P2PRegistry {
    HubContralLink* hub = nullptr;
};

P2PRegistry& registry();
// The registered hub part, or one that does nothing.
HubContralLink& hub();

class RecordOutlet {
public:
    virtual ~RecordOutlet() = default;
    // One live record: type byte, camera id, size, data (9 + size bytes).
    virtual void liveRecord(const std::string& record);
    // The payload of one stored-video record from the serving peer, pushed
    // as a received server frame (0xFD, sequence 1, command 86, type 1).
    virtual void storedRecord(uint32_t peerId, const std::string& payload);
};

// The process-wide default outlet.
RecordOutlet& defaultOutlet();

} // namespace p2p
