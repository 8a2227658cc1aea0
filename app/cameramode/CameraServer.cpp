#include "app/cameramode/CameraServer.h"

#include "app/account/AccountData.h"
#include "app/cameramode/CameraController.h"
#include "engine/base/ByteOrder.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/StdoutLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t kStartCode[4] = {0x00, 0x00, 0x00, 0x01};
constexpr uint8_t kAudioSpecificConfig[2] = {0x0D, 0x88};
constexpr int kNalSps = 7;
constexpr int kNalPps = 8;
constexpr int kNalSei = 6;
constexpr int kNalIdr = 5;
constexpr int kFirstSharedSlot = 2;
constexpr int kLastSlot = CameraServer::kSlotCount - 1;
constexpr int kFirstPerClaimSlot = 3;

// The head's fixed part: offsets and values.
constexpr size_t kHeadVideoTag = 4;
constexpr size_t kHeadWidth = 8;
constexpr size_t kHeadHeight = 10;
constexpr size_t kHeadAudioTag = 12;
constexpr size_t kHeadChannels = 16;
constexpr size_t kHeadSampleRate = 17;
constexpr size_t kHeadTimeUnit = 21;
constexpr size_t kHeadVideoExtraLength = 23;
constexpr size_t kHeadAudioExtraLength = 25;
constexpr size_t kHeadIndexCount = 27;
constexpr uint8_t kHeadMagic[4] = {0xF1, 0x00, 0x02, 0x00};
constexpr uint32_t kH264Tag = 0x31637661; // "avc1" packed little-endian
constexpr uint32_t kAacTag = 0x6134706D;  // "mp4a" packed little-endian
constexpr uint32_t kAudioSampleRate = 8000;
constexpr uint16_t kTimeUnit = 1000;

int g_localBitrate = 0;
int g_remoteBitrate = 0;
CameraServer::BitrateControl g_localBitrateControl = nullptr;
CameraServer::BitrateControl g_remoteBitrateControl = nullptr;
CameraServer* g_instance = nullptr;
std::mutex g_instanceMutex;

int64_t nowMicros() {
    return tess::Clock::wallMicros();
}

int64_t nowMillis() {
    return tess::Clock::wallMicros() / 1000;
}

bool validSlot(int slot) {
    return slot >= 0 && slot < CameraServer::kSlotCount;
}

// Where a start code (two or three zero bytes, then 01) begins at or after
// from; the unit's length when there is none.
size_t findStartCode(const uint8_t* bytes, size_t length, size_t from) {
    int zeros = 0;
    for (size_t index = from; index < length; ++index) {
        if (bytes[index] == 0) {
            ++zeros;
            continue;
        }
        if (bytes[index] == 1 && zeros >= 2) {
            return index - static_cast<size_t>(std::min(zeros, 3));
        }
        zeros = 0;
    }
    return length;
}

void printParameterSet(const char* label, const std::vector<uint8_t>& set) {
    tess::logToStdout(label, static_cast<int>(set.size()));
    for (uint8_t byte : set) {
        tess::logToStdout("%02X ", byte);
    }
    tess::logToStdout("\n");
}

} // namespace

CameraClient::CameraClient(int slot, bool remote)
    : _ring(ringbuf_new(slot == 0 ? kSlot0Capacity : kSlotCapacity)), _slot(slot), _remote(remote) {
    if (_ring == nullptr) {
        tess::log("camera buffer of slot %d could not be allocated", slot);
    }
}

CameraClient::~CameraClient() {
    ringbuf_free(&_ring);
}

uint32_t CameraClient::nowSinceClaimMs() const {
    return static_cast<uint32_t>(nowMillis() - _claimStart);
}

void CameraClient::resetLocked() {
    if (_ring != nullptr) {
        ringbuf_reset(_ring);
    }
    _waitingForKeyFrame = true;
    _queuedVideo = 0;
}

void CameraClient::resetBuf() {
    std::lock_guard<std::mutex> lock(_lock);
    resetLocked();
}

void CameraClient::storeParameterSet(std::vector<uint8_t>* set, const uint8_t* bytes, size_t length) {
    set->assign(bytes, bytes + length);
}

bool CameraClient::append(uint8_t flags, const uint8_t* const parts[], const size_t lengths[],
                          size_t count) {
    PacketHeader header{};
    header.flags = flags;
    header.timestamp = _lastFeedTime;
    size_t payload = 0;
    for (size_t index = 0; index < count; ++index) {
        payload += lengths[index];
    }
    header.length = static_cast<uint32_t>(payload);
    ringbuf_memcpy_into(_ring, &header, sizeof(header));
    for (size_t index = 0; index < count; ++index) {
        if (lengths[index] > 0) {
            ringbuf_memcpy_into(_ring, parts[index], lengths[index]);
        }
    }
    return true;
}

bool CameraClient::hasRoomFor(size_t payload, size_t unitLength, bool key) {
    const size_t freeBytes = ringbuf_bytes_free(_ring);
    if (freeBytes < payload + sizeof(PacketHeader)) {
        tess::log("camera buffer PADDINGBUFFERSIZE not enough %lu", static_cast<unsigned long>(freeBytes));
        _waitingForKeyFrame = true;
        return false;
    }
    if (key && freeBytes < unitLength + sizeof(PacketHeader) + kKeyFrameReserve) {
        tess::log("camera buffer full %lu", static_cast<unsigned long>(freeBytes));
        _waitingForKeyFrame = true;
        return false;
    }
    return true;
}

bool CameraClient::videoFeed(const uint8_t* nal, size_t length) {
    std::lock_guard<std::mutex> lock(_lock);
    if (_userId == 0 || _ring == nullptr || length == 0) {
        return false;
    }
    _lastFeedTime = nowSinceClaimMs();
    const int type = nal[0] & 0x1F;
    if (type == kNalSps) {
        storeParameterSet(&_sps, nal, length);
        return true;
    }
    if (type == kNalPps) {
        storeParameterSet(&_pps, nal, length);
        return true;
    }
    if (type == kNalSei) {
        return true;
    }
    const bool key = type == kNalIdr;
    if (_waitingForKeyFrame && !key) {
        tess::log("camera buffer waiting for I-Frame %lu",
                  static_cast<unsigned long>(ringbuf_bytes_free(_ring)));
        return false;
    }
    _waitingForKeyFrame = false;
    const size_t payload = key ? length + _sps.size() + _pps.size() + 3 * sizeof(kStartCode)
                               : length + sizeof(kStartCode);
    if (!hasRoomFor(payload, length, key)) {
        return false;
    }
    if (key) {
        const uint8_t* parts[] = {kStartCode, _sps.data(), kStartCode, _pps.data(), kStartCode, nal};
        const size_t lengths[] = {4, _sps.size(), 4, _pps.size(), 4, length};
        append(kVideoKeyFrame, parts, lengths, 6);
    } else {
        const uint8_t* parts[] = {kStartCode, nal};
        const size_t lengths[] = {4, length};
        append(kVideoFrame, parts, lengths, 2);
    }
    ++_queuedVideo;
    return true;
}

bool CameraClient::videoFeed2(const uint8_t* unit, size_t length) {
    std::lock_guard<std::mutex> lock(_lock);
    if (_userId == 0 || _ring == nullptr || length == 0) {
        return false;
    }
    _lastFeedTime = nowSinceClaimMs();
    const bool key = length > 4 && unit[0] == 0 && (unit[4] == 0x67 || unit[4] == 0x27);
    if (key) {
        const size_t spsEnd = findStartCode(unit, length, 4);
        const size_t ppsStart = spsEnd + 4;
        const size_t ppsEnd = spsEnd < length ? findStartCode(unit, length, ppsStart) : length;
        if (spsEnd < length && ppsEnd < length && ppsStart <= ppsEnd) {
            storeParameterSet(&_sps, unit + 4, spsEnd - 4);
            storeParameterSet(&_pps, unit + ppsStart, ppsEnd - ppsStart);
            if (!_printedParameterSets) {
                _printedParameterSets = true;
                printParameterSet("SPS %d: ", _sps);
                printParameterSet("PPS size %d: ", _pps);
            }
        }
    }
    if (_waitingForKeyFrame && !key) {
        return false;
    }
    _waitingForKeyFrame = false;
    if (!hasRoomFor(length, length, key)) {
        return false;
    }
    const uint8_t* parts[] = {unit};
    const size_t lengths[] = {length};
    append(key ? kVideoKeyFrame : kVideoFrame, parts, lengths, 1);
    ++_queuedVideo;
    return true;
}

bool CameraClient::audioFeed(const uint8_t* frame, size_t length) {
    std::lock_guard<std::mutex> lock(_lock);
    if (_userId == 0 || _ring == nullptr || length == 0) {
        return false;
    }
    _lastFeedTime = nowSinceClaimMs();
    if (_waitingForKeyFrame) {
        return false;
    }
    if (ringbuf_bytes_free(_ring) < length + sizeof(PacketHeader)) {
        return false;
    }
    const uint8_t* parts[] = {frame};
    const size_t lengths[] = {length};
    append(kAudioFrame, parts, lengths, 1);
    return true;
}

int CameraClient::getPacketHead(uint8_t* out, size_t capacity) {
    std::lock_guard<std::mutex> lock(_lock);
    if (_sps.empty() || _pps.empty()) {
        return 0;
    }
    const size_t length = kHeadFixedBytes + _sps.size() + _pps.size() + 10;
    if (length > capacity) {
        tess::log("CameraServer: a stream head of %lu bytes does not fit %lu", static_cast<unsigned long>(length),
                  static_cast<unsigned long>(capacity));
        return kHeadTooLong;
    }
    std::memset(out, 0, kHeadFixedBytes);
    std::memcpy(out, kHeadMagic, sizeof(kHeadMagic));
    tess::bytes::storeU32BE(out + kHeadVideoTag, kH264Tag);
    AccountData* account = AccountData::getInstance();
    tess::bytes::storeU16BE(out + kHeadWidth, account->getCurWidth());
    tess::bytes::storeU16BE(out + kHeadHeight, account->getCurHeight());
    tess::bytes::storeU32BE(out + kHeadAudioTag, kAacTag);
    out[kHeadChannels] = 1;
    tess::bytes::storeU32BE(out + kHeadSampleRate, kAudioSampleRate);
    tess::bytes::storeU16BE(out + kHeadTimeUnit, kTimeUnit);
    tess::bytes::storeU16BE(out + kHeadVideoExtraLength, static_cast<uint16_t>(_sps.size() + _pps.size() + 8));
    tess::bytes::storeU16BE(out + kHeadAudioExtraLength, sizeof(kAudioSpecificConfig));
    tess::bytes::storeU16BE(out + kHeadIndexCount, 0);
    uint8_t* at = out + kHeadFixedBytes;
    for (const std::vector<uint8_t>* set : {&_sps, &_pps}) {
        std::memcpy(at, kStartCode, sizeof(kStartCode));
        at += sizeof(kStartCode);
        std::memcpy(at, set->data(), set->size());
        at += set->size();
    }
    std::memcpy(at, kAudioSpecificConfig, sizeof(kAudioSpecificConfig));
    return static_cast<int>(kHeadFixedBytes + _sps.size() + _pps.size() + 10);
}

int CameraClient::getVideoExtraData(uint8_t* out) {
    std::lock_guard<std::mutex> lock(_lock);
    if (_sps.empty() || _pps.empty()) {
        return 0;
    }
    uint8_t* at = out;
    for (const std::vector<uint8_t>* set : {&_sps, &_pps}) {
        std::memcpy(at, kStartCode, sizeof(kStartCode));
        at += sizeof(kStartCode);
        std::memcpy(at, set->data(), set->size());
        at += set->size();
    }
    return static_cast<int>(_sps.size() + _pps.size() + 8);
}

int CameraClient::getAudioExtraData(uint8_t* out) {
    std::memcpy(out, kAudioSpecificConfig, sizeof(kAudioSpecificConfig));
    return sizeof(kAudioSpecificConfig);
}

int CameraClient::getData(PacketHeader* header, uint8_t* out, size_t capacity, int userId,
                          int* bitrate) {
    *bitrate = -1;
    std::lock_guard<std::mutex> lock(_lock);
    if (userId != _userId || _ring == nullptr) {
        return -1;
    }
    if (ringbuf_is_empty(_ring)) {
        return 0;
    }
    PacketHeader record{};
    if (ringbuf_memcpy_from(&record, _ring, sizeof(record)) == nullptr ||
        record.length > ringbuf_bytes_used(_ring)) {
        resetLocked();
        return 0;
    }
    if (record.length > capacity) {
        // The reader cannot take it: the slot starts over at the next key frame.
        tess::log("camera buffer record of %lu bytes exceeds the reader's %lu, reset",
                  static_cast<unsigned long>(record.length), static_cast<unsigned long>(capacity));
        resetLocked();
        return 0;
    }
    ringbuf_memcpy_from(out, _ring, record.length);
    if (record.flags != kAudioFrame) {
        --_queuedVideo;
    }
    if (record.flags == kVideoKeyFrame &&
        static_cast<uint32_t>(_lastFeedTime - record.timestamp) > kMaxKeyFrameDelayMs) {
        tess::log("camera buffer max delay reached %lu, reset",
                  static_cast<unsigned long>(ringbuf_bytes_free(_ring)));
        resetLocked();
    }
    const int64_t now = nowMicros();
    if (_queuedVideo > kCongestedRecords) {
        if (_congestionStart == 0) {
            _congestionStart = now;
            _calmStart = 0;
            _windowBytes = 0;
        }
    } else if (_calmStart == 0) {
        _calmStart = now;
        _congestionStart = 0;
        _windowBytes = 0;
    }
    if (_congestionStart != 0) {
        _windowBytes += record.length;
    }
    record.timestamp = nowSinceClaimMs();
    *header = record;
    if (_congestionStart != 0 && now - _congestionStart > kCongestionWindowUs) {
        tess::log("reduce bitrate: %f kbps", static_cast<double>(_windowBytes) * 8 / 1024 / 3);
        int rate = static_cast<int>(_windowBytes * 8 / 3);
        _lastReduction = now;
        if (_remote) {
            *bitrate = std::min(rate, CameraServer::remoteBitrate());
        } else {
            rate = std::min(rate, CameraServer::localBitrate());
            if (CameraServer::localBitrateControl() != nullptr) {
                *bitrate = rate * 8 / 10;
            }
        }
        _congestionStart = 0;
        _calmStart = now;
        _windowBytes = 0;
    } else if (_remote && _lastReduction != 0 && now - _lastReduction > kReductionLifetimeUs) {
        _lastReduction = 0;
        *bitrate = 0;
    }
    return 1;
}

void CameraClient::endGetData() {
    std::lock_guard<std::mutex> lock(_lock);
    if (_slot != 1) {
        _sps.clear();
        _pps.clear();
    }
    _waitingForKeyFrame = true;
    _lastFeedTime = 0;
    _congestionStart = 0;
    _calmStart = 0;
    _windowBytes = 0;
    _userId = 0;
    _lastReduction = 0;
    _claimStart = 0;
    if (_ring != nullptr) {
        ringbuf_reset(_ring);
    }
    _queuedVideo = 0;
}

void CameraClient::setCurUserId(int userId) {
    std::lock_guard<std::mutex> lock(_lock);
    _userId = userId;
    _claimStart = nowMillis();
}

int CameraClient::getCurUserId() {
    std::lock_guard<std::mutex> lock(_lock);
    return _userId;
}

CameraServer* CameraServer::getInstance(int localBitrate, int remoteBitrate,
                                        BitrateControl localBitrateControl,
                                        BitrateControl remoteBitrateControl) {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (g_instance == nullptr) {
        g_localBitrate = localBitrate;
        g_remoteBitrate = remoteBitrate;
        g_localBitrateControl = localBitrateControl;
        g_remoteBitrateControl = remoteBitrateControl;
        g_instance = new CameraServer();
    }
    return g_instance;
}

void CameraServer::Destory() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

int CameraServer::localBitrate() {
    return g_localBitrate;
}

int CameraServer::remoteBitrate() {
    return g_remoteBitrate;
}

CameraServer::BitrateControl CameraServer::localBitrateControl() {
    return g_localBitrateControl;
}

CameraServer::~CameraServer() {
    std::lock_guard<std::mutex> lock(_lock);
    for (CameraClient*& client : _clients) {
        delete client;
        client = nullptr;
    }
}

int CameraServer::motionBufferStart() {
    std::lock_guard<std::mutex> lock(_lock);
    if (_clients[0] == nullptr) {
        _clients[0] = new CameraClient(0, true);
    }
    return 0;
}

int CameraServer::remoteServerConnect() {
    std::lock_guard<std::mutex> lock(_lock);
    if (_clients[1] == nullptr) {
        _clients[1] = new CameraClient(1, true);
    }
    return 1;
}

int CameraServer::SDCardOrGoogleConnect() {
    std::lock_guard<std::mutex> lock(_lock);
    if (_clients[2] == nullptr) {
        _clients[2] = new CameraClient(2, true);
    }
    return 2;
}

int CameraServer::localConnect(bool remote) {
    std::lock_guard<std::mutex> lock(_lock);
    for (int slot = kFirstPerClaimSlot; slot <= kLastSlot; ++slot) {
        if (_clients[slot] == nullptr) {
            _clients[slot] = new CameraClient(slot, remote);
            return slot;
        }
    }
    return -1;
}

void CameraServer::disconnect(int slot) {
    if (!validSlot(slot)) {
        return;
    }
    std::lock_guard<std::mutex> lock(_lock);
    delete _clients[slot];
    _clients[slot] = nullptr;
}

int CameraServer::claim(int slot) {
    if (_clients[slot] == nullptr) {
        return -1;
    }
    const int userId = _nextUserId++;
    _clients[slot]->setCurUserId(userId);
    return userId;
}

int CameraServer::startRemote0GetData() {
    std::lock_guard<std::mutex> lock(_lock);
    return claim(0);
}

void CameraServer::endRemote0GetData() {
    std::lock_guard<std::mutex> lock(_lock);
    if (_clients[0] != nullptr) {
        _clients[0]->endGetData();
    }
}

int CameraServer::startRemoteGetData() {
    std::lock_guard<std::mutex> lock(_lock);
    return claim(1);
}

int CameraServer::claimFreeSlot(int* slot) {
    for (int candidate = kFirstSharedSlot; candidate <= kLastSlot; ++candidate) {
        if (_clients[candidate] != nullptr && _clients[candidate]->getCurUserId() != 0) {
            continue;
        }
        if (_clients[candidate] == nullptr) {
            _clients[candidate] = new CameraClient(candidate, false);
        }
        if (slot != nullptr) {
            *slot = candidate;
        }
        return claim(candidate);
    }
    return -1;
}

int CameraServer::startGetData(int* slot) {
    std::lock_guard<std::mutex> lock(_lock);
    const int userId = claimFreeSlot(slot);
    if (userId != -1) {
        return userId;
    }
    if (slot != nullptr) {
        *slot = kLastSlot;
    }
    return claim(kLastSlot);
}

int CameraServer::startFreeGetData(int* slot) {
    std::lock_guard<std::mutex> lock(_lock);
    return claimFreeSlot(slot);
}

void CameraServer::endGetData(int slot, int userId) {
    if (!validSlot(slot)) {
        return;
    }
    std::lock_guard<std::mutex> lock(_lock);
    CameraClient* client = _clients[slot];
    if (client == nullptr || client->getCurUserId() != userId) {
        return;
    }
    if (slot <= kFirstSharedSlot) {
        client->endGetData();
    } else {
        delete client;
        _clients[slot] = nullptr;
    }
}

void CameraServer::restartAll() {
    std::lock_guard<std::mutex> lock(_lock);
    for (int slot = 0; slot <= kFirstSharedSlot; ++slot) {
        if (_clients[slot] != nullptr) {
            _clients[slot]->endGetData();
        }
    }
    for (int slot = kFirstPerClaimSlot; slot <= kLastSlot; ++slot) {
        delete _clients[slot];
        _clients[slot] = nullptr;
    }
}

int CameraServer::getPacketHead(int slot, int, uint8_t* out, size_t capacity) {
    if (!validSlot(slot) || out == nullptr) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(_lock);
    return _clients[slot] == nullptr ? -1 : _clients[slot]->getPacketHead(out, capacity);
}

int CameraServer::getVideoExtraData(int slot, int, uint8_t* out) {
    if (!validSlot(slot) || out == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(_lock);
    return _clients[slot] == nullptr ? 0 : _clients[slot]->getVideoExtraData(out);
}

int CameraServer::getData(int slot, int userId, PacketHeader* header, uint8_t* out, size_t capacity) {
    if (!validSlot(slot) || header == nullptr || out == nullptr) {
        return -1;
    }
    int bitrate = -1;
    bool remote = false;
    int result = -1;
    if (slot <= kFirstSharedSlot) {
        // These clients live as long as the server.
        CameraClient* client = nullptr;
        {
            std::lock_guard<std::mutex> lock(_lock);
            client = _clients[slot];
        }
        if (client == nullptr) {
            return -1;
        }
        remote = client->isRemote();
        result = client->getData(header, out, capacity, userId, &bitrate);
    } else {
        std::lock_guard<std::mutex> lock(_lock);
        CameraClient* client = _clients[slot];
        if (client == nullptr) {
            return -1;
        }
        remote = client->isRemote();
        result = client->getData(header, out, capacity, userId, &bitrate);
    }
    if (bitrate >= 0) {
        if (remote) {
            if (CameraController* controller = AccountData::getInstance()->getCameraController()) {
                controller->updateBitrate(bitrate);
            }
        } else if (g_localBitrateControl != nullptr) {
            g_localBitrateControl(bitrate);
        }
    }
    return result;
}

void CameraServer::videoFeed(const uint8_t* nal, unsigned long length, bool, bool) {
    if (nal == nullptr || length == 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(_lock);
    for (CameraClient* client : _clients) {
        if (client != nullptr) {
            (void)client->videoFeed(nal, length);
        }
    }
}

void CameraServer::videoFeed2(const uint8_t* unit, unsigned long length, bool, bool) {
    if (unit == nullptr || length == 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(_lock);
    for (CameraClient* client : _clients) {
        if (client != nullptr) {
            (void)client->videoFeed2(unit, length);
        }
    }
}

void CameraServer::audioFeed(const uint8_t* frame, unsigned long length) {
    if (frame == nullptr || length == 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(_lock);
    for (CameraClient* client : _clients) {
        if (client != nullptr) {
            (void)client->audioFeed(frame, length);
        }
    }
}
