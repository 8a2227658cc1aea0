// The reading of one WS-Discovery answer, apart from the socket so that
// tests and the fuzzer reach it. Pure, any thread.
#pragma once

#include "app/onvif/ONVIFUtil.h"

#include <string>
#include <vector>

namespace onvif {

enum class DiscoveryReply {
    Added,        // a new camera, appended
    Known,        // a camera already listed: the list is unchanged
    Unreadable,   // no XAddrs with an http:// address and a path
    NotOurs,      // its RelatesTo does not name our probe
    ForgedSender, // its address names another host than the one it came from
};

// Reads the first http:// address of the reply's first XAddrs into the
// list: host up to ":" or the first "/", the port ("80" when none is
// named), the path up to "</" and the first space. It counts only when
// the reply's RelatesTo is `messageId` and the host is `sourceAddress`
// (dotted IPv4, where the datagram came from). Logs a found camera.
DiscoveryReply readDiscoveryReply(const std::string& reply, const std::string& sourceAddress,
                                  const std::string& messageId, std::vector<ONVIFUtil::CameraAddress>& cameras);

} // namespace onvif
