// Reads a stored ".fm" clip back the way a viewer does: the sealed head
// under the server key, then per second the key unit and the second's
// other records under the camera key, each from a zero vector, cut into
// records. The tests use it to see that what a recording client stored
// decrypts and that its pictures decode.
#pragma once

#include "app/recordings/ClipLayout.h"
#include "tests/support/media/MediaReference.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

namespace hub::test {

struct ClipRead {
    cliplayout::ClipHead head;
    std::vector<std::string> records; // 9-byte header and payload each
    size_t keyUnits = 0;
    std::string why; // what failed
};

inline bool readClipBack(const std::string& bytes, const std::string& serverKey, const std::string& cameraKey,
                         ClipRead* out) {
    if (bytes.size() < cliplayout::kHeadSize) {
        out->why = "shorter than the head: " + std::to_string(bytes.size());
        return false;
    }
    if (cliplayout::readClipHead(bytes.substr(0, cliplayout::kHeadSize), serverKey, out->head) !=
        cliplayout::HeadResult::Ok) {
        out->why = "the head does not read";
        return false;
    }
    const std::string data = bytes.substr(cliplayout::kHeadSize);
    const t_VideoHeader& h = out->head.header;
    const size_t last = cliplayout::lastWalkedSecond(h);
    for (size_t s = 0; s <= last; ++s) {
        if (!cliplayout::secondHasData(h, s)) {
            continue;
        }
        const size_t offset = cliplayout::secondOffset(h, s);
        const size_t key = cliplayout::keySize(h, s);
        size_t end = data.size();
        for (size_t t = s + 1; t <= last; ++t) {
            if (cliplayout::secondHasData(h, t)) {
                end = cliplayout::secondOffset(h, t);
                break;
            }
        }
        if (offset + key > end || end > data.size()) {
            out->why = "second " + std::to_string(s) + " lies past the data";
            return false;
        }
        const std::string keyPlain = cliplayout::decryptUnit(cameraKey, data.data() + offset, key);
        const size_t firstRecord = out->records.size();
        (void)cliplayout::cutRecords(keyPlain, out->records);
        if (out->records.size() == firstRecord || static_cast<uint8_t>(out->records[firstRecord][0]) != 0x82) {
            out->why = "second " + std::to_string(s) + " does not open with a key-frame record";
            return false;
        }
        ++out->keyUnits;
        const size_t rest = (end - offset - key) / cliplayout::kCipherBlock * cliplayout::kCipherBlock;
        if (rest > 0) {
            (void)cliplayout::cutRecords(cliplayout::decryptUnit(cameraKey, data.data() + offset + key, rest),
                                         out->records);
        }
    }
    if (out->keyUnits == 0) {
        out->why = "no second holds a key unit";
        return false;
    }
    return true;
}

// The video payloads (Annex B access units) of the records, in order.
inline std::vector<std::string> videoUnits(const std::vector<std::string>& records) {
    std::vector<std::string> units;
    for (const std::string& r : records) {
        if (r.size() > 9 && (static_cast<uint8_t>(r[0]) & 0x01) == 0) {
            units.push_back(r.substr(9));
        }
    }
    return units;
}

// How many records are ADTS-framed sound.
inline size_t adtsRecords(const std::vector<std::string>& records) {
    size_t n = 0;
    for (const std::string& r : records) {
        n += r.size() > 11 && static_cast<uint8_t>(r[0]) == 0x81 && static_cast<uint8_t>(r[9]) == 0xFF &&
             (static_cast<uint8_t>(r[10]) & 0xF6) == 0xF0;
    }
    return n;
}

// A record's time in ms.
inline uint32_t recordTime(const std::string& record) {
    uint32_t t = 0;
    std::memcpy(&t, record.data() + 1, 4);
    return ntohl(t);
}

} // namespace hub::test
