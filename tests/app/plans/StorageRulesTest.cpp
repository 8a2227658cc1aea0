// The cloud storage screen's display and offer rules without a window: the
// shortened titles, the day-first dates and the free trial, the recording
// type and space type texts, which cameras a space accepts and which plan
// of an encrypted-storage period is in force.
#include "app/plans/StorageRules.h"

#include "app/common/QelUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace plans_rules_test {

using namespace plans;

TEST(StorageRulesTest, LongTitlesShortenHistoryAndShortOnesStayWhole) {
    struct Case {
        const char* title;
        const char* shown;
    } cases[] = {
        {"Free 24 HRs Video History(Const.)", "Free 24 HRs Video ...(Const.)"}, // 33 bytes
        {"30 Days History of History", "30 Days ... of ..."},                   // 26 bytes, every one
        {"Seven Days History(Const)", "Seven Days History(Const)"},             // exactly 25 bytes
        {"Thirty Days Video Recording", "Thirty Days Video Recording"},        // long, no "History"
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortenTitle(c.title), c.shown) << c.title;
    }
}

TEST(StorageRulesTest, DatesShowMonthDayAndTwoDigitYearAsTheTimelineDoesAndTheYear9999IsAFreeTrial) {
    struct Case {
        const char* text;
        const char* shown;
        bool trial;
    } cases[] = {
        {"2019-03-05T00:00:00", "03/05/19", false},
        {"2024-12-31T23:59:59.000Z", "12/31/24", false},
        {"9999-12-31T00:00:00", "12/31/99", true},
        {"2019-03-05", "00/00/00", false},          // no "T"
        {"2019-03T00:00:00", "00/00/00", false},    // two pieces
        {"not a date", "00/00/00", false},
        {"", "00/00/00", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storageDateText(c.text), c.shown) << c.text;
        EXPECT_EQ(isFreeTrial(c.text), c.trial) << c.text;
    }
    // The timeline's own form of a moment, and a Unix time's local date.
    SGTime moment;
    moment.updateTime2(1700000000);
    EXPECT_EQ(shownDate(moment), moment.getDefaultString());
    EXPECT_EQ(unixDateText(1700000000), moment.getDefaultString());
}

TEST(StorageRulesTest, APeriodThatHasNotEndedIsNotCalledExpired) {
    const int64_t now = 1700000000; // 2023-11-14T22:13:20Z
    struct Case {
        const char* end;
        int name;
    } cases[] = {
        {"2030-01-05T00:00:00", 483},      // still to come: "Subscription End"
        {"2023-11-14T22:13:21", 483},
        {"2023-11-14T22:13:20", 484},      // now: over
        {"2019-03-05T00:00:00", 484},      // "Expired"
        {"2030-01-05T00:00:00.000Z", 483},
        {"2030-01-05", 484},               // unreadable: as before
        {"", 484},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(periodEndText(c.end, now), c.name) << c.end;
    }
    EXPECT_EQ(periodEndText(uint64_t{1709985600}, now), 483);
    EXPECT_EQ(periodEndText(uint64_t{1700000000}, now), 484);
    EXPECT_EQ(periodEndText(uint64_t{1600000000}, now), 484);
}

TEST(StorageRulesTest, PlansEndingInATAreContinuousAndAllOthersMotion) {
    EXPECT_EQ(recordingTypeText("norvale_7d_const"), 294);
    EXPECT_EQ(recordingTypeText("plan_T"), 333);
    EXPECT_EQ(recordingTypeText("norvale_7d"), 333);
    EXPECT_EQ(recordingTypeText(""), 333);
}

TEST(StorageRulesTest, TheTypeRowNamesTheTagOrShowsTheSubType) {
    EXPECT_EQ(spaceTypeText("General", "x"), "Any Camera");
    EXPECT_EQ(spaceTypeText("Ostrel", "x"), "Ostrel Camera");
    EXPECT_EQ(spaceTypeText("Mobile", "x"), "Mobile Camera");
    EXPECT_EQ(spaceTypeText("Ostrel_type", "ABC"), "ABC");
    EXPECT_EQ(spaceTypeText("DID_type", "ABC-123"), "ABC-123");
    EXPECT_EQ(spaceTypeText("Unheard", "x"), "Any Camera");
}

strTag_Camera_Info camera(int type, const std::string& parameters) {
    strTag_Camera_Info info;
    info.id = 7;
    info.type = type;
    info.parameters = parameters;
    return info;
}

TEST(StorageRulesTest, EachSpaceTypeAcceptsItsCameras) {
    const std::string sized = R"({"cameraVideoSizes":[1]})";
    const auto serial = [](const char* number) {
        return std::string(R"({"cameraVideoSizes":[1],"serial_number":")") + number + "\"}";
    };
    struct Case {
        const char* type;
        const char* subType;
        int cameraType;
        std::string parameters;
        bool offered;
    } cases[] = {
        {"Ostrel", "", 1, sized, true},
        {"Ostrel", "", 1, "{}", false},                               // not sized
        {"Ostrel", "", 2, sized, false},
        {"Ostrel", "", 1, R"({"cameraVideoSizes":[1],"e2ee_storage":true})", false},
        {"Ostrel", "", 1, R"({"cameraVideoSizes":[1],"video_save_local":1})", false},
        {"Mobile", "", 1, "{}", true},
        {"Mobile", "", 1, "not json", true},                          // no members
        {"Mobile", "", 1, sized, false},
        {"Mobile", "", 2, "{}", false},
        {"Ostrel_type", "ABC", 1, serial("ABC-123"), true},
        {"Ostrel_type", "ABC", 1, serial("ABC"), true},
        {"Ostrel_type", "ABC", 1, serial("ABCD-1"), false},
        {"Ostrel_type", "ABC", 1, "not json", false},
        {"DID_type", "ABC-123", 1, serial("ABC-123"), true},
        {"DID_type", "ABC-123", 1, serial("ABC-12"), false},
        {"DID_type", "ABC-123", 1, serial("ABC"), false},
        {"General", "", 1, sized, true},
        {"General", "", 1, R"({"cameraVideoSizes":[1],"e2ee_storage":true})", false},
        {"General", "", 2, R"({"cameraVideoSizes":[1],"e2ee_storage":true})", true},
        {"General", "", 1, "not json", true},
        {"Unheard", "", 1, R"({"cameraVideoSizes":[1],"video_save_local":2})", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cameraOffered(c.type, c.subType, camera(c.cameraType, c.parameters)), c.offered)
            << c.type << " " << c.subType << " " << c.cameraType << " " << c.parameters;
    }
}

TEST(StorageRulesTest, EncryptedStorageIsOnOnlyWhenTheParametersSaySo) {
    EXPECT_TRUE(e2eeStorageOn(R"({"e2ee_storage":true})"));
    EXPECT_FALSE(e2eeStorageOn(R"({"e2ee_storage":false})"));
    EXPECT_FALSE(e2eeStorageOn("{}"));
    EXPECT_FALSE(e2eeStorageOn("[true]"));
    EXPECT_FALSE(e2eeStorageOn("e2ee_storage"));
}

TEST(StorageRulesTest, ThePlanInForceFollowsThePeriodsBoundaries) {
    E2EEStorageSpaceData record;
    record.const_start = 1000;
    record.const_plan_id = "const";
    record.motion_start = 2000;
    record.motion_plan_id = "motion";
    record.end = 3000;
    struct Case {
        uint64_t now;
        const char* plan;
    } cases[] = {
        {999, ""}, {1000, ""}, {1001, "const"}, {1999, "const"}, {2000, "motion"}, {2999, "motion"}, {3000, ""},
        {UINT64_MAX, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(e2eePlanInForce(record, c.now), c.plan) << c.now;
    }
}

// What the storage list read back after a change whose answer was lost
// says of it.
TEST(StorageRulesTest, TheStorageListTellsWhetherAChangeWasMade) {
    const MYJson::Value spaces = QelUtils::getJsonFromString(R"([
      {"id":1,"camera_id":501,"plan":"norvale_7d","subscription_id":"sub-1","active":1},
      {"id":2,"camera_id":0,"plan":"norvale_7d","subscription_id":"sub-2","active":0},
      {"id":3,"plan":"norvale_24h_const"}])");
    EXPECT_TRUE(spaceHoldsCamera(spaces, 1, 501));
    EXPECT_FALSE(spaceHoldsCamera(spaces, 1, 502)) << "another camera";
    EXPECT_TRUE(spaceHoldsCamera(spaces, 2, 0)) << "detached";
    EXPECT_TRUE(spaceHoldsCamera(spaces, 3, 0)) << "no camera member: none";
    EXPECT_FALSE(spaceHoldsCamera(spaces, 9, 0)) << "no such space";
    EXPECT_FALSE(spaceHoldsCamera(MYJson::Value(), 1, 501));

    EXPECT_FALSE(subscriptionEnded(spaces, "sub-1")) << "it still renews";
    EXPECT_TRUE(subscriptionEnded(spaces, "sub-2")) << "it runs to its end";
    EXPECT_TRUE(subscriptionEnded(spaces, "sub-9")) << "gone";
}

TEST(StorageRulesTest, APurchaseIsHeldByASpaceOfThePlanTheStoreDidNotHold) {
    const auto space = [](int id, const char* plan) {
        StorageSpaceData held;
        held.id = id;
        held.plan = plan;
        return held;
    };
    const std::vector<StorageSpaceData> before{space(1, "norvale_7d"), space(2, "norvale_24h_const")};
    struct Case {
        const char* name;
        const char* list;
        bool held;
    } cases[] = {
        {"a new space of the plan", R"([{"id":1,"plan":"norvale_7d"},{"id":2,"plan":"norvale_24h_const"},
                                       {"id":3,"plan":"norvale_7d"}])", true},
        {"a space of the plan under an id that held another plan",
         R"([{"id":1,"plan":"norvale_7d"},{"id":2,"plan":"norvale_7d"}])", true},
        {"the same spaces", R"([{"id":1,"plan":"norvale_7d"},{"id":2,"plan":"norvale_24h_const"}])", false},
        {"a new space of another plan", R"([{"id":1,"plan":"norvale_7d"},{"id":3,"plan":"norvale_e2ee_const"}])",
         false},
        {"an empty list", "[]", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listHoldsNewSpaceOf(before, QelUtils::getJsonFromString(c.list), "norvale_7d"), c.held) << c.name;
    }
    EXPECT_FALSE(listHoldsNewSpaceOf({}, QelUtils::getJsonFromString(R"([{"id":1,"plan":""}])"), ""));
}

} // namespace plans_rules_test
