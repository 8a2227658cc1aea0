// AccountData: the one in-memory model of the signed-in account. The sign-in
// reply, the server's list replies and change notices and the answers of
// the maker's devices on the local network fill it; nearly every screen and
// service reads it. It holds the user's and account's fields (57 accessor
// pairs), the mode, the cameras, hubs, storage plans and spaces, encrypted
// storage, recording schedules, devices found on the local network, service
// regions, object-storage credentials and camera mode's newest picture; it
// saves and restores the sign-in credentials, runs the 0.1-second tick that
// also drives the server link, and queues delayed named callbacks.
//
// The sections below group the operations; each has its own source file
// (AccountCore.cpp, AccountMode.cpp, ...). The records live in their own
// headers (UserRecords.h, StorageRecords.h, DeviceRecords.h,
// ScheduleRecords.h; the camera, hub and plan records in app/net).
//
// Threads: the main thread makes every change except the local-network
// ones (the LAN receive thread and the TCP set-up dialogue), the snapshot
// (camera mode's detector) and queued callbacks (any thread). Worker
// threads read the camera list, storage spaces, schedules, credentials,
// the own camera record and the key properties. Each shared group names the
// lock that guards it below; the only nesting is m_scheduleLock, then
// m_cameraListLock (checkScheduleActive). Properties are atomics or copied
// under their own lock (AccountProperty.h). Lookups always return copies.
//
// Failures: nothing here reports an error to its caller; malformed server
// or device JSON reads as 0 or the empty text and never stops the program.
// Secrets (token, authorisation codes, credentials, keys) never reach the
// log or the plain settings.
#pragma once

#include "app/account/AccountLinks.h"
#include "app/account/AccountProperty.h"
#include "app/account/DeviceRecords.h"
#include "app/account/ScheduleRecords.h"
#include "app/account/StorageRecords.h"
#include "app/account/UserRecords.h"
#include "app/common/LinuxLock.h"
#include "app/common/MYJson.h"
#include "app/net/FrameCommands.h"
#include "app/net/NetRecords.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CameraController; // camera mode's capture controller, not owned
class CameraMain;       // camera mode's main screen, not owned

namespace tess {
class Scheduler;
}

// The 57 simple values in accessor-slot order: type, name, value at
// construction. AESKey starts as the default link key (a setting).
#define TESS_ACCOUNT_PROPERTIES(X)                      \
    X(int, UserId, 0)                                   \
    X(int, AccountId, 0)                                \
    X(int, ContactNbr, -1)                              \
    X(std::string, UserAuthKey, "")                     \
    X(std::string, AccountName, "")                     \
    X(std::string, FirstName, "")                       \
    X(std::string, LastName, "")                        \
    X(std::string, Email, "")                           \
    X(std::string, ContactEmail, "")                    \
    X(std::string, PhoneNumber, "")                     \
    X(std::string, Mobile, "")                          \
    X(std::string, Authority, "")                       \
    X(std::string, Address, "")                         \
    X(std::string, Address2, "")                        \
    X(std::string, Country, "")                         \
    X(std::string, CityName, "")                        \
    X(std::string, State, "")                           \
    X(std::string, ZipCode, "")                         \
    X(std::string, CreateDate, "")                      \
    X(std::string, UpdateDate, "")                      \
    X(std::string, SessionKey, "")                      \
    X(std::string, CameraKey, "")                       \
    X(std::string, Username, "")                        \
    X(std::string, Password, "")                        \
    X(strUser_Data_REQ, UserInfo, strUser_Data_REQ())   \
    X(unsigned, DST, 0u)                                \
    X(bool, IsAlarm, false)                             \
    X(std::string, FtpPassword, "")                     \
    X(bool, IsFirstLogin, false)                        \
    X(std::string, ServerKey, "")                       \
    X(std::string, AESKey, "")                          \
    X(std::string, PayToken, "")                        \
    X(std::string, PaymentNonce, "")                    \
    X(std::string, PaymentType, "")                     \
    X(bool, PopMessage, true)                           \
    X(bool, FirstLoad, false)                           \
    X(bool, CannotConnect, false)                       \
    X(int, AddCameraHubId, 0)                           \
    X(int, AddCameraHubSRC, 0)                          \
    X(int, CurIosVersion, 0)                            \
    X(int, CurAndroidVersion, 0)                        \
    X(std::string, UpgradeUrl, "")                      \
    X(std::string, CameraPassword, "")                  \
    X(std::string, CameraIP, "")                        \
    X(CameraController*, CameraController, nullptr)     \
    X(std::string, SocketId, "")                        \
    X(uint16_t, CurWidth, 0)                            \
    X(uint16_t, CurHeight, 0)                           \
    X(std::string, RegionId, "")                        \
    X(bool, CheckNewDevice, false)                      \
    X(bool, UpdateDevice, false)                        \
    X(std::string, BillingCycle, "")                    \
    X(bool, CameraListChange, false)                    \
    X(CameraMain*, CameraMain, nullptr)                 \
    X(AccountRecordingType, RecordingType, RECORDING_TYPE_UNSET) \
    X(std::string, AddCameraDID, "")                    \
    X(int, VideoLevel, -1)

class AccountData {
public:
    // ----- Wire values and limits ---------------------------------------
    static constexpr int kVersionCode = 1000000;
    static constexpr float kTickInterval = 0.1f;        // seconds
    static constexpr const char* kTickKey = "updateData";
    static constexpr int kRsaBlock = 128;               // bytes
    static constexpr uint64_t kLanUnseenAfterMs = 7000;
    static constexpr uint64_t kLanDropAfterMs = 10000;
    static constexpr double kPlanReplyWait = 10.0;      // seconds a plan request stays outstanding
    static constexpr double kPlanBackoffFirst = 2.0;    // seconds after the first empty answer
    static constexpr double kPlanBackoffMost = 60.0;    // seconds
    // Settings holding what a build would otherwise carry built in.
    static constexpr const char* kLinkKeySetting = "DefaultLinkKey";
    static constexpr const char* kLinkKeyDefault = "TessaviewLink#16";
    static constexpr const char* kSetupAddressSetting = "LanSetupAddress";
    static constexpr const char* kSetupAddressDefault = "192.168.100.1";
    static constexpr const char* kSupportSalt = "Tessaview-Help16";

    // ----- Core: instance, start-up, tick, sign-out -----------------------

    // The single instance, made, started (init) and registered as the
    // server link's account hooks on the first call, on the main thread.
    static AccountData* getInstance();
    // The scheduler getInstance's store ticks on (set by start-up first).
    static void setDefaultScheduler(tess::Scheduler* scheduler);

    // Starting values only; `link` (not owned) defaults to the process-wide
    // server link.
    AccountData();
    explicit AccountData(account::AccountLink* link);
    virtual ~AccountData();
    AccountData(const AccountData&) = delete;
    AccountData& operator=(const AccountData&) = delete;

    // Start-up: the tick on the scheduler (none: the caller ticks by hand),
    // version history, saved user name and password, the security state.
    bool init();
    bool init(tess::Scheduler* scheduler);
    // The 0.1-second tick (main thread).
    void update(float dt);
    // Sign-out: clears the account, its lists and the saved sign-in.
    void resetAccountData();

    // ----- Properties ------------------------------------------------------
#define TESS_ACCOUNT_ACCESSORS(Type, Name, Initial)                   \
    virtual Type get##Name() const { return m_##Name.get(); }         \
    virtual void set##Name(Type value) { m_##Name.set(std::move(value)); }
    TESS_ACCOUNT_PROPERTIES(TESS_ACCOUNT_ACCESSORS)
#undef TESS_ACCOUNT_ACCESSORS
    void setUserHavePassword();
    void getUserAuthority() {}

    // ----- Mode and own device records ---------------------------------------
    void setCurMode(int mode);
    int getCurMode() const { return m_curMode.load(); }
    account::CameraData* getCameraData();
    account::HubData* getHubData();
    void setCameraData(std::string text);
    void setHubInfo(std::string text);
    strTag_Camera_Info getCameraInfo();
    std::string getHubInfo();
    // Null until the security-mode subsystem has registered its maker.
    account::SecurityDataLink* getSecurityData() const { return m_securityData.get(); }
    void peerRegistDone(unsigned int peerId) { m_peerId = peerId; }
    unsigned int getPeerId() const { return m_peerId.load(); }

    // ----- Delayed named callbacks (any thread) --------------------------------
    void pushSchedule(std::string name, std::function<void()> callback, float delay);
    void removeSchedule(std::string name);
    void androidstartRingView(unsigned int cameraId);

    // ----- Sign-in reply (main thread) ---------------------------------------
    void saveLoginInfo(const std::string& reply);
    void saveLoginInfo(const std::string& reply, const std::string& username, const std::string& password);
    void parseAccountInfo(const std::string& reply);
    // The support identifier of an account: its id, "_", then the MD5 of
    // the id followed by the support salt.
    static std::string supportIdentifier(int accountId);

    // ----- Saved credentials and authorisation codes (main thread) -------------
    void saveUsername(const std::string& username, const std::string& password);
    bool getIsRememberMe();
    void setIsRememberMe(bool flag);
    void saveUserAuthCode(int userId, const std::string& code);
    std::string getUserAuthCode(int userId);

    // ----- Cameras (m_cameraListLock) ----------------------------------------
    void setCameraList(MYJson::Value list);
    void setCameraList(const std::string& reply);
    void updateCameraData(MYJson::Value info);
    void updateCameraData(const std::string& /*text*/) {}
    void removeCameraData(uint32_t id);
    std::list<strTag_Camera_Info> getCameraList();
    strTag_Camera_Info getCameraInfoByID(uint32_t id);
    strTag_Camera_Info getCameraInfoByID(const std::string& serialNumber);
    bool checkCameraByIP(const std::string& address);
    int getAlertTypeById(uint32_t id);
    bool checkCameraRecordingType(uint32_t id);

    // ----- Hubs (main thread, no lock) ---------------------------------------
    void setHubList(MYJson::Value list);
    void setHubList(const std::string& reply);
    void updateHubData(MYJson::Value info);
    void removeHubData(int id);
    std::list<strTag_Hub_Info> getHubList();
    strTag_Hub_Info getHubInfoByID(int id);
    bool checkHubCanDelete(int addrId);

    // ----- Firmware versions, thumbnails, snapshot -----------------------------
    bool checkCameraVersionByValue(const std::string& version, const std::string& minimum);
    int checkCameraVersion(const std::string& version, const std::string& kind);
    void removeCameraImage(unsigned int cameraId, unsigned int addrId);
    void setSnapshotData(const unsigned char* bytes, uint32_t length, int width, int height);
    std::string getSnapshotData(int* width, int* height);

    // ----- Devices on the local network (device-list and LAN-status locks) -----
    void recvUDPData(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload,
                     const std::string& address);
    void updateNorvaleData(NorvaleHubData& device);
    void pushNorvaleData(NorvaleHubData& device);
    std::vector<NorvaleHubData> getNorvaleData();
    NorvaleHubData getNorvaleHubData(const std::string& address);
    NorvaleHubData getNorvaleHubDataBySerialNumber(const std::string& serialNumber);
    bool checkNorvaleHub(const std::string& address);
    bool checkNorvaleRing(const std::string& address);
    bool checkNorvaleTV();
    bool checkNorvaleCamera();
    void cleanNorvaleHubList() {}
    void setRecvUDPData(bool on);
    void setAddCameraStatus(int step);
    int getAddCameraStatus();
    void setSettingWifiStatus(int step);
    uint8_t getSettingWifiStatus();

    // ----- Regions and object-storage credentials ------------------------------
    void updateRegionServiceList(MYJson::Value regions);
    std::vector<RegionServiceData> getRegionServiceList();
    void setSecretAccessKey(std::string value);
    void setAccessKeyId(std::string value);
    void setS3UserName(std::string value);
    void setS3Region(std::string value);
    void setS3Bucket(std::string value);
    std::string getSecretAccessKey();
    std::string getAccessKeyId();
    std::string getS3UserName();
    std::string getS3Region();
    std::string getS3Bucket();
    // All five replaced, or read, under one hold of the lock.
    void setStorageCredentials(StorageCredentials credentials);
    StorageCredentials getStorageCredentials();

    // ----- Storage spaces (m_storageSpaceLock) ---------------------------------
    void setStorageSpaceData(const std::string& reply);
    void updateStorageSpaceData(MYJson::Value info);
    std::vector<StorageSpaceData> getStorageSpaceData();
    StorageSpaceData getStorageSpaceDataById(int id);
    StorageSpaceData getStorageSpaceDataByCameraId(uint32_t cameraId);
    bool checkStorageCameraId(uint32_t cameraId);

    // ----- Storage plans (main thread, no lock) --------------------------------
    void updatePlanInfo(const std::string& reply);
    strTag_Plan_Info getPlanInfoById(const std::string& planId);
    std::vector<strTag_Plan_Info> getPlanInfoList();

    // ----- Purchase groups and encrypted storage (main thread) ---------------
    void updateE2EEStorageSpaceList(const std::string& reply);
    void updateE2EEStorageSpaceData(MYJson::Value info);
    E2EEStorageSpaceData getE2EEStorageSpaceData(const std::string& deviceId);
    std::list<E2EEStorageSpaceData> getE2EEStorageSpaceList();
    std::string getUnActiveGroupId();
    bool checkIsGroupId(const std::string& groupId);
    int getIosStorageSpaceDataSize();
    IOSStorageSpaceData getIOSStorageSpaceData(const std::string& productId);
    std::vector<IOSStorageSpaceData> getIOSStorageSpaceListByGroupId(const std::string& groupId);

    // ----- Camera recording schedules (m_scheduleLock) -------------------------
    void setCameraScheduleData(const std::string& reply);
    void updateScheduleData(MYJson::Value info);
    void removeScheduleData(int id);
    CameraScheduleData getCameraScheduleData(int id);
    std::list<CameraScheduleData> getCameraScheduleList();
    bool checkHaveSchedule(uint32_t cameraId);
    bool checkIsHaveSchedule(uint32_t cameraId);
    bool checkScheduleActive(uint32_t cameraId);

private:
    // A storage space and whether it was built by a whole-list rebuild
    // (which gives the free plans their own labels).
    struct StorageSpaceEntry {
        StorageSpaceData data;
        bool fromRebuild = false;
    };

    void sendToServer(uint8_t cmd, const std::string& payload);
    void sendQueuedToServer(uint8_t cmd, const std::string& payload);
    void runVideoLevelPass();
    void ageNorvaleData();
    void runDueCallbacks(float dt);
    void recordVersionHistory();
    void restoreSavedPassword();
    void moveOldSavedPassword();
    void requestPlanCatalogue();
    void onPlanCatalogueFilled();
    void relabelStorageSpaces();
    StorageSpaceData buildStorageSpace(const MYJson::Value& object, bool fromRebuild);
    void deriveFromPlan(StorageSpaceData& space, bool fromRebuild);
    // A copy of the first space that matches, else the not-found record.
    template <typename Match>
    StorageSpaceData firstStorageSpace(Match match);
    std::string authCodeKey(int userId) const;
    void sendLanAnswer(uint8_t cmd, const std::string& address, int times);

#define TESS_ACCOUNT_MEMBER(Type, Name, Initial) account::Property<Type> m_##Name{Initial};
    TESS_ACCOUNT_PROPERTIES(TESS_ACCOUNT_MEMBER)
#undef TESS_ACCOUNT_MEMBER

    account::AccountLink* m_link; // not owned
    std::unique_ptr<account::SecurityDataLink> m_securityData;
    std::unique_ptr<account::CameraData> m_cameraData; // m_ownRecordLock while made
    std::unique_ptr<account::HubData> m_hubData;       // m_ownRecordLock while made
    std::mutex m_ownRecordLock;
    tess::Scheduler* m_scheduler = nullptr;
    float m_updateTime = 0.0f; // main thread
    std::atomic<int> m_curMode{0};

    std::list<strTag_Camera_Info> m_cameraList; // m_cameraListLock
    LinuxLock m_cameraListLock;
    // The own camera's recording type as last logged by
    // checkCameraRecordingType (id in the high half, type + 1 in the low;
    // 0 before the first): the recorder asks many times a second, and the
    // lines are written only when the answer changes.
    std::atomic<uint64_t> m_loggedRecordingType{0};
    std::list<strTag_Hub_Info> m_hubList; // main thread
    std::vector<NorvaleHubData> m_listNorvaleData; // m_norvaleLock
    LinuxLock m_norvaleLock;
    std::vector<StorageSpaceEntry> m_storageSpaceList; // m_storageSpaceLock
    LinuxLock m_storageSpaceLock;
    std::list<CameraScheduleData> m_cameraScheduleList; // m_scheduleLock
    LinuxLock m_scheduleLock;
    std::vector<RegionServiceData> m_regionServiceList; // main thread
    LinuxLock m_scheduleDataLock;
    std::list<Schedule_Data> m_scheduleDataList; // m_scheduleDataLock
    std::vector<strTag_Plan_Info> m_planInfoList; // main thread
    std::vector<IOSStorageSpaceData> m_iosStorageSpaceList; // main thread, always empty
    std::list<E2EEStorageSpaceData> m_e2eeStorageSpaceList; // main thread
    std::atomic<bool> m_recvUDPData{false};
    std::atomic<unsigned int> m_peerId{0};
    int m_addCameraStatus = 0;     // m_lanStatusLock
    uint8_t m_settingWifiStatus = 0; // m_lanStatusLock
    LinuxLock m_lanStatusLock;
    std::string m_lanSetupAddress; // read at construction, constant afterwards
    std::string m_snapshotData; // m_snapshotLock
    int m_snapshotWidth = 0;    // m_snapshotLock
    int m_snapshotHeight = 0;   // m_snapshotLock
    LinuxLock m_snapshotLock;
    LinuxLock m_storageCredentialLock;
    StorageCredentials m_storageCredentials; // m_storageCredentialLock

    // The one outstanding plan request (main thread, monotonic seconds).
    bool m_planRequestOutstanding = false;
    double m_planRequestDeadline = 0.0;
    double m_planNextAllowed = 0.0;
    double m_planBackoff = kPlanBackoffFirst;
    bool m_planRetryWanted = false;
};
