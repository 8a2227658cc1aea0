// Firmware version checks, thumbnail removal and camera mode's snapshot.
#include "tests/app/account/AccountTestSupport.h"

#include <atomic>
#include <thread>

using namespace accounttest;

namespace {

// Compares version strings through two methods of the store, deletes a thumbnail by its file name,
// and passes a video frame into and out of the snapshot. The first three tests run on tables that
// hold the expected answer beside the input. The update check takes the announced version from the
// global Current_Firmware, so its test sets that before it asks. The last test writes snapshots on
// a second thread while the test's own thread reads them.
class AccountFirmwareTest : public AccountStoreTest {};

TEST_F(AccountFirmwareTest, AVersionIsAtLeastTheMinimumNumberByNumber) {
    struct Case {
        const char* version;
        const char* minimum;
        bool atLeast;
    };
    // A version without three fields reads as 0.0.0 as a whole: 1.2 reaches 0.0.0 but not 0.0.1.
    // With its last dot, "1.2." has an empty third field that counts as 0. An empty string on
    // either side gives false.
    const Case cases[] = {
        {"002.002.036", "002.002.036", true}, {"002.002.035", "002.002.036", false},
        {"002.003.000", "002.002.036", true}, {"3.0.0", "002.002.036", true},
        {"1.9.9", "2.0.0", false},            {"", "1.0.0", false},
        {"1.0.0", "", false},                 {"1.2", "0.0.0", true},
        {"1.2", "0.0.1", false},              {"1.2.", "1.2.0", true},
        {"3b.x.02", "3.0.2", true},           {" 2.-1.0", "2.0.0", false},
    };
    AccountData& account = makeStore();
    for (const Case& c : cases) {
        EXPECT_EQ(account.checkCameraVersionByValue(c.version, c.minimum), c.atLeast)
            << c.version << " vs " << c.minimum;
    }
}

TEST_F(AccountFirmwareTest, AnUpdateIsOfferedOnlyForANewerAnnouncedVersion) {
    AccountData& account = makeStore();
    EXPECT_EQ(account.checkCameraVersion("001.002.036", "K"), 0); // nothing announced yet
    Current_Firmware = MYJson::Value();
    EXPECT_EQ(account.checkCameraVersion("001.002.036", "K"), 0);
    Current_Firmware = parse(
        R"({"K":"002.002.036","short":"3.1","number":3,"A":"002.004.000","B":"002.000.000","C":"002.003.005"})");
    struct Case {
        const char* version;
        const char* kind;
        // The first field in which the camera is behind, 1 to 3, or 0 for no offer.
        int answer;
    };
    // The first field that differs decides. 002.001.036 is level with 002.002.036 in the first
    // field and behind in the second, so the answer is 2. 002.003.001 is ahead in the second, so
    // its lower third field no longer matters and the answer is 0.
    const Case cases[] = {
        {"001.002.036", "K", 1}, {"002.001.036", "K", 2}, {"002.002.030", "K", 3},
        {"002.002.036", "K", 0}, {"", "K", 0},
        // A camera ahead of the announcement is not asked to go back.
        {"003.000.000", "K", 0}, {"002.002.040", "K", 0}, {"002.003.001", "K", 0},
        // A kind with nothing announced compares with 0.0.0: never older.
        {"002.002.036", "other", 0},
        // A camera version that is not three dotted fields reads as 0.0.0;
        // a field reads as its leading number.
        {"2.2", "K", 1}, {"firmware", "K", 1}, {"002.002.036.1", "K", 1},
        {"2.x.36", "K", 2}, {"2.2.36-beta", "K", 0}, {"2.2.", "K", 3},
        // An announcement that is not three fields offers nothing.
        {"000.000.001", "short", 0}, {"000.000.000", "short", 0}, {"000.000.000", "number", 0},
        // The camera view's cases: only the minor step shows its box.
        {"002.003.001", "A", 2}, {"003.000.000", "B", 0}, {"002.003.001", "C", 3}, {"002.003.001", "missing", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(account.checkCameraVersion(c.version, c.kind), c.answer) << c.version << " " << c.kind;
    }
    EXPECT_EQ(Current_Firmware.size(), 6u); // looking a kind up adds nothing
}

TEST_F(AccountFirmwareTest, TheThumbnailOfACameraIsDeletedFromTheWritableFolder) {
    AccountData& account = makeStore();
    struct Case {
        const char* accountId;
        unsigned camera;
        unsigned address;
        const char* file;
    };
    // The underscore keeps the two numbers apart: camera 37 with address 5 and camera 3 with
    // address 75 would otherwise both end in 375.
    const Case cases[] = {{"812", 37, 5, "812_pub_37_5.png"}, {"812", 3, 75, "812_pub_3_75.png"},
                          {"", 37, 5, "_pub_37_5.png"}};
    for (const Case& c : cases) {
        ACCOUNT_ID = c.accountId;
        // The file has content before the call, so the empty read afterwards shows that it went.
        ASSERT_TRUE(tess::test::writeFile(writable + c.file, "png"));
        ASSERT_TRUE(tess::test::writeFile(writable + "keep.png", "png"));
        account.removeCameraImage(c.camera, c.address);
        EXPECT_EQ(tess::test::readFile(writable + c.file), "") << c.file;
        EXPECT_EQ(tess::test::readFile(writable + "keep.png"), "png");
    }
    account.removeCameraImage(1, 1); // nothing there: nothing happens
}

TEST_F(AccountFirmwareTest, TheSnapshotIsCopiedInAndOutWithItsSize) {
    AccountData& account = makeStore();
    // Starting at -1 shows that the getter writes 0 to both when there is no snapshot.
    int width = -1;
    int height = -1;
    EXPECT_EQ(account.getSnapshotData(&width, &height), "");
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    std::string frame(640 * 480 * 4, '\x11');
    account.setSnapshotData(reinterpret_cast<const unsigned char*>(frame.data()),
                            static_cast<uint32_t>(frame.size()), 640, 480);
    frame.assign(frame.size(), '\x22'); // the store kept its own copy
    const std::string copy = account.getSnapshotData(&width, &height);
    EXPECT_EQ(copy.size(), 640u * 480u * 4u);
    EXPECT_EQ(copy[0], '\x11');
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    // A null pointer with length 0 clears the stored frame.
    account.setSnapshotData(nullptr, 0, 0, 0);
    EXPECT_EQ(account.getSnapshotData(&width, &height), "");
}

// The bytes and the size have to come from one call as a pair. The large frame is 64 * 48 * 4 =
// 12288 bytes and the small one 32 * 24 * 4 = 3072, so a mixed pair fails the size check. Before
// the first frame, 0 bytes with 0 by 0 passes too.
TEST_F(AccountFirmwareTest, TheVideoServerNeverSeesOneFramesBytesWithAnothersSize) {
    AccountData& account = makeStore();
    std::atomic<bool> stop{false};
    std::thread detector([&] {
        const std::string large(64 * 48 * 4, 'L');
        const std::string small(32 * 24 * 4, 's');
        for (int i = 0; i < 2000; ++i) {
            const std::string& frame = i % 2 ? large : small;
            account.setSnapshotData(reinterpret_cast<const unsigned char*>(frame.data()),
                                    static_cast<uint32_t>(frame.size()), i % 2 ? 64 : 32, i % 2 ? 48 : 24);
        }
        stop = true;
    });
    while (!stop) {
        int width = 0;
        int height = 0;
        const std::string copy = account.getSnapshotData(&width, &height);
        EXPECT_EQ(copy.size(), static_cast<size_t>(width) * height * 4);
    }
    detector.join();
}

} // namespace
