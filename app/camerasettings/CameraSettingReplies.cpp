// The page's replies: the opening replies that build the list, the save
// and the device's mode, removal, the firmware versions, the device
// commands and their chains, the cloud drive check and the change of mode.
#include "app/account/AccountData.h"
#include "app/camerasettings/CameraRecordFollow.h"
#include "app/camerasettings/CameraSettingCommands.h"
#include "app/camerasettings/CameraSettingRegistry.h"
#include "app/camerasettings/CameraSettingRules.h"
#include "app/camerasettings/CameraSettingView.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/DeviceFrames.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/Application.h"

using namespace camerasettings;

namespace {

constexpr int kCodeCameraOffline = 37;

std::string text(int tag) { return Language::GetShowStringByKey(tag); }

void showText(const std::string& message) { showMessageBox(message, "", nullptr); }

// The home page in the middle pane.
void loadHome() { GotoMainView(); }

void replaceWithHubMode() {
    const shell::ShellRegistry& pages = shell::registry();
    tess::Node* hub = pages.hubModePage ? pages.hubModePage(WINSIZE) : nullptr;
    tess::Scene* scene = hub != nullptr ? tess::Scene::create() : nullptr;
    if (scene != nullptr) {
        scene->addChild(hub);
        tess::Director::getInstance()->replaceScene(scene);
    }
}

void replaceWithCameraMode() {
    const shell::ShellRegistry& pages = shell::registry();
    if (tess::Scene* scene = pages.cameraModeScene ? pages.cameraModeScene() : nullptr) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}

} // namespace

void CameraSettingView::onServerFrameEvent(const netlink::Reply& answer) {
    if (!answer.isAnswer()) {
        return;
    }
    const uint8_t cmd = answer.cmd;
    switch (cmd) {
    case FRAME_CMD_HUB_DELETE:
    case FRAME_CMD_CAMERA_DELETE:
        onRemoved(answer);
        break;
    case FRAME_CMD_CAMERA_GET:
        onCameraRecord(answer);
        break;
    case FRAME_CMD_CAMERA_EDIT:
        if (m_bSaving) {
            onSaved(answer);
        }
        break;
    case FRAME_CMD_STORAGE_SPACES:
        onPlans(answer);
        break;
    case FRAME_CMD_CAMERA_LIST:
        if (answer.ok()) {
            AccountData::getInstance()->setCameraList(answer.payload);
        } else {
            showText(answer.message);
        }
        break;
    case FRAME_CMD_DEVICE_MODE:
        onDeviceMode(answer);
        break;
    case FRAME_CMD_CAMERA_COMMAND:
        onDeviceCommand(answer);
        break;
    case FRAME_CMD_DEVICE_ANSWER:
        onDeviceAnswer(answer);
        break;
    case FRAME_CMD_GOOGLE_DRIVE:
    case FRAME_CMD_GOOGLE_DRIVE_REVOKE:
        onAuthorisation(cmd, answer);
        break;
    case FRAME_CMD_FIRMWARE_VERSIONS:
        onFirmwareVersions(answer);
        break;
    case FRAME_CMD_USER_SET_MODE:
        onModeChanged(answer);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Opening replies

void CameraSettingView::openingReplyCounted() {
    if (m_nPendingReplies <= 0) {
        m_openingOverlay = false;
        HideLoading();
    }
}

void CameraSettingView::openingUnanswered(netlink::Unanswered why) {
    if (!m_openingOverlay) {
        return; // one word for the two asks
    }
    m_openingOverlay = false;
    if (why == netlink::Unanswered::TimedOut) {
        return; // the overlay's own time-out box says it
    }
    HideLoading();
    showMessageBox(text(kTextCannotConnect), "", nullptr);
}

void CameraSettingView::onCameraRecord(const netlink::Reply& reply) {
    --m_nPendingReplies;
    if (reply.ok()) {
        takeCameraRecord(reply.json["info"]);
        if (m_nPendingReplies <= 0) {
            loadLayout();
        }
    } else {
        showText(reply.message);
    }
    openingReplyCounted();
}

void CameraSettingView::takeCameraRecord(const MYJson::Value& info) {
    m_cameraInfo.id = info["id"].asUInt();
    m_cameraInfo.cameraHandlerId = info["camera_handler_id"].asInt();
    m_cameraInfo.name = info["name"].asString();
    m_cameraInfo.username = info["username"].asString();
    m_cameraInfo.password = info["password"].asString();
    m_cameraInfo.parameters = info["parameters"].asString();
    m_cameraInfo.macAddress = info["mac_address"].asString();
    m_cameraInfo.addrId = info["addr_id"].asUInt();
    m_cameraInfo.hubId = info["hub_id"].asInt();
    m_cameraInfo.ipAddress = info["ip_address"].asString();
    m_cameraInfo.rtspPort = info["rtsp_port"].asInt();
    m_cameraInfo.httpPort = info["http_port"].asInt();
    // What was read is newer than the account's list as it stands: only a
    // later change of the list is followed, and the rows show the read.
    m_listedSeen = listedCamera(m_cameraInfo.id);
    followRows();
}

void CameraSettingView::onPlans(const netlink::Reply& reply) {
    --m_nPendingReplies;
    if (reply.ok()) {
        AccountData::getInstance()->setStorageSpaceData(reply.payload);
        if (m_nPendingReplies <= 0) {
            loadLayout();
        }
    } else {
        showText(reply.message);
    }
    openingReplyCounted();
}

// ---------------------------------------------------------------------------
// Removal

void CameraSettingView::onRemoved(const netlink::Reply& reply) {
    HideLoading();
    if (!reply.ok()) {
        showText(reply.message);
        return;
    }
    AccountData* account = AccountData::getInstance();
    account->removeCameraImage(m_cameraInfo.id, m_cameraInfo.addrId);
    tess::log("CameraSettingView: camera %u removed", m_cameraInfo.id);
    if (account->getCurMode() == 1) {
        (void)sendFrame(FRAME_CMD_ZWAVE_DEVICES, "{}", kCryptoAES, netlink::kServerAddress);
        // The Z-Wave model takes the reply and hides the overlay; without
        // it nothing would, and the home page would stay blocked until the
        // overlay's time-out box.
        if (shell::registry().startZWaveModel) {
            ShowLoading(false, true, kBusySeconds);
        }
        loadHome();
        return;
    }
    leaveToBackView();
}

// ---------------------------------------------------------------------------
// Saving

void CameraSettingView::onSaved(const netlink::Reply& reply) {
    HideLoading();
    if (!reply.ok()) {
        showText(reply.json["code"].asInt() == kCodeCameraOffline ? text(kTextCameraOffline) : reply.message);
        return;
    }
    tess::log("CameraSettingView: camera %u saved", m_cameraInfo.id);
    leaveSaved();
}

void CameraSettingView::leaveSaved() {
    AccountData* account = AccountData::getInstance();
    if (account->getCurMode() == 1) {
        if (!m_bNtscPalChanged) {
            loadHome();
            return;
        }
        const uint32_t addrId = m_cameraInfo.addrId;
        // The camera's reboot applies the saved standard whatever page the
        // box ends over, and whatever took it: with the link fallen
        // meanwhile (a notice, a re-login page) it goes once signed in
        // again. Only the way home is this page's.
        const PopListView::CloseWorkForNextBox reboot([addrId](bool) {
            MYJson::Value payload(MYJson::objectValue);
            payload["command"] = kDeviceReboot;
            if (netlink::session().sendOrOwe(netlink::requestOn(netlink::Request::Road::Queue,
                                                                FRAME_CMD_CAMERA_COMMAND,
                                                                QelUtils::getFastString(payload),
                                                                netlink::deviceFrameCrypto(), addrId)) ==
                netlink::OwedRequest::Kept) {
                // Dropped, it leaves the session's own line alone: why it never goes.
                tess::log("CameraSettingView: the reboot of the camera at %u goes once the link is signed in again",
                          addrId);
            }
        });
        showMessageBox(Language::getInstance()->getStringByKey(kTextRebootToApply), "",
                       [](tess::Ref*) { loadHome(); });
        return;
    }
    account->getCameraData()->setCameraData(m_strSaveParameters);
    if (m_pBackView != nullptr) {
        const CameraSettingRegistry& camera = registry();
        if (account->getCameraMain() != nullptr) {
            if (m_bStreamChanged) {
                if (account->getCameraInfo().isLive) {
                    if (camera.restartCamera) {
                        camera.restartCamera();
                    }
                } else {
                    if (camera.stopCamera) {
                        camera.stopCamera();
                    }
                    if (camera.setLiveCamera) {
                        camera.setLiveCamera(false);
                    }
                }
            } else if (camera.applyCameraParameters) {
                camera.applyCameraParameters();
            }
        }
        leaveToBackView();
        return;
    }
    if (m_bFromCameraMode) {
        replaceWithCameraMode();
    }
}

void CameraSettingView::onDeviceMode(const netlink::Reply& reply) {
    HideLoading();
    if (reply.ok() && reply.json["mode"].asInt() == 2) {
        m_bCheckDeviceMode = false;
        doneCallback(nullptr);
        return;
    }
    showText(text(kTextDeviceOffline));
}

// ---------------------------------------------------------------------------
// Device commands

void CameraSettingView::onDeviceCommand(const netlink::Reply& reply) {
    const DeviceReply outcome = deviceReplyOutcome(reply.status, reply.json["command"].asInt());
    if (outcome.hideLoading) {
        HideLoading();
    }
    auto format = [this](tess::Ref*, PopListView::ButtonType) { confirmFormat(); };
    switch (outcome.outcome) {
    case DeviceOutcome::Nothing:
        break;
    case DeviceOutcome::Home:
        GotoMainView();
        break;
    case DeviceOutcome::UpgradeDone:
    case DeviceOutcome::UpgradeFailed:
        showText(text(outcome.outcome == DeviceOutcome::UpgradeDone ? kTextUpdateFirmwareSuccess
                                                                    : kTextUpdateFirmwareFailed));
        if (m_nLayoutType == kLayoutUpgrade) {
            GotoMainView();
        }
        break;
    case DeviceOutcome::AskCardDetails:
        {
            MYJson::Value payload(MYJson::objectValue);
            payload["command"] = kDeviceCardDetails;
            (void)sendFrame(FRAME_CMD_CAMERA_COMMAND, QelUtils::getFastString(payload), netlink::deviceFrameCrypto(),
                            m_cameraInfo.addrId);
        }
        break;
    case DeviceOutcome::CardDetails:
        tess::log("%s", reply.message.c_str());
        showMessageBox4(sdCardText(reply.message), "", format, "Format");
        break;
    case DeviceOutcome::CardNeedsFormat:
        showMessageBox4("The SD card needs to be formatted!", "", format, "Format");
        break;
    case DeviceOutcome::CardFormatted:
        showMessageBox("The SD card format is finished!", "",
                       [this](tess::Ref*) { sendDeviceCommand(kDeviceCardDetails); });
        break;
    case DeviceOutcome::UpgradeFirmwareText:
        showText("Please upgrade your camera's firmware to the latest version.");
        break;
    case DeviceOutcome::NoSdSupport:
        showText("The Camera doesn't support SD card!");
        break;
    case DeviceOutcome::CardNotDetected:
        showText(text(kTextSDCardNotDetected));
        break;
    case DeviceOutcome::FormatFailed:
        showText("The SD card format is failed!");
        break;
    case DeviceOutcome::Offline:
        showText(text(kTextDeviceOffline));
        break;
    }
}

void CameraSettingView::onDeviceAnswer(const netlink::Reply& reply) {
    HideLoading();
    if (reply.ok()) {
        GotoMainView();
    } else {
        showText(text(kTextDeviceOffline));
    }
}

void CameraSettingView::onAuthorisation(uint8_t cmd, const netlink::Reply& reply) {
    HideLoading();
    if (cmd != FRAME_CMD_GOOGLE_DRIVE || reply.ok()) {
        return;
    }
    const std::string address =
        WEBSERVERIP + "/token/google?state=" + QelUtils::itoa(AccountData::getInstance()->getAccountId(), 0);
    tess::log("CameraSettingView: opening the authorisation page");
    (void)tess::Application::getInstance()->openURL(address);
}

void CameraSettingView::onFirmwareVersions(const netlink::Reply& reply) {
    if (!m_firmwareAsked) {
        return;
    }
    m_firmwareAsked = false;
    HideLoading();
    const FirmwareOffer offer = firmwareOffer(reply.json, QelUtils::getJsonFromWire(m_cameraInfo.parameters));
    if (offer.showMessage) {
        showText(reply.message);
        return;
    }
    if (!offer.show) {
        return;
    }
    if (!offer.offerUpdate) {
        showMessageBox4(offer.text, "", [](tess::Ref*, PopListView::ButtonType) {}, text(kTextOK));
        return;
    }
    showMessageBox4(
        offer.text, "",
        [this, offer](tess::Ref*, PopListView::ButtonType) {
            MYJson::Value payload(MYJson::objectValue);
            payload["command"] = kDeviceUpgrade;
            payload["url"] = offer.url;
            payload["downMd5"] = offer.md5;
            payload["version_number"] = offer.version;
            AskStyle style;
            style.overlay = false;
            if (askFor(FRAME_CMD_CAMERA_COMMAND, QelUtils::getFastString(payload), netlink::deviceFrameCrypto(),
                       m_cameraInfo.addrId, style)) {
                showLayout4();
            }
        },
        text(kTextUpdateNow));
}

// ---------------------------------------------------------------------------
// The change of mode

void CameraSettingView::onModeChanged(const netlink::Reply& reply) {
    HideLoading();
    AccountData* account = AccountData::getInstance();
    const int modeBeforeLeave = m_nModeBeforeLeave;
    m_nModeBeforeLeave = -1;
    if (!reply.ok()) {
        // A refused leave keeps this page in the mode it runs in, so a
        // save from it still goes where that mode sends it.
        if (modeBeforeLeave >= 0) {
            account->setCurMode(modeBeforeLeave);
        }
        showText(text(kTextSomethingWentWrong));
        return;
    }
    const int mode = reply.json["mode"].asInt();
    if (mode < 1 || mode > 3) {
        // An unknown mode keeps the one in force.
        tess::log("error:mode error");
        showText(text(kTextSomethingWentWrong));
        return;
    }
    account->setCurMode(mode);
    tess::UserDefault::getInstance()->setIntegerForKey("Mode", mode);
    if (mode == 2) {
        const std::string info = QelUtils::getFastString(reply.json["modeInfo"]);
        account->setCameraData(info);
        account->setHubInfo(info);
        replaceWithCameraMode();
        return;
    }
    if (mode == 1) {
        const MYJson::Value& lists = reply.json.isMember("modeInfo") ? reply.json["modeInfo"] : reply.json;
        if (lists.isMember("cameraList")) {
            account->setCameraList(lists["cameraList"]);
        }
        if (lists.isMember("hubList")) {
            account->setHubList(lists["hubList"]);
        }
        tess::Director::getInstance()->popToRootScene();
        GotoBaseSence();
        return;
    }
    account->setHubInfo(QelUtils::getFastString(reply.json["modeInfo"]));
    replaceWithHubMode();
}
