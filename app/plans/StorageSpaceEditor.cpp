// The storage-space editor, a page of the cloud storage screen: the camera
// attached to a space (picked from the cameras the space accepts, or
// "None"), its plan, recording type, billing facts and type; "Save" binds
// the picked camera (133), "Unsubscribe" cancels an active subscription
// (132) after a confirmation. The replies are the screen's.
#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/plans/CloudStorage.h"
#include "app/plans/StorageRules.h"
#include "app/widgets/BottomButton.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"

#include <cstdlib>
#include <vector>

namespace plans_editor {

constexpr float kButtonSpacer = 30;

using plans::rowName;
using plans::text;

} // namespace plans_editor

using namespace plans_editor;

namespace plans {

std::vector<PopItemData> cameraOffer(const StorageSpaceData& space) {
    std::vector<PopItemData> items{{kNoCamera, text(kTextNone)}};
    AccountData* account = AccountData::getInstance();
    for (const strTag_Camera_Info& camera : account->getCameraList()) {
        if (account->checkStorageCameraId(camera.id)) {
            continue;
        }
        if (cameraOffered(space.type, space.sub_type, camera)) {
            items.push_back({QelUtils::uitoa(camera.id, 0), camera.name});
        }
    }
    return items;
}

} // namespace plans

void CloudStorage::showEditStorageSpaceLayout(std::string plan) {
    clearPage(kEditorPage);
    const StorageSpaceData& space = m_selectedSpace;
    if (m_topBar != nullptr) {
        m_topBar->setTitle(text(kTextDetailTitle));
        if (tess::ui::Button* unsubscribe = tess::ui::Button::create()) {
            unsubscribe->setName("Unsubscribe");
            unsubscribe->setTitleText(text(kTextUnsubscribe));
            unsubscribe->setTitleFontSize(app_size_small + 2);
            unsubscribe->addClickEventListener([this](tess::Ref* sender) { unsubscribeCallback(sender); });
            m_topBar->addRightButtion(unsubscribe, tess::Size(0, 0));
        }
        m_topBar->setRightButtonVisiable(space.active != 0 && !space.subscription_id.empty());
    }

    const strTag_Camera_Info camera = AccountData::getInstance()->getCameraInfoByID(space.camera_id);
    addCameraCell(camera.id != 0 ? camera.name : text(kTextNone), plans::cameraOffer(space));

    auto readOnly = [this](int name, const std::string& value) { addReadOnlyRow(rowName(name), value); };
    readOnly(kTextPlan, space.plan_label);
    readOnly(kTextRecordingType, text(plans::recordingTypeText(plan)));
    if (!space.subscription_id.empty()) {
        readOnly(kTextPrice, space.price_label);
        readOnly(kTextBillingCycle, space.billing_circle);
        readOnly(space.active != 0 ? kTextNextBilling : kTextSubscriptionEnd,
                 plans::storageDateText(space.billing_expired));
    } else {
        if (plans::isFreeTrial(space.billing_expired)) {
            readOnly(kTextPlanExpired, text(kTextFreeTrial));
        } else {
            readOnly(plans::periodEndText(space.billing_expired, tess::Clock::wallNow().seconds),
                     plans::storageDateText(space.billing_expired));
        }
    }
    readOnly(kTextType, plans::spaceTypeText(space.type, space.sub_type));
    addSpacer(kButtonSpacer);
    addSaveBar([this](tess::Ref* sender) { attachCallback(sender); }, "buttons");
    tess::log("CloudStorage: the editor of storage space %d shows", space.id);
}

void CloudStorage::selectCameraCallback(tess::Ref*) {}

void CloudStorage::addCameraCell(const std::string& value, std::vector<PopItemData> items) {
    m_cameraCell = UIEditCellButton::create3(tess::Size(getContentSize().width, kRowHeight), rowName(kTextCamera),
                                             value, [this](tess::Ref* sender) { selectCameraCallback(sender); }, true);
    if (m_cameraCell != nullptr) {
        m_cameraCell->setName("camera");
        m_cameraCell->setTextValueOpacity(255);
        m_cameraCell->setPopItemData(items);
        addRow(m_cameraCell);
    }
}

void CloudStorage::showEditorFrame() {
    if (m_topBar != nullptr) {
        m_topBar->setTitle(text(kTextDetailTitle));
        m_topBar->setRightButtonVisiable(false);
    }
}

void CloudStorage::addReadOnlyRow(const std::string& name, const std::string& value) {
    if (UIEditCellButton* row =
            UIEditCellButton::create7(tess::Size(getContentSize().width, kRowHeight), name, value, nullptr)) {
        row->setDisable(false);
        addRow(row);
    }
}

void CloudStorage::addSaveBar(const std::function<void(tess::Ref*)>& onSave, const std::string& name) {
    addButtonBar(Language::GetShowStringByKey(kTextSave), onSave, name);
}

void CloudStorage::addButtonBar(const std::string& title, const std::function<void(tess::Ref*)>& onClick,
                                const std::string& name) {
    if (BottomButton* buttons = BottomButton::create(tess::Size(getContentSize().width, BUTTON_HIGHT), "", title,
                                                     nullptr, onClick)) {
        buttons->setName(name);
        addRow(buttons);
    }
}

void CloudStorage::attachCallback(tess::Ref*) {
    if (m_cameraCell == nullptr || m_cameraCell->getPopItemData().key == plans::kNothingPicked) {
        showMessageBox(text(kTextCameraInfoUnchanged), "", nullptr);
        return;
    }
    (void)sendBind(m_selectedSpace.id,
                   static_cast<uint32_t>(std::strtoul(m_cameraCell->getPopItemData().key.c_str(), nullptr, 10)));
}

void CloudStorage::unsubscribeCallback(tess::Ref*) {
    const std::string question = text(kTextSureToUnsubscribe) +
                                 plans::storageDateText(m_selectedSpace.billing_expired) +
                                 text(kTextOnceUnsubscription);
    const std::string subscription = m_selectedSpace.subscription_id;
    showOKCancelBox(question, "", nullptr,
                    [this, subscription](tess::Ref*, PopListView::ButtonType) {
                        MYJson::Value request(MYJson::objectValue);
                        request["subscriptionId"] = subscription;
                        Change change;
                        change.list = FRAME_CMD_STORAGE_SPACES;
                        change.held = [subscription](const MYJson::Value& spaces) {
                            return plans::subscriptionEnded(spaces, subscription);
                        };
                        change.made = [this] { loadLayout(); };
                        (void)sendChange(FRAME_CMD_STORAGE_CANCEL, QelUtils::getFastString(request), change);
                    },
                    nullptr);
}
