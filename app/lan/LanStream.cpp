#include "app/lan/LanStream.h"

namespace lanstream {

std::string headerFramePayload(uint32_t cameraId, const std::string& header) {
    std::string payload;
    payload.reserve(kHeaderFramePrefixSize + header.size());
    payload.push_back(static_cast<char>(kHeaderFrameKind));
    appendU32BE(payload, cameraId);
    payload += header;
    return payload;
}

std::string buildHeaderRecord(const std::string& header) {
    std::string record;
    appendU16LE(record, static_cast<uint16_t>(header.size()));
    record += header;
    return record;
}

std::string buildDataRecord(uint8_t type, const std::string& body) {
    std::string record(1, static_cast<char>(type));
    appendU32BE(record, static_cast<uint32_t>(body.size()));
    record += body;
    return record;
}

void StreamCutter::compact() {
    if (consumed == 0) {
        return;
    }
    buffer.erase(0, consumed);
    consumed = 0;
}

void StreamCutter::clearBuffer() {
    buffer.clear();
    consumed = 0;
}

StreamCutter::Result StreamCutter::feed(const char* bytes, size_t length, const HeaderSink& onHeader,
                                        const RecordSink& onRecord) {
    if (refused) {
        return Result::TooLarge;
    }
    compact();
    buffer.append(bytes, length);
    if (!headerDone) {
        uint16_t headerLength = 0;
        if (!tess::bytes::readU16LE(buffer, consumed, &headerLength)) {
            return Result::Ok;
        }
        if (buffered() < kHeaderLengthSize + headerLength) {
            return Result::Ok;
        }
        if (onHeader) {
            onHeader(buffer.substr(consumed + kHeaderLengthSize, headerLength));
        }
        headerDone = true;
        consumed += kHeaderLengthSize + headerLength;
    }
    uint32_t bodyLength = 0;
    while (buffered() >= kRecordHeadSize &&
           tess::bytes::readU32BE(buffer, consumed + kRecordLengthOffset, &bodyLength)) {
        const char* head = buffer.data() + consumed;
        if (bodyLength > kMaxRecordBody) {
            refused = true;
            clearBuffer();
            return Result::TooLarge;
        }
        if (buffered() - kRecordHeadSize < bodyLength) {
            break;
        }
        const uint8_t type = static_cast<uint8_t>(head[kRecordTypeOffset]);
        record.assign(head + kRecordHeadSize, bodyLength);
        consumed += kRecordHeadSize + bodyLength;
        if (onRecord) {
            onRecord(type, record);
        }
    }
    return Result::Ok;
}

bool takeReply(std::string& buffer, std::string& reply) {
    uint16_t length = 0;
    if (buffer.size() < kMinReplyBuffered || !tess::bytes::readU16LE(buffer, 0, &length)) {
        return false;
    }
    if (buffer.size() - kReplyLengthSize < length) {
        return false;
    }
    reply.assign(buffer, kReplyLengthSize, length);
    buffer.erase(0, kReplyLengthSize + length);
    return true;
}

} // namespace lanstream
