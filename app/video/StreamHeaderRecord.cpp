#include "app/video/StreamHeaderRecord.h"

#include "app/video/MemoryInput.h"
#include "engine/base/ByteOrder.h"

#include <cstring>

namespace streamintake {

HeaderRecordResult readStreamHeaderRecord(const char* bytes, size_t length, StreamHeaderRecord& out) {
    if (bytes == nullptr || length < kVideoHeaderSize) {
        return HeaderRecordResult::Short;
    }
    uint16_t videoLength = 0;
    uint16_t audioLength = 0;
    if (!tess::bytes::readU16BE(bytes, length, kHeaderVideoExtradataLengthOffset, &videoLength) ||
        !tess::bytes::readU16BE(bytes, length, kHeaderAudioExtradataLengthOffset, &audioLength)) {
        return HeaderRecordResult::Short;
    }
    if (videoLength > kVideoExtradataMaxLength || audioLength > kVideoExtradataMaxLength) {
        return HeaderRecordResult::ExtradataTooLong;
    }
    if (length - kVideoHeaderSize < size_t(videoLength) + audioLength) {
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
