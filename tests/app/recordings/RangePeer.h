// The python range peer of the recorded-video sources' tests
// (inputs/range_peer.py): ranged answers right and wrong, and a stall, on
// 127.0.0.1 at a free port, serving the files of a folder; its output has
// one line per request.
#pragma once

#include "tests/support/FreePort.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"

#include <cstdint>
#include <string>

namespace tess::test {

class RangePeer {
public:
    // True once it listens.
    [[nodiscard]] bool start(const std::string& folder) {
        port = freePort();
        return port != 0 &&
               program.start({"/usr/bin/python3", inputPath("app/recordings", "range_peer.py"), std::to_string(port),
                              folder},
                             artifactPath("range_peer.log")) &&
               program.waitFor("listening");
    }
    std::string host(const char* name = "127.0.0.1") const {
        return std::string("http://") + name + ":" + std::to_string(port);
    }
    std::string output() const { return program.output(); }

    ProgramRunner program;
    uint16_t port = 0;
};

// How often what stands in text.
inline size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

} // namespace tess::test
