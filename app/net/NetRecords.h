// The account's records as the service's servers describe them: one camera,
// one hub, one storage-plan offer. They are plain values handed around by
// copy (screens take them as construction arguments), so each has every
// text empty, every number 0 and every flag false when default-made, and a
// move takes the texts over (the source is left with empty texts, its
// numbers and flags as they were).
//
// Below the records: how a server JSON object becomes a record, and how the
// account's lists are filled and updated from server replies. Those helpers
// take no lock; the account store calls them under its own. The JSON reading
// never fails: a missing, null or wrong-typed member reads as 0 or an empty
// text as MYJson's as* readers give it (true/false as 1/0 or "true"/"false",
// reals cut toward zero, numbers as decimal text, "Array" / "Object").
#pragma once

#include "app/common/MYJson.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

struct strTag_Camera_Info {
    uint32_t id = 0;
    int32_t cameraHandlerId = 0;
    int32_t type = 0;
    std::string name;
    std::string username;
    std::string password;
    std::string macAddress;
    std::string ipAddress;
    int32_t httpPort = 0;
    int32_t rtspPort = 0;
    std::string parameters;
    std::string dateCreated;
    std::string dateUpdated;
    uint32_t addrId = 0;
    int32_t hubId = 0;
    bool isLive = false;
    bool motionDetect = false;
    bool soundDetect = false;
    std::string json;

    strTag_Camera_Info();
    strTag_Camera_Info(const strTag_Camera_Info& other);
    strTag_Camera_Info(strTag_Camera_Info&& other) noexcept;
    strTag_Camera_Info& operator=(const strTag_Camera_Info& other);
    strTag_Camera_Info& operator=(strTag_Camera_Info&& other) noexcept;
    ~strTag_Camera_Info();
};

struct strTag_Hub_Info {
    int32_t id = 0;
    int32_t accountId = 0;
    int32_t type = 0;
    std::string name;
    std::string parameters;
    uint32_t addrId = 0;
    int32_t isActivated = 0;
    bool siren = false;

    strTag_Hub_Info();
    strTag_Hub_Info(const strTag_Hub_Info& other);
    strTag_Hub_Info(strTag_Hub_Info&& other) noexcept;
    strTag_Hub_Info& operator=(const strTag_Hub_Info& other);
    strTag_Hub_Info& operator=(strTag_Hub_Info&& other) noexcept;
    ~strTag_Hub_Info();
};

struct strTag_Plan_Info {
    std::string planName;
    std::string planId;
    std::string billingCircle;
    int32_t planPeriod = 0;
    float price = 0.0f;
    float amount = 0.0f;
    std::string currency;

    strTag_Plan_Info();
    strTag_Plan_Info(const strTag_Plan_Info& other);
    strTag_Plan_Info(strTag_Plan_Info&& other) noexcept;
    strTag_Plan_Info& operator=(const strTag_Plan_Info& other);
    strTag_Plan_Info& operator=(strTag_Plan_Info&& other) noexcept;
    ~strTag_Plan_Info();
};

namespace netrecords {

// How "id" is read: a list element reads it as a signed number (stored
// bit for bit, so -1 becomes 0xFFFFFFFF), a single-record update as an
// unsigned one (clamped, so -1 becomes 0).
enum class IdRead { Signed, Unsigned };

// One camera from its server object: every key but "mac_address" and the
// camera-mode flags, which stay empty and false; `json` is the whole object
// as compact JSON text, with each key read here that the object lacks as a
// null member (an element that is no object as it came).
strTag_Camera_Info cameraFromJson(const MYJson::Value& camera, IdRead idRead);

// One hub from its server object. When `hubIdFallback` is set and "id"
// reads 0, "hubId" is read into `id` instead (the single-record update).
strTag_Hub_Info hubFromJson(const MYJson::Value& hub, bool hubIdFallback);

// One plan offer from its server object; a numeric "plan_id" becomes its
// decimal text.
strTag_Plan_Info planFromJson(const MYJson::Value& plan);

// The list replaced by one record per element, in array order; false (and
// the list unchanged) when the value is not an array.
[[nodiscard]] bool fillCameraList(const MYJson::Value& cameras, std::list<strTag_Camera_Info>& list);
[[nodiscard]] bool fillHubList(const MYJson::Value& hubs, std::list<strTag_Hub_Info>& list);

// The first record with the same id overwritten, or the record appended
// when none has it.
void updateCameraInList(const MYJson::Value& camera, std::list<strTag_Camera_Info>& list);
void updateHubInList(const MYJson::Value& hub, std::list<strTag_Hub_Info>& list);

// The plans of a reply holding "status" and "list": the vector replaced only
// when "status" is 1 and "list" is a non-empty array. Returns whether the
// vector was replaced; a caller whose vector is still empty after a false
// result asks the server for the plans again.
[[nodiscard]] bool fillPlanList(const MYJson::Value& reply, std::vector<strTag_Plan_Info>& plans);

} // namespace netrecords
