// A camera's live stream as the fake back end relays it to a viewer: a
// short clip made by gst-launch-1.0 (H.264 and AAC), cut into the stream's
// packet records and sent, looping, in real time as the command-84 relay
// records a camera's relay client writes:
//
//   kind 1: the stream header block (the 589-byte header, the two codec
//           set-up blocks, random fill up to 708 bytes), in the clear;
//   kind 2: a key record: one packet record encrypted alone under the
//           camera key from the zero vector, zero-padded, after its time;
//   kind 3: the continuous stream between two key records: one CBC chain
//           from the zero vector, sent in whole 16-byte blocks as records
//           come, its rest flushed zero-padded before the next key record.
//
// A packet record is the 9-byte header (flags, time in ms and payload size,
// both big-endian) and the payload. Flags 0x82 a video key frame, 0x80 any
// other picture, 0x81 sound; video payloads are Annex B access units, sound
// payloads whole ADTS frames. A key frame becomes a key record when it
// falls in another second than the last key record and more than 1000 ms
// after it (the first always), as the camera's sender decides.
//
// Written apart from the client's intake (OpenSSL called directly), so
// the two check each other. The clip is shared read-only; a LiveStream
// belongs to the thread that drives it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fakeserver {

struct ClipRecord {
    uint8_t flags = 0;
    uint32_t time = 0; // ms from the clip's start
    std::string payload;
};

class LiveClip {
public:
    // Packet flags.
    static constexpr uint8_t kVideo = 0x80;
    static constexpr uint8_t kVideoKey = 0x82;
    static constexpr uint8_t kAudio = 0x81;

    // Makes a clip of `seconds` seconds (15 pictures a second of 320 x 240,
    // a key frame each second; 16 kHz mono AAC) with gst-launch-1.0 in the
    // folder, and reads it. Null, with the reason in *error, when
    // gst-launch-1.0 fails or its output does not parse.
    static std::shared_ptr<const LiveClip> make(const std::string& folder, int seconds, std::string* error);
    // Reads an Annex B H.264 stream (access units split at their
    // delimiters) and an ADTS stream (either may be "" for none), played at
    // `framesPerSecond`; null when the video has no parameter sets or key frame.
    static std::shared_ptr<const LiveClip> fromStreams(const std::string& h264, const std::string& adts,
                                                       int framesPerSecond, int width, int height);
    // The clip with every picture's payload replaced by as many random
    // bytes (the same for a seed): the header, the times, the key flags and
    // the sound stay, no picture decodes.
    static std::shared_ptr<const LiveClip> withNoisePictures(const LiveClip& clip, uint32_t seed);
    // A copy whose slices keep their start codes, NAL headers and the first
    // bytes of their slice headers, and carry random bytes after them (the
    // same for a seed): a decoder takes every picture for one and decodes
    // nothing but damage from it.
    static std::shared_ptr<const LiveClip> withDamagedSlices(const LiveClip& clip, uint32_t seed);

    // The header block: header, video then sound set-up data, fill to 708.
    const std::string& headerBlock() const { return header; }
    // The records in time order, sound and pictures interleaved.
    const std::vector<ClipRecord>& records() const { return list; }
    // One pass of the loop.
    uint32_t length() const { return lengthMs; }
    // The set-up data: the parameter sets with 4-byte start codes; the
    // sound's two-byte configuration.
    const std::string& videoSetup() const { return videoExtradata; }
    const std::string& audioSetup() const { return audioExtradata; }

private:
    std::string header;
    std::string videoExtradata;
    std::string audioExtradata;
    std::vector<ClipRecord> list;
    uint32_t lengthMs = 0;
};

// The sender's packing of one stream under the camera key (16, 24 or 32
// bytes), turned into relay record payloads for one camera.
class RelayPacker {
public:
    RelayPacker(std::string cameraKey, uint32_t cameraId);
    // The kind-1 payload.
    std::string header(const LiveClip& clip) const;
    // The payloads one record makes: for a key record the flush of the
    // chain (kind 3, when bytes were pending) and the kind-2 record; for
    // any other record the kind-3 blocks it completes (maybe none).
    std::vector<std::string> pack(uint8_t flags, uint32_t time, const std::string& payload, bool keyRecord);

    // One record in the clear, as the packing sees it.
    static std::string record(uint8_t flags, uint32_t time, const std::string& payload);

private:
    std::string prefix(uint8_t kind) const;
    std::string flush();

    std::string key;
    uint32_t camera;
    std::string pending;
    std::string iv = std::string(16, '\0');
};

// One viewer's live stream of one camera: the clip from its start, looping,
// each record due at its time after the start.
class LiveStream {
public:
    using Clock = std::chrono::steady_clock;
    LiveStream(std::shared_ptr<const LiveClip> clip, std::string cameraKey, uint32_t cameraId, Clock::time_point start);
    // The header payload, then at each call the payloads due by `now`.
    std::vector<std::string> due(Clock::time_point now);
    uint32_t cameraId() const { return camera; }
    // Records packed so far, and key records among them.
    size_t recordsSent() const { return sent; }
    size_t keyRecordsSent() const { return keys; }

private:
    bool isKeyRecord(uint8_t flags, uint32_t time);

    std::shared_ptr<const LiveClip> clip;
    RelayPacker packer;
    uint32_t camera;
    Clock::time_point start;
    bool headerSent = false;
    size_t next = 0;
    uint64_t loop = 0;
    uint32_t keptTime = 0;
    uint32_t keptSecond = 0;
    size_t sent = 0;
    size_t keys = 0;
};

} // namespace fakeserver
