// The account store as the server link's account hooks: the link and the
// session manager read the keys and hand replies and broadcasts here.
//
// The session manager stores a credentials reply (command 177) with five
// setter calls in a fixed order (secret, key id, user name, region, bucket);
// these hooks collect the first four and replace all five in the store at
// once when the bucket arrives, so the uploader never reads a mixed set.
//
// Made without a store, the hooks reach the process-wide store
// (AccountData::getInstance()), made on first use: so the account area can
// register them before start-up has set the store's scheduler, as long as
// the store is first used on the main thread (start-up makes it before the
// link starts).
//
// Threads: the key readers from the link's threads; the rest on the main
// thread, where the collected credentials live.
#pragma once

#include "app/account/StorageRecords.h"
#include "app/net/NetHooks.h"

class AccountData;

namespace account {

class AccountNetHooks : public netlink::AccountHooks {
public:
    // Over the process-wide store.
    AccountNetHooks() = default;
    explicit AccountNetHooks(AccountData* store) : store(store) {}

    std::string getAESKey() override;
    void setAESKey(const std::string& key) override;
    std::string getSessionKey() override;
    void setSessionKey(const std::string& key) override;
    int getContactNbr() override;
    int getCurMode() override;
    void setCurMode(int mode) override;
    void setSocketId(const std::string& id) override;
    std::string getSocketId() override;
    void saveLoginInfo(const std::string& payload) override;
    void resetAccountData() override;
    void setCameraScheduleData(const std::string& payload) override;
    void updatePlanInfo(const std::string& payload) override;
    void setCameraList(const std::string& payload) override;
    void setStorageSpaceData(const std::string& payload) override;
    void updateE2EEStorageSpaceList(const std::string& payload) override;
    void setCurIosVersion(unsigned version) override;
    unsigned getCurIosVersion() override;
    void setCurAndroidVersion(unsigned version) override;
    void setUpgradeUrl(const std::string& url) override;
    std::string getUpgradeUrl() override;
    void updateRegionServiceList(const MYJson::Value& regions) override;
    void updateCameraData(const MYJson::Value& info) override;
    void removeCameraData(int id) override;
    void setCameraListChange(bool changed) override;
    void updateScheduleData(const MYJson::Value& info) override;
    void removeScheduleData(int id) override;
    void updateHubData(const MYJson::Value& info) override;
    void removeHubData(int id) override;
    void updateStorageSpaceData(const MYJson::Value& info) override;
    void updateE2EEStorageSpaceData(const MYJson::Value& info) override;
    void setSecretAccessKey(const std::string& value) override;
    void setAccessKeyId(const std::string& value) override;
    void setS3UserName(const std::string& value) override;
    void setS3Region(const std::string& value) override;
    void setS3Bucket(const std::string& value) override;

private:
    AccountData& target();

    AccountData* store = nullptr; // not owned, outlives the hooks; null: the process-wide store
    StorageCredentials pending; // main thread
};

} // namespace account
