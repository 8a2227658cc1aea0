// VideoPlayer: the scene-graph node that shows one camera's live picture in
// the camera view.
//
// It shows a placeholder picture and a "Connecting..." text until the first
// decoded picture arrives, runs the player thread that reads the camera's
// stream, takes decoded pictures through a one-slot hand-off (a newer
// picture always replaces an undrawn older one) and draws the newest one
// each frame through the YUV programs (app/video/YuvPrograms.h), fitted
// into the node. The camera view makes one player per view, starts and
// stops it, and is told after every frame whether a picture was drawn.
//
// The player thread runs one stream (app/video/LiveStream.h) from
// startVideo to its stop or its end, read from the player's live feed
// (app/video/LiveFeed.h) or the camera's own address; its decode thread delivers every
// picture to this player. A run that ends by itself (the stream cannot be
// opened or set up, a URL input ends or keeps failing, the decoder fails)
// leaves the player stopped and not running, and the camera view is told
// once through playFailed, on the main thread, unless the player was
// stopped or started again in between.
//
// Threads: every node operation, update/drawFrame, startVideo, stopVideo
// and the destructor run on the main thread. The decode thread only calls
// pushVideoPlayerData (any thread; the hand-off has its own lock); the
// stream thread calls the recording taps and the stream-thread side below.
// m_lock guards m_isRunning, m_dataLock the hand-off, m_recorderLock the
// recorder fields; no operation holds two of them. The stop flag and the
// stream thread's open state are atomics shared with the player thread.
//
// Ownership: create/layer give the node autoreleased. A picture record
// belongs to whoever holds it: the hand-off, then drawFrame, which frees
// it; every path that discards one frees its buffer with free() and the
// record with delete (freeVideoPlayerData).
#pragma once

#include "app/common/LinuxLock.h"
#include "app/net/NetRecords.h"
#include "app/video/Mp4Recorder.h"
#include "app/video/PlayViewBridge.h"
#include "app/video/StreamEnd.h"
#include "app/video/YuvFrames.h"
#include "app/video/YuvPrograms.h"
#include "engine/2d/Node.h"
#include "engine/base/JoiningThread.h"
#include "engine/math/Geometry.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <functional>
#include <thread>

namespace tess {
class Image;
class Scheduler;
class Sprite;
class GLProgramState;
}

namespace video {

class LiveFeed;

// The camera view as the live player reaches it: the player module's view
// calls, and the report after each frame's look at the picture hand-off.
class LivePlayViewLink : public PlayViewLink {
public:
    // A negative value: no new picture was drawn this frame; any other
    // value: one was, with that time.
    virtual void updatePtsTime(double pts) = 0;
    // A run of the live player ended by itself, for that reason (never
    // Stopped). Main thread. By default the player module's report.
    virtual void streamFailed(StreamEnd reason) {
        (void)reason;
        playFailed();
    }
    // True while the view waits for its live picture under its busy sign
    // with nothing of its own moving: the player's per-frame look at the
    // hand-off then lets the window sleep between ticks (a picture handed
    // over wakes the loop). Main thread.
    virtual bool waitsIdleForPicture() const { return false; }
};

} // namespace video


class VideoPlayer : public tess::Node {
public:
    // One decoded picture, a plain record; the layout of `data` is told in
    // app/video/YuvPrograms.h.
    struct VideoPlayerData {
        unsigned char* data = nullptr; // malloc'd, freed with free()
        uint64_t size = 0;             // bytes in data: width x height x 1.5, truncated
        int width = 0;                 // luma width, also a luma row's length in bytes
        int height = 0;                // luma rows
        int format = 0;                // the AVPixelFormat of the layout
        double pts = 0.0;              // what the camera view is told when it is drawn
    };

    // Node tags and z-orders of the children.
    static constexpr int kLoadingTextTag = 8;
    static constexpr int kLoadingTextZOrder = 100;
    static constexpr int kVideoSpriteTag = 100;
    static constexpr int kVideoSpriteZOrder = -1;
    static constexpr int kBadgeTag = 1010;
    static constexpr int kBadgeZOrder = 1000;
    static constexpr const char* kPlaceholderImage = "video-play-bg-icon.png";
    // The dark edge (points) of the texts that stand over that picture.
    static constexpr int kTextOutline = 2;

    // Autoreleased, or null when init fails.
    static VideoPlayer* create();
    // The camera view's factory: create, then the camera record (its id
    // and a copy of the whole record) and mini-screen off.
    static VideoPlayer* layer(const strTag_Camera_Info& cameraInfo);

    bool init() override;
    ~VideoPlayer() override;
    void onEnter() override;
    void onExit() override;
    // Every frame: drawFrame.
    void update(float delta) override;

    virtual video::LivePlayViewLink* getVideoPlayView() const { return m_videoPlayView; }
    virtual void setVideoPlayView(video::LivePlayViewLink* view) { m_videoPlayView = view; }
    // The feed the player thread reads its stream from (header, extradata,
    // packets; LiveFeed.h): not owned, it must outlive the player's runs.
    // Set before startVideo (main thread).
    video::LiveFeed* getLiveFeed() const { return m_liveFeed; }
    void setLiveFeed(video::LiveFeed* feed) { m_liveFeed = feed; }

    // Makes this the current player, stores the local-play flag, clears
    // the stop flag and starts the player thread unless it runs.
    void startVideo(bool isLocalPlay);
    // Clears the running flag, sets the stop flag, drops the queued
    // picture, joins the player thread; the argument is not used.
    void stopVideo(bool unused = false);

    // The picture hand-off (any thread). push takes the record (it frees
    // whatever is still queued first); get hands the oldest record to the
    // caller, null when none; clear frees what is queued.
    void pushVideoPlayerData(VideoPlayerData* data);
    [[nodiscard]] VideoPlayerData* getVideoPlayerData();
    void clearVideoPlayerData();
    // Frees a record and its buffer; nothing for null.
    static void freeVideoPlayerData(VideoPlayerData* data);
    // The player thread's loop when the standalone player draws (the
    // process-wide USER_TVPLAY): while running() holds, polls the standalone
    // player's display (tvPlayUIUpdate) and hands each new picture to push
    // as a record of its own, which push then owns.
    static void pollStandalonePictures(const std::function<bool()>& running,
                                       const std::function<void(VideoPlayerData*)>& push);
    // A record of one decoded frame in the hand-off's layout
    // (copyYuvFrame): YUV420P and YUVJ420P as three planes, NV12 as two;
    // any other format is converted to YUV420P first (`converter` keeps
    // its scaler between calls and may be null). Null for an empty frame
    // or when the buffer or the conversion fails. Any thread.
    static VideoPlayerData* makeVideoPlayerData(const AVFrame* frame, double pts, YuvFrameConverter* converter);

    // Puts the newest picture on the screen (main thread, from update).
    void drawFrame();

    // Display operations (main thread).
    void setMiniScreen(bool isMiniScreen) { m_isMiniScreen = isMiniScreen; }
    void setOvertrunCamera(bool isOvertrun) { m_isOvertrunCamera = isOvertrun; }
    // Fits the video sprite with its content size (no stretch, no turn).
    void setLandscape(bool landscape);
    void setImage(tess::Sprite* sprite);
    void resetBg();
    void showImage();
    void hideTmage();
    void stopAni();
    // The "Connecting..." text again, as before the first picture, for a
    // player that connects anew after stopAni or a picture took it away;
    // nothing when it shows.
    void showConnecting();
    void delBlink(tess::Node* node);
    void setVideoSize(const tess::Size& size);
    tess::Sprite* getVideoImage() const { return m_videoImage; }

    // Accessors.
    strTag_Camera_Info getCameraInfo() const { return m_cameraInfo; }
    bool isLocalPlay() const { return m_isLocalPlay; }
    [[nodiscard]] bool IsRunning();
    [[nodiscard]] bool getIsRecording();
    // Whether the running recording's file refused a write (a full disk):
    // it records nothing more and waits for its stop. Any thread.
    [[nodiscard]] bool getRecordingWriteFailed();
    // Marks the stream as one whose pictures make no camera thumbnail.
    void setIsRecordVideo();
    // The next picture drawn becomes the camera's thumbnail again.
    void snapshot() { m_isSnapshotDone = false; }
    // Saves the camera's thumbnail from an image instead of a picture, once,
    // while m_canSaveInfo allows it; the text is not used. Main thread.
    void saveInfo(std::string unused, tess::Image* image);

    // Recording (Mp4Recorder.h). The stream thread gives the stream's
    // parameters (copied here) and every packet it reads; the camera
    // view's record button starts and stops a recording, which goes to a
    // file of its own in the writable folder and, once finished, to the
    // album as "temp.mp4".
    // The first pair serves a URL input (the packets as FFmpeg gives them),
    // the second a stream the camera view queues (raw packets described by
    // its header). Any thread; m_recorderLock serialises them.
    void setRecorderInfo(const AVCodecParameters* videoCodec, int videoStreamIndex, AVRational videoTimeBase,
                         const AVCodecParameters* audioCodec, int audioStreamIndex, AVRational audioTimeBase);
    void appPacket(const AVPacket* packet);
    // True when a recording now runs: nothing starts without a video
    // stream's parameters or while one runs, and a recorder whose file or
    // header failed is dropped at once.
    bool startRecording();
    // Ends the recording: its packets, whether the file was finished and
    // whether it reached the album or is being copied there (`copied` then
    // says how that ended). All zero when none ran.
    RecordingResult stopRecording(const Utils::AlbumCopied& copied = {});
    void setRecorderInfo2(int videoStreamIndex, uint32_t videoCodecTag, int width, int height,
                          AVRational videoTimeBase, const std::string& videoExtradata, int audioStreamIndex,
                          uint32_t audioCodecTag, int channels, int sampleRate, AVRational audioTimeBase,
                          const std::string& audioExtradata);
    void appPacket2(int streamIndex, int64_t timestamp, int flags, const std::string& payload);
    bool startRecording2();
    RecordingResult stopRecording2(const Utils::AlbumCopied& copied = {});
    // Packets handed to the running recording so far (it writes them from
    // its first key frame on); 0 when none runs.
    [[nodiscard]] int64_t getRecordingPacketCount();

    // The stream thread's side of the player (app/video/LiveStream.h): the
    // open deadline, and the stop flag it sets when its run ends.
    void beginStreamOpening(int64_t nowMicros);
    void markStreamOpened() { m_isOpened = true; }
    [[nodiscard]] bool isStreamOpenOverdue(int64_t nowMicros) const;
    void stopAfterStream() { m_isStop = true; }
    // The packet watch of a live run (engine monotonic clock, microseconds):
    // begun when the URL opens and again when the reading begins, renewed
    // by every packet read, ended with the run. Silent once no packet has
    // come for kNoPacketDeadlineMicros while it runs. Any thread.
    void watchPackets(int64_t nowMicros);
    void notePacketRead(int64_t nowMicros) { m_lastPacketMicros = nowMicros; }
    void endPacketWatch() { m_isWatchingPackets = false; }
    [[nodiscard]] bool isStreamSilent(int64_t nowMicros) const;
    // When the last packet of the run was read (engine monotonic clock).
    int64_t lastPacketMicros() const { return m_lastPacketMicros.load(); }
    bool isStopped() const { return m_isStop.load(); }
    bool getIsShowPicture() const { return m_isShowPicture; }
    bool getIsSnapshotDone() const { return m_isSnapshotDone; }
    int getCameraId() const { return m_cameraId; }

    // The process-wide drawing state every player shares: the plane
    // textures, the current YUV program state and the format it was built
    // for. purgeSharedDrawing releases them (the program's end, and tests
    // between GL contexts); the next player makes them again.
    static const GLuint* sharedPlaneTextures();
    static tess::GLProgramState* sharedProgramState();
    static int sharedProgramFormat();
    static void purgeSharedDrawing();

    // The recording's stream-header parameters (the second recorder).
    struct RecorderHeader {
        int videoStreamIndex = 0;
        uint32_t videoCodecTag = 0;
        uint16_t width = 0;
        uint16_t height = 0;
        AVRational videoTimeBase{0, 0};
        std::string videoExtradata;
        int audioStreamIndex = 0;
        uint32_t audioCodecTag = 0;
        int channels = 0;
        int sampleRate = 0;
        AVRational audioTimeBase{1, 1000};
        std::string audioExtradata;
    };

    // Public as the camera view sets it right after layer: whether the
    // first picture may be saved as the camera's thumbnail.
    bool m_canSaveInfo = true;

protected:
    VideoPlayer() = default;

private:
    friend void* threadVideoPlayer(void* player);

    // Who hears of a run that failed: the player while it lives (main
    // thread only), so that a report queued for the main thread finds no
    // destroyed player.
    struct ReportTarget {
        VideoPlayer* player = nullptr;
    };

    void fitVideoImage(float pictureWidth, float pictureHeight, bool honourMiniScreen);
    void placeOverlays();
    void setRunning(bool running);
    void joinThread();
    // The player thread's body for the run of `generation`.
    void runPlayerThread(uint64_t generation, tess::Scheduler* scheduler);
    // Main thread: tells the camera view when the failed run is still the
    // player's current one.
    void deliverPlayFailed(uint64_t generation, video::StreamEnd reason);
    void saveThumbnail(const VideoPlayerData& picture);
    void endRecordings();

    // The stream thread; stopVideo, the next startVideo and the destructor
    // join it.
    tess::JoiningThread m_thread;
    bool m_isRunning = false; // guarded by m_lock
    LinuxLock m_lock;
    video::LivePlayViewLink* m_videoPlayView = nullptr; // not owned
    video::LiveFeed* m_liveFeed = nullptr;              // not owned; written before the thread starts
    std::atomic<bool> m_isStop{true};
    std::atomic<int64_t> m_openStartTime{0}; // microseconds, the stream thread's
    std::atomic<bool> m_isOpened{false};     // the stream thread's
    std::atomic<bool> m_isWatchingPackets{false}; // the stream thread's packet watch
    std::atomic<int64_t> m_lastPacketMicros{0};
    int m_cameraId = 0;
    bool m_isShowPicture = false;
    // Counted among the players drawing with the shared plane textures.
    bool m_countedPlayer = false;
    // Marks the frame for a new picture: only the picture's window
    // rectangle when this is the one player the shared planes show in.
    void markNewPicture();
    bool m_isSnapshotDone = false;
    bool m_isMiniScreen = true;
    bool m_isLocalPlay = false; // written before the thread starts
    strTag_Camera_Info m_cameraInfo; // written before the thread starts
    bool m_isOvertrunCamera = false;
    std::list<VideoPlayerData*> m_videoPlayerDataList; // guarded by m_dataLock; at most one after a push
    LinuxLock m_dataLock;
    tess::Sprite* m_videoImage = nullptr; // a child; not retained apart from that
    int m_videoWidth = 0;
    int m_videoHeight = 0;
    // Raised by each start of a thread and each stop (main thread): a
    // failure report of an earlier run is not delivered.
    std::atomic<uint64_t> m_runGeneration{0};
    std::shared_ptr<ReportTarget> m_reportTarget = std::make_shared<ReportTarget>();
    // Guarded by m_recorderLock, every one.
    bool m_isRecording = false;
    VideoRecorder* m_recorder = nullptr;
    VideoRecorder2* m_recorder2 = nullptr;
    LinuxLock m_recorderLock;
    int64_t m_packetCount = 0;
    // Own copies of the stream's parameters (null: none given yet).
    AVCodecParameters* m_videoCodecCtx = nullptr;
    AVCodecParameters* m_audioCodecCtx = nullptr;
    int m_videoStreamIndex = 0;
    int m_audioStreamIndex = 1;
    AVRational m_videoTimeBase{1, 1000};
    AVRational m_audioTimeBase{1, 1000};
    RecorderHeader m_header;
};

// The current player: set by startVideo, cleared by stopVideo (main
// thread); other threads only read it.
extern std::atomic<VideoPlayer*> _pVideoPlayer;

// The player thread's entry; its argument is the player. Null at once for
// a null argument.
void* threadVideoPlayer(void* player);
