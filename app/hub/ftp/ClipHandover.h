// The hand-over of a finished alarm clip to the server (command 67): an
// opening frame describing the clip, then, once the server accepts the
// upload, the file in 1024-byte chunks. The alarm clip recorder and the
// hub's recording store both hand clips over this way.
//
// Threads: any thread but the main one (a hand-over waits up to 15 s for
// the server's answer); the upload ids are shared under a lock of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace netlink {
class Session;
}

namespace hub {

// Hands a finished clip to the server: an opening frame 67 describing it,
// then, once the server accepts, the file in 1024-byte frame-67 chunks.
// Returns when the hand-over is over, whatever its outcome.
void sendFtpFile(const std::string& path, unsigned cameraId, uint64_t startTime, uint64_t endTime);
// The same over a given session; keepWaiting, when given, is asked
// before each wait for the server's answer (false: give up).
void sendFtpFile(netlink::Session& session, const std::string& path, unsigned cameraId, uint64_t startTime,
                 uint64_t endTime, const std::function<bool()>& keepWaiting = {});
// The upload id the next hand-over uses (1 ... 20000, then 1 again).
uint32_t nextFtpFileId();

} // namespace hub
