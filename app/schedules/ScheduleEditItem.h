// ScheduleEditItem: one row of the schedule list: the schedule icon, the
// schedule's name (or "Unknow" when it has none), a smaller second text
// right after it, the arrow at the right and a separator line above and
// below (half the row's width, centred, in a window wider than high).
//
// The arrow's touch is off, so a tap on it reaches the row, which its
// owner makes touchable; the set and delete callbacks run with the row,
// kept alive for the call even when the callback removes it.
//
// Main thread only. create gives the row autoreleased, or null.
#pragma once

#include "engine/ui/UILayout.h"

#include <functional>
#include <string>

namespace tess::ui {
class Button;
class ImageView;
class Text;
} // namespace tess::ui

class ScheduleEditItem : public tess::ui::Layout {
public:
    static constexpr const char* kEmptyName = "Unknow";

    [[nodiscard]] static ScheduleEditItem* create(tess::Size size, const std::string& name, const std::string& subText);

    using tess::ui::Layout::init;
    virtual bool init(tess::Size size, const std::string& name, const std::string& subText);

    void setString(const std::string& text);
    void setSubString(const std::string& text);
    std::string getString() const;
    std::string getSubString() const;

    void addsetClickCallback(const std::function<void(tess::Ref*)>& callback) { m_setCallback = callback; }
    void adddeleteClickCallback(const std::function<void(tess::Ref*)>& callback) { m_deleteCallback = callback; }
    void setbuttonCallback(tess::Ref* sender);
    void deletebuttonCallback(tess::Ref* sender);

    tess::ui::Text* getNameText() const { return m_nameText; }
    tess::ui::Button* getArrowButton() const { return m_arrowButton; }

protected:
    ScheduleEditItem() = default;

private:
    // Shows the name cut to what the second text and the arrow leave.
    void fitTexts();

    void loadLayout();
    void runKeptAlive(const std::function<void(tess::Ref*)>& callback);

    tess::ui::ImageView* m_icon = nullptr;     // children of the row
    std::string m_name; // as given, whole
    tess::ui::Text* m_nameText = nullptr;
    tess::ui::Text* m_subText = nullptr;
    tess::ui::Button* m_arrowButton = nullptr;
    std::function<void(tess::Ref*)> m_setCallback;
    std::function<void(tess::Ref*)> m_deleteCallback;
};
