// The frame server over arbitrary clip files: the input after its first
// two bytes is a plain clip (head, then the data area); the harness seals
// the head under the server key as the store writes it, so the fuzzer
// steers the tables the server reads, and lays the file in the "storage/"
// folder of a temporary home, removed at exit. The first two bytes pick the start request's offset
// and step. The server's replies go nowhere; it runs until its streams end.
#include "app/account/AccountData.h"
#include "app/common/Crypto.h"
#include "app/common/QelUtils.h"
#include "app/recordings/ClipLayout.h"
#include "app/recordings/LocalStorageServer.h"
#include "app/recordings/StorageFrames.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kServerKey = "0123456789abcdef";

const std::string& folder() {
    static const std::string made = [] {
        const std::string path = tess::test::useScratchHome("frame-server-fuzz") + "/";
        std::filesystem::create_directories(path + "storage");
        tess::FileUtils::getInstance()->setWritablePath(path);
        AccountData::getInstance()->setServerKey(kServerKey);
        return path;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)folder(); // the home first: the account store saves its settings there
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::string path = folder() + "storage/clip.fm";
    std::string plain(reinterpret_cast<const char*>(bytes) + 2, size - 2);
    std::string head = plain.substr(0, cliplayout::kHeadSize);
    head.resize(cliplayout::kHeadSize, '\0');
    unsigned char iv[cliplayout::kCipherBlock] = {};
    const std::string file = head.substr(0, cliplayout::kPlainLeadSize) +
                             EncodeCBCAES(kServerKey, head.substr(cliplayout::kPlainLeadSize), iv) +
                             (plain.size() > cliplayout::kHeadSize ? plain.substr(cliplayout::kHeadSize) : "");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;

    tess::test::RecordingSession session; // the frames of this input only
    LocalStorageServer server([](const netlink::Reply&) { return true; });
    MYJson::Value request;
    request["command"] = storageframes::kRequestStart;
    request["fileName"] = "clip.fm";
    request["offset"] = bytes[0] % 80;
    request["fastSec"] = (bytes[1] & 0x80) ? 0 : bytes[1] % 8;
    session.push(storageframes::kCommand, QelUtils::getFastString(request), storageframes::kTypeRequest, 9, 1, 1);
    session.drain();
    for (int step = 0; step < 5000 && !server.streams().empty(); ++step) {
        server.update(0.05f);
    }
    return 0;
}
