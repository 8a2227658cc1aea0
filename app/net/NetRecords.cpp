#include "app/net/NetRecords.h"

#include "app/common/QelUtils.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// A moved-from std::string is only "valid but unspecified"; callers rely
// on the source's texts being empty after a move, so say it outright.
std::string take(std::string& text) {
    return std::exchange(text, std::string());
}

int32_t intMember(const MYJson::Value& object, const char* key) {
    return object[key].asInt();
}

uint32_t uintMember(const MYJson::Value& object, const char* key) {
    return object[key].asUInt();
}

std::string textMember(const MYJson::Value& object, const char* key) {
    return object[key].asString();
}

// The keys a camera record reads from its server object.
constexpr const char* kCameraKeys[] = {
    "id",        "camera_handler_id", "type",       "name",         "username",     "password", "ip_address",
    "http_port", "rtsp_port",         "parameters", "date_created", "date_updated", "addr_id",  "hub_id",
};

// The camera's object as the record keeps it: whatever it carried, and
// each key the record reads that it lacks as a null member, so the text a
// camera edit is built from names every one of them. An element that is
// no object is kept as it came.
std::string cameraText(const MYJson::Value& camera) {
    const auto lacks = [&camera](const char* key) { return !camera.isMember(key); };
    if (!camera.isObject() || std::none_of(std::begin(kCameraKeys), std::end(kCameraKeys), lacks)) {
        return QelUtils::getFastString(camera);
    }
    MYJson::Value whole = camera;
    for (const char* key : kCameraKeys) {
        if (lacks(key)) {
            whole[key] = MYJson::Value(MYJson::nullValue);
        }
    }
    return QelUtils::getFastString(whole);
}

} // namespace

// ----- Camera ----------------------------------------------------------------

strTag_Camera_Info::strTag_Camera_Info() = default;
strTag_Camera_Info::strTag_Camera_Info(const strTag_Camera_Info& other) = default;
strTag_Camera_Info& strTag_Camera_Info::operator=(const strTag_Camera_Info& other) = default;
strTag_Camera_Info::~strTag_Camera_Info() = default;

strTag_Camera_Info::strTag_Camera_Info(strTag_Camera_Info&& other) noexcept {
    *this = std::move(other);
}

strTag_Camera_Info& strTag_Camera_Info::operator=(strTag_Camera_Info&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    id = other.id;
    cameraHandlerId = other.cameraHandlerId;
    type = other.type;
    name = take(other.name);
    username = take(other.username);
    password = take(other.password);
    macAddress = take(other.macAddress);
    ipAddress = take(other.ipAddress);
    httpPort = other.httpPort;
    rtspPort = other.rtspPort;
    parameters = take(other.parameters);
    dateCreated = take(other.dateCreated);
    dateUpdated = take(other.dateUpdated);
    addrId = other.addrId;
    hubId = other.hubId;
    isLive = other.isLive;
    motionDetect = other.motionDetect;
    soundDetect = other.soundDetect;
    json = take(other.json);
    return *this;
}

// ----- Hub -------------------------------------------------------------------

strTag_Hub_Info::strTag_Hub_Info() = default;
strTag_Hub_Info::strTag_Hub_Info(const strTag_Hub_Info& other) = default;
strTag_Hub_Info& strTag_Hub_Info::operator=(const strTag_Hub_Info& other) = default;
strTag_Hub_Info::~strTag_Hub_Info() = default;

strTag_Hub_Info::strTag_Hub_Info(strTag_Hub_Info&& other) noexcept {
    *this = std::move(other);
}

strTag_Hub_Info& strTag_Hub_Info::operator=(strTag_Hub_Info&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    id = other.id;
    accountId = other.accountId;
    type = other.type;
    name = take(other.name);
    parameters = take(other.parameters);
    addrId = other.addrId;
    isActivated = other.isActivated;
    siren = other.siren;
    return *this;
}

// ----- Plan ------------------------------------------------------------------

strTag_Plan_Info::strTag_Plan_Info() = default;
strTag_Plan_Info::strTag_Plan_Info(const strTag_Plan_Info& other) = default;
strTag_Plan_Info& strTag_Plan_Info::operator=(const strTag_Plan_Info& other) = default;
strTag_Plan_Info::~strTag_Plan_Info() = default;

strTag_Plan_Info::strTag_Plan_Info(strTag_Plan_Info&& other) noexcept {
    *this = std::move(other);
}

strTag_Plan_Info& strTag_Plan_Info::operator=(strTag_Plan_Info&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    planName = take(other.planName);
    planId = take(other.planId);
    billingCircle = take(other.billingCircle);
    planPeriod = other.planPeriod;
    price = other.price;
    amount = other.amount;
    currency = take(other.currency);
    return *this;
}

// ----- From the server's JSON -----------------------------------------------

namespace netrecords {

strTag_Camera_Info cameraFromJson(const MYJson::Value& camera, IdRead idRead) {
    strTag_Camera_Info info;
    info.id = idRead == IdRead::Signed ? static_cast<uint32_t>(intMember(camera, "id"))
                                       : uintMember(camera, "id");
    info.cameraHandlerId = intMember(camera, "camera_handler_id");
    info.type = intMember(camera, "type");
    info.name = textMember(camera, "name");
    info.username = textMember(camera, "username");
    info.password = textMember(camera, "password");
    info.ipAddress = textMember(camera, "ip_address");
    info.httpPort = intMember(camera, "http_port");
    info.rtspPort = intMember(camera, "rtsp_port");
    info.parameters = textMember(camera, "parameters");
    info.dateCreated = textMember(camera, "date_created");
    info.dateUpdated = textMember(camera, "date_updated");
    info.addrId = uintMember(camera, "addr_id");
    info.hubId = intMember(camera, "hub_id");
    info.json = cameraText(camera);
    return info;
}

strTag_Hub_Info hubFromJson(const MYJson::Value& hub, bool hubIdFallback) {
    strTag_Hub_Info info;
    info.id = intMember(hub, "id");
    if (hubIdFallback && info.id == 0) {
        info.id = intMember(hub, "hubId");
    }
    info.accountId = intMember(hub, "account_id");
    info.type = intMember(hub, "type");
    info.name = textMember(hub, "name");
    info.parameters = textMember(hub, "parameters");
    info.addrId = uintMember(hub, "addr_id");
    info.isActivated = intMember(hub, "is_activated");
    return info;
}

strTag_Plan_Info planFromJson(const MYJson::Value& plan) {
    strTag_Plan_Info info;
    info.planName = textMember(plan, "plan_name");
    info.planId = textMember(plan, "plan_id");
    info.billingCircle = textMember(plan, "billing_circle");
    info.planPeriod = intMember(plan, "plan_period");
    info.price = plan["price"].asFloat();
    info.amount = plan["amount"].asFloat();
    info.currency = textMember(plan, "currency");
    return info;
}

namespace {

template <typename Record, typename Build>
bool fillList(const MYJson::Value& elements, std::list<Record>& list, Build build) {
    if (!elements.isArray()) {
        return false;
    }
    list.clear();
    for (MYJson::ArrayIndex i = 0; i < elements.size(); ++i) {
        list.push_back(build(elements[i]));
    }
    return true;
}

template <typename Record>
void overwriteFirstOrAppend(Record&& record, std::list<Record>& list) {
    for (Record& stored : list) {
        if (stored.id == record.id) {
            stored = record;
            return;
        }
    }
    list.push_back(std::move(record));
}

} // namespace

bool fillCameraList(const MYJson::Value& cameras, std::list<strTag_Camera_Info>& list) {
    return fillList(cameras, list, [](const MYJson::Value& camera) {
        return cameraFromJson(camera, IdRead::Signed);
    });
}

bool fillHubList(const MYJson::Value& hubs, std::list<strTag_Hub_Info>& list) {
    return fillList(hubs, list, [](const MYJson::Value& hub) { return hubFromJson(hub, false); });
}

void updateCameraInList(const MYJson::Value& camera, std::list<strTag_Camera_Info>& list) {
    overwriteFirstOrAppend(cameraFromJson(camera, IdRead::Unsigned), list);
}

void updateHubInList(const MYJson::Value& hub, std::list<strTag_Hub_Info>& list) {
    overwriteFirstOrAppend(hubFromJson(hub, true), list);
}

bool fillPlanList(const MYJson::Value& reply, std::vector<strTag_Plan_Info>& plans) {
    const MYJson::Value& list = reply["list"];
    if (reply["status"].asInt() != 1 || !list.isArray() || list.size() == 0) {
        return false;
    }
    plans.clear();
    plans.reserve(list.size());
    for (MYJson::ArrayIndex i = 0; i < list.size(); ++i) {
        plans.push_back(planFromJson(list[i]));
    }
    return true;
}

} // namespace netrecords
