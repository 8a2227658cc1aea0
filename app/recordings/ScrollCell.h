// ScrollCell: one ten-minute cell of the camera view's recording timeline
// (RecordingScrollView.h). It shows its time as a 12-hour label, a piece of
// the timeline's axis and ten minute lines whose length and colour say,
// minute by minute, whether the camera recorded, recorded on motion, was
// offline or has an expired recording. A cell the timeline picks shows a
// motion thumbnail beside its first motion minute: the cell fetches the
// event's first video packet, hands it to the timeline's decoder thread and
// turns the decoded picture into the thumbnail's texture.
//
// Threads: everything runs on the main thread except the three hand-over
// operations checkVideoPacket, getVideoPacket and updateFrameData, which
// the decoder thread calls. m_packetLock guards the waiting packet, the
// wait-frame flag and the motion record; m_frameLock the decoded frame and
// its ready flag. The two are never held together, and both are taken only
// after the timeline's cell lock, never before it.
//
// Ownership: the cell owns the waiting packet's heap block until the decoder
// takes it (getVideoPacket hands the block to the caller, who frees it).
#pragma once

#include "app/common/LinuxLock.h"
#include "app/common/SGTime.h"
#include "app/recordings/VideoDataFrame.h"
#include "app/recordings/VideoRecordData.h"
#include "app/video/StreamRecords.h"
#include "engine/2d/Node.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tess {
class Sprite;
class Touch;
namespace ui {
class Text;
}
} // namespace tess

class NetCameraFileV3;
class UITemplateLayout;

// Points per second of the timeline's axis and the scale of its cells; set
// by the timeline's loadLayout before any cell exists and read by the cells.
extern float SECONDS_HEIGHT;  // 0.15 until set
extern float SCROLLCELL_SCALE; // 0.7 until set

// The state of one minute line.
enum RecordingType {
    RECORDING_TYPE_NONE = 0,    // nothing recorded
    RECORDING_TYPE_RECORD = 1,  // continuous recording
    RECORDING_TYPE_MOTION = 2,  // recorded because of a motion event
    RECORDING_TYPE_OFFLINE = 3, // the camera was offline
    RECORDING_TYPE_EXPIRED = 4, // a recording exists but has expired
};

// Wakes the decoder thread when a cell has a packet for it. Shared by the
// timeline and its cells (a cell may outlive its timeline by a fetch still
// in flight). Any thread.
class ThumbnailPacketSignal;

class ScrollCell : public tess::Node {
public:
    // Seconds covered by one cell.
    static constexpr long kCellSeconds = 600;
    // Seconds a thumbnail request may stay unanswered before it is repeated.
    static constexpr float kMotionWaitSeconds = 15.0f;
    // The placeholder image of a thumbnail not decoded yet.
    static constexpr const char* kMotionPlaceholder = "video-motion-bg-iocn.png";

    [[nodiscard]] static ScrollCell* create();
    ~ScrollCell() override;
    bool init() override;

    // The cell's time (Unix s) and its 12-hour label.
    void setTime(long t);
    long getTime() const { return static_cast<long>(m_time); }

    // Colours and sizes the line with tag 1-10; other tags change nothing.
    void updateType(int tag, RecordingType type);
    void updateLineType(UITemplateLayout* line, RecordingType type);

    // The recording of the cell's first motion minute, on line 0-9 (others
    // are ignored). A cell that already holds a thumbnail text keeps its
    // record; the line and the thumbnail's height always follow.
    void setMotionData(VideoRecordData record, int line);
    VideoRecordData getMotionData();
    // Copies the motion record's thumbnail text to *target when it has one
    // (a fetched thumbnail then stays with the owner's recording).
    void copyMotionThumbnail(std::string* target);
    // Whether the motion record names a motion event.
    bool getIsMotion();
    // 10 minus the motion line.
    int getMotionIndex() const { return 10 - m_motionLine; }

    void setShowMotion(bool show);
    bool getShowMotion() const { return m_isShowMotion; }
    // While held, switching the thumbnail changes only the cell's state;
    // the picture takes the state when the hold ends. The timeline's walk
    // over its cells may switch a thumbnail off and on again in one frame,
    // which then changes nothing on screen and asks for no frame.
    void holdMotionSprite() { m_isMotionSpriteHeld = true; }
    void releaseMotionSprite();

    // The per-frame thumbnail work while the thumbnail is on: requests the
    // packet, waits for it, shows a decoded frame.
    void updateMotion(float dt);
    // The fetched packet record (9-byte header then payload); empty data
    // ends the fetch without a picture. The file source is not used.
    void getMotionVideoDataCallback(NetCameraFileV3* file, std::string data);
    // Turns a new decoded frame into the thumbnail's texture.
    void updateMotionSprite();
    // Drops every trace of the motion record, packet, frame and texture.
    void clearMotionData();

    // Whether the thumbnail is visible and holds the touch.
    bool touchEnd(tess::Touch* touch);

    // ----- Hand-over with the decoder thread (any thread) -----
    // Whether a packet waits.
    bool checkVideoPacket();
    // Takes the waiting packet (its data block becomes the caller's) and
    // marks its frame as wanted; with no packet waiting, an empty packet and
    // nothing wanted.
    t_VideoPacket getVideoPacket();
    // Stores a decoded frame when it is still wanted, else drops it.
    void updateFrameData(VideoDataFrame frame);

    // The timeline's decoder wake-up, set by the timeline when it makes
    // the cell.
    void setPacketSignal(std::shared_ptr<ThumbnailPacketSignal> signal);

    // Read by tests and the timeline.
    int getMotionState() const { return m_motionState; }
    int getMotionLine() const { return m_motionLine; }
    UITemplateLayout* getLine(int tag) const;
    tess::Sprite* getMotionSprite() const { return m_pMotionSprite; }
    tess::ui::Text* getTimeText() const { return m_pTimeText; }

protected:
    ScrollCell() = default;

private:
    tess::ui::Text* m_pTimeText = nullptr;    // child
    tess::Sprite* m_pMotionSprite = nullptr;  // child
    t_VideoPacket m_videoPacket{};            // guarded by m_packetLock
    LinuxLock m_packetLock;
    bool m_isShowMotion = false;
    bool m_isMotionSpriteHeld = false;
    VideoDataFrame m_frameData;               // guarded by m_frameLock
    bool m_isFrameReady = false;              // guarded by m_frameLock
    LinuxLock m_frameLock;
    VideoRecordData m_motionData;             // guarded by m_packetLock
    int m_motionState = 0;                    // 0 idle, 1 requested, 2 data received
    float m_motionWaitTime = 0.0f;
    bool m_isWaitFrame = false;               // guarded by m_packetLock
    UITemplateLayout* m_pLines[10] = {};      // children, tags 1-10 from the top
    SGTime m_sgTime;
    int64_t m_time = 0;
    int m_motionLine = 0;
    std::shared_ptr<ThumbnailPacketSignal> m_packetSignal;
};
