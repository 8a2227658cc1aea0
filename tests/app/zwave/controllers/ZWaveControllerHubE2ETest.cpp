// The fake back end's Z-Wave controllers over the real link, signed in
// with the checked-in Z-Wave script: the controller check (4), inclusion
// (145) with its progress, the new device of the shipped database and the
// node finished, exclusion (146), stop, reset, update and discovery, a
// silent run, another hub's progress, refusals and the control-file lines.
#include "app/common/QelUtils.h"
#include "tests/app/zwave/ZWaveHubFixture.h"
#include "tests/support/TempHome.h"
#include "tests/support/fakeserver/FakeBackendZWave.h"

#include <gtest/gtest.h>

#include <fstream>
#include <json/json.h>
#include <sstream>

namespace zwavecontrollerhub {

// The same number is used in two ways: as the destination of the frames sent to the hub and as the
// addrId its pushes carry.
constexpr uint32_t kHub = 3001;
// All 32 bits set. The controller check goes to this address, while inclusion, exclusion, stop,
// update, discovery and reset go to kHub.
constexpr uint32_t kServer = 0xFFFFFFFFu;
// The id expected for a device included during a test. It lies outside the script's 7001-7012, so
// finding it can only mean that the inclusion added it.
constexpr uint32_t kNewDevice = 7101;

// Outlives a single test, so a test that reads it clears it first; lines left by an earlier poll
// would otherwise break the exact comparison.
std::vector<std::string> printed;
void print(const std::string& line) { printed.push_back(line); }

class ZWaveControllerHubE2ETest : public zwavetest::ZWaveHubFixture {
protected:
    void SetUp() override {
        ZWaveHubFixture::SetUp();
        // A fatal assertion inside signIn() returns only from signIn(). The wrapper ends SetUp as
        // well, instead of waiting below for lists that cannot come.
        ASSERT_NO_FATAL_FAILURE(signIn());
        // The tests watch devices appear in and vanish from the model. Without a loaded list,
        // "7012 is gone" would hold before anything had been removed.
        ASSERT_TRUE(pumpUntil([&] { return model().hasDeviceList() && !model().modelList().empty(); }));
    }

    // framesOf() gives every push received so far, oldest first, so a count taken earlier is the
    // index of the first newer push. With 2 pushes before and 5 now, from = 2 yields entries 2, 3
    // and 4; a count equal to the size yields an empty list.
    std::vector<Json::Value> pushesSince(size_t from) const {
        std::vector<Json::Value> out;
        const auto all = framesOf(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ);
        for (size_t i = from; i < all.size(); ++i) {
            out.push_back(parsedJson(all[i].getPayload()));
        }
        return out;
    }
    size_t pushCount() const { return framesOf(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ).size(); }
    // The pushes' kinds and, for progress, "command/state".
    static std::vector<std::string> shapes(const std::vector<Json::Value>& pushes) {
        // A push with type 3, command 1 and commandStata 4 becomes "3:1/4"; one with type 4
        // becomes just "4". A missing member reads as null and so as 0, which shows up in the text
        // instead of stopping the test.
        std::vector<std::string> out;
        for (const Json::Value& push : pushes) {
            std::string shape = std::to_string(push["type"].asInt());
            if (push["type"].asInt() == 3) {
                shape += ":" + std::to_string(push["data"]["command"].asInt()) + "/" +
                         std::to_string(push["data"]["commandStata"].asInt());
            }
            out.push_back(shape);
        }
        return out;
    }
};

TEST_F(ZWaveControllerHubE2ETest, TheCheckAnswersForAControllerAndLeavesTheCameraQueryAlone) {
    // Cameras and controllers share this command, and the addrId decides the shape of the answer:
    // 3001 brings a controllerList, 2001 must not.
    const Json::Value controller = ask(FRAME_CMD_DEVICE_MODE, R"({"addrId":3001})", kServer);
    EXPECT_EQ(controller["status"].asInt(), 1);
    ASSERT_EQ(controller["controllerList"].size(), 1u);
    EXPECT_EQ(controller["controllerList"][0]["hub_name"].asString(), "Hall hub");
    const Json::Value camera = ask(FRAME_CMD_DEVICE_MODE, R"({"addrId":2001})", kServer);
    EXPECT_FALSE(camera.isMember("controllerList")) << "a camera's mode query is answered as before";
}

TEST_F(ZWaveControllerHubE2ETest, InclusionReportsItsProgressAndANewDeviceOfTheShippedDatabase) {
    // Taken before the command, because ask() pumps while it waits for the reply and pushes may
    // arrive before it returns.
    const size_t from = pushCount();
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_ADD_DEVICE, "{}", kHub)["status"].asInt(), 1);
    ASSERT_TRUE(pumpUntil([&] { return pushCount() >= from + 4; }));
    const auto pushes = pushesSince(from);
    // The order counts too: two progress pushes, then the new device, then the finished node. The
    // lines below rely on it when they take index 2 as the new device.
    EXPECT_EQ(shapes(pushes), (std::vector<std::string>{"3:1/4", "3:1/7", "4", "6"}));
    const Json::Value& added = pushes[2];
    EXPECT_EQ(added["deviceId"].asUInt(), kNewDevice);
    EXPECT_EQ(added["addrId"].asUInt(), kHub);
    // This home id is above 2147483647, the largest signed 32-bit value, so it has to be read and
    // compared as unsigned.
    EXPECT_EQ(added["data"]["homeId"].asUInt(), 3534025159u);
    EXPECT_EQ(added["data"]["nodeId"].asUInt(), 14u) << "the controller's next free node";

    // The model asks for the finished node; the server has its record.
    ASSERT_TRUE(pumpUntil([&] { return model().getIsDevice(kNewDevice); }));
    const ZWaveData::t_ZWaveDevice device = model().getDeviceInfoFromDeviceId(kNewDevice);
    EXPECT_EQ(device.parameters["generic"].asUInt(), 16u);
    char product[64];
    // The match is on text, so the numbers need four lower-case hex digits with leading zeros:
    // type 2 and id 0x64 give type="0002" id="0064".
    std::snprintf(product, sizeof product, "type=\"%04x\" id=\"%04x\"", device.productType, device.productId);
    std::ifstream index(tess::test::buildRoot() + "/resources/zwave_device/config/manufacturer_specific.xml");
    std::stringstream text;
    text << index.rdbuf();
    const std::string database = text.str();
    const size_t maker = database.find("<Manufacturer id=\"0086\"");
    ASSERT_NE(maker, std::string::npos);
    // The search ends at this maker's closing tag, so the same type and id pair under another
    // manufacturer does not count as a match.
    const size_t next = database.find("</Manufacturer>", maker);
    EXPECT_NE(database.substr(maker, next - maker).find(product), std::string::npos) << product;
    EXPECT_EQ(device.manufacturerId, 0x0086u);
}

TEST_F(ZWaveControllerHubE2ETest, ExclusionRemovesTheControllersNewestDevice) {
    const size_t from = pushCount();
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_REMOVE_DEVICE, "{}", kHub)["status"].asInt(), 1);
    ASSERT_TRUE(pumpUntil([&] { return pushCount() >= from + 3; }));
    const auto pushes = pushesSince(from);
    EXPECT_EQ(shapes(pushes), (std::vector<std::string>{"3:4/4", "3:4/7", "5"}));
    EXPECT_EQ(pushes[2]["deviceId"].asUInt(), 7012u);
    EXPECT_EQ(pushes[2]["name"].asString(), "Window sensor battery");
    // The back end's own record is checked first, then the model's. The model drops the device
    // only after it has asked again, hence the wait.
    EXPECT_TRUE(scriptDevice(7012).isNull());
    ASSERT_TRUE(pumpUntil([&] { return !model().getIsDevice(7012); })) << "the model's own 150 finds it gone";
}

TEST_F(ZWaveControllerHubE2ETest, ASilentRunReportsProgressOnlyOnce) {
    application.setZWaveControllerSilent(true);
    size_t from = pushCount();
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_ADD_DEVICE, "{}", kHub)["status"].asInt(), 1);
    ASSERT_TRUE(pumpUntil([&] { return pushCount() >= from + 2; }));
    // Waiting for the stop's reply also gives the run time to show itself: a third push arriving
    // ahead of that reply would be in the list compared next.
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_STOP, "{}", kHub)["status"].asInt(), 1);
    EXPECT_EQ(shapes(pushesSince(from)), (std::vector<std::string>{"3:1/4", "3:1/7"}));
    EXPECT_TRUE(scriptDevice(kNewDevice).isNull());

    from = pushCount();
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_ADD_DEVICE, "{}", kHub)["status"].asInt(), 1);
    ASSERT_TRUE(pumpUntil([&] { return pushCount() >= from + 4; })) << "the next run is whole again";
}

TEST_F(ZWaveControllerHubE2ETest, ResetEmptiesTheControllerAndTheOtherCommandsAreDone) {
    // int(cmd) in the message matters, as a uint8_t would be streamed as a character and not as
    // its number.
    for (uint8_t cmd : {FRAME_CMD_ZWAVE_STOP, FRAME_CMD_ZWAVE_UPDATE_NETWORK, FRAME_CMD_ZWAVE_DISCOVERY}) {
        EXPECT_EQ(ask(cmd, "{}", kHub)["status"].asInt(), 1) << int(cmd);
    }
    const size_t from = pushCount();
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_RESET, "{}", kHub)["status"].asInt(), 1);
    EXPECT_TRUE(application.currentAccount().zwave["devices"].empty());
    ASSERT_TRUE(pumpUntil([&] { return pushCount() > from; }));
    EXPECT_EQ(shapes(pushesSince(from)), std::vector<std::string>{"1"});
    ASSERT_TRUE(pumpUntil([&] { return model().deviceList().empty(); })) << "the model reads the list again";
}

TEST_F(ZWaveControllerHubE2ETest, RefusedCommandsAndOtherHubsProgress) {
    application.refuseZWave(FRAME_CMD_ZWAVE_ADD_DEVICE, true);
    const size_t from = pushCount();
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_ADD_DEVICE, "{}", kHub)["status"].asInt(), 0);
    // Also serves as an end mark. Once this push is here, one the refused inclusion had sent
    // earlier would be in the list too, so a size of 1 shows there was none. Its shape equals an
    // accepted run's first progress, which is why the addrId is checked as well.
    application.pushZWaveProgress(3999, 1, 4);
    ASSERT_TRUE(pumpUntil([&] { return pushCount() > from; }));
    const auto pushes = pushesSince(from);
    ASSERT_EQ(pushes.size(), 1u) << "a refused inclusion reports nothing";
    EXPECT_EQ(pushes[0]["addrId"].asUInt(), 3999u);
    EXPECT_EQ(shapes(pushes), std::vector<std::string>{"3:1/4"});
}

TEST_F(ZWaveControllerHubE2ETest, TheControlFileMakesARunSilentOrAnotherHubPush) {
    tess::test::TempHome home;
    const std::string path = home.file("zwave-requests");
    {
        std::ofstream out(path);
        // "3 3999 4 7" reads as push type 3 from hub 3999 with command 4 and state 7, seen below
        // as "3:4/7". The stream's block closes the file, so the text is written out before poll()
        // reads it.
        out << "silent\n3 3999 4 7\n3 nonsense\n";
    }
    fakeserver::ZWaveRequestControl control;
    ASSERT_TRUE(control.takeOption("--zwave-requests", path));
    printed.clear();
    const size_t from = pushCount();
    control.poll(application, print);
    EXPECT_EQ(printed, (std::vector<std::string>{"zwave hub pushes: silent", "zwave hub pushes: 3 3999 4 7",
                                                 "zwave hub: no such push: 3 nonsense"}));
    ASSERT_TRUE(pumpUntil([&] { return pushCount() > from; }));
    EXPECT_EQ(shapes(pushesSince(from)), std::vector<std::string>{"3:4/7"});
    // A fresh count, since the push from hub 3999 is already in the list. Only two more are
    // awaited: the "silent" line read by poll() holds for this exclusion, which stops after its
    // progress.
    const size_t silentFrom = pushCount();
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_REMOVE_DEVICE, "{}", kHub)["status"].asInt(), 1);
    ASSERT_TRUE(pumpUntil([&] { return pushCount() >= silentFrom + 2; }));
    EXPECT_FALSE(scriptDevice(7012).isNull()) << "the silent exclusion removed nothing";
}

} // namespace zwavecontrollerhub
