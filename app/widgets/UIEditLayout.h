// UIEditLayout: a self-contained card for one list item: a full-width
// title bar (title, arrow, click callback), one name/value row per stored
// record, and at the bottom "Delete" (left) and "Edit" (right) buttons.
// The records are appended first; loadLayout builds the card once from the
// records appended so far. The two bottom buttons report every touch phase
// they see (press, moves, release, cancel) to their callbacks.
//
// While on stage the card registers a swallowing touch listener that
// claims no touch. The card has no factory: create it with new, init and
// autorelease. Main thread only.
#pragma once

#include "app/widgets/UITemplateLayout.h"
#include "engine/ui/UILayout.h"

#include <functional>
#include <string>
#include <vector>

class UIEditLayout : public tess::ui::Layout {
public:
    UIEditLayout() = default;
    ~UIEditLayout() override = default;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    virtual void loadLayout(tess::Size size, std::string title);
    virtual void pushbackData(UITemplateData record);
    virtual void pushbackData(std::string name, std::string value);
    virtual void editBtnEvent(tess::Ref* sender, tess::ui::Widget::TouchEventType type);
    virtual void deleteBtnEvent(tess::Ref* sender, tess::ui::Widget::TouchEventType type);
    virtual void topBtnCallback(tess::Ref* sender);
    virtual void registerEvent();
    virtual void removeEvent();

    void addTopButtonCallback(const std::function<void(tess::Ref*)>& callback) { m_topCallback = callback; }
    void addRightButtonCallback(const std::function<void(tess::Ref*)>& callback) { m_rightCallback = callback; }
    void addLeftButtonCallback(const std::function<void(tess::Ref*)>& callback) { m_leftCallback = callback; }

    const std::vector<UITemplateData>& getRecords() const { return m_records; }

protected:
    void runGuarded(const std::function<void(tess::Ref*)>& callback, tess::Ref* sender);

    std::vector<UITemplateData> m_records;
    std::function<void(tess::Ref*)> m_topCallback;
    std::function<void(tess::Ref*)> m_rightCallback;
    std::function<void(tess::Ref*)> m_leftCallback;
};
