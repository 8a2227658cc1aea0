// The store registered as the server link's account hooks: replies and
// change broadcasts, put on a bus by the test's server, go through the
// session manager's real frame handler into the store.
#include "tests/app/account/AccountTestSupport.h"

#include "app/account/AccountNetHooks.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/NetHooks.h"
#include "app/net/ServerChangeMgr.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScopedRegistration.h"

#include <atomic>
#include <thread>

using namespace accounttest;

namespace {

// Puts server frames on a test bus and follows them through ServerChangeMgr and the registered
// account hooks into the store, whose lists the tests then read. deliver() pushes a frame and
// drains the bus at once, so the store has changed by the time it returns. Command 64 carries the
// change broadcasts, each with a type and an info object; the other commands used here carry
// replies with a status. The store has to exist before the hooks that point to it, and the hooks
// are registered before the manager is made.
class AccountNetHooksTest : public AccountStoreTest {
protected:
    void SetUp() override {
        AccountStoreTest::SetUp();
        makeStore();
        hooks = std::make_unique<account::AccountNetHooks>(store.get());
        // The registry gets a plain pointer and does not own the hooks. savedHooks is a member, so
        // it was built before SetUp ran and saw the registry as it was before this line.
        netlink::registry().account = hooks.get();
        netLink = std::make_unique<LinuxNetMgr>(nullptr); // never started: no thread, no socket
        manager = std::make_unique<ServerChangeMgr>(nullptr, netLink.get(), &bus);
    }
    void TearDown() override {
        // Taken apart in the reverse order of SetUp: the manager was given the link and the bus,
        // and the hooks point to the store, so the base class has its turn last.
        manager.reset();
        netLink.reset();
        hooks.reset();
        AccountStoreTest::TearDown();
    }
    // A frame from the server, as the bus's drain hands it to the session
    // manager.
    void deliver(uint8_t cmd, uint8_t type, const std::string& payload) {
        // push() takes the payload before the type, the other way round from deliver().
        server.push(cmd, payload, type, 0, 1);
        server.drain();
    }
    // The info text goes in as raw JSON and the type between quotes, neither of them escaped, so
    // callers pass a complete JSON object for info.
    void broadcast(const std::string& type, const std::string& info) {
        deliver(64, 0, R"({"type":")" + type + R"(","info":)" + info + "}");
    }

    // Members are destroyed in reverse order of declaration. The bus therefore outlives the
    // session that points to it, and the saved registration goes last.
    tess::test::ScopedRegistration<netlink::NetRegistry> savedHooks{netlink::registry()};
    qel::EventCustonListenerManager bus{nullptr};
    tess::test::RecordingSession server{&bus};
    std::unique_ptr<account::AccountNetHooks> hooks;
    std::unique_ptr<LinuxNetMgr> netLink;
    std::unique_ptr<ServerChangeMgr> manager;
};

TEST_F(AccountNetHooksTest, CameraBroadcastsAddEditAndRemoveAndMarkTheListChanged) {
    deliver(36, 1, R"({"status":1,"list":[{"id":1,"name":"One"}]})");
    broadcast("camera add", R"({"id":2,"name":"Two"})");
    EXPECT_TRUE(store->getCameraListChange());
    broadcast("camera edit", R"({"id":1,"name":"Uno"})");
    EXPECT_EQ(store->getCameraInfoByID(1u).name, "Uno");
    broadcast("camera remove", R"({"id":2})");
    ASSERT_EQ(store->getCameraList().size(), 1u);
    deliver(36, 1, R"({"status":0,"list":[]})"); // a refused reply changes nothing
    EXPECT_EQ(store->getCameraList().size(), 1u);
}

TEST_F(AccountNetHooksTest, HubScheduleBillingAndEncryptedPlanBroadcastsReachTheirLists) {
    broadcast("hub add", R"({"hubId":9,"name":"Garage","addr_id":50})");
    broadcast("hub edit", R"({"id":9,"name":"Shed"})");
    EXPECT_EQ(store->getHubInfoByID(9).name, "Shed");
    broadcast("hub remove", R"({"id":9})");
    // A lookup for an unknown id returns a record with id -1, which is how the removal shows.
    EXPECT_EQ(store->getHubInfoByID(9).id, -1);

    deliver(102, 1, R"({"status":1,"data":[{"id":4,"camera_id":1,"schedule_mask":1}]})");
    // This broadcast names the camera cameraId and the edit below names it camera_id. Both
    // spellings end up in the same field.
    broadcast("schedule add", R"({"id":5,"cameraId":12,"schedule_mask":2})");
    broadcast("schedule edit", R"({"id":4,"camera_id":3,"schedule_mask":4,"name":"Night"})");
    EXPECT_EQ(store->getCameraScheduleData(5).camera_id, 12u);
    EXPECT_EQ(store->getCameraScheduleData(4).name, "Night");
    broadcast("schedule remove", R"({"id":4})");
    EXPECT_EQ(store->getCameraScheduleData(4).id, -1);

    // The billing entries name their plan by plan_id, so p7 is delivered first. Its period of 168
    // hours becomes the prefix 7d/, as 168 / 24 = 7.
    deliver(135, 1, R"({"status":1,"list":[{"plan_id":"p7","plan_name":"Week","plan_period":168}]})");
    deliver(131, 1, R"({"status":1,"billingCycle":"Month","list":[{"id":1,"camera_id":1,"plan":"p7"}]})");
    // Entry 2 was not in the reply, so the edit adds it and the list grows to two.
    broadcast("billing edit", R"({"id":2,"camera_id":2,"plan":"p7"})");
    EXPECT_EQ(store->getStorageSpaceDataById(2).period_prefix, "7d/");
    EXPECT_EQ(store->getStorageSpaceData().size(), 2u);

    deliver(179, 1, R"({"status":1,"info":[{"DID":"D1","end":100}]})");
    broadcast("Add E2EE_Plan", R"({"DID":"D1","end":200})");
    // Plans are told apart by DID: the second D1 replaces the end 100 with 200, while D2 becomes a
    // new entry.
    broadcast("Add E2EE_Plan", R"({"DID":"D2","end":300})");
    EXPECT_EQ(store->getE2EEStorageSpaceData("D1").end, 200u);
    EXPECT_EQ(store->getE2EEStorageSpaceList().size(), 2u);
}

TEST_F(AccountNetHooksTest, TheFiveCredentialsOfAReplyArriveTogether) {
    // A complete old set is in place before the reader starts. Without it the first reads would
    // find empty values and count as mixed.
    store->setStorageCredentials({"old-secret", "old-id", "old-user", "old-region", "old-bucket"});
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::thread uploader([&] {
        while (!stop) {
            const StorageCredentials seen = store->getStorageCredentials();
            // The secret and the bucket are the first and the last of the five values. If they
            // were stored one at a time, a reader could find one new and the other still old.
            const bool allOld = seen.secretAccessKey == "old-secret" && seen.bucket == "old-bucket";
            const bool allNew = seen.secretAccessKey == "SAK" && seen.bucket == "bkt";
            if (!allOld && !allNew) {
                ++mixed;
            }
        }
    });
    deliver(177, 1, R"({"status":1,"SecretAccessKey":"SAK","AccessKeyId":"AKI","UserName":"u",
                        "region":"eu-west-1","bucket":"bkt"})");
    stop = true;
    uploader.join();
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_EQ(store->getSecretAccessKey(), "SAK");
    EXPECT_EQ(store->getAccessKeyId(), "AKI");
    EXPECT_EQ(store->getS3UserName(), "u");
    EXPECT_EQ(store->getS3Region(), "eu-west-1");
    EXPECT_EQ(store->getS3Bucket(), "bkt");
}

TEST_F(AccountNetHooksTest, TheServerKeyReplyFillsTheRegions) {
    // The region list stands beside info in the reply, not inside it.
    deliver(3, 1, R"({"status":1,"info":{"public_key":"k"},
                      "regionName":[{"region":"us","name":"US"},{"region":"jp","name":"Japan"}]})");
    const std::vector<RegionServiceData> regions = store->getRegionServiceList();
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[1].name, "Japan");
}

TEST_F(AccountNetHooksTest, TheLinksKeyReadersSeeTheStoresValues) {
    store->setAESKey("0123456789abcdef");
    store->setContactNbr(345);
    store->setCurMode(1);
    // The view reads the store at the moment of the call and keeps no copy: socket-7 below is set
    // after this reference was taken and is still what it returns.
    netlink::AccountHooks& linkView = netlink::account();
    EXPECT_EQ(linkView.getAESKey(), "0123456789abcdef");
    EXPECT_EQ(linkView.getContactNbr(), 345);
    EXPECT_EQ(linkView.getCurMode(), 1);
    linkView.setSocketId("sock");
    EXPECT_EQ(store->getSocketId(), "sock");
    // The video connection signs in with the socket id the login stored.
    store->setSocketId("socket-7");
    EXPECT_EQ(linkView.getSocketId(), "socket-7");
}

} // namespace
