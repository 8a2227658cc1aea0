// Taking and reading the camera stream records the fake back end sends: the
// camera view that keeps what the video connection hands it, and readers
// apart from both the client and the fake (the openssl program decrypts,
// the big-endian fields are read byte by byte).
#pragma once

#include "app/common/QelUtils.h"
#include "app/net/NetHooks.h"
#include "tests/support/RecordingCameraView.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace nettest {

// The camera view as the link sees it, for one camera: it keeps every key
// record and stream run it is handed (the shared recording view).
using RecordingView = tess::test::RecordingCameraView;

inline uint32_t be32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

inline uint16_t be16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>((static_cast<unsigned char>(bytes[at]) << 8) |
                                 static_cast<unsigned char>(bytes[at + 1]));
}

// `openssl enc -d -aes-<bits>-cbc -nopad` from the zero vector over the
// whole blocks of the cipher text (a 16-, 24- or 32-byte key).
inline std::string opensslDecrypt(const std::string& key, const std::string& cipher) {
    const std::string whole = cipher.substr(0, cipher.size() / 16 * 16);
    if (whole.empty()) {
        return "";
    }
    const tess::test::RunResult run =
        tess::test::runProgram({"openssl", "enc", "-d", "-aes-" + std::to_string(key.size() * 8) + "-cbc", "-nopad",
                                "-K", QelUtils::aToHexString(key), "-iv", std::string(32, '0')},
                               whole);
    EXPECT_EQ(run.exitCode, 0);
    return run.output;
}

} // namespace nettest
