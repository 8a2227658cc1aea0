// RecordCameraFtpFile, the alarm clip recorder: one camera's finished FTP
// upload, demuxed on a thread of its own into an encrypted ".fm" clip beside
// the upload (the upload's path with "1" appended) and handed to the server
// with command 67 in 1024-byte chunks; an upload that is no media for us is
// reported as a motion event (65) instead. Both files are removed at the end
// whatever happened.
//
// Only local files of the demuxers mov/mp4, avi, mjpeg, h264 and aac are
// opened (no other protocol, no playlists), uploads over 64 MiB are refused,
// and so is codec set-up data that does not fit the clip's 708-byte head
// (both reported as 65). The clip stops growing where its chunk count would
// pass 16 bits.
//
// Threads: the FTP-control thread constructs, starts, polls IsRuning and
// destroys; the destructor stops the recording and joins its thread. The
// running flag is atomic; everything else belongs to the recording thread.
#pragma once

#include "app/hub/ftp/CameraFtpRecorder.h"
#include "app/video/StreamRecords.h"

#include "engine/base/JoiningThread.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace hub {

// What the recorder reaches of the server link and the account besides its
// motion event, which goes through netlink::session(); the defaults are the
// process-wide ones.
class AlarmRecorderLink {
public:
    virtual ~AlarmRecorderLink() = default;
    // The hand-over of the finished clip (sendFtpFile); keepWaiting false
    // cuts the wait for the server's answer short.
    virtual void sendFtpFile(const std::string& path, unsigned cameraId, uint64_t startTime, uint64_t endTime,
                             const std::function<bool()>& keepWaiting);
    virtual std::string serverKey();
    virtual std::string cameraKey();
};

class RecordCameraFtpFile : public CameraFtpRecorder {
public:
    static constexpr uint64_t kMaxInputBytes = 64ull << 20;
    // "totle" and the chunk numbers are 16-bit.
    static constexpr uint64_t kMaxClipBytes = 65535ull * 1024;
    static constexpr const char* kDemuxers = "mov,mp4,m4a,3gp,3g2,mj2,avi,mjpeg,h264,aac";

    RecordCameraFtpFile(std::string videoUrl, unsigned cameraId, uint64_t endTime,
                        std::shared_ptr<AlarmRecorderLink> link = nullptr);
    ~RecordCameraFtpFile() override;
    RecordCameraFtpFile(const RecordCameraFtpFile&) = delete;
    RecordCameraFtpFile& operator=(const RecordCameraFtpFile&) = delete;

    void start() override;
    bool IsRuning() override { return m_running; }
    void stop() { m_running = false; }
    bool init();
    std::string getVideoUrl() const { return m_videoUrl; }
    unsigned getCameraId() const { return m_cameraId; }

    // The clip writers; header in host order. Each returns the bytes it
    // wrote to the file (video_write_done: 1 when the final head was
    // written, else 0).
    int video_write_header(t_VideoHeader& header, const std::string& videoExtra, const std::string& audioExtra,
                           FILE* file);
    int video_write_packet(t_VideoPacket& packet, FILE* file, bool alone);
    int pushVideoPackData(const std::string& record, FILE* file);
    int resetIV(FILE* file);
    int sendVideoPackData(const std::string& bytes, FILE* file);
    int video_write_done(t_VideoHeader& header, FILE* file, const std::string& videoExtra,
                         const std::string& audioExtra);

    // The readers, the writers' reverse: a header whose fields lie as in
    // the file (big-endian), and a record's time and size as they lie in
    // its 9 bytes, turned to host order in place.
    static void video_read_header(t_VideoHeader& header);
    static void video_read_packet(t_VideoPacket& packet);

    // The recording itself, on the calling thread.
    void record();

private:
    void reportMotion();
    std::string encrypt(const std::string& plain);

    uint64_t m_endTime;
    std::string m_videoUrl;
    unsigned m_cameraId;
    std::shared_ptr<AlarmRecorderLink> m_link;
    std::string m_cameraKey; // read once per recording
    std::string m_pending;   // record bytes not yet enciphered, under 16 after each push
    unsigned char m_iv[16] = {};
    bool m_writeFailed = false; // a write or a cipher failed: the clip is not handed over
    std::atomic<bool> m_running{false};
    tess::JoiningThread m_thread;
};

// The thread bodies: the recording, then stop().
void* StartRecordThread(void* recorder);
void* StartRecord2(void* recorder);

} // namespace hub
