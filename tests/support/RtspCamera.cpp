/*
 * Builds the script's command line, runs it in the caller's runner and takes the port from what
 * the script prints.
 */
#include "tests/support/RtspCamera.h"

#include "tests/support/Paths.h"

namespace tess::test {

uint16_t startRtspCamera(ProgramRunner& camera, const std::vector<std::string>& options,
                         const std::string& outputPath) {
    // Debian's interpreter: the camera needs its GStreamer bindings.
    std::vector<std::string> argv = {"/usr/bin/python3", sourceRoot() + "/tests/support/rtsp/rtsp_camera.py",
                                     "--port", "0"};
    // The options follow --port 0, so the script sees them later on its command line.
    argv.insert(argv.end(), options.begin(), options.end());
    if (!camera.start(argv, outputPath)) {
        return 0;
    }
    return camera.waitForPort("listening on ");
}

} // namespace tess::test
