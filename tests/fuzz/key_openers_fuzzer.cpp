// The openers of what servers hand out protected: AES blocks with the
// account key (zero-vector and chained), raw RSA under the installation's
// private key, the code-protected copy of the account key and the device
// key. Each must check lengths against its input and give an empty or
// refused result, never read past it. The first byte picks the opener.
#include "app/common/AuthCode.h"
#include "app/common/Crypto.h"
#include "app/common/QelUtils.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const std::string kAccountKey("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16);

// One 1024-bit private key for the whole run, as the installation holds.
const std::string& privateKeyPem() {
    static const std::string pem = [] {
        std::string text;
        EVP_PKEY* key = EVP_RSA_gen(1024);
        BIO* memory = BIO_new(BIO_s_mem());
        if (key != nullptr && memory != nullptr &&
            PEM_write_bio_PrivateKey_traditional(memory, key, nullptr, nullptr, 0, nullptr, nullptr) == 1) {
            char* bytes = nullptr;
            const long length = BIO_get_mem_data(memory, &bytes);
            text.assign(bytes, static_cast<size_t>(length));
        }
        BIO_free_all(memory);
        EVP_PKEY_free(key);
        return text;
    }();
    return pem;
}

void checkOpened(const authcode::OpenedKey& opened) {
    const bool ok = opened.result == authcode::OpenResult::Opened;
    if (ok != (opened.accountKey.size() == authcode::kAccountKeyBytes) || (!ok && !opened.accountKey.empty())) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 6) {
    case 0: {
        const std::string plain = DecodeAES(kAccountKey, rest, (data[0] & 0x80) != 0);
        if (plain.size() > rest.size()) {
            std::abort();
        }
        break;
    }
    case 1: {
        unsigned char iv[16] = {};
        const std::string plain = DecodeCBCAES(kAccountKey, rest, iv);
        if (plain.size() > rest.size()) {
            std::abort();
        }
        break;
    }
    case 2: {
        const std::string plain = DecodeRSAData(privateKeyPem(), rest, 128);
        if (plain.size() > rest.size()) {
            std::abort();
        }
        break;
    }
    case 3: {
        // A key text from the wire in place of the installation's key.
        (void)DecodeRSAData(rest, std::string(128, '\x01'), 128);
        break;
    }
    case 4: {
        const size_t split = rest.empty() ? 0 : static_cast<uint8_t>(rest[0]) % (rest.size() + 1);
        checkOpened(authcode::openWithCode(rest.substr(0, split), rest.substr(split)));
        break;
    }
    default:
        checkOpened(authcode::openDeviceKey(privateKeyPem(), rest));
        checkOpened(authcode::openDeviceKey(privateKeyPem(), QelUtils::aToHexString(rest)));
        break;
    }
    return 0;
}
