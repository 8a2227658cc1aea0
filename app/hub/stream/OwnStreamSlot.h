// What the three own-camera clients share in reading this computer's
// stream from a consumer slot of the camera server: the bounded head read,
// the group marking, the header block and the wire form of a record.
//
// The camera server keeps its records in host order and without the start
// mark; on the wire a record's flags carry bit 7 (0x80 video, 0x81 audio,
// 0x82 video key frame) and its time and size are big-endian.
#pragma once

#include "app/cameramode/CameraServer.h"
#include "app/video/StreamRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kOwnHeadSize = 708;            // the stream head area the clients keep
constexpr size_t kOwnPayloadSize = 1048576;     // the payload buffer of each client
constexpr int kOwnHeadTries = 50;               // polls for the stream head
constexpr int kOwnHeadPollMs = 100;
constexpr int kOwnIdlePollMs = 50;              // sleep when the slot is empty
constexpr uint32_t kOwnGroupGapMs = 1000;       // group starts lie further apart than this
constexpr uint8_t kOwnRecordMark = 0x80;
constexpr int kOwnRemoteBitrate = 4194304;

// The camera server, made with the arguments every client passes.
CameraServer* ownCameraServer();

// Reads the slot's stream head into head (kOwnHeadSize bytes, the rest
// zero-filled): the camera server's result (0 none yet, below 0 no
// consumer), or kOwnHeadTooLong when it does not fit the area.
constexpr int kOwnHeadTooLong = -1000;
int readOwnStreamHead(CameraServer* server, int slot, int userId, uint8_t* head);

// Waits for the head as the clients do: up to 50 tries 100 ms apart,
// stopping at the first result that is not 0; *triesLeft gets what is left.
int waitOwnStreamHead(CameraServer* server, int slot, int userId, uint8_t* head, int* triesLeft);

// A video key frame (slot flags exactly 2) begins a group when its time is
// later than the last marked one by more than 1000 ms (unsigned).
class OwnGroupMarker {
public:
    [[nodiscard]] bool take(uint8_t slotFlags, uint32_t timeMs);
    uint32_t lastMarked() const { return m_last; }

private:
    uint32_t m_last = 0;
};

// The header block: the head's bytes, filled to 708 bytes with
// pseudo-random bytes; a head of 708 bytes or more stays as it is.
std::string ownHeaderBlock(const uint8_t* head, size_t headLength);

// The record of a slot's packet (its payload in `payload`), still in host
// order, its flags carrying the start mark.
t_VideoPacket ownSlotRecord(const PacketHeader& slotHeader, uint8_t* payload);

// A record in wire form: flags, time and size big-endian, then the payload.
std::string ownWireRecord(uint8_t flags, uint32_t timeMs, const uint8_t* payload, uint32_t size);

// Whether AES takes a key of this length (16, 24 or 32 bytes).
bool usableCameraKeyLength(size_t n);
