// SelectDateView: picks a day and a whole hour. A header shows the chosen
// day; "Last" and "Next" step it one day back or forward (never past
// today: "Next" shows only while the chosen day is before today), and 24
// hour buttons (0:00 to 23:00, tags 0 to 23) set the hour and hand the
// picker to the selection callback. The picker has no touch listener of
// its own and never closes itself.
//
// Main thread only. create gives null when the layout cannot initialise.
#pragma once

#include "engine/ui/UILayout.h"

#include <functional>

class SGTime;

namespace tess::ui {
class Button;
class Text;
} // namespace tess::ui

class SelectDateView : public tess::ui::Layout {
public:
    static constexpr int kHours = 24;

    [[nodiscard]] static SelectDateView* create(tess::Size size);

    using tess::ui::Layout::init;
    virtual bool init(tess::Size size);

    void addSelectItemCallback(const std::function<void(tess::Ref*)>& callback) { m_selectCallback = callback; }
    // The chosen local date and hour (minutes and seconds 0) in
    // milliseconds since 1970, or -1 without a time.
    long long getTime() const;
    // Rewrites the header from the chosen time.
    void updateTime();

    // The handlers of "Last", "Next" and the hour buttons.
    void leftButtonCallback(tess::Ref* sender);
    void rightButtonCallback(tess::Ref* sender);
    void selectItemCallback(tess::Ref* sender);

    tess::ui::Text* getHeader() const { return m_header; }
    tess::ui::Button* getLastButton() const { return m_lastButton; }
    tess::ui::Button* getNextButton() const { return m_nextButton; }

protected:
    SelectDateView() = default;
    ~SelectDateView() override;

private:
    bool isBeforeToday() const;

    SGTime* m_time = nullptr; // owned
    tess::ui::Text* m_header = nullptr;
    tess::ui::Button* m_lastButton = nullptr;
    tess::ui::Button* m_nextButton = nullptr;
    std::function<void(tess::Ref*)> m_selectCallback;
};
