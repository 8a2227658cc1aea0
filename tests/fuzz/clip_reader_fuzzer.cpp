// The clip reader over arbitrary clips: the head and chunk reader of the
// ranged source, fed through the recording store's read hook. The input is
// a plain clip (head, then the data area); the harness seals the head and
// each unit the way the store writes them, so the fuzzer steers the plain
// text the reader sees. The first byte picks the start code and second.
#include "app/common/Crypto.h"
#include "app/recordings/ClipLayout.h"
#include "app/recordings/NetCameraFileService.h"
#include "app/recordings/RecordingHooks.h"
#include "engine/base/AutoreleasePool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace {

constexpr const char* kServerKey = "0123456789abcdef";
constexpr const char* kCameraKey = "fedcba9876543210";

class FuzzStore : public LocalStorageReader {
public:
    LocalStorageRead getStorage(const std::string& fileName, int64_t offset, int64_t length) override {
        LocalStorageRead read;
        read.fileName = fileName;
        read.offset = offset;
        read.exists = true;
        read.fileSize = static_cast<int64_t>(file.size());
        if (offset >= 0 && offset < read.fileSize) {
            read.data = file.substr(static_cast<size_t>(offset),
                                    length <= 0 ? std::string::npos : static_cast<size_t>(length));
        }
        read.readLength = static_cast<int64_t>(read.data.size());
        return read;
    }
    std::string file;
};

std::string sealClip(const std::string& plain) {
    std::string head = plain.substr(0, cliplayout::kHeadSize);
    head.resize(cliplayout::kHeadSize, '\0');
    unsigned char iv[cliplayout::kCipherBlock] = {};
    std::string sealed = head.substr(0, cliplayout::kPlainLeadSize) +
                         EncodeCBCAES(kServerKey, head.substr(cliplayout::kPlainLeadSize), iv);
    const std::string data = plain.size() > cliplayout::kHeadSize ? plain.substr(cliplayout::kHeadSize) : "";
    const t_VideoHeader header = cliplayout::headerFromWire(reinterpret_cast<const unsigned char*>(head.data()));
    std::set<uint64_t> cuts = {0, data.size()};
    for (size_t s = 0; s < cliplayout::kSecondSlots; ++s) {
        const uint64_t at = cliplayout::secondOffset(header, s);
        cuts.insert(std::min<uint64_t>(at, data.size()));
        cuts.insert(std::min<uint64_t>(at + cliplayout::keySize(header, s), data.size()));
    }
    uint64_t from = 0;
    for (uint64_t cut : cuts) {
        if (cut > from) {
            const std::string unit = data.substr(from, cut - from);
            std::string cipher = cliplayout::encryptUnit(kCameraKey, unit);
            cipher.resize(unit.size()); // keep the table's offsets: the tail block is cut
            sealed += cipher;
            from = cut;
        }
    }
    return sealed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string plain(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    std::vector<std::string> records;
    (void)cliplayout::cutRecords(plain, records);
    cliplayout::ClipHead raw;
    (void)cliplayout::readClipHead(plain, kServerKey, raw);

    static FuzzStore store;
    setLocalStorageReader(&store);
    store.file = sealClip(plain);
    const int codes[] = {0, 0, 1, 4, 90, 80};
    const int code = codes[bytes[0] % 6];
    const int second = (bytes[0] >> 3) % 72;
    tess::AutoreleasePool pool;
    NetCameraFileV3* source = NetCameraFileV3::createFile(std::string("http://") + kDefaultLocalStorageHost + ":1",
                                                          "/clip.fm", 1, kServerKey, kCameraKey, second, code, false);
    if (source) {
        source->start(second, code, [](NetCameraFileV3*, std::string) {});
        std::string packet;
        for (int i = 0; i < 100000 && source->getPacket(packet) == GetPacket_Success; ++i) {
        }
        source->stop();
    }
    return 0;
}
