// The encrypted packing every stream client shares: plaintext stream
// records are appended to a pending buffer, every whole 16-byte block is
// encrypted as one AES-CBC chain under the account's camera key and handed
// to the owner's send step, and at each restart point (before and after a
// key-frame record) the rest is flushed zero-padded and the chain starts
// again from the fixed initial vector the receiving sides also use.
//
//     StreamPacker packer([this](const std::string& cipher) { return sendVideoPackData(cipher); });
//     packer.init();                       // at every new connection
//     packer.resetIV();                    // before and after a key-frame record
//     if (!packer.pushVideoPackData(records)) { ...the stream ends... }
//
// The camera key is fetched afresh for every encryption, so a changed key
// takes effect at once. One thread (the client's stream thread) uses a
// packer; the send-failure flag beside it may be read from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// Block types around the cipher text of a stream.
enum StreamBlockType : uint8_t {
    PACKET_TYPE_HEADER = 1, // the plain stream header
    PACKET_TYPE_KEY = 2,    // one key-frame record under a freshly restarted chain
    PACKET_TYPE_DATA = 3,   // continuation cipher text of the packing
};

constexpr size_t kStreamCipherBlock = 16;
constexpr size_t kRelayBlockPrefix = 5; // type, camera id
constexpr size_t kPeerBlockPrefix = 9;  // type, camera id, length

// A relay block (payload of server command 84): type, camera id (32-bit
// big-endian), then the body.
std::string relayBlock(uint8_t type, uint32_t cameraId, const std::string& body);
// A peer block: type, camera id, the given length field (both 32-bit
// big-endian), then the body.
std::string peerBlock(uint8_t type, uint32_t cameraId, uint32_t lengthField, const std::string& body);

class StreamPacker {
public:
    // Takes cipher text (never empty from here); true when it was delivered or stored.
    using SendStep = std::function<bool(const std::string& cipher)>;
    explicit StreamPacker(SendStep send);

    // Empties the pending buffer and restarts the chain without sending.
    void init();
    // Flushes what is pending as one zero-padded send (its result ignored)
    // and restarts the chain.
    void resetIV();
    // Appends records and sends every whole block; false when the send step
    // refused (the bytes then stay pending, the chain has advanced).
    [[nodiscard]] bool pushVideoPackData(const std::string& data);

    // One whole unit (a key-frame record) enciphered zero-padded at the
    // current chain, for the caller to send itself; "" for an unusable key.
    std::string encryptUnit(const std::string& plain) { return encrypt(plain); }

    size_t pendingBytes() const { return m_packBuffer.size(); }

    // The fixed initial chaining vector of every stream chain: 16 zero bytes.
    static const unsigned char kInitialIv[kStreamCipherBlock];

private:
    std::string encrypt(const std::string& plain);

    SendStep m_send;
    std::string m_packBuffer;
    unsigned char m_iv[kStreamCipherBlock];
};

// The send-failure flag of the server-relay clients and its count of
// reports since it last changed. Set from the stream thread, read anywhere.
class SendFailure {
public:
    void setSendFailed(bool failed);
    bool getSendFailed() const { return m_sendFailed.load(); }
    uint32_t getSendFailedNum() const { return m_sendFailedNum.load(); }
    void clear();

private:
    std::atomic<bool> m_sendFailed{false};
    std::atomic<uint32_t> m_sendFailedNum{0};
};
