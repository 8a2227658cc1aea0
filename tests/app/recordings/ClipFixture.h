// Clip files for the readers' tests, written by tests/support/clips/
// clip_writer.py (the file format written apart from our reader, ciphered
// by openssl's command line), and a recording store that serves them from
// memory.
#pragma once

#include "app/common/Crypto.h"
#include "app/common/QelUtils.h"
#include "app/recordings/ClipLayout.h"
#include "app/recordings/RecordingHooks.h"
#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tess::test {

constexpr const char* kTestServerKey = "0123456789abcdef";
constexpr const char* kTestCameraKey = "fedcba9876543210";

inline std::string hexOf(const std::string& bytes) { return QelUtils::aToHexString(bytes); }

struct ClipRecord {
    uint8_t flags = 0; // the writer sets the stored mark (bit 7)
    uint32_t time = 0;
    std::string payload;
    // The record as the reader must hand it out.
    std::string stored() const { return cliplayout::buildRecord(flags | cliplayout::kRecordMark, time, payload); }
};

struct ClipSpecification {
    std::vector<std::vector<ClipRecord>> seconds; // first record of a second: its key frame
    std::string videoExtradata = std::string("\x01\x64\x00\x1f\xff\xe1", 6);
    std::string audioExtradata = std::string("\x14\x08", 2);
    int timeBase = 1000;
    int length = -1; // -1: the number of seconds
    std::string serverKey = kTestServerKey;
    std::string cameraKey = kTestCameraKey;
};

struct WrittenClip {
    std::string bytes;
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> keys;
};

// Runs the writer; empty bytes when it failed.
inline WrittenClip writeClip(const ClipSpecification& spec, const std::string& path) {
    Json::Value input;
    input["serverKey"] = hexOf(spec.serverKey);
    input["cameraKey"] = hexOf(spec.cameraKey);
    input["header"]["videoCodecTag"] = 0x31637661u;
    input["header"]["width"] = 640;
    input["header"]["height"] = 360;
    input["header"]["audioCodecTag"] = 0x6134706du;
    input["header"]["audioChannels"] = 1;
    input["header"]["audioSampleRate"] = 16000;
    input["header"]["timeBase"] = spec.timeBase;
    input["videoExtradata"] = hexOf(spec.videoExtradata);
    input["audioExtradata"] = hexOf(spec.audioExtradata);
    if (spec.length >= 0) {
        input["length"] = spec.length;
    }
    Json::Value seconds(Json::arrayValue);
    for (const auto& second : spec.seconds) {
        Json::Value records(Json::arrayValue);
        for (const ClipRecord& record : second) {
            Json::Value one;
            one["flags"] = record.flags;
            one["time"] = record.time;
            one["payload"] = hexOf(record.payload);
            records.append(one);
        }
        seconds.append(records);
    }
    input["seconds"] = seconds;
    const char* python = "/usr/bin/python3";
    const RunResult run = runProgram({python, sourceRoot() + "/tests/support/clips/clip_writer.py", path},
                                     Json::FastWriter().write(input));
    WrittenClip clip;
    if (run.exitCode != 0) {
        return clip;
    }
    Json::Value tables;
    Json::Reader().parse(run.output, tables);
    for (const Json::Value& value : tables["offsets"]) {
        clip.offsets.push_back(value.asUInt());
    }
    for (const Json::Value& value : tables["keys"]) {
        clip.keys.push_back(value.asUInt());
    }
    clip.bytes = readFile(path);
    return clip;
}

// A clip of `count` seconds: a key frame and `others` more video records
// per second, payloads of varied sizes that tell every record apart.
inline ClipSpecification sampleClip(int count, int others = 3) {
    ClipSpecification spec;
    for (int s = 0; s < count; ++s) {
        std::vector<ClipRecord> second;
        for (int r = 0; r <= others; ++r) {
            ClipRecord record;
            record.flags = r == 0 ? 0x02 : (r % 2 ? 0x01 : 0x00);
            record.time = static_cast<uint32_t>(s * 1000 + r * 40);
            record.payload = std::string(static_cast<size_t>(20 + (s * 7 + r * 13) % 50), static_cast<char>('a' + r));
            record.payload += std::to_string(s) + ":" + std::to_string(r);
            second.push_back(record);
        }
        spec.seconds.push_back(second);
    }
    return spec;
}

inline std::vector<std::string> storedRecords(const ClipSpecification& spec, size_t fromSecond = 0) {
    std::vector<std::string> out;
    for (size_t s = fromSecond; s < spec.seconds.size(); ++s) {
        for (const ClipRecord& record : spec.seconds[s]) {
            out.push_back(record.stored());
        }
    }
    return out;
}

// The records a stored-clip fetch from `offset` hands out, in order: every
// record of each second, or with `keySeconds` (a timelapse) only the key
// records of those seconds.
inline std::vector<std::string> fetchedRecords(const ClipSpecification& spec, int offset,
                                               const std::vector<size_t>& keySeconds = {}) {
    std::vector<std::string> expected;
    const bool keysOnly = !keySeconds.empty();
    for (size_t s = static_cast<size_t>(offset); s < spec.seconds.size(); ++s) {
        if (keysOnly && std::find(keySeconds.begin(), keySeconds.end(), s) == keySeconds.end()) {
            continue;
        }
        for (size_t r = 0; r < (keysOnly ? 1 : spec.seconds[s].size()); ++r) {
            expected.push_back(spec.seconds[s][r].stored());
        }
    }
    return expected;
}

// Packets equal the records, but that a key record comes as its whole
// deciphered run, padding included.
inline void expectDecipheredRecords(const std::vector<std::string>& expected, const std::vector<std::string>& packets) {
    ASSERT_EQ(expected.size(), packets.size());
    for (size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(0u, packets[i].find(expected[i])) << i;
        EXPECT_EQ(std::string(packets[i].size() - expected[i].size(), '\0'), packets[i].substr(expected[i].size()))
            << i;
    }
}

// A recording store holding files in memory; counts and logs every read,
// and fails the reads listed in failReads (by offset, how many times).
class MemoryStore : public LocalStorageReader {
public:
    MemoryStore() { setLocalStorageReader(this); }
    ~MemoryStore() override { setLocalStorageReader(nullptr); }

    LocalStorageRead getStorage(const std::string& fileName, int64_t offset, int64_t length) override {
        reads.emplace_back(offset, length);
        names.push_back(fileName);
        LocalStorageRead read;
        read.fileName = fileName;
        read.offset = offset;
        auto found = files.find(fileName);
        auto failing = failReads.find(offset);
        if (found == files.end() || (failing != failReads.end() && failing->second-- > 0)) {
            return read;
        }
        const std::string& bytes = found->second;
        read.exists = true;
        read.fileSize = static_cast<int64_t>(bytes.size());
        if (offset < read.fileSize) {
            read.data = bytes.substr(static_cast<size_t>(offset), length == 0 ? std::string::npos : static_cast<size_t>(length));
        }
        read.readLength = static_cast<int64_t>(read.data.size());
        return read;
    }

    std::map<std::string, std::string> files;
    std::map<int64_t, int> failReads;
    std::vector<std::pair<int64_t, int64_t>> reads;
    std::vector<std::string> names;
};

} // namespace tess::test
