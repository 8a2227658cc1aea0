#include "app/lan/LanStream.h"

namespace lanstream {

uint16_t readU16LE(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t readU32BE(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
}

void appendU16LE(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void appendU32BE(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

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
        if (buffered() < kHeaderLengthSize) {
            return Result::Ok;
        }
        const size_t headerLength = readU16LE(buffer.data() + consumed);
        if (buffered() < kHeaderLengthSize + headerLength) {
            return Result::Ok;
        }
        if (onHeader) {
            onHeader(buffer.substr(consumed + kHeaderLengthSize, headerLength));
        }
        headerDone = true;
        consumed += kHeaderLengthSize + headerLength;
    }
    while (buffered() >= kRecordHeadSize) {
        const char* head = buffer.data() + consumed;
        const uint32_t bodyLength = readU32BE(head + kRecordLengthOffset);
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
    if (buffer.size() < kMinReplyBuffered) {
        return false;
    }
    const size_t length = readU16LE(buffer.data());
    if (buffer.size() - kReplyLengthSize < length) {
        return false;
    }
    reply.assign(buffer, kReplyLengthSize, length);
    buffer.erase(0, kReplyLengthSize + length);
    return true;
}

} // namespace lanstream
