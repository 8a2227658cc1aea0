// The fake back end's account changed elsewhere: a fragment of an account
// script over the account it holds changes what the fragment names, at
// every level of the Z-Wave installation, and keeps whatever it leaves out.
#include "app/net/FrameCommands.h"
#include "tests/support/Paths.h"
#include "tests/support/fakeserver/FakeBackend.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string zwaveScript() {
    std::ifstream in(tess::test::sourceRoot() + "/tests/support/fakeserver/accounts/zwave.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ChangeCase {
    const char* name;
    const char* fragment;
    // The installation's list sizes after the change (-1: the script's own).
    int controllers;
    int devices;
    int icons;
    int models;
    bool refusesValueSet; // the hub's refusal of 152, set before the change
};

class FakeBackendAccountChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(FakeBackendAccountChange, AFragmentChangesWhatItNamesAndKeepsTheRest) {
    fakeserver::FakeBackend server;
    ASSERT_TRUE(server.loadAccount(zwaveScript()));
    const Json::Value before = server.currentAccount().zwave;
    ASSERT_EQ(before["controllers"].size(), 1u);
    server.refuseZWave(FRAME_CMD_ZWAVE_VALUE_SET, true);

    ASSERT_TRUE(server.loadAccount(GetParam().fragment));
    const Json::Value after = server.currentAccount().zwave;
    const auto expect = [&](const char* list, int size) {
        if (size < 0) {
            EXPECT_EQ(after[list], before[list]) << list;
        } else {
            EXPECT_EQ(after[list].size(), static_cast<unsigned>(size)) << list;
        }
    };
    expect("controllers", GetParam().controllers);
    expect("devices", GetParam().devices);
    expect("icons", GetParam().icons);
    expect("models", GetParam().models);
    bool refused = false;
    for (const Json::Value& command : after["refuse"]) {
        refused = refused || command.asLargestInt() == FRAME_CMD_ZWAVE_VALUE_SET;
    }
    EXPECT_EQ(refused, GetParam().refusesValueSet);
}

INSTANTIATE_TEST_SUITE_P(
    Fragments, FakeBackendAccountChange,
    ::testing::Values(
        ChangeCase{"NothingNamed", "{}", -1, -1, -1, -1, true},
        ChangeCase{"AnotherMemberOfTheAccount", R"({"email":"other@example.com"})", -1, -1, -1, -1, true},
        ChangeCase{"TheDevicesAlone", R"({"zwave":{"devices":[{"id":7001}]}})", -1, 1, -1, -1, true},
        ChangeCase{"NoDevices", R"({"zwave":{"controllers":[{"id":1},{"id":2}],"devices":[]}})", 2, 0, -1, -1, true},
        ChangeCase{"TheCataloguesAlone", R"({"zwave":{"icons":[],"models":[]}})", -1, -1, 0, 0, true},
        ChangeCase{"TheRefusalsNamed", R"({"zwave":{"refuse":[]}})", -1, -1, -1, -1, false}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

// Null takes the installation away; a fragment after it starts a new one
// from what it names.
TEST(FakeBackendAccountChangeEdges, NullRemovesTheInstallationAndALaterFragmentStartsAnew) {
    fakeserver::FakeBackend server;
    ASSERT_TRUE(server.loadAccount(zwaveScript()));
    ASSERT_TRUE(server.loadAccount(R"({"zwave":null})"));
    EXPECT_TRUE(server.currentAccount().zwave.isNull());
    ASSERT_TRUE(server.loadAccount(R"({"zwave":{"devices":[]}})"));
    const Json::Value zwave = server.currentAccount().zwave;
    EXPECT_EQ(zwave["devices"].size(), 0u);
    EXPECT_FALSE(zwave.isMember("controllers"));
}

// A list member that is not a list refuses the whole change.
TEST(FakeBackendAccountChangeEdges, AListThatIsNotAListIsRefusedAndChangesNothing) {
    fakeserver::FakeBackend server;
    ASSERT_TRUE(server.loadAccount(zwaveScript()));
    const Json::Value before = server.currentAccount().zwave;
    EXPECT_FALSE(server.loadAccount(R"({"zwave":{"devices":{}}})"));
    EXPECT_EQ(server.currentAccount().zwave, before);
}

} // namespace
