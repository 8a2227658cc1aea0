/*
 * Joins two wheels and one time object into an editor that closes itself on a touch outside its
 * panel. Times enter through m_time and reach the wheels in updateLayout or followTime; getTime
 * carries the wheels' values back into the same object. For an end of day the hour wheel's
 * callback controls the minute wheel, and code that sets the wheels directly has to apply that
 * rule itself. The touch listener lives from onEnter to onExit.
 */
#include "app/widgets/EditDateView.h"

#include "app/common/Globals.h"
#include "app/common/SGTime.h"
#include "app/widgets/EditDateCell.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Log.h"
#include "engine/base/Touch.h"
#include "engine/ui/UIText.h"

#include <new>

namespace {

const char kPanelName[] = "bg";
const tess::Color3B kPanelColor(166, 166, 166);
constexpr float kCellWidth = 100;
constexpr float kCellHeight = 300;
constexpr int kSeparatorSize = 40;
constexpr int kEndOfDayHour = 24;

} // namespace

EditDateView* EditDateView::create(bool endOfDay) {
    auto* view = new (std::nothrow) EditDateView();
    if (view && view->init(endOfDay)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

EditDateView::~EditDateView() {
    // The time is a plain owned pointer, still null if init failed before making it, which delete
    // accepts.
    delete m_time;
}

bool EditDateView::init(bool endOfDay) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_endOfDay = endOfDay;
    m_removable = true;
    m_time = SGTime::create();
    m_dateType = DATE_TYPE_HOUR_MINUTE;

    tess::ui::Layout* panel = tess::ui::Layout::create();
    // Sizes and offsets centre the panel: it covers 0.1 to 0.9 of the window's width and 0.3 to
    // 0.7 of its height.
    panel->setContentSize(tess::Size(0.8f * WIN_WIDTH, 0.4f * WIN_HEIGHT));
    panel->setPosition(tess::Vec2(0.1f * WIN_WIDTH, 0.3f * WIN_HEIGHT));
    panel->setBackGroundColorType(BackGroundColorType::SOLID);
    panel->setBackGroundColor(kPanelColor);
    panel->setName(kPanelName);
    addChild(panel);

    m_pLeftCell = EditDateCell::create();
    addChild(m_pLeftCell);
    m_rightCell = EditDateCell::create();
    addChild(m_rightCell);

    setContentSize(WINSIZE);
    loadLayout(WINSIZE);
    return true;
}

void EditDateView::loadLayout(tess::Size size) {
    const tess::Size cellSize(kCellWidth, kCellHeight);
    m_pLeftCell->loadLayout(cellSize);
    // The offsets fit cells of 100 by 300: the left one spans -150 to -50 from the centre, the
    // right one 50 to 150, and the separator stands in the gap. A change of cell size needs new
    // offsets here.
    m_pLeftCell->setPosition(tess::Vec2(size.width / 2 - 150, size.height / 2 - 150));
    tess::ui::Text* separator = tess::ui::Text::create(":", FONT_Regular, kSeparatorSize);
    separator->setPosition(tess::Vec2(size.width / 2, size.height / 2));
    addChild(separator);
    m_rightCell->loadLayout(cellSize);
    m_rightCell->setPosition(tess::Vec2(size.width / 2 + 50, size.height / 2 - 150));
}

void EditDateView::setTime(SGTime* time) {
    TESS_CHECK(time, "setTime needs a time");
    m_time->setHour(time->getHour());
    m_time->setMinute(time->getMinute());
}

// Overwrites m_time with what the wheels show. Before updateLayout the wheels have no type and
// read 0, so an earlier call would replace the hour and minute given to setTime.
SGTime* EditDateView::getTime() {
    m_time->setHour(static_cast<unsigned short>(m_pLeftCell->getCurNumber()));
    m_time->setMinute(static_cast<unsigned short>(m_rightCell->getCurNumber()));
    return m_time;
}

bool EditDateView::movedByPerson() const {
    return (m_pLeftCell != nullptr && m_pLeftCell->movedByPerson()) ||
           (m_rightCell != nullptr && m_rightCell->movedByPerson());
}

void EditDateView::followTime(SGTime* time) {
    TESS_CHECK(time, "followTime needs a time");
    if (movedByPerson()) {
        return; // the person's wheels stand
    }
    setTime(time);
    m_pLeftCell->setShowString(m_time->getHour());
    m_rightCell->setShowString(m_time->getMinute());
    if (m_endOfDay) {
        // Jumping a wheel does not run its callback, so the rule is applied by hand. Going from
        // 24:00 to 18:30 unlocks the minute wheel here.
        valueChangeCallback(nullptr);
    }
}

void EditDateView::updateLayout() {
    if (m_dateType == 0 || m_dateType == 2 || m_dateType == 4) {
        updateHourLayout();
    }
}

// Type and numbers go in before each fill, because the fill reads them. Cycling is already on in a
// new column; switching it off would have to come before the fill to affect the neighbouring rows.
void EditDateView::updateHourLayout() {
    m_pLeftCell->setType(TEXT_TYPE_NUMBER);
    if (m_endOfDay) {
        m_pLeftCell->setNumber(m_time->getHour(), 1, kEndOfDayHour);
        m_pLeftCell->setMovedEndCallback([this](tess::Ref* sender) { valueChangeCallback(sender); });
    } else {
        m_pLeftCell->setNumber(m_time->getHour(), 0, 23);
    }
    m_pLeftCell->updateLayout();
    m_pLeftCell->setCycle(true);

    m_rightCell->setType(TEXT_TYPE_NUMBER);
    m_rightCell->setNumber(m_time->getMinute(), 0, 59);
    m_rightCell->updateLayout();
    m_rightCell->setCycle(true);

    if (m_endOfDay) {
        // Comes last because it may set the minute wheel to 0, which the minute set-up above would
        // otherwise overwrite.
        valueChangeCallback(nullptr);
    }
}

// Ignores its argument, so direct calls pass null. Leaving 24 unlocks the minute wheel but does
// not bring back the earlier minute: it stays at 00 until moved.
void EditDateView::valueChangeCallback(tess::Ref*) {
    const int hour = m_pLeftCell->getCurNumber();
    tess::log("m_pLeftCell->getCurNumber() : %d", hour);
    if (hour == kEndOfDayHour) {
        m_rightCell->setEnable(false);
        m_rightCell->setShowString(0);
    } else {
        m_rightCell->setEnable(true);
    }
}

void EditDateView::removeLayout() {
    if (!m_removable) {
        return;
    }
    retain(); // the parent's reference goes with the removal
    if (m_removeCallback) {
        // Runs while the wheels still exist, so the owner can read the time from them.
        m_removeCallback(this);
    }
    removeFromParent();
    release();
}

void EditDateView::onEnter() {
    tess::ui::Layout::onEnter();
    registerEvent();
}

void EditDateView::onExit() {
    tess::ui::Layout::onExit();
    removeEvent();
}

void EditDateView::registerEvent() {
    m_touchListener = tess::EventListenerTouchOneByOne::create();
    m_touchListener->setSwallowTouches(true);
    // Claiming every touch is what keeps it from nodes behind and lets the end of the touch arrive
    // below.
    m_touchListener->onTouchBegan = [](tess::Touch*, tess::Event*) { return true; };
    m_touchListener->onTouchMoved = [](tess::Touch*, tess::Event*) {};
    m_touchListener->onTouchEnded = [this](tess::Touch* touch, tess::Event*) {
        const tess::Vec2 point = convertToNodeSpace(touch->getLocation());
        tess::Node* panel = getChildByName(kPanelName);
        if (!panel) {
            return;
        }
        // The box and the point are both in this view's coordinates. A touch exactly on the
        // panel's border counts as inside.
        const tess::Rect box = panel->getBoundingBox();
        if (point.x < box.getMinX() || point.x > box.getMaxX() || point.y < box.getMinY() ||
            point.y > box.getMaxY()) {
            // The view may be destroyed when this returns, so nothing after it may use members.
            removeLayout();
        }
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_touchListener, this);
}

void EditDateView::removeEvent() {
    getEventDispatcher()->removeEventListenersForTarget(this, false);
    m_touchListener = nullptr;
}
