// The python range peer of the recorded-video sources' tests
// (inputs/range_peer.py): ranged answers right and wrong, and a stall, on
// 127.0.0.1 at a port the system picks, serving the files of a folder; its output has
// one line per request.
#pragma once

#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace tess::test {

class RangePeer {
public:
    // True once it listens. The peer binds a port the system picks and
    // says which: a free port probed first may be taken by another test's
    // process before the peer binds it.
    [[nodiscard]] bool start(const std::string& folder) {
        if (!program.start({"/usr/bin/python3", inputPath("app/recordings", "range_peer.py"), "0", folder},
                           artifactPath("range_peer.log")) ||
            !program.waitFor("listening ")) {
            return false;
        }
        const std::string output = program.output();
        const size_t at = output.find("listening ") + std::string("listening ").size();
        port = static_cast<uint16_t>(std::strtoul(output.c_str() + at, nullptr, 10));
        return port != 0;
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
