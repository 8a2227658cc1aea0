// StreamLink, what the two data streams (the viewer's HttpRequest and the
// camera side's PeerResponse) send through the client that owns them. The
// client implements it; the streams see no more of the client than this.
//
// Threads: the calls come with the caller's stream lock held (requestLock
// for the receiving stream, the serving stream's own lock), so an
// implementation takes no lock that comes before those.
#pragma once

#include <cstdint>
#include <string>

namespace p2p {

class StreamLink {
public:
    virtual ~StreamLink() = default;
    // The receiving stream's confirm: the position it has taken out and
    // how many chunks are missing from there.
    virtual void sendDataConfirm(uint32_t peerId, uint32_t cookieId, uint32_t position, uint32_t lost) = 0;
    // One datagram of the given type to a peer of the client's table.
    virtual void sendToPeer(uint8_t type, uint32_t peerId, const std::string& data) = 0;
};

} // namespace p2p
