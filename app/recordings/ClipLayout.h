// The stored clip file: its 708-byte head and its media units, read and
// written. The recorded-video sources read clips with it; the hub's
// recording store writes them with it.
//
// Layout. Bytes 0-3 are the first four bytes of the t_VideoHeader in plain.
// Bytes 4-707 are AES-CBC under the account's server key from a zero vector;
// their plain text is header bytes 4-588, the video extradata, the audio
// extradata, then filler. The data area starts at byte 708. Every second of
// the clip is stored as two units, each AES-CBC under the camera key from a
// zero vector: its key-frame record (padded to whole blocks; its size is the
// key table's entry) and then the second's other records back to back. A
// unit's plain text is a run of packet records followed by filler.
//
// The header (StreamRecords.h) is big-endian in the file and in host order
// once read. Its 140 index entries are two 70-slot tables: entries 0-69
// give where each second's first record begins, counted from byte 708 (0
// after second 0: no data), entries 70-139 the size of its key unit (0: none).
//
// Clip bytes come from outside: every reader here checks lengths against
// what it was given and fails with a code, never past its input. The
// zero-vector cipher is the file format's and is used for nothing else.
// Free of state; any thread.
#pragma once

#include "app/video/StreamRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cliplayout {

constexpr size_t kHeadSize = 708;          // header area; the data area starts here
constexpr size_t kPlainLeadSize = 4;       // header bytes stored in plain
constexpr size_t kSealedHeadSize = kHeadSize - kPlainLeadSize; // 704
constexpr size_t kSecondSlots = kVideoHeaderSecondSlots; // slots of each per-second table
constexpr size_t kLastSlot = kSecondSlots - 1;
constexpr uint16_t kMaxLength = 70;        // most seconds a clip header may claim
constexpr size_t kCipherBlock = 16;
constexpr uint8_t kRecordMark = 0x80;      // set on the flags of every stored record
// A record is cut while its 9-byte header is left in its unit and its
// payload fits in what follows; zero filler (no mark bit) ends the unit.
// A record with a payload of a few bytes, or none, at a unit's end is the
// writer's and is kept.
constexpr size_t kMinRecordRun = kVideoPacketHeaderSize;
// Extradata that fits behind the header inside the sealed head.
constexpr size_t kMaxExtradataBytes = kSealedHeadSize - (kVideoHeaderSize - kPlainLeadSize); // 119

enum class HeadResult {
    Ok,
    Short,          // fewer than 708 bytes
    Undecryptable,  // the server key was refused
    BadTimeBase,    // time base 0
    BadLength,      // more than 70 seconds
    ShortExtradata, // the extradata lengths pass the head (header still given)
};

struct ClipHead {
    t_VideoHeader header{}; // host order
    std::string videoExtradata;
    std::string audioExtradata;
};

// The header from its 589 wire bytes (big-endian), in host order; the
// caller gives at least kVideoHeaderSize bytes.
t_VideoHeader headerFromWire(const unsigned char* bytes);
// The 589 wire bytes of a header held in host order.
std::string headerToWire(const t_VideoHeader& header);

// Reads a head. On Ok and on ShortExtradata the header is in `out`; the
// extradata only on Ok. `plain`, when given, receives the deciphered head
// (for the log) whenever the key was taken.
[[nodiscard]] HeadResult readClipHead(const std::string& head, const std::string& serverKey, ClipHead& out,
                                      std::string* plain = nullptr);

// Second s's offset from the data area and its key unit's size; 0 for a
// slot beyond the tables.
inline uint32_t secondOffset(const t_VideoHeader& header, size_t second) {
    return second < kSecondSlots ? header.key_offset[second] : 0;
}
inline uint32_t keySize(const t_VideoHeader& header, size_t second) {
    return second < kSecondSlots ? header.key_size[second] : 0;
}
// A second carries data when it has a key unit and (after second 0) an offset.
inline bool secondHasData(const t_VideoHeader& header, size_t second) {
    return second < kSecondSlots && keySize(header, second) != 0 &&
           (second == 0 || secondOffset(header, second) != 0);
}
// The last table slot a walk of the header's seconds may read: its length,
// but never beyond slot 69.
inline size_t lastWalkedSecond(const t_VideoHeader& header) {
    return header.length < kLastSlot ? header.length : kLastSlot;
}

// One unit deciphered under the camera key from a zero vector: whole blocks
// only, nothing unpadded; "" when the key is refused or n is under a block.
std::string decryptUnit(const std::string& cameraKey, const char* bytes, size_t n);
// The same into the front of a kept buffer, which grows when too short and
// is reused as it stands; *length receives the plain text's size. False
// (and 0) when the key is refused or n is under a block.
[[nodiscard]] bool decryptUnitInto(const std::string& cameraKey, const char* bytes, size_t n, std::string& plain,
                                   size_t* length);

// Appends every whole record at the front of a unit's plain text to
// `records`, each record's 9 header bytes and payload unchanged. Cutting
// stops at filler (no mark bit), at a run shorter than kMinRecordRun, or
// at a record longer than what is left; the result says which.
enum class CutEnd { Filler, Overrun };
CutEnd cutRecords(const std::string& plain, std::vector<std::string>& records);
// The same cut without copying: where each whole record (its 9 header bytes
// and payload) lies in the n bytes of plain text, appended to `spans`.
struct RecordSpan {
    size_t offset;
    size_t size;
};
CutEnd cutRecordSpans(const char* plain, size_t n, std::vector<RecordSpan>& spans);

// A clip's name in a store folder: one path component, never "", "." or
// "..", no NUL. Names from outside are used only when they pass.
bool isPlainFileName(const std::string& name);

// ----- Writing --------------------------------------------------------------

// A record: flags, time and size big-endian, then the payload.
std::string buildRecord(uint8_t flags, uint32_t time, const std::string& payload);
// The 708-byte head of a header in host order and its extradata, the rest
// of the head filled with pseudo-random bytes; "" when the extradata does
// not fit (more than kMaxExtradataBytes together) or the key is refused.
// The extradata lengths are written from the strings.
std::string encodeClipHead(const t_VideoHeader& header, const std::string& videoExtradata,
                           const std::string& audioExtradata, const std::string& serverKey);
// The head a writer closes a clip with: as encodeClipHead, but extradata
// past kMaxExtradataBytes is cut (video first, then audio) and the header's
// extradata lengths are those of what was kept, so the head is always 708
// bytes and reads back whole. cut, when given, receives the bytes dropped.
// "" only when the key is refused.
std::string sealClipHead(const t_VideoHeader& header, const std::string& videoExtradata,
                         const std::string& audioExtradata, const std::string& serverKey,
                         size_t* cut = nullptr);
// One unit: the plain text zero-filled to whole blocks and enciphered from a
// zero vector; "" when the key is refused or the text is empty.
std::string encryptUnit(const std::string& cameraKey, const std::string& plain);

} // namespace cliplayout
