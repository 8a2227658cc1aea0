/*
 * Draws ten minutes of the timeline as a label, a vertical axis and ten minute lines, and carries
 * one motion thumbnail from request to picture. The timeline sets the time, line types and motion
 * record; updateMotion then steps through m_motionState: 0 may ask, 1 waits for an answer, 2 shows
 * a frame once there is one. An answer becomes a packet under m_packetLock, the decoder thread
 * takes it and returns a frame under m_frameLock, and the next updateMotion turns that into a
 * texture. clearMotionData resets the whole chain when the cell changes its minutes.
 */
#include "app/recordings/ScrollCell.h"

#include "app/common/Globals.h"
#include "app/recordings/MotionThumbnailFetch.h"
#include "app/recordings/ThumbnailDecoder.h"
#include "app/widgets/UITemplateLayout.h"
#include "engine/2d/Sprite.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Touch.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/ui/UIText.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Starting values that RecordingScrollView::loadLayout replaces. A cell reads the height once, in
// init, so a later change does not resize existing cells.
float SECONDS_HEIGHT = 0.15f;
float SCROLLCELL_SCALE = 0.7f;

namespace {
constexpr int kLineCount = 10;
// Tags count from 1 at the top, so tag 6 stands at half the cell's height, on the cell's own time.
constexpr int kCentreLineTag = 6;
constexpr float kLineThickness = 8.0f;
constexpr float kLineLength = 50.0f;
constexpr float kCentreLineLength = 60.0f;
constexpr float kMotionLineLength = 150.0f;
constexpr float kShortLineLength = 8.0f;
constexpr float kShortCentreLineLength = 18.0f;
constexpr float kLabelGap = 10.0f;
constexpr float kThumbnailInset = 150.0f;
constexpr float kThumbnailHeight = 100.0f;
const tess::Color3B kExpiredColor(100, 100, 100);
// Only its width matters: init measures it to place the axis, and setTime replaces the text.
const char* const kLabelTemplate = "12:00 PM";

bool onIpad() {
    return PLATFORM_TYPE == "ipad";
}

// Length of a line by type; centre the length of line 6.
bool lineLength(RecordingType type, float& length, float& centre, tess::Color3B& colour) {
    switch (type) {
    case RECORDING_TYPE_NONE:
        length = kShortLineLength, centre = kShortCentreLineLength, colour = tess::Color3B::GRAY;
        return true;
    case RECORDING_TYPE_RECORD:
        length = kLineLength, centre = kCentreLineLength, colour = tess::Color3B::GRAY;
        return true;
    case RECORDING_TYPE_MOTION:
        length = kMotionLineLength, centre = kMotionLineLength, colour = tess::Color3B::GRAY;
        return true;
    case RECORDING_TYPE_OFFLINE:
        // The same lengths as a minute without a recording, so only the black colour tells an
        // offline minute apart.
        length = kShortLineLength, centre = kShortCentreLineLength, colour = tess::Color3B::BLACK;
        return true;
    case RECORDING_TYPE_EXPIRED:
        length = kLineLength, centre = kCentreLineLength, colour = kExpiredColor;
        return true;
    }
    // Reached for a value outside the enumeration; updateLineType then leaves the line as it is.
    return false;
}
} // namespace

ScrollCell* ScrollCell::create() {
    return tess::initAutoreleased(new (std::nothrow) ScrollCell());
}

ScrollCell::~ScrollCell() {
    // Frees a packet that the decoder thread did not take; a taken one leaves null here.
    std::free(m_videoPacket.data);
    m_videoPacket.data = nullptr;
}

bool ScrollCell::init() {
    if (!tess::Node::init()) {
        return false;
    }
    setShowMotion(false);
    const float height = static_cast<float>(kCellSeconds) * SECONDS_HEIGHT;
    setContentSize(tess::Size(WINSIZE.width, height));
    setAnchorPoint(tess::Vec2(0.5f, 0.5f));

    m_pTimeText = tess::ui::Text::create(kLabelTemplate, FONT_Regular, app_size_small);
    float axisX = static_cast<float>(UI_MARGIN) + kLabelGap;
    if (m_pTimeText != nullptr) {
        m_pTimeText->setAnchorPoint(tess::Vec2(0, 0.5f));
        m_pTimeText->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), height / 2));
        m_pTimeText->setTextColor(tess::Color4B::WHITE);
        // The axis stands to the right of the widest expected label. Its place is fixed now and
        // does not follow later label texts.
        axisX += m_pTimeText->getContentSize().width;
        addChild(m_pTimeText);
    }

    m_pMotionSprite = tess::Sprite::create(kMotionPlaceholder);
    if (m_pMotionSprite != nullptr) {
        m_pMotionSprite->setPosition(tess::Vec2(getContentSize().width - kThumbnailInset, height / 2));
        m_pMotionSprite->setVisible(false);
        m_pMotionSprite->setScale(onIpad() ? SCROLLCELL_SCALE : 1.0f);
        addChild(m_pMotionSprite);
    }

    UITemplateLayout* axis = UITemplateLayout::CreateLine(tess::Size(height, 1), tess::Color3B::WHITE, 255, 0);
    if (axis != nullptr) {
        axis->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        axis->setPosition(tess::Vec2(axisX, height / 2));
        // Built as a horizontal line as long as the cell is high, then turned about its centre to
        // stand upright over the full height.
        axis->setRotation(90);
        addChild(axis);
    }

    for (int tag = 1; tag <= kLineCount; ++tag) {
        const float length = tag == kCentreLineTag ? kCentreLineLength : kLineLength;
        UITemplateLayout* line = UITemplateLayout::CreateLine2(tess::Size(length, 1), tess::Color3B::WHITE, 255);
        m_pLines[tag - 1] = line;
        if (line == nullptr) {
            continue;
        }
        line->setTag(tag);
        // Tag 1 is at the full height, tag 6 at half and tag 10 at a tenth. The next cell down
        // begins one tenth lower, so the minute spacing runs on evenly across cells.
        line->setPosition(tess::Vec2(axisX, height * (1.1f - 0.1f * static_cast<float>(tag))));
        addChild(line);
    }
    return true;
}

void ScrollCell::setTime(long t) {
    m_time = t;
    m_sgTime.updateTime2(t);
    if (m_pTimeText != nullptr) {
        m_pTimeText->setString(m_sgTime.getDayTime2());
    }
}

UITemplateLayout* ScrollCell::getLine(int tag) const {
    return tag >= 1 && tag <= kLineCount ? m_pLines[tag - 1] : nullptr;
}

void ScrollCell::updateType(int tag, RecordingType type) {
    if (tag < 1 || tag > kLineCount) {
        return;
    }
    updateLineType(m_pLines[tag - 1], type);
}

void ScrollCell::updateLineType(UITemplateLayout* line, RecordingType type) {
    float length = 0;
    float centre = 0;
    tess::Color3B colour;
    if (line == nullptr || !lineLength(type, length, centre, colour)) {
        return;
    }
    const float thickness =
        onIpad() ? static_cast<float>(static_cast<int>(kLineThickness * SCROLLCELL_SCALE)) : kLineThickness;
    line->setBackGroundColor(colour);
    // The timeline sets every line again at each tick: a line that keeps
    // its size is left alone, so that it asks for no new frame.
    const tess::Size size(line->getTag() == kCentreLineTag ? centre : length, thickness);
    if (!line->getContentSize().equals(size)) {
        line->setContentSize(size);
    }
}

void ScrollCell::setMotionData(VideoRecordData record, int line) {
    if (line < 0 || line >= kLineCount) {
        return;
    }
    {
        AutoLinuxLock hold(&m_packetLock);
        // Once thumbnail bytes are held, the record stays as it is until clearMotionData, although
        // the timeline passes one in at every refresh. Before that, each refresh replaces the
        // record.
        if (m_motionData.motionData.empty()) {
            m_motionData = std::move(record);
        }
        m_motionLine = line;
    }
    if (m_pMotionSprite != nullptr) {
        m_pMotionSprite->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        m_pMotionSprite->setPositionY(getContentSize().height * static_cast<float>(kLineCount - line) * 0.1f);
    }
}

VideoRecordData ScrollCell::getMotionData() {
    AutoLinuxLock hold(&m_packetLock);
    // Hands out a copy, so the caller can read the record after the lock is released.
    return m_motionData;
}

void ScrollCell::copyMotionThumbnail(std::string* target) {
    AutoLinuxLock hold(&m_packetLock);
    // Without bytes the target keeps its content, so an empty cell does not erase what a recording
    // holds.
    if (!m_motionData.motionData.empty()) {
        *target = m_motionData.motionData;
    }
}

bool ScrollCell::getIsMotion() {
    AutoLinuxLock hold(&m_packetLock);
    return m_motionData.eventTime != 0;
}

void ScrollCell::setShowMotion(bool show) {
    m_isShowMotion = show;
    // While the sprite is held, only the flag changes. releaseMotionSprite applies the final flag,
    // so switching off and on within one walk does not reach the screen.
    if (m_pMotionSprite != nullptr && !m_isMotionSpriteHeld) {
        m_pMotionSprite->setVisible(show);
    }
}

void ScrollCell::releaseMotionSprite() {
    m_isMotionSpriteHeld = false;
    if (m_pMotionSprite != nullptr) {
        m_pMotionSprite->setVisible(m_isShowMotion);
    }
}

void ScrollCell::setPacketSignal(std::shared_ptr<ThumbnailPacketSignal> signal) {
    m_packetSignal = std::move(signal);
}

// A hidden cell does nothing, not even count down its wait, so a request's time limit runs only
// while the thumbnail is meant to show.
void ScrollCell::updateMotion(float dt) {
    if (!m_isShowMotion) {
        return;
    }
    if (m_motionState == 2) {
        updateMotionSprite();
        return;
    }
    if (m_motionState == 1) {
        m_motionWaitTime -= dt;
        if (m_motionWaitTime < 0) {
            m_motionWaitTime = 0;
            // The answer did not come in time, so the next tick may ask again.
            m_motionState = 0;
        }
        return;
    }
    const VideoRecordData record = getMotionData();
    if (m_motionState != 0 || record.eventTime == 0) {
        return;
    }
    if (record.motionData.empty()) {
        // Both times are cut to seconds before subtracting: an event at 6100 ms in a recording
        // from 3900 ms gives 6 - 3 = 3, not 2.
        const int offset = static_cast<int>(record.eventTime / 1000 - record.startTime / 1000);
        // The fetch may answer after the timeline let the cell go: the
        // callback keeps the cell alive until then.
        tess::RefPtr<ScrollCell> self(this);
        const bool accepted = requestMotionThumbnail(
            SRCADDRID.load(), record.host, record.url, offset,
            [self](NetCameraFileV3* file, std::string data) { self->getMotionVideoDataCallback(file, std::move(data)); });
        // A refused request leaves state 0, so the next tick tries again.
        if (accepted) {
            m_motionState = 1;
            m_motionWaitTime = kMotionWaitSeconds;
        }
        return;
    }
    // The bytes came with the record and need no fetch. Setting state 2 first means that stored
    // bytes which fail to parse are not parsed again at each tick.
    m_motionState = 2;
    getMotionVideoDataCallback(nullptr, record.motionData);
}

void ScrollCell::getMotionVideoDataCallback(NetCameraFileV3* /*file*/, std::string data) {
    if (data.empty()) {
        // An empty answer counts as final: state 2 allows no further request until the cell is
        // cleared.
        m_motionState = 2;
        tess::log("getMotionVideoData error");
        return;
    }
    bool stored = false;
    {
        AutoLinuxLock hold(&m_packetLock);
        // A packet still waiting for the decoder is kept and the new answer dropped, since
        // overwriting the pointer would lose its block.
        if (m_videoPacket.data != nullptr) {
            return;
        }
        uint8_t flags = 0;
        uint32_t time = 0;
        uint32_t size = 0;
        // On a bad header the state is left alone, so after a fetch it is still 1 and the wait in
        // updateMotion runs out into a new request.
        if (!readPacketRecordHeader(data, &flags, &time, &size)) {
            m_videoPacket = t_VideoPacket{};
            tess::log("VideoPlayView::videoReadPacket error strData.size()%lu", static_cast<unsigned long>(data.size()));
            return;
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
        // An empty payload leaves nothing to decode.
        auto* block = size != 0 ? static_cast<uint8_t*>(std::malloc(size)) : nullptr;
        if (size != 0 && block == nullptr) {
            return;
        }
        if (block != nullptr) {
            std::memcpy(block, bytes + kPacketRecordHeaderSize, size);
        }
        m_videoPacket.type = flags;
        m_videoPacket.timestamp = time;
        m_videoPacket.data_size = size;
        m_videoPacket.data = block;
        if (m_motionData.motionData.empty()) {
            // Keeps the raw answer, so the timeline can copy it into a recording and a cell that
            // later receives that recording starts without a fetch.
            m_motionData.motionData = data;
        }
        m_motionState = 2;
        stored = block != nullptr;
    }
    // Raised after the packet lock is released, so the woken decoder does not run straight into
    // it. An empty payload raises nothing.
    if (stored && m_packetSignal != nullptr) {
        m_packetSignal->raise();
    }
}

void ScrollCell::updateMotionSprite() {
    tess::RefPtr<tess::Texture2D> texture;
    {
        AutoLinuxLock hold(&m_frameLock);
        // State 2 comes here at every tick, and most of the time there is no new frame.
        if (m_frameData.data.empty() || !m_isFrameReady) {
            return;
        }
        tess::RefPtr<tess::Image> image(new (std::nothrow) tess::Image());
        if (image == nullptr) {
            return;
        }
        image->release(); // the RefPtr holds the only reference
        if (!image->initWithRawData(reinterpret_cast<const unsigned char*>(m_frameData.data.data()),
                                    static_cast<ssize_t>(m_frameData.data.size()), m_frameData.width,
                                    m_frameData.height, 8, false)) {
            return;
        }
        tess::RefPtr<tess::Texture2D> made(new (std::nothrow) tess::Texture2D());
        if (made == nullptr) {
            return;
        }
        made->release();
        if (!made->initWithImage(image.get())) {
            return;
        }
        // Cleared only once the texture exists: a failure above leaves the frame in place for
        // another try at the next tick, and a success uploads it just once.
        m_frameData.data.clear();
        m_isFrameReady = false;
        texture = made;
    }
    if (m_pMotionSprite == nullptr) {
        return;
    }
    m_pMotionSprite->setTexture(texture.get());
    const float height = m_pMotionSprite->getContentSize().height;
    if (height > 0) {
        const float target = onIpad() ? static_cast<float>(static_cast<int>(kThumbnailHeight * SCROLLCELL_SCALE))
                                      : kThumbnailHeight;
        // Scaled by height alone, which keeps the picture's proportions: a sprite 400 points high
        // gets 100 / 400 = 0.25.
        m_pMotionSprite->setScale(target / height);
    }
}

void ScrollCell::clearMotionData() {
    {
        AutoLinuxLock hold(&m_packetLock);
        std::free(m_videoPacket.data);
        m_videoPacket = t_VideoPacket{};
        // Makes updateFrameData drop a frame whose packet was taken before this clear, so the old
        // picture does not appear under new minutes.
        m_isWaitFrame = false;
        // Zero is what getIsMotion and updateMotion read as no motion event.
        m_motionData.eventTime = 0;
        m_motionData.url.clear();
        m_motionData.motionData.clear();
    }
    m_motionState = 0;
    m_motionWaitTime = 0;
    if (m_pMotionSprite != nullptr) {
        m_pMotionSprite->setTexture(std::string(kMotionPlaceholder));
        // Undoes the scale that updateMotionSprite fitted to the last frame, which would not suit
        // the placeholder.
        m_pMotionSprite->setScaleX(1.0f);
        m_pMotionSprite->setScaleY(1.0f);
        if (onIpad()) {
            m_pMotionSprite->setScale(SCROLLCELL_SCALE);
        }
    }
    {
        AutoLinuxLock hold(&m_frameLock);
        m_frameData.data.clear();
        m_isFrameReady = false;
    }
    setShowMotion(false);
}

bool ScrollCell::touchEnd(tess::Touch* touch) {
    // Invisible sprites are skipped, so a tap reaches only a thumbnail on show. The point is taken
    // in the sprite's own space, where its scale no longer matters.
    if (touch == nullptr || m_pMotionSprite == nullptr || !m_pMotionSprite->isVisible()) {
        return false;
    }
    const tess::Vec2 point = m_pMotionSprite->convertTouchToNodeSpace(touch);
    const tess::Size size = m_pMotionSprite->getContentSize();
    return point.x >= 0 && point.x <= size.width && point.y >= 0 && point.y <= size.height;
}

bool ScrollCell::checkVideoPacket() {
    AutoLinuxLock hold(&m_packetLock);
    return m_videoPacket.data != nullptr;
}

t_VideoPacket ScrollCell::getVideoPacket() {
    AutoLinuxLock hold(&m_packetLock);
    // The block changes hands: the member is emptied under the same lock, so the caller alone must
    // free it.
    t_VideoPacket packet = m_videoPacket;
    m_videoPacket = t_VideoPacket{};
    // A frame is wanted only for a packet really taken: the decoder looks
    // for a waiting packet and takes it in two steps, and a clear between
    // them leaves nothing to decode.
    if (packet.data != nullptr) {
        m_isWaitFrame = true;
    }
    return packet;
}

void ScrollCell::updateFrameData(VideoDataFrame frame) {
    bool wanted = false;
    {
        AutoLinuxLock hold(&m_packetLock);
        // Read under the packet lock and released before the frame lock is taken, so this method
        // does not hold both at once.
        wanted = m_isWaitFrame;
    }
    if (!wanted) {
        return;
    }
    AutoLinuxLock hold(&m_frameLock);
    m_frameData = std::move(frame);
    m_isFrameReady = true;
}
