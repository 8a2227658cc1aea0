// CameraSettingView: the settings page of one camera of type 1 (or, opened
// from camera mode, of this computer's own camera).
//
// On entry it asks for the camera list (camera mode only), the storage
// plans (131) and the camera's record (35) and shows the busy overlay; the
// replies to 131 and 35 are counted, and the second builds the list of
// rows (CameraSettingRows.cpp). "Done" reads the rows back and saves
// (CameraSettingSave.cpp): in the viewer the device is first asked for its
// mode (4), then the record goes straight to the camera's address id; in
// camera and hub mode it goes to the server. The replies, the device
// commands (88) and their chains (SD card, firmware upgrade), removal and
// the change of mode are handled in CameraSettingReplies.cpp. The list can
// give way to the Wi-Fi page (layout 3), which keeps the list's rows with
// their unsaved edits and gives them back on the way back, and the upgrade
// progress page (layout 4).
//
// A save whose answer is lost (it went with a connection the link left, or
// never came) may have been made: once signed in the page reads the
// camera's record back (35) under its checking sign and compares it with
// what was saved. Held, the page leaves as an answered save does; not
// held, it says so ("Oops! Please Try Again."), its rows kept as chosen.
// A Done pressed while the outcome is unknown is read back for itself and
// goes once only when the server does not hold it (BaseLayout's rule for
// a change pressed meanwhile).
//
// Each request whose answer the page handles is its ask (BaseLayout::ask),
// with the busy overlay and the refusal box where the page shows them; the
// page also hears every other answer of those commands (a chained device
// command's, the sign-in's own firmware request's), all only while it is on
// the stage, through one entry, onServerFrameEvent.
//
// While the page is on the stage it follows the camera's record as the
// account lists it, however it changed (a sign-in's camera list, a list or
// record read, the server's "camera edit" notice): the rows the person has
// not changed show the record's values (a video pane left alone is laid
// out again from it), and Done sends the person's changes over the record
// as listed at the press, never a value of the record the page opened
// with that the server has since changed.
//
// Where back leads: in the viewer by the caller tag (0 the camera view, 1
// the hub editor, else home); in camera and hub mode to the back view, or
// a new camera-mode page.
//
// Main thread only. createLayout returns the page autoreleased, or null.
// The widget pointers are non-owning (the widget tree owns them); the back
// view is retained.
#pragma once

#include "app/account/StorageRecords.h"
#include "app/net/Reply.h"
#include "app/net/NetRecords.h"
#include "app/widgets/BaseLayout.h"
#include "app/widgets/RecordField.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/UISlider.h"

#include <functional>
#include <string>
#include <vector>

namespace tess::ui {
class ListView;
class Text;
} // namespace tess::ui

class ItemPopEditBox;
class ItemSelectListStd;
class ItemSwitchButtonStd;
class UIEditCellButton;
class UITemplateLayout;
struct PopItemData;

class CameraSettingView : public BaseLayout {
public:
    // The pages the list view can show (m_nLayoutType).
    static constexpr int kLayoutNone = 0;
    static constexpr int kLayoutSettings = 1;
    static constexpr int kLayoutWifi = 3;
    static constexpr int kLayoutUpgrade = 4;
    static constexpr int kOpeningReplies = 2;
    static constexpr int kBusySeconds = 120;
    static constexpr float kOpeningDelay = 0.01f; // seconds
    static constexpr const char* kOpeningKey = "show";

    [[nodiscard]] static CameraSettingView* createLayout(tess::Size size, strTag_Camera_Info camera,
                                                         bool fromCameraMode, int fromTag);
    ~CameraSettingView() override;

    virtual bool init(tess::Size size, strTag_Camera_Info camera, bool fromCameraMode, int fromTag);
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void backCallback(tess::Ref* sender) override;
    // The answers the page handles, by command.
    void onServerFrameEvent(const netlink::Reply& reply);
    // The camera's record as the account lists it now, when it changed
    // since the page last looked: the page's copy takes it and the rows the
    // person left alone show it (each frame on the stage, and at Done).
    void followCameraRecord();

    // Null keeps the previous back view.
    void setBackView(tess::Node* node);

    // ----- The settings list (CameraSettingRows.cpp) -------------------------
    void loadLayout();
    void itemSwitchButtonCallback(tess::Ref* sender);
    void actionChangeCallback(tess::Ref* sender, tess::ui::Slider::EventType type);
    void actionCallback(tess::Ref* sender);
    void showAutoBandwidth();
    void showManualBandwidth();
    void checkIsNeedGoogleOauth();
    void revokeGoogleOauth();

    // ----- Pages and exits ------------------------------------------------------
    void showLayout3();
    void showLayout4();
    void switchAppCallback(tess::Ref* sender);
    void backButtonCallback(tess::Ref* sender);
    void logoutCallback(tess::Ref* sender);

    // ----- Saving (CameraSettingSave.cpp) --------------------------------------
    void doneCallback(tess::Ref* sender);

    // ----- Read by tests ----------------------------------------------------------
    int getPageShown() const { return m_nLayoutType; }
    int getPendingReplies() const { return m_nPendingReplies; }
    bool hasVideoSizes() const { return m_bHasVideoSizes; }
    const strTag_Camera_Info& getCameraInfo() const { return m_cameraInfo; }
    const StorageSpaceData& getStorageSpace() const { return m_storageSpace; }
    tess::ui::ListView* getListView() const { return m_pListView; }
    // Whether the camera record read (35's "info") holds the save payload:
    // its name and every parameter the save wrote, as written (numbers
    // alike whatever their JSON kind).
    static bool recordHoldsSave(const std::string& savePayload, const MYJson::Value& record);

protected:
    CameraSettingView() = default;

private:
    // The busy overlay of the page's requests (kBusySeconds) and the
    // "Cannot connect" box when one cannot be queued.
    static AskStyle waitStyle() {
        AskStyle style;
        style.seconds = kBusySeconds;
        return style;
    }
    // {"cameraId": id}: the payload of the record (35) and plans (131) requests.
    static std::string cameraIdPayload(uint32_t id);
    // Hears the answers of cmd that no ask of the page takes.
    void hear(uint8_t cmd);
    // Sends the request as camerasettings::sendFrame does and hands its
    // answer to onServerFrameEvent; false when it was not queued.
    bool askFor(uint8_t cmd, const std::string& payload, int crypto, uint32_t destination, const AskStyle& style);
    // Opening requests, 0.01 s after entry.
    void sendOpeningRequests(float dt);
    // A device command (88) to the camera, with the busy overlay; the
    // "Cannot connect" box when it cannot be queued.
    void sendDeviceCommand(int command);
    void sendDeviceCommand(const std::string& payload);
    // The Wi-Fi page's Next.
    void sendWifi();
    // The rows' handlers.
    void onPlanChosen(tess::Ref* sender, const std::string& parameters);
    void updateRecordingTypeFromPlan(const std::string& parameters);
    void openSchedules();
    void checkFirmware();
    void openSdCard();
    void confirmReboot();
    void confirmDelete();
    // The device a delete goes for: the camera (33) or its hub (113).
    struct RemovedDevice {
        uint8_t cmd;
        const char* key; // of the request: "cameraId" or "hubId"
        uint32_t id;
        uint32_t addrId; // the hub's, matched in the hub list beside its id
    };
    // The delete's wait: its outcome read back from the account's camera or
    // hub list when its answer is lost (CameraSettingRows.cpp).
    AskStyle removingStyle(const RemovedDevice& removed);
    void readBackRemoval(const RemovedDevice& removed);
    void confirmFormat();
    void onResolutionPicked(tess::Ref* sender);
    void updateManualEstimate();
    // Replies (CameraSettingReplies.cpp).
    void onRemoved(const netlink::Reply& reply);
    void onCameraRecord(const netlink::Reply& reply);
    void onPlans(const netlink::Reply& reply);
    void onSaved(const netlink::Reply& reply);
    // The record read into m_cameraInfo (and the account's list); the
    // rows the person left alone show it.
    void takeCameraRecord(const MYJson::Value& info);
    // The record's parameters as the rows read them: an object, the
    // detection switches on where the record does not give them.
    static MYJson::Value rowParameters(const std::string& parametersText);
    // What each row shows, taken as the record's (CameraSettingFollow.cpp).
    void seedRecordFields();
    // The same for the video pane just laid out from `parameters`.
    void seedPaneFields(const MYJson::Value& parameters);
    // The rows the person left alone show m_cameraInfo.
    void followRows();
    // The plan cell the person left shows the record's choice (and the
    // recording type cell with it); saved locally, the recording type cell
    // the person left shows the record's type. True when a cell changed.
    bool followPlan(const MYJson::Value& parameters);
    // The video pane shown, laid out again from m_cameraInfo when the
    // record's values for it changed and the person left all its rows.
    void followPane(const MYJson::Value& parameters);
    // The record's values a video pane is laid out from, and what the
    // pane's rows show, each as one text.
    [[nodiscard]] static std::string paneRecord(const MYJson::Value& parameters, bool manual, bool ownSizes);
    [[nodiscard]] std::string paneShown() const;
    // What an answered save does: home (or the reboot box) in the viewer,
    // the camera-mode page's settings applied and back in the other modes.
    void leaveSaved();
    // The save's wait, read back by readBackSave when its answer is lost.
    AskStyle savingStyle(const std::string& payload);
    void readBackSave(const std::string& payload);
    void saveReadBack(const netlink::Reply& reply, const std::string& payload);
    void onDeviceMode(const netlink::Reply& reply);
    void onDeviceCommand(const netlink::Reply& reply);
    void onDeviceAnswer(const netlink::Reply& reply);
    void onAuthorisation(uint8_t cmd, const netlink::Reply& reply);
    void onFirmwareVersions(const netlink::Reply& reply);
    void onModeChanged(const netlink::Reply& reply);
    void openingReplyCounted();
    // An opening ask that ended without its answer (the link left its
    // connection, say): the overlay waiting for both comes down with the
    // "Cannot connect" box, once; at the time-out the overlay speaks itself.
    void openingUnanswered(netlink::Unanswered why);
    void leaveToBackView();
    // ----- The list build (CameraSettingRows.cpp) ------------------------------------
    // What the row builders read: the record's parameters, the detection
    // switches on where the record does not give them, and the page width.
    struct ListBuild {
        MYJson::Value parameters;
        float width = 0;
    };
    using RowBuilder = void (CameraSettingView::*)(const ListBuild&);
    static const RowBuilder kListRows[];
    void addNameRows(const ListBuild& build);
    void addSwitchRows(const ListBuild& build);
    void addDetectionRows(const ListBuild& build);
    void addAlertRows(const ListBuild& build);
    void addPlanRow(const ListBuild& build);
    // The plan cell's choice for the record's parameters (the default
    // end-to-end-encrypted storage, the space bound to this camera, or
    // local saving; none: kPlanKeyNone) and the storage space it stands for.
    PopItemData planChoice(const MYJson::Value& parameters, StorageSpaceData& space) const;
    // The recording type cell as the plan cell's choice and the record's
    // parameters give it.
    void chooseRecordingType(const MYJson::Value& parameters);
    void addRecordingTypeRow(const ListBuild& build);
    void addBandwidthRows(const ListBuild& build);
    void addSensorTypeRow(const ListBuild& build);
    void addDeviceActionRows(const ListBuild& build);
    void addPageEnd(const ListBuild& build);
    ItemSwitchButtonStd* pushSwitch(int title, bool state);
    void pushHeader(int title);
    UIEditCellButton* pushAction(int title, float rowWidth, std::function<void()> onTap);
    // The list's rows are kept, edits and all, while the Wi-Fi page is shown,
    // and come back when the user goes back to the list.
    void keepListRows();
    void restoreListRows();
    // Empties the pane box down to its mode row.
    void emptyBandwidthBox();
    // Ends a video pane with its gap and line and fits the box to it.
    void refitBandwidthBox(const tess::Color3B& lineColour);

    tess::RefPtr<tess::Node> m_pBackView;
    tess::ui::ListView* m_pListView = nullptr;
    ItemPopEditBox* m_pCameraName = nullptr;
    ItemPopEditBox* m_pCameraIp = nullptr;
    ItemSwitchButtonStd* m_pLiveSwitch = nullptr;
    ItemSwitchButtonStd* m_pAudioSwitch = nullptr;
    ItemSelectListStd* m_pTorchMode = nullptr;
    ItemSwitchButtonStd* m_pFlipSwitch = nullptr;
    tess::ui::Layout* m_pSensitivityLayout = nullptr;
    ItemSwitchButtonStd* m_pMotionSwitch = nullptr;
    tess::ui::Slider* m_pMotionSlider = nullptr;
    tess::ui::Text* m_pMotionValue = nullptr;
    ItemSwitchButtonStd* m_pSoundSwitch = nullptr;
    tess::ui::Slider* m_pSoundSlider = nullptr;
    tess::ui::Text* m_pSoundValue = nullptr;
    UIEditCellButton* m_pNtscPal = nullptr;
    ItemSelectListStd* m_pAlarmType = nullptr;
    UIEditCellButton* m_pRecordingType = nullptr;
    ItemSelectListStd* m_pSensorType = nullptr;
    tess::ui::Layout* m_pBandwidthLayout = nullptr;
    UITemplateLayout* m_pBandwidthPane = nullptr;
    ItemSelectListStd* m_pBandwidthMode = nullptr;
    ItemSelectListStd* m_pVideoLevel = nullptr;
    UIEditCellButton* m_pVideoSize = nullptr;
    ItemSelectListStd* m_pBitrate = nullptr;
    ItemSelectListStd* m_pFramerate = nullptr;
    UIEditCellButton* SelectCloundStorage = nullptr;
    std::vector<tess::RefPtr<tess::ui::Widget>> m_keptRows;
    ItemPopEditBox* m_pWifiName = nullptr;
    ItemPopEditBox* m_pWifiPassword = nullptr;
    int m_nLayoutType = kLayoutNone;
    bool m_bFromCameraMode = false;
    strTag_Camera_Info m_cameraInfo;
    std::string m_strSaveParameters;
    bool m_bSaving = false;
    StorageSpaceData m_storageSpace = noStorageSpace();
    bool m_bCheckDeviceMode = true;
    int m_nPendingReplies = 0;
    bool m_openingOverlay = false; // the overlay of the opening asks is up
    // The firmware versions were asked by this page: the sign-in's own
    // request (camera mode) is answered on the same command.
    bool m_firmwareAsked = false;
    bool m_bStreamChanged = false;
    int m_nFromTag = 0;
    bool m_bHasVideoSizes = false;
    bool m_bNtscPalChanged = false;
    // The record's values as the rows last showed them.
    widgets::RecordField<std::string> m_nameField;
    widgets::RecordField<std::string> m_ipField;
    widgets::RecordField<bool> m_liveField;
    widgets::RecordField<bool> m_audioField;
    widgets::RecordField<bool> m_flipField;
    widgets::RecordField<bool> m_motionField;
    widgets::RecordField<bool> m_soundField;
    widgets::RecordField<int> m_torchField;
    widgets::RecordField<int> m_motionSensitivityField;
    widgets::RecordField<int> m_soundSensitivityField;
    widgets::RecordField<int> m_alarmTypeField;
    widgets::RecordField<int> m_sensorTypeField;
    widgets::RecordField<int> m_bandwidthField;
    widgets::RecordField<std::string> m_ntscPalField;
    widgets::RecordField<std::string> m_planField;          // keys of the pick cells
    widgets::RecordField<std::string> m_recordingTypeField;
    // The record's values the video pane shown was laid out from, and what
    // its rows showed then.
    std::string m_paneRecord;
    std::string m_paneShownAtLayout;
    // The account's record of the camera as the page last looked at it.
    strTag_Camera_Info m_listedSeen;
    // The mode in force before a leave of camera mode was sent, put back
    // when the server refuses it; -1 while no leave is awaited.
    int m_nModeBeforeLeave = -1;

    static StorageSpaceData noStorageSpace() {
        StorageSpaceData space;
        space.id = -1;
        return space;
    }
};
