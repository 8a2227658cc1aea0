// The back end program's test viewer, for tests that run the client as a
// hub: the test appends requests to a file ("start 2002", "stop 2002", one
// a line), the test viewer passes each to the hub serving that camera as a
// viewer's live request (83), keeps every started camera alive every
// kKeepAliveEvery until its stop, as a viewer does, and appends the video
// (84) the hub sends it to a second file, one block after another: the
// crypto byte, the payload's length (4 bytes, big-endian), the payload.
// Main thread of the back end program.
#pragma once

#include "tests/support/fakeserver/FakeBackend.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

namespace fakeserver {

class TestViewerControl {
public:
    static constexpr std::chrono::seconds kKeepAliveEvery{5};

    // Takes "--test-viewer-requests FILE" and "--test-viewer-video FILE";
    // false for any other option.
    bool takeOption(const std::string& option, const std::string& value);
    // Sends what was asked for since the last call and writes the blocks
    // that came. Each request sent is a line through `print`.
    void poll(FakeBackend& application, void (*print)(const std::string&));

private:
    std::string requestsPath;
    std::string videoPath;
    size_t requestsRead = 0; // bytes of the requests file taken
    size_t blocksWritten = 0;
    std::map<uint32_t, std::chrono::steady_clock::time_point> started; // camera, last request
};

} // namespace fakeserver
