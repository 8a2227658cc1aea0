/*
 * Writes the bodies of the load and save requests for the notification settings. In a save, each
 * option set is first written as a JSON text of its own and then stored as a string member, so the
 * receiver has to parse twice.
 */
#include "app/alerts/NotificationOptions.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"

namespace alerts {

namespace {

// Switch and key are paired by position, so the order of kEventKeys decides the meaning: {true,
// false, false, true, false} sets "motion" and "device" to 1 and the other three to 0.
std::string eventSet(const std::array<bool, 5>& switches) {
    MYJson::Value set(MYJson::objectValue);
    for (size_t index = 0; index < kEventKeys.size(); ++index) {
        set[kEventKeys[index]] = switches[index] ? 1 : 0;
    }
    return QelUtils::getFastString(set);
}

} // namespace

std::string optionsRequest() {
    MYJson::Value request(MYJson::objectValue);
    request["alert_option"] = true;
    request["push_option"] = true;
    request["notification_option"] = true;
    return QelUtils::getFastString(request);
}

std::string saveRequest(const NotificationValues& values) {
    MYJson::Value request(MYJson::objectValue);
    request["alertOption"] = eventSet(values.alert);
    request["pushOption"] = eventSet(values.push);
    if (!tokenOfDevice.empty()) {
        // A token already present is only the condition; the value sent is fetched anew and also
        // replaces the global one.
        const char* registration = Utils::getRegId();
        tokenOfDevice = registration != nullptr ? registration : "";
        MYJson::Value pushInfo(MYJson::objectValue);
        pushInfo["deviceType"] = pushType;
        pushInfo["pushToken"] = tokenOfDevice;
        if (!pushTokenVoip.empty()) {
            pushInfo["pushTokenVoip"] = pushTokenVoip;
        }
        request["pushInfo"] = pushInfo;
    }
    MYJson::Value notification(MYJson::objectValue);
    notification["activated"] = values.activated;
    notification["when"] = values.when;
    notification["interval"] = values.interval;
    request["notificationOption"] = QelUtils::getFastString(notification);
    return QelUtils::getFastString(request);
}

} // namespace alerts
