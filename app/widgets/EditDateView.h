// EditDateView: a full-window overlay for picking a time of day with two
// wheels, hours and minutes, on a grey panel in the middle. Hours run 0 to
// 23, or 1 to 24 for an end of day, where 24 locks the minute wheel at 00;
// minutes run 0 to 59; all two-digit.
//
// There is no confirm button: a touch released outside the panel (wherever
// it began, unless it began on a wheel) calls the remove callback with the
// editor and removes it; the owner reads getTime() in that callback.
// Nothing behind the editor receives touches while it is shown. Until the
// person moves a wheel, the open editor shows the time its owner gives it
// last (followTime: the record's time, changed elsewhere), so what it
// hands back is never a time nobody chose.
//
// Use: create, addmonitorRemoveEvent, setTime, updateLayout, then add to a
// parent. The window metrics (WIN_WIDTH, WIN_HEIGHT, WINSIZE) must be set.
// Main thread only. create gives null when the layout cannot initialise.
#pragma once

#include "engine/ui/UILayout.h"

#include <functional>

class EditDateCell;
class SGTime;

namespace tess {
class EventListenerTouchOneByOne;
}

// Layout of the wheels; 0, 2 and 4 all give hours and minutes, any other
// value leaves the wheels empty.
enum DateType : int {
    DATE_TYPE_HOUR_MINUTE = 0,
};

class EditDateView : public tess::ui::Layout {
public:
    [[nodiscard]] static EditDateView* create(bool endOfDay);

    void onEnter() override;
    void onExit() override;
    using tess::ui::Layout::init;
    virtual bool init(bool endOfDay);

    // Takes the value's hour and minute (date and seconds stay); the wheels
    // show it after updateLayout.
    void setTime(SGTime* time);
    // The wheels' hour and minute in the editor's own value (owned by the
    // editor, the same object on every call; dated when it was created).
    SGTime* getTime();
    // The wheels jump to the time's hour and minute, as long as the person
    // has moved neither.
    void followTime(SGTime* time);
    // Whether the person has moved a wheel.
    bool movedByPerson() const;
    void setDateType(DateType type) { m_dateType = type; }
    DateType getDateType() const { return m_dateType; }
    void updateLayout();
    void updateHourLayout();
    // The end-of-day rule, after every finished movement of the hour wheel.
    void valueChangeCallback(tess::Ref* sender);
    void addmonitorRemoveEvent(std::function<void(tess::Ref*)> callback) { m_removeCallback = callback; }
    // The remove callback, then removal from the parent.
    void removeLayout();

    EditDateCell* getHourCell() const { return m_pLeftCell; }
    EditDateCell* getMinuteCell() const { return m_rightCell; }

protected:
    EditDateView() = default;
    ~EditDateView() override;

private:
    void loadLayout(tess::Size size);
    void registerEvent();
    void removeEvent();

    std::function<void(tess::Ref*)> m_removeCallback;
    bool m_removable = true;
    bool m_endOfDay = false;
    SGTime* m_time = nullptr; // owned
    EditDateCell* m_pLeftCell = nullptr;
    EditDateCell* m_rightCell = nullptr;
    DateType m_dateType = DATE_TYPE_HOUR_MINUTE;
    tess::EventListenerTouchOneByOne* m_touchListener = nullptr;
};
