// The FTP receiver's command line parser: any bytes, cut into lines at
// CR LF as a session's buffer cuts them, each parsed into its command word,
// table row and argument.
#include "app/hub/ftp/FtpServer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        const std::string line = bytes.substr(start, end - start);
        const hub::FtpServer::FtpCommandRequest request = hub::FtpServer::parseCommandLine(line);
        // What the parser gives comes from the line: never longer than it.
        if (request.command.size() + request.argument.size() > line.size()) {
            abort();
        }
        if (request.type < -1) {
            abort();
        }
        start = end + 2;
    }
    return 0;
}
