// The account's mode: the peer-to-peer client's role and the mode's list
// requests (queued, so none is lost while the link connects), and this
// computer's own camera and hub records.
#include "tests/app/account/AccountTestSupport.h"

#include <thread>

using namespace accounttest;

namespace {

// Switches the store's mode and compares what reaches the test's link, then checks the records and
// the peer id that outlast a sign-out. The own camera and hub arrive as JSON and replace what the
// record held. One test puts its own maker into the account registry, and another replaces the
// camera record while three threads copy it.
class AccountModeTest : public AccountStoreTest {};

TEST_F(AccountModeTest, EachModeSetsThePeerRoleAndQueuesItsRequests) {
    struct Case {
        int mode;
        const char* p2p;
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        {0, "stop", {}},
        {1, "type 0", {"q179"}},
        {2, "type 1", {"q131", "q36"}},
        {3, "type 0", {"q131"}},
        {7, "type 0", {}},
    };
    AccountData& account = makeStore();
    for (const Case& c : cases) {
        // Cleared before each switch, so the link holds what this one mode caused. The comparison
        // includes the order: mode 2 asks for 131 before 36.
        link.clear();
        account.setCurMode(c.mode);
        EXPECT_EQ(account.getCurMode(), c.mode);
        EXPECT_EQ(link.p2p, std::vector<std::string>{c.p2p}) << c.mode;
        EXPECT_EQ(link.commands(), c.requests) << c.mode;
        for (const SentFrame& frame : link.frames()) {
            EXPECT_EQ(frame.payload, "{}");
            EXPECT_EQ(frame.crypto, 0xFE);
            EXPECT_EQ(frame.destination, 0xFFFFFFFFu);
            EXPECT_EQ(frame.type, 0);
        }
    }
}

TEST_F(AccountModeTest, OwnRecordsAreMadeOnFirstUseAndKeptAcrossSignOut) {
    AccountData& account = makeStore();
    const strTag_Camera_Info fresh = account.getCameraInfo();
    EXPECT_EQ(fresh.id, 0u);
    EXPECT_EQ(fresh.name, "");
    account::CameraData* camera = account.getCameraData();
    // A second call returns the same object, so the record is made once and not per call.
    EXPECT_EQ(account.getCameraData(), camera);
    account.setCameraData(R"({"cameraInfo":{"id":77,"name":"Desk","addr_id":900}})");
    account.setHubInfo(R"({"hubInfo":{"id":5,"name":"Hall"}})");
    account.resetAccountData();
    EXPECT_EQ(account.getCameraInfo().id, 77u);
    EXPECT_EQ(account.getCameraInfo().addrId, 900u);
    EXPECT_EQ(parse(account.getHubInfo())["id"].asInt(), 5);
    EXPECT_EQ(account.getHubData(), account.getHubData());
}

TEST_F(AccountModeTest, ARegisteredCameraRecordMakerIsUsed) {
    struct Marked : account::CameraData {
        strTag_Camera_Info getCameraInfo() override {
            strTag_Camera_Info info;
            info.id = 4242;
            return info;
        }
    };
    // Has to be registered before the store first needs its camera record, because the record is
    // made once and then kept.
    account::registry().cameraData = [] { return std::make_unique<Marked>(); };
    EXPECT_EQ(makeStore().getCameraInfo().id, 4242u);
}

TEST_F(AccountModeTest, WorkersCopyTheOwnCameraWhileTheMainThreadReplacesIt) {
    AccountData& account = makeStore();
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t) {
        workers.emplace_back([&] {
            while (!stop) {
                const strTag_Camera_Info copy = account.getCameraInfo();
                // Id and name must come from the same replacement: id 13 with the name "Camera 12"
                // would be a record caught halfway. An empty name is allowed because a worker may
                // read before the first replacement.
                EXPECT_TRUE(copy.name.empty() || copy.name == "Camera " + std::to_string(copy.id));
            }
        });
    }
    for (int i = 1; i <= 300; ++i) {
        account.setCameraData(R"({"cameraInfo":{"id":)" + std::to_string(i) + R"(,"name":"Camera )" +
                              std::to_string(i) + R"("}})");
    }
    stop = true;
    for (std::thread& worker : workers) {
        worker.join();
    }
}

TEST_F(AccountModeTest, ThePeerIdIsZeroUntilARegistrationReportsOne) {
    AccountData& account = makeStore();
    EXPECT_EQ(account.getPeerId(), 0u);
    account.peerRegistDone(31337);
    // The peer id is not part of what sign-out resets.
    account.resetAccountData();
    EXPECT_EQ(account.getPeerId(), 31337u);
}

} // namespace
