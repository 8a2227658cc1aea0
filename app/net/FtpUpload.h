// One clip handed to the server over the FTP frames (67): the hand-over
// registers it with the link (Session::pushUploadFile), the link's reply
// handler sets its status, and the hand-over removes it when done.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct FTP_UPLOAD_DATA {
    uint32_t fileId = 0xFFFFFFFF;
    std::string path;
    // 0 waiting, 1 accepted, -1 refused: set by the reply handler, polled
    // by the hand-over on its own thread.
    std::atomic<int> status{0};
};
