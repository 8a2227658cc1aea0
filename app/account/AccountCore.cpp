// The store as a whole: the single instance, start-up, the 0.1-second tick,
// the sign-out reset and destruction.
#include "app/account/AccountData.h"

#include "app/account/AccountJson.h"
#include "app/account/AccountSecrets.h"
#include "app/common/Crypto.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/net/DeviceFrames.h"
#include "app/net/Session.h"
#include "engine/base/Base64.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/UserDefault.h"

#include <cstdlib>

namespace {

tess::Scheduler* defaultScheduler = nullptr;

tess::UserDefault* settings() { return tess::UserDefault::getInstance(); }

} // namespace

AccountData* AccountData::getInstance() {
    // Made once; the store lives as long as the process. The server link
    // reaches it through the hooks account::registerAccountArea() registers.
    static AccountData* const instance = [] {
        AccountData* store = new AccountData();
        store->init();
        return store;
    }();
    return instance;
}

void AccountData::setDefaultScheduler(tess::Scheduler* scheduler) { defaultScheduler = scheduler; }

AccountData::AccountData() : AccountData(&account::defaultLink()) {}

AccountData::AccountData(account::AccountLink* link)
    : m_link(link != nullptr ? link : &account::defaultLink()) {
    m_AESKey.set(settings()->getStringForKey(kLinkKeySetting, kLinkKeyDefault));
    m_lanSetupAddress = settings()->getStringForKey(kSetupAddressSetting, kSetupAddressDefault);
}

AccountData::~AccountData() {
    m_cameraData.reset();
    m_securityData.reset();
    m_hubData.reset();
    if (m_scheduler != nullptr) {
        m_scheduler->unschedule(kTickKey, this);
    }
}

bool AccountData::init() { return init(defaultScheduler); }

bool AccountData::init(tess::Scheduler* scheduler) {
    m_scheduler = scheduler;
    if (m_scheduler != nullptr) {
        m_scheduler->schedule([this](float dt) { update(dt); }, this, kTickInterval, false, kTickKey);
    }
    setAuthority("None");
    setRecordingType(RECORDING_TYPE_UNSET);
    recordVersionHistory();
    setUsername(settings()->getStringForKey("Username", ""));
    restoreSavedPassword();
    m_securityData = account::makeSecurityData();
    if (m_securityData) {
        m_securityData->init();
    }
    return true;
}

void AccountData::recordVersionHistory() {
    if (settings()->getStringForKey("VERSION", "") != VERSION) {
        settings()->setStringForKey("VERSION", VERSION);
    }
    if (settings()->getIntegerForKey("VERSIONCODE", 0) != kVersionCode) {
        settings()->setIntegerForKey("VERSIONCODE", kVersionCode);
    }
    const int newest = settings()->getIntegerForKey("version_0", 0);
    if (newest != kVersionCode) {
        const int before = settings()->getIntegerForKey("version_1", 0);
        settings()->setIntegerForKey("version_2", before);
        settings()->setIntegerForKey("version_1", newest);
        settings()->setIntegerForKey("version_0", kVersionCode);
    }
}

void AccountData::restoreSavedPassword() {
    moveOldSavedPassword();
    setPassword(account::secrets::read(account::secrets::kPassword));
}

// An older version kept the password in the plain settings as raw RSA of
// the zero-filled text under the installation's own public key, which a
// guess can be checked against offline. It is opened once with the private
// key, moved into the secret store and deleted from the settings; one that
// does not open is deleted all the same.
void AccountData::moveOldSavedPassword() {
    const std::string saved = settings()->getStringForKey(account::secrets::kPassword, "");
    if (saved.empty()) {
        return;
    }
    std::string encrypted;
    unsigned char* decoded = nullptr;
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(saved.data()),
                                    static_cast<unsigned>(saved.size()), &decoded);
    if (decoded != nullptr) {
        encrypted.assign(reinterpret_cast<const char*>(decoded), length > 0 ? static_cast<size_t>(length) : 0);
        free(decoded);
    }
    const std::string privateKey = QelUtils::UserGetStringForKey("privateKey");
    std::string password = encrypted.empty() ? std::string() : DecodeRSAData(privateKey, encrypted, kRsaBlock);
    // The last block was zero-filled before encryption.
    const size_t end = password.find_last_not_of('\0');
    password.erase(end == std::string::npos ? 0 : end + 1);
    if (!password.empty()) {
        // Deletes the settings entry too.
        account::secrets::write(account::secrets::kPassword, password);
    }
    if (!settings()->getStringForKey(account::secrets::kPassword, "").empty()) {
        settings()->deleteValueForKey(account::secrets::kPassword);
    }
    settings()->flush();
}

// ----- The tick ------------------------------------------------------------

void AccountData::update(float dt) {
    m_updateTime += dt;
    if (m_updateTime > 1.0f) {
        m_updateTime -= 1.0f;
        ageNorvaleData();
        runVideoLevelPass();
        if (m_planRetryWanted) {
            requestPlanCatalogue();
        }
    }
    m_link->process(dt);
    runDueCallbacks(dt);
}

void AccountData::runVideoLevelPass() {
    const std::string serial = getAddCameraDID();
    if (serial.empty()) {
        return;
    }
    strTag_Camera_Info camera = getCameraInfoByID(serial);
    MYJson::Value frame = QelUtils::getJsonFromWire(camera.json);
    MYJson::Value parameters = QelUtils::getJsonFromWire(account::json::text(frame, "parameters"));
    if (!frame.isObject()) {
        frame = MYJson::Value(MYJson::objectValue);
    }
    frame["cameraId"] = MYJson::Value(static_cast<MYJson::UInt>(camera.id));
    if (!parameters.isObject() || !parameters.isMember("e2ee_storage") || parameters["e2ee_storage"].isNull() ||
        parameters.isMember("video_bandwidth")) {
        return;
    }
    parameters["video_level"] = getVideoLevel();
    camera.parameters = QelUtils::getFastString(parameters);
    frame["parameters"] = camera.parameters;
    camera.json = QelUtils::getFastString(frame);
    netlink::session().queueFrame(FRAME_CMD_CAMERA_EDIT, FRAME_CMD_REQ, camera.json, netlink::deviceFrameCrypto(),
                                  camera.addrId);
    setAddCameraDID("");
    setVideoLevel(-1);
}

void AccountData::sendToServer(uint8_t cmd, const std::string& payload) {
    (void)netlink::session().sendFrame(cmd, FRAME_CMD_REQ, payload, kCryptoAES, netlink::kServerAddress);
}

void AccountData::sendQueuedToServer(uint8_t cmd, const std::string& payload) {
    netlink::session().queueFrame(cmd, FRAME_CMD_REQ, payload, kCryptoAES, netlink::kServerAddress);
}

// ----- Sign-out ------------------------------------------------------------

void AccountData::resetAccountData() {
    setAddCameraDID("");
    setAccountId(0);
    setUserId(0);
    setContactNbr(-1);
    setFirstName("");
    setLastName("");
    setAuthority("");
    setAccountName("");
    m_updateTime = 0.0f;
    setDST(0);
    setAESKey("");
    setPopMessage(true);
    setSessionKey("");
    setIsAlarm(false);
    m_curMode = 0;
    if (m_securityData) {
        m_securityData->clearData();
    }
    setCameraKey("");
    setFtpPassword("");
    setUsername("");
    setPassword("");
    setAddCameraHubId(0);
    setAddCameraHubSRC(0);
    setSocketId("");
    setCheckNewDevice(false);
    setUpdateDevice(false);
    PUSHMESSAGEROOT = MYJson::Value();

    settings()->setIntegerForKey("Mode", 0);
    account::secrets::write("Token", "");
    settings()->setIntegerForKey("UserId", 0);
    settings()->setStringForKey("AppserverIp", "");
    settings()->setIntegerForKey("AppserverPort", 0);
    settings()->flush();

    {
        AutoLinuxLock lock(&m_cameraListLock);
        m_cameraList.clear();
    }
    m_hubList.clear();
    {
        AutoLinuxLock lock(&m_norvaleLock);
        m_listNorvaleData.clear();
    }
    {
        AutoLinuxLock lock(&m_storageSpaceLock);
        m_storageSpaceList.clear();
    }
    {
        AutoLinuxLock lock(&m_scheduleLock);
        m_cameraScheduleList.clear();
    }
    m_planInfoList.clear();
    m_planRequestOutstanding = false;
    m_planNextAllowed = 0.0;
    m_planBackoff = kPlanBackoffFirst;
    m_planRetryWanted = false;
}
