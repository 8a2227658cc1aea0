// The byte streams of the local-network TCP links, built and cut back out.
//
// LAN video stream (TCP, a computer in camera mode, port 18080): the
// viewer sends the 9 bytes "GET_VIDEO"; the device answers with one stream
// header record (a 16-bit little-endian length L, the only little-endian
// field, then L header bytes) and then data records back to back (a type
// byte, a 32-bit big-endian body length N, N body bytes). Type 2 is a key
// record the device encrypted by itself; every other type (the device
// sends 3) is a slice of the continuous encrypted stream.
//
// Set-up replies (TCP, LinuxTcpClient2): a 16-bit little-endian length L and
// L bytes of JSON text; a reply is taken only once 11 bytes are buffered.
//
// The cutters keep the bytes of one incomplete record between chunks and
// belong to the one thread that reads the socket. A record whose stated
// body passes kMaxRecordBody is refused: the cutter stops and reports it,
// the caller ends the connection; such a body is never buffered.
#pragma once

#include "app/net/FrameCommands.h"
#include "engine/base/ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace lanstream {

constexpr const char* kVideoRequest = "GET_VIDEO";
constexpr size_t kVideoRequestSize = 9;
constexpr int kVideoPort = 18080;

constexpr size_t kHeaderLengthSize = 2;   // the stream header record's length field
constexpr size_t kRecordTypeOffset = 0;
constexpr size_t kRecordLengthOffset = 1;
constexpr size_t kRecordHeadSize = 5;     // type byte and body length
// The device's packet buffer is 1 MiB; a key record is at most that plus
// its packet header and block fill. Larger bodies end the connection.
constexpr uint32_t kMaxRecordBody = 4u * 1024u * 1024u;

constexpr uint8_t kKeyRecord = 2;  // encrypted by itself, from a fresh chain
constexpr uint8_t kDataRecord = 3; // the next slice of the continuous chain

// The synthetic server frame that carries the header to the camera view.
constexpr uint8_t kHeaderFrameCommand = FRAME_CMD_VIDEO_DATA;
constexpr uint8_t kHeaderFrameType = FRAME_CMD_RES;
constexpr uint8_t kHeaderFrameKind = 1;
constexpr size_t kHeaderFramePrefixSize = 5; // kind and camera id

// Set-up replies.
constexpr size_t kReplyLengthSize = 2;
constexpr size_t kMinReplyBuffered = 11;

// The record builders' appenders, under the names the stream's callers use.
using tess::bytes::appendU16LE;
using tess::bytes::appendU32BE;

// The frame 84 payload: kind 1, the camera id (big-endian), the header.
[[nodiscard]] std::string headerFramePayload(uint32_t cameraId, const std::string& header);

// Builders of the device side, for the tests, fuzzers and benchmarks.
[[nodiscard]] std::string buildHeaderRecord(const std::string& header);
[[nodiscard]] std::string buildDataRecord(uint8_t type, const std::string& body);

class StreamCutter {
public:
    enum class Result {
        Ok,       // everything complete was delivered; the rest waits
        TooLarge, // a record stated a body past kMaxRecordBody: end the link
    };
    using HeaderSink = std::function<void(const std::string& header)>;
    using RecordSink = std::function<void(uint8_t type, const std::string& body)>;

    // Appends the bytes and cuts the header, once, and then every complete
    // record, in order, the records behind the header in the same chunk
    // included. After TooLarge nothing more is cut.
    Result feed(const char* bytes, size_t length, const HeaderSink& onHeader, const RecordSink& onRecord);

    [[nodiscard]] bool headerTaken() const { return headerDone; }
    [[nodiscard]] size_t buffered() const { return buffer.size() - consumed; }
    // Forgets the buffered bytes (a new connection); the header flag stays.
    void clearBuffer();

private:
    void compact();

    std::string buffer;
    size_t consumed = 0; // bytes at the front of buffer already cut
    bool headerDone = false;
    bool refused = false;
    std::string record; // reused for each delivered body
};

// Takes one set-up reply from the front of the buffer: false (buffer
// unchanged) until kMinReplyBuffered bytes and the whole reply are there.
[[nodiscard]] bool takeReply(std::string& buffer, std::string& reply);

} // namespace lanstream
