#include "app/common/Crypto.h"

#include "app/common/LinuxLock.h"
#include "engine/base/Log.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int rsaBlockBytes = 128; // the modulus of a 1024-bit key
constexpr size_t aesBlockBytes = 16;
// EVP takes int lengths: feed long inputs in whole-block pieces below that.
constexpr size_t aesPieceBytes = size_t(1) << 30;

// Serialises every RSA block operation process-wide.
LinuxLock RSA_Lock;

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Key texts are never encrypted; refuse instead of asking on a terminal.
int noPassphrase(char*, int, int, void*) {
    return -1;
}

enum class KeyKind { publicKey, privateKey };

// The first "PUBLIC KEY" (SubjectPublicKeyInfo) block of the PEM text. The
// library's general reader would also take the PKCS#1 "RSA PUBLIC KEY" form,
// which the servers never send.
EVP_PKEY* readSubjectPublicKeyInfo(BIO* memory) {
    for (;;) {
        char* name = nullptr;
        char* header = nullptr;
        unsigned char* data = nullptr;
        long length = 0;
        if (PEM_read_bio(memory, &name, &header, &data, &length) != 1) {
            return nullptr;
        }
        EVP_PKEY* key = nullptr;
        const bool wanted = std::strcmp(name, PEM_STRING_PUBLIC) == 0;
        if (wanted) {
            const unsigned char* cursor = data;
            key = d2i_PUBKEY(nullptr, &cursor, length);
        }
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(data);
        if (wanted) {
            return key;
        }
    }
}

// The RSA key in the PEM text, or null (silently) when it does not parse.
Pkey readKey(const std::string& text, KeyKind kind) {
    if (text.empty()) {
        return nullptr;
    }
    BIO* memory = BIO_new_mem_buf(text.c_str(), -1);
    if (memory == nullptr) {
        return nullptr;
    }
    EVP_PKEY* key = kind == KeyKind::publicKey
                        ? readSubjectPublicKeyInfo(memory)
                        : PEM_read_bio_PrivateKey(memory, nullptr, noPassphrase, nullptr);
    BIO_free_all(memory);
    Pkey owned(key);
    if (owned != nullptr && EVP_PKEY_get_base_id(owned.get()) != EVP_PKEY_RSA) {
        owned.reset();
    }
    // A failed parse leaves errors that must not show up in a later report.
    ERR_clear_error();
    return owned;
}

void reportRsaFailure(KeyKind kind, const char* fallback) {
    char text[130] = {0};
    unsigned long error = ERR_get_error();
    if (error != 0) {
        ERR_error_string_n(error, text, sizeof text);
    } else {
        std::snprintf(text, sizeof text, "%s", fallback);
    }
    ERR_clear_error();
    tess::log(kind == KeyKind::publicKey ? "Error encrypting message: %s"
                                         : "Error decrypting message: %s",
              text);
}

// One raw RSA operation (no padding) on length bytes; appends the 128-byte
// result to out, or reports and returns false.
bool rsaBlock(EVP_PKEY* key, KeyKind kind, const unsigned char* block, int length,
              std::string& out) {
    AutoLinuxLock guard(&RSA_Lock);
    ERR_clear_error();
    if (EVP_PKEY_get_size(key) != rsaBlockBytes) {
        reportRsaFailure(kind, "the key is not an RSA key of 1024 bits");
        return false;
    }
    std::unique_ptr<EVP_PKEY_CTX, PkeyContextFree> context(EVP_PKEY_CTX_new(key, nullptr));
    if (context == nullptr) {
        reportRsaFailure(kind, "no key context");
        return false;
    }
    const bool encrypting = kind == KeyKind::publicKey;
    int ready = encrypting ? EVP_PKEY_encrypt_init(context.get())
                           : EVP_PKEY_decrypt_init(context.get());
    if (ready <= 0 || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_NO_PADDING) <= 0) {
        reportRsaFailure(kind, "the key refuses raw RSA");
        return false;
    }
    unsigned char result[rsaBlockBytes + 1];
    size_t resultLength = rsaBlockBytes;
    int done = encrypting ? EVP_PKEY_encrypt(context.get(), result, &resultLength, block,
                                             static_cast<size_t>(length))
                          : EVP_PKEY_decrypt(context.get(), result, &resultLength, block,
                                             static_cast<size_t>(length));
    if (done <= 0) {
        reportRsaFailure(kind, "the block does not fit the key");
        return false;
    }
    out.append(reinterpret_cast<const char*>(result), resultLength);
    return true;
}

std::string rsaBlockWithKeyText(const std::string& keyText, KeyKind kind,
                                const unsigned char* block, int length) {
    if (keyText.empty() || block == nullptr) {
        return "";
    }
    TESS_CHECK(length > 0, "an RSA block needs a positive length", "");
    Pkey key = readKey(keyText, kind);
    if (key == nullptr) {
        return "";
    }
    std::string out;
    rsaBlock(key.get(), kind, block, length, out);
    return out;
}

// The data cut into pieces of length bytes, each zero-filled to a 128-byte
// block and put through the key. Any failed block fails the whole result:
// a result missing a block would pass for good data.
std::string rsaData(const std::string& keyText, KeyKind kind, const std::string& data,
                    int length) {
    if (data.empty()) {
        return "";
    }
    TESS_CHECK(length >= 1 && length <= rsaBlockBytes, "RSA data needs a block length of 1 to 128",
               "");
    if (kind == KeyKind::privateKey && data.size() % static_cast<size_t>(length) != 0) {
        tess::log("Error decrypting message: %s", "the data is not a whole number of blocks");
        return "";
    }
    Pkey key = readKey(keyText, kind);
    if (key == nullptr) {
        return "";
    }
    std::string out;
    out.reserve((data.size() / static_cast<size_t>(length) + 1) * rsaBlockBytes);
    for (size_t at = 0; at < data.size(); at += static_cast<size_t>(length)) {
        unsigned char block[rsaBlockBytes] = {0};
        size_t piece = std::min(data.size() - at, static_cast<size_t>(length));
        std::memcpy(block, data.data() + at, piece);
        if (!rsaBlock(key.get(), kind, block, rsaBlockBytes, out)) {
            return "";
        }
    }
    return out;
}

// The CBC cipher for the key's length, or null for any other length.
const EVP_CIPHER* cbcCipherFor(size_t keyLength) {
    // Fetched once: a fetch per packet would cost more than the cipher.
    struct Ciphers {
        EVP_CIPHER* aes128 = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
        EVP_CIPHER* aes192 = EVP_CIPHER_fetch(nullptr, "AES-192-CBC", nullptr);
        EVP_CIPHER* aes256 = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    };
    static const Ciphers ciphers;
    switch (keyLength) {
    case 16: return ciphers.aes128;
    case 24: return ciphers.aes192;
    case 32: return ciphers.aes256;
    default: return nullptr;
    }
}

// CBC over whole blocks (length a multiple of 16) from the given vector;
// false when the library fails.
bool cbc(const EVP_CIPHER* cipher, const std::string& key, const unsigned char* iv,
         const unsigned char* input, size_t length, unsigned char* output, bool encrypt) {
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (context == nullptr ||
        EVP_CipherInit_ex2(context.get(), cipher, reinterpret_cast<const unsigned char*>(key.data()),
                           iv, encrypt ? 1 : 0, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        ERR_clear_error();
        return false;
    }
    for (size_t at = 0; at < length; at += aesPieceBytes) {
        int piece = static_cast<int>(std::min(aesPieceBytes, length - at));
        int written = 0;
        if (EVP_CipherUpdate(context.get(), output + at, &written, input + at, piece) != 1 ||
            written != piece) {
            ERR_clear_error();
            return false;
        }
    }
    return true;
}

struct CipherPiece {
    const unsigned char* data;
    size_t length;
};

// CBC over the pieces as one stream, which together make whole blocks,
// written to output; the library carries a block cut between two pieces.
// False when the library fails.
template <size_t count>
bool cbcPieces(const EVP_CIPHER* cipher, const std::string& key, const unsigned char* iv,
               const CipherPiece (&pieces)[count], unsigned char* output) {
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (context == nullptr ||
        EVP_CipherInit_ex2(context.get(), cipher, reinterpret_cast<const unsigned char*>(key.data()),
                           iv, 1, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        ERR_clear_error();
        return false;
    }
    size_t produced = 0;
    for (const CipherPiece& piece : pieces) {
        for (size_t at = 0; at < piece.length; at += aesPieceBytes) {
            const int length = static_cast<int>(std::min(aesPieceBytes, piece.length - at));
            int written = 0;
            if (EVP_CipherUpdate(context.get(), output + produced, &written, piece.data + at,
                                 length) != 1) {
                ERR_clear_error();
                return false;
            }
            produced += static_cast<size_t>(written);
        }
    }
    int written = 0;
    if (EVP_CipherFinal_ex(context.get(), output + produced, &written) != 1) {
        ERR_clear_error();
        return false;
    }
    return true;
}

const unsigned char* bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* bytes(std::string& text) {
    return reinterpret_cast<unsigned char*>(&text[0]);
}

} // namespace

std::string EncodeRSAKeyFile(const std::string& key, const unsigned char* block, int length) {
    return rsaBlockWithKeyText(key, KeyKind::publicKey, block, length);
}

std::string DecodeRSAKeyFile(const std::string& key, const unsigned char* block, int length) {
    return rsaBlockWithKeyText(key, KeyKind::privateKey, block, length);
}

std::string EncodeRSAData(const std::string& key, const std::string& data, int length) {
    return rsaData(key, KeyKind::publicKey, data, length);
}

std::string DecodeRSAData(const std::string& key, const std::string& data, int length) {
    return rsaData(key, KeyKind::privateKey, data, length);
}

std::string EncodeAES(const std::string& key, const std::string& data, bool pad) {
    std::string out;
    if (!AppendEncodedAES(key, nullptr, 0, data, pad, out)) {
        return "";
    }
    return out;
}

bool AppendEncodedAES(const std::string& key, const unsigned char* head, size_t headLength,
                      const std::string& data, bool pad, std::string& out) {
    const EVP_CIPHER* cipher = cbcCipherFor(key.size());
    if (cipher == nullptr || (head == nullptr && headLength != 0)) {
        return false;
    }
    const size_t plainLength = headLength + data.size();
    size_t padLength = aesBlockBytes - plainLength % aesBlockBytes;
    if (padLength == aesBlockBytes && !pad) {
        padLength = 0;
    }
    // The pad goes through the cipher from a block of its own, so neither
    // the head nor the data is copied to make room for it.
    unsigned char padding[aesBlockBytes];
    std::memset(padding, static_cast<int>(padLength), sizeof padding);
    const size_t start = out.size();
    out.resize(start + plainLength + padLength);
    const unsigned char zeroVector[aesBlockBytes] = {0};
    const CipherPiece pieces[] = {
        {head, headLength}, {bytes(data), data.size()}, {padding, padLength}};
    if (!cbcPieces(cipher, key, zeroVector, pieces, reinterpret_cast<unsigned char*>(&out[start]))) {
        out.resize(start);
        return false;
    }
    return true;
}

std::string DecodeAES(const std::string& key, const std::string& data, bool pad) {
    return DecodeAES(key, data.data(), data.size(), pad);
}

std::string DecodeAES(const std::string& key, const char* data, size_t length, bool pad) {
    const EVP_CIPHER* cipher = cbcCipherFor(key.size());
    if (cipher == nullptr || data == nullptr || length == 0 || length % aesBlockBytes != 0) {
        return "";
    }
    std::string out(length, '\0');
    const unsigned char zeroVector[aesBlockBytes] = {0};
    if (!cbc(cipher, key, zeroVector, reinterpret_cast<const unsigned char*>(data), length,
             bytes(out), false)) {
        return "";
    }
    if (pad) {
        unsigned char last = static_cast<unsigned char>(out.back());
        out.resize(out.size() - (last < aesBlockBytes ? last : aesBlockBytes));
    }
    return out;
}

std::string EncodeCBCAES(const std::string& key, const std::string& data, unsigned char* iv) {
    TESS_CHECK(iv != nullptr, "EncodeCBCAES needs a vector", "");
    const EVP_CIPHER* cipher = cbcCipherFor(key.size());
    if (cipher == nullptr || data.empty()) {
        return "";
    }
    std::string plain = data;
    plain.resize((data.size() + aesBlockBytes - 1) / aesBlockBytes * aesBlockBytes, '\0');
    std::string out(plain.size(), '\0');
    if (!cbc(cipher, key, iv, bytes(plain), plain.size(), bytes(out), true)) {
        return "";
    }
    std::memcpy(iv, out.data() + out.size() - aesBlockBytes, aesBlockBytes);
    return out;
}

bool DecodeCBCAESInto(const std::string& key, const char* data, size_t length, unsigned char* iv, std::string& out,
                      size_t* written) {
    TESS_CHECK(iv != nullptr && written != nullptr, "DecodeCBCAESInto needs a vector and a count", false);
    *written = 0;
    const EVP_CIPHER* cipher = cbcCipherFor(key.size());
    const size_t whole = length / aesBlockBytes * aesBlockBytes;
    if (cipher == nullptr || whole == 0 || data == nullptr) {
        return false;
    }
    if (out.size() < whole) {
        out.resize(whole);
    }
    const auto* input = reinterpret_cast<const unsigned char*>(data);
    if (!cbc(cipher, key, iv, input, whole, reinterpret_cast<unsigned char*>(&out[0]), false)) {
        return false;
    }
    std::memcpy(iv, data + whole - aesBlockBytes, aesBlockBytes);
    *written = whole;
    return true;
}

struct CbcDecryptChain::Context {
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> cipher{EVP_CIPHER_CTX_new()};
    std::string key;                      // the key the context holds; "" when none
    unsigned char iv[aesBlockBytes] = {}; // the chain's last cipher block
    bool restarted = false;               // the context's vector is to be set from iv
};

CbcDecryptChain::CbcDecryptChain() : m_context(new Context()) {}

CbcDecryptChain::~CbcDecryptChain() { delete m_context; }

void CbcDecryptChain::restart() {
    // The key schedule stays: only the vector is set at the next call.
    std::memset(m_context->iv, 0, sizeof m_context->iv);
    m_context->restarted = true;
}

size_t CbcDecryptChain::decrypt(const std::string& key, const char* data, size_t length, char* out) {
    Context& c = *m_context;
    const EVP_CIPHER* cipher = cbcCipherFor(key.size());
    const size_t whole = length / aesBlockBytes * aesBlockBytes;
    if (cipher == nullptr || whole == 0 || data == nullptr || out == nullptr || c.cipher == nullptr) {
        return 0;
    }
    if (c.key != key) {
        // A (new) key: the context takes it and the vector the chain is at.
        if (EVP_CipherInit_ex2(c.cipher.get(), cipher, reinterpret_cast<const unsigned char*>(key.data()), c.iv, 0,
                               nullptr) != 1 ||
            EVP_CIPHER_CTX_set_padding(c.cipher.get(), 0) != 1) {
            ERR_clear_error();
            c.key.clear();
            return 0;
        }
        c.key = key;
        c.restarted = false;
    } else if (c.restarted) {
        if (EVP_CipherInit_ex2(c.cipher.get(), nullptr, nullptr, c.iv, 0, nullptr) != 1) {
            ERR_clear_error();
            c.key.clear();
            return 0;
        }
        c.restarted = false;
    }
    const auto* input = reinterpret_cast<const unsigned char*>(data);
    auto* output = reinterpret_cast<unsigned char*>(out);
    // The chain goes on from the last cipher block, taken before out may
    // overwrite it (deciphering in place).
    unsigned char last[aesBlockBytes];
    std::memcpy(last, data + whole - aesBlockBytes, aesBlockBytes);
    for (size_t at = 0; at < whole; at += aesPieceBytes) {
        const int piece = static_cast<int>(std::min(aesPieceBytes, whole - at));
        int written = 0;
        if (EVP_DecryptUpdate(c.cipher.get(), output + at, &written, input + at, piece) != 1 || written != piece) {
            ERR_clear_error();
            c.key.clear(); // made again, from the last good block, at the next call
            return 0;
        }
    }
    std::memcpy(c.iv, last, aesBlockBytes);
    return whole;
}

std::string DecodeCBCAES(const std::string& key, const std::string& data, unsigned char* iv) {
    TESS_CHECK(iv != nullptr, "DecodeCBCAES needs a vector", "");
    const EVP_CIPHER* cipher = cbcCipherFor(key.size());
    const size_t whole = data.size() / aesBlockBytes * aesBlockBytes;
    if (cipher == nullptr || whole == 0) {
        return "";
    }
    std::string out(whole, '\0');
    if (!cbc(cipher, key, iv, bytes(data), whole, bytes(out), false)) {
        return "";
    }
    std::memcpy(iv, data.data() + whole - aesBlockBytes, aesBlockBytes);
    return out;
}
