// CameraFtpRecorder, what the FTP receiver asks of the recorder it hands a
// finished upload to. Kept apart from the receiver so the alarm clip
// recorder can implement it without reaching the receiver's own header.
//
// Threads: the FTP-control thread starts, polls and frees a recorder.
#pragma once

namespace hub {

// A recorder of one finished upload: started once, polled, then freed.
class CameraFtpRecorder {
public:
    virtual ~CameraFtpRecorder() = default;
    virtual void start() = 0;
    virtual bool IsRuning() = 0;
};

} // namespace hub
