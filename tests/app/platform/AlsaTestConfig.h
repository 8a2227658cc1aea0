// ALSA configurations for sound tests, written as the .asoundrc of a test's
// private home, and a pull callback that records what the output asks.
//
// ALSA keeps its configuration once read; each helper drops it so that the
// next device opened reads the file just written.
#pragma once

#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace tess::test {

// The default device plays raw S16 into rawPath and, where inPath is
// given, records the raw S16 of inPath (silence once it has been read),
// over ALSA's null device. The null device keeps no pace: the file grows as
// fast as the player feeds it, so a test stops playing once it has what it
// checks.
inline bool useAlsaFileDevice(const TempHome& home, const std::string& inPath,
                              const std::string& rawPath) {
    std::string config = "pcm.!default {\n"
                         "  type file\n"
                         "  slave.pcm \"null\"\n"
                         "  file \"" + rawPath + "\"\n";
    if (!inPath.empty()) {
        config += "  infile \"" + inPath + "\"\n";
    }
    config += "  format \"raw\"\n}\n";
    const bool written = writeFile(home.file(".asoundrc"), config);
    snd_config_update_free_global();
    return written;
}

// The default device writes raw S16 into rawPath, over ALSA's null device.
inline bool useAlsaFileSink(const TempHome& home, const std::string& rawPath) {
    return useAlsaFileDevice(home, "", rawPath);
}

inline bool writeSamples(const std::string& path, const std::vector<int16_t>& samples) {
    std::string bytes(samples.size() * sizeof(int16_t), '\0');
    if (!samples.empty()) {
        std::memcpy(bytes.data(), samples.data(), bytes.size());
    }
    return writeFile(path, bytes);
}

// The default device names a card that does not exist, so nothing opens.
inline bool useMissingAlsaDevice(const TempHome& home) {
    const bool written = writeFile(home.file(".asoundrc"),
                                   "pcm.!default {\n  type hw\n  card \"NoSuchCard\"\n}\n");
    snd_config_update_free_global();
    return written;
}

inline std::vector<int16_t> readSamples(const std::string& path) {
    const std::string bytes = readFile(path);
    std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
    if (!samples.empty()) {
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
    }
    return samples;
}

// A pull callback that fills each buffer with the next samples of a ramp
// (1, 2, 3, ... wrapping) or with one constant frame, and counts its calls.
class PullRecorder {
public:
    // Frames of the given channel values instead of the ramp.
    void fillWithFrame(std::vector<int16_t> frame) { _frame = std::move(frame); }

    static void pull(void* userData, uint8_t* buffer, int byteCount) {
        static_cast<PullRecorder*>(userData)->onPull(buffer, byteCount);
    }

    // Waits for at least count calls; false after the time limit.
    bool waitForCalls(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        return _calls.waitFor([&](const Calls& calls) { return calls.lengths.size() >= count; }, limit);
    }
    size_t calls() const {
        return _calls.read([](const Calls& calls) { return calls.lengths.size(); });
    }
    std::vector<int> lengths() const {
        return _calls.read([](const Calls& calls) { return calls.lengths; });
    }
    bool calledOnlyOffThread(std::thread::id other) const {
        return _calls.read([&](const Calls& calls) {
            return std::find(calls.threads.begin(), calls.threads.end(), other) == calls.threads.end();
        });
    }
    // The ramp sample that the n-th sample handed out carried.
    static int16_t rampSample(size_t index) { return static_cast<int16_t>(index + 1); }

private:
    void onPull(uint8_t* buffer, int byteCount) {
        auto* samples = reinterpret_cast<int16_t*>(buffer);
        const size_t count = static_cast<size_t>(byteCount) / sizeof(int16_t);
        for (size_t index = 0; index < count; ++index) {
            samples[index] = _frame.empty() ? rampSample(_handedOut + index)
                                            : _frame[index % _frame.size()];
        }
        _handedOut += count;
        _calls.change([&](Calls& calls) {
            calls.lengths.push_back(byteCount);
            calls.threads.push_back(std::this_thread::get_id());
        });
    }

    std::vector<int16_t> _frame;   // set before the output starts
    size_t _handedOut = 0;         // output thread only
    struct Calls {
        std::vector<int> lengths;
        std::vector<std::thread::id> threads;
    };
    Awaited<Calls> _calls;
};

} // namespace tess::test
