// SelectTimeView: the time-lapse interval picker, titled "Timelapse", with
// three intervals: 1 minute, 30 seconds and 10 seconds (item tags 60, 30
// and 10). Picking one marks it, unmarks the previous one and hands the
// picker to the selection callback; the owner reads getSelectTime(). The
// picker keeps its selection when it is closed and shown again. A touch
// that begins and ends outside the band 0..W, -5..H+5 closes it.
//
// The picker takes the size of its background picture; the size given to
// create plays no part.
//
// Main thread only. create gives null when the layout cannot initialise.
#pragma once

#include "engine/ui/UILayout.h"

#include <functional>

class SelectTimeItem;

namespace tess {
class EventListenerTouchOneByOne;
namespace ui {
class Text;
}
} // namespace tess

class SelectTimeView : public tess::ui::Layout {
public:
    static constexpr int kNoSelection = -1;

    [[nodiscard]] static SelectTimeView* create(tess::Size size);

    using tess::ui::Layout::init;
    virtual bool init(tess::Size size);
    void onEnter() override;
    void onExit() override;

    void addSelectItemCallback(const std::function<void(tess::Ref*)>& callback) { m_selectCallback = callback; }
    // Seconds of the picked interval (60, 30 or 10), or kNoSelection.
    int getSelectTime() const;
    // The items' click callback.
    void selectItemCallback(tess::Ref* sender);

    tess::ui::Text* getTitle() const { return m_title; }
    SelectTimeItem* getSelectedItem() const { return m_selectedItem; }

protected:
    SelectTimeView() = default;

private:
    void registerEvent();
    void removeEvent();
    bool isInsideBand(tess::Vec2 point) const;

    tess::EventListenerTouchOneByOne* m_touchListener = nullptr;
    tess::ui::Text* m_title = nullptr;
    SelectTimeItem* m_selectedItem = nullptr; // not retained
    std::function<void(tess::Ref*)> m_selectCallback;
};
