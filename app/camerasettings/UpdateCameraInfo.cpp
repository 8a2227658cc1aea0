// The editor's frame, its opening requests and replies, saving, deleting
// and the ways out. The pages are built in UpdateCameraInfoPages.cpp.
#include "app/camerasettings/UpdateCameraInfo.h"

#include "app/account/AccountData.h"
#include "app/account/CameraEditHeld.h"
#include "app/camerasettings/CameraRecordFollow.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"

#include <new>

namespace {

constexpr float kDoneWidth = 80.0f;
// deleteCallback looks in the running scene for a box of this name, so that one left open by an
// earlier press goes before a new one is shown.
constexpr const char* kMessageBoxName = "PopListView";
constexpr const char* kEmptyRequest = "{}";

std::string text(int key) { return Language::GetShowStringByKey(key); }

// The busy overlay until the answer, and the "Cannot connect" box when the
// request cannot be queued.
AskStyle waitStyle() {
    AskStyle style;
    style.seconds = UpdateCameraInfo::kLoadingSeconds;
    return style;
}

} // namespace

// Gives null when the allocation or init fails; a half set up screen is deleted here. On success
// the screen is autoreleased, so the caller has to add it to a parent or retain it to keep it.
UpdateCameraInfo* UpdateCameraInfo::create(tess::Size size, unsigned int cameraId, int openedFrom) {
    auto* screen = new (std::nothrow) UpdateCameraInfo();
    if (screen != nullptr && screen->init(size, cameraId, openedFrom)) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

// readForm looks this id up among the account's storage plans.
UpdateCameraInfo::UpdateCameraInfo() { m_plan.id = -1; }

UpdateCameraInfo::~UpdateCameraInfo() {
    // The pointer is set only while a mapping runs. The job is shared, so dropping this reference
    // need not end it; it is told to cancel while the screen still exists.
    if (m_mapping) {
        m_mapping->cancel();
    }
}

// Sets up the frame, the empty state and the subscriptions, but asks the server for nothing: the
// requests go out in onEnter, and page 1 waits for their answers.
bool UpdateCameraInfo::init(tess::Size size, unsigned int cameraId, int openedFrom) {
    if (!BaseLayout::init()) {
        return false;
    }
    m_openedFrom = openedFrom;
    m_cameraId = cameraId;
    setContentSize(size);

    if (tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround)) {
        background->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        background->setPosition(tess::Vec2(WINSIZE.width / 2, WINSIZE.height / 2));
        addChild(background);
    }
    widgets::PageFrame frame(text(kTextCameraSettingsTitle), backToCallback());
    frame.right = widgets::barTextButton(text(kTextDone), kDoneWidth,
                                         [this](tess::Ref* sender) { saveCameraInfoCallback(sender); });
    frame.list = true;
    m_pListView = addPageFrame(frame).list;

    m_vendors.clear();
    m_mobileCameras.clear();
    m_handlers.clear();
    // Id 0 is also what a new camera is opened with, so recordMatches holds for it from the start.
    // For an existing camera, say 57, it is false until the record read from the server carries
    // 57.
    m_cameraInfo.id = 0;
    m_vendor.id = -1;
    m_vendor.name.clear();
    m_handler.id = -1;
    m_mobileCamera.id = -1;
    m_mobileCamera.addr_id = 0;
    // These are the commands answersOf tells apart, with FRAME_CMD_STORAGE_SPACES taking its
    // default branch. Hearing them here also catches answers that none of the page's asks waits
    // for.
    for (const uint8_t cmd : {FRAME_CMD_CAMERA_GET, FRAME_CMD_HUB_LIST, FRAME_CMD_CAMERA_EDIT, FRAME_CMD_CAMERA_DELETE,
                              FRAME_CMD_STORAGE_SPACES}) {
        hear(cmd);
    }
    return true;
}

void UpdateCameraInfo::onEnter() {
    BaseLayout::onEnter();
    // Set before the first request goes out, because each opening answer lowers it. Every entry
    // starts the count afresh.
    m_pendingReplies = kOpeningReplies;
    // Each of the three loads that goes with the connection is asked again
    // once signed in.
    AskStyle quietLoad = AskStyle::quiet();
    quietLoad.load = true;
    (void)askFor(FRAME_CMD_STORAGE_SPACES, kEmptyRequest, quietLoad);
    MYJson::Value request(MYJson::objectValue);
    request["cameraId"] = m_cameraId;
    // The overlay waits for all three answers (onOpeningReply), so it is
    // not the ask's.
    AskStyle record = waitStyle();
    record.overlay = false;
    record.load = true;
    // The overlay is put up only when the request was queued. Nothing would bring an answer to a
    // request that was not, and the ask itself reports that case.
    if (askFor(FRAME_CMD_CAMERA_GET, QelUtils::getFastString(request), record)) {
        ShowLoading(false, true, kLoadingSeconds);
    }
    (void)askFor(FRAME_CMD_HUB_LIST, kEmptyRequest, quietLoad);
    // Starts the per-frame update that keeps the rows in step with the account's record; onExit
    // stops it.
    scheduleUpdate();
}

void UpdateCameraInfo::onExit() {
    unscheduleUpdate();
    BaseLayout::onExit();
}

void UpdateCameraInfo::setBackView(tess::Node* node) {
    // Null is ignored, so a back view once set can be replaced but not cleared.
    if (node == nullptr) {
        return;
    }
    m_pBackView = node;
}

// ---------------------------------------------------------------------------
// Server replies

netlink::ReplyHandler UpdateCameraInfo::answersOf(uint8_t cmd) {
    // Both hear and askFor take their handler from here, so an answer is treated alike whichever
    // way it arrives. A further command needs its own case: by default it would be handled as a
    // plans reply and lower the opening count.
    switch (cmd) {
    case FRAME_CMD_CAMERA_GET:
        return [this](const netlink::Reply& reply) { onCameraReply(reply); };
    case FRAME_CMD_HUB_LIST:
        return [this](const netlink::Reply& reply) { onDeviceListReply(reply); };
    case FRAME_CMD_CAMERA_EDIT:
        return [this](const netlink::Reply& reply) { onSaveReply(reply); };
    case FRAME_CMD_CAMERA_DELETE:
        return [this](const netlink::Reply& reply) { onDeleteReply(reply); };
    default:
        return [this](const netlink::Reply& reply) { onPlansReply(reply); };
    }
}

void UpdateCameraInfo::hear(uint8_t cmd) {
    // The handler is picked once, at subscription, and kept in the lambda.
    subscribe(cmd, FRAME_CMD_RES, [this, handle = answersOf(cmd)](const netlink::Reply& reply) {
        // An answer one of the page's asks waits for comes through the ask.
        if (!awaits(reply.cmd)) {
            handle(reply);
        }
    });
}

bool UpdateCameraInfo::askFor(uint8_t cmd, const std::string& payload, const AskStyle& style) {
    netlink::Request request;
    request.cmd = cmd;
    request.payload = payload;
    request.road = netlink::Request::Road::Queue;
    return ask(request, answersOf(cmd), style);
}

namespace {
void showFailure(const netlink::Reply& reply) { showMessageBox(reply.message, "", nullptr); }
} // namespace

// Each opening reply lowers the count, fills its part of the state when it
// succeeded and builds page 1 when it is the last one in and the record is
// the camera asked for; the camera reply applies the same test as the
// other two, so the form comes whatever the order of the three.
void UpdateCameraInfo::onOpeningReply(const netlink::Reply& reply, const std::function<void()>& fill) {
    // Lowered on failure too, so 3, 2, 1, 0 is reached whatever the outcomes. An answer heard
    // after the opening takes it to -1, where the tests for zero no longer pass: it still fills
    // its data, but neither builds the page nor takes down another request's overlay.
    --m_pendingReplies;
    if (reply.ok()) {
        // Has to run before the test below, since the camera reply's fill writes the very id
        // recordMatches compares.
        fill();
        if (m_pendingReplies == 0 && recordMatches()) {
            loadLayout();
        }
    } else {
        showFailure(reply);
    }
    // Outside the success branch, so that a failed last answer also ends the wait.
    if (m_pendingReplies == 0) {
        HideLoading();
    }
}

void UpdateCameraInfo::onCameraReply(const netlink::Reply& reply) {
    // Capturing by reference is fine here because onOpeningReply runs the lambda before it returns
    // and does not keep it.
    onOpeningReply(reply, [&] {
        m_cameraInfoText = reply.payload;
        camerainfo::readCameraRecord(reply.json["info"], m_cameraInfo);
        // What was read is newer than the account's list as it stands: only
        // a later change of the list is followed, and the rows show the read.
        m_listedSeen = camerasettings::listedCamera(m_cameraId);
        // A record with another id than the one asked for is kept in m_cameraInfo but not shown in
        // the rows.
        if (recordMatches()) {
            followRows();
        }
    });
}

void UpdateCameraInfo::onDeviceListReply(const netlink::Reply& reply) {
    // This is the list buttonCallback searches when a hub is picked.
    onOpeningReply(reply, [&] { m_mobileCameras = camerainfo::readMobileCameras(reply.json["list"]); });
}

void UpdateCameraInfo::onPlansReply(const netlink::Reply& reply) {
    // The plans are kept by the account, not by the editor; readForm fetches them from there.
    onOpeningReply(reply, [&] { AccountData::getInstance()->setStorageSpaceData(reply.payload); });
}

void UpdateCameraInfo::onSaveReply(const netlink::Reply& reply) {
    HideLoading();
    if (reply.ok()) {
        leaveAfterChange();
    } else {
        showFailure(reply);
    }
}

void UpdateCameraInfo::onDeleteReply(const netlink::Reply& reply) {
    HideLoading();
    if (reply.ok()) {
        // Done before leaving, while the id and address of the deleted camera are still at hand.
        AccountData::getInstance()->removeCameraImage(m_cameraId, m_cameraInfo.addrId);
        leaveAfterChange();
    } else {
        showFailure(reply);
    }
}

AskStyle UpdateCameraInfo::deletingStyle() {
    AskStyle style = AskStyle::changing([this] { readBackDelete(); });
    style.seconds = kLoadingSeconds;
    return style;
}

// The list request carries deletingStyle itself, so if its answer is lost as well, the list is
// read once more in the same way.
void UpdateCameraInfo::readBackDelete() {
    netlink::Request list;
    list.cmd = FRAME_CMD_CAMERA_LIST;
    list.payload = kEmptyRequest;
    list.road = netlink::Request::Road::Queue;
    // Copied now, so the answer is checked against the camera that was deleted even if
    // m_cameraInfo takes another record meanwhile.
    const uint32_t cameraId = m_cameraInfo.id;
    (void)ask(
        list,
        [this, cameraId](const netlink::Reply& reply) {
            // The list is looked at before the reply's status: without an array there is nothing
            // to judge by, whatever the status. A failed reply that does carry an array ends in
            // tellChangeNotMade.
            const MYJson::Value& cameras = reply.json["list"];
            if (!cameras.isArray()) {
                readBackTellsNothing(); // no list to look in
                return;
            }
            if (reply.ok()) {
                AccountData* account = AccountData::getInstance();
                // The account takes the fresh list whether or not the camera is still in it.
                account->setCameraList(reply.payload);
                bool listed = false;
                for (MYJson::ArrayIndex i = 0; i < cameras.size(); ++i) {
                    // Each entry's shape is checked before its id is converted, so an entry that
                    // is no object or has no whole-number id is passed over. Once a match is found
                    // the rest is skipped by the short circuit.
                    listed = listed || (cameras[i].isObject() && cameras[i]["id"].isIntegral() &&
                                        cameras[i]["id"].asUInt() == cameraId);
                }
                if (!listed) {
                    tess::log("UpdateCameraInfo: the server holds the delete whose answer was lost");
                    account->removeCameraImage(m_cameraId, m_cameraInfo.addrId);
                    leaveAfterChange();
                    return;
                }
            }
            // Not made (or not known): the editor stays as it was, or sends
            // the change pressed meanwhile.
            tellChangeNotMade();
        },
        deletingStyle());
}

// Shared by the confirmed save and delete and by both read-backs, so a change found in the list
// leaves the editor just as a direct answer does. Outside viewer mode with no back view set, the
// editor stays.
void UpdateCameraInfo::leaveAfterChange() {
    if (AccountData::getInstance()->getCurMode() == kViewerMode) {
        // The home page comes the way every other page reaches it.
        GotoMainView();
        return;
    }
    if (m_pBackView != nullptr) {
        // The back view is a node, not a scene, so it needs a fresh scene around it. m_pBackView
        // holds it until the scene does.
        if (tess::Scene* scene = tess::Scene::create()) {
            scene->addChild(m_pBackView.get());
            tess::Director::getInstance()->replaceScene(scene);
        }
    }
}

// ---------------------------------------------------------------------------
// Saving and the hub pick

camerainfo::SaveForm UpdateCameraInfo::readForm() const {
    camerainfo::SaveForm form;
    // A row may be absent, either because page 1 is not built or because this camera has no such
    // row. Its text then reads as empty, and a missing pick cell as kNoPick.
    const auto textOf = [](ItemPopEditBox* row) { return row != nullptr ? row->getText() : std::string(); };
    const auto keyOf = [](UIEditCellButton* cell) {
        return cell != nullptr ? cell->getPopItemData().key : std::string(camerainfo::kNoPick);
    };
    form.name = textOf(m_pCameraName);
    form.username = textOf(m_pUsername);
    form.password = textOf(m_pPassword);
    form.cameraIP = textOf(m_pCameraIP);
    form.cameraPort = textOf(m_pCameraPort);
    form.videoAddress = textOf(m_pVideoAddress);
    form.snapshotUrl = textOf(m_pSnapshotUrl);
    form.snapshotPort = textOf(m_pSnapshotPort);
    form.protocolText = m_pProtocol != nullptr ? m_pProtocol->getTextValue() : std::string();
    form.alarmModeKey = keyOf(m_pAlarmMode);
    form.sensorTypeKey = keyOf(m_pSensorType);
    form.publicIP = textOf(m_pPublicIP);
    form.publicPort = textOf(m_pPublicPort);
    form.flip = m_pFlipSwitch != nullptr && m_pFlipSwitch->getState();
    for (const StorageSpaceData& space : AccountData::getInstance()->getStorageSpaceData()) {
        // The recording type is taken from the account's list, not from m_plan. With plan 7 picked
        // and plans 3 and 7 listed, the second one's is_const is used; with no match the form
        // keeps its initial value.
        if (space.id == m_plan.id) {
            form.continuousRecording = space.is_const;
            break;
        }
    }
    return form;
}

void UpdateCameraInfo::saveCameraInfoCallback(tess::Ref*) {
    // The name row stands for page 1 as a whole: until it is built, Done does nothing.
    if (m_pCameraName == nullptr) {
        return;
    }
    // What the person left unchanged goes as the account lists it now.
    followCameraRecord();
    // Read only after the record was followed, because following can change what untouched rows
    // show.
    const camerainfo::SaveForm form = readForm();
    // The result is a text key, with 0 meaning nothing is missing. Otherwise the person is told
    // and nothing is sent.
    if (const int missing = camerainfo::missingFieldText(form)) {
        showMessageBox(text(missing), "", nullptr);
        return;
    }
    const MYJson::Value request = camerainfo::buildSaveRequest(m_cameraInfo, m_mobileCamera, form);
    const std::string payload = QelUtils::getFastString(request);
    // Collected before the save is queued. Taken later, the list might already hold the new
    // camera, and the read-back could not tell it from one that was there before.
    MYJson::Value before(MYJson::arrayValue);
    for (const strTag_Camera_Info& camera : AccountData::getInstance()->getCameraList()) {
        before.append(QelUtils::getJsonFromWire(camera.json));
    }
    (void)askFor(FRAME_CMD_CAMERA_EDIT, payload, savingStyle(payload, before));
}

AskStyle UpdateCameraInfo::savingStyle(const std::string& sent, const MYJson::Value& before) {
    // Payload and list are captured by value, as the read-back may run long after the press that
    // made them, when the form may read differently.
    AskStyle style = AskStyle::changing([this, sent, before] { readBackSave(sent, before); });
    style.seconds = kLoadingSeconds;
    return style;
}

// Hands the same payload and earlier list on to its own request, so a repeated read-back still
// compares against the state at the original press.
void UpdateCameraInfo::readBackSave(const std::string& sent, const MYJson::Value& before) {
    netlink::Request list;
    list.cmd = FRAME_CMD_CAMERA_LIST;
    list.payload = kEmptyRequest;
    list.road = netlink::Request::Road::Queue;
    (void)ask(
        list,
        [this, sent, before](const netlink::Reply& reply) {
            const MYJson::Value& cameras = reply.json["list"];
            if (!cameras.isArray()) {
                readBackTellsNothing(); // no list to look in
                return;
            }
            if (reply.ok()) {
                // Stored before the comparison, so the account is up to date whether the editor
                // leaves or stays.
                AccountData::getInstance()->setCameraList(reply.payload);
                if (account::listHoldsCameraEdit(cameras, sent, before)) {
                    tess::log("UpdateCameraInfo: the server holds the save whose answer was lost");
                    leaveAfterChange();
                    return;
                }
            }
            // Not made (or not known): the editor stays as it was, or sends
            // the change pressed meanwhile.
            tellChangeNotMade();
        },
        savingStyle(sent, before));
}

void UpdateCameraInfo::buttonCallback(tess::Ref* sender) {
    auto* cell = dynamic_cast<UIEditCellButton*>(sender);
    if (cell == nullptr) {
        return;
    }
    // The cell's key is the hub id as text: "12" gives 12, and a key that is not a number gives 0.
    // The id is then looked up in the list the server sent.
    const int id = std::atoi(cell->getPopItemData().key.c_str());
    for (const MobileCameraData& camera : m_mobileCameras) {
        if (camera.id == id) {
            m_mobileCamera = camera;
            return;
        }
    }
    // Reached when the key matches no listed hub, which is how a camera without a hub is chosen.
    m_mobileCamera.id = camerainfo::kNoHub;
    m_mobileCamera.addr_id = 0;
}

// ---------------------------------------------------------------------------
// Delete

void UpdateCameraInfo::deleteCallback(tess::Ref*) {
    if (tess::Scene* scene = tess::Director::getInstance()->getRunningScene()) {
        scene->removeChildByName(kMessageBoxName, true);
    }
    // Fixed when the box opens, so OK deletes the camera the question was asked about.
    const uint32_t cameraId = m_cameraInfo.id;
    // The box holds the page until it is answered: the ask is the page's.
    const tess::RefPtr<UpdateCameraInfo> page(this);
    showOKCancelBox(
        text(kTextSureToDeleteCamera), "", nullptr,
        [page, cameraId](tess::Ref*, PopListView::ButtonType) {
            // Nothing is sent until OK is pressed; the other button has no handler.
            MYJson::Value request(MYJson::objectValue);
            request["cameraId"] = cameraId;
            (void)page->askFor(FRAME_CMD_CAMERA_DELETE, QelUtils::getFastString(request), page->deletingStyle());
        },
        nullptr);
}

// ---------------------------------------------------------------------------
// Leaving

void UpdateCameraInfo::backCallback(tess::Ref*) {
    // Everything but page 2 counts as page 1, including the time before any page is built, so Back
    // works while the opening answers are awaited.
    if (m_curPage == 2) {
        layout2BackCallback(nullptr);
    } else {
        layout1BackCallback(nullptr);
    }
}

void UpdateCameraInfo::layout1BackCallback(tess::Ref*) {
    // Outside viewer mode a back view takes precedence over m_openedFrom. Without one, the choice
    // below applies in that mode too.
    if (AccountData::getInstance()->getCurMode() != kViewerMode && m_pBackView != nullptr) {
        if (tess::Scene* scene = tess::Scene::create()) {
            scene->addChild(m_pBackView.get());
            tess::Director::getInstance()->replaceScene(scene);
        }
        return;
    }
    shell::ShellRegistry& pages = shell::registry();
    if (m_openedFrom == kOpenedFromCameraView) {
        // The page maker may be unset or give null; both lead to the home page, so Back does not
        // strand the person here.
        tess::Node* view = pages.videoPlayView ? pages.videoPlayView(WINSIZE, m_cameraInfo, false, 0, false) : nullptr;
        if (view != nullptr) {
            LoadMiddlePart(view, "VideoPlayView", "Video", true);
            return;
        }
        tess::log("UpdateCameraInfo: no camera view to go back to");
        GotoMainView();
        return;
    }
    if (m_openedFrom == kOpenedFromHubEditor) {
        const strTag_Hub_Info hub = AccountData::getInstance()->getHubInfoByID(m_cameraInfo.hubId);
        // A hub id below 1 is taken as no such hub, and the maker is then not called. Unlike the
        // camera view branch, a failure here falls through to the home page below.
        tess::Node* view = hub.id >= 1 && pages.editHubPage ? pages.editHubPage(WINSIZE, hub) : nullptr;
        if (view != nullptr) {
            LoadMiddlePart(view, "EditHubView", "EditHub", true);
            return;
        }
    }
    // Reached for kOpenedFromHome, any other value, and a hub editor that could not be made.
    GotoMainView();
}
