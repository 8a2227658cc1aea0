// The camera view's server frames: which command goes to which handler,
// and the frames of the live road and of the camera's state
// (stream control replies and pushes, relay records, camera edit and
// parameters, talk and SD-card replies).
#include "app/cameraview/VideoPlayView.h"

#include "app/account/CameraParameters.h"
#include "app/common/QelUtils.h"
#include "engine/base/ByteOrder.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "engine/base/RefPtr.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/SelectItem.h"
#include "engine/base/Log.h"
#include "engine/ui/UIText.h"

namespace params = account::parameters;

namespace {

// The camera parameters push has no name among the link's commands.
constexpr uint8_t kCameraParametersPush = 39;

// Relay record kinds (byte 0 of a command-84 payload) and their offsets.
constexpr uint8_t PACKET_TYPE_HEADER = 1;
constexpr uint8_t PACKET_TYPE_KEY = 2;
constexpr uint8_t PACKET_TYPE_DATA = 3;
constexpr size_t kRelayCameraIdOffset = 1;
constexpr size_t kRelayPrefixSize = 5;    // kind and camera id
constexpr size_t kRelayKeyRecordOffset = 9; // kind, camera id, time

constexpr int kStatusOk = 1;
constexpr int kDeviceOldestFile = 10;

} // namespace

void VideoPlayView::hearServerFrames() {
    m_serverFrames.clear();
    using Handler = void (*)(VideoPlayView& view, const netlink::Reply& reply);
    struct Route {
        uint8_t cmd;
        int type; // kAnyType: every type
        Handler handle;
    };
    constexpr int kAnyType = -1;
    // The SD-card query (88) and the camera switch (34) are asked
    // (readCameraOptions, videoOnOffButtonCallback): their answers come
    // through the ask. Talk (80) and stream control (83) answers are read
    // as they come: one goes out per talk packet and per keep-alive, and
    // the link also reports a refused video sign-in as a stream control
    // answer. The recording lists (82) and events (66) are matched by
    // their "tag", and the window list asks again for what stays
    // unanswered.
    static const Route kRoutes[] = {
        {FRAME_CMD_PLAYER_SOUND, FRAME_CMD_RES,
         [](VideoPlayView& view, const netlink::Reply& reply) { view.onTalkReply(reply.json); }},
        {FRAME_CMD_PLAY_REQUEST, FRAME_CMD_RES,
         [](VideoPlayView& view, const netlink::Reply& reply) { view.onStreamControlReply(reply.json); }},
        {FRAME_CMD_PLAY_REQUEST, FRAME_CMD_REQ,
         [](VideoPlayView& view, const netlink::Reply& reply) { view.onStreamSignal(reply.json); }},
        {FRAME_CMD_VIDEO_DATA, kAnyType,
         [](VideoPlayView& view, const netlink::Reply& reply) { view.onRelayRecord(reply.payload, reply.sequence); }},
        {FRAME_CMD_ARCHIVE, FRAME_CMD_RES,
         [](VideoPlayView& view, const netlink::Reply& reply) { view.onArchiveReply(reply.json, reply.payload); }},
        {FRAME_CMD_EVENT_GET_LIST, kAnyType,
         [](VideoPlayView& view, const netlink::Reply& reply) { view.onEventReply(reply.json); }},
        {kCameraParametersPush, kAnyType,
         [](VideoPlayView& view, const netlink::Reply& reply) { view.onCameraParameters(reply.json); }},
        {FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES,
         [](VideoPlayView& view, const netlink::Reply& reply) { view.onSignInAnswer(reply); }},
    };
    qel::EventCustonListenerManager& bus = netlink::session().bus();
    for (const Route& route : kRoutes) {
        // The page is held for the call: a handler may take it off the stage.
        netlink::ReplyHandler handler = [this, handle = route.handle](const netlink::Reply& reply) {
            const tess::RefPtr<VideoPlayView> hold(this);
            handle(*this, reply);
        };
        m_serverFrames.add(route.type == kAnyType
                               ? bus.subscribe(route.cmd, std::move(handler))
                               : bus.subscribe(route.cmd, static_cast<uint8_t>(route.type), std::move(handler)));
    }
}

void VideoPlayView::onDeviceCommandReply(const MYJson::Value& reply) {
    const bool answered = reply["command"].asInt() == kDeviceOldestFile;
    if (answered || reply["status"].asInt() != kStatusOk) {
        // The card query's overlay waits for this answer, a refusal included.
        HideLoading();
    }
    if (reply["status"].asInt() != kStatusOk || !answered) {
        return;
    }
    if (reply["exist"].asBool()) {
        m_sdFirstFileTime = static_cast<int64_t>(reply["firstFileStartTime"].asUInt64());
        return;
    }
    m_sdFirstFileTime = 0;
    m_isNoSdCard = true;
    if (m_noSdCardText != nullptr) {
        m_noSdCardText->setVisible(true);
    }
}

// The switch's ask takes its busy overlay down before this runs.
void VideoPlayView::onCameraEditReply(const MYJson::Value& reply) {
    if (reply["status"].asInt() != kStatusOk) {
        setOnOffItemSelect(m_cameraInfo.isLive); // the camera stays as it was
        updateConnectText(Language::GetShowStringByKey(kTextCameraConnectTimeout));
        showMessage(Language::GetShowStringByKey(kTextCameraOffline), "");
        return;
    }
    m_cameraInfo.isLive = m_videoOnOffItem != nullptr && m_videoOnOffItem->getSelStatus();
    if (!m_isPlayHistory && !m_isSpeedPlay && m_isRealTime && !m_isVideoStarted && m_cameraInfo.isLive) {
        startRealVideo();
    }
}

void VideoPlayView::onTalkReply(const MYJson::Value& reply) {
    if (reply["status"].asInt() != kStatusOk && !m_isCallMode && m_isTalking) {
        microphoneButtonCallback(nullptr);
    }
}

void VideoPlayView::onStreamControlReply(const MYJson::Value& reply) {
    const int command = reply["command"].asInt();
    if (reply["status"].asInt() == kStatusOk) {
        if (command == kRelayStreamKeepAlive) {
            m_streamFailures.keepAliveAccepted();
        }
        return;
    }
    // While a relay start is pending its own ten-second check decides.
    if (!getIsRealTime() || m_isServicePlay) {
        return;
    }
    const unsigned code = reply["code"].asUInt();
    switch (m_streamFailures.refused(command, code)) {
    case cameraview::StreamFailures::Answer::Ignore:
        return;
    case cameraview::StreamFailures::Answer::GiveUp:
        tess::log("VideoPlayView: the relay refused the stream (command %d, code %u): giving up", command, code);
        giveUpStream();
        return;
    case cameraview::StreamFailures::Answer::AskAgain:
        tess::log("VideoPlayView: the relay refused the stream (command %d, code %u): asking again", command, code);
        startRealVideo();
        return;
    }
}

void VideoPlayView::onStreamSignal(const MYJson::Value& push) {
    if (push["signal"].asInt() != 0 && getIsRealTime() && !m_isServicePlay) {
        startRealVideo();
    }
}

void VideoPlayView::onRelayRecord(const std::string& payload, uint32_t sequence) {
    if (payload.size() <= kRelayPrefixSize) {
        return;
    }
    const uint8_t kind = static_cast<uint8_t>(payload[0]);
    uint32_t cameraId = 0;
    if (!tess::bytes::readU32BE(payload, kRelayCameraIdOffset, &cameraId) || cameraId != m_cameraInfo.id) {
        return;
    }
    if (kind == PACKET_TYPE_KEY || kind == PACKET_TYPE_DATA) {
        if (lastSeqNum != 0 && sequence - lastSeqNum > 1) {
            tess::log("----sequenceId:%d  lastSeqNum:%d-----", static_cast<int>(sequence),
                      static_cast<int>(lastSeqNum));
        }
        lastSeqNum = sequence;
        if (kind == PACKET_TYPE_KEY) {
            pushVideoPacket(payload.size() > kRelayKeyRecordOffset ? payload.substr(kRelayKeyRecordOffset) : "",
                            true);
        } else {
            pushVideoPacket(payload.substr(kRelayPrefixSize), false);
        }
    }
    if (getIsRealTime()) {
        if (!m_isVideoStarted && kind == PACKET_TYPE_HEADER) {
            // A header that does not hold what it states starts nothing.
            if (!takeStreamHeader(payload.substr(kRelayPrefixSize))) {
                return;
            }
            m_isLocalWaiting = false;
            m_localWaitTime = 0;
            m_fileStartTime = 0;
            m_filePtsTime = 0;
            m_filePlayedTime = 0;
            tess::log("%s", QelUtils::aToHexString(m_liveFeed.videoExtradata()).c_str());
            tess::log("%s", QelUtils::aToHexString(m_liveFeed.audioExtradata()).c_str());
            hideVideoloading("delayplaystart");
            hideVideoloading("loading");
            startVideo1();
            netlink::linkSession().setCameraView(this);
        }
        return;
    }
    if (m_isServicePlay) {
        sendRelayCommand(kRelayStreamStop);
        m_isServicePlay = false;
    }
}

void VideoPlayView::onCameraParameters(const MYJson::Value& push) {
    HideLoading();
    if (push["id"].asUInt() != m_cameraInfo.id) {
        return;
    }
    m_cameraInfo.parameters = push["parameters"].asString();
    m_cameraInfo.json = QelUtils::getFastString(push);
    const bool live = params::isLive(QelUtils::getJsonFromWire(m_cameraInfo.parameters));
    m_cameraInfo.isLive = live;
    setOnOffItemSelect(live);
}
