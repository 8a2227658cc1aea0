#include "app/recordings/NetCameraFileOtherClient.h"

#include "app/account/AccountData.h"
#include "app/common/Crypto.h"
#include "app/common/QelUtils.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/Session.h"
#include "app/recordings/ClipLayout.h"
#include "app/recordings/RecordingHooks.h"
#include "app/recordings/StorageFrames.h"
#include "engine/base/ByteOrder.h"
#include "engine/base/Log.h"

#include <cinttypes>
#include <cstring>

namespace sf = storageframes;

namespace {

constexpr size_t kRecordHeader = 9;
constexpr size_t kRecordLengthOffset = 5; // big-endian, after the flags and the time

} // namespace

NetCameraFileOtherClient::NetCameraFileOtherClient(const std::string& host, const std::string& path,
                                                   uint32_t srcAddrId, const std::string& serverKey,
                                                   const std::string& cameraKey, int offset, int code, bool isp2p)
    : NetCameraFileV3(host, path, srcAddrId, serverKey, cameraKey, offset, code), m_isp2p(isp2p) {
    tess::log("NetCameraFileOtherClient():%" PRId64, nowSeconds());
}

NetCameraFileOtherClient::~NetCameraFileOtherClient() {
    // The give-up job holds a plain pointer: it does not outlive us (the
    // subscriptions end with their tokens).
    AccountData::getInstance()->removeSchedule(scheduleName());
}

std::string NetCameraFileOtherClient::scheduleName() const {
    char self[32];
    std::snprintf(self, sizeof self, "#%p", static_cast<const void*>(this));
    return m_strFileName + self;
}

void NetCameraFileOtherClient::listen() {
    if (m_replies.size() != 0) {
        return;
    }
    qel::EventCustonListenerManager& bus = netlink::session().bus();
    for (const uint8_t cmd : {sf::kCommand, sf::kReplyCommand2}) {
        m_replies.add(
            bus.subscribe(cmd, sf::kTypeReply, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); }));
    }
}

void NetCameraFileOtherClient::unlisten() { m_replies.clear(); }

MYJson::Value NetCameraFileOtherClient::request(int command) const {
    MYJson::Value value;
    value["command"] = command;
    value["fileName"] = m_strFileName;
    return value;
}

void NetCameraFileOtherClient::send(const MYJson::Value& value) {
    sf::sendFrame(sf::kCommand, sf::kTypeRequest, QelUtils::getFastString(value), sf::kCryptoAccountKey, m_port);
}

void NetCameraFileOtherClient::start(int offset, int code, Callback callback) {
    KeepAlive hold(this);
    m_bRunning = true;
    m_OFFSET = offset;
    m_fastSec = code;
    m_lastActiveTime = nowSeconds();
    m_status = CameraFile_Started;
    m_callback = std::move(callback);
    m_listPacketData.clear();
    netlink::session().openVideoConnect();
    if (code != kPictureCode) {
        startGetData();
        return;
    }
    if (!m_strResult.empty()) {
        m_status = CameraFile_Complete;
        handOver(m_strResult);
        stop();
        return;
    }
    if (m_strFileName.empty() || m_port == 0) {
        stop();
        return;
    }
    sendStart(sf::kRequestPicture);
    AccountData* account = AccountData::getInstance();
    account->removeSchedule(scheduleName());
    account->pushSchedule(
        scheduleName(),
        [this] {
            m_bRunning = false;
            m_status = CameraFile_Stopped;
            unlisten();
        },
        kPictureGiveUpSeconds);
}

void NetCameraFileOtherClient::startGetData() {
    if (m_strFileName.empty() || m_port == 0 || m_status != CameraFile_Started) {
        return;
    }
    sendStart(sf::kRequestStart);
}

void NetCameraFileOtherClient::sendStart(int command) {
    listen();
    resetIV();
    m_status = CameraFile_Reading;
    MYJson::Value value = request(command);
    value["offset"] = static_cast<MYJson::UInt>(m_OFFSET);
    value["fastSec"] = m_fastSec;
    value["isp2p"] = m_isp2p;
    send(value);
}

void NetCameraFileOtherClient::stop() {
    if (!m_bRunning) {
        return;
    }
    tess::log("NetCameraFileOtherClient::stop :%s  m_OFFSET:%d  m_fastSec:%d", m_strFileName.c_str(), m_OFFSET,
              m_fastSec);
    m_listPacketData.clear();
    m_bRunning = false;
    m_status = CameraFile_Stopped;
    unlisten();
    if (m_fastSec == kPictureCode) {
        AccountData::getInstance()->removeSchedule(scheduleName());
    } else {
        endGetData();
    }
}

void NetCameraFileOtherClient::endGetData() {
    if (m_strFileName.empty() || m_port == 0) {
        return;
    }
    tess::log("NetCameraFileOtherClient::endGetData :%s  m_OFFSET:%d  m_fastSec:%d", m_strFileName.c_str(),
              m_OFFSET, m_fastSec);
    m_status = CameraFile_Stopped;
    MYJson::Value value = request(sf::kRequestStop);
    value["isp2p"] = m_isp2p;
    send(value);
}

std::string NetCameraFileOtherClient::getPacket() {
    if (m_listPacketData.empty()) {
        return std::string();
    }
    std::string front = std::move(m_listPacketData.front());
    m_listPacketData.pop_front();
    return front;
}

void NetCameraFileOtherClient::onServerFrameEvent(const netlink::Reply& reply) {
    if ((reply.cmd != sf::kCommand && reply.cmd != sf::kReplyCommand2) || reply.type != sf::kTypeReply ||
        m_status != CameraFile_Reading) {
        return;
    }
    if (reply.source == sf::kServerAddress && m_bRunning) {
        m_status = CameraFile_Stopped;
        return;
    }
    KeepAlive hold(this);
    MYJson::Value json;
    std::string data;
    if (!sf::parseReply(reply.payload, json, data)) {
        m_status = CameraFile_Stopped;
        return;
    }
    if (json["fileName"].asString() != m_strFileName) {
        return;
    }
    const int command = json["command"].asInt();
    const int64_t now = nowSeconds();
    if (now - m_lastActiveTime > 1) {
        m_lastActiveTime = now;
        MYJson::Value keepAlive = request(sf::kRequestKeepAlive);
        keepAlive["isp2p"] = m_isp2p;
        send(keepAlive);
        if (command == sf::kReplyData && !m_bHeaderOK) {
            MYJson::Value header = request(sf::kRequestHeader);
            header["isp2p"] = m_isp2p;
            send(header);
        }
    }
    switch (command) {
    case sf::kReplyData:
        tess::log("ACKPACK_STATUS iCurNUMber:%d", json["iCurNUMber"].asInt());
        pushVideoPacket(data, json["iskey"].asBool());
        if (json["playend"].asInt() == 1) {
            m_status = CameraFile_Complete;
        }
        break;
    case sf::kReplyHeader:
        if (resHeader(data)) {
            m_bHeaderOK = true;
        } else {
            stop();
        }
        break;
    case sf::kReplyStop:
        stop();
        break;
    case sf::kReplyEnd:
        if (m_fastSec != kPictureCode) {
            if (!json["bGetMotion"].asBool() &&
                json["errorinfo"].asString().find("FrameList error") != std::string::npos) {
                playlistNotices().setSDPlayNoFile(true);
            }
        } else {
            handOver(std::string());
        }
        break;
    case sf::kReplyPicture:
        if (m_fastSec == kPictureCode) {
            pushVideoPacket(data, json["iskey"].asBool());
            m_strResult = getPacket();
            handOver(m_strResult);
            stop();
        }
        break;
    default:
        break;
    }
}

void NetCameraFileOtherClient::resetIV() {
    if (m_strPackData.size() > 16) {
        tess::log("NetCameraFileOtherClient::resetIV drops %zu bytes", m_strPackData.size());
    }
    // Both buffers start the new run empty.
    m_strPackData.clear();
    m_strCipherData.clear();
    std::memset(m_IV, 0, sizeof m_IV);
}

void NetCameraFileOtherClient::pushVideoPacket(const std::string& data, bool isKey) {
    if (isKey) {
        resetIV();
        m_listPacketData.push_back(DecodeCBCAES(m_strCameraKey, data, m_IV));
        tess::log("NetCameraFileOtherClient::pushVideoPacket key OK : %lu",
                  static_cast<unsigned long>(m_listPacketData.size()));
        resetIV();
        return;
    }
    m_strCipherData += data;
    const size_t whole = m_strCipherData.size() / cliplayout::kCipherBlock * cliplayout::kCipherBlock;
    if (whole == 0) {
        return;
    }
    m_strPackData += DecodeCBCAES(m_strCameraKey, m_strCipherData.substr(0, whole), m_IV);
    m_strCipherData.erase(0, whole);
    while (m_strPackData.size() > kRecordHeader) {
        const uint8_t flags = static_cast<uint8_t>(m_strPackData[0]);
        const uint64_t length = tess::bytes::loadU32BE(m_strPackData.data() + kRecordLengthOffset);
        if ((flags & cliplayout::kRecordMark) == 0 || m_strPackData.size() < kRecordHeader + length) {
            break;
        }
        const size_t take = kRecordHeader + static_cast<size_t>(length);
        m_listPacketData.push_back(m_strPackData.substr(0, take));
        m_strPackData.erase(0, take);
    }
}

bool NetCameraFileOtherClient::resHeader(const std::string& data) {
    tess::log("%s", QelUtils::aToHexString(data).c_str());
    unsigned char iv[16] = {};
    const std::string sealed = data.size() > cliplayout::kPlainLeadSize ? data.substr(cliplayout::kPlainLeadSize) : "";
    const std::string head = data.substr(0, std::min(data.size(), cliplayout::kPlainLeadSize)) +
                             DecodeCBCAES(m_strServerKey, sealed, iv);
    tess::log("%s", QelUtils::aToHexString(head).c_str());
    if (head.size() < kVideoHeaderSize) {
        return false;
    }
    const t_VideoHeader header = cliplayout::headerFromWire(reinterpret_cast<const unsigned char*>(head.data()));
    if (header.time_base == 0) {
        return false;
    }
    m_videoHeader = header;
    const size_t video = header.video_extra_size;
    const size_t audio = header.audio_extra_size;
    if (head.size() < kVideoHeaderSize + video + audio) {
        return false;
    }
    m_strVideoExtradata = head.substr(kVideoHeaderSize, video);
    m_strAudioExtradata = head.substr(kVideoHeaderSize + video, audio);
    tess::log("video_extradata[%lu]:>>>%s<<<\n", static_cast<unsigned long>(video),
              QelUtils::aToHexString(m_strVideoExtradata).c_str());
    tess::log("audio_extradata[%lu]:>>>%s<<<\n", static_cast<unsigned long>(audio),
              QelUtils::aToHexString(m_strAudioExtradata).c_str());
    return true;
}
