// The profile pages' request bodies, reply records, keys and form checks.
#include "app/profile/ProfileCommands.h"

#include "app/common/AuthCode.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/shell/InputValidators.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <limits>

namespace profile {

namespace {

std::string compact(const MYJson::Value& body) { return QelUtils::getFastString(body); }

void putContactFields(MYJson::Value& body, const ContactFields& fields) {
    body["firstName"] = fields.firstName;
    body["lastName"] = fields.lastName;
    body["mobile"] = fields.mobile;
    body["phone"] = fields.phone;
    body["username"] = fields.username;
    body["email"] = fields.email;
}

UserData readUser(const MYJson::Value& entry) {
    UserData user;
    user.userId = entry["id"].asInt();
    user.firstName = entry["first_name"].asString();
    user.lastName = entry["last_name"].asString();
    user.role = entry["role"].asString();
    user.contactEmail = entry["contact_email"].asString();
    user.username = entry["username"].asString();
    user.isActivated = entry["is_activated"].asInt() != 0;
    return user;
}

// Seconds since 1970 as the wire gives them, cut to what the calendar
// functions take.
long long loginSeconds(const MYJson::Value& value) {
    const uint64_t seconds = value.asUInt64();
    constexpr uint64_t kMost = static_cast<uint64_t>(std::numeric_limits<long long>::max());
    return static_cast<long long>(seconds > kMost ? kMost : seconds);
}

} // namespace

// ----- Replies ---------------------------------------------------------------

bool isVerified(const netlink::Reply& reply) { return reply.ok() && reply.json["isVerified"].asBool(); }

// ----- Records -------------------------------------------------------------------

UserList readUserList(const MYJson::Value& reply, int signedInUserId) {
    UserList list;
    const MYJson::Value& entries = reply["userList"];
    if (!entries.isArray()) {
        return list;
    }
    bool ownKey = false;
    for (const MYJson::Value& entry : entries) {
        if (entry["role"].asString() == kAdminRole) {
            list.users.push_back(readUser(entry));
            list.haveAdmin = true;
            if (!ownKey) {
                list.adminAuthKey = entry["auth_key"].asString();
                ownKey = list.users.back().userId == signedInUserId;
            }
        }
    }
    for (const MYJson::Value& entry : entries) {
        if (entry["role"].asString() != kAdminRole) {
            list.users.push_back(readUser(entry));
        }
    }
    return list;
}

int listedUserId(const MYJson::Value& reply, const std::string& username) {
    const MYJson::Value& entries = reply["userList"];
    if (!entries.isArray() || username.empty()) {
        return -1;
    }
    for (const MYJson::Value& entry : entries) {
        if (entry["username"].asString() == username) {
            return readUser(entry).userId;
        }
    }
    return -1;
}

UserInfo readUserInfo(const MYJson::Value& reply) {
    const MYJson::Value& info = reply["userInfo"];
    UserInfo user;
    user.firstName = info["first_name"].asString();
    user.lastName = info["last_name"].asString();
    user.phone = info["phone"].asString();
    user.mobile = info["mobile"].asString();
    user.email = info["email"].asString();
    user.contactEmail = info["contact_email"].asString();
    user.username = info["username"].asString();
    user.authKey = info["auth_key"].asString();
    user.isActivated = info["is_activated"].asInt() != 0;
    return user;
}

bool hasDeviceList(const netlink::Reply& reply) { return reply.ok() && reply.json.isMember("data"); }

std::vector<DeviceAuthInfo> readDeviceList(const MYJson::Value& reply) {
    std::vector<DeviceAuthInfo> devices;
    const MYJson::Value& entries = reply["data"];
    if (!entries.isArray()) {
        return devices;
    }
    for (const MYJson::Value& entry : entries) {
        DeviceAuthInfo device;
        device.userId = entry["user_id"].asInt();
        device.addrId = entry["addr_id"].asInt();
        device.isActivated = entry["is_activated"].asInt() != 0;
        // A device whose sign-in time the server does not know (no value, or
        // 0) has no time to show: its row says there is no login information
        // instead of the first second of 1970.
        const long long loggedIn = loginSeconds(entry["last_login"]);
        device.lastLogin = loggedIn == 0 ? "" : QelUtils::getTimeStringFromTimeStamp(loggedIn, 0, 0);
        device.lastIp = shownAddress(entry["last_ip"].asString());
        device.uuid = entry["uuid"].asString();
        device.type = entry["type"].asString();
        device.name = entry["name"].asString();
        devices.push_back(device);
    }
    return devices;
}

std::string displayName(const UserData& user) {
    if (user.firstName.empty() && user.lastName.empty()) {
        return user.username.empty() ? user.contactEmail : user.username;
    }
    return user.firstName + " " + user.lastName;
}

std::string shownAddress(const std::string& address) {
    const size_t colon = address.rfind(':');
    return colon == std::string::npos ? address : address.substr(colon + 1);
}

bool holdsContact(const UserInfo& info, const ContactFields& sent) {
    return info.firstName == sent.firstName && info.lastName == sent.lastName && info.phone == sent.phone &&
           info.mobile == sent.mobile && info.username == sent.username &&
           (info.email == sent.email || info.contactEmail == sent.email);
}

// ----- Request bodies -------------------------------------------------------------

std::string addUserBody(const ContactFields& fields, const std::string& password, const std::string& key) {
    MYJson::Value body(MYJson::objectValue);
    putContactFields(body, fields);
    body["password"] = password;
    body["userAuthKey"] = key;
    return compact(body);
}

std::string addUserBody(const ContactFields& fields) {
    MYJson::Value body(MYJson::objectValue);
    putContactFields(body, fields);
    return compact(body);
}

std::string removeUserBody(int userId) {
    MYJson::Value body(MYJson::objectValue);
    body["userId"] = userId;
    return compact(body);
}

std::string setInfoBody(int userId, const ContactFields& fields) {
    MYJson::Value body(MYJson::objectValue);
    body["userId"] = userId;
    putContactFields(body, fields);
    return compact(body);
}

std::string setActivatedBody(int userId, bool activated) {
    MYJson::Value body(MYJson::objectValue);
    body["userId"] = userId;
    body["isActivated"] = activated;
    return compact(body);
}

std::string ownPasswordBody(const std::string& oldPassword, const std::string& newPassword) {
    MYJson::Value body(MYJson::objectValue);
    body["oldPassword"] = oldPassword;
    body["newPassword"] = newPassword;
    return compact(body);
}

std::string userPasswordBody(int userId, const std::string& newPassword) {
    MYJson::Value body(MYJson::objectValue);
    body["userId"] = userId;
    body["newPassword"] = newPassword;
    return compact(body);
}

std::string getInfoBody(int userId) { return removeUserBody(userId); }

std::string approveDeviceBody(int userId, int addrId, const std::string& key) {
    MYJson::Value body(MYJson::objectValue);
    body["userId"] = userId;
    body["addrId"] = addrId;
    body["userAuthKey"] = key;
    return compact(body);
}

std::string ignoreDeviceBody(int userId, int addrId) {
    MYJson::Value body(MYJson::objectValue);
    body["userId"] = userId;
    body["addrId"] = addrId;
    return compact(body);
}

std::string deviceListBody(int accountId, int userId) {
    MYJson::Value body(MYJson::objectValue);
    body["accountId"] = accountId;
    body["userId"] = userId;
    return compact(body);
}

std::string deviceRemoveBody(int accountId, int userId, int addrId) {
    MYJson::Value body(MYJson::objectValue);
    body["accountId"] = accountId;
    body["userId"] = userId;
    body["addrId"] = addrId;
    return compact(body);
}

std::string deviceSetActivatedBody(int accountId, int userId, int addrId, bool activated) {
    MYJson::Value body(MYJson::objectValue);
    body["accountId"] = accountId;
    body["userId"] = userId;
    body["addrId"] = addrId;
    body["isActivated"] = activated ? 1 : 0;
    return compact(body);
}

std::string setAuthKeyBody(int userId, const std::string& key) {
    MYJson::Value body(MYJson::objectValue);
    body["userId"] = userId;
    body["userAuthKey"] = key;
    return compact(body);
}

std::string verifyPasswordBody(const std::string& password) {
    MYJson::Value body(MYJson::objectValue);
    body["password"] = password;
    return compact(body);
}

std::string bindingLoginBody(const BindingLogin& login) {
    MYJson::Value body(MYJson::objectValue);
    body["userId"] = login.userId;
    body["deviceId"] = login.deviceId;
    body["token"] = QelUtils::aToHexString(login.token);
    body["camerakey"] = QelUtils::aToHexString(login.cameraKey);
    body["serverIP"] = login.serverHost;
    body["serverPort"] = login.serverPort;
    body["appserverIP"] = login.appServerHost;
    body["appserverPort"] = login.appServerPort;
    body["devicename"] = login.deviceName;
    return compact(body);
}

// ----- Keys -------------------------------------------------------------------------

std::string keyFingerprint(const std::string& publicKeyPem) {
    BIO* input = BIO_new_mem_buf(publicKeyPem.data(), static_cast<int>(publicKeyPem.size()));
    if (input == nullptr) {
        return "";
    }
    EVP_PKEY* key = PEM_read_bio_PUBKEY(input, nullptr, nullptr, nullptr);
    BIO_free(input);
    if (key == nullptr) {
        return "";
    }
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key, &der);
    EVP_PKEY_free(key);
    if (length <= 0 || der == nullptr) {
        return "";
    }
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(der, static_cast<size_t>(length), digest);
    OPENSSL_free(der);
    std::string shown = "SHA256:";
    const std::string hex = QelUtils::aToHexString(std::string(reinterpret_cast<char*>(digest), sizeof(digest)));
    for (size_t i = 0; i < hex.size(); i += 2) {
        shown += (i > 0 ? ":" : "") + hex.substr(i, 2);
    }
    return shown;
}

std::string userAuthKey(const std::string& code, const std::string& cameraKey) {
    const std::string sealed = authcode::protectWithCode(code, cameraKey);
    return sealed.empty() ? "" : QelUtils::aToHexString(sealed);
}

bool codeFitsKey(const std::string& code, const std::string& userAuthKeyHex) {
    if (code.empty() || userAuthKeyHex.empty()) {
        return false;
    }
    const authcode::OpenedKey opened = authcode::openWithCode(code, QelUtils::HexStringtoString(userAuthKeyHex));
    return opened.result == authcode::OpenResult::Opened;
}

std::string approvalKey(const std::string& publicKeyPem, const std::string& cameraKey) {
    const std::string sealed = authcode::makeDeviceKey(publicKeyPem, cameraKey);
    return sealed.empty() ? "" : QelUtils::aToHexString(sealed);
}

// ----- Local checks -------------------------------------------------------------------

int addUserProblem(const std::string& username, const std::string& password, const std::string& email) {
    if (verifyUsernameError(username)) {
        return kTextUsernameRule;
    }
    if (verifyPasswordError(password)) {
        return passwordRuleText(password, kTextPasswordRuleAccount);
    }
    if (!email.empty() && verifyEmailFormatError(email)) {
        return kTextEmailAddressInvalid;
    }
    return 0;
}

int contactProblem(const std::string& username, const std::string& email) {
    if (verifyUsernameError(username)) {
        return kTextUsernameRule;
    }
    if (!email.empty() && verifyEmailFormatError(email)) {
        return kTextEmailAddressInvalid;
    }
    return 0;
}

int accountProblem(const std::string& username, const std::string& email) {
    if (!username.empty() && verifyUsernameError(username)) {
        return kTextUsernameRule;
    }
    if (verifyEmailFormatError(email)) {
        return kTextEmailAddressInvalid;
    }
    return 0;
}

int newPasswordProblem(const std::string& newPassword, const std::string& confirm, const std::string& oldPassword) {
    if (verifyPasswordError(newPassword)) {
        return passwordRuleText(newPassword, kTextPasswordRuleAccount);
    }
    if (newPassword != confirm) {
        return kTextNewPasswordNotConfirmed;
    }
    if (newPassword == oldPassword) {
        return kTextNewPasswordSameAsOld;
    }
    return 0;
}

} // namespace profile
