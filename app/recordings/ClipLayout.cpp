#include "app/recordings/ClipLayout.h"

#include "app/common/Crypto.h"
#include "engine/base/ByteOrder.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

namespace cliplayout {
namespace {

// Header fields converted between the file's byte order and the host's
// (offset, width); the two tables are converted apart, and only once a
// head has been taken.
struct Field {
    size_t offset;
    size_t width;
};
constexpr Field kConvertedFields[] = {{4, 4}, {8, 2}, {10, 2}, {12, 4}, {17, 4}, {21, 2}, {23, 2}, {25, 2}, {27, 2}};
constexpr size_t kIndexOffset = 29;
constexpr size_t kIndexWords = 2 * kVideoHeaderSecondSlots; // both tables

// The fields are 2 or 4 bytes wide.
uint32_t readBE(const unsigned char* bytes, size_t width) {
    return width == 2 ? tess::bytes::loadU16BE(bytes) : tess::bytes::loadU32BE(bytes);
}

void writeBE(unsigned char* bytes, size_t width, uint32_t value) {
    if (width == 2) {
        tess::bytes::storeU16BE(bytes, static_cast<uint16_t>(value));
    } else {
        tess::bytes::storeU32BE(bytes, value);
    }
}

void writeHost(unsigned char* bytes, size_t width, uint32_t value) {
    if (width == 2) {
        const uint16_t narrow = static_cast<uint16_t>(value);
        std::memcpy(bytes, &narrow, sizeof narrow);
    } else {
        std::memcpy(bytes, &value, sizeof value);
    }
}

uint32_t readHost(const unsigned char* bytes, size_t width) {
    if (width == 2) {
        uint16_t narrow = 0;
        std::memcpy(&narrow, bytes, sizeof narrow);
        return narrow;
    }
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::string zeroVectorDecrypt(const std::string& key, const std::string& data) {
    unsigned char iv[kCipherBlock] = {};
    return DecodeCBCAES(key, data, iv);
}

} // namespace

t_VideoHeader headerFromWire(const unsigned char* bytes) {
    unsigned char raw[kVideoHeaderSize];
    std::memcpy(raw, bytes, kVideoHeaderSize);
    for (const Field& field : kConvertedFields) {
        writeHost(raw + field.offset, field.width, readBE(bytes + field.offset, field.width));
    }
    for (size_t entry = 0; entry < kIndexWords; ++entry) {
        writeHost(raw + kIndexOffset + 4 * entry, 4, readBE(bytes + kIndexOffset + 4 * entry, 4));
    }
    t_VideoHeader header;
    std::memcpy(&header, raw, kVideoHeaderSize);
    return header;
}

std::string headerToWire(const t_VideoHeader& header) {
    unsigned char raw[kVideoHeaderSize];
    std::memcpy(raw, &header, kVideoHeaderSize);
    for (const Field& field : kConvertedFields) {
        writeBE(raw + field.offset, field.width, readHost(raw + field.offset, field.width));
    }
    for (size_t entry = 0; entry < kIndexWords; ++entry) {
        unsigned char* at = raw + kIndexOffset + 4 * entry;
        writeBE(at, 4, readHost(at, 4));
    }
    return std::string(reinterpret_cast<const char*>(raw), kVideoHeaderSize);
}

HeadResult readClipHead(const std::string& head, const std::string& serverKey, ClipHead& out, std::string* plain) {
    if (head.size() < kHeadSize) {
        return HeadResult::Short;
    }
    const std::string opened = zeroVectorDecrypt(serverKey, head.substr(kPlainLeadSize, kSealedHeadSize));
    if (opened.size() < kSealedHeadSize) {
        return HeadResult::Undecryptable;
    }
    const std::string text = head.substr(0, kPlainLeadSize) + opened;
    if (plain) {
        *plain = text;
    }
    const t_VideoHeader header = headerFromWire(reinterpret_cast<const unsigned char*>(text.data()));
    if (header.time_base == 0) {
        return HeadResult::BadTimeBase;
    }
    if (header.length > kMaxLength) {
        return HeadResult::BadLength;
    }
    out.header = header;
    out.videoExtradata.clear();
    out.audioExtradata.clear();
    const size_t videoLength = header.video_extra_size;
    const size_t audioLength = header.audio_extra_size;
    if (kVideoHeaderSize + videoLength + audioLength > text.size()) {
        return HeadResult::ShortExtradata;
    }
    out.videoExtradata = text.substr(kVideoHeaderSize, videoLength);
    out.audioExtradata = text.substr(kVideoHeaderSize + videoLength, audioLength);
    return HeadResult::Ok;
}

std::string decryptUnit(const std::string& cameraKey, const char* bytes, size_t n) {
    std::string plain;
    size_t length = 0;
    if (!decryptUnitInto(cameraKey, bytes, n, plain, &length)) {
        return std::string();
    }
    plain.resize(length);
    return plain;
}

bool decryptUnitInto(const std::string& cameraKey, const char* bytes, size_t n, std::string& plain, size_t* length) {
    unsigned char iv[kCipherBlock] = {};
    return DecodeCBCAESInto(cameraKey, bytes, n, iv, plain, length);
}

CutEnd cutRecordSpans(const char* plain, size_t n, std::vector<RecordSpan>& spans) {
    size_t at = 0;
    while (n - at >= kMinRecordRun) {
        const unsigned char* record = reinterpret_cast<const unsigned char*>(plain) + at;
        if ((record[0] & kRecordMark) == 0) {
            return CutEnd::Filler;
        }
        const uint64_t size = readBE(record + 5, 4);
        if (n - at < size + kVideoPacketHeaderSize) {
            return CutEnd::Overrun;
        }
        const size_t whole = static_cast<size_t>(size) + kVideoPacketHeaderSize;
        spans.push_back(RecordSpan{at, whole});
        at += whole;
    }
    return CutEnd::Filler;
}

CutEnd cutRecords(const std::string& plain, std::vector<std::string>& records) {
    std::vector<RecordSpan> spans;
    const CutEnd end = cutRecordSpans(plain.data(), plain.size(), spans);
    for (const RecordSpan& span : spans) {
        records.push_back(plain.substr(span.offset, span.size));
    }
    return end;
}

std::string buildRecord(uint8_t flags, uint32_t time, const std::string& payload) {
    unsigned char head[kVideoPacketHeaderSize];
    head[0] = flags;
    writeBE(head + 1, 4, time);
    writeBE(head + 5, 4, static_cast<uint32_t>(payload.size()));
    return std::string(reinterpret_cast<const char*>(head), sizeof head) + payload;
}

std::string encodeClipHead(const t_VideoHeader& header, const std::string& videoExtradata,
                           const std::string& audioExtradata, const std::string& serverKey) {
    if (videoExtradata.size() + audioExtradata.size() > kMaxExtradataBytes) {
        return std::string();
    }
    t_VideoHeader stored = header;
    stored.video_extra_size = static_cast<uint16_t>(videoExtradata.size());
    stored.audio_extra_size = static_cast<uint16_t>(audioExtradata.size());
    const std::string wire = headerToWire(stored);
    std::string sealed = wire.substr(kPlainLeadSize) + videoExtradata + audioExtradata;
    // The rest of the head is filler of pseudo-random bytes; readers pass
    // over it.
    const size_t used = sealed.size();
    sealed.resize(kSealedHeadSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&sealed[used]), static_cast<int>(kSealedHeadSize - used)) != 1) {
        ERR_clear_error(); // the zero bytes stay: readers ignore the filler either way
    }
    unsigned char iv[kCipherBlock] = {};
    const std::string cipher = EncodeCBCAES(serverKey, sealed, iv);
    if (cipher.size() != kSealedHeadSize) {
        return std::string();
    }
    return wire.substr(0, kPlainLeadSize) + cipher;
}

std::string sealClipHead(const t_VideoHeader& header, const std::string& videoExtradata,
                         const std::string& audioExtradata, const std::string& serverKey, size_t* cut) {
    const std::string video = videoExtradata.substr(0, std::min(videoExtradata.size(), kMaxExtradataBytes));
    const std::string audio = audioExtradata.substr(0, std::min(audioExtradata.size(), kMaxExtradataBytes - video.size()));
    if (cut) {
        *cut = videoExtradata.size() + audioExtradata.size() - video.size() - audio.size();
    }
    return encodeClipHead(header, video, audio, serverKey);
}

std::string encryptUnit(const std::string& cameraKey, const std::string& plain) {
    unsigned char iv[kCipherBlock] = {};
    return EncodeCBCAES(cameraKey, plain, iv);
}

bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace cliplayout
