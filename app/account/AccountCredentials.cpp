// The saved user name and RSA-encrypted password, the remember-me flag and
// the per-user authorisation codes (in the secret store).
#include "app/account/AccountData.h"

#include "app/account/AccountSecrets.h"
#include "app/common/Crypto.h"
#include "app/common/QelUtils.h"
#include "engine/base/Base64.h"
#include "engine/base/UserDefault.h"

#include <cstdlib>

void AccountData::saveUsername(const std::string& username, const std::string& password) {
    tess::UserDefault* settings = tess::UserDefault::getInstance();
    settings->setStringForKey("Username", username);
    const std::string publicKey = QelUtils::UserGetStringForKey("publicKey");
    const std::string encrypted = EncodeRSAData(publicKey, password, kRsaBlock);
    std::string text;
    if (!encrypted.empty()) {
        char* encoded = nullptr;
        base64Encode(reinterpret_cast<const unsigned char*>(encrypted.data()),
                     static_cast<unsigned>(encrypted.size()), &encoded);
        if (encoded != nullptr) {
            text = encoded;
            free(encoded);
        }
    }
    settings->setStringForKey("Password", text);
    setUsername(username);
    setPassword(password);
    settings->flush();
}

bool AccountData::getIsRememberMe() {
    return tess::UserDefault::getInstance()->getBoolForKey("RememberMe", false);
}

void AccountData::setIsRememberMe(bool flag) {
    tess::UserDefault::getInstance()->setBoolForKey("RememberMe", flag);
    tess::UserDefault::getInstance()->flush();
}

std::string AccountData::authCodeKey(int userId) const {
    return QelUtils::itoa(getAccountId(), 0) + "-" + QelUtils::itoa(userId, 0);
}

void AccountData::saveUserAuthCode(int userId, const std::string& code) {
    account::secrets::write(authCodeKey(userId), code);
    tess::UserDefault::getInstance()->flush();
}

std::string AccountData::getUserAuthCode(int userId) { return account::secrets::read(authCodeKey(userId)); }
