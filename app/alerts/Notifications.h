// The notification settings page: the master switch "Notifications" with
// its "When" rule and the minimum interval between notifications (0 to 60
// minutes), then five switches under "Push" (the push options) and five
// under "Email" (the alert options), each for motion, sound, sensor, device
// and arm events. The page asks the server for the three option sets when
// it enters the stage (53) and builds its rows from the reply; "Done" sends
// the rows' values (54) and goes home, as the back button does. A further
// reply rebuilds every row. The rows are the state: nothing is kept apart.
//
// With "When" on "By System Arm Status" four explanation rows stand
// directly below it (space, the explanation, space, line; named "push3",
// "push2", "push4", "push1").
//
// Main thread only. createLayout gives the page autoreleased, or null.
#pragma once

#include "app/alerts/AlertsPage.h"
#include "app/alerts/NotificationOptions.h"
#include "app/common/MYJson.h"
#include "engine/ui/UISlider.h"

#include <array>

#include <string>

class ItemSelectListStd;
class ItemSwitchButtonStd;
namespace tess::ui {
class Text;
}

class Notifications : public alerts::AlertsPage {
public:
    static constexpr int kMaxInterval = 60;
    static constexpr const char* kSliderName = "MinimumInterval";

    [[nodiscard]] static Notifications* createLayout(tess::Size size);

    virtual bool init(tess::Size size);
    void onEnter() override;
    void update(float /*delta*/) override {}
    void backCallback(tess::Ref* sender) override;
    // Every answer of 53 while on the stage.
    void onServerFrameEvent(const netlink::Reply& reply);

    void loadLayout(std::string pushOption, std::string alertOption, std::string notificationOption);
    void itemSwitchButtonCallback(tess::Ref* /*sender*/) {}
    void actionChangeCallback(tess::Ref* sender, tess::ui::Slider::EventType type);
    void actionCallback(tess::Ref* sender);
    void saveConfig(tess::Ref* sender);

    // What the rows hold now (the save's values); zero values before the
    // rows exist.
    alerts::NotificationValues values() const;
    bool hasRows() const { return m_activatedItem != nullptr; }

    ItemSwitchButtonStd* activatedItem() const { return m_activatedItem; }
    ItemSelectListStd* whenItem() const { return m_whenItem; }
    tess::ui::Slider* intervalSlider() const { return m_intervalSlider; }
    tess::ui::Text* intervalText() const { return m_intervalText; }
    ItemSwitchButtonStd* pushItem(size_t index) const { return m_pushItems[index]; }
    ItemSwitchButtonStd* alertItem(size_t index) const { return m_alertItems[index]; }

protected:
    Notifications() = default;
    ~Notifications() override = default;

private:
    void whenCallback(tess::Ref* sender);
    void showExplanation(bool shown);
    void addSwitchRows(const MYJson::Value& set, std::array<ItemSwitchButtonStd*, 5>& items);
    void addHeader(int textKey);
    void addIntervalRows(int interval);

    // Rows of the list, held by it.
    ItemSwitchButtonStd* m_activatedItem = nullptr;
    std::array<ItemSwitchButtonStd*, 5> m_pushItems{};  // by alerts::kEventKeys
    std::array<ItemSwitchButtonStd*, 5> m_alertItems{};
    ItemSelectListStd* m_whenItem = nullptr;
    tess::ui::Slider* m_intervalSlider = nullptr;
    tess::ui::Text* m_intervalText = nullptr;
};
