// The account's own devices as the servers that answer anyone on the local
// network see them: by the peer address of a connection.
//
// A peer is one of the account's cameras when a camera record of the
// account carries its address, as "ip_address" or as "cameraIP" in its
// parameters. The records come from the server with the camera list, so a
// stranger cannot add an address. Any thread (the account store's camera
// list lock is taken).
#pragma once

#include <string>

namespace hub {

// address: a dotted IPv4 text; the empty text is no camera's.
[[nodiscard]] bool isOwnCameraAddress(const std::string& address);

} // namespace hub
