// RecordingScrollView: the recording timeline inside the camera view. A
// clipped strip in which a column of ten-minute cells (ScrollCell.h) slides
// under a fixed play line at the view's top edge; the time under the line
// is the play time. Time runs downward (newer times higher) at
// SECONDS_HEIGHT points per second. Every frame the timeline recycles cells
// that scrolled far out of sight, colours each cell's minute lines from its
// owner's loaded recordings, picks which cells show a motion thumbnail and
// lets the cells fetch and show them. A worker thread started by init
// decodes the thumbnails (ThumbnailDecoder.h); the destructor stops and
// joins it before any cell is released.
//
// The owner (the camera view, through RecordingTimelineOwner) is not owned
// and null until set; without it the cells are not refreshed and a tap does
// nothing. Dragging moves the cells with the finger; a tap on a visible
// thumbnail asks the owner to play from that motion event.
//
// Threads: main thread, except the decoder thread, which calls only
// IsRunning, getScrollCell, waitForPacket and the cells' hand-over
// operations. m_cellLock guards the cell list and every walk over it and is
// always taken before a cell's own locks. The tap releases it before it
// calls the owner, which may come back into the timeline.
#pragma once

#include "app/common/LinuxLock.h"
#include "app/recordings/ScrollCell.h"
#include "app/recordings/TimelineOwner.h"
#include "engine/base/JoiningThread.h"
#include "engine/ui/UILayout.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

class ThumbnailPacketSignal;

// The decoder thread's body; `view` is the RecordingScrollView that started
// it. Always answers null.
void* decoderVideoData(void* view);

class RecordingScrollView : public tess::ui::Layout {
public:
    // Seconds covered by one cell.
    static constexpr long kCellSeconds = ScrollCell::kCellSeconds;

    [[nodiscard]] static RecordingScrollView* create();
    ~RecordingScrollView() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool init() override;
    bool onTouchBegan(tess::Touch* touch, tess::Event* event) override;
    void onTouchMoved(tess::Touch* touch, tess::Event* event) override;
    void onTouchEnded(tess::Touch* touch, tess::Event* event) override;
    void onTouchCancelled(tess::Touch* touch, tess::Event* event) override;

    virtual RecordingTimelineOwner* getVideoPlayView() const { return m_pVideoPlayView; }
    virtual void setVideoPlayView(RecordingTimelineOwner* owner) { m_pVideoPlayView = owner; }

    // ----- Set-up, in the order the camera view calls it -----
    // Sizes the view, adds the play line and creates the cells.
    void loadLayout(tess::Size size);
    // The current, minimum and maximum numbers (Unix s); the top number
    // becomes max.
    void setNumber(long cur, long min, long max);
    // Relabels every cell from the numbers and shows the newest end.
    void updateData();
    // True also sets the move direction toward newer times.
    void setRealTime(bool realTime);
    void setTouchEndedCallback(std::function<void(tess::Ref*)> callback);
    void setStartTouchMoveCallback(std::function<void(tess::Ref*)> callback);
    void setMoveSpeedEndedCallback(std::function<void(tess::Ref*)> callback);
    void setStartMoveSpeedCallback(std::function<void(tess::Ref*)> callback);

    // ----- Driving -----
    // Re-anchors the cells at t (rounded down to 600 s) and shows t.
    void resetLayoutByTime(long t);
    // Scrolls so that t lies under the play line when t is in range.
    void setCurTime(long t);
    // The oldest time the timeline scrolls to (at least an hour below the top).
    void setMinNumber(long t);
    void setDisable(bool disable) { m_isDisable = disable; }
    bool getDisable() const { return m_isDisable; }
    // The time under the play line as of the last frame, or of the end of
    // the last drag when that came later.
    long getPlayTime() const { return static_cast<long>(m_playTime); }
    bool getIsRealTime() const { return m_isRealTime; }
    long getCurNumber() const { return static_cast<long>(m_curNumber); }
    long getMinNumber() const { return static_cast<long>(m_minNumber); }
    long getMaxNumber() const { return static_cast<long>(m_maxNumber); }
    // Moves the container inside [minPosY, maxPosY]; clamping at the newest
    // end sets the real-time flag.
    void setContainerPosY(float y);
    // t + 600 n, or -1 beyond 3000 s after the maximum number.
    long moveUp(long t, long n) const;
    // t - 600 n, or -1 beyond 6000 s before the minimum number.
    long moveDown(long t, long n) const;
    // Recycling and the play time, every frame.
    void updateLayout();
    // Recycles one cell when it left the margin; 1 when it did.
    int checkCurIsVisable(ScrollCell* cell);
    // Colours a cell's ten minutes from the owner's recordings: 1 no motion,
    // 2 motion not shown, 3 motion shown.
    int updateCell(ScrollCell* cell, bool unused);

    // ----- The decoder thread's view -----
    bool IsRunning();
    // The first cell in list order with a waiting packet, or null.
    ScrollCell* getScrollCell();
    // Blocks until a cell has handed over a packet since the last call, or
    // the timeline stops.
    void waitForPacket();

    // ----- Read by the camera view and tests -----
    int getCellCount() const { return m_cellCount; }
    int getCellHeight() const { return m_cellHeight; }
    double getMaxPosY() const { return m_maxPosY; }
    double getMinPosY() const { return m_minPosY; }
    int getMoveDirection() const { return m_moveDirection; }
    bool getIsTouchMoving() const { return m_isTouchMoving; }
    tess::Node* getContainer() const { return m_pContainer; }
    // A copy of the cell list, top to bottom, taken under the cell lock.
    std::list<ScrollCell*> getCells();

protected:
    RecordingScrollView() = default;

private:
    void registerEvent();
    void removeEvent();
    void applyThumbnailRule(ScrollCell* previous, ScrollCell* beforePrevious, ScrollCell* current,
                            ScrollCell* after, int refresh, int ordinal, int& lastIndex, int& lastOrdinal);
    void relabelCells(bool place);
    // The play time read from the container's place: every frame, and at
    // the end of a drag, before the owner hears of it.
    void updatePlayTime();
    double positionOfTime(int64_t t) const;
    void stopDecoder();

    RecordingTimelineOwner* m_pVideoPlayView = nullptr; // not owned
    std::function<void(tess::Ref*)> m_touchEndedCallback;
    std::function<void(tess::Ref*)> m_startTouchMoveCallback;
    std::function<void(tess::Ref*)> m_moveSpeedEndedCallback; // stored, never called
    std::function<void(tess::Ref*)> m_startMoveSpeedCallback; // stored, never called
    tess::Node* m_pContainer = nullptr;  // child; holds the cells
    std::list<ScrollCell*> m_cellList;   // guarded by m_cellLock; the cells are the container's children
    int m_cellCount = 0;
    LinuxLock m_cellLock;
    int64_t m_curNumber = 0;
    int64_t m_minNumber = 0;
    int64_t m_maxNumber = 0;
    int64_t m_topNumber = 0;
    bool m_isTouchMoving = false;
    int m_moveDirection = 0;             // 1 toward older times, 2 toward newer
    double m_maxPosY = 0;
    double m_minPosY = 0;
    int m_cellHeight = 0;
    int64_t m_playTime = 0;
    bool m_isRealTime = false;
    bool m_isDisable = false;
    bool m_isRunning = false;            // guarded by m_runLock
    LinuxLock m_runLock;
    tess::Vec2 m_touchBeganPos;
    std::shared_ptr<ThumbnailPacketSignal> m_packetSignal;
    // The decoder thread; stopped and joined by the destructor before any
    // cell goes, and last so that nothing it reads is destroyed before it.
    tess::JoiningThread m_decoderThread;
};
