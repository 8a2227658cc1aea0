// Two more editors of the cloud storage screen: the page of a storage
// space bought in a purchase group (its camera and "Save"; the plan is
// managed on the store's device) and the page of one device's
// end-to-end-encrypted storage (the plan in force and the end of each
// recording period; its camera row is inert, so "Save" says nothing was
// changed, and the encrypted-storage switch behind it sends the camera
// edit 34). The replies are the screen's.
#include "app/account/AccountData.h"
#include "app/account/CameraEditHeld.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/plans/CloudStorage.h"
#include "app/plans/StorageRules.h"
#include "app/widgets/BottomButton.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/ui/UIListView.h"

#include <cstdlib>

namespace plans_more_editors {

constexpr float kButtonSpacer = 30;

using plans::rowName;
using plans::text;

// Reads a decimal key; text without leading digits gives 0. The number cannot tell whether the
// user picked anything, so both callers compare the key with kNothingPicked before converting it.
uint32_t keyNumber(const std::string& key) { return static_cast<uint32_t>(std::strtoul(key.c_str(), nullptr, 10)); }

} // namespace plans_more_editors

using namespace plans_more_editors;

// ---------------------------------------------------------------------------
// Purchase-group storage space

void CloudStorage::showIosEditStorageSpaceLayout(std::string plan) {
    clearPage(kEditorPage);
    const float width = getContentSize().width;
    showEditorFrame();
    // An id of 0 means that no camera was found for the space, and the row then shows "None".
    const strTag_Camera_Info camera = AccountData::getInstance()->getCameraInfoByID(m_selectedSpace.camera_id);
    // A purchase-group space takes any camera that saves to the cloud.
    StorageSpaceData anyCamera = m_selectedSpace;
    // Only the copy loses its type; m_selectedSpace stays as it is for the save callback.
    anyCamera.type.clear();
    addCameraCell(camera.id != 0 ? camera.name : text(kTextNone), plans::cameraOffer(anyCamera));
    addReadOnlyRow(rowName(kTextPlan), m_selectedSpace.plan_label);
    addReadOnlyRow(rowName(kTextRecordingType), text(plans::recordingTypeText(plan)));
    addSpacer(kButtonSpacer);
    if (UITemplateLayout* caption = UITemplateLayout::create()) {
        caption->loadLeftLayout(tess::Size(width, app_size_small + 2), text(kTextManageInIOSDevice), 0);
        addRow(caption);
    }
    addReadOnlyRow(rowName(kTextType), text(kTextAnyCamera));
    addSpacer(kButtonSpacer);
    addSaveBar([this](tess::Ref* sender) { attachIOSCallback(sender); }, "");
    tess::log("CloudStorage: the editor of purchase-group space %d shows", m_selectedSpace.id);
}

// Sends a bind only for a real change. With camera 12 in the space, an untouched row or the key
// "12" sends nothing, while "15" binds camera 15 to the space.
void CloudStorage::attachIOSCallback(tess::Ref*) {
    if (m_cameraCell != nullptr && m_cameraCell->getPopItemData().key != plans::kNothingPicked) {
        const uint32_t picked = keyNumber(m_cameraCell->getPopItemData().key);
        if (picked != m_selectedSpace.camera_id) {
            // Its overlay goes without a message when no reply comes.
            (void)sendBind(m_selectedSpace.id, picked);
        }
    }
}

// ---------------------------------------------------------------------------
// End-to-end-encrypted storage of a device

bool CloudStorage::findE2EEPage(const std::string& did, E2EEStorageSpaceData& record, strTag_Plan_Info& plan,
                                strTag_Camera_Info& camera) {
    // Looks up the record, then the plan in force, then that plan's details and last the camera,
    // and stops at the first one missing. The output arguments may be partly filled by then, so
    // callers may use them only when the result is true.
    AccountData* account = AccountData::getInstance();
    record = account->getE2EEStorageSpaceData(did);
    if (record.DID.empty()) {
        return false;
    }
    // The plan depends on the current time: a device that had one when its page opened may have
    // none when "Save" is pressed.
    const std::string planId = plans::e2eePlanInForce(record, static_cast<uint64_t>(tess::Clock::wallNow().seconds));
    if (planId.empty()) {
        return false;
    }
    plan = account->getPlanInfoById(planId);
    if (plan.planId.empty()) {
        return false;
    }
    camera = account->getCameraInfoByID(did);
    return camera.id != 0;
}

void CloudStorage::showE2EEEditStorageSpaceLayout(std::string, std::string did) {
    E2EEStorageSpaceData record;
    strTag_Plan_Info plan;
    strTag_Camera_Info camera;
    // The lookup comes before clearPage, so a device without a plan in force leaves the present
    // page untouched.
    if (!findE2EEPage(did, record, plan, camera)) {
        tess::log("CloudStorage: no encrypted storage plan in force for %s", did.c_str());
        return;
    }
    clearPage(kEditorPage);
    showEditorFrame();
    // The row shows the camera's name while encrypted storage is on and "None" while it is off.
    // The one camera passed as a choice is the device's own, keyed by its id as decimal text,
    // which attachE2EECallback turns back into a number.
    addCameraCell(plans::e2eeStorageOn(camera.parameters) ? camera.name : text(kTextNone),
                  {{QelUtils::uitoa(camera.id, 0), camera.name}});
    if (m_cameraCell != nullptr) {
        m_cameraCell->setDisable(false);
    }
    addReadOnlyRow(rowName(kTextPlan), plan.planName);
    AccountData* account = AccountData::getInstance();
    const int64_t now = tess::Clock::wallNow().seconds;
    // A period gets its rows only if its plan is known to the account, whether or not it is the
    // period in force. The first period has no end field of its own: it ends where the motion
    // period begins, so motion_start serves as its end date.
    if (!account->getPlanInfoById(record.const_plan_id).planId.empty()) {
        addReadOnlyRow(rowName(kTextRecordingType), text(plans::recordingTypeText(record.const_plan_id)));
        addReadOnlyRow(rowName(plans::periodEndText(record.motion_start, now)),
                       plans::unixDateText(record.motion_start));
    }
    if (!account->getPlanInfoById(record.motion_plan_id).planId.empty()) {
        addReadOnlyRow(rowName(kTextRecordingType), text(plans::recordingTypeText(record.motion_plan_id)));
        // The second period runs up to the end of the whole record.
        addReadOnlyRow(rowName(plans::periodEndText(record.end, now)), plans::unixDateText(record.end));
    }
    addReadOnlyRow(rowName(kTextType), did);
    addSpacer(kButtonSpacer);
    // The device id goes along with the bar because attachE2EECallback takes the device from its
    // sender's name.
    addSaveBar([this](tess::Ref* sender) { attachE2EECallback(sender); }, did);
    tess::log("CloudStorage: the encrypted storage of %s shows", did.c_str());
}

void CloudStorage::attachE2EECallback(tess::Ref* sender) {
    auto* bar = dynamic_cast<tess::Node*>(sender);
    if (bar == nullptr) {
        return;
    }
    E2EEStorageSpaceData record;
    strTag_Plan_Info plan;
    strTag_Camera_Info found;
    // Everything is looked up again by device id, since the account data may have changed while
    // the page was open.
    if (!findE2EEPage(bar->getName(), record, plan, found)) {
        return;
    }
    // An untouched row is answered with a message, before any request is built.
    if (m_cameraCell == nullptr || m_cameraCell->getPopItemData().key == plans::kNothingPicked) {
        showMessageBox(text(kTextCameraInfoUnchanged), "", nullptr);
        return;
    }
    // The encrypted-storage switch: a picked camera turns it on, "None" off.
    const uint32_t picked = keyNumber(m_cameraCell->getPopItemData().key);
    const strTag_Camera_Info camera = AccountData::getInstance()->getCameraInfoByID(found.id);
    if (camera.id == 0) {
        return;
    }
    // The edit starts from the camera's full stored JSON, so members not changed below go back as
    // they came. Text that does not hold an object is replaced by an empty one, to which members
    // can be added.
    MYJson::Value request = QelUtils::getJsonFromWire(camera.json);
    if (!request.isObject()) {
        request = MYJson::Value(MYJson::objectValue);
    }
    MYJson::Value parameters = QelUtils::getJsonFromWire(camera.parameters);
    if (!parameters.isObject()) {
        parameters = MYJson::Value(MYJson::objectValue);
    }
    request["cameraId"] = static_cast<MYJson::UInt>(camera.id);
    const bool on = plans::e2eeStorageOn(camera.parameters);
    // Only a real switch is sent. Picking the camera while storage is off turns it on and sets
    // video_save_local to 0; "None" while it is on turns it off and leaves video_save_local alone.
    // Picking the state already in force returns without sending.
    if (picked != 0 && !on) {
        parameters["e2ee_storage"] = true;
        parameters["video_save_local"] = 0;
    } else if (picked == 0 && on) {
        parameters["e2ee_storage"] = false;
    } else {
        return;
    }
    // The parameters travel as JSON text inside the request, so they are written out after their
    // last change and before the request itself is.
    request["parameters"] = QelUtils::getFastString(parameters);
    const std::string edit = QelUtils::getFastString(request);
    Change change;
    change.list = FRAME_CMD_CAMERA_LIST;
    // The lambda keeps its own copy of the edit, so a camera list that arrives after this method
    // has returned can still be compared with what was sent.
    change.held = [edit](const MYJson::Value& cameras) { return account::listHoldsCameraEdit(cameras, edit); };
    change.made = [this] { releaseEditedCamerasSpace(); };
    (void)sendChange(FRAME_CMD_CAMERA_EDIT, edit, change);
}
