/*
 * Turns queued media packets into the picture on a scene node. A worker thread loops over stream
 * runs: each run waits for a usable header, opens a decoder, then takes, records, decodes and
 * publishes one packet at a time. Publishing overwrites a single picture buffer, and the per-frame
 * update uploads whatever that buffer holds then. Starting and stopping work through a flag plus
 * two counters, so a stop followed quickly by a start still ends the old run and begins a new one.
 * The recorder can start only between a run's stream set-up and its end, because it needs the
 * decoder parameters kept for that time.
 */
#include "app/video/TimelapsePlayer.h"

#include "app/common/Globals.h"
#include "app/video/LiveFeed.h"
#include "app/video/MemoryInput.h"
#include "app/video/PlayerDecoders.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Clock.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/ui/UIText.h"
#include "engine/base/StdoutLog.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/hwcontext.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
}

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr float kUpsideDownDegrees = 180.0f;
constexpr int kVideoStreamIndex = 0;

// The programs' texts. The three fragment shaders share one body and differ
// only in where U and V are sampled; the matrix takes luma as it stands.
constexpr char kVertexShader[] =
    "attribute vec4 a_position;attribute vec2 a_texCoord;\n#ifdef GL_ES\nvarying mediump vec2 v_texCoord;\n"
    "#else\nvarying vec2 v_texCoord;\n#endif\n"
    "void main(void){gl_Position = TS_PMatrix * a_position;v_texCoord = a_texCoord;}";

#define TESS_TIMELAPSE_FRAGMENT(samplers, readU, readV)                                                           \
    samplers "\n#ifdef GL_ES\nvarying mediump vec2 v_texCoord;\n#else\nvarying vec2 v_texCoord;\n#endif\n"        \
             "void main(void){\n#ifdef GL_ES\nmediump vec3 yuv;lowp vec3 rgb;\n#else\nvec3 yuv;vec3 rgb;\n"        \
             "#endif\nyuv.x = texture2D(y_texture, v_texCoord).r;yuv.y = " readU " - 0.5;yuv.z = " readV         \
             " - 0.5;rgb = mat3( 1,       1,         1,0,       -0.39465,  2.03211,1.13983, -0.58060,  0) * yuv;" \
             "gl_FragColor = vec4(rgb, 1);}"
#define TESS_TIMELAPSE_TWO_SAMPLERS "uniform sampler2D y_texture;uniform sampler2D u_texture;"

// NV12 interleaves chroma with U first, so U is read from r and V from a.
constexpr char kNv12Fragment[] = TESS_TIMELAPSE_FRAGMENT(
    TESS_TIMELAPSE_TWO_SAMPLERS, "texture2D(u_texture, v_texCoord).r", "texture2D(u_texture, v_texCoord).a");
// NV21 stores V first, so the two channels swap places.
constexpr char kNv21Fragment[] = TESS_TIMELAPSE_FRAGMENT(
    TESS_TIMELAPSE_TWO_SAMPLERS, "texture2D(u_texture, v_texCoord).a", "texture2D(u_texture, v_texCoord).r");
constexpr char kThreePlaneFragment[] =
    TESS_TIMELAPSE_FRAGMENT(TESS_TIMELAPSE_TWO_SAMPLERS "uniform sampler2D v_texture;",
                            "texture2D(u_texture, v_texCoord).r", "texture2D(v_texture, v_texCoord).r");

#undef TESS_TIMELAPSE_TWO_SAMPLERS
#undef TESS_TIMELAPSE_FRAGMENT

// The plane textures and program every timelapse player shares.
YuvSharedDrawing& sharedDrawing() {
    // The object is never deleted, so no destructor runs for it at process exit;
    // purgeSharedDrawing is the way its drawing state is released.
    static YuvSharedDrawing* drawing = new YuvSharedDrawing(kVertexShader, &VideoSpeedPlay::fragmentShader);
    return *drawing;
}

// The frames and contexts of one stream run, released however it ends.
struct StreamRun {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* transfer = nullptr;
    AVPacket* packet = nullptr;

    // Each of these calls accepts a null pointer, so a run may return after any partial set-up.
    // Freeing the packet also drops the data it still refers to, which the loop's break paths rely
    // on. The codec context takes its extradata with it, and the format context its streams.
    ~StreamRun() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&transfer);
        avcodec_free_context(&codec);
        avformat_free_context(format);
    }
};

// The codec a header's tag names: MOV video tags first, then RIFF's.
AVCodecID codecIdForTag(uint32_t tag) {
    // The list must end in null. The tables are searched in this order, so a tag found in both
    // takes its MOV meaning; a tag in neither gives AV_CODEC_ID_NONE.
    const AVCodecTag* const tables[] = {avformat_get_mov_video_tags(), avformat_get_riff_video_tags(), nullptr};
    return av_codec_get_id(tables, tag);
}

// Sets up the decoder context of the run's one video stream from the header
// and the view's set-up data. False when the header's values cannot be
// used: no time scale, or set-up data longer than the limit or missing.
bool setUpVideoStream(AVStream* stream, AVCodecContext* codec, AVCodecID codecId, const t_VideoHeader& header,
                      const uint8_t* extradata) {
    // Copied out of the packed record before use; time_base, for one, sits at the odd offset 21.
    const uint16_t timeScale = header.time_base;
    const uint16_t extradataLength = header.video_extra_size;
    // A zero time scale would become the denominator of the time base. The length is checked
    // before anything is allocated or copied.
    if (timeScale == 0 || extradataLength > kVideoExtradataMaxLength ||
        (extradataLength > 0 && extradata == nullptr)) {
        tess::log("timelapse: the stream header is refused (time scale %u, set-up data %u bytes)", timeScale,
                  extradataLength);
        return false;
    }
    // One tick is 1/timeScale seconds: with a scale of 1000, a packet time of 2500 means 2.5 s.
    const AVRational timeBase{1, timeScale};
    codec->codec_id = codecId;
    codec->width = header.width;
    codec->height = header.height;
    codec->time_base = timeBase;
    codec->pkt_timebase = timeBase;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    stream->time_base = timeBase;
    if (extradataLength > 0) {
        // FFmpeg requires zeroed padding after the extradata because its bit readers may read past
        // the end. The block must come from the av_malloc family, as the codec context frees it.
        codec->extradata = static_cast<uint8_t*>(av_mallocz(size_t(extradataLength) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (codec->extradata == nullptr) {
            return false;
        }
        std::memcpy(codec->extradata, extradata, extradataLength);
        codec->extradata_size = extradataLength;
    }
    // Must come last: it copies the context's fields into the stream, so a value set later would
    // not reach codecpar.
    return avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
}

} // namespace

// ---------------------------------------------------------------- creation

VideoSpeedPlay* VideoSpeedPlay::create() { return tess::initAutoreleased(new (std::nothrow) VideoSpeedPlay()); }

VideoSpeedPlay* VideoSpeedPlay::layer(const strTag_Camera_Info& cameraInfo) {
    VideoSpeedPlay* player = create();
    if (player == nullptr) {
        return nullptr;
    }
    player->m_cameraInfo = cameraInfo;
    player->setMiniScreen(false);
    return player;
}

// Fields come first, then the textures and children, and the thread last, because the thread reads
// the flags and the feed pointer as soon as it runs. A false return leaves no thread behind, and
// the destructor handles that case.
bool VideoSpeedPlay::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_videoPlayView = nullptr;
    m_liveFeed = nullptr;
    m_threadRunning = false;
    m_isStop = true;
    m_isOpened = false;
    m_isShowImage = false;
    m_isMiniScreen = false;
    m_isOvertrunCamera = false;
    m_spriteWidth = 0;
    m_spriteHeight = 0;

    // Made once per process; later players use the same three.
    if (!sharedDrawing().ensureTextures()) {
        tess::log("<<<<<<<<<<<<纹理创建失败!>>>>>>>>>>>>");
        return false;
    }

    const tess::Size size = getContentSize();
    m_loadingText = tess::ui::Text::create("", FONT_Regular, app_size_large);
    if (m_loadingText != nullptr) {
        m_loadingText->setPosition(tess::Vec2(size.width / 2, size.height / 2));
        addChild(m_loadingText, kLoadingTextZOrder, kLoadingTextTag);
    }
    // The sprite sizes are 0 x 0 at this point, so the first real picture always differs from them
    // and drawFrame replaces this sprite.
    m_videoImage = tess::Sprite::create(kPlaceholderImage);
    if (m_videoImage != nullptr) {
        m_videoImage->setVisible(false);
        m_videoImage->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        addChild(m_videoImage, kPlaceholderZOrder, kPlaceholderTag);
    }

    // Idle until startVideo: the stop request is still set.
    m_threadRunning = true;
    // The running flag has to be true before the thread exists, otherwise its loop could end at
    // the first test.
    m_playThread = std::thread(threadPlayVideo2, this);
    schedule(TESS_SCHEDULE_SELECTOR(VideoSpeedPlay::update));
    setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    return true;
}

VideoSpeedPlay::~VideoSpeedPlay() {
    // A node dropped without leaving its scene still ends its thread, and
    // asks the run to stop before it waits for it.
    endStreamThread();
    (void)stopRecording(); // a finished file with packets reaches the album
    // Done after the join and after the recording has ended, so neither the stream thread nor a
    // recorder is still at work when the parameters and the picture buffer go.
    clearRecorderParameters();
    std::free(m_imageBuffer);
    m_imageBuffer = nullptr;
}

// ---------------------------------------------------------------- lifecycle

void VideoSpeedPlay::onEnter() {
    tess::ui::Layout::onEnter();
    if (m_loadingText != nullptr) {
        const tess::Size size = getContentSize();
        m_loadingText->setPosition(tess::Vec2(size.width / 2, size.height / 2));
    }
}

void VideoSpeedPlay::onExit() {
    tess::ui::Layout::onExit();
    // The thread is joined before the children are removed. A recording is not finished here;
    // stopRecording or the destructor does that.
    endStreamThread();
    stopAllActions();
    removeAllChildrenWithCleanup(true);
    // The children were released with the removal, so the raw pointers are cleared to keep later
    // calls from using them.
    m_videoImage = nullptr;
    m_loadingText = nullptr;
}

void VideoSpeedPlay::wakeStreamThread() {
    { std::lock_guard<std::mutex> guard(m_wakeMutex); ++m_wakeCount; }
    m_wake.notify_all();
}

// Comparing counts filters out spurious wake-ups: with 4 seen, only a change to 5 or beyond ends
// the wait early. A wake that came just before this call is not noticed, but the time limit keeps
// that delay to about a millisecond.
void VideoSpeedPlay::idleWait() {
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    const uint64_t seen = m_wakeCount;
    m_wake.wait_for(lock, std::chrono::microseconds(kIdleWaitMicros), [&] { return m_wakeCount != seen; });
}

// The flags must be set before the join, or a playing run would never return. Calling it again is
// harmless, since a joined thread is no longer joinable. It must not run on the stream thread,
// which cannot join itself.
void VideoSpeedPlay::endStreamThread() {
    ++m_stopCount;
    m_isStop = true;
    m_threadRunning = false;
    wakeStreamThread();
    if (m_playThread.joinable()) {
        m_playThread.join();
    }
}

void VideoSpeedPlay::startVideo() {
    {
        // The count and the flag change under one lock, so endRun sees both or neither and cannot
        // cancel a start that has just been made.
        std::lock_guard<std::mutex> guard(m_wakeMutex);
        ++m_startCount;
        m_isStop = false;
    }
    wakeStreamThread();
}

// Returns without waiting; the run may still be inside a decode call. Only endStreamThread waits
// for the thread.
void VideoSpeedPlay::stopVideo() {
    ++m_stopCount;
    m_isStop = true;
    wakeStreamThread();
}

// Example: a run began at start count 3. If the count is still 3, the stop request is set and the
// thread idles. If startVideo has raised it to 4, the flag stays clear and the thread's loop
// begins another run.
void VideoSpeedPlay::endRun(uint64_t startCount) {
    // A start that came while this run was ending asks for the next run.
    std::lock_guard<std::mutex> guard(m_wakeMutex);
    if (m_startCount == startCount) {
        m_isStop = true;
    }
}

void* threadPlayVideo2(void* argument) {
    auto* player = static_cast<VideoSpeedPlay*>(argument);
    if (player == nullptr) {
        return nullptr;
    }
    while (player->m_threadRunning) {
        if (!player->m_isStop) {
            (void)VideoSpeedPlay::loadRtspVideo(player);
        }
        // Also reached after a run, so one that returns without a stop request is repeated after a
        // short pause rather than in a tight loop.
        player->idleWait();
    }
    return nullptr;
}

int VideoSpeedPlay::interrupt_cb(void* argument) {
    auto* player = static_cast<VideoSpeedPlay*>(argument);
    if (player == nullptr) {
        return 1;
    }
    // The comparison is strict: a run started at 5,000,000 is aborted from 15,000,001 on, not at
    // 15,000,000. Once m_isOpened is set, the time no longer matters and only the stop flag
    // decides.
    if (!player->m_isOpened && tess::Clock::monotonicMicros() - player->m_openTime > kOpenTimeoutMicros) {
        return 1;
    }
    return player->m_isStop ? 1 : 0;
}

// ---------------------------------------------------------------- the stream run

void* VideoSpeedPlay::loadRtspVideo(void* argument) {
    auto* player = static_cast<VideoSpeedPlay*>(argument);
    if (player != nullptr) {
        player->runStream();
    }
    return nullptr;
}

// One run from header to last packet, on the stream thread. Failures to allocate the first records
// or to open a decoder end it through endRun, so playing again takes another startVideo; a failure
// to get frames leaves the request standing and is retried.
void VideoSpeedPlay::runStream() {
    uint64_t startCount = 0;
    {
        std::lock_guard<std::mutex> guard(m_wakeMutex);
        startCount = m_startCount;
    }
    // Remembers which stops are older than this run. If stopVideo raises the count from 7 to 8 and
    // startVideo clears the flag at once, runStopped still sees 8 against 7 and ends the run, and
    // endRun then leaves the newer start in force.
    const uint64_t stopCount = m_stopCount;
    ++m_runCount;
    av_log_set_flags(AV_LOG_SKIP_REPEATED);
    StreamRun run;
    run.format = avformat_alloc_context();
    run.packet = av_packet_alloc();
    if (run.format == nullptr || run.packet == nullptr) {
        endRun(startCount);
        return;
    }
    // The context only describes the one video stream for the decoder and
    // the recorder; it is never opened and reads nothing.
    m_openTime = tess::Clock::monotonicMicros();
    m_isOpened = false;
    run.format->interrupt_callback.callback = &VideoSpeedPlay::interrupt_cb;
    run.format->interrupt_callback.opaque = this;
    m_isOpened = true;
    tess::log("RTSP URL opened");

    // The header counts its index entries once the view has it all.
    const auto feedHeader = [this]() {
        // Asked afresh at each call because the main thread may set or replace the feed while the
        // run waits. Without a feed the zeroed header has length 0, so the wait goes on.
        video::LiveFeed* feed = getLiveFeed();
        return feed != nullptr ? feed->getVideoHeader() : t_VideoHeader{};
    };
    t_VideoHeader header = feedHeader();
    // A stop leaves this loop with the header still unfilled. A zeroed one has time base 0, which
    // setUpVideoStream refuses, so no decoder is opened from it.
    while (!runStopped(stopCount) && header.length == 0) {
        idleWait();
        header = feedHeader();
    }
    video::LiveFeed* feed = getLiveFeed();
    run.format->iformat = av_find_input_format("mp4");

    const AVCodecID codecId = codecIdForTag(header.video_codec_tag);
    const AVCodec* decoder =
        getIsHWDecord(nullptr) != 0 ? avcodec_find_hw_decoder(codecId) : avcodec_find_decoder(codecId);
    bool opened = false;
    if (decoder != nullptr) {
        AVStream* stream = avformat_new_stream(run.format, nullptr);
        run.codec = avcodec_alloc_context3(decoder);
        if (stream != nullptr && run.codec != nullptr &&
            setUpVideoStream(stream, run.codec, codecId, header, feed != nullptr ? feed->getExtradata1() : nullptr)) {
            tess::log("v_stream width %d height %d", int(header.width), int(header.height));
            // Comes before the decoder is opened, so the kept parameters hold the header's values.
            // From here startRecording can succeed; if the open fails, the parameters are cleared
            // again below.
            setRecorderInfo(run.codec, stream->index, stream->time_base);
            opened = avcodec_open2(run.codec, decoder, nullptr) >= 0;
        }
    }
    if (!opened) {
        // A stop during set-up is an expected end and is not logged as a decoder failure.
        if (!runStopped(stopCount)) {
            tess::log("timelapse: no decoder opens for codec tag 0x%08x", unsigned(header.video_codec_tag));
        }
        clearRecorderParameters();
        endRun(startCount);
        return;
    }
    run.frame = av_frame_alloc();
    run.transfer = av_frame_alloc();
    if (run.frame == nullptr || run.transfer == nullptr || run.codec->pix_fmt == AV_PIX_FMT_NONE) {
        // Not a stop: the thread begins a new run after its pause.
        clearRecorderParameters();
        return;
    }

    while (!runStopped(stopCount)) {
        video::LiveFeed* source = getLiveFeed();
        if (source == nullptr) {
            idleWait();
            continue;
        }
        t_VideoPacket record = source->getVideoPacket();
        const int taken = video_take_packet(&record, run.packet);
        // An empty queue waits, while any other result that is not a taken packet goes straight on
        // to the next record.
        if (taken == kVideoTakeNone) {
            idleWait();
            continue;
        }
        if (taken != kVideoTakeTaken) {
            continue;
        }
        // Before the stream check and the decoder, so packets of other streams are recorded too
        // and a packet that fails to decode has already been offered to the recorder.
        appPacket(run.packet);
        if (run.packet->stream_index != kVideoStreamIndex) {
            av_packet_unref(run.packet);
            continue;
        }
        (void)avcodec_send_packet(run.codec, run.packet);
        const int received = avcodec_receive_frame(run.codec, run.frame);
        // EAGAIN means the decoder wants more input before it can give a picture. That is no
        // error: the frame stays empty, and publishing it marks the picture as 0 x 0, which
        // drawFrame passes over.
        if (received < 0 && received != AVERROR(EAGAIN) && received != AVERROR_EOF) {
            av_frame_unref(run.transfer);
            std::fprintf(stderr, "Error while decoding\n");
            tess::logToStdout("Error while decoding");
            std::fflush(stdout);
            break;
        }
        // A frame with a hardware context has its pixels in device memory, so they are copied to
        // system memory before the planes can be read.
        if (received >= 0 && run.frame->hw_frames_ctx != nullptr) {
            if (av_hwframe_transfer_data(run.transfer, run.frame, 0) < 0) {
                std::fprintf(stderr, "Error transferring the data to system memory\n");
                av_frame_unref(run.frame);
                break;
            }
            // av_frame_move_ref does not release what its destination holds, so the hardware frame
            // has to be dropped first or it would leak.
            av_frame_unref(run.frame);
            av_frame_move_ref(run.frame, run.transfer);
        } else {
            av_frame_unref(run.transfer);
        }
        // Decoding can take a while, so the stop is checked again here to keep a stopped run from
        // publishing one more picture.
        if (runStopped(stopCount)) {
            break;
        }
        publishFrame(run.frame);
        av_frame_unref(run.frame);
        av_packet_unref(run.packet);
    }
    // The decoder context goes with the run; a recording keeps its own
    // copy of the parameters.
    clearRecorderParameters();
    endRun(startCount);
}

void VideoSpeedPlay::publishFrame(const AVFrame* frame) {
    // Conversion happens before the lock is taken, so the main thread waits only for the copy.
    const AVFrame* carried = m_converter.carried(frame);
    std::lock_guard<std::mutex> guard(m_imageMutex);
    if (carried == nullptr) {
        // Zero sizes alone mark the picture as empty; the buffer is kept for the next frame.
        m_imageWidth = 0;
        m_imageHeight = 0;
        return;
    }
    const YuvPictureLayout layout = yuvPictureLayout(carried->width, carried->height, carried->format);
    // Reused only when the size matches exactly. m_imageBufferSize always follows the real
    // allocation, because the copy and the upload both rely on it as their bound.
    if (m_imageBuffer != nullptr && m_imageBufferSize != layout.recordSize) {
        std::free(m_imageBuffer);
        m_imageBuffer = nullptr;
        m_imageBufferSize = 0;
    }
    if (m_imageBuffer == nullptr) {
        m_imageBuffer = static_cast<uint8_t*>(std::malloc(layout.recordSize));
        m_imageBufferSize = m_imageBuffer != nullptr ? layout.recordSize : 0;
    }
    if (m_imageBuffer == nullptr || !copyYuvFrame(carried, m_imageBuffer, m_imageBufferSize)) {
        m_imageWidth = 0;
        m_imageHeight = 0;
        return;
    }
    // Set only after the whole copy succeeded and under the same lock, so drawing never pairs new
    // sizes with old or half-written pixels.
    m_pixelFormat = carried->format;
    m_imageWidth = carried->width;
    m_imageHeight = carried->height;
}

// Each pointer may be null. The format keeps its last value when the picture is empty, so judge by
// the sizes.
void VideoSpeedPlay::getPictureInfo(int* width, int* height, int* format) {
    std::lock_guard<std::mutex> guard(m_imageMutex);
    if (width != nullptr) *width = m_imageWidth;
    if (height != nullptr) *height = m_imageHeight;
    if (format != nullptr) *format = m_pixelFormat;
}

// ---------------------------------------------------------------- drawing

void VideoSpeedPlay::update(float /*delta*/) {
    if (!m_isStop) {
        drawFrame();
    }
}

const char* VideoSpeedPlay::vertexShader() { return kVertexShader; }

const char* VideoSpeedPlay::fragmentShader(YuvProgramKind kind) {
    return kind == YuvProgramKind::Nv12   ? kNv12Fragment
           : kind == YuvProgramKind::Nv21 ? kNv21Fragment
                                          : kThreePlaneFragment;
}

void VideoSpeedPlay::fitSprite(float pictureWidth, float pictureHeight, bool stretch) {
    const tess::Size size = getContentSize();
    fitPictureSprite(m_videoImage, size.width, size.height, pictureWidth, pictureHeight, stretch);
}

// Holds the picture lock through sprite building and upload, so the stream thread cannot overwrite
// or free the buffer meanwhile.
void VideoSpeedPlay::drawFrame() {
    bool firstPicture = false;
    {
        std::lock_guard<std::mutex> guard(m_imageMutex);
        const int width = m_imageWidth;
        const int height = m_imageHeight;
        if (m_imageBuffer == nullptr || width == 0 || height == 0) {
            return;
        }
        // A change of size, say 640 x 360 to 1280 x 720, needs a new sprite; pictures of the same
        // size only refresh the textures.
        if (width != m_spriteWidth || height != m_spriteHeight) {
            m_spriteWidth = width;
            m_spriteHeight = height;
            if (m_videoImage != nullptr) {
                removeChild(m_videoImage, true);
                m_videoImage = nullptr;
            }
            m_videoImage = makeYuvPictureSprite(m_imageBuffer, width, height);
            if (m_videoImage == nullptr) {
                // Zero cannot equal a real width, so the comparison above fails at the next frame
                // and the sprite is built again.
                m_spriteWidth = 0; // tried again at the next frame
                m_spriteHeight = 0;
            } else {
                addChild(m_videoImage);
                if (tess::GLProgramState* state = sharedDrawing().programFor(m_pixelFormat)) {
                    m_videoImage->setGLProgramState(state);
                }
            }
        }
        if (m_videoImage == nullptr) {
            return;
        }
        if (m_isOvertrunCamera) {
            m_videoImage->setRotation(kUpsideDownDegrees);
        }
        fitSprite(float(width), float(height), m_isMiniScreen);
        m_videoImage->setVisible(true);
        // A picture whose format no program draws is not uploaded: the
        // textures keep the previous picture.
        (void)uploadYuvPlanes(sharedDrawing().textures(), m_imageBuffer, m_imageBufferSize, width, height,
                              m_pixelFormat);
        // exchange returns the earlier value, so this is true for the first picture only. The flag
        // is reset in init alone, so later runs of the same node do not tell the view again.
        firstPicture = !m_isShowImage.exchange(true);
    }
    // Told outside the picture lock: the view may call back into the node.
    if (firstPicture) {
        if (video::TimelapseViewLink* view = getVideoPlayView()) {
            view->showSpeedVideo();
        }
    }
    if (getChildByTag(kLoadingTextTag) != nullptr) {
        removeChildByTag(kLoadingTextTag, true);
        // Cleared with the removal, because onEnter would otherwise position a released child.
        m_loadingText = nullptr;
    }
}

// Fits without stretching, using the sprite's own size. The next drawn picture is fitted again,
// with the mini-screen flag deciding the stretch.
void VideoSpeedPlay::setLandscape(bool landscape) {
    m_isLandscape = landscape;
    std::lock_guard<std::mutex> guard(m_imageMutex);
    if (m_videoImage != nullptr) {
        const tess::Size size = m_videoImage->getContentSize();
        fitSprite(size.width, size.height, false);
    }
}

// Only the text is moved here; the picture takes the new size when drawFrame next fits it.
void VideoSpeedPlay::setVideoSize(const tess::Size& size) {
    setContentSize(size);
    setClippingEnabled(true);
    setAnchorPoint(getAnchorPoint());
    setPosition(getPosition());
    if (tess::Node* text = getChildByTag(kLoadingTextTag)) {
        text->setPosition(tess::Vec2(size.width / 2, size.height / 2));
    }
}

// ---------------------------------------------------------------- recording

void VideoSpeedPlay::setRecorderInfo(AVCodecContext* codecContext, int streamIndex, AVRational timeBase) {
    AVCodecParameters* parameters = nullptr;
    if (codecContext != nullptr) {
        parameters = avcodec_parameters_alloc();
        if (parameters != nullptr && avcodec_parameters_from_context(parameters, codecContext) < 0) {
            // Freeing also nulls the pointer, so a failed copy ends up the same as a null context:
            // nothing is kept and startRecording does nothing.
            avcodec_parameters_free(&parameters);
        }
    }
    std::lock_guard<std::mutex> guard(m_recorderLock);
    // The previous copy is released before it is replaced; a null one is accepted.
    avcodec_parameters_free(&m_recordParameters);
    m_recordParameters = parameters;
    m_recordStreamIndex = streamIndex;
    m_recordTimeBase = timeBase;
}

// Blocks new recordings until another run sets its stream up. A recorder already at work is left
// alone.
void VideoSpeedPlay::clearRecorderParameters() {
    std::lock_guard<std::mutex> guard(m_recorderLock);
    avcodec_parameters_free(&m_recordParameters);
}

void VideoSpeedPlay::startRecording() {
    std::lock_guard<std::mutex> guard(m_recorderLock);
    // Without parameters there is no stream to describe, and a second recorder would overwrite the
    // pointer to the first.
    if (m_recordParameters == nullptr || m_recorder != nullptr) {
        return;
    }
    const std::string path = newRecordingFile();
    if (path.empty()) {
        return;
    }
    // Null sound parameters and index -1 go together: the file gets a video stream only. The cast
    // gives the null a definite pointer type.
    auto* recorder = new VideoRecorder(path, VideoRecorder::WallClock, m_recordParameters, m_recordTimeBase,
                                       m_recordStreamIndex, static_cast<const AVCodecParameters*>(nullptr),
                                       AVRational{1, 1000}, -1);
    // A recorder that did not start printed why; nothing records.
    (void)keepStartedRecorder(m_recorder, recorder, &m_isRecording, &m_recordPacketCount);
}

// Holding the lock keeps appPacket from handing a packet to a recorder that is being finished.
RecordingResult VideoSpeedPlay::stopRecording(const Utils::AlbumCopied& copied) {
    std::lock_guard<std::mutex> guard(m_recorderLock);
    return endRecorder(m_recorder, &m_isRecording, &m_recordPacketCount, copied);
}

void VideoSpeedPlay::appPacket(AVPacket* packet) {
    std::lock_guard<std::mutex> guard(m_recorderLock);
    if (packet != nullptr && m_recordParameters != nullptr && m_recorder != nullptr && m_isRecording) {
        (void)m_recorder->addPacket(packet);
        // Counts packets handed over, whatever addPacket returned; failed writes are reported by
        // getRecordingWriteFailed.
        ++m_recordPacketCount;
    }
}

bool VideoSpeedPlay::getIsRecording() {
    std::lock_guard<std::mutex> guard(m_recorderLock);
    return m_isRecording;
}

bool VideoSpeedPlay::getRecordingWriteFailed() {
    std::lock_guard<std::mutex> guard(m_recorderLock);
    // False when no recorder exists, so it has to be asked while the recording is still running.
    return m_recorder != nullptr && m_recorder->writeFailed();
}

int64_t VideoSpeedPlay::getRecordPacketCount() {
    std::lock_guard<std::mutex> guard(m_recorderLock);
    return m_recordPacketCount;
}

// ---------------------------------------------------------------- shared drawing

const GLuint* VideoSpeedPlay::sharedPlaneTextures() { return sharedDrawing().textures(); }

tess::GLProgramState* VideoSpeedPlay::sharedProgramState() { return sharedDrawing().programState(); }

int VideoSpeedPlay::sharedProgramFormat() { return sharedDrawing().programFormat(); }

// Acts on the state all players share, so it affects each live player and not just one.
void VideoSpeedPlay::purgeSharedDrawing() { sharedDrawing().purge(); }
