#include "app/recordings/LocalStorageServer.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/net/ConnectState.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/Session.h"
#include "app/recordings/ClipLayout.h"
#include "app/recordings/StorageFrames.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <fstream>
#include <iterator>

namespace sf = storageframes;

struct LocalStorageServer::Clip {
    std::string bytes;
    t_VideoHeader header{};
    bool usable = false; // the head deciphered with 1 to 70 seconds and an increasing index
    uint64_t dataSize() const { return bytes.size() > kHeaderBytes ? bytes.size() - kHeaderBytes : 0; }
    std::string data(uint64_t at, uint64_t n) const {
        return bytes.substr(static_cast<size_t>(kHeaderBytes + at), static_cast<size_t>(n));
    }
    // The second's whole key-frame record lies in the file; a start of 0
    // after second 0 marks a missing second.
    bool servable(size_t s) const {
        const uint64_t start = cliplayout::secondOffset(header, s);
        return s < cliplayout::kSecondSlots && (s == 0 || start != 0) &&
               start + cliplayout::keySize(header, s) <= dataSize();
    }
};

namespace {

// The longest reply a stream of this name sends must fit the length byte.
bool nameFits(const std::string& fileName) {
    MYJson::Value longest;
    longest["fileName"] = fileName;
    longest["command"] = sf::kReplyData;
    longest["iskey"] = false;
    longest["length"] = static_cast<MYJson::UInt>(0xFFFFFFFFu);
    longest["playend"] = 1;
    return QelUtils::getFastString(longest).size() <= sf::kMaxJsonBytes;
}

bool sendReply(const MYJson::Value& json, const std::string& binary, uint32_t peerId) {
    const std::string payload = sf::buildReply(json, binary);
    return !payload.empty() && sf::sendFrame(sf::kCommand, sf::kTypeReply, payload, sf::kCryptoNone, peerId);
}

// Every servable second's key-frame record starts at or after the end of
// the one before.
bool indexIncreases(const LocalStorageServer::Clip& clip);

} // namespace

bool LocalStorageServer::fromSignedInLink(const netlink::Reply& request) {
    return netlink::session().isLoginSuccess() && SRCADDRID.load() != 0 && request.destination == SRCADDRID.load();
}

LocalStorageServer::LocalStorageServer(AcceptTest acceptTest) : accept(std::move(acceptTest)) {
    startSendData();
    requests = netlink::session().bus().subscribe(
        sf::kCommand, sf::kTypeRequest, [this](const netlink::Reply& request) { onServerFrameEvent(request); });
}

LocalStorageServer::~LocalStorageServer() {
    stopSendData();
    for (SEND_STORAGE_FRAME* record : sendList) {
        delete record;
    }
    sendList.clear();
}

void LocalStorageServer::refuse(const std::string& fileName, unsigned peerId) {
    MYJson::Value json;
    json["fileName"] = nameFits(fileName) ? fileName : std::string();
    json["command"] = sf::kReplyEnd;
    sendReply(json, std::string(), peerId);
}

bool LocalStorageServer::sendHeader(const SEND_STORAGE_FRAME& record) {
    MYJson::Value json;
    json["fileName"] = record.fileName;
    json["command"] = sf::kReplyHeader;
    json["length"] = static_cast<MYJson::UInt>(kHeaderBytes);
    return sendReply(json, record.header, record.peerId);
}

void LocalStorageServer::onServerFrameEvent(const netlink::Reply& request) {
    if (request.cmd != sf::kCommand || request.type != sf::kTypeRequest || !(accept && accept(request))) {
        return;
    }
    const MYJson::Value& json = request.json;
    if (!json.isObject()) {
        return;
    }
    const uint32_t peer = request.source;
    const std::string fileName = json["fileName"].asString();
    switch (json["command"].asInt()) {
    case sf::kRequestStop:
        stopSendFrame(fileName, peer);
        break;
    case sf::kRequestStart: {
        const int fastSec = json["fastSec"].asInt();
        const unsigned offset = json["offset"].asUInt();
        const bool isp2p = json["isp2p"].asBool();
        if (fastSec <= 0 && checkIsHaveFile(peer)) {
            refuse(fileName, peer);
            break;
        }
        SEND_STORAGE_FRAME* record = fastSec <= 0 ? initSendFrameList(nullptr, offset, fileName, peer, fastSec, isp2p)
                                                  : initSpeedFrameList(offset, fileName, peer, fastSec, isp2p);
        if (record->frameCount < 1) {
            refuse(fileName, peer);
            delete record;
        } else {
            pushSendFrame(record);
        }
        break;
    }
    case sf::kRequestHeader:
        resetTime(fileName, peer);
        [[fallthrough]];
    case sf::kRequestHeaderAgain: {
        SEND_STORAGE_FRAME* record = find(fileName, peer);
        if (record == nullptr) {
            refuse(fileName, peer);
        } else {
            sendHeader(*record);
        }
        break;
    }
    case sf::kRequestKeepAlive:
        resetTime(fileName, peer);
        break;
    default:
        break;
    }
}

bool LocalStorageServer::openClip(SEND_STORAGE_FRAME& record, Clip& clip) {
    if (!cliplayout::isPlainFileName(record.fileName) || !nameFits(record.fileName)) {
        return false;
    }
    const std::string path = tess::FileUtils::getInstance()->getWritablePath() + "storage/" + record.fileName;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    clip.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    record.header = clip.bytes.substr(0, kHeaderBytes);
    record.header.resize(kHeaderBytes, '\0');
    if (record.isP2P || !sendHeader(record)) {
        return false;
    }
    cliplayout::ClipHead head;
    const cliplayout::HeadResult result =
        cliplayout::readClipHead(record.header, AccountData::getInstance()->getServerKey(), head);
    if (result != cliplayout::HeadResult::Ok && result != cliplayout::HeadResult::ShortExtradata) {
        return true; // the head went out; no frames follow
    }
    clip.header = head.header;
    clip.usable = clip.header.length >= 1 && clip.header.length <= cliplayout::kMaxLength && indexIncreases(clip);
    return true;
}

namespace {

bool indexIncreases(const LocalStorageServer::Clip& clip) {
    uint64_t end = 0;
    for (size_t s = 0; s <= cliplayout::lastWalkedSecond(clip.header) && s < clip.header.length; ++s) {
        if (!clip.servable(s)) {
            continue;
        }
        const uint64_t start = cliplayout::secondOffset(clip.header, s);
        if (start < end) {
            return false;
        }
        end = start + cliplayout::keySize(clip.header, s);
    }
    return true;
}

// The bytes from..to of the data area as 29 equal pieces and the rest.
void queuePieces(SEND_STORAGE_FRAME& record, const LocalStorageServer::Clip& clip, uint64_t from, uint64_t to) {
    const uint64_t gap = to - from;
    const uint64_t piece = gap / LocalStorageServer::kGapPieces;
    for (int i = 0; i < LocalStorageServer::kGapPieces; ++i) {
        const uint64_t n = i + 1 < LocalStorageServer::kGapPieces ? piece : gap - piece * (LocalStorageServer::kGapPieces - 1);
        record.frameList.push_back({false, clip.data(from, n)});
        from += n;
        ++record.frameCount;
    }
}

} // namespace

SEND_STORAGE_FRAME* LocalStorageServer::initSendFrameList(SEND_STORAGE_FRAME* record, unsigned offset,
                                                          const std::string& fileName, unsigned peerId, int,
                                                          bool isp2p) {
    if (record == nullptr) {
        record = new SEND_STORAGE_FRAME();
    }
    record->fileName = fileName;
    record->peerId = peerId;
    record->isP2P = isp2p;
    record->isSpeed = false;
    Clip clip;
    if (!openClip(*record, clip) || !clip.usable) {
        return record;
    }
    uint64_t queuedEnd = 0;
    const size_t last = std::min<size_t>(clip.header.length, cliplayout::kSecondSlots);
    for (size_t s = offset; s < last; ++s) {
        if (!clip.servable(s)) {
            continue;
        }
        const uint64_t start = cliplayout::secondOffset(clip.header, s);
        if (queuedEnd != 0) {
            queuePieces(*record, clip, queuedEnd, start);
        }
        const uint64_t length = cliplayout::keySize(clip.header, s);
        record->frameList.push_back({true, clip.data(start, length)});
        ++record->frameCount;
        queuedEnd = start + length;
    }
    // The last second's records after its key frame go too.
    if (queuedEnd != 0 && clip.dataSize() > queuedEnd) {
        queuePieces(*record, clip, queuedEnd, clip.dataSize());
    }
    return record;
}

SEND_STORAGE_FRAME* LocalStorageServer::initSpeedFrameList(unsigned offset, const std::string& fileName,
                                                           unsigned peerId, int fastSec, bool isp2p) {
    auto* record = new SEND_STORAGE_FRAME();
    record->fileName = fileName;
    record->peerId = peerId;
    record->isP2P = isp2p;
    record->isSpeed = true;
    Clip clip;
    if (!openClip(*record, clip) || !clip.usable || fastSec <= 0) {
        return record;
    }
    const size_t last = std::min<size_t>(clip.header.length, cliplayout::kSecondSlots);
    for (size_t s = offset; s < last; s += static_cast<size_t>(fastSec)) {
        if (clip.servable(s)) {
            record->frameList.push_back(
                {true, clip.data(cliplayout::secondOffset(clip.header, s), cliplayout::keySize(clip.header, s))});
            ++record->frameCount;
        }
    }
    return record;
}

void LocalStorageServer::pushSendFrame(SEND_STORAGE_FRAME* record) {
    if (record != nullptr) {
        sendList.push_back(record);
    }
}

bool LocalStorageServer::checkIsHaveFile(unsigned peerId) {
    int own = 0;
    for (const SEND_STORAGE_FRAME* record : sendList) {
        if (record->isSpeed) {
            continue;
        }
        if (record->peerId != peerId || record->frameCount > kBusyFrames) {
            return true;
        }
        ++own;
    }
    return own >= 2;
}

SEND_STORAGE_FRAME* LocalStorageServer::find(const std::string& fileName, unsigned peerId) {
    for (SEND_STORAGE_FRAME* record : sendList) {
        if (record->fileName == fileName && record->peerId == peerId) {
            return record;
        }
    }
    return nullptr;
}

bool LocalStorageServer::checkIsHaveFrame(const std::string& fileName, unsigned peerId) {
    return find(fileName, peerId) != nullptr;
}

void LocalStorageServer::resetTime(const std::string& fileName, unsigned peerId) {
    if (SEND_STORAGE_FRAME* record = find(fileName, peerId)) {
        record->idleTime = 0.0f;
    }
}

void LocalStorageServer::stopSendFrame(const std::string& fileName, unsigned peerId) {
    for (auto at = sendList.begin(); at != sendList.end(); ++at) {
        if ((*at)->fileName == fileName && (*at)->peerId == peerId) {
            delete *at;
            sendList.erase(at);
            return;
        }
    }
}

void LocalStorageServer::update(float dt) {
    if (!isSendData) {
        return;
    }
    for (auto at = sendList.begin(); at != sendList.end();) {
        SEND_STORAGE_FRAME* record = *at;
        record->idleTime += dt;
        record->paceTime += dt;
        if (!record->frameList.empty() && record->idleTime < kIdleSeconds) {
            if (!record->isSpeed) {
                if (record->paceTime <= kPaceSeconds) {
                    ++at;
                    continue;
                }
                record->paceTime = 0.0f;
            }
            const FRAME_PACKET& front = record->frameList.front();
            MYJson::Value json;
            json["fileName"] = record->fileName;
            json["command"] = sf::kReplyData;
            json["iskey"] = front.isKey;
            json["length"] = static_cast<MYJson::UInt>(front.data.size());
            if (record->frameList.size() == 1) {
                json["playend"] = 1;
            }
            record->frameCount -= 1;
            const bool sent = !record->isP2P && sendReply(json, front.data, record->peerId);
            if (sent) {
                record->frameList.pop_front();
                ++at;
            } else {
                delete record;
                at = sendList.erase(at);
            }
            continue;
        }
        if (record->idleTime >= kIdleSeconds) {
            MYJson::Value json;
            json["fileName"] = record->fileName;
            json["command"] = sf::kReplyEnd;
            sendReply(json, std::string(), record->peerId);
        }
        delete record;
        at = sendList.erase(at);
    }
}
