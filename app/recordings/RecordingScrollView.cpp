/*
 * Maps Unix seconds to a vertical offset and slides one container of cells by it, so the play time
 * follows from the container's y alone. loadLayout fixes the scale and creates the cells, after
 * which setNumber with updateData, or resetLayoutByTime, anchors their labels. While the view is
 * enabled, a tick recycles the end cells, derives the play time, recolours the minute lines from
 * the owner's recordings and chooses the thumbnails. Packets that arrive in the cells wake one
 * worker thread, which takes them and hands decoded frames back to the cell they came from. Both
 * threads reach the cell list under m_cellLock.
 */
#include "app/recordings/RecordingScrollView.h"

#include "app/common/Globals.h"
#include "app/recordings/ThumbnailDecoder.h"
#include "app/widgets/UITemplateLayout.h"
#include "engine/base/Clock.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Touch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
constexpr double kBaseSecondsHeight = 0.15;
constexpr float kIpadScale = 0.7f;
// Matches the recycling margin of checkCurIsVisable, two and a half cells beyond each edge of the
// view.
constexpr int kExtraCells = 5;
constexpr long kMoveUpLimit = 3000;   // seconds past the maximum number
constexpr long kMoveDownLimit = 6000; // seconds before the minimum number
constexpr long kMinimumRange = 3600;  // the range reaches at least this far below the top
constexpr int kDragThreshold = 1;     // points; a larger step starts a drag
// An index above 5 stands for minutes newer than the cell's own time, one below 5 for older
// minutes: index 7 is 120 s after it.
constexpr int kMotionCentre = 5;      // motion index of a cell's centre line
constexpr int kThumbnailGap = 15;     // minute lines between thumbnails of one frame
constexpr int kLinesPerCell = 10;
constexpr int kOnNoMotion = 1;
constexpr int kOnMotionHidden = 2;
constexpr int kOnMotionShown = 3;

int64_t nowSeconds() {
    return tess::Clock::wallNow().seconds;
}
} // namespace

RecordingScrollView* RecordingScrollView::create() {
    return tess::initAutoreleased(new (std::nothrow) RecordingScrollView());
}

RecordingScrollView::~RecordingScrollView() {
    stopDecoder();
}

void RecordingScrollView::stopDecoder() {
    // The flag, then the wake (the thread may wait for a packet), then the join.
    {
        AutoLinuxLock hold(&m_runLock);
        m_isRunning = false;
    }
    if (m_packetSignal != nullptr) {
        m_packetSignal->stop();
    }
    // The thread works through a plain pointer to this object, so the destructor may go no further
    // until the thread has ended.
    m_decoderThread.join();
}

bool RecordingScrollView::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_touchEndedCallback = nullptr;
    m_startTouchMoveCallback = nullptr;
    m_moveSpeedEndedCallback = nullptr;
    m_startMoveSpeedCallback = nullptr;
    m_isRealTime = false;
    m_curNumber = m_minNumber = m_maxNumber = 0;
    m_isTouchMoving = false;
    m_moveDirection = 0;
    m_maxPosY = m_minPosY = 0;
    m_cellHeight = 0;
    m_playTime = 0;
    setClippingEnabled(true);
    setClippingType(ClippingType::SCISSOR);
    // A tap on a thumbnail starts its recording: the second click of a
    // double click would start it again while it starts.
    setTakesSinglePress(true);
    m_pContainer = tess::Node::create();
    if (m_pContainer != nullptr) {
        addChild(m_pContainer);
    }
    // Must exist before loadLayout, which hands it to each new cell, and before the thread, which
    // sleeps on it.
    m_packetSignal = std::make_shared<ThumbnailPacketSignal>();
    {
        AutoLinuxLock hold(&m_runLock);
        m_isRunning = true;
    }
    // The flag has to be true by now, because the thread's loop tests it first and would end at
    // once. The cell list is still empty, so the thread goes to wait until a cell raises the
    // signal.
    m_decoderThread.start([this](const std::atomic<bool>&) { decoderVideoData(this); });
    return true;
}

void RecordingScrollView::loadLayout(tess::Size size) {
    setContentSize(size);
    UITemplateLayout* playLine = UITemplateLayout::CreateLine(tess::Size(WIN_WIDTH, 1), tess::Color3B::BLUE, 255, 0);
    if (playLine != nullptr) {
        playLine->setPosition(tess::Vec2(0, size.height - 1));
        // A child of the view and not of the container, so it keeps its place while the cells
        // slide.
        addChild(playLine);
    }
    // Both scale values are globals that ScrollCell::init reads for its own height and sprite
    // scale, so they are set before a cell is created. At scale 1 a second takes 0.15 points and a
    // cell 600 * 0.15 = 90 points.
    SCROLLCELL_SCALE = PLATFORM_TYPE == "ipad" ? kIpadScale : 1.0f;
    SECONDS_HEIGHT = static_cast<float>(kBaseSecondsHeight * SCROLLCELL_SCALE);
    m_cellHeight = static_cast<int>(static_cast<float>(kCellSeconds) * SECONDS_HEIGHT);
    // The cell height is a divisor just below, and without a container the cells would have no
    // parent.
    if (m_cellHeight <= 0 || m_pContainer == nullptr) {
        return;
    }
    // A 900-point view with 90-point cells gives 10 + 5 = 15, which the next step raises to the
    // even 16.
    m_cellCount = static_cast<int>(size.height / static_cast<float>(m_cellHeight) + kExtraCells);
    if (m_cellCount % 2 != 0) {
        ++m_cellCount;
    }
    AutoLinuxLock hold(&m_cellLock);
    for (int i = 0; i < m_cellCount; ++i) {
        ScrollCell* cell = ScrollCell::create();
        if (cell == nullptr) {
            continue;
        }
        cell->setPacketSignal(m_packetSignal);
        // Cells are anchored at their centre, so cell 0 lies half above the view's top edge, with
        // the minute line of its own time on that edge.
        cell->setPosition(tess::Vec2(size.width / 2, size.height - static_cast<float>(m_cellHeight * i)));
        cell->setTag(i);
        m_cellList.push_back(cell);
        m_pContainer->addChild(cell);
    }
}

// Labels count down from the current number while scroll offsets count from the top number, so the
// two line up when cur equals max.
void RecordingScrollView::setNumber(long cur, long min, long max) {
    m_curNumber = cur;
    m_minNumber = min;
    m_maxNumber = max;
    m_topNumber = max;
}

double RecordingScrollView::positionOfTime(int64_t t) const {
    // Equals (top - t + 1) * SECONDS_HEIGHT. With top 10000, minimum 6400 and 0.15 points a
    // second, m_maxPosY is 3601 * 0.15 = 540.15, and t = 9400 lies at 540.15 - 450 = 90.15.
    return m_maxPosY - static_cast<double>(t - m_minNumber) * SECONDS_HEIGHT;
}

// Every cell 600 s older than the one above it, from the current number
// down. A cell below the scroll range keeps its arithmetic time rather than
// a mark, so the column stays evenly spaced.
void RecordingScrollView::relabelCells(bool place) {
    const tess::Size size = getContentSize();
    long index = 0;
    for (ScrollCell* cell : m_cellList) {
        cell->setTime(static_cast<long>(m_curNumber - kCellSeconds * index));
        // A placed cell also drops its thumbnail, since it now stands for other minutes. Without
        // placing, only the labels change, which relies on the cells still standing where they
        // were first put.
        if (place) {
            cell->setPosition(tess::Vec2(size.width / 2, size.height - static_cast<float>(m_cellHeight * index)));
            cell->clearMotionData();
        }
        ++index;
    }
}

void RecordingScrollView::updateData() {
    const int64_t now = nowSeconds();
    m_maxNumber = now;
    // Offset of the newest end: zero when the top number is now, and further below zero the longer
    // ago the top lies. The oldest end has the larger offset, because older times need the
    // container moved up.
    m_minPosY = static_cast<double>(m_topNumber - now) * SECONDS_HEIGHT;
    m_maxPosY = static_cast<double>(m_topNumber - m_minNumber + 1) * SECONDS_HEIGHT;
    {
        AutoLinuxLock hold(&m_cellLock);
        relabelCells(false);
    }
    if (m_pContainer != nullptr) {
        // Set directly and not through setContainerPosY, so the move direction and the real-time
        // flag stay as they are.
        m_pContainer->setPosition(tess::Vec2(0, static_cast<float>(m_minPosY)));
    }
}

void RecordingScrollView::setRealTime(bool realTime) {
    m_isRealTime = realTime;
    if (realTime) {
        // Direction 2 makes updateLayout examine the bottom cell, the one that is reused for newer
        // minutes at the top.
        m_moveDirection = 2;
    }
}

void RecordingScrollView::setTouchEndedCallback(std::function<void(tess::Ref*)> callback) {
    m_touchEndedCallback = std::move(callback);
}
void RecordingScrollView::setStartTouchMoveCallback(std::function<void(tess::Ref*)> callback) {
    m_startTouchMoveCallback = std::move(callback);
}
void RecordingScrollView::setMoveSpeedEndedCallback(std::function<void(tess::Ref*)> callback) {
    m_moveSpeedEndedCallback = std::move(callback);
}
void RecordingScrollView::setStartMoveSpeedCallback(std::function<void(tess::Ref*)> callback) {
    m_startMoveSpeedCallback = std::move(callback);
}

// With t = 4000 the anchor becomes 4000 - 400 = 3600 and the container first goes to 0. setCurTime
// then moves it to (3600 - 4000 + 1) * 0.15, about -60, which sets direction 2 and lets the next
// updateLayout lift bottom cells above the anchor. If t is out of range, the view stays at the
// anchor.
void RecordingScrollView::resetLayoutByTime(long t) {
    m_maxNumber = nowSeconds();
    m_curNumber = t - t % kCellSeconds;
    m_topNumber = m_curNumber;
    m_minPosY = static_cast<double>(m_topNumber - m_maxNumber) * SECONDS_HEIGHT;
    m_maxPosY = static_cast<double>(m_topNumber - m_minNumber + 1) * SECONDS_HEIGHT;
    setContainerPosY(0);
    {
        AutoLinuxLock hold(&m_cellLock);
        relabelCells(true);
    }
    setCurTime(t);
}

void RecordingScrollView::setCurTime(long t) {
    // Refreshed before the test, so that a moment which has only just passed counts as in range. A
    // time outside the range leaves the container untouched.
    m_maxNumber = nowSeconds();
    if (t < m_minNumber || t > m_maxNumber) {
        return;
    }
    setContainerPosY(static_cast<float>(positionOfTime(t)));
}

void RecordingScrollView::setMinNumber(long t) {
    m_minNumber = t;
    // With top 10000, a request for 9000 leaves only 1000 s of range, so the minimum becomes 6400.
    // Zero or a negative t skips this widening and is stored as given.
    if (t > 0 && m_topNumber - t < kMinimumRange) {
        m_minNumber = m_topNumber - kMinimumRange;
    }
    m_maxPosY = static_cast<double>(m_topNumber - m_minNumber + 1) * SECONDS_HEIGHT;
    // Raising the minimum lowers the upper limit, so a container that now stands beyond it is
    // pulled back to the limit.
    if (m_pContainer != nullptr && m_pContainer->getPositionY() > m_maxPosY) {
        setContainerPosY(static_cast<float>(m_maxPosY));
    }
}

void RecordingScrollView::setContainerPosY(float y) {
    if (m_pContainer == nullptr) {
        return;
    }
    // Has to be worked out before the container moves, as it compares the wanted y with the
    // present one. It uses the unclamped y, and an equal y counts as direction 2.
    m_moveDirection = y > m_pContainer->getPositionY() ? 1 : 2;
    if (y > m_maxPosY) {
        m_pContainer->setPositionY(static_cast<float>(m_maxPosY));
    } else if (y < m_minPosY) {
        m_pContainer->setPositionY(static_cast<float>(m_minPosY));
        m_isRealTime = true;
    } else {
        m_pContainer->setPositionY(y);
    }
}

long RecordingScrollView::moveUp(long t, long n) const {
    const long moved = t + kCellSeconds * n;
    // The limit itself is still allowed: with a maximum of 10000, a result of 13000 is returned
    // and 13001 gives -1. moveDown treats its own limit in the same way.
    return moved - m_maxNumber > kMoveUpLimit ? -1 : moved;
}

long RecordingScrollView::moveDown(long t, long n) const {
    const long moved = t - kCellSeconds * n;
    return m_minNumber - moved > kMoveDownLimit ? -1 : moved;
}

void RecordingScrollView::updateLayout() {
    // Only the end that the movement leaves behind is examined. The loop repeats because a long
    // jump can push several cells past the margin in one frame; it stops at the first end cell
    // that stays or that the time limits refuse to move.
    if (m_moveDirection == 2 || m_moveDirection == 1) {
        AutoLinuxLock hold(&m_cellLock);
        while (!m_cellList.empty() &&
               checkCurIsVisable(m_moveDirection == 2 ? m_cellList.back() : m_cellList.front()) != 0) {
        }
    }
    updatePlayTime();
}

void RecordingScrollView::updatePlayTime() {
    if (m_pContainer != nullptr && SECONDS_HEIGHT > 0) {
        const double y = m_pContainer->getPositionY();
        // The inverse of positionOfTime: with the numbers used there, y = 90.15 gives 450 / 0.15 =
        // 3000 s above the minimum, so 9400. The cast drops the fraction of a second.
        m_playTime = m_minNumber + static_cast<int64_t>((m_maxPosY - y) / SECONDS_HEIGHT);
    }
}

// Reorders m_cellList, so the caller must hold m_cellLock and pass the back cell for direction 2
// or the front cell for direction 1. A recycled cell jumps over the whole column: with 16 cells of
// 90 points it moves 1440 points and its time changes by 9600 s, which keeps spacing and labels in
// step.
int RecordingScrollView::checkCurIsVisable(ScrollCell* cell) {
    if (cell == nullptr) {
        return 0;
    }
    const int margin = 2 * m_cellHeight + m_cellHeight / 2;
    const tess::Vec2 point = convertToNodeSpace(cell->convertToWorldSpace(tess::Vec2(0, 0)));
    const float travel = static_cast<float>(m_cellCount * m_cellHeight);
    if (m_moveDirection == 2) {
        if (point.y >= static_cast<float>(-margin)) {
            return 0;
        }
        const long moved = moveUp(cell->getTime(), m_cellCount);
        if (moved == -1) {
            return 0;
        }
        cell->setTime(moved);
        cell->setPositionY(cell->getPositionY() + travel);
        // The record has to go along with the picture: setMotionData keeps an old record for as
        // long as it still holds thumbnail bytes.
        cell->clearMotionData();
        m_cellList.pop_back();
        m_cellList.push_front(cell);
        return 1;
    }
    if (m_moveDirection == 1) {
        if (point.y <= getContentSize().height + static_cast<float>(margin)) {
            return 0;
        }
        const long moved = moveDown(cell->getTime(), m_cellCount);
        if (moved == -1) {
            return 0;
        }
        cell->setTime(moved);
        cell->setPositionY(cell->getPositionY() - travel);
        cell->clearMotionData();
        m_cellList.pop_front();
        m_cellList.push_back(cell);
        return 1;
    }
    return 0;
}

// Recycling comes first, so the refresh below colours each cell for the minutes it now stands for.
// A disabled timeline skips everything, including the play time and the moving limit of the newest
// end.
void RecordingScrollView::update(float dt) {
    if (m_isDisable) {
        return;
    }
    updateLayout();
    if (m_pVideoPlayView != nullptr) {
        AutoLinuxLock hold(&m_cellLock);
        // An indexed copy of the pointers, since the thumbnail rule looks two cells back and one
        // ahead.
        const std::vector<ScrollCell*> cells(m_cellList.begin(), m_cellList.end());
        // A cell that finds no motion minute while it still holds a motion
        // record is switched off by its own refresh and on again by the
        // rule at the next cell, frame after frame (the recordings of its
        // window not loaded, say, while the link is down): its thumbnail
        // shows what it holds at the end of the walk.
        for (ScrollCell* cell : cells) {
            cell->holdMotionSprite();
        }
        // With both at -1 the first candidate passes the spacing test: at ordinal 2 the gap is 0 +
        // 2 * 10 + (10 - index), which is 20 or more for an index up to 10.
        int lastIndex = -1;
        int lastOrdinal = -1;
        for (size_t i = 0; i < cells.size(); ++i) {
            ScrollCell* current = cells[i];
            const int refresh = updateCell(current, false);
            ScrollCell* previous = i >= 1 ? cells[i - 1] : nullptr;
            ScrollCell* beforePrevious = i >= 2 ? cells[i - 2] : nullptr;
            ScrollCell* after = i + 1 < cells.size() ? cells[i + 1] : nullptr;
            applyThumbnailRule(previous, beforePrevious, current, after, refresh, static_cast<int>(i) + 1, lastIndex,
                               lastOrdinal);
            current->updateMotion(dt);
        }
        for (ScrollCell* cell : cells) {
            cell->releaseMotionSprite();
        }
    }
    const int64_t now = nowSeconds();
    m_maxNumber = now;
    // Lets the scroll range grow with the clock, by SECONDS_HEIGHT for each second that passes.
    m_minPosY = static_cast<double>(m_topNumber - now) * SECONDS_HEIGHT;
}

// Whether the cell before the walk's current one switches its thumbnail on:
// at most one thumbnail per 15 minute lines in a frame, never two in
// neighbouring cells too close together.
void RecordingScrollView::applyThumbnailRule(ScrollCell* previous, ScrollCell* beforePrevious, ScrollCell* current,
                                             ScrollCell* after, int refresh, int ordinal, int& lastIndex,
                                             int& lastOrdinal) {
    (void)current;
    // A refresh of 3 means that the current cell, the neighbour below the candidate, already shows
    // a thumbnail. The test after it does the same for the neighbour above.
    if (previous == nullptr || (refresh != kOnNoMotion && refresh != kOnMotionHidden)) {
        return;
    }
    if (beforePrevious != nullptr && beforePrevious->getShowMotion()) {
        return;
    }
    const int previousIndex = previous->getMotionIndex();
    // Counts minute lines from the last thumbnail chosen in this walk. With last index 5 at
    // ordinal 2 and a candidate of index 5 at ordinal 4, it is 6 + 10 + 5 = 21 and passes; with
    // indexes 2 and 9 it is 3 + 10 + 1 = 14 and the candidate is refused.
    const int gap = (lastIndex + 1) + (ordinal - lastOrdinal - 1) * kLinesPerCell + (kLinesPerCell - previousIndex);
    if (gap <= kThumbnailGap) {
        return;
    }
    if (after != nullptr && after->getShowMotion() &&
        (previousIndex + 1) + (kLinesPerCell - after->getMotionIndex()) <= kThumbnailGap) {
        return;
    }
    // A cell that already shows its thumbnail leaves here too, so it does not move the reference
    // point for later candidates.
    if (!previous->getIsMotion() || previous->getShowMotion()) {
        return;
    }
    previous->setShowMotion(true);
    lastIndex = previousIndex;
    lastOrdinal = ordinal;
}

int RecordingScrollView::updateCell(ScrollCell* cell, bool /*unused*/) {
    if (cell == nullptr || m_pVideoPlayView == nullptr) {
        return kOnNoMotion;
    }
    const long base = cell->getTime() + kCellSeconds / 2;
    int result = kOnNoMotion;
    for (int line = 0; line < kLinesPerCell; ++line) {
        const long t = base - 60L * line;
        int offline = 0;
        VideoRecordData* recording = m_pVideoPlayView->getRecording(t, &offline);
        RecordingType type = offline == 1 ? RECORDING_TYPE_OFFLINE : RECORDING_TYPE_NONE;
        if (recording != nullptr) {
            m_pVideoPlayView->checkRecording(recording);
            if (recording->motionData.empty()) {
                cell->copyMotionThumbnail(&recording->motionData);
            }
            // Expiry is tested first, so an expired recording with an event gets the expired
            // colour and offers no thumbnail.
            if (recording->isExpired) {
                type = RECORDING_TYPE_EXPIRED;
            } else if (recording->eventTime != 0) {
                type = RECORDING_TYPE_MOTION;
                // Lines run from new to old, so the newest motion minute supplies the cell's
                // record; later ones only receive their colour.
                if (result == kOnNoMotion) {
                    cell->setMotionData(*recording, line);
                    result = cell->getShowMotion() ? kOnMotionShown : kOnMotionHidden;
                }
            } else if (recording->startTime != 0) {
                type = RECORDING_TYPE_RECORD;
            }
        }
        cell->updateType(line + 1, type);
    }
    if (result == kOnNoMotion) {
        // Clears a choice made in an earlier frame once the cell's minutes no longer hold a motion
        // event.
        cell->setShowMotion(false);
    }
    return result;
}

bool RecordingScrollView::IsRunning() {
    AutoLinuxLock hold(&m_runLock);
    return m_isRunning;
}

// The pointer is used after the lock is released. That works because recycling only reorders the
// list, and the destructor joins the decoder thread before the cells are released.
ScrollCell* RecordingScrollView::getScrollCell() {
    AutoLinuxLock hold(&m_cellLock);
    for (ScrollCell* cell : m_cellList) {
        if (cell->checkVideoPacket()) {
            return cell;
        }
    }
    return nullptr;
}

// Waits without holding m_cellLock, so the main thread can go on walking the cells while the
// decoder sleeps.
void RecordingScrollView::waitForPacket() {
    if (m_packetSignal != nullptr) {
        m_packetSignal->wait();
    }
}

std::list<ScrollCell*> RecordingScrollView::getCells() {
    AutoLinuxLock hold(&m_cellLock);
    return m_cellList;
}

// ----- Scene and touches --------------------------------------------------

void RecordingScrollView::onEnter() {
    tess::ui::Layout::onEnter();
    registerEvent();
    schedule(TESS_SCHEDULE_SELECTOR(RecordingScrollView::update));
    if (tess::Scheduler* scheduler = getScheduler()) {
        scheduler->setTimersIdleWhen(this, [this] {
            // A drag keeps this false, so a moving timeline does not count as idle; so does a
            // missing owner.
            return !m_isTouchMoving && m_pVideoPlayView != nullptr && m_pVideoPlayView->waitsIdleForPicture();
        });
    }
}

void RecordingScrollView::onExit() {
    tess::ui::Layout::onExit();
    removeEvent();
}

// The widget's own one-touch listener, swallowing what it takes, on this
// object's handlers (a cancelled touch ends like a lifted one).
void RecordingScrollView::registerEvent() {
    setTouchEnabled(true);
}

void RecordingScrollView::removeEvent() {
    setTouchEnabled(false);
}

bool RecordingScrollView::onTouchBegan(tess::Touch* touch, tess::Event* /*event*/) {
    if (m_isDisable || touch == nullptr) {
        return false;
    }
    const tess::Vec2 point = convertToNodeSpace(touch->getLocation());
    const tess::Size size = getContentSize();
    if (point.x < 0 || point.x > size.width || point.y < 0 || point.y > size.height) {
        return false;
    }
    // Kept in the view's own space, which does not slide with the container, so later distances
    // measure the finger alone.
    m_touchBeganPos = point;
    if (m_pContainer != nullptr) {
        // Ends a running scroll action, which would otherwise compete with the finger for the
        // container's position.
        m_pContainer->stopAllActions();
    }
    return true;
}

void RecordingScrollView::onTouchMoved(tess::Touch* touch, tess::Event* /*event*/) {
    if (touch == nullptr || m_pContainer == nullptr) {
        return;
    }
    const tess::Vec2 current = convertToNodeSpace(touch->getLocation());
    const tess::Vec2 previous = convertToNodeSpace(touch->getPreviousLocation());
    const float step = current.y - previous.y;
    if (m_isTouchMoving) {
        m_isRealTime = false;
        setContainerPosY(m_pContainer->getPositionY() + step);
        return;
    }
    // The casts drop fractions, so a step of 1.9 points counts as 1 and starts nothing. The
    // distance from the start catches a slow drag: two steps of 1 point each are too small alone
    // but add up to 2.
    const int stepDistance = std::abs(static_cast<int>(step));
    const int fromStart = std::abs(static_cast<int>(current.y - m_touchBeganPos.y));
    if (stepDistance > kDragThreshold || fromStart > kDragThreshold) {
        m_isTouchMoving = true;
        // Cleared before the move and not after it, because setContainerPosY sets the flag again
        // when the drag reaches past the newest end.
        m_isRealTime = false;
        setContainerPosY(m_pContainer->getPositionY() + step);
        if (m_startTouchMoveCallback) {
            m_startTouchMoveCallback(this);
        }
    }
}

void RecordingScrollView::onTouchEnded(tess::Touch* touch, tess::Event* /*event*/) {
    // A touch that became a drag ends here and cannot also count as a tap on a thumbnail.
    if (m_isTouchMoving) {
        // The finger can lift in the frame of its last movement (a busy
        // machine hands both over in one poll): the owner plays the time
        // under the line where it let go, not the one of the frame before.
        updatePlayTime();
        if (m_touchEndedCallback) {
            m_touchEndedCallback(this);
        }
        // Reset after the callback, so the owner still sees the drag as active while it handles
        // the end.
        m_isTouchMoving = false;
        return;
    }
    // The tap picks its cell under the lock and calls the owner after
    // releasing it: the owner's play comes back into the timeline.
    bool found = false;
    long playFrom = 0;
    {
        AutoLinuxLock hold(&m_cellLock);
        for (ScrollCell* cell : m_cellList) {
            if (!cell->touchEnd(touch)) {
                continue;
            }
            // The owner shows a minute as recorded when a recording starts
            // within seconds after it: a line before the thumbnail's
            // recording plays from that recording's start, not from a time
            // no recording holds.
            const VideoRecordData motion = cell->getMotionData();
            const long lineTime = std::max(cell->getTime() + (cell->getMotionIndex() - kMotionCentre) * 60L,
                                           static_cast<long>(motion.startTime / 1000));
            // Record times are in milliseconds and cell times in seconds.
            const long eventTime = static_cast<long>(motion.eventTime / 1000);
            playFrom = lineTime > eventTime ? eventTime : lineTime;
            found = true;
            break;
        }
    }
    if (found && m_pVideoPlayView != nullptr) {
        m_pVideoPlayView->playVideoByTime(playFrom);
    }
}

void RecordingScrollView::onTouchCancelled(tess::Touch* touch, tess::Event* event) {
    onTouchEnded(touch, event);
}

// ----- The decoder thread -------------------------------------------------

void* decoderVideoData(void* view) {
    auto* timeline = static_cast<RecordingScrollView*>(view);
    ThumbnailDecoder decoder;
    // If the decoder does not open, the thread ends at once: packets stay in their cells and the
    // thumbnails keep the placeholder, while scrolling and colouring go on.
    if (!decoder.open()) {
        return nullptr;
    }
    while (timeline->IsRunning()) {
        ScrollCell* cell = timeline->getScrollCell();
        if (cell == nullptr) {
            timeline->waitForPacket();
            continue;
        }
        // Taking the packet moves its block to this thread, which frees it below. The data can be
        // null when the main thread cleared the cell after getScrollCell found it; free accepts
        // that.
        t_VideoPacket packet = cell->getVideoPacket();
        if (packet.data != nullptr && packet.data_size != 0) {
            decoder.decode(
                packet, [cell](VideoDataFrame frame) { cell->updateFrameData(std::move(frame)); },
                [timeline] { return timeline->IsRunning(); });
        }
        std::free(packet.data);
    }
    return nullptr;
}
