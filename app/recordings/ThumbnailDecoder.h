// The motion-thumbnail decoder of the recording timeline: one H.264 decoder
// and one bilinear RGBA conversion, kept for the decoder thread's whole life
// and rebuilt only when the picture size changes. Each packet is one
// thumbnail's video packet; every picture it yields comes back as a
// VideoDataFrame at the camera's own size (no scaling).
//
// ThumbnailPacketSignal is how the thread sleeps while no cell has a packet:
// a cell raises it when it stores one, the timeline when it stops.
//
// Threads: a decoder belongs to the one thread that made it. The signal is
// shared by the timeline, its cells and the thread; any thread.
#pragma once

#include "app/recordings/VideoDataFrame.h"
#include "app/video/StreamRecords.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// A thumbnail's packet record as the recording playlist delivers it: one
// flags byte, the time in ms and the payload size (both big-endian u32),
// then the payload. True, with the fields, when the record holds its
// header and the whole payload it declares.
constexpr size_t kPacketRecordHeaderSize = 9;
[[nodiscard]] bool readPacketRecordHeader(const std::string& record, uint8_t* flags, uint32_t* time, uint32_t* size);

class ThumbnailPacketSignal {
public:
    // A cell stored a packet: wakes the thread.
    void raise();
    // The timeline stops: wakes the thread for good.
    void stop();
    // Blocks until raised since the last wait, or stopped.
    void wait();

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool raised = false;  // guarded by mutex
    bool stopped = false; // guarded by mutex
};

class ThumbnailDecoder {
public:
    // Largest side a VideoDataFrame can carry (16-bit fields).
    static constexpr int kMaxSide = INT16_MAX;

    ThumbnailDecoder() = default;
    ~ThumbnailDecoder();
    ThumbnailDecoder(const ThumbnailDecoder&) = delete;
    ThumbnailDecoder& operator=(const ThumbnailDecoder&) = delete;

    // Finds and opens the H.264 decoder; false (with its message on the
    // standard error stream) when it cannot.
    [[nodiscard]] bool open();
    // Decodes one packet (the bytes are copied) and hands each converted
    // picture to `deliver`; `keepGoing` is asked before each picture goes out and a
    // false answer abandons the rest of the packet. A decoding error writes
    // "Error while decoding frame %d" and drops the packet. Answers the
    // number of pictures delivered.
    int decode(const t_VideoPacket& packet, const std::function<void(VideoDataFrame)>& deliver,
               const std::function<bool()>& keepGoing);

    int frameCount() const { return m_frameCount; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    bool convert(const std::function<void(VideoDataFrame)>& deliver, const std::function<bool()>& keepGoing);
    void freeConversion();

    AVCodecContext* m_context = nullptr;
    AVFrame* m_picture = nullptr;
    AVFrame* m_rgba = nullptr;
    uint8_t* m_rgbaBuffer = nullptr;
    int m_rgbaBufferSize = 0;
    SwsContext* m_conversion = nullptr;
    AVPacket* m_packet = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_frameCount = 0;
};
