/*
 * Shows one camera's stream in a scene node and records it on request. startVideo launches a
 * thread that runs the stream, decoded pictures arrive through pushVideoPlayerData as heap
 * records, and the scheduled update takes the waiting one, uploads it to plane textures shared by
 * all players and frees it. Three locks split the state: m_lock for the running flag, m_dataLock
 * for the picture hand-off, m_recorderLock for the recorders, their stream parameters and the
 * packet count. Each start and stop raises m_runGeneration, so a failure reported by an earlier
 * run is dropped. The thread has to be joined before the node's members go away, which the
 * destructor does.
 */
#include "app/video/VideoPlayer.h"

#include "app/account/CameraThumbnail.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/video/LiveStream.h"
#include "app/video/LiveThumbnail.h"
#include "app/video/MediaLayer.h"
#include "app/video/TvPlayEntry.h"
#include "engine/2d/Sprite.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/FrameDirty.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/math/AffineTransform.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

// The player that called startVideo last. It is cleared by compare-and-exchange, so a player that
// stops late cannot erase the pointer of one that started after it.
std::atomic<VideoPlayer*> _pVideoPlayer{nullptr};

namespace {

// The drawing state every player shares (main thread only): the plane
// textures and the current YUV program's state with the format it was
// built for.
YuvSharedDrawing& sharedDrawing() {
    // Built on first use and never deleted, so no destructor runs for it during process exit.
    static YuvSharedDrawing* drawing = new YuvSharedDrawing(yuvVertexShader(), &yuvFragmentShader);
    return *drawing;
}

// Players alive: a new picture in the shared plane textures shows in every
// one of them.
std::atomic<int> g_livePlayers{0};

// The window pixels a node's drawn rectangle may light (exactly those it
// lights unless a pixel centre lies within rounding of an edge); empty when
// it cannot be told.
tess::FrameRect windowRectOf(tess::Node* node) {
    // Without a view or a node the result is an empty rectangle, which markNewPicture takes as the
    // sign to mark without a rectangle.
    tess::GLView* view = tess::Director::getInstance()->getOpenGLView();
    if (view == nullptr || node == nullptr) {
        return tess::FrameRect{};
    }
    // The node's own rectangle starts at 0,0 in its local space; the world transform then adds
    // position, scale and rotation, so an upside-down or fitted picture is covered where it really
    // appears.
    const tess::Size size = node->getContentSize();
    return view
        ->windowCoverageOf(tess::RectApplyTransform(tess::Rect(0.0f, 0.0f, size.width, size.height),
                                                    node->getNodeToWorldTransform()))
        .possible;
}

// The badge: a black strip at opacity 200 around its "Image" text.
constexpr uint8_t kBadgeOpacity = 200;
// Total for both sides, not per side: a text 80 wide gives a badge 100 wide with the text centred
// at 50, leaving 10 on the left and 10 on the right.
constexpr float kBadgePadding = 20.0f;
constexpr float kBadgeHeight = 40.0f;
constexpr float kBadgeInset = 100.0f; // from the node's top right corner
constexpr float kUpsideDownDegrees = 180.0f;
// How long the standalone player's picture poll waits when no new picture
// was ready.
constexpr std::chrono::milliseconds kStandalonePollInterval{1};

// An owned copy of stream parameters; null for null or when memory runs out.
AVCodecParameters* copyParameters(const AVCodecParameters* parameters) {
    if (parameters == nullptr) {
        return nullptr;
    }
    // When copying fails, avcodec_parameters_free also sets the pointer to null, so the return
    // below hands out either a complete copy or null. The caller owns the copy.
    AVCodecParameters* copy = avcodec_parameters_alloc();
    if (copy != nullptr && avcodec_parameters_copy(copy, parameters) < 0) {
        avcodec_parameters_free(&copy);
    }
    return copy;
}

} // namespace

// ---------------------------------------------------------------- creation

VideoPlayer* VideoPlayer::create() { return tess::initAutoreleased(new (std::nothrow) VideoPlayer()); }

// The camera's values are set after create because init resets m_cameraId to 0 and turns the mini
// screen on; set earlier, they would be lost.
VideoPlayer* VideoPlayer::layer(const strTag_Camera_Info& cameraInfo) {
    VideoPlayer* player = create();
    if (player == nullptr) {
        return nullptr;
    }
    player->m_cameraId = static_cast<int>(cameraInfo.id);
    player->m_cameraInfo = cameraInfo;
    player->setMiniScreen(false);
    return player;
}

bool VideoPlayer::init() {
    if (!tess::Node::init()) {
        return false;
    }
    // The flag ties one increment to one decrement: a second init does not count the player twice,
    // and a player whose base init failed is not subtracted by the destructor.
    if (!m_countedPlayer) {
        m_countedPlayer = true;
        ++g_livePlayers;
    }
    m_isRunning = false;
    // A new player starts out stopped, so drawFrame returns at once until startVideo clears this.
    m_isStop = true;
    m_isOvertrunCamera = false;
    m_isLocalPlay = false;
    m_isSnapshotDone = false;
    m_canSaveInfo = true;
    m_isMiniScreen = true;
    m_videoPlayView = nullptr;
    m_isShowPicture = false;
    m_videoWidth = 0;
    m_videoHeight = 0;
    m_cameraId = 0;
    m_isRecording = false;
    m_recorder = nullptr;
    m_packetCount = 0;
    m_videoCodecCtx = nullptr;
    m_audioCodecCtx = nullptr;
    m_videoStreamIndex = 0;
    m_audioStreamIndex = 1;
    // Ticks of one millisecond until setRecorderInfo supplies the stream's own time bases: 2500
    // ticks are 2.5 seconds.
    m_videoTimeBase = AVRational{1, 1000};
    m_audioTimeBase = AVRational{1, 1000};
    // Reports queued for the main thread hold this small shared object instead of the player
    // itself; the destructor sets its pointer to null, so a report that runs later finds no player
    // and does nothing.
    m_reportTarget->player = this;

    // Made once per process; later players use the same three.
    if (!sharedDrawing().ensureTextures()) {
        tess::log("<<<<<<<<<<<<纹理创建失败!>>>>>>>>>>>>");
        return false;
    }

    const tess::Size size = getContentSize();
    showConnecting();

    // Its lasting place and scale come from setLandscape, which the camera
    // view applies before the node is shown.
    m_videoImage = tess::Sprite::create(kPlaceholderImage);
    // A missing placeholder does not fail init: the methods that use m_videoImage test it for
    // null, and the first usable picture brings its own sprite.
    if (m_videoImage != nullptr) {
        m_videoImage->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        addChild(m_videoImage, kVideoSpriteZOrder, kVideoSpriteTag);
    }

    auto* badge = tess::ui::Layout::create();
    auto* badgeText = tess::ui::Text::create("Image", FONT_Regular, app_size_large);
    if (badge != nullptr && badgeText != nullptr) {
        badge->setBackGroundColorType(tess::ui::Layout::BackGroundColorType::SOLID);
        badge->setBackGroundColor(tess::Color3B(0, 0, 0));
        badge->setBackGroundColorOpacity(kBadgeOpacity);
        badge->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        const tess::Size textSize = badgeText->getContentSize();
        badge->setContentSize(tess::Size(textSize.width + kBadgePadding, kBadgeHeight));
        badgeText->setPosition(tess::Vec2((textSize.width + kBadgePadding) / 2, kBadgeHeight / 2));
        badge->addChild(badgeText);
        badge->setPosition(tess::Vec2(size.width - kBadgeInset, size.height - kBadgeInset));
        badge->setVisible(false);
        addChild(badge, kBadgeZOrder, kBadgeTag);
    }

    schedule(TESS_SCHEDULE_SELECTOR(VideoPlayer::update));
    // The condition is asked of the view each time, and is false while no view is attached. It
    // captures this, so it may only be called while the player exists.
    if (tess::Scheduler* scheduler = getScheduler()) {
        scheduler->setTimersIdleWhen(
            this, [this] { return m_videoPlayView != nullptr && m_videoPlayView->waitsIdleForPicture(); });
    }
    setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    return true;
}

// The order matters. The report target is cut first so that no queued failure reaches a dying
// player; the thread is joined before the picture queue is emptied, since it may push a record
// until it returns; the call with null parameters then frees the codec parameter copies.
VideoPlayer::~VideoPlayer() {
    if (m_countedPlayer) {
        --g_livePlayers;
    }
    m_reportTarget->player = nullptr;
    endRecordings();
    // The stream thread leaves its loop only on the stop flag: set it
    // before the join, also for a player destroyed while it plays.
    m_isStop = true;
    joinThread();
    clearVideoPlayerData();
    setRecorderInfo(nullptr, 0, AVRational{1, 1000}, nullptr, 1, AVRational{1, 1000});
    VideoPlayer* self = this;
    _pVideoPlayer.compare_exchange_strong(self, nullptr);
}

// ---------------------------------------------------------------- lifecycle

void VideoPlayer::placeOverlays() {
    // init places the label and the badge from the size the node has then; this repeats it on
    // entering the scene, when the size may have been changed. Either child may be absent.
    const tess::Size size = getContentSize();
    if (tess::Node* loading = getChildByTag(kLoadingTextTag)) {
        loading->setPosition(tess::Vec2(size.width * 0.5f, size.height * 0.5f));
    }
    if (tess::Node* badge = getChildByTag(kBadgeTag)) {
        badge->setPosition(tess::Vec2(size.width - kBadgeInset, size.height - kBadgeInset));
    }
}

void VideoPlayer::onEnter() {
    tess::Node::onEnter();
    placeOverlays();
}

// Stopping comes before the children are removed. The sprite was one of those children, so the
// pointer is cleared to keep later calls such as setLandscape from touching a removed node.
void VideoPlayer::onExit() {
    tess::Node::onExit();
    m_isStop = true;
    stopVideo();
    stopAllActions();
    removeAllChildrenWithCleanup(true);
    m_videoImage = nullptr;
}

void VideoPlayer::setRunning(bool running) {
    AutoLinuxLock guard(&m_lock);
    m_isRunning = running;
}

bool VideoPlayer::IsRunning() {
    AutoLinuxLock guard(&m_lock);
    return m_isRunning;
}

void VideoPlayer::joinThread() { m_thread.join(); }

// Makes this the current player and starts its stream thread. Called while a run is already going,
// it starts nothing new but still clears the stop flag, so drawing resumes after stopAni.
void VideoPlayer::startVideo(bool isLocalPlay) {
    _pVideoPlayer = this;
    m_isLocalPlay = isLocalPlay;
    m_isStop = false;
    if (IsRunning()) {
        return;
    }
    // A stream thread that ended by itself cleared the running flag; it
    // has returned or is about to: join it before the next one starts.
    joinThread();
    setRunning(true);
    // The number is captured by the thread and compared when a failure is delivered. If run 3
    // fails and stopVideo has raised the counter to 4 before the report runs, the report is
    // ignored.
    const uint64_t generation = ++m_runGeneration;
    // Fetched before the thread starts and passed in, so the thread body does not have to ask the
    // node for it.
    tess::Scheduler* scheduler = getScheduler();
    // The body ends by the running flag (cleared by stopVideo), not by the
    // thread's own stop flag.
    m_thread.start([this, generation, scheduler](const std::atomic<bool>& /*stop*/) {
        runPlayerThread(generation, scheduler);
    });
}

void VideoPlayer::stopVideo(bool /*unused*/) {
    ++m_runGeneration; // a failure of the run being stopped is not reported
    // This flag ends the standalone picture loop and lets the next startVideo start a thread;
    // m_isStop below additionally halts drawing. Both are set before the join, which waits for the
    // thread body to return.
    setRunning(false);
    m_isStop = true;
    MP_Quit(); // the dormant standalone entry hands out no more pictures
    clearVideoPlayerData();
    joinThread();
    // Another player may have been made current since: leave that one.
    VideoPlayer* self = this;
    _pVideoPlayer.compare_exchange_strong(self, nullptr);
}

void VideoPlayer::pollStandalonePictures(const std::function<bool()>& running,
                                         const std::function<void(VideoPlayerData*)>& push) {
    // Runs until the caller's predicate turns false, which is checked once per round, so a stop
    // takes effect after at most the current poll, push or short sleep.
    while (running()) {
        uint8_t* data = nullptr;
        uint64_t size = 0;
        int width = 0;
        int height = 0;
        int got = 0;
        double pts = 0.0;
        int format = 0;
        tvPlayUIUpdate(&data, &size, &width, &height, &got, &pts, &format);
        if (got == 0 || data == nullptr) {
            // Nothing new: wait a little instead of spinning a core.
            std::this_thread::sleep_for(kStandalonePollInterval);
            continue;
        }
        // The record takes over the malloc'd bytes from the poll, and push takes over the record.
        // That matches freeVideoPlayerData, which uses free for the bytes and delete for the
        // record.
        auto* record = new VideoPlayerData();
        record->data = data;
        record->size = size;
        record->width = width;
        record->height = height;
        record->format = format;
        record->pts = pts;
        push(record);
    }
}

// Body of the player's thread. The end reason starts as Stopped, so the standalone branch never
// reports a failure; the live branch replaces it with what runLiveStream returns.
void VideoPlayer::runPlayerThread(uint64_t generation, tess::Scheduler* scheduler) {
    LiveRunEnd end = LiveRunEnd::Stopped;
    if (USER_TVPLAY) {
        // The dormant standalone player's pictures.
        pollStandalonePictures([this] { return IsRunning(); },
                               [this](VideoPlayerData* record) { pushVideoPlayerData(record); });
    } else {
        end = runLiveStream(this);
    }
    // So that the next startVideo starts a new stream thread.
    setRunning(false);
    // The failure is handed to the main thread because it ends up in the camera view. The lambda
    // copies the shared target, which keeps that object alive even if the player is destroyed
    // before the report runs. Without a scheduler the failure is not reported.
    if (end != LiveRunEnd::Stopped && scheduler != nullptr) {
        const std::shared_ptr<ReportTarget> target = m_reportTarget;
        scheduler->performFunctionInMainThread([target, generation, end] {
            if (target->player != nullptr) {
                target->player->deliverPlayFailed(generation, end);
            }
        });
    }
}

void VideoPlayer::deliverPlayFailed(uint64_t generation, video::StreamEnd reason) {
    if (generation != m_runGeneration.load()) {
        return; // stopped or started again since
    }
    tess::log("VideoPlayer: camera %d: the stream failed", m_cameraId);
    if (m_videoPlayView != nullptr) {
        m_videoPlayView->streamFailed(reason);
    }
}

// Thread entry in the plain C form. It uses the generation current at the call and passes no
// scheduler, so a failed stream ends here without a report to the view.
void* threadVideoPlayer(void* argument) {
    auto* player = static_cast<VideoPlayer*>(argument);
    if (player == nullptr) {
        return nullptr;
    }
    player->runPlayerThread(player->m_runGeneration.load(), nullptr);
    return nullptr;
}

// The start time is stored before the opened flag is cleared. isStreamOpenOverdue reads them in
// the opposite order, so once it sees an unopened stream it also sees the new start time and
// cannot measure from the previous opening.
void VideoPlayer::beginStreamOpening(int64_t nowMicros) {
    m_openStartTime = nowMicros;
    m_isOpened = false;
}

// Same order as in beginStreamOpening: the time goes first, so isStreamSilent never finds watching
// switched on with a packet time that was not yet set.
void VideoPlayer::watchPackets(int64_t nowMicros) {
    m_lastPacketMicros = nowMicros;
    m_isWatchingPackets = true;
}

// False until watchPackets has been called. A gap of exactly the deadline already counts as
// silent, whereas isStreamOpenOverdue needs more than its deadline.
bool VideoPlayer::isStreamSilent(int64_t nowMicros) const {
    return m_isWatchingPackets.load() && nowMicros - m_lastPacketMicros.load() >= kNoPacketDeadlineMicros;
}

bool VideoPlayer::isStreamOpenOverdue(int64_t nowMicros) const {
    return !m_isOpened.load() && nowMicros - m_openStartTime.load() > kStreamOpenDeadlineMicros;
}

// ---------------------------------------------------------------- picture hand-off

void VideoPlayer::freeVideoPlayerData(VideoPlayerData* data) {
    if (data == nullptr) {
        return;
    }
    // The bytes must come from malloc, as they do in makeVideoPlayerData and in the standalone
    // poll; the record itself comes from new. Both are released here, so the caller must not use
    // either again.
    std::free(data->data);
    delete data;
}

// Takes ownership of the record. Whatever still waits is freed first, so the list never holds more
// than one picture and a slow drawing side skips pictures instead of falling behind. Null only
// empties the list.
void VideoPlayer::pushVideoPlayerData(VideoPlayerData* data) {
    {
        AutoLinuxLock guard(&m_dataLock);
        for (VideoPlayerData* queued : m_videoPlayerDataList) {
            freeVideoPlayerData(queued);
        }
        m_videoPlayerDataList.clear();
        if (data != nullptr) {
            m_videoPlayerDataList.push_back(data);
        }
    }
    // Done after the data lock is released, so a woken main loop does not run straight into a lock
    // still held here.
    if (data != nullptr) {
        // The main loop may be waiting for events: the picture is due now
        // (drawFrame marks where it shows).
        tess::FrameDirty::wakeToTake();
    }
}

// Ownership passes to the caller, who has to call freeVideoPlayerData. Null means no new picture
// has arrived since the last call.
VideoPlayer::VideoPlayerData* VideoPlayer::getVideoPlayerData() {
    AutoLinuxLock guard(&m_dataLock);
    if (m_videoPlayerDataList.empty()) {
        return nullptr;
    }
    VideoPlayerData* first = m_videoPlayerDataList.front();
    m_videoPlayerDataList.pop_front();
    return first;
}

void VideoPlayer::clearVideoPlayerData() {
    AutoLinuxLock guard(&m_dataLock);
    for (VideoPlayerData* queued : m_videoPlayerDataList) {
        freeVideoPlayerData(queued);
    }
    m_videoPlayerDataList.clear();
}

VideoPlayer::VideoPlayerData* VideoPlayer::makeVideoPlayerData(const AVFrame* frame, double pts,
                                                               YuvFrameConverter* converter) {
    // Every layout the hand-off does not carry is drawn as I420.
    YuvFrameConverter local;
    // The frame to copy may be the given one or a converted one, so size and format below are read
    // from carried, not from frame. The local converter has to outlive the copy, which is why it
    // is declared at method level.
    const AVFrame* carried = (converter != nullptr ? converter : &local)->carried(frame);
    if (carried == nullptr) {
        return nullptr;
    }
    const YuvPictureLayout layout = yuvPictureLayout(carried->width, carried->height, carried->format);
    auto* data = static_cast<uint8_t*>(std::malloc(layout.recordSize));
    // Covers both a failed allocation and a failed copy; free accepts null, so one branch serves
    // the two cases.
    if (data == nullptr || !copyYuvFrame(carried, data, layout.recordSize)) {
        std::free(data);
        return nullptr;
    }
    auto* record = new (std::nothrow) VideoPlayerData();
    if (record == nullptr) {
        std::free(data);
        return nullptr;
    }
    record->data = data;
    record->size = layout.recordSize;
    record->width = carried->width;
    record->height = carried->height;
    record->format = carried->format;
    record->pts = pts;
    return record;
}

// ---------------------------------------------------------------- drawing

void VideoPlayer::update(float /*delta*/) { drawFrame(); }

// Scales and places the sprite inside the node's present size. The mini screen setting counts only
// if the caller asks for it: drawFrame and setImage do, setLandscape does not.
void VideoPlayer::fitVideoImage(float pictureWidth, float pictureHeight, bool honourMiniScreen) {
    const tess::Size size = getContentSize();
    fitPictureSprite(m_videoImage, size.width, size.height, pictureWidth, pictureHeight,
                     honourMiniScreen && m_isMiniScreen);
}

void VideoPlayer::drawFrame() {
    if (m_isStop) {
        return;
    }
    // From here on this method owns the record and must free it at the end. When nothing is
    // waiting, the view is told -1.0 in place of a time, and the previous picture stays on screen.
    VideoPlayerData* picture = getVideoPlayerData();
    if (picture == nullptr) {
        if (m_videoPlayView != nullptr) {
            m_videoPlayView->updatePtsTime(-1.0);
        }
        return;
    }
    if (m_videoPlayView != nullptr) {
        m_videoPlayView->updatePtsTime(picture->pts);
    }
    const int width = picture->width;
    const int height = picture->height;
    // The factors are widened before multiplying so that large sizes do not overflow int: 1920 by
    // 1080 gives 2073600. A zero or negative side gives 0, which keeps the sprite from being
    // rebuilt below.
    const uint64_t lumaBytes = width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) : 0;

    // A new sprite is made only when the size changes and the record holds at least its luma
    // plane. For 1920 by 1080 a record of 2000000 bytes is too short: the old sprite and the
    // remembered size stay, so a later good picture still counts as a change.
    if ((width != m_videoWidth || height != m_videoHeight) && lumaBytes > 0 && picture->data != nullptr &&
        picture->size >= lumaBytes) {
        m_videoWidth = width;
        m_videoHeight = height;
        if (m_videoImage != nullptr) {
            removeChild(m_videoImage, true);
            m_videoImage = nullptr;
        }
        m_videoImage = makeYuvPictureSprite(picture->data, width, height);
        if (m_videoImage != nullptr) {
            addChild(m_videoImage);
        }
        tess::GLProgramState* state = sharedDrawing().programFor(picture->format);
        if (m_videoImage != nullptr && state != nullptr) {
            m_videoImage->setGLProgramState(state);
        }
    }
    // Repeated for each picture because the sprite may just have been replaced, and a new one
    // starts without the rotation.
    if (m_isOvertrunCamera && m_videoImage != nullptr) {
        m_videoImage->setRotation(kUpsideDownDegrees);
    }
    // Fitted again for each picture, since the node's size or the mini screen setting can change
    // while the picture size stays the same.
    fitVideoImage(float(width), float(height), true);
    // A picture that does not hold its layout's bytes is not uploaded: the
    // textures keep the previous picture.
    (void)uploadYuvPlanesUnmarked(sharedDrawing().textures(), picture->data, picture->size, width, height,
                                  picture->format);
    markNewPicture();

    // Only one thumbnail is taken per init. The flag is set before saving, so a failed save is not
    // tried again with each following picture.
    if (!m_isSnapshotDone) {
        m_isSnapshotDone = true;
        saveThumbnail(*picture);
    }

    // Only now may the bytes go: the sprite, the texture upload and the thumbnail have all read
    // them above.
    freeVideoPlayerData(picture);
    m_isShowPicture = true;
    if (getChildByTag(kLoadingTextTag) != nullptr) {
        removeChildByTag(kLoadingTextTag, true);
    }
}

void VideoPlayer::markNewPicture() {
    // With a single player alive, only the sprite's window rectangle needs redrawing. With two or
    // more, the shared textures change the picture in all of them, so the empty rectangle is
    // chosen and the mark below carries no area.
    const tess::FrameRect rect =
        g_livePlayers.load() == 1 && m_videoImage != nullptr ? windowRectOf(m_videoImage) : tess::FrameRect{};
    if (rect.empty()) {
        tess::FrameDirty::mark();
    } else {
        tess::FrameDirty::markRect(rect);
    }
}

// ---------------------------------------------------------------- display operations

void VideoPlayer::setLandscape(bool /*landscape*/) {
    if (m_videoImage == nullptr) {
        return;
    }
    // The sprite's own content size stands in for the picture size, so the placeholder can be
    // fitted before a stream has delivered anything.
    const tess::Size size = m_videoImage->getContentSize();
    fitVideoImage(size.width, size.height, false);
}

void VideoPlayer::setImage(tess::Sprite* sprite) {
    if (sprite == nullptr || m_videoImage == nullptr) {
        return;
    }
    // Holds a reference to the given sprite until the method returns, so its texture stays valid
    // while it is handed to m_videoImage.
    tess::RefPtr<tess::Sprite> keep(sprite);
    m_videoImage->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    m_videoImage->setTexture(sprite->getTexture());
    if (m_isOvertrunCamera) {
        m_videoImage->setRotation(kUpsideDownDegrees);
    }
    const tess::Size size = m_videoImage->getContentSize();
    fitVideoImage(size.width, size.height, true);
    m_isShowPicture = true;
}

void VideoPlayer::resetBg() {
    if (m_videoImage != nullptr) {
        m_videoImage->setTexture(std::string(kPlaceholderImage));
    }
}

void VideoPlayer::showImage() {
    if (tess::Node* badge = getChildByTag(kBadgeTag)) {
        badge->setVisible(true);
    }
}

void VideoPlayer::hideTmage() {
    if (tess::Node* badge = getChildByTag(kBadgeTag)) {
        badge->setVisible(false);
    }
}

// Besides removing the label this halts drawing: drawFrame returns early until startVideo clears
// the flag. The thread is not joined here; that is left to stopVideo or the destructor.
void VideoPlayer::stopAni() {
    if (getChildByTag(kLoadingTextTag) != nullptr) {
        removeChildByTag(kLoadingTextTag, true);
    }
    m_isStop = true;
}

// The tag lookup keeps a second call from stacking another label on the first. After drawFrame or
// stopAni has removed the label, a new call shows it again.
void VideoPlayer::showConnecting() {
    if (getChildByTag(kLoadingTextTag) != nullptr) {
        return;
    }
    auto* loading = tess::ui::Text::create(Language::GetShowStringByKey(kTextConnecting), FONT_Regular,
                                           app_size_large);
    if (loading == nullptr) {
        return;
    }
    // Dark-edged: the text stands over the white play icon.
    loading->enableOutline(tess::Color4B::BLACK, kTextOutline);
    const tess::Size size = getContentSize();
    loading->setPosition(tess::Vec2(size.width / 2, size.height / 2));
    addChild(loading, kLoadingTextZOrder, kLoadingTextTag);
}

void VideoPlayer::delBlink(tess::Node* node) {
    if (node != nullptr) {
        node->removeFromParentAndCleanup(true);
    }
}

void VideoPlayer::setVideoSize(const tess::Size& size) {
    // Only the label is moved to match here; the picture is fitted to the new size by the next
    // drawFrame.
    setContentSize(size);
    setAnchorPoint(getAnchorPoint());
    setPosition(getPosition());
    if (tess::Node* loading = getChildByTag(kLoadingTextTag)) {
        loading->setPosition(tess::Vec2(size.width / 2, size.height / 2));
    }
}

// ---------------------------------------------------------------- accessors

bool VideoPlayer::getIsRecording() {
    AutoLinuxLock guard(&m_recorderLock);
    return m_isRecording;
}

// Despite its name this does not touch recording. It marks the thumbnail as already taken, so
// neither drawFrame nor saveInfo saves one afterwards.
void VideoPlayer::setIsRecordVideo() { m_isSnapshotDone = true; }

const GLuint* VideoPlayer::sharedPlaneTextures() { return sharedDrawing().textures(); }

tess::GLProgramState* VideoPlayer::sharedProgramState() { return sharedDrawing().programState(); }

int VideoPlayer::sharedProgramFormat() { return sharedDrawing().programFormat(); }

// Acts on the drawing state of all players at once, not on one player's.
void VideoPlayer::purgeSharedDrawing() { sharedDrawing().purge(); }

// ---------------------------------------------------------------- thumbnail

void VideoPlayer::saveThumbnail(const VideoPlayerData& picture) {
    (void)saveCameraThumbnail(picture.data, picture.size, picture.width, picture.height, picture.format,
                              cameraThumbnailName(static_cast<uint32_t>(m_cameraId), m_cameraInfo.addrId));
}

void VideoPlayer::saveInfo(std::string /*unused*/, tess::Image* image) {
    // Shares the snapshot flag with drawFrame: whichever comes first supplies the thumbnail, and
    // the other then does nothing.
    if (!m_canSaveInfo || image == nullptr || m_isSnapshotDone) {
        return;
    }
    m_isSnapshotDone = true;
    (void)saveImageThumbnail(image, cameraThumbnailName(static_cast<uint32_t>(m_cameraId), m_cameraInfo.addrId));
    tess::log("VideoPlayer::saveInfo Time:%s", QelUtils::getCurrentTimeYYMMDDHHMMSS().c_str());
}

// ---------------------------------------------------------------- recording

void VideoPlayer::setRecorderInfo(const AVCodecParameters* videoCodec, int videoStreamIndex,
                                  AVRational videoTimeBase, const AVCodecParameters* audioCodec,
                                  int audioStreamIndex, AVRational audioTimeBase) {
    // The old copies are freed before the new ones are made, so the arguments must not be the
    // player's own stored parameters. Null arguments simply clear them; a failed copy also leaves
    // null, and startRecording then refuses if it was the video one.
    AutoLinuxLock guard(&m_recorderLock);
    avcodec_parameters_free(&m_videoCodecCtx);
    avcodec_parameters_free(&m_audioCodecCtx);
    m_videoCodecCtx = copyParameters(videoCodec);
    m_audioCodecCtx = copyParameters(audioCodec);
    m_videoStreamIndex = videoStreamIndex;
    m_videoTimeBase = videoTimeBase;
    m_audioStreamIndex = audioStreamIndex;
    m_audioTimeBase = audioTimeBase;
}

void VideoPlayer::appPacket(const AVPacket* packet) {
    AutoLinuxLock guard(&m_recorderLock);
    if (m_videoCodecCtx != nullptr && m_recorder != nullptr && m_isRecording && packet != nullptr) {
        (void)m_recorder->addPacket(packet);
        // Counts packets handed to the recorder; the result of addPacket is not looked at, so the
        // number is not proof that they were written.
        ++m_packetCount;
    }
}

bool VideoPlayer::startRecording() {
    AutoLinuxLock guard(&m_recorderLock);
    // A repeated call creates no second recorder and answers with the current recording state.
    if (m_recorder != nullptr) {
        return m_isRecording;
    }
    // Video parameters are required. Audio ones are not checked, so a null goes on to the recorder
    // as it is.
    if (m_videoCodecCtx == nullptr) {
        return false;
    }
    const std::string path = newRecordingFile();
    if (path.empty()) {
        return false;
    }
    auto* recorder = new VideoRecorder(path, VideoRecorder::StreamTime, m_videoCodecCtx, m_videoTimeBase,
                                       m_videoStreamIndex, m_audioCodecCtx, m_audioTimeBase, m_audioStreamIndex);
    return keepStartedRecorder(m_recorder, recorder, &m_isRecording, &m_packetCount);
}

RecordingResult VideoPlayer::stopRecording(const Utils::AlbumCopied& copied) {
    AutoLinuxLock guard(&m_recorderLock);
    return endRecorder(m_recorder, &m_isRecording, &m_packetCount, copied);
}

void VideoPlayer::setRecorderInfo2(int videoStreamIndex, uint32_t videoCodecTag, int width, int height,
                                   AVRational videoTimeBase, const std::string& videoExtradata,
                                   int audioStreamIndex, uint32_t audioCodecTag, int channels, int sampleRate,
                                   AVRational audioTimeBase, const std::string& audioExtradata) {
    AutoLinuxLock guard(&m_recorderLock);
    m_header.videoStreamIndex = videoStreamIndex;
    m_header.videoCodecTag = videoCodecTag;
    // Stored in 16 bits, so width and height must lie between 0 and 65535: 1920 is kept, but 65536
    // would become 0.
    m_header.width = static_cast<uint16_t>(width);
    m_header.height = static_cast<uint16_t>(height);
    m_header.videoTimeBase = videoTimeBase;
    m_header.videoExtradata = videoExtradata;
    m_header.audioStreamIndex = audioStreamIndex;
    m_header.audioCodecTag = audioCodecTag;
    m_header.channels = channels;
    m_header.sampleRate = sampleRate;
    m_header.audioTimeBase = audioTimeBase;
    m_header.audioExtradata = audioExtradata;
}

void VideoPlayer::appPacket2(int streamIndex, int64_t timestamp, int flags, const std::string& payload) {
    AutoLinuxLock guard(&m_recorderLock);
    // This second recorder shares m_isRecording and m_packetCount with the first, which is why
    // both sets of methods take the same lock.
    if (m_recorder2 != nullptr && m_isRecording) {
        m_recorder2->addPacket(streamIndex, timestamp, flags, payload);
        ++m_packetCount;
    }
}

bool VideoPlayer::startRecording2() {
    AutoLinuxLock guard(&m_recorderLock);
    if (m_recorder2 != nullptr) {
        return m_isRecording;
    }
    const std::string path = newRecordingFile();
    if (path.empty()) {
        return false;
    }
    // Read under the lock that setRecorderInfo2 writes with, so the recorder is never built from a
    // half-updated header.
    const RecorderHeader& h = m_header;
    auto* recorder = new VideoRecorder2(path, VideoRecorder::StreamTime, h.videoStreamIndex, h.videoCodecTag, h.width,
                                        h.height, h.videoTimeBase, h.videoExtradata, h.audioStreamIndex,
                                        h.audioCodecTag, h.channels, h.sampleRate, h.audioTimeBase,
                                        h.audioExtradata);
    return keepStartedRecorder(m_recorder2, recorder, &m_isRecording, &m_packetCount);
}

RecordingResult VideoPlayer::stopRecording2(const Utils::AlbumCopied& copied) {
    AutoLinuxLock guard(&m_recorderLock);
    return endRecorder(m_recorder2, &m_isRecording, &m_packetCount, copied);
}

bool VideoPlayer::getRecordingWriteFailed() {
    AutoLinuxLock guard(&m_recorderLock);
    // True if either recorder reports a failed write. The second one wraps an inner recorder that
    // may be null, so that is tested before it is asked.
    return (m_recorder != nullptr && m_recorder->writeFailed()) ||
           (m_recorder2 != nullptr && m_recorder2->innerRecorder() != nullptr &&
            m_recorder2->innerRecorder()->writeFailed());
}

int64_t VideoPlayer::getRecordingPacketCount() {
    AutoLinuxLock guard(&m_recorderLock);
    return m_packetCount;
}

void VideoPlayer::endRecordings() {
    (void)stopRecording();
    (void)stopRecording2();
}
