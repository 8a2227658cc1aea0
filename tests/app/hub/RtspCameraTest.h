// The fixture of the LAN camera stream tests: a real RTSP camera on a
// loopback port the system picks (tests/support/RtspCamera.h: GStreamer's RTSP
// server, H.264 and AAC, Basic authentication with a password holding "@",
// ":" and "/"), and the camera key the clients encrypt under set in the
// account store for the test's length.
#pragma once

#include "app/account/AccountData.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RtspCamera.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hub::test {

constexpr const char* kKey = "fedcba9876543210";
constexpr const char* kUser = "cam";
constexpr const char* kPassword = "p@ss:/word";

class RtspCameraTest : public ::testing::Test {
protected:
    void SetUp() override { AccountData::getInstance()->setCameraKey(kKey); }
    void TearDown() override { AccountData::getInstance()->setCameraKey(""); }

    // Starts the camera with the user kUser and `password` (and the script's
    // further options) and waits until it listens; its port is then `port`.
    [[nodiscard]] bool startRtspCamera(const std::string& password, const std::vector<std::string>& options = {}) {
        std::vector<std::string> arguments = {"--user", kUser, "--password", password};
        arguments.insert(arguments.end(), options.begin(), options.end());
        port = tess::test::startRtspCamera(camera, arguments, tess::test::artifactPath("rtsp-camera.log"));
        return port != 0;
    }

    // The password, plain or escaped, stands in none of the lines.
    static void expectNoPassword(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find("p@ss"), std::string::npos) << line;
            EXPECT_EQ(line.find("p%40ss"), std::string::npos) << line;
        }
    }

    uint16_t port = 0; // the camera's, once started
    tess::test::ProgramRunner camera;
};

} // namespace hub::test
