#include "app/account/AccountNetHooks.h"

#include "app/account/AccountData.h"

#include <utility>

namespace account {

std::string AccountNetHooks::getAESKey() { return store->getAESKey(); }
void AccountNetHooks::setAESKey(const std::string& key) { store->setAESKey(key); }
std::string AccountNetHooks::getSessionKey() { return store->getSessionKey(); }
void AccountNetHooks::setSessionKey(const std::string& key) { store->setSessionKey(key); }
int AccountNetHooks::getContactNbr() { return store->getContactNbr(); }
int AccountNetHooks::getCurMode() { return store->getCurMode(); }
void AccountNetHooks::setCurMode(int mode) { store->setCurMode(mode); }
void AccountNetHooks::setSocketId(const std::string& id) { store->setSocketId(id); }
void AccountNetHooks::saveLoginInfo(const std::string& payload) { store->saveLoginInfo(payload); }
void AccountNetHooks::resetAccountData() { store->resetAccountData(); }
void AccountNetHooks::setCameraScheduleData(const std::string& payload) { store->setCameraScheduleData(payload); }
void AccountNetHooks::updatePlanInfo(const std::string& payload) { store->updatePlanInfo(payload); }
void AccountNetHooks::setCameraList(const std::string& payload) { store->setCameraList(payload); }
void AccountNetHooks::setStorageSpaceData(const std::string& payload) { store->setStorageSpaceData(payload); }
void AccountNetHooks::updateE2EEStorageSpaceList(const std::string& payload) {
    store->updateE2EEStorageSpaceList(payload);
}
void AccountNetHooks::setCurIosVersion(unsigned version) { store->setCurIosVersion(static_cast<int>(version)); }
unsigned AccountNetHooks::getCurIosVersion() { return static_cast<unsigned>(store->getCurIosVersion()); }
void AccountNetHooks::setCurAndroidVersion(unsigned version) {
    store->setCurAndroidVersion(static_cast<int>(version));
}
void AccountNetHooks::setUpgradeUrl(const std::string& url) { store->setUpgradeUrl(url); }
std::string AccountNetHooks::getUpgradeUrl() { return store->getUpgradeUrl(); }
void AccountNetHooks::updateRegionServiceList(const MYJson::Value& regions) { store->updateRegionServiceList(regions); }
void AccountNetHooks::updateCameraData(const MYJson::Value& info) { store->updateCameraData(info); }
void AccountNetHooks::removeCameraData(int id) { store->removeCameraData(static_cast<uint32_t>(id)); }
void AccountNetHooks::setCameraListChange(bool changed) { store->setCameraListChange(changed); }
void AccountNetHooks::updateScheduleData(const MYJson::Value& info) { store->updateScheduleData(info); }
void AccountNetHooks::removeScheduleData(int id) { store->removeScheduleData(id); }
void AccountNetHooks::updateHubData(const MYJson::Value& info) { store->updateHubData(info); }
void AccountNetHooks::removeHubData(int id) { store->removeHubData(id); }
void AccountNetHooks::updateStorageSpaceData(const MYJson::Value& info) { store->updateStorageSpaceData(info); }
void AccountNetHooks::updateE2EEStorageSpaceData(const MYJson::Value& info) {
    store->updateE2EEStorageSpaceData(info);
}

void AccountNetHooks::setSecretAccessKey(const std::string& value) { pending.secretAccessKey = value; }
void AccountNetHooks::setAccessKeyId(const std::string& value) { pending.accessKeyId = value; }
void AccountNetHooks::setS3UserName(const std::string& value) { pending.userName = value; }
void AccountNetHooks::setS3Region(const std::string& value) { pending.region = value; }

void AccountNetHooks::setS3Bucket(const std::string& value) {
    pending.bucket = value;
    store->setStorageCredentials(std::exchange(pending, StorageCredentials()));
}

} // namespace account
