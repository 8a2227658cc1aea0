/*
 * Passes the network layer's account calls on to the account store. Most methods forward straight
 * to the store that target() picks, at most converting an integer type on the way. The storage
 * credentials are the exception: they arrive as separate values, collect in pending and reach the
 * store as one set when the bucket is given. The bucket therefore has to be the last of the five
 * calls.
 */
#include "app/account/AccountNetHooks.h"

#include "app/account/AccountData.h"

#include <utility>

namespace account {

// Uses the store set on this object, else the process-wide instance. The choice is made again on
// each call, so a changed store pointer takes effect with the next one.
AccountData& AccountNetHooks::target() { return store != nullptr ? *store : *AccountData::getInstance(); }

std::string AccountNetHooks::getAESKey() { return target().getAESKey(); }
void AccountNetHooks::setAESKey(const std::string& key) { target().setAESKey(key); }
std::string AccountNetHooks::getSessionKey() { return target().getSessionKey(); }
void AccountNetHooks::setSessionKey(const std::string& key) { target().setSessionKey(key); }
int AccountNetHooks::getContactNbr() { return target().getContactNbr(); }
int AccountNetHooks::getCurMode() { return target().getCurMode(); }
void AccountNetHooks::setCurMode(int mode) { target().setCurMode(mode); }
void AccountNetHooks::setSocketId(const std::string& id) { target().setSocketId(id); }
std::string AccountNetHooks::getSocketId() { return target().getSocketId(); }
void AccountNetHooks::saveLoginInfo(const std::string& payload) { target().saveLoginInfo(payload); }
void AccountNetHooks::resetAccountData() { target().resetAccountData(); }
void AccountNetHooks::setCameraScheduleData(const std::string& payload) { target().setCameraScheduleData(payload); }
void AccountNetHooks::updatePlanInfo(const std::string& payload) { target().updatePlanInfo(payload); }
void AccountNetHooks::setCameraList(const std::string& payload) { target().setCameraList(payload); }
void AccountNetHooks::setStorageSpaceData(const std::string& payload) { target().setStorageSpaceData(payload); }
void AccountNetHooks::updateE2EEStorageSpaceList(const std::string& payload) {
    target().updateE2EEStorageSpaceList(payload);
}
// The store keeps the version as int while this interface uses unsigned; the getter below converts
// back, so a value makes the round trip unchanged.
void AccountNetHooks::setCurIosVersion(unsigned version) { target().setCurIosVersion(static_cast<int>(version)); }
unsigned AccountNetHooks::getCurIosVersion() { return static_cast<unsigned>(target().getCurIosVersion()); }
void AccountNetHooks::setCurAndroidVersion(unsigned version) {
    target().setCurAndroidVersion(static_cast<int>(version));
}
void AccountNetHooks::setUpgradeUrl(const std::string& url) { target().setUpgradeUrl(url); }
std::string AccountNetHooks::getUpgradeUrl() { return target().getUpgradeUrl(); }
void AccountNetHooks::updateRegionServiceList(const MYJson::Value& regions) {
    target().updateRegionServiceList(regions);
}
void AccountNetHooks::updateCameraData(const MYJson::Value& info) { target().updateCameraData(info); }
// The store's camera ids are unsigned, so a negative id would turn into a large one: -1 becomes
// 4294967295, not an error.
void AccountNetHooks::removeCameraData(int id) { target().removeCameraData(static_cast<uint32_t>(id)); }
void AccountNetHooks::setCameraListChange(bool changed) { target().setCameraListChange(changed); }
void AccountNetHooks::updateScheduleData(const MYJson::Value& info) { target().updateScheduleData(info); }
void AccountNetHooks::removeScheduleData(int id) { target().removeScheduleData(id); }
void AccountNetHooks::updateHubData(const MYJson::Value& info) { target().updateHubData(info); }
void AccountNetHooks::removeHubData(int id) { target().removeHubData(id); }
void AccountNetHooks::updateStorageSpaceData(const MYJson::Value& info) { target().updateStorageSpaceData(info); }
void AccountNetHooks::updateE2EEStorageSpaceData(const MYJson::Value& info) {
    target().updateE2EEStorageSpaceData(info);
}

// This and the next three setters only fill pending; the store sees none of it yet. Setting a
// value twice before the bucket arrives keeps the later one.
void AccountNetHooks::setSecretAccessKey(const std::string& value) { pending.secretAccessKey = value; }
void AccountNetHooks::setAccessKeyId(const std::string& value) { pending.accessKeyId = value; }
void AccountNetHooks::setS3UserName(const std::string& value) { pending.userName = value; }
void AccountNetHooks::setS3Region(const std::string& value) { pending.region = value; }

// Completes the set and hands it over. A value not given since the previous bucket goes out as the
// default of StorageCredentials, not as the one used last time.
void AccountNetHooks::setS3Bucket(const std::string& value) {
    pending.bucket = value;
    // The exchange takes the collected set and leaves a fresh one in a single step, so nothing
    // from this set carries into the next. Were the bucket to come first, the store would get a
    // set holding only the bucket, and the four values after it would wait for the next bucket
    // call.
    target().setStorageCredentials(std::exchange(pending, StorageCredentials()));
}

} // namespace account
