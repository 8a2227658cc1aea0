// The account's users, passwords and signed-in devices, as the service's
// server keeps them for the profile pages.
#include "app/net/FrameCommands.h"
#include "tests/support/fakeserver/FakeAccountService.h"
#include "tests/support/fakeserver/FakeBackend.h"

namespace fakeserver {

namespace {

// The members of a user entry the list (27) carries.
constexpr const char* kListMembers[] = {"id", "first_name", "last_name", "is_activated", "role",
                                        "contact_email", "username", "auth_key"};
// The members of "userInfo" (26).
constexpr const char* kInfoMembers[] = {"id", "first_name", "last_name", "phone", "mobile", "email",
                                        "contact_email", "username", "auth_key", "is_activated", "role"};

// A member the entry lacks is left out and not set to null. signedInUser() relies on this when it
// asks isMember("email") to decide whether to fill in the account's address.
Json::Value copied(const Json::Value& entry, const char* const* members, size_t count) {
    Json::Value out(Json::objectValue);
    for (size_t i = 0; i < count; ++i) {
        if (entry.isMember(members[i])) {
            out[members[i]] = entry[members[i]];
        }
    }
    return out;
}

// -1 stands for a value that is missing or not a whole number, so callers can test for "< 0". The
// object test comes first because jsoncpp does not allow a lookup by key on a number or a string.
int intOf(const Json::Value& request, const char* key) {
    return request.isObject() && request[key].isIntegral() ? request[key].asInt() : -1;
}

std::string textOf(const Json::Value& request, const char* key) {
    return request.isObject() && request[key].isString() ? request[key].asString() : "";
}

void fail(Json::Value& out, const char* message) {
    out["status"] = 0;
    out["message"] = message;
}

} // namespace

// Both arrays are checked before the lock is taken and before anything is assigned, so a refused
// script leaves role, users and devices as they were.
bool FakeAccountService::loadUsers(const Json::Value& script) {
    for (const char* name : {"users", "loggedInDevices"}) {
        if (script.isMember(name) && !script[name].isArray()) {
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (script.isMember("role")) {
        role = script["role"].asString();
    }
    if (script.isMember("users")) {
        userList = script["users"];
    }
    if (script.isMember("loggedInDevices")) {
        devices = script["loggedInDevices"];
    }
    return true;
}

void FakeAccountService::setUsers(const Json::Value& users) {
    std::lock_guard<std::mutex> lock(mutex);
    // A value that is not an array empties the list, where loadUsers() refuses it. The loops over
    // the list can therefore count on an array.
    userList = users.isArray() ? users : Json::Value(Json::arrayValue);
}

void FakeAccountService::setLoggedInDevices(const Json::Value& list) {
    std::lock_guard<std::mutex> lock(mutex);
    devices = list.isArray() ? list : Json::Value(Json::arrayValue);
}

Json::Value FakeAccountService::users() const {
    std::lock_guard<std::mutex> lock(mutex);
    return userList;
}

Json::Value FakeAccountService::loggedInDevices() const {
    std::lock_guard<std::mutex> lock(mutex);
    return devices;
}

std::vector<Json::Value> FakeAccountService::deviceAnswers() const {
    std::lock_guard<std::mutex> lock(mutex);
    return answeredRequests;
}

std::string FakeAccountService::currentPassword(const Account& account) const {
    std::lock_guard<std::mutex> lock(mutex);
    return passwordLocked(account);
}

// Reads members the mutex guards, so the caller must hold it; currentPassword() is the locking
// form for tests.
std::string FakeAccountService::passwordLocked(const Account& account) const {
    return passwordChanged ? changedPassword : account.password;
}

// The pointer leads into userList: use it with the lock held and drop it before the list is added
// to or replaced. An entry without an id reads as id 0.
Json::Value* FakeAccountService::findUser(int userId) {
    for (Json::Value& user : userList) {
        if (user["id"].asInt() == userId) {
            return &user;
        }
    }
    return nullptr;
}

Json::Value FakeAccountService::signedInUser(const Account& account) const {
    Json::Value info(Json::objectValue);
    for (const Json::Value& user : userList) {
        if (user["id"].asInt() == account.userId) {
            info = copied(user, kInfoMembers, std::size(kInfoMembers));
        }
    }
    // These three come from the service's own fields and override what the list entry says. The
    // address is filled in only when the entry has none, so without an entry the record is id,
    // role, auth_key and email.
    info["id"] = account.userId;
    info["role"] = role;
    info["auth_key"] = userAuthKeyHex;
    if (!info.isMember("email")) {
        info["email"] = account.email;
    }
    return info;
}

// False means two things to answer(): a command not handled here, or the signed-in user's form of
// a shared one (26, 30, 124). Return it before anything has been changed or written to the reply,
// because answer() goes on with the same reply object.
bool FakeAccountService::answerUsers(uint8_t cmd, const Account& account, const Json::Value& request,
                                     Json::Value& out) {
    const int userId = intOf(request, "userId");
    const bool admin = role == "admin";
    switch (cmd) {
    case FRAME_CMD_USER_ADD: {
        const std::string username = textOf(request, "username");
        if (!admin) {
            fail(out, "Only the administrator adds users");
            return true;
        }
        // The new id is one above the highest in use, the signed-in user's included: with account
        // 42 and entries 43 and 50 it is 51, with an empty list 43.
        int next = account.userId + 1;
        for (const Json::Value& user : userList) {
            // An empty name is passed over here, so that it gets the "required" message after the
            // loop and not "already used" because of an entry without a username.
            if (user["username"].asString() == username && !username.empty()) {
                fail(out, "Username already used");
                return true;
            }
            next = std::max(next, user["id"].asInt() + 1);
        }
        if (username.empty() || textOf(request, "password").empty()) {
            fail(out, "Username and password are required");
            return true;
        }
        Json::Value user(Json::objectValue);
        user["id"] = next;
        user["first_name"] = textOf(request, "firstName");
        user["last_name"] = textOf(request, "lastName");
        user["phone"] = textOf(request, "phone");
        user["mobile"] = textOf(request, "mobile");
        user["username"] = username;
        user["contact_email"] = textOf(request, "email");
        user["email"] = textOf(request, "email");
        user["password"] = textOf(request, "password");
        user["auth_key"] = textOf(request, "userAuthKey");
        user["role"] = "user";
        user["is_activated"] = 1;
        userList.append(user);
        out["status"] = 1;
        out["id"] = next;
        return true;
    }
    case FRAME_CMD_USER_REMOVE: {
        // The signed-in user cannot be removed, not even by an administrator.
        if (!admin || userId == account.userId) {
            fail(out, "Cannot remove this user");
            return true;
        }
        // The list is rebuilt without the entry, which keeps the order of the others. An id that
        // no entry has leaves it as it was and gives status 0.
        Json::Value kept(Json::arrayValue);
        bool removed = false;
        for (const Json::Value& user : userList) {
            if (user["id"].asInt() == userId) {
                removed = true;
            } else {
                kept.append(user);
            }
        }
        userList = kept;
        out["status"] = removed ? 1 : 0;
        return true;
    }
    case FRAME_CMD_USER_SET_INFO: {
        Json::Value* user = findUser(userId);
        if (user == nullptr || (!admin && userId != account.userId)) {
            fail(out, "No such user");
            return true;
        }
        // Maps the request's names to the entry's. Each of the six is overwritten, and textOf()
        // gives "" for one left out, so a request has to carry the values it wants kept.
        for (const auto& [from, to] : {std::pair<const char*, const char*>{"firstName", "first_name"},
                                       {"lastName", "last_name"}, {"mobile", "mobile"}, {"phone", "phone"},
                                       {"username", "username"}, {"email", "contact_email"}}) {
            (*user)[to] = textOf(request, from);
        }
        // signedInUser() prefers the entry's "email" to the account's address, so the signed-in
        // user's next record shows the new one. For other users only "contact_email" changes.
        if (userId == account.userId) {
            (*user)["email"] = textOf(request, "email");
        }
        out["status"] = 1;
        return true;
    }
    case FRAME_CMD_USER_SET_ACTIVATED: {
        Json::Value* user = findUser(userId);
        // The flag must be a JSON boolean here, while the device form below reads a number.
        if (user == nullptr || !admin || !request["isActivated"].isBool()) {
            fail(out, "Cannot change this user");
            return true;
        }
        (*user)["is_activated"] = request["isActivated"].asBool() ? 1 : 0;
        out["status"] = 1;
        return true;
    }
    case FRAME_CMD_USER_SET_PASSWORD: {
        const std::string newPassword = textOf(request, "newPassword");
        // Tested first, which also turns away a request that is not an object before isMember() is
        // called on it.
        if (newPassword.empty()) {
            fail(out, "A new password is required");
        } else if (request.isMember("userId")) { // an administrator sets another user's
            Json::Value* user = findUser(userId);
            // The form with a user id is for other users. The signed-in user has to take the form
            // below, which asks for the old password.
            if (!admin || user == nullptr || userId == account.userId) {
                fail(out, "Cannot set this password");
            } else {
                (*user)["password"] = newPassword;
                out["status"] = 1;
            }
        } else if (textOf(request, "oldPassword") != passwordLocked(account) &&
                   !(textOf(request, "oldPassword").empty() && passwordLocked(account).empty())) {
            fail(out, "The old password is wrong");
        } else {
            // From here on passwordLocked() gives the new password, and with it sign-in and
            // command 125. The account's own password member is left alone.
            passwordChanged = true;
            changedPassword = newPassword;
            out["status"] = 1;
        }
        return true;
    }
    case FRAME_CMD_USER_VERIFY_PASSWORD:
        // Status 1 says that the check was made; the result is in "isVerified", so a wrong
        // password is status 1 with false.
        out["status"] = 1;
        out["isVerified"] = textOf(request, "password") == passwordLocked(account);
        return true;
    case FRAME_CMD_USER_GET_INFO: {
        // The signed-in user's id skips the search, and an id that is missing (-1) or has no entry
        // finds nothing. Each of these goes on to answer(), which gives the signed-in user's
        // record.
        const Json::Value* user = userId == account.userId ? nullptr : findUser(userId);
        if (user == nullptr) {
            return false; // the signed-in user: the sign-in screens' form
        }
        if (!admin) {
            fail(out, "No such user");
            return true;
        }
        out["status"] = 1;
        out["userInfo"] = copied(*user, kInfoMembers, std::size(kInfoMembers));
        return true;
    }
    case FRAME_CMD_USER_GET_LIST: {
        if (!admin) {
            fail(out, "Only the administrator lists users");
            return true;
        }
        out["status"] = 1;
        out["userList"] = Json::Value(Json::arrayValue);
        // Added by hand only when the list has no such entry, since the loop below would otherwise
        // list the user twice.
        if (findUser(account.userId) == nullptr) { // the signed-in user is always one of them
            Json::Value own(Json::objectValue);
            own["id"] = account.userId;
            own["role"] = role;
            own["contact_email"] = account.email;
            own["is_activated"] = 1;
            own["auth_key"] = userAuthKeyHex;
            out["userList"].append(own);
        }
        for (const Json::Value& user : userList) {
            Json::Value entry = copied(user, kListMembers, std::size(kListMembers));
            if (user["id"].asInt() == account.userId) {
                // The service's field is the current key: setUserAuthKey() changes it without
                // touching the list entry.
                entry["auth_key"] = userAuthKeyHex;
            }
            out["userList"].append(entry);
        }
        return true;
    }
    case FRAME_CMD_USER_DEVICE_AUTH: // a device's request answered (approve or ignore)
        if (!request.isObject() || !request.isMember("addrId")) {
            return false; // the sign-in screens' device key
        }
        answeredRequests.push_back(request);
        out["status"] = 1;
        return true;
    case FRAME_CMD_USER_SET_AUTH_KEY: {
        // A request without a user id (-1) also means the signed-in user.
        if (userId == account.userId || userId < 0) {
            return false; // the signed-in user's key: kept with the sign-in record
        }
        Json::Value* user = findUser(userId);
        const std::string key = textOf(request, "userAuthKey");
        // Checked before it is stored, so a refused key leaves the entry unchanged.
        if (user == nullptr || !admin || key.size() != 160) {
            fail(out, "Bad key");
            return true;
        }
        (*user)["auth_key"] = key;
        out["status"] = 1;
        return true;
    }
    case FRAME_CMD_USER_DEVICE_LIST:
    case FRAME_CMD_USER_DEVICE_REMOVE:
    case FRAME_CMD_USER_DEVICE_SET_ACTIVATED: {
        // "accountId" has to be there as a number that is not negative; its value is not compared.
        // Users who are not administrators reach their own devices only.
        if (intOf(request, "accountId") < 0 || (!admin && userId != account.userId)) {
            fail(out, "No such user");
            return true;
        }
        if (cmd == FRAME_CMD_USER_DEVICE_LIST) {
            out["status"] = 1;
            out["data"] = Json::Value(Json::arrayValue);
            for (const Json::Value& device : devices) {
                if (device["user_id"].asInt() == userId) {
                    out["data"].append(device);
                }
            }
            return true;
        }
        const int addrId = intOf(request, "addrId");
        // Both commands rebuild the list in one pass: 122 leaves the named device out, 123 changes
        // its flag and keeps it.
        Json::Value kept(Json::arrayValue);
        bool found = false;
        for (Json::Value& device : devices) {
            // Both ids must match, so the same device address signed in to another user is not
            // touched.
            const bool named = device["user_id"].asInt() == userId && device["addr_id"].asInt() == addrId;
            found = found || named;
            if (named && cmd == FRAME_CMD_USER_DEVICE_SET_ACTIVATED) {
                device["is_activated"] = intOf(request, "isActivated") != 0 ? 1 : 0;
            }
            if (!named || cmd == FRAME_CMD_USER_DEVICE_SET_ACTIVATED) {
                kept.append(device);
            }
        }
        devices = kept;
        if (found) {
            out["status"] = 1;
        } else {
            fail(out, "No such device");
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace fakeserver
