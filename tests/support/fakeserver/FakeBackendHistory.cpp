// The account members the cloud recordings need: the server key that seals
// each recording's head, handed to the client in the sign-in reply's
// account information as the service does.
#include "tests/support/fakeserver/FakeBackend.h"

namespace fakeserver {

namespace {
constexpr size_t kServerKeySize = 16;
} // namespace

bool FakeBackend::loadHistoryMembers(const Json::Value& script, Account& loaded) {
    if (!script.isMember("serverKey")) {
        return true;
    }
    if (!script["serverKey"].isString()) {
        return false;
    }
    const std::string hex = script["serverKey"].asString();
    const std::string key = fromHex(hex);
    if (key.size() != kServerKeySize || hex.size() != 2 * kServerKeySize) {
        return false;
    }
    loaded.serverKey = key;
    return true;
}

void FakeBackend::decorateHistorySignIn(const Account& current, Json::Value& answer) {
    if (current.serverKey.empty()) {
        return;
    }
    answer["accountInfo"]["id"] = current.userId;
    answer["accountInfo"]["server_key"] = toHex(current.serverKey);
}

} // namespace fakeserver
