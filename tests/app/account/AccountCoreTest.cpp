// The store as a whole: starting values, the start-up load (version history,
// saved password), the 0.1-second tick and its once-a-second work, the
// pending video-level edit, and the sign-out reset.
#include "tests/app/account/AccountTestSupport.h"

#include "app/account/AccountArea.h"
#include "app/common/KeyPair.h"
#include "app/net/DeviceFrames.h"
#include "app/net/NetHooks.h"
#include "engine/base/Scheduler.h"
#include "tests/support/ScopedRegistration.h"

#include <atomic>
#include <thread>

using namespace accounttest;

namespace {

class AccountCoreTest : public AccountStoreTest {};

constexpr const char* kCameraWithStorage =
    R"({"status":1,"list":[{"id":9,"addr_id":4321,"name":"Porch",)"
    R"("parameters":"{\"serial_number\":\"CAM-9\",\"e2ee_storage\":{}}"}]})";

TEST_F(AccountCoreTest, StartsWithTheGivenValuesAndTheDefaultLinkKey) {
    AccountData unstarted(&link);
    EXPECT_EQ(unstarted.getContactNbr(), -1);
    EXPECT_EQ(unstarted.getVideoLevel(), -1);
    EXPECT_TRUE(unstarted.getPopMessage());
    EXPECT_EQ(unstarted.getRecordingType(), RECORDING_TYPE_UNSET);
    EXPECT_EQ(unstarted.getCameraController(), nullptr);
    EXPECT_EQ(unstarted.getCameraMain(), nullptr);
    EXPECT_EQ(unstarted.getAuthority(), "");
    EXPECT_EQ(unstarted.getAESKey(), AccountData::kLinkKeyDefault);
    EXPECT_EQ(std::string(AccountData::kLinkKeyDefault).size(), 16u);

    AccountData& started = makeStore();
    EXPECT_EQ(started.getAuthority(), "None");
    EXPECT_EQ(started.getCurMode(), 0);
    EXPECT_EQ(started.getPeerId(), 0u);
    // No security-mode subsystem registered: the state is absent, not faked.
    EXPECT_EQ(started.getSecurityData(), nullptr);
}

TEST_F(AccountCoreTest, TheDefaultLinkKeyIsASetting) {
    tess::UserDefault::getInstance()->setStringForKey(AccountData::kLinkKeySetting, "0123456789abcdef");
    EXPECT_EQ(makeStore().getAESKey(), "0123456789abcdef");
}

TEST_F(AccountCoreTest, RecordsTheVersionHistoryOncePerNewVersion) {
    makeStore();
    EXPECT_EQ(plainSetting("VERSION"), "1.0.25");
    EXPECT_EQ(intSetting("VERSIONCODE"), 1000000);
    EXPECT_EQ(intSetting("version_0"), 1000000);
    EXPECT_EQ(intSetting("version_1"), 0);
    EXPECT_EQ(intSetting("version_2"), 0);
    makeStore();
    EXPECT_EQ(intSetting("version_1"), 0);

    tess::UserDefault::getInstance()->setIntegerForKey("version_0", 999999);
    tess::UserDefault::getInstance()->setIntegerForKey("version_1", 999998);
    makeStore();
    EXPECT_EQ(intSetting("version_0"), 1000000);
    EXPECT_EQ(intSetting("version_1"), 999999);
    EXPECT_EQ(intSetting("version_2"), 999998);
}

TEST_F(AccountCoreTest, RestoresTheSavedPasswordWithoutTheZeroFill) {
    ASSERT_TRUE(generateRSAkey());
    for (const std::string& password : {std::string("hunter2"), std::string(200, 'p')}) {
        makeStore().saveUsername("ann@example.com", password);
        AccountData& restarted = makeStore();
        EXPECT_EQ(restarted.getUsername(), "ann@example.com");
        EXPECT_EQ(restarted.getPassword(), password);
    }
}

TEST_F(AccountCoreTest, APasswordThatDoesNotDecryptIsNotUsed) {
    // Nothing stored; then a stored text but no private key to read it.
    EXPECT_EQ(makeStore().getPassword(), "");
    tess::UserDefault::getInstance()->setStringForKey("Password", "c2VjcmV0IHRleHQ=");
    EXPECT_EQ(makeStore().getPassword(), "");
    ASSERT_TRUE(generateRSAkey()); // a key that did not encrypt it
    tess::UserDefault::getInstance()->setStringForKey("Password", "c2VjcmV0IHRleHQ=");
    EXPECT_EQ(makeStore().getPassword(), "");
    // A text that cannot be opened is not kept where a guess can be checked.
    EXPECT_EQ(tess::UserDefault::getInstance()->getStringForKey("Password", ""), "");
}

TEST_F(AccountCoreTest, EveryTickDrivesTheServerLink) {
    makeStore();
    tick(3);
    EXPECT_EQ(link.processed, (std::vector<float>{0.1f, 0.1f, 0.1f}));
}

TEST_F(AccountCoreTest, TheTickIsScheduledUnderItsKeyAndRemovedWithTheStore) {
    tess::Scheduler* scheduler = new tess::Scheduler();
    store = std::make_unique<AccountData>(&link);
    store->init(scheduler);
    EXPECT_TRUE(scheduler->isScheduled(AccountData::kTickKey, store.get()));
    for (int i = 0; i < 5; ++i) {
        scheduler->update(0.1f);
    }
    EXPECT_FALSE(link.processed.empty());
    void* target = store.get();
    store.reset();
    EXPECT_FALSE(scheduler->isScheduled(AccountData::kTickKey, target));
    scheduler->release();
}

// The once-a-second work is seen through the pending video-level edit,
// which it sends as soon as it runs.
TEST_F(AccountCoreTest, TheOnceASecondWorkRunsWhenTheTickTimeSumsPastOneSecond) {
    struct Case {
        float dt;
        std::vector<int> runsAt; // tick numbers
    };
    for (const Case& c : {Case{0.1f, {10, 20}}, Case{0.3f, {4, 7}}}) {
        link.clear();
        AccountData& account = makeStore();
        account.setCameraList(std::string(kCameraWithStorage));
        std::vector<int> runs;
        for (int i = 1; i <= c.runsAt.back(); ++i) {
            account.setAddCameraDID("CAM-9");
            account.setVideoLevel(2);
            tick(1, c.dt);
            if (account.getAddCameraDID().empty()) {
                runs.push_back(i);
            }
        }
        EXPECT_EQ(runs, c.runsAt) << "dt " << c.dt;
    }
}

TEST_F(AccountCoreTest, ThePendingVideoLevelGoesOutOnceAsACameraEdit) {
    AccountData& account = makeStore();
    account.setCameraList(std::string(kCameraWithStorage));
    account.setAddCameraDID("CAM-9");
    account.setVideoLevel(2);
    tick(10);
    const std::vector<SentFrame> sent = link.frames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].road, Road::Queued);
    EXPECT_EQ(sent[0].cmd, 34);
    EXPECT_EQ(sent[0].type, 0);
    EXPECT_EQ(sent[0].crypto, netlink::deviceFrameCrypto()) << "sent as every frame for a device";
    EXPECT_EQ(sent[0].destination, 4321u);
    const MYJson::Value frame = parse(sent[0].payload);
    EXPECT_EQ(frame["cameraId"].asUInt(), 9u);
    EXPECT_EQ(frame["name"].asString(), "Porch");
    // Every key of the camera's record, those the list's object lacked as null.
    for (const char* key : {"camera_handler_id", "type", "username", "password", "ip_address", "http_port",
                            "rtsp_port", "date_created", "date_updated", "hub_id"}) {
        EXPECT_TRUE(frame.isMember(key) && frame[key].isNull()) << key;
    }
    EXPECT_EQ(frame["id"].asUInt(), 9u);
    EXPECT_EQ(frame["addr_id"].asUInt(), 4321u);
    const MYJson::Value parameters = parse(frame["parameters"].asString());
    EXPECT_EQ(parameters["video_level"].asInt(), 2);
    EXPECT_EQ(parameters["serial_number"].asString(), "CAM-9");
    EXPECT_EQ(account.getAddCameraDID(), "");
    EXPECT_EQ(account.getVideoLevel(), -1);
    // The list itself waits for the server's edit notice.
    EXPECT_FALSE(parse(account.getCameraInfoByID(9u).parameters).isMember("video_level"));
    tick(20);
    EXPECT_EQ(link.frames().size(), 1u);
}

TEST_F(AccountCoreTest, ThePendingVideoLevelWaitsForTheCamerasStorageSettings) {
    const char* lists[] = {
        R"({"list":[{"id":9,"parameters":"{\"serial_number\":\"CAM-9\",\"e2ee_storage\":null}"}]})",
        R"({"list":[{"id":9,"parameters":"{\"serial_number\":\"CAM-9\",\"e2ee_storage\":1,\"video_bandwidth\":3}"}]})",
        R"({"list":[{"id":9,"parameters":"{\"serial_number\":\"CAM-8\",\"e2ee_storage\":1}"}]})",
        R"({"list":[{"id":9,"parameters":"not json"}]})",
    };
    for (const char* list : lists) {
        link.clear();
        AccountData& account = makeStore();
        account.setCameraList(std::string(list));
        account.setAddCameraDID("CAM-9");
        account.setVideoLevel(2);
        tick(30);
        EXPECT_TRUE(link.frames().empty()) << list;
        EXPECT_EQ(account.getAddCameraDID(), "CAM-9");
        EXPECT_EQ(account.getVideoLevel(), 2);
    }
}

TEST_F(AccountCoreTest, SignOutClearsTheAccountAndKeepsWhatOutlivesIt) {
    std::vector<std::string> security;
    account::registry().securityData = [&security] { return std::make_unique<RecordingSecurity>(&security); };
    AccountData& account = makeStore();
    account.saveLoginInfo(R"({"mode":1,"token":"a1b2","userId":5,"socketId":"s",
        "accountInfo":{"id":12,"name":"Home"},"userInfo":{"role":"admin"},
        "planList":[{"plan_id":"p"}],
        "modeInfo":{"cameraList":[{"id":1}],"hubList":[{"id":2}]}})");
    account.setStorageSpaceData(R"({"list":[{"id":3,"plan":"p"}]})");
    account.setCameraScheduleData(R"({"status":1,"data":[{"id":4,"schedule_mask":1}]})");
    account.updateE2EEStorageSpaceList(R"({"info":[{"DID":"D1"}]})");
    NorvaleHubData device;
    device.address = "192.168.1.50";
    account.updateNorvaleData(device);
    account.setCurMode(1);
    account.setCameraKey("k");
    account.setAddCameraDID("CAM");
    bool ran = false;
    account.pushSchedule("later", [&ran] { ran = true; }, 0.5f);
    tess::UserDefault::getInstance()->setStringForKey("AppserverIp", "10.0.0.1");
    tess::UserDefault::getInstance()->setIntegerForKey("AppserverPort", 18005);
    ASSERT_EQ(secret("Token"), "a1b2");

    account.resetAccountData();
    EXPECT_EQ(account.getCurMode(), 0);
    EXPECT_EQ(account.getContactNbr(), -1);
    EXPECT_EQ(account.getUserId(), 0);
    EXPECT_EQ(account.getAccountId(), 0);
    EXPECT_TRUE(account.getPopMessage());
    EXPECT_EQ(account.getAESKey(), "");
    EXPECT_EQ(account.getSessionKey(), "");
    EXPECT_EQ(account.getSocketId(), "");
    EXPECT_EQ(account.getCameraKey(), "");
    EXPECT_EQ(account.getAddCameraDID(), "");
    EXPECT_EQ(account.getAuthority(), "");
    EXPECT_EQ(account.getAccountName(), "");
    EXPECT_EQ(account.getUsername(), "");
    EXPECT_EQ(account.getPassword(), "");
    EXPECT_FALSE(account.getCheckNewDevice());
    EXPECT_FALSE(account.getUpdateDevice());
    EXPECT_TRUE(account.getCameraList().empty());
    EXPECT_TRUE(account.getHubList().empty());
    EXPECT_TRUE(account.getNorvaleData().empty());
    EXPECT_TRUE(account.getStorageSpaceData().empty());
    EXPECT_TRUE(account.getCameraScheduleList().empty());
    EXPECT_TRUE(account.getPlanInfoList().empty());
    EXPECT_EQ(intSetting("Mode"), 0);
    EXPECT_EQ(intSetting("UserId"), 0);
    EXPECT_EQ(intSetting("AppserverPort"), 0);
    EXPECT_EQ(plainSetting("AppserverIp"), "");
    EXPECT_EQ(secret("Token"), "");
    EXPECT_EQ(plainSetting("Token"), "");
    EXPECT_EQ(security.back(), "clearData");
    // What outlives a sign-out.
    EXPECT_EQ(account.getE2EEStorageSpaceList().size(), 1u);
    EXPECT_EQ(account.getUserInfo().role, "admin");
    tick(6);
    EXPECT_TRUE(ran);
}

} // namespace

namespace {

TEST_F(AccountCoreTest, TheSingleInstanceIsWhatTheServerLinkReads) {
    tess::test::ScopedRegistration savedHooks(netlink::registry());
    account::registerAccountArea();
    AccountData* first = AccountData::getInstance();
    EXPECT_EQ(AccountData::getInstance(), first);
    EXPECT_EQ(first->getAuthority(), "None");
    first->setContactNbr(77);
    first->setSessionKey("session");
    EXPECT_EQ(netlink::account().getContactNbr(), 77);
    EXPECT_EQ(netlink::account().getSessionKey(), "session");
}

} // namespace

namespace {

TEST_F(AccountCoreTest, TheLinkThreadsNeverReadAKeyHalfReplaced) {
    AccountData& account = makeStore();
    const std::string first(16, 'a');
    const std::string second(32, 'b');
    account.setAESKey(first);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread sender([&] {
        while (!stop) {
            const std::string key = account.getAESKey();
            const std::string session = account.getSessionKey();
            if ((key != first && key != second) || (session != "" && session != first && session != second)) {
                ++torn;
            }
            (void)account.getContactNbr();
        }
    });
    for (int i = 0; i < 5000; ++i) {
        account.setAESKey(i % 2 ? first : second);
        account.setSessionKey(i % 2 ? second : first);
        account.setContactNbr(i);
    }
    stop = true;
    sender.join();
    EXPECT_EQ(torn.load(), 0);
}

} // namespace

namespace {

// Elements of the wrong kind, numbers out of range and wrong member kinds
// read as default values in every list; nothing stops.
TEST_F(AccountCoreTest, EveryListReadsJunkElementsAsDefaults) {
    const std::string junk = R"([5,"x",null,[1],{"id":99999999999,"camera_id":-4,"schedule_mask":{},)"
                             R"("DID":{},"plan_id":[],"region":7,"name":{"a":1}}])";
    AccountData& account = makeStore();
    account.setCameraList(parse(junk));
    account.setHubList(parse(junk));
    account.setStorageSpaceData(R"({"billingCycle":[],"list":)" + junk + "}");
    account.setCameraScheduleData(R"({"status":1,"data":)" + junk + "}");
    account.updateE2EEStorageSpaceList(R"({"info":)" + junk + "}");
    account.updateRegionServiceList(parse(junk));
    account.updatePlanInfo(R"({"status":1,"list":)" + junk + "}");
    account.saveLoginInfo(R"({"planList":)" + junk + R"(,"modeInfo":{"cameraList":)" + junk + "}}");
    EXPECT_EQ(account.getCameraList().size(), 5u);
    EXPECT_EQ(account.getCameraList().back().id, 2147483647u); // clamped to the signed range
    EXPECT_EQ(account.getCameraList().back().name, "Object");
    EXPECT_EQ(account.getHubList().back().id, 2147483647);
    EXPECT_EQ(account.getStorageSpaceData().size(), 5u);
    EXPECT_EQ(account.getStorageSpaceData().back().camera_id, 0u);
    EXPECT_EQ(account.getBillingCycle(), "Array");
    EXPECT_EQ(account.getCameraScheduleList().back().schedule_mask, 0);
    EXPECT_EQ(account.getE2EEStorageSpaceList().back().DID, "Object");
    EXPECT_EQ(account.getRegionServiceList().back().region, "7");
    EXPECT_EQ(account.getPlanInfoList().back().planId, "Array");
    for (uint8_t cmd = 0; cmd < 6; ++cmd) {
        account.recvUDPData(cmd, 3, 0xFF, junk, "10.0.0.1");
        account.recvUDPData(cmd, 2, 0xFD, R"({"status":[],"name":{}})", "10.0.0.1");
    }
    EXPECT_TRUE(account.getNorvaleData().empty());
}

} // namespace
