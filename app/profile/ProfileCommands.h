// The account and user commands of the profile pages: the request bodies
// they send, the records their replies carry, the user authorisation key
// and its check, and the local checks of the forms.
//
// Bodies are compact JSON (QelUtils::getFastString: members sorted, a final
// line feed), the two bodiless requests the text "{}". Every request goes
// to the server as type 0 under the account's AES key (crypto byte 254) to
// the server's own address, queued only while the link is up: the default
// road of the pages' asks (netlink::Request).
//
// A reply (netlink::Reply, read once by the bus) is read leniently: a
// payload that is not JSON, a missing key or a value of another type reads
// as 0, false or "", so a bad reply takes the failure branch of its command.
//
// Keys: the user authorisation key is the account's camera key protected
// with an authorisation code (app/common/AuthCode.h) as lower-case hex; the
// approval key of a device request is the camera key under the device's
// RSA public key, as hex. Codes, keys and passwords are never logged here.
//
// Pure functions, any thread.
#pragma once

#include "app/common/MYJson.h"
#include "app/net/Reply.h"

#include <cstdint>
#include <string>
#include <vector>

namespace profile {

constexpr int kLoadingSeconds = 120;
constexpr const char* kAdminRole = "admin";
constexpr const char* kEmptyBody = "{}";
// Where an authorisation code may be used (the add-user page's bounds).
constexpr size_t kAuthCodeMinLength = 6;
constexpr size_t kAuthCodeMaxLength = 16;

// ----- Replies ---------------------------------------------------------------

// A 125 reply that confirms the password: status 1 and "isVerified" true.
[[nodiscard]] bool isVerified(const netlink::Reply& reply);

// ----- Records -----------------------------------------------------------------

// One user of the list (27).
struct UserData {
    int userId = 0;
    std::string firstName;
    std::string lastName;
    std::string role;
    std::string contactEmail;
    std::string username;
    bool isActivated = false;
};

// One pending device-authorisation request; userId -1 stands for none.
struct AppleData {
    int userId = -1;
    int addrId = 0;
    std::string info;
    std::string publicKey;
};

// The user list of a successful 27: administrators first, each group in the
// server's order. adminAuthKey is the "auth_key" the account store keeps
// as the signed-in user's: that of the signed-in user's own entry when it
// is an administrator's, else the last administrator's read (another
// administrator's key would make the account page erase the user's code).
struct UserList {
    std::vector<UserData> users;
    bool haveAdmin = false;
    std::string adminAuthKey;
};
[[nodiscard]] UserList readUserList(const MYJson::Value& reply, int signedInUserId = -1);
// The id of the user of that name in a list reply (27); -1 when it lists
// none (an empty name matches no one).
[[nodiscard]] int listedUserId(const MYJson::Value& reply, const std::string& username);

// The "userInfo" of a 26 reply.
struct UserInfo {
    std::string firstName;
    std::string lastName;
    std::string phone;
    std::string mobile;
    std::string email;
    std::string contactEmail;
    std::string username;
    std::string authKey;
    bool isActivated = false;
};
[[nodiscard]] UserInfo readUserInfo(const MYJson::Value& reply);

// One device signed in to a user (121), its texts as the page shows them.
struct DeviceAuthInfo {
    int userId = 0;
    int addrId = 0;
    bool isActivated = false;
    std::string lastLogin; // local "YYYY-MM-DD hh:mm:ss"
    std::string lastIp;    // after the last ':' when it has one
    std::string type;
    std::string name;
    std::string uuid;
};
// Whether a 121 reply changes the page: status 1 with a "data" member.
[[nodiscard]] bool hasDeviceList(const netlink::Reply& reply);
[[nodiscard]] std::vector<DeviceAuthInfo> readDeviceList(const MYJson::Value& reply);

// "first last"; the user name when both are empty; then the contact e-mail.
[[nodiscard]] std::string displayName(const UserData& user);
// The part of an address after its last ':' ("::ffff:192.168.1.5" shows
// 192.168.1.5); an address without one whole.
[[nodiscard]] std::string shownAddress(const std::string& address);

// ----- Request bodies -------------------------------------------------------------

struct ContactFields {
    std::string firstName;
    std::string lastName;
    std::string mobile;
    std::string phone;
    std::string username;
    std::string email;
};

// Whether the user record (26) holds what a save (23) of these fields sent:
// each field as sent, the e-mail as "email" or as "contact_email" (the
// contact page shows the latter but sends its row as "email").
[[nodiscard]] bool holdsContact(const UserInfo& info, const ContactFields& sent);

// 20 with the new user's password and authorisation key.
[[nodiscard]] std::string addUserBody(const ContactFields& fields, const std::string& password,
                                      const std::string& userAuthKey);
// 20 with the six contact fields only.
[[nodiscard]] std::string addUserBody(const ContactFields& fields);
[[nodiscard]] std::string removeUserBody(int userId);
[[nodiscard]] std::string setInfoBody(int userId, const ContactFields& fields);
[[nodiscard]] std::string setActivatedBody(int userId, bool activated);
// 25: the own password, or another user's set by an administrator.
[[nodiscard]] std::string ownPasswordBody(const std::string& oldPassword, const std::string& newPassword);
[[nodiscard]] std::string userPasswordBody(int userId, const std::string& newPassword);
[[nodiscard]] std::string getInfoBody(int userId);
[[nodiscard]] std::string approveDeviceBody(int userId, int addrId, const std::string& approvalKey);
[[nodiscard]] std::string ignoreDeviceBody(int userId, int addrId);
[[nodiscard]] std::string deviceListBody(int accountId, int userId);
[[nodiscard]] std::string deviceRemoveBody(int accountId, int userId, int addrId);
// 123 carries "isActivated" as 1 or 0.
[[nodiscard]] std::string deviceSetActivatedBody(int accountId, int userId, int addrId, bool activated);
[[nodiscard]] std::string setAuthKeyBody(int userId, const std::string& userAuthKey);
[[nodiscard]] std::string verifyPasswordBody(const std::string& password);

// The login a TV box on the local network receives from the binding wizard.
struct BindingLogin {
    int userId = 0;
    uint32_t deviceId = 0;      // this client's address id
    std::string token;          // the account's AES key (raw bytes)
    std::string cameraKey;      // raw bytes
    std::string serverHost;     // the registration server
    int serverPort = 0;
    std::string appServerHost;  // the server the link is connected to now
    int appServerPort = 0;
    std::string deviceName;
};
// Its nine members, the keys as lower-case hex.
[[nodiscard]] std::string bindingLoginBody(const BindingLogin& login);

// ----- Keys -------------------------------------------------------------------------

// "SHA256:" and the colon-separated hex of the SHA-256 of the key's DER
// form (SubjectPublicKeyInfo); "" when the PEM text holds no public key.
[[nodiscard]] std::string keyFingerprint(const std::string& publicKeyPem);

// The user authorisation key of a code (lower-case hex, 160 digits for a
// 16-byte camera key); "" when the camera key is not 16 bytes.
[[nodiscard]] std::string userAuthKey(const std::string& code, const std::string& cameraKey);
// Whether the key (hex) opens with the code to a 64-character text whose
// halves agree.
[[nodiscard]] bool codeFitsKey(const std::string& code, const std::string& userAuthKeyHex);
// The approval key of a device request (hex); "" when the key cannot be used.
[[nodiscard]] std::string approvalKey(const std::string& publicKeyPem, const std::string& cameraKey);

// ----- Local checks (0: passes, else the text number to show) -----------------------

// The add-user form: user name, password, then a non-empty e-mail.
[[nodiscard]] int addUserProblem(const std::string& username, const std::string& password, const std::string& email);
// The contact page: user name, then a non-empty e-mail.
[[nodiscard]] int contactProblem(const std::string& username, const std::string& email);
// The account page: a non-empty user name, then the e-mail (empty fails).
[[nodiscard]] int accountProblem(const std::string& username, const std::string& email);
// The password page: the new password's form, the confirmation, then that
// it differs from the old one.
[[nodiscard]] int newPasswordProblem(const std::string& newPassword, const std::string& confirm,
                                     const std::string& oldPassword);

} // namespace profile
