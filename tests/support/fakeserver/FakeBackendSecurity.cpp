// The account's alarm panel and settings groups, as the service's servers
// keep them: the status request (49) answered with the panel's pair as
// JSON text; disarm, away and stay (50, 51, 52) checked against the panel's
// PIN, then the state pushed (48) to every signed-in connection; an arming
// runs the exit delay of the "parameters" group on this thread's clock and
// ends armed; a trigger (the control file's "security entry") runs the
// entry delay to the alarm. 53 and 54 naming a settings group read and
// keep the account's groups; the time zone they carry stays the time
// zone's (FakeBackend.cpp answers 53 and 54 that name no group).
#include "tests/support/fakeserver/FakeBackend.h"

#include "app/net/FrameCommands.h"

#include <cstdio>
#include <tuple>

namespace fakeserver {

namespace {

constexpr int kDisarmed = 1;
constexpr int kSteady = 0;
constexpr int kExitDelay = 1;
constexpr int kEntryDelay = 2;
constexpr int kAlarm = 9;
constexpr const char* kDelayGroup = "parameters";

// The seconds of a delay of the group, 0 when it is off.
int delaySeconds(const Account& current, const char* onKey, const char* timeKey) {
    const auto found = current.settingGroups.find(kDelayGroup);
    if (found == current.settingGroups.end()) {
        return 0;
    }
    const Json::Value& group = found->second;
    const int seconds = group.get(timeKey, 0).isNumeric() ? group.get(timeKey, 0).asInt() : 0;
    return group.get(onKey, 0).isNumeric() && group.get(onKey, 0).asInt() != 0 && seconds > 0 ? seconds : 0;
}

Json::Value statusPayload(const Account::SecurityPanel& panel) {
    Json::Value pair(Json::objectValue);
    pair["arm_level"] = panel.armLevel;
    pair["arm_status"] = panel.armStatus;
    return pair;
}

} // namespace

std::map<std::string, Json::Value> Account::defaultSettingGroups() {
    Json::Value delays(Json::objectValue);
    delays["exitDelay"] = 1;
    delays["exitDelayTime"] = 30;
    delays["entryDelay"] = 1;
    delays["entryDelayTime"] = 30;
    return {{kDelayGroup, delays}};
}

bool FakeBackend::loadSecurity(const Json::Value& script, Account& loaded) {
    if (!script.isMember("security")) {
        return true;
    }
    const Json::Value& security = script["security"];
    if (!security.isObject()) {
        return false;
    }
    loaded.security.armLevel = security.get("armLevel", loaded.security.armLevel).asInt();
    loaded.security.armStatus = security.get("armStatus", loaded.security.armStatus).asInt();
    loaded.security.pin = security.get("pin", loaded.security.pin).asString();
    Json::Value& delays = loaded.settingGroups[kDelayGroup];
    for (const auto& [scriptKey, onKey, timeKey] :
         {std::tuple{"exitDelay", "exitDelay", "exitDelayTime"}, std::tuple{"entryDelay", "entryDelay", "entryDelayTime"}}) {
        if (security.isMember(scriptKey)) {
            if (!security[scriptKey].isInt() || security[scriptKey].asInt() < 0) {
                return false;
            }
            delays[timeKey] = security[scriptKey].asInt();
            delays[onKey] = security[scriptKey].asInt() > 0 ? 1 : 0;
        }
    }
    return true;
}

void FakeBackend::addPanelStatus(const Account& current, Json::Value& signInAnswer) {
    signInAnswer["panel"]["status"] = compactJson(statusPayload(current.security));
}

Account::SecurityPanel FakeBackend::securityPanel() const {
    std::lock_guard<std::mutex> lock(mutex);
    return account.security;
}

void FakeBackend::setSecurityState(int armLevel, int armStatus, int nextStatus, int seconds) {
    account.security.armLevel = armLevel;
    account.security.armStatus = armStatus;
    securityNextStatus = seconds >= 0 ? nextStatus : -1;
    securityDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds < 0 ? 0 : seconds);
    securityChanged = true;
    wake();
}

bool FakeBackend::triggerSecurity(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex);
    Account::SecurityPanel& panel = account.security;
    const bool armed = panel.armLevel != kDisarmed && panel.armStatus == kSteady;
    if (what == "entry" && armed) {
        const int seconds = delaySeconds(account, "entryDelay", "entryDelayTime");
        if (seconds > 0) {
            setSecurityState(panel.armLevel, kEntryDelay, kAlarm, seconds);
        } else {
            setSecurityState(panel.armLevel, kAlarm, -1, -1);
        }
        return true;
    }
    if (what == "alarm") {
        setSecurityState(panel.armLevel, kAlarm, -1, -1);
        return true;
    }
    if (what == "disarm") {
        setSecurityState(kDisarmed, kSteady, -1, -1);
        return true;
    }
    int level = 0;
    int status = 0;
    char rest = 0;
    if (std::sscanf(what.c_str(), "pair %d %d %c", &level, &status, &rest) == 2) {
        setSecurityState(level, status, -1, -1); // any pair, as a panel might report it
        return true;
    }
    return false;
}

bool FakeBackend::answerSecurity(Connection& connection, const WireFrame& frame) {
    if (frame.type != FRAME_CMD_REQ || (frame.dst != kServerAddress && frame.dst != 0)) {
        return false;
    }
    const uint8_t cmd = frame.cmd;
    const Json::Value request = parseJson(frame.payload);
    Json::Value answer(Json::objectValue);
    std::string line;
    {
        std::lock_guard<std::mutex> lock(mutex);
        Account::SecurityPanel& panel = account.security;
        if (cmd == FRAME_CMD_SECURITY_GET_STATUS) {
            answer["status"] = 1;
            answer["security_status"] = compactJson(statusPayload(panel));
        } else if (cmd == FRAME_CMD_SECURITY_DISARM || cmd == FRAME_CMD_SECURITY_AWAY ||
                   cmd == FRAME_CMD_SECURITY_STAY) {
            const bool pinRight = request.isObject() && request["pin"].isString() &&
                                  request["pin"].asString() == panel.pin;
            const bool arming = cmd != FRAME_CMD_SECURITY_DISARM;
            if (!pinRight) {
                answer["status"] = 0;
                answer["message"] = "Wrong PIN";
                line = "security panel: wrong PIN for " + std::to_string(cmd);
            } else if (arming && !(panel.armLevel == kDisarmed && panel.armStatus == kSteady)) {
                answer["status"] = 0;
                answer["message"] = "Disarm first";
                line = "security panel: not disarmed, " + std::to_string(cmd) + " refused";
            } else {
                answer["status"] = 1;
                if (!arming) {
                    setSecurityState(kDisarmed, kSteady, -1, -1);
                } else {
                    const int level = cmd == FRAME_CMD_SECURITY_AWAY ? 3 : 2;
                    const int seconds = delaySeconds(account, "exitDelay", "exitDelayTime");
                    if (seconds > 0) {
                        setSecurityState(level, kExitDelay, kSteady, seconds);
                    } else {
                        setSecurityState(level, kSteady, -1, -1);
                    }
                }
                line = "security panel: " + std::to_string(cmd) + " accepted";
            }
        } else if (cmd == FRAME_CMD_GET_TIMEZONE || cmd == FRAME_CMD_SET_TIMEZONE) {
            if (!request.isObject()) {
                return false;
            }
            bool named = false;
            bool bad = false;
            for (auto& [name, group] : account.settingGroups) {
                if (!request.isMember(name)) {
                    continue;
                }
                named = true;
                if (cmd == FRAME_CMD_GET_TIMEZONE) {
                    if (request[name].asBool()) {
                        answer[name] = compactJson(group);
                    }
                    continue;
                }
                const Json::Value kept =
                    request[name].isString() ? parseJson(request[name].asString()) : Json::Value();
                if (!kept.isObject()) {
                    bad = true;
                } else {
                    group = kept;
                }
            }
            if (!named) {
                return false; // the time zone's alone
            }
            if (cmd == FRAME_CMD_GET_TIMEZONE) {
                answer["timezone"] = account.timezone;
            } else if (request["timezone"].isString() && !request["timezone"].asString().empty()) {
                account.timezone = request["timezone"].asString();
            }
            answer["status"] = bad ? 0 : 1;
            if (bad) {
                answer["message"] = "A settings group is no JSON object";
            }
        } else {
            return false;
        }
    }
    if (!line.empty()) {
        logLine(line);
    }
    reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compactJson(answer));
    return true;
}

void FakeBackend::runSecurityPanel() {
    Json::Value push;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (securityNextStatus >= 0 && std::chrono::steady_clock::now() >= securityDeadline) {
            const int next = securityNextStatus;
            securityNextStatus = -1;
            account.security.armStatus = next;
            securityChanged = true;
        }
        if (!securityChanged) {
            return;
        }
        securityChanged = false;
        push = statusPayload(account.security);
    }
    WireFrame frame;
    frame.cmd = FRAME_CMD_SECURITY_STATUS_BROADCAST;
    frame.type = FRAME_CMD_REQ;
    frame.payload = compactJson(push);
    sendToSignedIn(frame);
    logLine("sent 48 push: " + frame.payload);
}

} // namespace fakeserver
