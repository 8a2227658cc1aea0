// The NAL hand-off between the H.264 encoder and the stream fan-out:
// parameter sets and other non-slice units go to CameraServer::videoFeed at
// once; the slices of one picture are gathered (joined by start codes) and
// the picture goes on when the next one begins. Every 5 seconds it measures
// the outgoing bit rate (BIT_RATE, kilobits per second) and unit rate
// (FRAME_RATE) that the camera-mode page shows.
//
// The gathering buffer and the windows are shared by the whole process and
// guarded by one lock; pushFrame may be called from any thread. A picture
// larger than the buffer (a raw 1080p picture, 3,110,400 bytes) is dropped
// with a log line. Times come from the engine clock.
#pragma once

#include <cstdint>
#include <functional>

class FFmpegEncoder {
public:
    static constexpr size_t kPictureCapacity = 1920 * 1080 * 3 / 2;
    static constexpr int64_t kWindowUs = 5000000;

    explicit FFmpegEncoder(int codecId);

    // One NAL unit without start code; the unit count of the current window.
    int pushFrame(const uint8_t* nal, unsigned int length, bool key);
    void start() { _running = true; }
    void stopRun();
    int codecID() const { return _codecId; }
    bool isRunning() const { return _running; }

    // Forgets the pending picture and both windows (for tests).
    static void resetHandOff();

private:
    bool _running = true;
    const int _codecId;
};
