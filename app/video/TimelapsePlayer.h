// VideoSpeedPlay: the picture node the camera view lays over its video area
// while it plays a timelapse (recordings played fast). Video only.
//
// It opens no input of its own. Its stream thread takes the stream header,
// the video set-up data and the queued packets from the live feed it is
// given (app/video/LiveFeed.h), decodes every video packet (one send, one receive) and
// publishes the newest picture; once per display frame the main thread
// uploads that picture into the three plane textures and draws it on the
// node's sprite through a YUV program (app/video/YuvPrograms.h), fitted
// into the node. Pictures decoded between two display frames are never
// shown; the node has no pacing of its own. It can also write the packets
// it receives into a recording file of its own while it plays (video
// only, stamped with the engine clock's time of arrival), saved to the
// album as "temp.mp4".
//
// Life: create (or layer) makes the node and its idle stream thread;
// startVideo begins a stream run, stopVideo ends it at its next check (the
// last picture stays on screen); a run also ends by itself on a decoder
// error or when no decoder opens. onExit and the destructor set the stop
// request, end the thread and join it.
//
// Threads: every node operation, startVideo, stopVideo, the recording
// control, onExit and the destructor run on the main thread; the stream
// thread runs the stream runs, appPacket and publishFrame. m_imageMutex
// guards the published picture; m_recorderLock the recorder and its
// parameters; m_wakeMutex only the stream thread's short waits. No lock is
// held while another is taken. The view pointer and the flags shared with
// the stream thread are atomics.
//
// Ownership: create/layer give the node autoreleased. The camera view and
// the feed are not owned and must outlive the node's stream runs (the view
// stops and removes the node before it goes). The stream thread belongs to
// the node.
#pragma once

#include "app/net/NetRecords.h"
#include "app/video/Mp4Recorder.h"
#include "app/video/PlayViewBridge.h"
#include "app/video/YuvFrames.h"
#include "app/video/YuvPrograms.h"
#include "engine/math/Geometry.h"
#include "engine/ui/UILayout.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tess {
class Sprite;
class GLProgramState;
namespace ui {
class Text;
}
} // namespace tess

namespace video {

class LiveFeed;

// The camera view as the timelapse player reaches it.
class TimelapseViewLink {
public:
    virtual ~TimelapseViewLink() = default;
    // The first timelapse picture is on the screen (main thread): the view
    // hides its live player.
    virtual void showSpeedVideo() = 0;
};

} // namespace video

class VideoRecorder;

class VideoSpeedPlay : public tess::ui::Layout {
public:
    // Children: the empty text centred in the node until the first picture,
    // and the hidden placeholder sprite until a picture replaces it.
    static constexpr int kLoadingTextTag = 8;
    static constexpr int kLoadingTextZOrder = 100;
    static constexpr int kPlaceholderTag = 100;
    static constexpr int kPlaceholderZOrder = -1;
    static constexpr const char* kPlaceholderImage = "video-play-bg-icon.png";
    // A run that has not installed its interrupt callback within this time
    // is aborted by it.
    static constexpr int64_t kOpenTimeoutMicros = 10000000;
    // How long the stream thread waits before it asks again: between runs,
    // for a header with no index entries and for an empty packet queue.
    static constexpr int64_t kIdleWaitMicros = 1000;

    // Autoreleased, or null when init fails (no plane textures).
    static VideoSpeedPlay* create();
    // The camera view's factory: create, a copy of the camera record,
    // mini-screen off.
    static VideoSpeedPlay* layer(const strTag_Camera_Info& cameraInfo);

    ~VideoSpeedPlay() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // Every frame: drawFrame while a run may be playing.
    void update(float delta) override;

    virtual video::TimelapseViewLink* getVideoPlayView() const { return m_videoPlayView.load(); }
    virtual void setVideoPlayView(video::TimelapseViewLink* view) { m_videoPlayView = view; }
    // The feed the stream thread reads (not owned).
    video::LiveFeed* getLiveFeed() const { return m_liveFeed.load(); }
    void setLiveFeed(video::LiveFeed* feed) { m_liveFeed = feed; }

    // Clears the stop request: the stream thread begins a new run at once
    // and update draws again.
    void startVideo();
    // Sets the stop request: the current run ends at its next check.
    void stopVideo();
    // Uploads and shows the newest picture (main thread, from update).
    void drawFrame();
    tess::Sprite* getVideoImage() const { return m_videoImage; }

    // Fitting (main thread).
    void setLandscape(bool landscape);
    void setOvertrunCamera(bool isOvertrun) { m_isOvertrunCamera = isOvertrun; }
    void setMiniScreen(bool isMiniScreen) { m_isMiniScreen = isMiniScreen; }
    void setVideoSize(const tess::Size& size);
    // Preferences that are only recorded; the drawing does not consult them.
    void setScaleToFitSize(bool scaleToFit) { m_scaleToFitSize = scaleToFit; }
    void setFitToWidth() { m_fitMode = kFitToWidth; }
    void setFitToHeight() { m_fitMode = kFitToHeight; }

    // One stream run on the calling thread, given the player (the stream
    // thread's work); returns null.
    static void* loadRtspVideo(void* player);
    // The interrupt callback of a run's format context, given the player:
    // 1 (abort) for a null argument, for a run that has not installed it
    // within kOpenTimeoutMicros of its start (engine clock), or while a stop
    // is requested; else 0.
    static int interrupt_cb(void* player);

    // Publishes a decoded frame as the newest picture (the stream thread's
    // step; one thread at a time, another only while no run plays): packed into the picture buffer in its carried
    // format (app/video/YuvFrames.h); an empty frame, or one that cannot
    // be converted, leaves an empty picture (0 x 0), which drawing skips.
    void publishFrame(const AVFrame* frame);

    // Recording. setRecorderInfo (stream thread) keeps a copy of the
    // decoder context's parameters for the recorder, with the stream's
    // index and time base; a null context forgets them.
    void setRecorderInfo(AVCodecContext* codecContext, int streamIndex, AVRational timeBase);
    // Main thread. Starts recording into a new recording file (saved as
    // "temp.mp4") when a run has its stream set up and no recorder exists;
    // a recorder whose file does not open is dropped at once and the node
    // is not recording.
    void startRecording();
    // Main thread. Finishes the recording; a finished file with packets is
    // announced and saved to the album (finishRecording; `copied` says how
    // a copy there ended). All zero when nothing was recording.
    RecordingResult stopRecording(const Utils::AlbumCopied& copied = {});
    // Stream thread: every received packet, sound included, while recording.
    void appPacket(AVPacket* packet);
    [[nodiscard]] bool getIsRecording();
    // Whether the running recording's file refused a write (a full disk).
    [[nodiscard]] bool getRecordingWriteFailed();
    [[nodiscard]] int64_t getRecordPacketCount();

    // State.
    strTag_Camera_Info getCameraInfo() const { return m_cameraInfo; }
    bool getIsShowImage() const { return m_isShowImage.load(); }
    bool isStopped() const { return m_isStop.load(); }
    bool isMiniScreen() const { return m_isMiniScreen; }
    bool isLandscape() const { return m_isLandscape; }
    bool getScaleToFitSize() const { return m_scaleToFitSize; }
    int getFitMode() const { return m_fitMode; }
    // The published picture's size and format (0 x 0 when empty).
    void getPictureInfo(int* width, int* height, int* format);
    // Stream runs begun since the node was made.
    int64_t getRunCount() const { return m_runCount.load(); }
    bool isThreadRunning() const { return m_threadRunning.load(); }

    // The drawing state every timelapse player shares (main thread): the
    // plane textures, the current program state and the format it was built
    // for. purgeSharedDrawing releases them (the program's end, and tests
    // between GL contexts); the next player makes them again.
    static const GLuint* sharedPlaneTextures();
    static tess::GLProgramState* sharedProgramState();
    static int sharedProgramFormat();
    static void purgeSharedDrawing();
    // The programs' texts.
    static const char* vertexShader();
    static const char* fragmentShader(YuvProgramKind kind);

    static constexpr int kFitToWidth = 1;
    static constexpr int kFitToHeight = 2;

protected:
    VideoSpeedPlay() = default;

private:
    friend void* threadPlayVideo2(void* player);

    void runStream();
    // Waits up to kIdleWaitMicros, less when woken (start, stop, the end).
    void idleWait();
    void wakeStreamThread();
    // Sets the stop request, ends the thread's loop and joins it.
    void endStreamThread();
    // A run's end: the stop request is set unless startVideo came since
    // the run began.
    void endRun(uint64_t startCount);
    // Whether the run that began at `stopCount` is asked to end.
    bool runStopped(uint64_t stopCount) const { return m_isStop || m_stopCount != stopCount; }
    void clearRecorderParameters();
    void fitSprite(float pictureWidth, float pictureHeight, bool stretch);

    strTag_Camera_Info m_cameraInfo;
    std::atomic<video::TimelapseViewLink*> m_videoPlayView{nullptr}; // not owned
    std::atomic<video::LiveFeed*> m_liveFeed{nullptr};               // not owned
    std::thread m_playThread;
    std::atomic<bool> m_threadRunning{false};
    std::atomic<bool> m_isStop{true};
    std::atomic<int64_t> m_openTime{0}; // engine clock, microseconds; the current run's start
    std::atomic<bool> m_isOpened{false};
    std::atomic<bool> m_isShowImage{false};
    std::atomic<int64_t> m_runCount{0};
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    uint64_t m_wakeCount = 0;  // guarded by m_wakeMutex
    uint64_t m_startCount = 0; // guarded by m_wakeMutex; startVideo calls
    // stopVideo calls: a run ends on any stop asked after it began, also
    // one that a later startVideo cleared (that start gets a fresh run).
    std::atomic<uint64_t> m_stopCount{0};
    // Used by publishFrame alone, on one thread at a time.
    YuvFrameConverter m_converter;

    // Guarded by m_imageMutex: the newest picture, and the sprite while
    // it is refitted.
    std::mutex m_imageMutex;
    uint8_t* m_imageBuffer = nullptr; // malloc'd, m_imageBufferSize bytes
    uint64_t m_imageBufferSize = 0;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_pixelFormat = 0;

    // Main thread.
    tess::Sprite* m_videoImage = nullptr; // a child
    int m_spriteWidth = 0;
    int m_spriteHeight = 0;
    bool m_isMiniScreen = false;
    bool m_isOvertrunCamera = false;
    bool m_isLandscape = false;
    bool m_scaleToFitSize = false;
    int m_fitMode = 0;
    tess::ui::Text* m_loadingText = nullptr; // a child

    // Guarded by m_recorderLock, every one.
    std::mutex m_recorderLock;
    VideoRecorder* m_recorder = nullptr; // owned
    bool m_isRecording = false;
    int64_t m_recordPacketCount = 0;
    AVCodecParameters* m_recordParameters = nullptr; // owned; null while no run has its stream set up
    int m_recordStreamIndex = 0;
    AVRational m_recordTimeBase{1, 1000};
};

// The stream thread's entry, given the player: runs a stream run whenever
// no stop is requested, until the player ends its thread. Null at once for
// a null argument.
void* threadPlayVideo2(void* player);
