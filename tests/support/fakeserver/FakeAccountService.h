// The account side of the fake back end for the sign-in screens: the
// user's record in every accepted sign-in reply (id, role, code-protected
// key copy) and this device's device key once stored; registration (15),
// password-reset mail (28), user information (26), device key (30), the
// code-protected copy (124) and the security-code reset mail (7); and the
// extra ways a dispatch request (5) names the account: by user id (silent
// re-login), by social identity, or by an address registered here.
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

    // ----- What the client stored -------------------------------------------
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
    // Answers commands 7, 15, 26, 28, 30 and 124; false for any other.
    bool answer(uint8_t cmd, const Account& account, const Json::Value& request, Json::Value* reply);

private:
    mutable std::mutex mutex;
    std::string role = "admin";
    std::string userAuthKeyHex;
    std::string deviceKeyHex;
    std::string socialType = "google";
    std::string socialUuid = "g-42";
    bool sendUserInfo = true;
    std::vector<std::string> mails;
    std::map<std::string, std::string> accounts; // registered here: e-mail -> password
};

} // namespace fakeserver
