#include "app/cameraview/StreamHeaderRecord.h"

#include "app/video/MemoryInput.h"

#include <cstring>

namespace streamintake {

namespace {

size_t readU16BE(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (size_t(b[0]) << 8) | size_t(b[1]);
}

} // namespace

HeaderRecordResult readStreamHeaderRecord(const char* bytes, size_t length, StreamHeaderRecord& out) {
    if (bytes == nullptr || length < kVideoHeaderSize) {
        return HeaderRecordResult::Short;
    }
    const size_t videoLength = readU16BE(bytes + kHeaderVideoExtradataLengthOffset);
    const size_t audioLength = readU16BE(bytes + kHeaderAudioExtradataLengthOffset);
    if (videoLength > kVideoExtradataMaxLength || audioLength > kVideoExtradataMaxLength) {
        return HeaderRecordResult::ExtradataTooLong;
    }
    if (length - kVideoHeaderSize < videoLength + audioLength) {
        return HeaderRecordResult::Short;
    }
    t_VideoHeader header;
    std::memcpy(&header, bytes, kVideoHeaderSize);
    video_read_header(&header);
    out.header = header;
    out.videoExtradata.assign(bytes + kVideoHeaderSize, videoLength);
    out.audioExtradata.assign(bytes + kVideoHeaderSize + videoLength, audioLength);
    return HeaderRecordResult::Ok;
}

} // namespace streamintake
