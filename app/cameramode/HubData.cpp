#include "app/cameramode/HubData.h"

#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"

namespace {

bool has(const MYJson::Value& object, const char* key) { return object.isObject() && object.isMember(key); }

std::string textOf(const MYJson::Value& object, const char* key) {
    return has(object, key) ? object[key].asString() : std::string();
}

int intOf(const MYJson::Value& object, const char* key) { return has(object, key) ? object[key].asInt() : 0; }

} // namespace

void HubData::takeSiren() {
    const MYJson::Value parameters = QelUtils::getJsonFromWire(record.parameters);
    if (has(parameters, "siren")) {
        siren = parameters["siren"].asInt() == 1;
    }
    record.siren = siren;
}

void HubData::takeHub(const std::string& text, const char* memberName) {
    const MYJson::Value root = QelUtils::getJsonFromWire(text);
    std::lock_guard<std::mutex> lock(mutex);
    hubInfo.clear();
    if (!has(root, memberName)) {
        return;
    }
    const MYJson::Value& hub = root[memberName];
    hubName = textOf(hub, "name");
    record.name = hubName;
    record.parameters = textOf(hub, "parameters");
    record.id = intOf(hub, "id");
    record.addrId = has(hub, "addr_id") ? hub["addr_id"].asUInt() : 0;
    record.type = intOf(hub, "type");
    record.accountId = intOf(hub, "account_id");
    hubInfo = QelUtils::getFastString(hub);
    takeSiren();
}

void HubData::setHubInfo(const std::string& text) { takeHub(text, "hubInfo"); }

void HubData::setHubInfo2(const std::string& text) { takeHub(text, "info"); }

void HubData::setHubInfo3(const std::string& text) {
    const MYJson::Value hub = QelUtils::getJsonFromWire(text);
    std::lock_guard<std::mutex> lock(mutex);
    hubInfo.clear();
    if (!hub.isObject()) {
        return;
    }
    hubName = textOf(hub, "name");
    record.name = hubName;
    record.parameters = textOf(hub, "parameters");
    hubInfo = QelUtils::getFastString(hub);
    takeSiren();
}

std::string HubData::getHubInfo() {
    std::lock_guard<std::mutex> lock(mutex);
    return hubInfo;
}

std::string HubData::getHubName() {
    std::lock_guard<std::mutex> lock(mutex);
    return hubName;
}

bool HubData::getSirenStatus() {
    std::lock_guard<std::mutex> lock(mutex);
    return siren;
}

strTag_Hub_Info HubData::getHubInfo2() {
    std::lock_guard<std::mutex> lock(mutex);
    return record;
}

void HubData::setHubName(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex);
    hubName = name;
    record.name = name;
}

void HubData::setSirenStatus(bool on) {
    std::lock_guard<std::mutex> lock(mutex);
    siren = on;
    record.siren = on;
}
