// The saved user name and password (in the secret store), the remember-me flag and
// the per-user authorisation codes (in the secret store).
#include "app/account/AccountData.h"

#include "app/account/AccountSecrets.h"
#include "app/common/QelUtils.h"
#include "engine/base/UserDefault.h"

void AccountData::saveUsername(const std::string& username, const std::string& password) {
    tess::UserDefault* settings = tess::UserDefault::getInstance();
    settings->setStringForKey("Username", username);
    // The secret store holds the password; an empty one removes it, and an
    // older version's encrypted copy in the settings goes either way.
    account::secrets::write(account::secrets::kPassword, password);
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
