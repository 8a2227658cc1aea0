// CalenderView: the pop-up for choosing a day and an hour.
//
// The upper part is the month grid (DateRangeCell); below it a text with
// the chosen time of day (HH:MM, minutes always 00), a slider for the hour
// (0 to 23) and a done button. The chosen value is the grid's calendar
// time. The done button hands the pop-up to the done callback (which may
// remove it); a touch that begins and ends outside the pop-up (more than 5
// units beyond its edge when it begins) closes it without the callback.
//
// Main thread only. create gives null when the layout cannot initialise.
// The owner adds the pop-up to its screen and removes it when done.
#pragma once

#include "engine/ui/UILayout.h"

#include <functional>

class DateRangeCell;
class SGTime;

namespace tess {
class EventListenerTouchOneByOne;
namespace ui {
class Slider;
class Text;
} // namespace ui
} // namespace tess

class CalenderView : public tess::ui::Layout {
public:
    [[nodiscard]] static CalenderView* create(tess::Size size);

    using tess::ui::Layout::init;
    virtual bool init(tess::Size size);
    void onEnter() override;
    void onExit() override;

    // Sets t's minute to 0 (the caller's value changes), selects its date
    // in the grid, shows its time and moves the hour slider. Nothing
    // without a grid or for a null t.
    void setSelectTime(SGTime* t);
    // The grid's calendar time (owned by the grid, valid while the pop-up
    // lives, the same object on every call); null without a grid.
    SGTime* getCurSelectTime() const;
    // The marked range of the grid.
    void updateLayout(SGTime* start, SGTime* end);
    void addDoneClickEventListener(const std::function<void(tess::Ref*)>& callback) {
        m_doneCallback = callback;
    }

    DateRangeCell* getDateRangeCell() const { return m_grid; }
    tess::ui::Text* getTimeText() const { return m_timeText; }
    tess::ui::Slider* getHourSlider() const { return m_hourSlider; }

    // The hour slider's percent listener and click listener, and the done
    // button's click listener.
    void actionChangeCallback(tess::Ref* sender);
    void actionCallback(tess::Ref* sender);
    void doneCallback(tess::Ref* sender);

protected:
    CalenderView() = default;

private:
    void registerEvent();
    void removeEvent();
    void takeHourFromSlider();

    tess::EventListenerTouchOneByOne* m_touchListener = nullptr;
    DateRangeCell* m_grid = nullptr;
    tess::ui::Text* m_timeText = nullptr;
    tess::ui::Slider* m_hourSlider = nullptr;
    std::function<void(tess::Ref*)> m_doneCallback;
};
