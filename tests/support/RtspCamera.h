// The RTSP test camera (tests/support/rtsp/rtsp_camera.py: GStreamer's RTSP
// server on 127.0.0.1 streaming a test picture behind Basic authentication;
// the script tells its options) run beside a test in a ProgramRunner. The
// camera binds a port the system picks and reports it: a port chosen free
// beforehand may be taken by another test's connection while the camera
// starts, which then could not listen.
//
//     tess::test::ProgramRunner camera;
//     const uint16_t port = tess::test::startRtspCamera(
//         camera, {"--user", "cam", "--password", "secret"}, tess::test::artifactPath("camera.log"));
//     ASSERT_NE(port, 0) << camera.output();
//
// Waits, stops and the camera's further lines go through the runner.
#pragma once

#include "tests/support/ProgramRunner.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tess::test {

// Starts the camera in `camera` with these options of the script (never
// --port) and waits until it listens (the runner's default deadline). Its
// port; 0 when it could not be started, or ended or was still not
// listening at the deadline (its output, in outputPath, tells why).
[[nodiscard]] uint16_t startRtspCamera(ProgramRunner& camera, const std::vector<std::string>& options,
                                       const std::string& outputPath);

} // namespace tess::test
