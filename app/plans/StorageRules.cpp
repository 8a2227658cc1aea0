/*
 * Holds the rules by which the storage screens turn plan, space and camera data into texts and
 * decisions. One group of functions formats dates and names, another reads a camera's parameters
 * to decide which spaces it fits, and the last searches a received list of spaces for the result
 * of a change. They keep no state: the current time is passed in by the caller, and texts come
 * from the language tables. JSON of an unexpected kind mostly falls back to a default answer.
 */
#include "app/plans/StorageRules.h"

#include "app/common/QelUtils.h"
#include "app/common/SGTime.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"

#include <ctime>

namespace plans {
namespace {

constexpr int kCameraType = 1;
constexpr unsigned short kTrialYear = 9999;

SGTime readDate(const std::string& dateTime) {
    SGTime time; // zeroed
    time.updateDayTime4(dateTime);
    return time;
}

struct CameraFacts {
    bool sized = false;
    bool cloudSaving = false;
    std::string serial;
};

// Reads what cameraOffered needs from the parameters text. A camera saves to the cloud when
// encrypted storage is off and video_save_local is 0 or missing.
CameraFacts readFacts(const std::string& parameters) {
    const MYJson::Value root = QelUtils::getJsonFromWire(parameters);
    CameraFacts facts;
    if (!root.isObject()) {
        facts.cloudSaving = true; // no members: no encrypted storage, nothing saved locally
        return facts;
    }
    facts.sized = root.isMember("cameraVideoSizes");
    // The root is const, so asking for a missing member gives a null value and adds nothing to the
    // object.
    const MYJson::Value& e2ee = root["e2ee_storage"];
    const MYJson::Value& local = root["video_save_local"];
    // The switch may come as a boolean or as a number: true and 1 are on, 0 is off. Any other
    // kind, such as the text "true", counts as off.
    const bool e2eeOn = e2ee.isBool() ? e2ee.asBool() : (e2ee.isNumeric() && e2ee.asInt() != 0);
    const int saveLocal = local.isNumeric() || local.isBool() ? local.asInt() : 0;
    facts.cloudSaving = !e2eeOn && saveLocal == 0;
    const MYJson::Value& serial = root["serial_number"];
    facts.serial = serial.isString() ? serial.asString() : std::string();
    return facts;
}

} // namespace

std::string text(int key) { return Language::GetShowStringByKey(key); }
std::string rowName(int key) { return text(key) + ": "; }

std::string shortenTitle(std::string title) {
    // The length is counted in bytes, so letters outside ASCII weigh more than one. A title
    // exactly at the limit stays whole.
    if (title.size() > kLongTitleBytes) {
        QelUtils::replaceParameter(title, "History", "...");
    }
    return title;
}

std::string shownDate(const SGTime& time) { return time.getDefaultString(); }

std::string storageDateText(const std::string& dateTime) { return shownDate(readDate(dateTime)); }

std::string unixDateText(uint64_t seconds) {
    SGTime time;
    time.updateTime2(static_cast<long long>(seconds));
    return shownDate(time);
}

// Compares the end with the present time written in the same UTC form. Text that is too short or
// has no "T" after the date counts as expired.
int periodEndText(const std::string& dateTime, int64_t nowSeconds) {
    // The fixed-width form compares as text; the end's fraction or zone
    // letter, if any, follows the seconds and does not change the order.
    constexpr size_t kDateTimeLength = 19; // YYYY-MM-DDThh:mm:ss
    if (dateTime.size() < kDateTimeLength || dateTime[10] != 'T') {
        return kTextPlanExpired;
    }
    const time_t now = static_cast<time_t>(nowSeconds);
    std::tm utc{};
    char text[32] = {};
    if (gmtime_r(&now, &utc) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc) == 0) {
        return kTextPlanExpired;
    }
    // Only the first 19 characters count: at 2024-05-01T10:00:00, an end of
    // "2024-05-01T10:00:00.500Z" compares equal and is expired.
    return dateTime.compare(0, kDateTimeLength, text) > 0 ? kTextSubscriptionEnd : kTextPlanExpired;
}

int periodEndText(uint64_t endSeconds, int64_t nowSeconds) {
    // An end equal to the present second has passed: with both at 100 the plan is expired, with an
    // end of 101 it still runs. A negative time gives expired.
    return nowSeconds >= 0 && endSeconds > static_cast<uint64_t>(nowSeconds) ? kTextSubscriptionEnd : kTextPlanExpired;
}

bool isFreeTrial(const std::string& dateTime) { return readDate(dateTime).getYear() == kTrialYear; }

int recordingTypeText(const std::string& planId) {
    // The last letter of the plan id decides: "t" means continuous recording, anything else motion
    // alerts. The test for empty must come first, because back() has no meaning on an empty
    // string.
    return !planId.empty() && planId.back() == 't' ? kTextContinuous : kTextMotionAlert;
}

std::string spaceTypeText(const std::string& type, const std::string& subType) {
    if (type == "Ostrel") {
        return text(kTextOstrelCamera);
    }
    if (type == "Mobile") {
        return text(kTextMobileCamera);
    }
    if (type == "Ostrel_type" || type == "DID_type") {
        return subType;
    }
    return text(kTextAnyCamera);
}

// The space's type picks the rule. An "Ostrel" space needs a camera with cameraVideoSizes that
// saves to the cloud, and a "Mobile" space one without cameraVideoSizes. The two "_type" spaces
// also compare the serial number with subType.
bool cameraOffered(const std::string& type, const std::string& subType, const strTag_Camera_Info& camera) {
    const CameraFacts facts = readFacts(camera.parameters);
    const bool ownCamera = camera.type == kCameraType;
    if (type == "Ostrel") {
        return ownCamera && facts.sized && facts.cloudSaving;
    }
    if (type == "Mobile") {
        return ownCamera && !facts.sized;
    }
    if (type == "Ostrel_type") {
        // The part before the first dash names the model: "AB-123" gives "AB". A serial without a
        // dash is compared whole.
        const std::string prefix = facts.serial.substr(0, facts.serial.find('-'));
        return ownCamera && facts.sized && facts.cloudSaving && prefix == subType;
    }
    if (type == "DID_type") {
        // Here the whole serial must match, so the space fits a single device.
        return ownCamera && facts.sized && facts.serial == subType && facts.cloudSaving;
    }
    // Any other space type takes every camera except one of the own type with cameraVideoSizes
    // that does not save to the cloud.
    return !(ownCamera && facts.sized && !facts.cloudSaving);
}

bool e2eeStorageOn(const std::string& parameters) {
    const MYJson::Value root = QelUtils::getJsonFromWire(parameters);
    if (!root.isObject()) {
        return false;
    }
    const MYJson::Value& on = root["e2ee_storage"];
    return on.isBool() ? on.asBool() : (on.isNumeric() && on.asInt() != 0);
}

// The second period includes its first second, so the two meet without a gap. With const_start
// 100, motion_start 200 and end 300, the time 199 gives the first plan, 200 the second and 300
// none. An empty result means that no plan is in force.
std::string e2eePlanInForce(const E2EEStorageSpaceData& record, uint64_t now) {
    if (record.const_start < now && now < record.motion_start) {
        return record.const_plan_id;
    }
    if (record.motion_start <= now && now < record.end) {
        return record.motion_plan_id;
    }
    return "";
}

namespace {

// Each space object of the list, with its id read (0 when it has none).
template <typename Visit>
void forEachSpace(const MYJson::Value& spaces, Visit visit) {
    if (!spaces.isArray()) {
        return;
    }
    for (MYJson::ArrayIndex i = 0; i < spaces.size(); ++i) {
        const MYJson::Value& space = spaces[i];
        if (space.isObject()) {
            visit(space, space["id"].isIntegral() ? space["id"].asInt() : 0);
        }
    }
}

} // namespace

bool spaceHoldsCamera(const MYJson::Value& spaces, int billingId, uint32_t cameraId) {
    bool held = false;
    forEachSpace(spaces, [&](const MYJson::Value& space, int id) {
        const MYJson::Value& camera = space["camera_id"];
        // A camera_id that is null or missing reads as 0, so asking for camera 0 tells whether the
        // space has been emptied.
        held = held || (id == billingId && (camera.isIntegral() || camera.isNull()) && camera.asUInt() == cameraId);
    });
    return held;
}

// The subscription goes on while at least one of its spaces is active. A list without such a
// space, an empty one included, means that it has ended.
bool subscriptionEnded(const MYJson::Value& spaces, const std::string& subscriptionId) {
    bool renews = false;
    forEachSpace(spaces, [&](const MYJson::Value& space, int) {
        renews = renews || (space["subscription_id"].isString() &&
                            space["subscription_id"].asString() == subscriptionId && space["active"].asInt() != 0);
    });
    return !renews;
}

// Tells whether a purchase has shown up, by comparing the spaces held before it with the received
// list. An empty plan id never matches.
bool listHoldsNewSpaceOf(const std::vector<StorageSpaceData>& before, const MYJson::Value& spaces,
                         const std::string& planId) {
    size_t heldBefore = 0;
    for (const StorageSpaceData& space : before) {
        heldBefore += space.plan == planId ? 1 : 0;
    }
    size_t listed = 0;
    bool newId = false;
    forEachSpace(spaces, [&](const MYJson::Value& space, int id) {
        if (!space["plan"].isString() || space["plan"].asString() != planId) {
            return;
        }
        ++listed;
        bool knownThen = false;
        for (const StorageSpaceData& old : before) {
            // An id counts as known only together with the same plan, so a space that kept its id
            // but moved to this plan is new.
            knownThen = knownThen || (old.id == id && old.plan == planId);
        }
        newId = newId || !knownThen;
    });
    // Either sign is enough. With space 5 held before, a list with space 7 shows a new id, even if
    // 5 is gone; a list with 5 twice has no new id but counts 2 against 1.
    return !planId.empty() && (newId || listed > heldBefore);
}

} // namespace plans
