/*
 * Turns H.264 and ADTS streams into a looping clip of timed records and packs those records into
 * encrypted relay payloads for one viewer. LiveClip::make has gst-launch-1.0 write two files, and
 * fromStreams cuts them into pictures and sound frames, merges them by time and builds the header
 * block. LiveStream::due walks that list against the clock, decides which key frames become key
 * records, and hands each record to RelayPacker. The packer holds the state that must stay in
 * order: bytes short of a whole block and the CBC vector, so records have to reach pack in stream
 * order.
 */
#include "tests/support/fakeserver/FakeLiveStream.h"

#include "tests/support/fakeserver/FakeWire.h"
#include "tests/support/MadeFiles.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <random>
#include <sstream>

// POSIX leaves this declaration to the program; runPipeline passes it on so the child gets the
// same environment.
extern char** environ;

namespace fakeserver {

namespace {

// Offsets of the stream header's fields (big-endian on the wire).
constexpr size_t kHeaderSize = 589;
// A minimum, not a fixed size: longer set-up data makes a longer block.
constexpr size_t kHeaderBlockMin = 708;
constexpr size_t kVideoTagAt = 4;
constexpr size_t kWidthAt = 8;
constexpr size_t kHeightAt = 10;
constexpr size_t kAudioTagAt = 12;
constexpr size_t kChannelsAt = 16;
constexpr size_t kSampleRateAt = 17;
constexpr size_t kTimeScaleAt = 21;
constexpr size_t kVideoSetupAt = 23;
constexpr size_t kAudioSetupAt = 25;
// Units per second, which matches the millisecond times the records carry.
constexpr uint16_t kTimeScale = 1000;

// The kind is the first byte of each relay payload, ahead of the camera id.
constexpr uint8_t kKindHeader = 1;
constexpr uint8_t kKindKey = 2;
constexpr uint8_t kKindRun = 3;

// The codec tags as the MOV tables give them, four characters little-endian.
constexpr uint32_t fourCC(char a, char b, char c, char d) {
    // Each char goes through uint8_t first, so a negative one cannot sign-extend over the other
    // bytes.
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kH264Tag = fourCC('a', 'v', 'c', '1');
constexpr uint32_t kAacTag = fourCC('m', 'p', '4', 'a');

constexpr int kAacSamplesPerFrame = 1024;
// The position in this table is the ADTS sampling frequency index, so the order must stay: index 8
// is 16000.
constexpr int kSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                16000, 12000, 11025, 8000,  7350};

void put16(std::string& s, size_t at, uint16_t v) {
    s[at] = static_cast<char>(v >> 8);
    s[at + 1] = static_cast<char>(v & 0xFF);
}

void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    }
}

std::string be32(uint32_t v) {
    std::string s(4, '\0');
    put32(s, 0, v);
    return s;
}

// A file that cannot be opened reads as "", which for the video makes fromStreams return null.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The NAL units of an Annex B stream, each without its start code.
std::vector<std::string> nalUnits(const std::string& stream) {
    std::vector<size_t> starts; // first byte after each start code
    // Writing the bound as i + 3 <= size avoids the unsigned underflow that size - 3 would give on
    // a short stream.
    for (size_t i = 0; i + 3 <= stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            // The skip of 2 plus the loop's own step resumes the search just after the start code.
            starts.push_back(i + 3);
            i += 2;
        }
    }
    std::vector<std::string> units;
    for (size_t n = 0; n < starts.size(); ++n) {
        size_t end = n + 1 < starts.size() ? starts[n + 1] - 3 : stream.size();
        // Stripping zeros loses no data, since an H.264 NAL unit does not end in a zero byte. The
        // lower bound stops two adjacent start codes from running past the unit's start; such a
        // unit comes out empty.
        while (end > starts[n] && stream[end - 1] == 0) { // a 4-byte start code's leading zero
            --end;
        }
        units.push_back(stream.substr(starts[n], end - starts[n]));
    }
    return units;
}

int nalType(const std::string& unit) {
    // The type is the low five bits of the first byte: 0x67 gives 7, a sequence parameter set. An
    // empty unit gives -1, which matches no type tested here.
    return unit.empty() ? -1 : static_cast<unsigned char>(unit[0]) & 0x1F;
}

// The explicit length is needed because the literal begins with a zero byte and would otherwise
// make an empty string.
const std::string kStartCode("\0\0\0\1", 4);

// gst-launch-1.0 run to its end (argument vector, no shell, output to
// /dev/null); true when it exited with 0.
bool runPipeline(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawnp wants writable char pointers, so the arguments are copied. The pointers lead
    // into args, which must stay unchanged until the call returns.
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& arg : args) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    pid_t pid = -1;
    // Searches PATH for the program and returns an error number rather than setting errno; pid is
    // meaningful only when it returns 0.
    const int spawned = posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait, so EINTR tries again; giving up there would leave the child
    // unreaped and its files perhaps half written.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::shared_ptr<const LiveClip> LiveClip::make(const std::string& folder, int seconds, std::string* error) {
    constexpr int kFps = 15;
    constexpr int kWidth = 320;
    constexpr int kHeight = 240;
    constexpr int kRate = 16000;
    const std::string video = folder + "/live.h264";
    const std::string audio = folder + "/live.aac";
    const int frames = seconds * kFps;
    // Rounds up so the sound covers the whole clip: 2 seconds are 32000 samples, 31.25 frames, so
    // 32 are made. fromStreams cuts what lies past the end.
    const int audioFrames = (seconds * kRate + kAacSamplesPerFrame - 1) / kAacSamplesPerFrame;
    // fromStreams relies on some of these options: aud=true writes the delimiters it splits
    // pictures at, and bframes=0 keeps coded order equal to display order, so a picture's time
    // follows from its position.
    const std::vector<std::string> pipeline = {
        "gst-launch-1.0", "-q",
        "videotestsrc", "num-buffers=" + std::to_string(frames), "pattern=ball", "!",
        "video/x-raw,format=I420,width=" + std::to_string(kWidth) + ",height=" + std::to_string(kHeight) +
            ",framerate=" + std::to_string(kFps) + "/1",
        "!", "x264enc", "key-int-max=" + std::to_string(kFps), "bframes=0", "aud=true", "byte-stream=true",
        "speed-preset=ultrafast", "!", "video/x-h264,stream-format=byte-stream,alignment=au", "!",
        "filesink", "location=" + video,
        "audiotestsrc", "num-buffers=" + std::to_string(audioFrames),
        "samplesperbuffer=" + std::to_string(kAacSamplesPerFrame), "wave=sine", "freq=440", "!",
        "audio/x-raw,rate=" + std::to_string(kRate) + ",channels=1", "!", "audioconvert", "!", "avenc_aac", "!",
        "aacparse", "!", "audio/mpeg,stream-format=adts", "!", "filesink", "location=" + audio};
    // The same clip for every start: a test run makes it once (MadeFiles.h).
    if (!tess::test::makeFilesOnce(pipeline, {video, audio}, runPipeline)) {
        if (error != nullptr) {
            *error = "gst-launch-1.0 could not make the clip";
        }
        return nullptr;
    }
    auto clip = fromStreams(readFile(video), readFile(audio), kFps, kWidth, kHeight);
    if (clip == nullptr && error != nullptr) {
        *error = "the clip gst-launch-1.0 made does not parse";
    }
    return clip;
}

std::shared_ptr<const LiveClip> LiveClip::withNoisePictures(const LiveClip& clip, uint32_t seed) {
    // Works on a deep copy, because the source clip may be shared with running streams.
    auto noisy = std::make_shared<LiveClip>(clip);
    std::mt19937 random(seed);
    for (ClipRecord& record : noisy->list) {
        if (record.flags == kVideo || record.flags == kVideoKey) {
            for (char& byte : record.payload) {
                // One draw per byte, and mt19937's sequence is fixed by the C++ standard, so a
                // seed gives the same bytes on each platform.
                byte = static_cast<char>(random() & 0xFF);
            }
        }
    }
    return noisy;
}

std::shared_ptr<const LiveClip> LiveClip::withDamagedSlices(const LiveClip& clip, uint32_t seed) {
    constexpr size_t kKeptSliceBytes = 6; // the NAL header and the slice header's start
    auto damaged = std::make_shared<LiveClip>(clip);
    std::mt19937 random(seed);
    for (ClipRecord& record : damaged->list) {
        if (record.flags != kVideo && record.flags != kVideoKey) {
            continue;
        }
        std::string& bytes = record.payload;
        // Each NAL unit runs from after its start code to the next one.
        std::vector<size_t> starts;
        for (size_t at = 0; at + 3 <= bytes.size(); ++at) {
            if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1) {
                starts.push_back(at + 3);
                at += 2;
            }
        }
        for (size_t n = 0; n < starts.size(); ++n) {
            const size_t begin = starts[n];
            // Unlike nalUnits, this leaves a 4-byte start code's leading zero inside the slice
            // before it. That zero may be overwritten, and the 3-byte code after it still
            // separates the units.
            const size_t end = n + 1 < starts.size() ? starts[n + 1] - 3 : bytes.size();
            const int type = begin < bytes.size() ? (bytes[begin] & 0x1F) : 0;
            // Types 1 and 5 are the slices of ordinary and key pictures. Parameter sets and
            // delimiters stay whole so a decoder can still set itself up, and a slice of 6 bytes
            // or fewer has nothing to damage.
            if ((type != 1 && type != 5) || end <= begin + kKeptSliceBytes) {
                continue;
            }
            for (size_t at = begin + kKeptSliceBytes; at < end; ++at) {
                // No zero bytes: the damage never forms a start code.
                bytes[at] = static_cast<char>(1 + random() % 255);
            }
        }
    }
    return damaged;
}

std::shared_ptr<const LiveClip> LiveClip::fromStreams(const std::string& h264, const std::string& adts,
                                                      int framesPerSecond, int width, int height) {
    // The rate is a divisor below.
    if (framesPerSecond <= 0) {
        return nullptr;
    }
    auto clip = std::make_shared<LiveClip>();
    // Pictures: an access unit starts at each delimiter (type 9) after a
    // slice; what comes before the first slice belongs to its unit.
    std::string sps;
    std::string pps;
    std::vector<ClipRecord> pictures;
    std::string unit;
    bool key = false;
    bool picture = false; // the unit holds a slice
    // Closes the unit gathered so far. Units without a slice are dropped, so trailing parameter
    // sets make no empty picture. The time comes from the picture's index, so rounding does not
    // add up: at 15 a second, pictures 1, 2 and 15 fall at 66, 133 and 1000 ms.
    auto finish = [&] {
        if (picture) {
            ClipRecord record;
            record.flags = key ? kVideoKey : kVideo;
            record.time = static_cast<uint32_t>(pictures.size() * 1000 / framesPerSecond);
            record.payload = unit;
            pictures.push_back(std::move(record));
        }
        unit.clear();
        key = false;
        picture = false;
    };
    for (const std::string& nal : nalUnits(h264)) {
        const int type = nalType(nal);
        // Delimiters are the sole split point, so a stream without them becomes a single picture.
        if (type == 9 && picture) {
            finish();
        }
        picture = picture || (type >= 1 && type <= 5);
        // The first set of each type goes into the set-up data; the sets also stay in the picture
        // they came with.
        if (type == 7 && sps.empty()) {
            sps = nal;
        } else if (type == 8 && pps.empty()) {
            pps = nal;
        }
        key = key || type == 5;
        // Each unit gets a 4-byte start code, whatever length it had in the source.
        unit += kStartCode + nal;
    }
    // No delimiter follows the last picture, so it is closed here.
    finish();
    // Bit 0x02 is set in kVideoKey and clear in kVideo, so this demands that the clip open on a
    // key frame.
    if (sps.empty() || pps.empty() || pictures.empty() || (pictures[0].flags & 0x02) == 0) {
        return nullptr;
    }
    clip->videoExtradata = kStartCode + sps + kStartCode + pps;
    clip->lengthMs = static_cast<uint32_t>(pictures.size() * 1000 / framesPerSecond);

    // Sound: ADTS frames by their own length field, cut at the clip's length.
    std::vector<ClipRecord> sounds;
    int rate = 0;
    int channels = 0;
    // Seven bytes is the shortest ADTS header. A bad frame ends the sound there and keeps the
    // frames already read.
    for (size_t at = 0; at + 7 <= adts.size();) {
        const auto* b = reinterpret_cast<const unsigned char*>(adts.data() + at);
        if (b[0] != 0xFF || (b[1] & 0xF0) != 0xF0) {
            break;
        }
        // A 13-bit length spread over three bytes, header included: b[4] = 0x2E and b[5] = 0x60
        // give 368 + 3 = 371. Rejecting values under 7 also guarantees that the loop advances.
        const size_t frameLength = (size_t(b[3] & 0x03) << 11) | (size_t(b[4]) << 3) | (b[5] >> 5);
        if (frameLength < 7 || at + frameLength > adts.size()) {
            break;
        }
        const int profile = b[2] >> 6;
        const int rateIndex = (b[2] >> 2) & 0x0F;
        const int channelConfig = ((b[2] & 0x01) << 2) | (b[3] >> 6);
        if (rateIndex >= static_cast<int>(std::size(kSampleRates))) {
            break;
        }
        // The first frame sets the rate and channels for the whole clip; later frames are not
        // compared with it.
        if (sounds.empty()) {
            rate = kSampleRates[rateIndex];
            channels = channelConfig;
            // The MPEG-4 AudioSpecificConfig: five bits of object type (the ADTS profile plus
            // one), four of rate index, four of channels. AAC-LC at 16 kHz mono gives 2, 8 and 1,
            // which pack to 0x1408.
            const uint16_t config =
                static_cast<uint16_t>(((profile + 1) << 11) | (rateIndex << 7) | (channelConfig << 3));
            clip->audioExtradata = std::string{static_cast<char>(config >> 8), static_cast<char>(config & 0xFF)};
        }
        ClipRecord record;
        record.flags = kAudio;
        // Counted from the start in 64 bits, so neither rounding nor overflow builds up; at 16 kHz
        // frames are 64 ms apart.
        record.time = static_cast<uint32_t>(uint64_t(sounds.size()) * kAacSamplesPerFrame * 1000 / uint64_t(rate));
        record.payload = adts.substr(at, frameLength);
        at += frameLength;
        // Sound must end inside the loop, or its times would overlap the next pass. In a 2000 ms
        // clip the frame at 1984 stays and the one at 2048 goes.
        if (record.time >= clip->lengthMs) {
            break;
        }
        sounds.push_back(std::move(record));
    }

    // Pictures and sound in time order (a picture first at equal times).
    std::merge(pictures.begin(), pictures.end(), sounds.begin(), sounds.end(), std::back_inserter(clip->list),
               [](const ClipRecord& a, const ClipRecord& b) { return a.time < b.time; });

    std::string& h = clip->header;
    // Zeros first, so a clip without sound keeps a zero audio tag, channel count and rate.
    h.assign(kHeaderSize, '\0');
    h[0] = '\xF1';
    h[2] = '\x02';
    // The tag is a little-endian value written big-endian, so its characters appear reversed on
    // the wire, as "1cva".
    put32(h, kVideoTagAt, kH264Tag);
    put16(h, kWidthAt, static_cast<uint16_t>(width));
    put16(h, kHeightAt, static_cast<uint16_t>(height));
    if (!sounds.empty()) {
        put32(h, kAudioTagAt, kAacTag);
        h[kChannelsAt] = static_cast<char>(channels);
        put32(h, kSampleRateAt, static_cast<uint32_t>(rate));
    }
    put16(h, kTimeScaleAt, kTimeScale);
    // These two sizes tell a reader where the video set-up ends and the sound's begins, since both
    // follow the 589 bytes with nothing between them.
    put16(h, kVideoSetupAt, static_cast<uint16_t>(clip->videoExtradata.size()));
    put16(h, kAudioSetupAt, static_cast<uint16_t>(clip->audioExtradata.size()));
    h += clip->videoExtradata + clip->audioExtradata;
    std::mt19937 random(std::random_device{}());
    // With 40 bytes of video and 2 of sound set-up the block stands at 631, so 77 random bytes
    // follow. They differ for each clip built.
    while (h.size() < kHeaderBlockMin) {
        h += static_cast<char>(random() & 0xFF);
    }
    return clip;
}

RelayPacker::RelayPacker(std::string cameraKey, uint32_t cameraId) : key(std::move(cameraKey)), camera(cameraId) {}

std::string RelayPacker::prefix(uint8_t kind) const {
    // Five clear bytes: kind 3 for camera 7 is 03 00 00 00 07.
    return std::string(1, static_cast<char>(kind)) + be32(camera);
}

std::string RelayPacker::header(const LiveClip& clip) const {
    return prefix(kKindHeader) + clip.headerBlock();
}

std::string RelayPacker::record(uint8_t flags, uint32_t time, const std::string& payload) {
    // A 300-byte key frame at 2000 ms starts 82 00 00 07 D0 00 00 01 2C. The size is what lets a
    // reader tell payload from zero padding.
    return std::string(1, static_cast<char>(flags)) + be32(time) + be32(static_cast<uint32_t>(payload.size())) +
           payload;
}

// The rest of the chain, zero-padded to a whole block; the chain restarts.
std::string RelayPacker::flush() {
    std::string out;
    if (!pending.empty()) {
        // Rounds up to a multiple of 16: 20 bytes become 32, while 32 stay 32.
        pending.resize((pending.size() + 15) / 16 * 16, '\0');
        const std::string cipher = aesCbcBlocks(key, iv, pending, true);
        if (!cipher.empty()) {
            out = prefix(kKindRun) + cipher;
        }
        pending.clear();
    }
    // Done even when nothing was pending, because pack relies on it to start key records and new
    // chains from the zero vector.
    iv.assign(16, '\0');
    return out;
}

std::vector<std::string> RelayPacker::pack(uint8_t flags, uint32_t time, const std::string& payload, bool keyRecord) {
    std::vector<std::string> out;
    const std::string plain = record(flags, time, payload);
    if (keyRecord) {
        // The old chain's rest must go out before the key record, both to keep stream order and to
        // return the vector to zero for it.
        std::string flushed = flush();
        if (!flushed.empty()) {
            out.push_back(std::move(flushed));
        }
        std::string padded = plain;
        padded.resize((padded.size() + 15) / 16 * 16, '\0');
        const std::string cipher = aesCbcBlocks(key, iv, padded, true);
        if (!cipher.empty()) {
            // The time travels in the clear here as well as inside the encrypted record.
            out.push_back(prefix(kKindKey) + be32(time) + cipher);
        }
        // Nothing is pending at this point, so this call just resets the vector.
        flush(); // the records after it start a chain of their own
        return out;
    }
    pending += plain;
    // Up to 15 bytes wait for the next record or flush. With 5 pending, a 100-byte payload and its
    // 9-byte header make 114: 112 go out and 2 stay.
    const size_t whole = pending.size() / 16 * 16;
    if (whole > 0) {
        const std::string cipher = aesCbcBlocks(key, iv, pending.substr(0, whole), true);
        if (!cipher.empty()) {
            out.push_back(prefix(kKindRun) + cipher);
        }
        pending.erase(0, whole);
    }
    return out;
}

LiveStream::LiveStream(std::shared_ptr<const LiveClip> clipToPlay, std::string cameraKey, uint32_t cameraId,
                       Clock::time_point startAt)
    : clip(std::move(clipToPlay)), packer(std::move(cameraKey), cameraId), camera(cameraId), start(startAt) {}

bool LiveStream::isKeyRecord(uint8_t flags, uint32_t time) {
    if ((flags & 0x03) != 0x02) { // a video key frame
        return false;
    }
    const uint32_t second = time / 1000;
    // While keptSecond is 0 each key frame passes; afterwards both tests apply. Key frames at 0,
    // 1000, 2000 and 3000 ms give key records at 0, 1000 and 3000, because 2000 is exactly 1000 ms
    // after the last and the gap must be larger.
    if (keptSecond == 0 || (second != keptSecond && time - keptTime > 1000)) {
        keptTime = time;
        keptSecond = second;
        return true;
    }
    return false;
}

std::vector<std::string> LiveStream::due(Clock::time_point now) {
    std::vector<std::string> out;
    // A zero length must stop here: the record times would not grow from pass to pass, and the
    // loop below might not end.
    if (clip == nullptr || clip->records().empty() || clip->length() == 0) {
        return out;
    }
    // Goes out on the first call even when now is before the start, so the viewer has the header
    // ahead of any record.
    if (!headerSent) {
        out.push_back(packer.header(*clip));
        headerSent = true;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
    // Sends everything that has come due, so a late call catches up in one go.
    for (;;) {
        const ClipRecord& record = clip->records()[next];
        // Time keeps rising across passes: in the fourth pass of a 2000 ms clip, loop is 3 and the
        // record at 66 is due at 6066. The key record choice and the chain therefore carry on over
        // the seam.
        const uint64_t at = loop * clip->length() + record.time;
        // The sign is tested before the cast, which would turn a negative elapsed time into a huge
        // one.
        if (elapsed < 0 || at > static_cast<uint64_t>(elapsed)) {
            break;
        }
        const auto time = static_cast<uint32_t>(at);
        const bool keyRecord = isKeyRecord(record.flags, time);
        for (std::string& payload : packer.pack(record.flags, time, record.payload, keyRecord)) {
            out.push_back(std::move(payload));
        }
        // Counts records handed to the packer, including one whose bytes are still waiting for a
        // whole block.
        ++sent;
        keys += keyRecord ? 1 : 0;
        if (++next == clip->records().size()) {
            next = 0;
            ++loop;
        }
    }
    return out;
}

} // namespace fakeserver
