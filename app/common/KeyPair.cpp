#include "app/common/KeyPair.h"

#include "app/common/QelUtils.h"
#include "engine/base/Log.h"
#include "engine/base/SecretStore.h"
#include "engine/base/UserDefault.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned int modulusBits = 1024;
constexpr const char* legacyPrivateFile = "Key/privateKey.pem";
constexpr const char* legacyPublicFile = "Key/publiceKey.pem";

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free_all(bio); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

// A new 1024-bit pair with exponent 65537, or null.
Pkey makeKey() {
    Pkey key(EVP_RSA_gen(modulusBits));
    if (key == nullptr) {
        tess::log("the account key pair could not be made");
    }
    return key;
}

bool writePrivatePem(BIO* out, EVP_PKEY* key) {
    return PEM_write_bio_PrivateKey_traditional(out, key, nullptr, nullptr, 0, nullptr,
                                                nullptr) == 1;
}

bool writePublicPem(BIO* out, EVP_PKEY* key) {
    return PEM_write_bio_PUBKEY(out, key) == 1;
}

// The PEM text a writer puts into a memory stream; false when it fails.
bool pemText(EVP_PKEY* key, bool (*writer)(BIO*, EVP_PKEY*), std::string* text) {
    Bio memory(BIO_new(BIO_s_mem()));
    if (memory == nullptr || !writer(memory.get(), key)) {
        return false;
    }
    char* data = nullptr;
    const long length = BIO_get_mem_data(memory.get(), &data);
    if (length <= 0 || data == nullptr) {
        return false;
    }
    text->assign(data, static_cast<size_t>(length));
    return true;
}

// Writes the PEM text into the file (created or emptied); the private key's
// file is readable by its owner alone.
bool writePemFile(const std::string& path, EVP_PKEY* key, bool (*writer)(BIO*, EVP_PKEY*),
                  bool ownerOnly) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                        ownerOnly ? 0600 : 0644);
    if (fd < 0) {
        return false;
    }
    if (ownerOnly && fchmod(fd, 0600) != 0) {
        close(fd);
        return false;
    }
    FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        close(fd);
        return false;
    }
    Bio out(BIO_new_fp(file, BIO_CLOSE));
    if (out == nullptr) {
        std::fclose(file);
        return false;
    }
    const bool written = writer(out.get(), key) && BIO_flush(out.get()) == 1;
    return written;
}

} // namespace

bool generateRSAkey() {
    Pkey key = makeKey();
    std::string privateText;
    std::string publicText;
    if (key == nullptr || !pemText(key.get(), writePrivatePem, &privateText) ||
        !pemText(key.get(), writePublicPem, &publicText)) {
        return false;
    }
    if (!storeAccountKeyText(privateText, "privateKey")) {
        return false;
    }
    storeAccountKeyText(publicText, "publicKey");
    tess::UserDefault::getInstance()->flush();
    return true;
}

bool restorePublicKey() {
    const std::string privateText = QelUtils::UserGetStringForKey("privateKey");
    if (privateText.empty()) {
        return false;
    }
    Bio memory(BIO_new_mem_buf(privateText.data(), static_cast<int>(privateText.size())));
    Pkey key(memory ? PEM_read_bio_PrivateKey(memory.get(), nullptr, nullptr, nullptr) : nullptr);
    std::string publicText;
    if (key == nullptr || !pemText(key.get(), writePublicPem, &publicText)) {
        tess::log("the account public key could not be restored");
        return false;
    }
    storeAccountKeyText(publicText, "publicKey");
    tess::UserDefault::getInstance()->flush();
    return true;
}

bool generateKey(const std::string& privatePath, const std::string& publicPath) {
    Pkey key = makeKey();
    if (key == nullptr || !writePemFile(privatePath, key.get(), writePrivatePem, true)) {
        return false;
    }
    return writePemFile(publicPath, key.get(), writePublicPem, false);
}

bool importLegacyKeyFiles(const std::string& writableDirectory) {
    struct Legacy {
        const char* settingsKey;
        const char* file;
    };
    bool allStored = true;
    for (const Legacy& legacy : {Legacy{"privateKey", legacyPrivateFile},
                                 Legacy{"publicKey", legacyPublicFile}}) {
        const std::string path = writableDirectory + legacy.file;
        bool stored = !QelUtils::UserGetStringForKey(legacy.settingsKey).empty();
        if (!stored && QelUtils::checkIsFileExsit2(path)) {
            const std::string text = QelUtils::readStringAsFile(path);
            stored = !text.empty() && storeAccountKeyText(text, legacy.settingsKey);
        }
        if (stored && QelUtils::checkIsFileExsit2(path)) {
            QelUtils::removeFilePath(path.c_str());
        }
        allStored = allStored && stored;
    }
    tess::UserDefault::getInstance()->flush();
    return allStored;
}
