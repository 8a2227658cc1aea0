// The camera view's entry: it attaches to the server link and the
// server-frame bus, reads the camera's options, offers a firmware update,
// hands the keys to the recorded-video playlist, and starts what the page
// was opened for: history at a time, or live video (asking first to switch
// a switched-off camera on).
#include "app/cameraview/VideoPlayView.h"

#include "app/account/AccountData.h"
#include "app/account/CameraParameters.h"
#include "app/cameraview/CameraViewRules.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/SGTime.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/recordings/NetCameraEventsV3.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/SelectItem.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"

#include <thread>
#include <vector>

namespace params = account::parameters;

namespace {

constexpr float kSwitchOnDelay = 0.1f;   // s
constexpr float kDelayedStart = 1.5f;    // s
const char* const kUpgradeFirmware = "{\"command\":2}";

std::string text(int tag) { return Language::GetShowStringByKey(tag); }

} // namespace

void VideoPlayView::onEnter() {
    BaseLayout::onEnter();
    tess::log("VideoPlayView::onEnter camera %u type %d", m_cameraInfo.id, m_cameraInfo.type);
    netlink::linkSession().setCameraView(this);
    netlink::session().openVideoConnect();
    hearServerFrames();

    const MYJson::Value parameters = QelUtils::getJsonFromWire(m_cameraInfo.parameters);
    m_isOvertrunCamera = params::isFlipped(parameters);
    m_serverKey = AccountData::getInstance()->getServerKey();

    switch (m_cameraInfo.type) {
    case 1:
        if (params::isLive(parameters)) {
            m_isP2PPlay = false;
            if (Current_Firmware.isObject()) {
                checkFirmware(parameters);
            }
            m_cameraInfo.isLive = true;
            setOnOffItemSelect(true);
        } else {
            m_cameraInfo.isLive = false;
            setOnOffItemSelect(false);
        }
        m_cameraKey = AccountData::getInstance()->getCameraKey();
        break;
    case 2:
        m_cameraKey = AccountData::getInstance()->getCameraKey();
        if (!m_isRunning && REMOTE_CONNECT == 0) {
            m_isRunning = true;
            m_checkUrlThread.start([this](const std::atomic<bool>& /*stop*/) { threadCheckUrl2(this); });
        }
        break;
    default:
        m_cameraKey = AccountData::getInstance()->getServerKey();
        m_isVideoRequested = true;
        break;
    }
    m_netCameraEvents = NetCameraEventsV3::getInstance();
    handPlaylistKeys();
    getRecordingStartTime();

    if (m_isPlayHistory) {
        initVideoRecordIntervalList(m_playTime / 1000);
        getArchiveByRecordList(m_playTime);
        return;
    }
    if (m_cameraInfo.type == 0) {
        startRealVideo();
    } else if (m_cameraInfo.type == 1 && !m_cameraInfo.isLive) {
        showOKCancelBoxVideo(
            text(kTextCameraOffTurnOn), "",
            [this](tess::Ref*, PopListView::ButtonType) {
                scheduleOnce([this](float) { videoOnOffButtonCallback(m_videoOnOffItem.get()); }, kSwitchOnDelay,
                             "videoOnOffButtonCallback");
            },
            [this](tess::Ref*, PopListView::ButtonType) { updateConnectText(text(kTextCameraConnectTimeout)); });
    } else if (m_cameraInfo.type == 1) {
        std::string serial = parameters["serial_number"].asString();
        if (serial.empty()) {
            serial = QelUtils::uitoa(m_cameraInfo.id, 0);
        }
        if (AccountData::getInstance()->getNorvaleHubDataBySerialNumber(serial).seen) {
            setLocalConnect(true);
        }
        showVideoloading("delayplaystart");
        startRealVideo();
    } else {
        showVideoloading("delayplaystart");
        scheduleOnce([this](float) { startRealVideo(); }, kDelayedStart, "startRealVideo");
    }
    if (!m_isCallMode) {
        m_playTime = GetCurMillSecond();
        initVideoRecordIntervalList(GetCurMillSecond() / 1000);
    }
}

void VideoPlayView::checkFirmware(const MYJson::Value& parameters) {
    const std::vector<std::string> pieces = QelUtils::split(parameters["serial_number"].asString(), "-");
    const std::string model = pieces.empty() ? std::string() : pieces.front();
    const std::string firmware = parameters["firmware"].asString();
    // Read through a const reference: a model the table lacks adds no member.
    const MYJson::Value& announced = Current_Firmware;
    const std::string message = cameraview::firmwareMessage(firmware, announced[model].asString());
    if (AccountData::getInstance()->checkCameraVersion(firmware, model) != cameraview::kFirmwareOfferAnswer) {
        return;
    }
    const strTag_Camera_Info camera = m_cameraInfo;
    // The page is held for the box's answer; the firmware page that
    // follows hears the camera's reply.
    showMessageBox4(
        message, "",
        [self = tess::RefPtr<VideoPlayView>(this), camera](tess::Ref*, PopListView::ButtonType) {
            const netlink::Request request =
                cameraview::cameraRequest(FRAME_CMD_CAMERA_COMMAND, kUpgradeFirmware, camera.addrId);
            if (!self->ask(request, [](const netlink::Reply&) {}, AskStyle::withoutOverlay())) {
                return; // the "Cannot connect" box
            }
            shell::ShellRegistry& pages = shell::registry();
            tess::Node* page = pages.updateFirmwarePage ? pages.updateFirmwarePage(WINSIZE, camera) : nullptr;
            LoadMiddlePart(page, "VideoPlayView", "Video", true);
        },
        text(kTextUpdateNow));
}
