/*
 * Turns frames into bytes and bytes back into frames, with the ciphers, hex and JSON helpers that
 * both directions and their callers need. encode lays out the clear body, encrypts it if asked and
 * closes it with a checksum. WireReader::next goes the other way: it waits for a whole frame,
 * checks it, takes it out of the buffer and only then decrypts and splits it. The cipher helpers
 * answer a failure with an empty string, which next notices because a body is never shorter than
 * its fixed head.
 */
#include "tests/support/fakeserver/FakeWire.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <memory>
#include <sstream>

namespace fakeserver {

namespace {

// Most significant byte first: 0x01020304 goes out as 01 02 03 04.
void put32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        s += static_cast<char>((v >> shift) & 0xFF);
    }
}

// The caller must have checked that four bytes lie at `at`. The cast to unsigned char matters: a
// signed byte such as 0x80 would otherwise extend its sign over the bytes already read.
uint32_t get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) {
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    }
    return v;
}

// The longest body accepted, 4194304 bytes. Without a bound a damaged length would leave the
// reader waiting for bytes that never come.
constexpr uint32_t kLimit = 4u << 20;

} // namespace

// If the key cannot be made, key stays null and pem empty, and openBlocks then returns "" for
// everything.
ServerKey::ServerKey() {
    EVP_PKEY* made = EVP_RSA_gen(1024);
    key = made;
    BIO* bio = BIO_new(BIO_s_mem());
    if (made != nullptr && bio != nullptr && PEM_write_bio_PUBKEY(bio, made) == 1) {
        char* text = nullptr;
        // The text still belongs to the BIO, so it is copied into pem before the BIO is freed.
        const long length = BIO_get_mem_data(bio, &text);
        pem.assign(text, static_cast<size_t>(length));
    }
    BIO_free(bio);
}

ServerKey::~ServerKey() {
    EVP_PKEY_free(static_cast<EVP_PKEY*>(key));
}

// Each block is decrypted on its own and the results joined, so the output is as long as the
// input. No padding is looked for or removed: filler stays in the result, and the reader goes by
// the payload length inside.
std::string ServerKey::openBlocks(const std::string& body) const {
    if (key == nullptr || body.empty() || body.size() % 128 != 0) {
        return "";
    }
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new(static_cast<EVP_PKEY*>(key), nullptr), EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) != 1) {
        return "";
    }
    std::string plain;
    for (size_t at = 0; at < body.size(); at += 128) {
        unsigned char out[128];
        size_t outLength = sizeof out;
        if (EVP_PKEY_decrypt(ctx.get(), out, &outLength,
                             reinterpret_cast<const unsigned char*>(body.data() + at), 128) != 1) {
            return "";
        }
        // Raw RSA drops leading zeros of a short result; put them back.
        plain.append(128 - outLength, '\0');
        plain.append(reinterpret_cast<char*>(out), outLength);
    }
    return plain;
}

// AES-128-CBC with OpenSSL's default PKCS#7 padding. Encrypting 18 bytes gives 32; decrypting
// fails with "" when the length is no multiple of 16 or the padding does not fit, as mostly
// happens with a wrong key.
std::string aesCbcZeroIv(const std::string& key, const std::string& data, bool encrypt) {
    if (key.size() != 16) {
        return "";
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                       EVP_CIPHER_CTX_free);
    const unsigned char iv[16] = {};
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                                  reinterpret_cast<const unsigned char*>(key.data()), iv,
                                  encrypt ? 1 : 0) != 1) {
        return "";
    }
    // Room for the data and the padding block; the true length is known only after the final call
    // and set below.
    std::string out(data.size() + 32, '\0');
    int written = 0;
    int tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(&out[0]);
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), o + written, &tail) != 1) {
        return "";
    }
    out.resize(static_cast<size_t>(written + tail));
    return out;
}

// On failure, or with less than one whole block, iv stays as it was, so the chain is not moved on
// by a call that produced nothing.
std::string aesCbcBlocks(const std::string& key, std::string& iv, const std::string& data, bool encrypt) {
    const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_cbc()
                               : key.size() == 24 ? EVP_aes_192_cbc()
                               : key.size() == 32 ? EVP_aes_256_cbc()
                                                  : nullptr;
    if (cipher == nullptr || iv.size() != 16) {
        return "";
    }
    // Of 40 bytes 32 are worked on; the caller has to keep the last 8 and pass them again with
    // what follows.
    const size_t whole = data.size() / 16 * 16;
    if (whole == 0) {
        return "";
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                       EVP_CIPHER_CTX_free);
    std::string out(whole + 16, '\0');
    int written = 0;
    // Padding is switched off before the update: with it on, decryption would hold back the last
    // block for a final call, and none is made here.
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                          reinterpret_cast<const unsigned char*>(iv.data()), encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(&out[0]), &written,
                         reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(whole)) != 1) {
        return "";
    }
    out.resize(static_cast<size_t>(written));
    // The next block chains on cipher text, which is the output when encrypting but the input when
    // decrypting. For 32 bytes this takes bytes 16 to 31.
    iv = (encrypt ? out : data.substr(0, whole)).substr(whole - 16, 16);
    return out;
}

// Padding is added even to whole blocks, so 32 bytes of data come out as 48.
std::string aes256CbcPadded(const std::string& key, const std::string& data) {
    if (key.size() != 32) {
        return "";
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                       EVP_CIPHER_CTX_free);
    const unsigned char iv[16] = {};
    std::string out(data.size() + 32, '\0');
    int written = 0;
    int tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(&out[0]);
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()), iv) != 1 ||
        EVP_EncryptUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(data.data()),
                          static_cast<int>(data.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), o + written, &tail) != 1) {
        return "";
    }
    out.resize(static_cast<size_t>(written + tail));
    return out;
}

std::string md5Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        return "";
    }
    return toHex(std::string(reinterpret_cast<char*>(digest), length));
}

std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Read as unsigned char, since a negative char would index before the digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Takes either case. One bad digit in a pair gives "" for the whole text; an odd last digit is
// ignored, so "0a1" gives the single byte 0A.
std::string fromHex(const std::string& hex) {
    auto value = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = value(hex[i]);
        const int low = value(hex[i + 1]);
        if (high < 0 || low < 0) {
            return "";
        }
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

std::string encode(const WireFrame& frame, const std::string& aesKey) {
    std::string inner;
    put32(inner, frame.seq);
    put32(inner, frame.src);
    put32(inner, frame.dst);
    inner += static_cast<char>(frame.cmd);
    inner += static_cast<char>(frame.type);
    put32(inner, static_cast<uint32_t>(frame.payload.size()));
    inner += frame.payload;
    // The length written below is that of the body as sent: an empty payload makes 18 bytes in the
    // clear but 32 under AES, and so a frame of 6 + 32 + 1 = 39 bytes.
    std::string body = frame.crypto == kCryptoAES ? aesCbcZeroIv(aesKey, inner, true) : inner;
    // Any type but AES goes out in the clear, so it is labelled so too, whatever the frame asked
    // for.
    const uint8_t crypto = frame.crypto == kCryptoAES ? kCryptoAES : kCryptoNone;
    std::string out;
    out += '\xFF';
    out += static_cast<char>(crypto);
    put32(out, static_cast<uint32_t>(body.size()));
    out += body;
    // The start byte is part of the sum, which gives the 0xFF the checksum begins from.
    unsigned char sum = 0;
    for (char c : out) {
        sum ^= static_cast<unsigned char>(c);
    }
    out += static_cast<char>(sum);
    return out;
}

// After false, lastFault tells the cases apart: None means append more and call again. Call it
// until it returns false, as one append may bring several frames. On a fault found late, out may
// already be partly filled.
bool WireReader::next(WireFrame& out, const ServerKey& key, const std::string& aesKey) {
    lastFault = Fault::None;
    size_t at = 0;
    while (at < buffer.size() && buffer[at] == kKeepAliveByte) {
        ++at;
        ++keepAlives;
    }
    buffer.erase(0, at);
    // Once the framing is in doubt there is no telling where the next frame starts, so everything
    // buffered goes.
    auto fail = [&](Fault fault) {
        lastFault = fault;
        buffer.clear();
        return false;
    };
    if (buffer.empty()) {
        return false;
    }
    if (static_cast<unsigned char>(buffer[0]) != 0xFF) {
        return fail(Fault::Garbage);
    }
    if (buffer.size() < 6) {
        return false;
    }
    const auto crypto = static_cast<unsigned char>(buffer[1]);
    if (crypto < kCryptoNone) {
        return fail(Fault::Crypto);
    }
    const uint32_t length = get32(buffer, 2);
    if (length > kLimit) {
        return fail(Fault::Length);
    }
    // Six bytes of head, the body and the checksum. Nothing is consumed until all are there, so a
    // frame split over several reads is simply looked at again.
    if (buffer.size() < 7 + static_cast<size_t>(length)) {
        return false;
    }
    unsigned char sum = 0;
    for (size_t i = 0; i < 6 + length; ++i) {
        sum ^= static_cast<unsigned char>(buffer[i]);
    }
    if (sum != static_cast<unsigned char>(buffer[6 + length])) {
        return fail(Fault::Checksum);
    }
    std::string body = buffer.substr(6, length);
    // Taken out before decoding: the frame's bounds are known to be right, so a body that cannot
    // be read costs that frame alone and those behind it stay.
    buffer.erase(0, 7 + static_cast<size_t>(length));
    if (crypto == kCryptoRSA) {
        body = key.openBlocks(body);
    } else if (crypto == kCryptoAES) {
        body = aesCbcZeroIv(aesKey, body, false);
    }
    // The fixed head is 4 + 4 + 4 + 1 + 1 + 4 = 18 bytes. A failed decryption, being empty, ends
    // here as well.
    if (body.size() < 18) {
        lastFault = Fault::Undecodable;
        return false;
    }
    out.crypto = crypto;
    out.seq = get32(body, 0);
    out.src = get32(body, 4);
    out.dst = get32(body, 8);
    out.cmd = static_cast<unsigned char>(body[12]);
    out.type = static_cast<unsigned char>(body[13]);
    const uint32_t payloadLength = get32(body, 14);
    // The body may be longer than the payload needs, as with RSA, whose blocks are filled up: in
    // one block of 128 a payload of 50 leaves 60 bytes that are ignored. The subtraction cannot
    // wrap after the check above.
    if (payloadLength > body.size() - 18) {
        lastFault = Fault::Undecodable;
        return false;
    }
    out.payload = body.substr(18, payloadLength);
    return true;
}

namespace {

// The three bytes at `at` encode one UTF-16 surrogate (U+D800..U+DFFF).
bool encodesSurrogate(const std::string& text, size_t at) {
    // The second byte decides: ED 9F BF is still the ordinary U+D7FF, ED A0 80 is U+D800.
    return at + 2 < text.size() && static_cast<unsigned char>(text[at]) == 0xED &&
           (static_cast<unsigned char>(text[at + 1]) & 0xE0) == 0xA0 &&
           (static_cast<unsigned char>(text[at + 2]) & 0xC0) == 0x80;
}

bool holdsEncodedSurrogate(const std::string& text) {
    for (size_t at = 0; at < text.size(); ++at) {
        if (encodesSurrogate(text, at)) {
            return true;
        }
    }
    return false;
}

// Goes through member names as well as values, at every depth.
bool treeHoldsEncodedSurrogate(const Json::Value& value) {
    if (value.isString()) {
        return holdsEncodedSurrogate(value.asString());
    }
    if (value.isObject()) {
        for (const std::string& name : value.getMemberNames()) {
            if (holdsEncodedSurrogate(name) || treeHoldsEncodedSurrogate(value[name])) {
                return true;
            }
        }
    } else if (value.isArray()) {
        for (const Json::Value& element : value) {
            if (treeHoldsEncodedSurrogate(element)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

std::string compactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    std::string text = Json::writeString(builder, value);
    if (text.find("\\ufffd") == std::string::npos || !treeHoldsEncodedSurrogate(value)) {
        return text;
    }
    // A name cut between the halves of a UTF-16 pair (an account script
    // holds the half's own three bytes): written as the half's escape
    // alone, as a service that counts names in UTF-16 units writes it.
    builder["emitUTF8"] = true;
    const std::string raw = Json::writeString(builder, value);
    text.clear();
    for (size_t at = 0; at < raw.size(); ++at) {
        // Everything else is copied as it stands, so in such a text other non-ASCII characters
        // stay raw UTF-8 instead of being escaped.
        if (!encodesSurrogate(raw, at)) {
            text += raw[at];
            continue;
        }
        const unsigned unit = 0xD000u | ((static_cast<unsigned char>(raw[at + 1]) & 0x3Fu) << 6) |
                              (static_cast<unsigned char>(raw[at + 2]) & 0x3Fu);
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", unit);
        text += escape;
        // The loop's own step passes the third byte.
        at += 2;
    }
    return text;
}

Json::Value parseJson(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::istringstream in(text);
    std::string errors;
    return Json::parseFromStream(builder, in, &value, &errors) ? value : Json::Value();
}

} // namespace fakeserver
