// The account's notification settings on the fake back end, three of the
// account's settings groups: the script's "notificationSettings"
// ({"alert_option":{..},"push_option":{..},"notification_option":{..}},
// objects); the groups a settings request (53) asks for with true, added to
// its reply as compact JSON texts, as the service's servers carry them (a
// 53 naming a group already kept is answered with the other groups, in
// FakeBackendSecurity.cpp); and a save (54) whose "alertOption",
// "pushOption" or "notificationOption" texts replace the groups they name.
#include "tests/support/fakeserver/FakeBackend.h"

namespace fakeserver {

namespace {

// The save's name of each group (54 names them in lower camel case).
struct Group {
    const char* asked;
    const char* saved;
};
constexpr Group kGroups[] = {
    {"alert_option", "alertOption"},
    {"push_option", "pushOption"},
    {"notification_option", "notificationOption"},
};

} // namespace

void loadNotificationSettings(const Json::Value& script, Account& account) {
    const Json::Value& settings = script["notificationSettings"];
    if (!settings.isObject()) {
        return;
    }
    for (const Group& group : kGroups) {
        if (settings[group.asked].isObject()) {
            account.settingGroups[group.asked] = settings[group.asked];
        }
    }
}

void addNotificationGroups(const Account& account, const Json::Value& request, Json::Value& answer) {
    if (!request.isObject()) {
        return;
    }
    for (const Group& group : kGroups) {
        if (request[group.asked].isBool() && request[group.asked].asBool()) {
            const auto kept = account.settingGroups.find(group.asked);
            answer[group.asked] = compactJson(kept != account.settingGroups.end() ? kept->second
                                                                            : Json::Value(Json::objectValue));
        }
    }
}

bool keepNotificationGroups(Account& account, const Json::Value& request) {
    bool kept = false;
    if (!request.isObject()) {
        return false;
    }
    for (const Group& group : kGroups) {
        if (!request[group.saved].isString()) {
            continue;
        }
        const Json::Value set = parseJson(request[group.saved].asString());
        if (set.isObject()) {
            account.settingGroups[group.asked] = set;
            kept = true;
        }
    }
    return kept;
}

} // namespace fakeserver
