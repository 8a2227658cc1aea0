// Cloud storage: the plan catalogue (main thread), the storage spaces with
// the labels derived from their plans (m_storageSpaceLock), purchase groups,
// end-to-end-encrypted storage, service regions and the object-storage
// credentials (m_storageCredentialLock).
#include "app/account/AccountData.h"

#include "app/account/AccountJson.h"
#include "app/account/AccountLists.h"
#include "app/common/QelUtils.h"
#include "engine/base/Clock.h"

#include <algorithm>

using namespace account;

namespace {

constexpr const char* kGoogleDrivePlan = "norvale_camera_googledrive";
constexpr const char* kConstTag = "_const";
constexpr const char* kFreeSubType = "free";
constexpr const char* kGroupIds[] = {"A", "B", "C", "D"};

E2EEStorageSpaceData e2eeFromJson(const MYJson::Value& object) {
    E2EEStorageSpaceData record;
    record.accountId = json::integer(object, "accountId");
    record.DID = json::text(object, "DID");
    record.const_start = json::unsigned64(object, "const_start");
    record.const_plan_id = json::text(object, "const_plan_id");
    record.motion_start = json::unsigned64(object, "motion_start");
    record.motion_plan_id = json::text(object, "motion_plan_id");
    record.end = json::unsigned64(object, "end");
    return record;
}

auto withDeviceId(const std::string& deviceId) {
    return [&deviceId](const E2EEStorageSpaceData& record) { return record.DID == deviceId; };
}

} // namespace

// ----- Plan catalogue ----------------------------------------------------------

void AccountData::requestPlanCatalogue() {
    const double now = tess::Clock::monotonicSeconds();
    if (m_planRequestOutstanding && now < m_planRequestDeadline) {
        return;
    }
    if (now < m_planNextAllowed) {
        m_planRetryWanted = true; // the tick asks once the back-off has passed
        return;
    }
    m_planRequestOutstanding = true;
    m_planRequestDeadline = now + kPlanReplyWait;
    m_planRetryWanted = false;
    sendToServer(FRAME_CMD_PLAN_LIST, "{}");
}

void AccountData::updatePlanInfo(const std::string& reply) {
    m_planRequestOutstanding = false;
    const MYJson::Value root = QelUtils::getJsonFromWire(reply);
    if (netrecords::fillPlanList(root, m_planInfoList)) {
        onPlanCatalogueFilled();
    }
    if (m_planInfoList.empty()) {
        // A server that keeps answering without plans is asked again,
        // each time a little later.
        m_planNextAllowed = tess::Clock::monotonicSeconds() + m_planBackoff;
        m_planBackoff = std::min(m_planBackoff * 2.0, kPlanBackoffMost);
        requestPlanCatalogue();
    }
}

void AccountData::onPlanCatalogueFilled() {
    m_planBackoff = kPlanBackoffFirst;
    m_planNextAllowed = 0.0;
    m_planRetryWanted = false;
    // Spaces built while the catalogue was empty (or older) get their labels now.
    relabelStorageSpaces();
}

strTag_Plan_Info AccountData::getPlanInfoById(const std::string& planId) {
    if (m_planInfoList.empty()) {
        requestPlanCatalogue();
    }
    return lists::copyOfFirst(m_planInfoList, [&planId](const strTag_Plan_Info& plan) { return plan.planId == planId; });
}

std::vector<strTag_Plan_Info> AccountData::getPlanInfoList() { return m_planInfoList; }

// ----- Storage spaces ----------------------------------------------------------

void AccountData::deriveFromPlan(StorageSpaceData& space, bool fromRebuild) {
    space.plan_label.clear();
    space.period_prefix.clear();
    space.plan_period = 0;
    space.billing_circle.clear();
    space.price_label.clear();
    space.amount_label.clear();
    const strTag_Plan_Info plan = getPlanInfoById(space.plan);
    if (plan.planId.empty()) {
        return;
    }
    space.plan_period = plan.planPeriod;
    const int days = space.plan_period / 24;
    space.period_prefix = days <= 0 ? std::string("4h/") : QelUtils::itoa(days, 0) + "d/";
    space.plan_label = plan.planName;
    if (fromRebuild && space.sub_type == kFreeSubType) {
        if (space.plan_period == 4) {
            space.plan_label = "Free 4 HRs Video History(Const.)";
        } else if (space.plan_period == 24) {
            space.plan_label = "Free 24 HRs Video History(Const.)";
        }
    }
    space.billing_circle = plan.billingCircle;
    space.price_label = QelUtils::moneyText(plan.currency, plan.price) + "/Camera/Month";
    space.amount_label = plan.currency + QelUtils::ftoa(plan.amount, 2) + ".00";
}

StorageSpaceData AccountData::buildStorageSpace(const MYJson::Value& object, bool fromRebuild) {
    StorageSpaceData space;
    space.id = json::integer(object, "id");
    space.account_id = json::integer(object, "account_id");
    space.camera_id = json::unsignedInteger(object, "camera_id");
    space.active = json::integer(object, "active");
    space.plan = json::text(object, "plan");
    space.billing_started = json::text(object, "billing_started");
    space.billing_expired = json::text(object, "billing_expired");
    space.group_id = json::text(object, "group_id");
    space.type = json::text(object, "type");
    space.sub_type = json::text(object, "sub_type");
    space.subscription_id = json::text(object, space.group_id.empty() ? "subscription_id" : "product_id");
    if (getCameraInfo().id == space.camera_id) {
        getCameraData()->setGoogleDrive(space.plan == kGoogleDrivePlan);
    }
    space.is_const = space.plan.find(kConstTag) != std::string::npos;
    deriveFromPlan(space, fromRebuild);
    return space;
}

void AccountData::relabelStorageSpaces() {
    // Only the main thread changes the list, so the copy is still current
    // when it goes back; the plan lookups run without the lock.
    std::vector<StorageSpaceEntry> entries;
    {
        AutoLinuxLock lock(&m_storageSpaceLock);
        entries = m_storageSpaceList;
    }
    for (StorageSpaceEntry& entry : entries) {
        deriveFromPlan(entry.data, entry.fromRebuild);
    }
    AutoLinuxLock lock(&m_storageSpaceLock);
    m_storageSpaceList = std::move(entries);
}

void AccountData::setStorageSpaceData(const std::string& reply) {
    const MYJson::Value root = QelUtils::getJsonFromWire(reply);
    setBillingCycle(json::text(root, "billingCycle"));
    std::vector<StorageSpaceEntry> entries;
    const MYJson::Value& list = json::member(root, "list");
    if (list.isArray()) {
        for (MYJson::ArrayIndex i = 0; i < list.size(); ++i) {
            entries.push_back({buildStorageSpace(list[i], true), true});
        }
    }
    AutoLinuxLock lock(&m_storageSpaceLock);
    m_storageSpaceList = std::move(entries);
}

void AccountData::updateStorageSpaceData(MYJson::Value info) {
    StorageSpaceEntry entry{buildStorageSpace(info, false), false};
    const int id = entry.data.id;
    AutoLinuxLock lock(&m_storageSpaceLock);
    lists::replaceFirstOrAppend(m_storageSpaceList, [id](const StorageSpaceEntry& stored) { return stored.data.id == id; },
                                std::move(entry));
}

std::vector<StorageSpaceData> AccountData::getStorageSpaceData() {
    AutoLinuxLock lock(&m_storageSpaceLock);
    std::vector<StorageSpaceData> spaces;
    spaces.reserve(m_storageSpaceList.size());
    for (const StorageSpaceEntry& entry : m_storageSpaceList) {
        spaces.push_back(entry.data);
    }
    return spaces;
}

template <typename Match>
StorageSpaceData AccountData::firstStorageSpace(Match match) {
    AutoLinuxLock lock(&m_storageSpaceLock);
    StorageSpaceEntry none;
    none.data.id = -1;
    return lists::copyOfFirst(m_storageSpaceList, [&match](const StorageSpaceEntry& entry) { return match(entry.data); },
                              none)
        .data;
}

StorageSpaceData AccountData::getStorageSpaceDataById(int id) {
    return firstStorageSpace([id](const StorageSpaceData& space) { return space.id == id; });
}

StorageSpaceData AccountData::getStorageSpaceDataByCameraId(uint32_t cameraId) {
    return firstStorageSpace([cameraId](const StorageSpaceData& space) { return space.camera_id == cameraId; });
}

bool AccountData::checkStorageCameraId(uint32_t cameraId) {
    AutoLinuxLock lock(&m_storageSpaceLock);
    return lists::any(m_storageSpaceList, [cameraId](const StorageSpaceEntry& entry) { return entry.data.camera_id == cameraId; });
}

// ----- Purchase groups -----------------------------------------------------------

bool AccountData::checkIsGroupId(const std::string& groupId) {
    AutoLinuxLock lock(&m_storageSpaceLock);
    return lists::any(m_storageSpaceList, [&groupId](const StorageSpaceEntry& entry) { return entry.data.group_id == groupId; });
}

std::string AccountData::getUnActiveGroupId() {
    for (const char* group : kGroupIds) {
        if (!checkIsGroupId(group)) {
            return group;
        }
    }
    return "";
}

int AccountData::getIosStorageSpaceDataSize() {
    AutoLinuxLock lock(&m_storageSpaceLock);
    return static_cast<int>(std::count_if(m_storageSpaceList.begin(), m_storageSpaceList.end(),
                                          [](const StorageSpaceEntry& entry) { return !entry.data.group_id.empty(); }));
}

IOSStorageSpaceData AccountData::getIOSStorageSpaceData(const std::string& productId) {
    IOSStorageSpaceData none;
    none.id = -1;
    return lists::copyOfFirst(m_iosStorageSpaceList,
                              [&productId](const IOSStorageSpaceData& product) { return product.productId == productId; }, none);
}

std::vector<IOSStorageSpaceData> AccountData::getIOSStorageSpaceListByGroupId(const std::string& groupId) {
    std::vector<IOSStorageSpaceData> products;
    for (const IOSStorageSpaceData& product : m_iosStorageSpaceList) {
        if (product.groupId == groupId) {
            products.push_back(product);
        }
    }
    return products;
}

// ----- End-to-end-encrypted storage ------------------------------------------------

void AccountData::updateE2EEStorageSpaceList(const std::string& reply) {
    const MYJson::Value root = QelUtils::getJsonFromWire(reply);
    const MYJson::Value& info = json::member(root, "info");
    if (!info.isArray()) {
        return;
    }
    m_e2eeStorageSpaceList.clear();
    for (MYJson::ArrayIndex i = 0; i < info.size(); ++i) {
        m_e2eeStorageSpaceList.push_back(e2eeFromJson(info[i]));
    }
}

void AccountData::updateE2EEStorageSpaceData(MYJson::Value info) {
    // A notice for a known device carries its changed plan: it replaces the
    // record where it stands.
    E2EEStorageSpaceData record = e2eeFromJson(info);
    const std::string deviceId = record.DID;
    lists::replaceFirstOrAppend(m_e2eeStorageSpaceList, withDeviceId(deviceId), std::move(record));
}

E2EEStorageSpaceData AccountData::getE2EEStorageSpaceData(const std::string& deviceId) {
    return lists::copyOfFirst(m_e2eeStorageSpaceList, withDeviceId(deviceId));
}

std::list<E2EEStorageSpaceData> AccountData::getE2EEStorageSpaceList() { return m_e2eeStorageSpaceList; }

// ----- Regions and credentials -----------------------------------------------------

void AccountData::updateRegionServiceList(MYJson::Value regions) {
    if (!regions.isArray()) {
        return;
    }
    m_regionServiceList.clear();
    for (MYJson::ArrayIndex i = 0; i < regions.size(); ++i) {
        const MYJson::Value& element = regions[i];
        m_regionServiceList.push_back({json::text(element, "region"), json::text(element, "name")});
    }
}

std::vector<RegionServiceData> AccountData::getRegionServiceList() { return m_regionServiceList; }

#define TESS_ACCOUNT_CREDENTIAL(Setter, Getter, Field)                  \
    void AccountData::Setter(std::string value) {                       \
        AutoLinuxLock lock(&m_storageCredentialLock);                   \
        m_storageCredentials.Field = std::move(value);                  \
    }                                                                   \
    std::string AccountData::Getter() {                                 \
        AutoLinuxLock lock(&m_storageCredentialLock);                   \
        return m_storageCredentials.Field;                              \
    }
TESS_ACCOUNT_CREDENTIAL(setSecretAccessKey, getSecretAccessKey, secretAccessKey)
TESS_ACCOUNT_CREDENTIAL(setAccessKeyId, getAccessKeyId, accessKeyId)
TESS_ACCOUNT_CREDENTIAL(setS3UserName, getS3UserName, userName)
TESS_ACCOUNT_CREDENTIAL(setS3Region, getS3Region, region)
TESS_ACCOUNT_CREDENTIAL(setS3Bucket, getS3Bucket, bucket)
#undef TESS_ACCOUNT_CREDENTIAL

void AccountData::setStorageCredentials(StorageCredentials credentials) {
    AutoLinuxLock lock(&m_storageCredentialLock);
    m_storageCredentials = std::move(credentials);
}

StorageCredentials AccountData::getStorageCredentials() {
    AutoLinuxLock lock(&m_storageCredentialLock);
    return m_storageCredentials;
}
