// The camera view's server frames: the dispatch of every frame the bus
// hands it, and the frames of the live road and of the camera's state
// (stream control replies and pushes, relay records, camera edit and
// parameters, talk and SD-card replies).
#include "app/cameraview/VideoPlayView.h"

#include "app/common/QelUtils.h"
#include "engine/base/ByteOrder.h"
#include "app/i18n/Language.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/SelectItem.h"
#include "engine/base/Log.h"
#include "engine/ui/UIText.h"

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
constexpr int kTextCameraConnectTimeout = 388;
constexpr int kTextCameraOffline = 379;

} // namespace

void VideoPlayView::onServerFrameEvent(EventCustonServerFrame* frame) {
    if (frame == nullptr) {
        return;
    }
    const uint8_t command = frame->getCmd();
    const uint8_t type = frame->getType();
    if (command == FRAME_CMD_CAMERA_COMMAND && type == FRAME_CMD_RES) {
        onDeviceCommandReply(QelUtils::getJsonFromString(frame->getPayload()));
    } else if (command == FRAME_CMD_CAMERA_EDIT && type == FRAME_CMD_RES) {
        onCameraEditReply(QelUtils::getJsonFromString(frame->getPayload()));
    } else if (command == FRAME_CMD_PLAYER_SOUND && type == FRAME_CMD_RES) {
        onTalkReply(QelUtils::getJsonFromString(frame->getPayload()));
    } else if (command == FRAME_CMD_PLAY_REQUEST && type == FRAME_CMD_RES) {
        onStreamControlReply(QelUtils::getJsonFromString(frame->getPayload()));
    } else if (command == FRAME_CMD_PLAY_REQUEST && type == FRAME_CMD_REQ) {
        onStreamSignal(QelUtils::getJsonFromString(frame->getPayload()));
    } else if (command == FRAME_CMD_VIDEO_DATA) {
        onRelayRecord(frame->getPayload(), frame->getSeq());
    } else if (command == FRAME_CMD_ARCHIVE && type == FRAME_CMD_RES) {
        onArchiveReply(frame->getPayload());
    } else if (command == FRAME_CMD_EVENT_GET_LIST) {
        onEventReply(frame->getPayload());
    } else if (command == kCameraParametersPush) {
        onCameraParameters(frame->getPayload());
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

void VideoPlayView::onCameraEditReply(const MYJson::Value& reply) {
    HideLoading();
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

void VideoPlayView::giveUpStream() {
    stopVideo1();
    hideVideoloading("loading");
    hideVideoloading("delayplaystart");
    updateConnectText(Language::GetShowStringByKey(kTextCameraConnectTimeout));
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

void VideoPlayView::onCameraParameters(const std::string& payload) {
    HideLoading();
    const MYJson::Value push = QelUtils::getJsonFromString(payload);
    if (push["id"].asUInt() != m_cameraInfo.id) {
        return;
    }
    m_cameraInfo.parameters = push["parameters"].asString();
    m_cameraInfo.json = QelUtils::getFastString(push);
    const bool live = QelUtils::getJsonFromString(m_cameraInfo.parameters)["is_live"].asInt() == 1;
    m_cameraInfo.isLive = live;
    setOnOffItemSelect(live);
}
