// HubLayout: the home screen of a computer that serves the account as a hub
// (mode 3), also opened from the camera-mode page's hub button.
//
// Two pages share one list view. The main page (m_pageType 1) shows the
// hub picture, the line "Online" and one row per camera this computer
// serves (its own camera and the LAN cameras it relays), each with a
// status word recomputed every frame from the hub service (Motion, Sound,
// Rec, Offline or Idle; hubRowStatusText). The settings page (2,
// HubSettingPage.cpp) renames the hub and switches its siren; only the
// server's confirmation changes the local hub record. The title shows the
// hub's name as the local record has it now, on both pages; a record that
// changes while the settings page is open (a sign-in renamed the hub)
// shows in the rows the user has not changed, and Save sends the user's
// changes over that record.
//
// Frames: on every entry the screen asks for the camera list (36) and keeps
// the cameras whose "addr_id" is this computer's; it handles the list's
// reply and push, the hub record (115) and the hub update reply (114), and
// the server's network error (0), which may sign the user out
// (HubLayoutExits.cpp). The camera list (36), the hub record (115) and the
// save (114) are the screen's asks, with the busy overlay where they show
// one; it also hears every other frame of those commands (the list's push,
// a record pushed, the answer to the hub service's own 114) and the network
// error, all only while it is on the stage. The camera list and the
// settings page's record, gone with the connection, are asked again once
// signed in (the record while the settings page is shown).
//
// Where back leads: from the settings page to the main page; from the main
// page to the back view (the screen that opened this one, put into a new
// scene), or without one (hub mode's own home) to the exit of hub mode:
// "Are you sure to exit hub mode?", whose OK opens the mode chooser. Back
// while a box is up closes the box (one on this screen, as the exit
// question is, as its Cancel would) and goes nowhere. A row tap opens the
// camera's settings (type 1) or its information editor, each with this
// screen as its back view; this object then lives on there and enters
// again, without being rebuilt, when the user comes back.
//
// Frames go through the session seam (netlink::session()); the calls into the
// hub service (start, end, alarm and recording state) through the hub's
// registry (app/hub/HubRegistry.h).
//
// Main thread only. create returns the screen autoreleased, or null; it
// makes sure the hub service runs. Widget pointers are non-owning (the
// widget tree owns them); the back view is held by a RefPtr.
#pragma once

#include "app/hub/screens/HubListItem.h"
#include "app/net/Reply.h"
#include "app/net/Session.h"
#include "app/widgets/BaseLayout.h"
#include "app/widgets/RecordField.h"
#include "engine/base/RefPtr.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tess::ui {
class ListView;
class Text;
} // namespace tess::ui

class ItemPopEditBox;
class ItemSwitchButtonStd;

// One camera this computer serves, as the camera list names it.
struct MobileCameraData2 {
    int id = 0;
    int addr_id = 0; // always this computer's SRCADDRID here
    int type = 0;    // 1 this computer's own camera, 2 a LAN camera relayed by the hub
    std::string name;
    std::string ip_address;
};

namespace hub {

// Fills the shell registry's hubModePage and camera mode's hubPage with this
// screen (the hub area's registration calls it; main thread, at start-up).
void registerHubScreen();

// What the status rules read for one row.
struct HubRowFacts {
    bool inAlarm = false;      // the hub service holds an alarm for the camera
    bool ownCamera = false;    // it is this computer's own camera record
    bool motionKnown = false;  // a local detector reports its motion status
    bool motion = false;       // and that status
    bool recording = false;    // the hub service records the camera
    int mode = 0;              // the account's mode
    int accountType = 0;       // the account's record of the camera: its type
};

// The text tag of a row's status word: the first rule that holds.
int hubRowStatusText(const HubRowFacts& facts);

// The cameras of a camera list payload that this computer serves (type 1
// or 2 with "addr_id" equal to ownAddressId), in the list's order.
std::vector<MobileCameraData2> servedCameras(const std::string& payload, uint32_t ownAddressId);

} // namespace hub

class HubLayout : public BaseLayout {
public:
    static constexpr int kPageMain = 1;
    static constexpr int kPageSettings = 2;
    static constexpr int kBusySeconds = 120;
    static constexpr float kRowHeight = 100;
    static constexpr float kTopSpacer = 50;
    static constexpr float kStatusLineHeight = 100;
    static constexpr float kEmptyContainerHeight = 10;
    static constexpr float kEmptyNoteGap = 40;
    static constexpr float kSettingsGap = 50;
    static constexpr const char* kSettingsButtonName = "RightButton";

    [[nodiscard]] static HubLayout* create(tess::Size size);
    ~HubLayout() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void backCallback(tess::Ref* sender) override;
    void backView() override;
    // The one entry of the screen's asks and subscriptions: hands each
    // frame to its command's handler.
    void onServerFrameEvent(const netlink::Reply& frame);

    bool init(tess::Size size);
    // Null is ignored; otherwise the previous back view is released and
    // node kept (retained).
    void setBackView(tess::Node* node);
    // The fixed part of the main page; the page becomes the main page.
    void loadLayout();
    // The camera rows from m_cameraList.
    void loadCameraList();
    // From the settings page back to the main page.
    void loadHubLayout();

    // ----- The settings page (HubSettingPage.cpp) --------------------------
    void loadHubSettingLayout();
    void saveButtonCallback(tess::Ref* sender);

    // ----- Exits (HubLayoutExits.cpp); no control of the screen calls them
    void switchAppCallback(tess::Ref* sender);
    void logoutCallback(tess::Ref* sender);

    // ----- Read by tests ------------------------------------------------------
    int getPageType() const { return m_pageType; }
    tess::Node* getBackView() const { return m_backView.get(); }
    tess::ui::ListView* getListView() const { return m_listView; }
    tess::ui::Layout* getCameraLayout() const { return m_cameraLayout; }
    const std::vector<MobileCameraData2>& getCameraList() const { return m_cameraList; }
    const std::vector<HubListItem*>& getItemList() const { return m_itemList; }
    ItemPopEditBox* getHubNameItem() const { return m_hubNameItem; }
    ItemSwitchButtonStd* getSirenItem() const { return m_sirenItem; }
    TopBar* getTopBar() const { return m_topBar; }

protected:
    HubLayout();

private:
    // Hears the frames of cmd (every type, or one) that no ask of the
    // screen takes.
    void hear(uint8_t cmd);
    void hear(uint8_t cmd, uint8_t type);
    // Sends the request and hands its answer to onServerFrameEvent.
    bool askFor(const netlink::Request& request, const AskStyle& style);
    void requestCameraList();
    // The settings page's record of the hub (115), under the overlay.
    void askOwnHubRecord();
    void cameraListReply(const netlink::Reply& reply);
    void updateCameraList(const std::string& payload);
    void openCamera(uint32_t cameraId);
    void refreshStatus();
    void raisePendingAlarm();
    // HubSettingPage.cpp
    // The hub's record as this computer holds it now (HubData), however it
    // came (a sign-in, a record read, a viewer's settings through the hub
    // service): the title shows its name on both pages, and the settings
    // page's rows show its name and siren where the user has not changed
    // them. Every frame, and before a save; `told` takes the record into
    // the rows also when it is what the page last saw (a record read).
    void followHubRecord(bool told = false);
    void hubRecordReceived(const std::string& payload);
    void hubUpdateReply(const netlink::Reply& reply);
    // A save of that name and siren whose answer was lost: the wait under
    // the overlay, the hub record read once signed in again, and what the
    // page makes of it.
    AskStyle savingStyle(const std::string& name, bool siren);
    void readBackHubSettings(const std::string& name, bool siren);
    void hubSettingsReadBack(const netlink::Reply& reply, const std::string& name, bool siren);
    // HubLayoutExits.cpp
    void networkError(const std::string& payload);

    tess::RefPtr<tess::Node> m_backView; // may be null
    tess::ui::Layout* m_cameraLayout = nullptr;
    ItemPopEditBox* m_hubNameItem = nullptr;
    ItemSwitchButtonStd* m_sirenItem = nullptr;
    tess::ui::ListView* m_listView = nullptr;
    std::vector<MobileCameraData2> m_cameraList;
    std::vector<HubListItem*> m_itemList; // rows owned by m_cameraLayout
    int m_pageType = 0;
    // The hub's record as the screen last saw it, and the values its title
    // and the settings page's rows last showed of it.
    struct HubSeen {
        std::string name;
        bool siren = true;
        std::string parameters;
        bool operator==(const HubSeen& other) const {
            return name == other.name && siren == other.siren && parameters == other.parameters;
        }
    };
    HubSeen m_hubSeen;
    std::string m_titleName;
    widgets::RecordField<std::string> m_hubNameField;
    widgets::RecordField<bool> m_sirenField;
};
