// The camera view's construction, destruction, the queue and extradata
// clears, and the two sends of its own unit: the activity report and the
// talk frame.
#include "app/cameraview/VideoPlayView.h"

#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/common/SGTime.h"
#include "app/lan/LinuxTcpClient.h"
#include "app/net/DeviceFrames.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/net/ServerFrame.h"
#include "app/recordings/NetCameraEventsV3.h"
#include "engine/base/CreateAutoreleased.h"
#include "app/widgets/SelectItem.h"
#include "app/widgets/SelectTimeView.h"
#include "app/widgets/SliderLayout.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <cstdlib>

namespace {

// Command 14 carries the camera and user activity reports.
constexpr uint8_t kActivityReportCommand = FRAME_CMD_NEWS_ANSWER;

} // namespace

uint32_t VideoPlayView::lastSeqNum = 0;

std::string histyPayload(unsigned int cameraId, const std::string& activity, int userId,
                         std::optional<int64_t> timeMs) {
    MYJson::Value info(MYJson::objectValue);
    info["user_id"] = userId;
    info["camera_id"] = cameraId;
    if (timeMs) {
        info["time"] = static_cast<long long>(*timeMs);
    }

    MYJson::Value cameraRecord(MYJson::objectValue);
    cameraRecord["camera_id"] = cameraId;
    cameraRecord["camera_activity"] = activity;
    cameraRecord["info"] = info;

    MYJson::Value userRecord(MYJson::objectValue);
    userRecord["user_id"] = userId;
    userRecord["user_activity"] = activity;
    userRecord["info"] = info;

    MYJson::Value reports(MYJson::arrayValue);
    reports.append(cameraRecord);
    reports.append(userRecord);
    return QelUtils::getFastString(reports);
}

void sendHisty(unsigned int cameraId, std::string activity, std::optional<int64_t> timeMs) {
    const std::string payload = histyPayload(cameraId, activity, AccountData::getInstance()->getUserId(), timeMs);
    (void)netlink::session().sendFrame(kActivityReportCommand, FRAME_CMD_REQ, payload, kCryptoAES,
                                       netlink::kServerAddress);
}

VideoPlayView* VideoPlayView::createLayout(tess::Size size, strTag_Camera_Info cameraInfo, bool history,
                                           long long startTime, bool callMode) {
    return tess::autoreleaseIfInitialised(new (std::nothrow) VideoPlayView(), [&](VideoPlayView* view) {
        return view->init(size, cameraInfo, history, startTime, callMode);
    });
}

VideoPlayView::VideoPlayView() {
    m_curVideoRecordData.cameraId = 0;
    m_curInterval.motionState = 0;
    m_firstOfflineEvent.isOffline = false;
    m_firstOfflineEvent.unixTimeStamp = 0;
}

VideoPlayView::~VideoPlayView() {
    m_videoRecordIntervalList.clear();
    delete m_sgTime;
    m_sgTime = nullptr;
    clearSpeedArchive();
    clearRecordArchive();
    m_isTalking = false;
    m_isVideoRequested = false;
    stopTalkAudio(); // a talk the page was left in without its exit


    m_checkUrlThread.join();
    delete m_tcpClient;
    m_tcpClient = nullptr;
}

void VideoPlayView::clearSpeedArchive() { clearRecordArchive(); }

void VideoPlayView::clearRecordArchive() {
    // A step of the user's (drag, next, back) replaces the wait for the
    // last file's play-out.
    m_listPlayOutLeft = 0.0f;
    m_isHistoryUnfetched = false;
    m_isHistoryRemoved = false;
    if (m_netCameraEvents != nullptr) {
        m_netCameraEvents->stop();
    }
}

void VideoPlayView::sendTalkFrame(uint8_t marker, const std::string& packet) {
    std::string payload(1, static_cast<char>(marker));
    payload += packet;
    (void)netlink::session().sendFrame(FRAME_CMD_PLAYER_SOUND, FRAME_CMD_REQ, payload, netlink::deviceFrameCrypto(),
                                       m_cameraInfo.addrId);
}
