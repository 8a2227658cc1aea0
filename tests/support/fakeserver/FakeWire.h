// The fake back end's own reading of the server frame, kept apart from the
// client's so that each side checks the other: its own byte packing, its
// own checksum, and OpenSSL called directly for the RSA and AES bodies.
//
// Frame: FF, crypto byte (FF RSA / FE AES / FD plain), u32 BE body length,
// body, then one byte 0xFF ^ (all bytes after the start byte). Body in the
// clear: u32 sequence, u32 source, u32 destination, u8 command, u8 type,
// u32 payload length, payload. A lone FE between frames is a keep-alive.
#pragma once

#include "app/net/FrameCommands.h"

#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fakeserver {

// The byte the server writes between frames to keep an idle connection up.
constexpr char kKeepAliveByte = '\xFE';

struct WireFrame {
    uint8_t crypto = kCryptoNone;
    uint32_t seq = 0;
    uint32_t src = 0;
    uint32_t dst = 0xFFFFFFFF;
    uint8_t cmd = 0;
    uint8_t type = 0;
    std::string payload;
};

// The server's RSA-1024 key pair, made fresh for every back end.
class ServerKey {
public:
    ServerKey();
    ~ServerKey();
    ServerKey(const ServerKey&) = delete;
    ServerKey& operator=(const ServerKey&) = delete;
    const std::string& publicPem() const { return pem; }
    // Raw RSA decryption of 128-byte blocks; "" on any fault.
    std::string openBlocks(const std::string& body) const;

private:
    void* key = nullptr; // EVP_PKEY
    std::string pem;
};

std::string aesCbcZeroIv(const std::string& key, const std::string& data, bool encrypt);

// AES-CBC without padding over whole 16-byte blocks (a partial last block is
// left out), with a 16-, 24- or 32-byte key; the vector carries the chain
// on: it holds the last cipher block afterwards. "" for another key length.
std::string aesCbcBlocks(const std::string& key, std::string& iv, const std::string& data, bool encrypt);
// AES-256-CBC from a zero vector with PKCS#7 padding (the protected copy of
// the account key); "" for a key that is not 32 bytes.
std::string aes256CbcPadded(const std::string& key, const std::string& data);
// The md5 of the bytes as 32 lower-case hex digits.
std::string md5Hex(const std::string& bytes);
std::string toHex(const std::string& bytes);
std::string fromHex(const std::string& hex);

// Encodes a frame; RSA frames are never sent by the server side.
std::string encode(const WireFrame& frame, const std::string& aesKey);

// Pulls frames out of a stream buffer. Each call consumes what it can.
class WireReader {
public:
    enum class Fault { None, Garbage, Checksum, Crypto, Length, Undecodable };
    void append(const std::string& bytes) { buffer += bytes; }
    // Next whole frame, true; false when more bytes are needed or on a fault
    // (see lastFault; the buffer is then dropped).
    bool next(WireFrame& out, const ServerKey& key, const std::string& aesKey);
    Fault lastFault = Fault::None;
    size_t keepAlives = 0;

private:
    std::string buffer;
};

// JSON as the servers write it (compact, no line feed), and read back; an
// unreadable text reads as a null value. A text holding a UTF-16 half's own
// three bytes (ED A0..BF xx, as an account script may hold a cut name) is
// written with the half's \u escape alone, as a service that cuts names by
// UTF-16 units writes it.
std::string compactJson(const Json::Value& value);
Json::Value parseJson(const std::string& text);

} // namespace fakeserver
