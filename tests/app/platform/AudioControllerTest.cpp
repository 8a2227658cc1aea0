/*
 * Runs AudioController against two ALSA setups written into a private home before the controller
 * is built. With a card that does not exist, the controller must fall back to a generated tone as
 * microphone and a null speaker; with ALSA's file device, it records from one raw file and plays
 * into another. Recording tests attach a RecordLog, start recording, wait for a count of
 * deliveries and then compare the collected bytes and levels. Playing tests queue packets, start
 * the speaker, wait for the queue to drain and read the file once the controller is destroyed. AAC
 * is checked by decoding it and measuring the tone's frequency, since a lossy codec does not
 * return the same samples.
 */
#include "app/platform/AudioController.h"

#include "app/platform/AlsaInput.h"
#include "app/platform/CAACEncoder.h"
#include "tests/app/platform/AlsaTestConfig.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"
#include "tests/support/media/MediaReference.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cmath>
#include <string>
#include <vector>

namespace {

using tess::test::LogCapture;
// Samples are 16 bits wide, so the 2048-byte buffer holds 1024 of them, which last 128 ms at 8
// kHz.
constexpr size_t kBufferSamples = AudioController::kBufferBytes / 2;
constexpr auto kWaitLimit = std::chrono::seconds(20);

// What the record callbacks received, with waits for a count of calls.
class RecordLog {
public:
    // Both callbacks capture this, so the log has to be declared before the controller and thus be
    // destroyed after it.
    void attach(AudioController& controller) {
        controller.addRecordRawCallback([this](std::string pcm, int level) {
            // The buffer and its level go in under one change, so raw()[i] and levels()[i] belong
            // to the same delivery and a wait on the raw count covers the levels too.
            _log.change([&](Received& log) {
                log.raw.push_back(std::move(pcm));
                log.levels.push_back(level);
            });
        });
        controller.addRecordCallback([this](std::string aac) {
            _log.change([&](Received& log) { log.encoded.push_back(std::move(aac)); });
        });
    }
    bool waitForRaw(size_t count) { return waitForRawWithin(count, kWaitLimit); }
    // Counts everything received since the log was created or cleared, not since this call. A
    // false result for a count of 1 therefore means that nothing at all has arrived so far.
    bool waitForRawWithin(size_t count, std::chrono::milliseconds limit) {
        return _log.waitFor([&](const Received& log) { return log.raw.size() >= count; }, limit);
    }
    bool waitForEncoded(size_t count) {
        return _log.waitFor([&](const Received& log) { return log.encoded.size() >= count; }, kWaitLimit);
    }
    std::vector<std::string> raw() const {
        return _log.read([](const Received& log) { return log.raw; });
    }
    std::vector<int> levels() const {
        return _log.read([](const Received& log) { return log.levels; });
    }
    std::vector<std::string> encoded() const {
        return _log.read([](const Received& log) { return log.encoded; });
    }
    size_t rawCount() const {
        return _log.read([](const Received& log) { return log.raw.size(); });
    }
    void clear() {
        _log.change([](Received& log) { log = Received{}; });
    }

private:
    struct Received {
        std::vector<std::string> raw;
        std::vector<int> levels;
        std::vector<std::string> encoded;
    };
    // The controller's threads append while the test thread waits and reads, so all access goes
    // through Awaited. The getters return copies, which stay unchanged if more deliveries arrive
    // while a test loops over them.
    tess::test::Awaited<Received> _log;
};

std::vector<int16_t> samplesOf(const std::string& bytes) {
    // The size is rounded down to whole samples, so 5 bytes give 2 samples and the odd byte is
    // left out. Copying the bytes avoids reading int16_t through a char pointer that may not be
    // aligned for it.
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Upward zero crossings per second of a run of samples.
double toneFrequency(const std::vector<int16_t>& samples, double rate) {
    // Counting only the step from negative to non-negative gives one crossing per period: 56
    // crossings in 1024 samples at 8000 Hz give 437.5 Hz. One crossing more or less shifts the
    // result by rate / size, here 7.8 Hz, so callers need a run of several buffers for a tolerance
    // of 10 Hz. The run must not be empty, as the count is divided by its size.
    int crossings = 0;
    for (size_t index = 1; index < samples.size(); ++index) {
        if (samples[index - 1] < 0 && samples[index] >= 0) {
            ++crossings;
        }
    }
    return crossings * rate / static_cast<double>(samples.size());
}

// Raw AAC-LC access units decoded apart from the controller, with the
// configuration of an 8 kHz mono LC stream.
std::vector<int16_t> decodeRawAac(const std::vector<std::string>& units) {
    std::vector<int16_t> out;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    static const uint8_t config[] = {0x15, 0x88};
    // Raw access units carry no header, so the decoder has to get the stream's configuration from
    // extradata before it is opened. The block comes from FFmpeg's allocator because
    // avcodec_free_context frees it, and it needs the zeroed padding because FFmpeg's bit readers
    // may read past the end of the data.
    context->extradata = static_cast<uint8_t*>(av_mallocz(sizeof(config) + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(context->extradata, config, sizeof(config));
    context->extradata_size = sizeof(config);
    EXPECT_EQ(avcodec_open2(context, codec, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (const std::string& unit : units) {
        if (unit.empty()) {
            continue;
        }
        EXPECT_EQ(av_new_packet(packet, static_cast<int>(unit.size())), 0);
        std::memcpy(packet->data, unit.data(), unit.size());
        EXPECT_EQ(avcodec_send_packet(context, packet), 0);
        // The decoder keeps its own reference to what it still needs, so the packet can be
        // released here and filled again for the next unit.
        av_packet_unref(packet);
        // Takes out every frame that is ready before the next unit is sent; a non-zero result ends
        // the loop, normally because the decoder wants more input.
        while (avcodec_receive_frame(context, frame) == 0) {
            // FFmpeg's AAC decoder delivers planar float samples, and in a mono stream the first
            // plane is the whole signal.
            const auto* plane = reinterpret_cast<const float*>(frame->extended_data[0]);
            for (int index = 0; index < frame->nb_samples; ++index) {
                // Scales the nominal range of -1 to 1 to 16 bits: 0.25 becomes 8192 after
                // rounding. The tone stays far below full scale, so no clamping is needed.
                out.push_back(static_cast<int16_t>(std::lrint(plane[index] * 32767.0f)));
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return out;
}

// An ADTS header starts with twelve set bits followed by a layer field of zero. The mask 0xF6
// leaves out the MPEG version bit and the checksum bit, so 0xF1 and 0xF9 both pass while 0xFB,
// which has a layer bit set, does not. The casts matter because a signed char would never compare
// equal to 0xFF.
bool startsWithAdtsSync(const std::string& unit) {
    return unit.size() >= 2 && static_cast<uint8_t>(unit[0]) == 0xFF &&
           (static_cast<uint8_t>(unit[1]) & 0xF6) == 0xF0;
}

// Tests on this fixture need no sound hardware. The configuration is in place before a test body
// builds its controller, which matters because the choice of speaker can already be seen right
// after construction.
class AudioControllerToneTest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_TRUE(tess::test::useMissingAlsaDevice(home)); }
};

struct ModeCase {
    int mode;
    // Whether each encoded unit is expected to begin with an ADTS header or to be a bare access
    // unit.
    bool adts;
};

class AudioControllerModeTest : public AudioControllerToneTest,
                                public ::testing::WithParamInterface<ModeCase> {};

// Checks one recording run twice: the PCM sample by sample, and the AAC by its framing and by the
// frequency it decodes to.
TEST_P(AudioControllerModeTest, RecordsTheToneMicrophoneAsPcmWithItsLevelAndAsAacOfTheMode) {
    const ModeCase mode = GetParam();
    RecordLog log; // outlives the controller, whose threads call it
    AudioController controller(mode.mode);
    EXPECT_TRUE(controller.usesNullSpeaker());
    log.attach(controller);
    controller.startRecord();
    EXPECT_TRUE(controller.usesToneMicrophone());
    ASSERT_TRUE(log.waitForRaw(6));
    // Raw and encoded data arrive through separate callbacks, so each is waited for on its own.
    // Encoded deliveries may be empty while the encoder fills up, and six of them leave room for
    // the four real units required below.
    ASSERT_TRUE(log.waitForEncoded(6));
    controller.stopRecord();

    // 2048-byte buffers of the tone, one after another, at a quarter of
    // full scale: a peak of -12 dB.
    const std::vector<std::string> raw = log.raw();
    std::vector<int16_t> recorded;
    for (const std::string& buffer : raw) {
        ASSERT_EQ(buffer.size(), static_cast<size_t>(AudioController::kBufferBytes));
        const std::vector<int16_t> samples = samplesOf(buffer);
        recorded.insert(recorded.end(), samples.begin(), samples.end());
    }
    // The index runs on across buffer borders, so a lost, repeated or reordered buffer fails here:
    // the first sample of the second buffer must be tone sample 1024.
    for (size_t index = 0; index < recorded.size(); ++index) {
        ASSERT_EQ(recorded[index], ToneSource::toneSample(index, AudioController::kSampleRate))
            << "sample " << index;
    }
    // A quarter of full scale is -12.04 dB, and the level drops the fraction.
    for (int level : log.levels()) {
        EXPECT_EQ(level, -12);
    }

    // One AAC unit per buffer after the encoder's first frames, framed as
    // the mode asks, decoding back to the tone.
    const std::vector<std::string> encoded = log.encoded();
    std::vector<std::string> units;
    std::string adtsStream;
    for (const std::string& unit : encoded) {
        if (unit.empty()) {
            continue;
        }
        EXPECT_EQ(startsWithAdtsSync(unit), mode.adts);
        if (mode.adts) {
            // The ADTS frame length is a 13-bit number spread over three bytes: the low two bits
            // of byte 3, all of byte 4 and the top three bits of byte 5. For a 203-byte frame
            // these are 0, 25 and 3, and 25 * 8 + 3 gives 203. The length includes the header, so
            // it must equal the size of the whole unit.
            const size_t frameBytes = ((static_cast<uint8_t>(unit[3]) & 0x3u) << 11) |
                                      (static_cast<uint8_t>(unit[4]) << 3) |
                                      (static_cast<uint8_t>(unit[5]) >> 5);
            EXPECT_EQ(frameBytes, unit.size()) << "one ADTS frame per buffer";
        }
        units.push_back(unit);
        adtsStream += unit;
    }
    ASSERT_GE(units.size(), 4u);
    std::vector<int16_t> decoded;
    // ADTS frames describe themselves, so joined together they form a playable file, and the
    // decoder's rate and channel count test the headers as well. Bare units have to be decoded
    // with a configuration supplied from outside.
    if (mode.adts) {
        const std::string path = home.file("talk.aac");
        ASSERT_TRUE(tess::test::writeFile(path, adtsStream));
        tess::test::media::AudioDecode sound;
        ASSERT_TRUE(tess::test::media::decodeAudio(path, &sound));
        EXPECT_EQ(sound.sampleRate, AudioController::kSampleRate);
        EXPECT_EQ(sound.channels, 1);
        decoded = sound.samples;
    } else {
        decoded = decodeRawAac(units);
    }
    ASSERT_GE(decoded.size(), 3 * kBufferSamples);
    // The first 1024 decoded samples are left out because the codec's start-up distorts them. At
    // least 2048 remain, where one miscounted crossing is worth 3.9 Hz, well inside the tolerance.
    const std::vector<int16_t> settled(decoded.begin() + kBufferSamples, decoded.end());
    EXPECT_NEAR(toneFrequency(settled, AudioController::kSampleRate), ToneSource::kFrequencyHz, 10.0);
}

// The mode number becomes part of the test name. GoogleTest wants these names unique and
// alphanumeric, so the modes listed must be distinct and not negative.
INSTANTIATE_TEST_SUITE_P(Modes, AudioControllerModeTest,
                         ::testing::Values(ModeCase{AudioController::kModeTalkBack, true},
                                           ModeCase{AudioController::kModeAlarm, false},
                                           ModeCase{AudioController::kModeCameraMode, false}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

TEST_F(AudioControllerToneTest, MutesTheMicrophoneWhileTalkBackIsSetOrQueued) {
    RecordLog log; // outlives the controller, whose threads call it
    AudioController controller(AudioController::kModeCameraMode);
    log.attach(controller);

    // Status 1: nothing is delivered. Silence is not an event, so the test
    // gives the tone microphone five buffer durations to break it.
    const auto fiveBuffers = std::chrono::milliseconds(5 * 128);
    controller.setCurStatus(1);
    controller.startRecord();
    // At 128 ms a buffer, an unmuted microphone would have delivered several buffers within these
    // 640 ms.
    EXPECT_FALSE(log.waitForRawWithin(1, fiveBuffers));
    controller.stopRecord();

    // A packet queued for the (stopped) speaker mutes it too.
    controller.setCurStatus(2);
    // The speaker has not been started, so nothing takes this packet and it stays queued through
    // the next recording. The status is no longer 1, which leaves the queue as the only reason for
    // silence.
    controller.pushAudioData(std::string(100, '\0'), false);
    // The size counts packets, not bytes: 100 bytes in one packet give 1.
    EXPECT_EQ(controller.getAudioDataSize(), 1);
    controller.startRecord();
    EXPECT_FALSE(log.waitForRawWithin(1, fiveBuffers));
    controller.stopRecord();

    // Once the queue is empty and the status is not 1, the next buffer goes
    // out again.
    controller.cleanAudioData();
    EXPECT_EQ(controller.getAudioDataSize(), 0);
    controller.startRecord();
    EXPECT_TRUE(log.waitForRaw(2));
    controller.stopRecord();
}

// The limits are inclusive and depend on the kind: 8192 bytes for AAC and 2048, one playing
// buffer, for PCM. Each kind is exceeded twice, so that a second log line would show up, and an
// empty packet is accepted.
TEST_F(AudioControllerToneTest, RefusesPacketsLongerThanItsRecordsAndLogsEachKindOnce) {
    LogCapture capture;
    AudioController controller(AudioController::kModeCameraMode);
    struct Case {
        size_t bytes;
        bool aac;
        bool queued;
    };
    const Case cases[] = {
        {8192, true, true},  {8193, true, false},  {8193, true, false},
        {2048, false, true}, {2049, false, false}, {4000, false, false},
        {0, false, true},
    };
    // The speaker never runs here, so the queue only grows and its size must follow this running
    // count: 1, 1, 1, 2, 2, 2, 3.
    int expected = 0;
    for (const Case& c : cases) {
        controller.pushAudioData(std::string(c.bytes, '\x7f'), c.aac);
        expected += c.queued ? 1 : 0;
        EXPECT_EQ(controller.getAudioDataSize(), expected) << c.bytes << (c.aac ? " AAC" : " PCM");
    }
    int longPacketLines = 0;
    int longPcmLines = 0;
    for (const std::string& line : capture.lines()) {
        // Neither search text occurs within the other message, so a line adds to one counter at
        // most.
        longPacketLines += line.find("dropped a packet of") != std::string::npos;
        longPcmLines += line.find("dropped a PCM packet of") != std::string::npos;
    }
    EXPECT_EQ(longPacketLines, 1);
    EXPECT_EQ(longPcmLines, 1);
}

TEST_F(AudioControllerToneTest, RestartOfANeverStartedControllerLeavesBothQueuesRunning) {
    RecordLog log; // outlives the controller, whose threads call it
    AudioController controller(AudioController::kModeCameraMode);
    log.attach(controller);
    controller.pushAudioData(std::string(10, '\0'), false);
    controller.restart();
    EXPECT_EQ(controller.getAudioDataSize(), 0) << "received packets are dropped";
    // A queued packet mutes the microphone, so these deliveries also depend on restart having
    // emptied the queue.
    EXPECT_TRUE(log.waitForRaw(2)) << "the microphone runs";
    // The speaker runs: a packet pushed now is taken by the output.
    controller.pushAudioData(std::string(64, '\0'), false);
    EXPECT_TRUE(tess::test::waitUntil([&] { return controller.getAudioDataSize() == 0; }, kWaitLimit))
        << controller.getAudioDataSize() << " bytes still queued";
}

// Gives a test a microphone and a speaker backed by files in its home. useDevice has to come
// before the controller is built, pushTail after the packets under test, and played() last.
class AudioControllerFileTest : public tess::test::TempHomeTest {
protected:
    std::string inPath() const { return home.file("microphone.raw"); }
    std::string outPath() const { return home.file("speaker.raw"); }
    void useDevice(const std::vector<int16_t>& microphone) {
        ASSERT_TRUE(tess::test::writeSamples(inPath(), microphone));
        ASSERT_TRUE(tess::test::useAlsaFileDevice(home, inPath(), outPath()));
    }
    // The file device plays as fast as it is fed, so a test marks the end
    // of what it checks with three silent packets: once the last of them
    // has been taken, every packet queued before them has played.
    void pushTail(AudioController& controller) {
        for (int index = 0; index < 3; ++index) {
            controller.pushAudioData(std::string(AudioController::kBufferBytes, '\0'), false);
        }
    }
    // An empty queue shows that the output has taken the packets, not that their samples have
    // reached the file.
    static bool waitForQueueEmpty(AudioController& controller) {
        return tess::test::waitUntil([&] { return controller.getAudioDataSize() == 0; }, kWaitLimit,
                                     nullptr, std::chrono::milliseconds(1));
    }
    // What the speaker wrote; read once the controller is gone, since the
    // file device writes its last period out only when it closes.
    std::vector<int16_t> played() const { return tess::test::readSamples(outPath()); }
    static bool contains(const std::vector<int16_t>& haystack, const std::vector<int16_t>& needle,
                         size_t from = 0) {
        // Looks for the needle as one unbroken run. The start is clamped to the size, so an offset
        // beyond the end searches an empty range instead of forming an invalid iterator.
        return std::search(haystack.begin() + static_cast<std::ptrdiff_t>(std::min(from, haystack.size())),
                           haystack.end(), needle.begin(), needle.end()) != haystack.end();
    }
};

TEST_F(AudioControllerFileTest, DeliversWhatTheCaptureDeviceRecordsWithItsTruncatedPeakLevel) {
    // Three buffers: a peak of 240 (-42.7 dB), of 16384 (-6.02 dB), and a
    // ramp whose peak is full scale (0 dB).
    std::vector<int16_t> microphone(3 * kBufferSamples, 0);
    // A single loud sample among zeros tells a peak level from an average, which would be close to
    // silence.
    microphone[100] = 240;
    // The peak is negative, so the level has to be taken from the magnitude.
    microphone[kBufferSamples + 7] = -16384;
    for (size_t index = 0; index < kBufferSamples; ++index) {
        // Steps of 64 over 1024 samples run from -32768 to 32704 without wrapping. The first value
        // is the edge case, as its magnitude does not fit into an int16_t.
        microphone[2 * kBufferSamples + index] = static_cast<int16_t>(-32768 + 64 * static_cast<int>(index));
    }
    useDevice(microphone);
    RecordLog log; // outlives the controller, whose threads call it
    AudioController controller(AudioController::kModeCameraMode);
    EXPECT_FALSE(controller.usesNullSpeaker());
    log.attach(controller);
    controller.startRecord();
    EXPECT_FALSE(controller.usesToneMicrophone());
    ASSERT_TRUE(log.waitForRaw(3));
    controller.stopRecord();

    const std::vector<std::string> raw = log.raw();
    std::string recorded;
    // Recording goes on until stopRecord, so the log may hold more than three buffers; only the
    // first three carry the prepared samples.
    for (size_t index = 0; index < 3; ++index) {
        recorded += raw[index];
    }
    EXPECT_EQ(samplesOf(recorded), microphone);
    const std::vector<int> levels = log.levels();
    EXPECT_EQ(levels[0], -42);
    EXPECT_EQ(levels[1], -6);
    EXPECT_EQ(levels[2], 0);
}

TEST_F(AudioControllerFileTest, PlaysThreeSilentBuffersThenEachPacketAsOneBuffer) {
    useDevice({});
    LogCapture capture;
    auto controller = std::make_unique<AudioController>(AudioController::kModeAlarm);
    std::vector<int16_t> siren(kBufferSamples);
    for (size_t index = 0; index < siren.size(); ++index) {
        // The values rise from 1000 to 2023 without repeating, so a shift by even one sample fails
        // the comparison.
        siren[index] = static_cast<int16_t>(1000 + index);
    }
    const std::vector<int16_t> shortChunk(300, -777);
    controller->pushAudioData(std::string(reinterpret_cast<const char*>(siren.data()), 2048), false);
    controller->pushAudioData(std::string(reinterpret_cast<const char*>(shortChunk.data()), 600), false);
    controller->pushAudioData(std::string(), false); // silence of the buffer's length
    pushTail(*controller);
    controller->startPlay();
    // If the second call primed the output again, the siren would no longer begin at sample 3072.
    controller->startPlay(); // once only
    ASSERT_TRUE(waitForQueueEmpty(*controller));
    controller->stopPlay();
    EXPECT_EQ(controller->getAudioDataSize(), 0);
    controller.reset();
    // A controller that only played never opened the microphone.
    for (const std::string& line : capture.lines()) {
        EXPECT_EQ(line.rfind("AudioInput: recording", 0), std::string::npos) << line;
    }
    // Three primed buffers of silence, the siren chunk, the short chunk,
    // then a buffer of silence: what has surely played once the last tail
    // packet was taken.
    const size_t expected = 3 * kBufferSamples + siren.size() + shortChunk.size() + kBufferSamples;
    // With 1024-sample buffers the siren takes samples 3072 to 4095, the short chunk 4096 to 4395
    // and the empty packet's silence 4396 to 5419, 5420 in all. The short chunk is thus played at
    // its own length and not padded to a full buffer. The call needs this-> because the local
    // variable hides the method.
    const std::vector<int16_t> played = this->played();
    ASSERT_GE(played.size(), expected);
    for (size_t index = 0; index < 3 * kBufferSamples; ++index) {
        ASSERT_EQ(played[index], 0) << index;
    }
    EXPECT_EQ(std::vector<int16_t>(played.begin() + 3 * kBufferSamples,
                                   played.begin() + 4 * kBufferSamples),
              siren);
    EXPECT_EQ(std::vector<int16_t>(played.begin() + 4 * kBufferSamples,
                                   played.begin() + 4 * kBufferSamples + shortChunk.size()),
              shortChunk);
    for (size_t index = 4 * kBufferSamples + shortChunk.size(); index < expected; ++index) {
        ASSERT_EQ(played[index], 0) << index;
    }
}

TEST_F(AudioControllerFileTest, PlaysTalkBackAacAsDecodedBuffersAndBadFramesAsSilence) {
    useDevice({});
    // ADTS frames of a 440 Hz tone, made by a mode-1 encoder.
    CAACEncoder encoder;
    ASSERT_EQ(encoder.openEncoder(8000, 1, true), 0);
    std::vector<std::string> frames;
    // The encoder may return no bytes for its first blocks, so the loop counts finished frames,
    // and the cap of 40 blocks ends it if too few appear. The sample index runs on from block to
    // block to keep the tone free of jumps.
    for (uint64_t block = 0; frames.size() < 6 && block < 40; ++block) {
        std::vector<int16_t> pcm(kBufferSamples);
        for (size_t index = 0; index < pcm.size(); ++index) {
            pcm[index] = ToneSource::toneSample(block * kBufferSamples + index, 8000);
        }
        uint8_t* out = nullptr;
        int bytes = 0;
        ASSERT_EQ(encoder.applyEncoder(pcm.data(), static_cast<int>(pcm.size()), &out, &bytes), 0);
        if (bytes > 0) {
            frames.emplace_back(reinterpret_cast<const char*>(out), static_cast<size_t>(bytes));
        }
    }
    ASSERT_EQ(frames.size(), 6u);

    auto controller = std::make_unique<AudioController>(AudioController::kModeCameraMode);
    controller->pushAudioData(std::string(200, '\x55'), true); // not ADTS: silence
    for (const std::string& frame : frames) {
        controller->pushAudioData(frame, true);
    }
    pushTail(*controller);
    controller->startPlay();
    ASSERT_TRUE(waitForQueueEmpty(*controller));
    controller.reset();
    // Three primed buffers and seven packets, one bad and six good, make ten buffers or 10240
    // samples.
    const size_t expected = (3 + 7) * kBufferSamples;
    const std::vector<int16_t> played = this->played();
    ASSERT_GE(played.size(), expected);
    // The fourth silent buffer is the bad packet: it keeps its place in time instead of being
    // skipped.
    for (size_t index = 0; index < 4 * kBufferSamples; ++index) {
        ASSERT_EQ(played[index], 0) << index;
    }
    // Buffers 4 and 5 hold the first two AAC frames, where the codec is still settling, so only
    // the last four buffers are measured.
    const std::vector<int16_t> tone(played.begin() + 6 * kBufferSamples, played.begin() + expected);
    EXPECT_NEAR(toneFrequency(tone, 8000), ToneSource::kFrequencyHz, 10.0);
    int peak = 0;
    for (int16_t sample : tone) {
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    // AAC is lossy and changes the peak a little, hence the margin of a fifth.
    EXPECT_NEAR(peak, ToneSource::kAmplitude, ToneSource::kAmplitude * 0.2);
}

TEST_F(AudioControllerFileTest, PauseAndStopLetANewStartPlayOn) {
    useDevice({});
    auto controller = std::make_unique<AudioController>(AudioController::kModeAlarm);
    controller->stopRecord(); // not running: nothing happens
    controller->stopPlay();
    // The two chunks hold different constants, neither of them zero, so each can be told from the
    // other and from silence in the output.
    const std::vector<int16_t> paused(kBufferSamples, 1234);
    const std::vector<int16_t> stopped(kBufferSamples, -999);
    auto bytesOf = [](const std::vector<int16_t>& samples) {
        return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
    };
    controller->startPlay();
    controller->pausePlay();
    controller->pushAudioData(bytesOf(paused), false);
    pushTail(*controller);
    // The same call that starts playing also ends a pause, and the packets queued meanwhile must
    // still be there.
    controller->startPlay(); // resumes
    ASSERT_TRUE(waitForQueueEmpty(*controller));
    controller->stopPlay();
    // Stopped: the buffers it held are dropped, and a new start plays the
    // next packet after them.
    controller->pushAudioData(bytesOf(stopped), false);
    pushTail(*controller);
    controller->startPlay();
    ASSERT_TRUE(waitForQueueEmpty(*controller));
    controller->stopPlay();
    controller.reset();
    const std::vector<int16_t> played = this->played();
    const auto pausedAt = std::search(played.begin(), played.end(), paused.begin(), paused.end());
    ASSERT_NE(pausedAt, played.end()) << "the chunk pushed while paused plays after the resume";
    // The search begins where the first chunk was found, so the second one has to come later in
    // the same file and the order is checked too.
    EXPECT_TRUE(contains(played, stopped, static_cast<size_t>(pausedAt - played.begin())))
        << "and the one pushed after the stop plays after the next start";
}

} // namespace
