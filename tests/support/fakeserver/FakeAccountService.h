// The account side of the fake back end for the sign-in screens: the
// user's record in every accepted sign-in reply (id, role, code-protected
// key copy) and this device's device key once stored; registration (15),
// password-reset mail (28), user information (26), device key (30), the
// code-protected copy (124) and the security-code reset mail (7); and the
// extra ways a dispatch request (5) names the account: by user id (silent
// re-login), by social identity, or by an address registered here.
//
// The profile pages' side (FakeAccountUsers.cpp): the account's users
// (add 20, remove 21, contact data 23 and 26, activation 24, list 27,
// authorisation key 124), passwords (set 25, check 125, both against the
// script's "password" until a 25 changes it), the answers to device
// requests (30 with a user and an address id) and the devices signed in to
// a user (list 121, sign out 122, block 123). Every change is kept.
//
// Thread-safe: the back end's serve thread answers, tests read and set.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace fakeserver {

struct Account;

class FakeAccountService {
public:
    // ----- Set-up by tests -------------------------------------------------
    void setRole(const std::string& role);
    // The code-protected copy the server holds, as hex ("" none).
    void setUserAuthKey(const std::string& hex);
    // The device key the server holds for the device, as hex ("" none).
    void setDeviceKey(const std::string& hex);
    // The social identity that resolves to the scripted account.
    void setSocialIdentity(const std::string& type, const std::string& uuid);
    // Whether sign-in replies carry the user's record at all.
    void setSendUserInfo(bool send);
    // An account as if registered here (the two fake servers keep their
    // records apart; a test hands one's registrations to the other).
    void addAccount(const std::string& email, const std::string& password);

    // The script's "role", "users" (entries as the user list carries them,
    // with "phone", "mobile", "email" and "password" beside) and
    // "loggedInDevices" (device entries with "user_id"); a member left out
    // keeps its value. False when "users" or "loggedInDevices" is not an
    // array.
    bool loadUsers(const Json::Value& script);
    void setUsers(const Json::Value& users);
    void setLoggedInDevices(const Json::Value& devices);

    // ----- What the client stored -------------------------------------------
    Json::Value users() const;
    Json::Value loggedInDevices() const;
    // The bodies of the answered device requests (30 with "addrId"), in order.
    std::vector<Json::Value> deviceAnswers() const;
    // The signed-in user's password now: the script's until a 25 sets one.
    std::string currentPassword(const Account& account) const;
    std::string userAuthKey() const;
    std::string deviceKey() const;
    std::vector<std::string> resetMails() const;
    std::map<std::string, std::string> registered() const;

    // ----- Used by the back end --------------------------------------------
    // Whether the dispatch request names the account in one of the extra ways.
    bool dispatchKnows(const Account& account, const Json::Value& request) const;
    // Whether the e-mail address and password sign in (the scripted account,
    // or an address registered here).
    bool passwordSignsIn(const Account& account, const std::string& email, const std::string& password) const;
    bool socialSignsIn(const Json::Value& request) const;
    // Adds the user's record and the stored device key to an accepted reply.
    void decorateSignIn(const Account& account, Json::Value& answer) const;
    // Answers commands 7, 15, 20, 21, 23-28, 30, 121-125; false for any other.
    bool answer(uint8_t cmd, const Account& account, const Json::Value& request, Json::Value* reply);

private:
    // The profile pages' commands, with the lock held; false for others.
    bool answerUsers(uint8_t cmd, const Account& account, const Json::Value& request, Json::Value& out);
    Json::Value* findUser(int userId);
    std::string passwordLocked(const Account& account) const;
    Json::Value signedInUser(const Account& account) const;

    mutable std::mutex mutex;
    std::string role = "admin";
    std::string userAuthKeyHex;
    std::string deviceKeyHex;
    std::string socialType = "google";
    std::string socialUuid = "g-42";
    bool sendUserInfo = true;
    std::vector<std::string> mails;
    std::map<std::string, std::string> accounts; // registered here: e-mail -> password
    Json::Value userList = Json::Value(Json::arrayValue);
    Json::Value devices = Json::Value(Json::arrayValue);
    std::vector<Json::Value> answeredRequests;
    bool passwordChanged = false;
    std::string changedPassword;
};

} // namespace fakeserver
