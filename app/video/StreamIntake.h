// The live feed's stream intake (LiveFeed.h): the camera key's CBC chain
// over what the transports deliver, and the cut of the plain stream into
// packet records.
//
// Every road of a live stream (the direct link, the relay's video
// connection or main link, a peer-to-peer link) hands over two kinds of
// input, both AES-CBC under the account's camera key:
// - a key record: one packet record encrypted on its own from an all-zero
//   vector;
// - a stream run: the next piece of one continuous chain that starts from
//   an all-zero vector right after the last key record and holds packet
//   records back to back; a run may end inside a record.
// A packet record is a 9-byte head (flags with bit 7 set by every sender,
// a big-endian time and a big-endian payload length n) and n payload bytes.
//
// StreamIntake keeps the chain's vector and the decrypted bytes not cut
// yet. A key record restarts the chain, is decrypted alone and handed on
// whole; a run continues the chain, its plain bytes go behind what waits,
// and every complete record (9 + n bytes) at the front is handed on. The
// cut stops at a head without bit 7 or one stating more than
// kVideoPacketMaxSize: those bytes wait, and nothing more is handed on
// until the next key record empties the buffer. The buffer never grows
// past kIntakeBufferMaxSize: a run that would pass it empties the buffer
// (with a log line) and every run is dropped undecrypted until the next
// key record.
//
// Threads: relay records of one view can arrive on the video connection's
// thread and on the main thread at once, so every call takes the intake's
// own lock and runs the sink under it. Lock order: the intake lock before
// whatever the sink takes (the feed's packet-queue mutex); the sink must
// not call back into the intake.
#pragma once

#include "app/common/Crypto.h"
#include "app/video/MemoryInput.h"
#include "app/video/StreamRecords.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace streamintake {

constexpr size_t kCipherBlockSize = 16;
constexpr uint8_t kRecordStartFlag = 0x80;        // bit 7 of a record's flags
constexpr size_t kRecordTimeOffset = 1;           // big-endian u32
constexpr size_t kRecordLengthOffset = 5;         // big-endian u32
constexpr size_t kCutMinBytes = kVideoPacketHeaderSize + 1; // the cut waits for 10 bytes
// Room for two records of the largest size a packet may state.
constexpr size_t kIntakeBufferMaxSize = 2 * (kVideoPacketHeaderSize + kVideoPacketMaxSize);

class StreamIntake {
public:
    // One record: a key record's whole plain text (as decrypted, block fill
    // included; empty when the key was refused), or exactly the 9 + n bytes
    // of a record cut from the runs. The string lives only for the call: a
    // sink copies what it keeps.
    using RecordSink = std::function<void(const std::string& record, bool fromKeyRecord)>;

    StreamIntake();

    // Takes one key record (isKey) or stream run under the camera key and
    // hands every record it completes to the sink, in order.
    void push(const std::string& cameraKey, const std::string& data, bool isKey, const RecordSink& sink);
    // Empties the buffer and zeroes the vector (what a key record does).
    void reset();

    // Plain bytes waiting for the rest of their record.
    [[nodiscard]] size_t buffered() const;
    // Whether runs are dropped until the next key record (after an overflow).
    [[nodiscard]] bool awaitingKeyRecord() const;

private:
    void resetLocked();
    void cutLocked(const RecordSink& sink);
    // Room for `more` plain bytes behind what waits, moving what waits to
    // the front first when that makes room.
    char* reserveTailLocked(size_t more);

    mutable std::mutex lock;
    // The plain bytes waiting to be cut are m_decryptBuffer[m_waitBegin,
    // m_waitEnd); the buffer's own size is only room, kept from run to run so
    // that a run is deciphered straight behind what waits.
    std::string m_decryptBuffer;                 // guarded by lock
    size_t m_waitBegin = 0;                      // guarded by lock
    size_t m_waitEnd = 0;                        // guarded by lock
    CbcDecryptChain m_chain;                     // guarded by lock
    // The record handed to the sink, its room reused (the sink copies what
    // it keeps).
    std::string m_record;                        // guarded by lock
    bool m_dropUntilKeyRecord = false;           // guarded by lock
};

} // namespace streamintake
