// Uploads from a client that does not wait for the FTP receiver's 125
// (eager_upload.py beside this header, over plain sockets).
#pragma once

#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hub::test {

// The bytes of an upload of n bytes, as the client sends them.
inline std::string eagerUploadBytes(size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<char>((i * 2654435761ull >> 13) & 255);
    }
    return bytes;
}

// One session of uploads, a step "<order>:<bytes>" each (order "after",
// "before" or "around" the STOR); per upload a line "<reply codes>
// <nothing-back|bytes-back|reset>", then "quit <code>".
inline tess::test::RunResult runEagerUploads(uint16_t port, const std::string& user, const std::string& password,
                                             const std::vector<std::string>& steps) {
    std::vector<std::string> argv = {"python3", tess::test::sourceRoot() + "/tests/app/hub/ftp/eager_upload.py",
                                     std::to_string(port), user, password};
    argv.insert(argv.end(), steps.begin(), steps.end());
    return tess::test::runProgram(argv);
}

} // namespace hub::test
