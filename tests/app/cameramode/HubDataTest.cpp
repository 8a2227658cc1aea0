// The own hub record: the hub object of the sign-in reply and of later
// server answers, name and siren.
#include "app/cameramode/HubData.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kSignIn =
    R"({"hubInfo":{"id":12,"account_id":7,"type":2,"name":"Hall hub","addr_id":5005,"parameters":"{\"siren\":0}"}})";

TEST(HubDataTest, ANewHolderHasTheSirenOnAndNoName) {
    HubData data;
    EXPECT_TRUE(data.init());
    EXPECT_TRUE(data.getSirenStatus());
    EXPECT_EQ(data.getHubName(), "");
    EXPECT_EQ(data.getHubInfo(), "");
}

TEST(HubDataTest, TheSignInReplyFillsTheRecord) {
    HubData data;
    data.setHubInfo(kSignIn);
    const strTag_Hub_Info record = data.getHubInfo2();
    EXPECT_EQ(record.id, 12);
    EXPECT_EQ(record.accountId, 7);
    EXPECT_EQ(record.type, 2);
    EXPECT_EQ(record.addrId, 5005u);
    EXPECT_EQ(record.name, "Hall hub");
    EXPECT_FALSE(record.siren);
    EXPECT_FALSE(data.getSirenStatus());
    EXPECT_EQ(data.getHubName(), "Hall hub");
    EXPECT_NE(data.getHubInfo().find("\"addr_id\":5005"), std::string::npos);
}

TEST(HubDataTest, ATextWithoutTheMemberOnlyEmptiesTheText) {
    HubData data;
    data.setHubInfo(kSignIn);
    data.setHubInfo(R"({"info":{"id":99}})");
    EXPECT_EQ(data.getHubInfo(), "");
    EXPECT_EQ(data.getHubInfo2().id, 12);
    data.setHubInfo2(R"({"info":{"id":13,"name":"Attic","parameters":"{}"}})");
    EXPECT_EQ(data.getHubInfo2().id, 13);
    EXPECT_EQ(data.getHubName(), "Attic");
    EXPECT_FALSE(data.getSirenStatus()) << "parameters without siren keep it";
}

TEST(HubDataTest, SirenValuesTurnTheSirenOnOnlyForOne) {
    struct Case {
        const char* hub; // a hub object with its parameters as text
        bool expected;
    };
    const Case cases[] = {
        {R"({"name":"N","parameters":"{\"siren\":1}"})", true},
        {R"({"name":"N","parameters":"{\"siren\":0}"})", false},
        {R"({"name":"N","parameters":"{\"siren\":1}"})", true},
        {R"({"name":"N","parameters":"{\"siren\":2}"})", false},
        {R"({"name":"N","parameters":"{}"})", false},
    };
    HubData data;
    for (const Case& c : cases) {
        data.setHubInfo3(c.hub);
        EXPECT_EQ(data.getSirenStatus(), c.expected) << c.hub;
        EXPECT_EQ(data.getHubInfo2().siren, c.expected) << c.hub;
    }
}

TEST(HubDataTest, NameAndParametersOnlyKeepTheIds) {
    HubData data;
    data.setHubInfo(kSignIn);
    data.setHubInfo3(R"({"name":"Renamed","parameters":"{\"siren\":1}"})");
    const strTag_Hub_Info record = data.getHubInfo2();
    EXPECT_EQ(record.id, 12);
    EXPECT_EQ(record.type, 2);
    EXPECT_EQ(record.accountId, 7);
    EXPECT_EQ(record.addrId, 5005u);
    EXPECT_EQ(record.name, "Renamed");
    EXPECT_TRUE(data.getSirenStatus());
    EXPECT_EQ(data.getHubInfo(), std::string(R"({"name":"Renamed","parameters":"{\"siren\":1}"})") + "\n");
}

TEST(HubDataTest, ANewNameLeavesTheHubTextAsItWas) {
    HubData data;
    data.setHubInfo(kSignIn);
    const std::string before = data.getHubInfo();
    data.setHubName("New name");
    EXPECT_EQ(data.getHubName(), "New name");
    EXPECT_EQ(data.getHubInfo2().name, "New name");
    EXPECT_EQ(data.getHubInfo(), before);
}

} // namespace
