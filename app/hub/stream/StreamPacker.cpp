#include "app/hub/stream/StreamPacker.h"

#include "app/account/AccountData.h"
#include "app/common/Crypto.h"
#include "app/common/QelUtils.h"

#include <cstring>
#include <utility>

const unsigned char StreamPacker::kInitialIv[kStreamCipherBlock] = {};

std::string relayBlock(uint8_t type, uint32_t cameraId, const std::string& body) {
    std::string block(1, static_cast<char>(type));
    block.reserve(kRelayBlockPrefix + body.size());
    block += QelUtils::uint32ToNetworkString(cameraId);
    block += body;
    return block;
}

std::string peerBlock(uint8_t type, uint32_t cameraId, uint32_t lengthField, const std::string& body) {
    std::string block(1, static_cast<char>(type));
    block.reserve(kPeerBlockPrefix + body.size());
    block += QelUtils::uint32ToNetworkString(cameraId);
    block += QelUtils::uint32ToNetworkString(lengthField);
    block += body;
    return block;
}

StreamPacker::StreamPacker(SendStep send) : m_send(std::move(send)) { init(); }

void StreamPacker::init() {
    m_packBuffer.clear();
    std::memcpy(m_iv, kInitialIv, sizeof(m_iv));
}

std::string StreamPacker::encrypt(const std::string& plain) {
    return EncodeCBCAES(AccountData::getInstance()->getCameraKey(), plain, m_iv);
}

void StreamPacker::resetIV() {
    if (!m_packBuffer.empty()) {
        const std::string cipher = encrypt(m_packBuffer);
        if (!cipher.empty()) {
            (void)m_send(cipher);
        }
        m_packBuffer.clear();
    }
    std::memcpy(m_iv, kInitialIv, sizeof(m_iv));
}

bool StreamPacker::pushVideoPackData(const std::string& data) {
    m_packBuffer += data;
    const size_t whole = m_packBuffer.size() / kStreamCipherBlock * kStreamCipherBlock;
    if (whole == 0) {
        return true;
    }
    const std::string cipher = encrypt(m_packBuffer.substr(0, whole));
    // Every send step refuses empty cipher text (an unusable key).
    if (cipher.empty() || !m_send(cipher)) {
        return false;
    }
    m_packBuffer.erase(0, whole);
    return true;
}

void SendFailure::setSendFailed(bool failed) {
    if (failed != m_sendFailed.load()) {
        m_sendFailed.store(failed);
        m_sendFailedNum.store(0);
    }
    if (m_sendFailed.load()) {
        m_sendFailedNum.fetch_add(1);
    }
}

void SendFailure::clear() {
    m_sendFailed.store(false);
    m_sendFailedNum.store(0);
}
