// H.264 compression of captured NV12 frames: libavcodec's libx264 encoder
// in real time (High profile, zero latency), a key frame at least every
// 2 seconds, the SPS and PPS with each. Every compressed frame is split
// into its NAL units (without start codes) and reported to the delegate:
// first the parameter sets of a key frame, then each further unit with
// the frame's key flag.
//
// Threads: initEncode, encode and stopEncodeSession are called by the
// capture controller, one at a time (its capture thread or the main
// thread); the delegate is called on the thread that called encode.
// updateBitrate may come from any thread (the fan-out's readers): it acts
// on the session of the encoder prepared last and takes effect from the
// next frame. A failed submission ends the session; the next frame opens
// a new one with the same settings.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct CaptureFrame;

class H264HwEncoderImplDelegate {
public:
    virtual ~H264HwEncoderImplDelegate() = default;
    virtual void gotSpsPps(const std::string& sps, const std::string& pps) = 0;
    virtual void gotEncodedData(const std::string& data, bool isKeyFrame) = 0;
};

class H264HwEncoderImpl {
public:
    static constexpr int64_t kMaxKeyFrameIntervalUs = 2000000;

    H264HwEncoderImpl();
    ~H264HwEncoderImpl();
    H264HwEncoderImpl(const H264HwEncoderImpl&) = delete;
    H264HwEncoderImpl& operator=(const H264HwEncoderImpl&) = delete;

    // No session; this encoder becomes the one updateBitrate acts on.
    void initWithConfiguration();
    // Opens a session for the size and bit rate (bits per second); the
    // frame rate is not used. Logs and leaves no session on failure.
    void initEncode(int width, int height, int bitRate, int frameRate);
    // Compresses one frame stamped with the engine clock's wall time.
    void encode(const CaptureFrame& frame);
    // The average bit rate of the last prepared encoder's session.
    void updateBitrate(int bitRate);
    void stopEncodeSession();

    H264HwEncoderImplDelegate* delegate() const { return _delegate; }
    void setDelegate(H264HwEncoderImplDelegate* delegate) { _delegate = delegate; }

    bool hasSession();
    int currentBitrate();
    const std::string& sps() const { return _sps; }
    const std::string& pps() const { return _pps; }

private:
    bool openSession();
    void closeSession();
    void handleOutput(const AVPacket* packet);

    std::mutex _sessionMutex; // guards the session and its settings
    AVCodecContext* _session = nullptr;
    AVFrame* _frame = nullptr;
    AVPacket* _packet = nullptr;
    int _width = 0;
    int _height = 0;
    int _bitRate = 0;
    bool _reopenNextFrame = false;
    int64_t _lastKeyFrameUs = -1;
    int64_t _lastPts = -1;
    int frameCount = 0;
    std::string _sps; // encoding thread only
    std::string _pps; // encoding thread only
    H264HwEncoderImplDelegate* _delegate = nullptr;
};
