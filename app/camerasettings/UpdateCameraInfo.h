// UpdateCameraInfo: the form through which a viewer adds a camera to the
// account (camera id 0) or edits one, in the base scene's middle pane.
//
// Two pages share one scrolling list under the title bar (Back at the
// left, Done at the right): page 1, the camera form (name, hub, motion
// alert, schedule, plan and its recording type, alarm type, video address,
// credentials, flip, the FTP settings row, the snapshot address and, for a
// camera reached without a hub (type 0), the router mapping with its UPnP
// button; a delete button at the end); page 2, the alarm-trigger page with
// the FTP values the camera must be given and a link to its admin page.
// Each page is built once and kept.
//
// Entering asks the server for the storage plans (131), the camera (35)
// and the device list (116); page 1 is built when all three are in and
// the camera record is the one asked for (for a new camera: the empty
// record). Done checks the form and sends the camera-edit request (34);
// the delete button sends 33 after a confirmation (a delete whose answer
// was lost is read back from the camera list); a plan pick binds the
// plan at once (133). A successful save or delete leaves the editor:
// in viewer mode to the home page, in another mode to the back view.
// Back leaves page 2 for page 1, and page 1 for the screen the editor
// came from (openedFrom 0: the camera view, 1: the hub editor, else home).
//
// While the editor is on the stage it follows the camera's record as the
// account lists it (a sign-in's camera list, a list or record read, the
// server's "camera edit" notice): the rows of page 1 the person has not
// changed show the record's values, and Done sends the person's changes
// over the record as listed at the press, never a value of the record the
// editor opened with that the server has since changed.
//
// The UPnP button checks that this computer is in the camera's /24, then
// runs the mapping on a worker thread behind the busy overlay; the
// outcome comes back on the main thread.
//
// Main thread only. create gives null when the screen cannot be set up.
#pragma once

#include "app/account/StorageRecords.h"
#include "app/camerasettings/UpdateCameraInfoRules.h"
#include "app/camerasettings/UpdateCameraInfoUpnp.h"
#include "app/net/Reply.h"
#include "app/net/NetRecords.h"
#include "app/widgets/BaseLayout.h"
#include "app/widgets/RecordField.h"
#include "engine/base/RefPtr.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ItemPopEditBox;
class ItemSwitchButtonStd;
class UIEditCellButton;
class UIEditInfoCellLayout;
namespace tess::ui {
class ListView;
} // namespace tess::ui

class UpdateCameraInfo : public BaseLayout {
public:
    static constexpr int kLoadingSeconds = 120;
    static constexpr int kOpeningReplies = 3;
    static constexpr int kOpenedFromCameraView = 0;
    static constexpr int kOpenedFromHubEditor = 1;
    static constexpr int kOpenedFromHome = 2;
    static constexpr int kViewerMode = 1;
    // The mapping's overlay outlasts the client's waits (search, address,
    // add, then the list) and goes without a message.
    static constexpr int kMappingOverlaySeconds = 600;

    [[nodiscard]] static UpdateCameraInfo* create(tess::Size size, unsigned int cameraId, int openedFrom);

    ~UpdateCameraInfo() override;
    virtual bool init(tess::Size size, unsigned int cameraId, int openedFrom);
    void onEnter() override;
    void onExit() override;
    // Each frame on the stage: followCameraRecord.
    void update(float dt) override;
    void backCallback(tess::Ref* sender) override;
    // The camera's record as the account lists it now, when it changed
    // since the editor last looked: the editor's copy takes it and the rows
    // the person left alone show it (each frame on the stage, and at Done).
    void followCameraRecord();

    void setBackView(tess::Node* node);

    // Page 1, built the first time.
    void loadLayout();
    void showLayout(tess::ui::Layout* layout);
    void showLayout2();
    void layout1BackCallback(tess::Ref* sender);
    void layout1NextCallback(tess::Ref*) {}
    void layout2BackCallback(tess::Ref* sender);
    void layout2NextCallback(tess::Ref*) {}
    void ftpsettingCallback(tess::Ref* sender);
    void selectModelCallback(tess::Ref* sender);
    void upnpsettingCallback(tess::Ref* sender);
    void buttonCallback(tess::Ref* sender);
    void saveCameraInfoCallback(tess::Ref* sender);
    void scheduleCallback(tess::Ref* sender);
    void deleteCallback(tess::Ref* sender);

    // ---- read by tests ------------------------------------------------------
    [[nodiscard]] int getCurPage() const { return m_curPage; }
    [[nodiscard]] int getPendingReplies() const { return m_pendingReplies; }
    [[nodiscard]] unsigned int getCameraId() const { return m_cameraId; }
    [[nodiscard]] int getOpenedFrom() const { return m_openedFrom; }
    [[nodiscard]] const strTag_Camera_Info& getCameraInfo() const { return m_cameraInfo; }
    [[nodiscard]] const std::string& getCameraInfoText() const { return m_cameraInfoText; }
    [[nodiscard]] const std::vector<MobileCameraData>& getMobileCameras() const { return m_mobileCameras; }
    [[nodiscard]] const MobileCameraData& getMobileCamera() const { return m_mobileCamera; }
    [[nodiscard]] const StorageSpaceData& getPlan() const { return m_plan; }
    [[nodiscard]] const VendorData& getVendor() const { return m_vendor; }
    [[nodiscard]] const CameraHandlerData& getHandler() const { return m_handler; }
    [[nodiscard]] tess::Node* getBackView() const { return m_pBackView.get(); }
    [[nodiscard]] tess::ui::Layout* getLayout1() const { return m_pLayout1.get(); }
    [[nodiscard]] tess::ui::Layout* getLayout2() const { return m_pLayout2.get(); }
    [[nodiscard]] tess::ui::ListView* getListView() const { return m_pListView; }
    [[nodiscard]] ItemPopEditBox* getCameraNameRow() const { return m_pCameraName; }
    [[nodiscard]] ItemPopEditBox* getCameraIPRow() const { return m_pCameraIP; }
    [[nodiscard]] ItemPopEditBox* getCameraPortRow() const { return m_pCameraPort; }
    [[nodiscard]] ItemPopEditBox* getPublicIPRow() const { return m_pPublicIP; }
    [[nodiscard]] ItemPopEditBox* getPublicPortRow() const { return m_pPublicPort; }
    [[nodiscard]] UIEditCellButton* getPlanCell() const { return m_pPlan; }
    [[nodiscard]] UIEditCellButton* getRecordingTypeCell() const { return m_pRecordingType; }
    [[nodiscard]] UIEditCellButton* getProtocolCell() const { return m_pProtocol; }
    [[nodiscard]] UIEditCellButton* getAlarmModeCell() const { return m_pAlarmMode; }
    [[nodiscard]] UIEditCellButton* getSensorTypeCell() const { return m_pSensorType; }
    [[nodiscard]] bool mappingRunning() const { return m_mapping != nullptr; }
    // The form as Done would read it.
    [[nodiscard]] camerainfo::SaveForm readForm() const;

protected:
    UpdateCameraInfo();

private:
    // The handler of the answers of one of the five commands the page asks.
    netlink::ReplyHandler answersOf(uint8_t cmd);
    // Hears the answers of cmd that no ask of the page takes.
    void hear(uint8_t cmd);
    // Queues the request and hands its answer to its command's handler.
    bool askFor(uint8_t cmd, const std::string& payload, const AskStyle& style);
    void onOpeningReply(const netlink::Reply& reply, const std::function<void()>& fill);
    void onCameraReply(const netlink::Reply& reply);
    void onDeviceListReply(const netlink::Reply& reply);
    void onPlansReply(const netlink::Reply& reply);
    void onSaveReply(const netlink::Reply& reply);
    void onDeleteReply(const netlink::Reply& reply);
    // A delete whose answer was lost (the connection left, or no answer in
    // time) may have been carried out: once signed in again the camera list
    // (36) is read, and a camera no longer listed leaves the editor as the
    // confirmation would; otherwise "Oops! Please Try Again.", the editor
    // staying.
    [[nodiscard]] AskStyle deletingStyle();
    void readBackDelete();
    // The same for a save (34): the camera list is read, and the camera
    // listed bearing every field sent (for a new camera, one the account did
    // not list so when the save went: `before`, its camera records) leaves
    // the editor as the save's acceptance would; otherwise the "Cannot
    // connect" box, the editor staying. `sent` is the save's payload.
    [[nodiscard]] AskStyle savingStyle(const std::string& sent, const MYJson::Value& before);
    void readBackSave(const std::string& sent, const MYJson::Value& before);
    void leaveAfterChange();
    void showMappingOutcome(const camerainfo::MappingOutcome& outcome);
    bool recordMatches() const { return m_cameraInfo.id == m_cameraId; }
    // What each row of page 1 shows, taken as the record's.
    void seedRecordFields();
    // The rows of page 1 the person left alone show m_cameraInfo.
    void followRows();

    // Page 1's pieces.
    void addHubCell(tess::ui::Layout* page, float width);
    void addAlarmCells(tess::ui::Layout* page, float width, bool sensor);
    void addScheduleRow(tess::ui::Layout* page, float width);
    void addPlanCells(tess::ui::Layout* page, float width);
    void addAddressRows(tess::ui::Layout* page, float width);
    void addRouterRows(tess::ui::Layout* page, float width);
    void addDeleteButton(tess::ui::Layout* page, float width);
    // Page 2's pieces.
    void addFtpRows(tess::ui::Layout* page, float width);
    // The control under the FTP password that reveals or masks it again.
    void addRevealRow(tess::ui::Layout* page, UIEditInfoCellLayout* cell, float width);
    void addAdminRow(tess::ui::Layout* page, float width);

    tess::RefPtr<tess::Node> m_pBackView;
    unsigned int m_cameraId = 0;
    int m_curPage = 0;
    std::string m_cameraInfoText;
    strTag_Camera_Info m_cameraInfo;
    tess::ui::ListView* m_pListView = nullptr;  // child of the screen
    tess::RefPtr<tess::ui::Layout> m_pLayout1;
    tess::RefPtr<tess::ui::Layout> m_pLayout2;
    ItemPopEditBox* m_pCameraName = nullptr;    // the rest: owned by the page layouts
    ItemPopEditBox* m_pUsername = nullptr;
    ItemPopEditBox* m_pPassword = nullptr;
    ItemPopEditBox* m_pCameraIP = nullptr;
    ItemPopEditBox* m_pCameraPort = nullptr;
    ItemPopEditBox* m_pVideoAddress = nullptr;
    ItemPopEditBox* m_pSnapshotUrl = nullptr;
    ItemPopEditBox* m_pSnapshotPort = nullptr;
    UIEditCellButton* m_pPlan = nullptr;
    UIEditCellButton* m_pProtocol = nullptr;
    UIEditCellButton* m_pAlarmMode = nullptr;
    UIEditCellButton* m_pRecordingType = nullptr;
    UIEditCellButton* m_pSensorType = nullptr;
    ItemPopEditBox* m_pPublicIP = nullptr;
    ItemPopEditBox* m_pPublicPort = nullptr;
    ItemSwitchButtonStd* m_pFlipSwitch = nullptr;
    VendorData m_vendor;
    CameraHandlerData m_handler;
    MobileCameraData m_mobileCamera;
    std::vector<MobileCameraData> m_mobileCameras;
    std::vector<VendorData> m_vendors;
    std::vector<CameraHandlerData> m_handlers;
    StorageSpaceData m_plan;
    int m_pendingReplies = 0;
    int m_openedFrom = 0;
    std::shared_ptr<camerainfo::UpnpMappingJob> m_mapping; // while one runs
    // The record's values as the rows of page 1 last showed them.
    struct RecordFields {
        widgets::RecordField<std::string> name, cameraIP, cameraPort, videoAddress, username, password;
        widgets::RecordField<std::string> snapshotPort, snapshotUrl, publicIP, publicPort;
        widgets::RecordField<std::string> protocol, alarmMode, sensorType, hub; // keys of the pick cells
        widgets::RecordField<bool> flip;
    } m_fields;
    // The account's record of the camera as the editor last looked at it.
    strTag_Camera_Info m_listedSeen;
};
