// ContactsScene: the viewer's settings page, opened from the side menu in
// the base scene's middle pane (part type and name "Settings").
//
// Entering asks the server for the account's time zone (53); the rows are
// built when the answer arrives: the time zone (a tap opens a filterable
// panel of the system's time zones), the interface language (English,
// Japanese, Chinese), the server region (administrators of accounts with
// regions only; a changed region is sent (6) after a confirmation), "Turn
// This Device Into An IP Camera" (after a confirmation, the mode change
// 19; its reply opens camera mode, hub mode or a new viewer base scene)
// and sign-out (29, then the sign-in scene). Leaving by the back button
// applies the chosen language and sends the time zone back (54), then
// opens a fresh home page.
//
// While on the stage the page hears every answer of 53 and 19 and acts on
// it, whoever asked (its subscriptions, through onServerFrameEvent). Main thread only. create gives null
// when the page cannot be set up.
#pragma once

#include "app/net/Reply.h"
#include "app/widgets/BaseLayout.h"

#include <string>

class UIEditCellButton;
namespace tess::ui {
class ListView;
}

class ContactsScene : public BaseLayout {
public:
    static constexpr int kLoadingSeconds = 120;
    static constexpr int kTimezonePanelTag = 1000;
    static constexpr float kRowHeight = 100.0f;
    static constexpr float kLogoutRowHeight = 80.0f;

    static ContactsScene* create(tess::Size size);

    ~ContactsScene() override = default;
    void onEnter() override;
    void onExit() override;
    void backCallback(tess::Ref* sender) override;
    virtual bool init(tess::Size size);
    // An answer (type 1) of 53 or 19.
    virtual void onServerFrameEvent(const netlink::Reply& reply);

    void loadLayout(const std::string& timezone);
    void loadTimezone(const std::string& timezone);
    void showTimezonePanel(tess::Ref* sender);
    void checkRegion(tess::Ref* sender);
    void switchAppCallback(tess::Ref* sender);
    void logoutCallback(tess::Ref* sender);
    void saveConfig();

    tess::ui::ListView* getListView() const { return list; }
    UIEditCellButton* getTimezoneRow() const { return timezoneRow; }
    UIEditCellButton* getLanguageRow() const { return languageRow; }
    UIEditCellButton* getRegionRow() const { return regionRow; }

    // The shown name of a region entry: the table's text for "China", "US",
    // "Japan" and "Australia", any other name as it stands.
    static std::string regionText(const std::string& name);

private:
    // Sends a request under the busy overlay (its answer is left to the
    // subscriptions), or the screen base's "Cannot connect" box. A load
    // (the page's time zone) that cannot go, or goes with the connection,
    // is asked again the same way at the next accepted sign-in; a change
    // is not.
    void sendWithBusy(uint8_t cmd, const std::string& payload, bool load = false);
    void onTimezoneReply(const netlink::Reply& reply);
    void onModeReply(const netlink::Reply& reply);

    tess::ui::ListView* list = nullptr; // children of the page
    UIEditCellButton* timezoneRow = nullptr;
    UIEditCellButton* languageRow = nullptr;
    UIEditCellButton* regionRow = nullptr;
};
