// The hub-stored source over arbitrary storage-frame replies: the input is
// a run of replies, each a 2-byte big-endian length, a flags byte (bit 0:
// command 93 instead of 86, bit 1: from the server's own address) and the
// payload; the first byte picks the start code. Nothing is sent anywhere.
#include "app/net/EventCustonServerFrame.h"
#include "app/recordings/NetCameraFileOtherClient.h"
#include "app/recordings/StorageFrames.h"
#include "engine/base/AutoreleasePool.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)tess::test::useScratchHome("tess-fuzz-storage-reply"); // what the source saves
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 1) {
        return 0;
    }
    tess::test::RecordingSession session; // the frames of this input only
    const int codes[] = {0, 2, 80, 90};
    const int code = codes[bytes[0] % 4];
    tess::AutoreleasePool pool;
    NetCameraFileV3* source =
        NetCameraFileV3::createFile(std::string("http://") + kDefaultLocalStorageHost + ":7", "/clip.fm", 1,
                                    "0123456789abcdef", "fedcba9876543210", 0, code, false);
    auto* client = dynamic_cast<NetCameraFileOtherClient*>(source);
    if (client == nullptr) {
        return 0;
    }
    client->start(0, code, [](NetCameraFileV3*, std::string) {});
    size_t at = 1;
    std::string packet;
    while (at + 3 <= size) {
        const size_t length = static_cast<size_t>(bytes[at]) << 8 | bytes[at + 1];
        const uint8_t flags = bytes[at + 2];
        at += 3;
        const size_t take = length < size - at ? length : size - at;
        EventCustonServerFrame frame(EventCustonServerFrame::CRYPTO_NONE, 1,
                                     (flags & 2) ? storageframes::kServerAddress : 7u, 1,
                                     (flags & 1) ? storageframes::kReplyCommand2 : storageframes::kCommand,
                                     storageframes::kTypeReply,
                                     std::string(reinterpret_cast<const char*>(bytes) + at, take));
        at += take;
        client->onServerFrameEvent(netlink::Reply::read(frame));
        while (client->getPacket(packet) == GetPacket_Success) {
        }
        if (flags & 4) {
            client->start(0, code, nullptr); // a restart between replies
        }
    }
    client->stop();
    return 0;
}
