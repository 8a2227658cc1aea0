// The fake back end's Z-Wave hub over the real link, signed in with the
// checked-in Z-Wave script: a failed node's test (154) and removal (155)
// with their progress and removal pushes, a working node's test and the
// removal it refuses, and a configuration value (152, class 112) pushed
// back to the model.
#include "app/common/QelUtils.h"
#include "tests/app/zwave/ZWaveHubFixture.h"

#include <gtest/gtest.h>

#include <json/json.h>
#include <sstream>

namespace zwavehubconfig {

constexpr uint32_t kHub = 3001;
constexpr uint32_t kFailedDevice = 7011; // "failed": true in the script, node 12
constexpr uint32_t kWorkingDevice = 7001; // node 2

class ZWaveHubConfigE2ETest : public zwavetest::ZWaveHubFixture {
protected:
    void SetUp() override {
        ZWaveHubFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_TRUE(pumpUntil([&] { return model().hasDeviceList(); }));
    }

    std::vector<MYJson::Value> framesOf(uint8_t cmd, uint8_t type) const {
        std::vector<MYJson::Value> out;
        for (const auto& frame : recorder.frames) {
            if (frame.getCmd() == cmd && frame.getType() == type) {
                out.push_back(QelUtils::getJsonFromString(frame.getPayload()));
            }
        }
        return out;
    }
    // The pushes after the first `from`, as "kind command state" texts (kind 5: "5 id name").
    std::vector<std::string> pushesFrom(size_t from) const {
        std::vector<std::string> out;
        const std::vector<MYJson::Value> all = framesOf(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ);
        for (size_t i = from; i < all.size(); ++i) {
            const MYJson::Value& push = all[i];
            if (push["type"].asInt() == 3) {
                out.push_back("3 " + push["data"]["command"].asString() + " " + push["data"]["commandStata"].asString() +
                              " at " + push["addrId"].asString());
            } else if (push["type"].asInt() == 5) {
                out.push_back("5 " + push["deviceId"].asString() + " " + push["name"].asString());
            }
        }
        return out;
    }
    // Sends one request to the hub; the reply's status once it and `pushes` more pushes are in.
    int ask(uint8_t cmd, const std::string& payload, size_t pushes) {
        const size_t replies = framesOf(cmd, FRAME_CMD_RES).size();
        const size_t before = framesOf(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ).size();
        EXPECT_TRUE(link->sendFrame(cmd, FRAME_CMD_REQ, payload, kCryptoAES, kHub));
        EXPECT_TRUE(pumpUntil([&] {
            return framesOf(cmd, FRAME_CMD_RES).size() > replies &&
                   framesOf(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ).size() >= before + pushes;
        }));
        const std::vector<MYJson::Value> all = framesOf(cmd, FRAME_CMD_RES);
        return all.empty() ? -1 : all.back()["status"].asInt();
    }
};

TEST_F(ZWaveHubConfigE2ETest, AFailedNodeIsTestedThenRemovedWithItsProgress) {
    size_t from = framesOf(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ).size();
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_NODE_FAILED_TEST, R"({"nodeId":12})", 2), 1);
    EXPECT_EQ(pushesFrom(from), (std::vector<std::string>{"3 6 1 at 3001", "3 6 10 at 3001"}));

    from = framesOf(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ).size();
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_NODE_FAILED_REMOVE, R"({"nodeId":12})", 4), 1);
    EXPECT_EQ(pushesFrom(from),
              (std::vector<std::string>{"3 5 1 at 3001", "3 5 6 at 3001", "3 5 7 at 3001", "5 7011 Coffee maker"}));
    EXPECT_TRUE(scriptDevice(kFailedDevice).isNull()) << "the device left the installation";
    EXPECT_FALSE(scriptDevice(kWorkingDevice).isNull());
}

TEST_F(ZWaveHubConfigE2ETest, AWorkingNodeIsReportedWorkingAndNotRemoved) {
    const size_t from = framesOf(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ).size();
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_NODE_FAILED_TEST, R"({"nodeId":2})", 2), 1);
    EXPECT_EQ(pushesFrom(from), (std::vector<std::string>{"3 6 1 at 3001", "3 6 9 at 3001"}));
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_NODE_FAILED_REMOVE, R"({"nodeId":2})", 0), 0);
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_NODE_FAILED_TEST, R"({"nodeId":99})", 0), 0) << "no such node";
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_NODE_FAILED_TEST, "not json", 0), 0);
    EXPECT_FALSE(scriptDevice(kWorkingDevice).isNull());
}

TEST_F(ZWaveHubConfigE2ETest, AConfigurationValueIsPushedBackIntoTheModel) {
    EXPECT_EQ(ZWaveData::getValue(model().getDeviceInfoFromDeviceId(kWorkingDevice).parameters, 1, 112, 3).asString(),
              "Disable");
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_VALUE_SET,
                  R"({"classId":112,"deviceId":7001,"index":3,"instance":1,"nodeId":2,"value":"Enable"})", 1),
              1);
    ASSERT_TRUE(pumpUntil([&] {
        return ZWaveData::getValue(model().getDeviceInfoFromDeviceId(kWorkingDevice).parameters, 1, 112, 3)
                   .asString() == "Enable";
    }));
}

} // namespace zwavehubconfig
