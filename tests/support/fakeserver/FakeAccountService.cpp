// The account side of the fake back end for the sign-in screens.
#include "tests/support/fakeserver/FakeAccountService.h"

#include "app/net/FrameCommands.h"
#include "tests/support/fakeserver/FakeBackend.h"

namespace fakeserver {

void FakeAccountService::setRole(const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex);
    role = value;
}

void FakeAccountService::setUserAuthKey(const std::string& hex) {
    std::lock_guard<std::mutex> lock(mutex);
    userAuthKeyHex = hex;
}

void FakeAccountService::setDeviceKey(const std::string& hex) {
    std::lock_guard<std::mutex> lock(mutex);
    deviceKeyHex = hex;
}

void FakeAccountService::setSocialIdentity(const std::string& type, const std::string& uuid) {
    std::lock_guard<std::mutex> lock(mutex);
    socialType = type;
    socialUuid = uuid;
}

void FakeAccountService::setSendUserInfo(bool send) {
    std::lock_guard<std::mutex> lock(mutex);
    sendUserInfo = send;
}

void FakeAccountService::addAccount(const std::string& email, const std::string& password) {
    std::lock_guard<std::mutex> lock(mutex);
    accounts[email] = password;
}

std::string FakeAccountService::userAuthKey() const {
    std::lock_guard<std::mutex> lock(mutex);
    return userAuthKeyHex;
}

std::string FakeAccountService::deviceKey() const {
    std::lock_guard<std::mutex> lock(mutex);
    return deviceKeyHex;
}

std::vector<std::string> FakeAccountService::resetMails() const {
    std::lock_guard<std::mutex> lock(mutex);
    return mails;
}

std::map<std::string, std::string> FakeAccountService::registered() const {
    std::lock_guard<std::mutex> lock(mutex);
    return accounts;
}

// The first form that fits decides. A user id counts only with a non-empty token beside it;
// failing that, a request with "type" is judged by the social identity alone, and what remains by
// an address registered here. The scripted account's own address is not looked at, since handle()
// compares it before calling.
bool FakeAccountService::dispatchKnows(const Account& account, const Json::Value& request) const {
    if (!request.isObject()) {
        return false;
    }
    // handle() calls this with the back end's mutex held, so the order is the back end's lock
    // first, then this one. Code that holds this lock must not wait for the other.
    std::lock_guard<std::mutex> lock(mutex);
    if (request.isMember("userId") && request["userId"].isInt() && request["userId"].asInt() == account.userId &&
        !request.get("token", "").asString().empty()) {
        return true;
    }
    if (request.isMember("type")) {
        return request.get("type", "").asString() == socialType && request.get("uuid", "").asString() == socialUuid;
    }
    return accounts.count(request.get("email", "").asString()) != 0;
}

bool FakeAccountService::passwordSignsIn(const Account& account, const std::string& email,
                                         const std::string& password) const {
    std::lock_guard<std::mutex> lock(mutex);
    // passwordLocked() gives the password now in force, so once command 25 has changed it from "a"
    // to "b", "b" matches here and "a" does not.
    if (email == account.email && password == passwordLocked(account)) {
        return true;
    }
    const auto found = accounts.find(email);
    return found != accounts.end() && found->second == password;
}

bool FakeAccountService::socialSignsIn(const Json::Value& request) const {
    std::lock_guard<std::mutex> lock(mutex);
    return request.isObject() && request.get("type", "").asString() == socialType &&
           request.get("uuid", "").asString() == socialUuid;
}

void FakeAccountService::decorateSignIn(const Account& account, Json::Value& answer) const {
    std::lock_guard<std::mutex> lock(mutex);
    if (sendUserInfo) {
        // The signed-in user's record, as its read (26) gives it.
        const Json::Value user = signedInUser(account);
        // Copied member by member, so that anything the reply already has in "userInfo" under
        // another name stays.
        for (const std::string& member : user.getMemberNames()) {
            answer["userInfo"][member] = user[member];
        }
        answer["userInfo"]["password"] = passwordLocked(account).empty() ? 0 : 1; // whether one is set
    }
    if (!deviceKeyHex.empty()) {
        answer["authInfo"]["auth_key"] = deviceKeyHex;
    }
}

// Holds the lock for the whole command. The mutex is not recursive, so code below must use helpers
// that expect it held, such as passwordLocked(), and not currentPassword(), which would block on
// it.
bool FakeAccountService::answer(uint8_t cmd, const Account& account, const Json::Value& request, Json::Value* reply) {
    Json::Value& out = *reply;
    std::lock_guard<std::mutex> lock(mutex);
    const std::string email = request.isObject() ? request.get("email", "").asString() : "";
    // Goes first because commands 26, 30 and 124 have two forms each. It returns false for the
    // signed-in user's form, which then reaches the cases below.
    if (answerUsers(cmd, account, request, out)) {
        return true;
    }
    switch (cmd) {
    case FRAME_CMD_RESET_SECURITY_CODE: // the reset mail
        mails.push_back("code:" + account.email);
        out["status"] = 1;
        return true;
    case FRAME_CMD_REGISTER:
        // An address can be registered once: an empty one, the scripted account's and one already
        // in the map get the same refusal.
        if (email.empty() || email == account.email || accounts.count(email) != 0) {
            out["status"] = 0;
            out["message"] = "Email already used";
        } else {
            accounts[email] = request.get("password", "").asString();
            out["status"] = 1;
        }
        return true;
    case FRAME_CMD_USER_GET_INFO: // the signed-in user's record
        out["status"] = 1;
        out["userInfo"] = signedInUser(account);
        return true;
    case FRAME_CMD_USER_FORGOT_PASSWORD: // the reset mail
        if (email == account.email || accounts.count(email) != 0) {
            // The prefix tells the two kinds of mail apart in resetMails(): "password:" here,
            // "code:" for the security code.
            mails.push_back("password:" + email);
            out["status"] = 1;
        } else {
            out["status"] = 0;
            out["message"] = "No such account";
        }
        return true;
    case FRAME_CMD_USER_DEVICE_AUTH: // this device's device key
        deviceKeyHex = request.isObject() ? request.get("deviceKey", "").asString() : "";
        out["status"] = deviceKeyHex.empty() ? 0 : 1;
        if (deviceKeyHex.empty()) {
            out["message"] = "No device key";
        }
        return true;
    case FRAME_CMD_USER_SET_AUTH_KEY: // the code-protected copy
        userAuthKeyHex = request.isObject() ? request.get("userAuthKey", "").asString() : "";
        // When the user list has an entry for the signed-in user, its key is kept in step with the
        // sign-in record; without an entry there is nothing to update.
        if (Json::Value* own = findUser(account.userId)) {
            (*own)["auth_key"] = userAuthKeyHex;
        }
        // 160 hex digits are 80 bytes: the 64 characters setAccount() encrypts (32 of key, 32 of
        // md5) plus a full 16-byte block of padding.
        out["status"] = userAuthKeyHex.size() == 160 ? 1 : 0;
        if (userAuthKeyHex.size() != 160) {
            out["message"] = "Bad key";
        }
        return true;
    default:
        return false;
    }
}

} // namespace fakeserver
