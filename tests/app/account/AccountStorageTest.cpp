// Cloud storage: the plan catalogue and its one outstanding request, the
// storage spaces and the labels derived from their plans, purchase groups,
// end-to-end-encrypted storage, regions and object-storage credentials.
#include "tests/app/account/AccountTestSupport.h"

#include <atomic>
#include <thread>

using namespace accounttest;

namespace {

// The helpers work through the same calls that real replies use, so loading plans also has the
// side effects of a plan reply, such as relabelling the spaces already held.
class AccountStorageTest : public AccountStoreTest {
protected:
    // A catalogue of one plan per period, ids "h<hours>".
    void loadPlans(AccountData& account, const std::vector<int>& periods) {
        std::string list;
        for (int hours : periods) {
            // For 24 hours this gives the id "h24" and the name "Plan 24"; the prices are the same
            // for each plan. The comma goes before an element unless it is the first.
            list += std::string(list.empty() ? "" : ",") + R"({"plan_id":"h)" + std::to_string(hours) +
                    R"(","plan_name":"Plan )" + std::to_string(hours) + R"(","plan_period":)" +
                    std::to_string(hours) + R"(,"billing_circle":"month","price":4.99,"amount":12.5,"currency":"$"})";
        }
        account.updatePlanInfo(R"({"status":1,"list":[)" + list + "]}");
    }
    // Counts the plan requests, command 135, since the link was last cleared, so the tests compare
    // running totals and not single steps.
    int planRequests() {
        int count = 0;
        for (const std::string& command : link.commands()) {
            count += command == "135" ? 1 : 0;
        }
        return count;
    }
};

// A rebuild takes the whole reply as the new state: a missing billingCycle empties the one held,
// and text that does not parse empties the list. Two spaces with the same id are both kept, and
// the lookup by id returns the first, here the one of camera 7.
TEST_F(AccountStorageTest, ARebuildStoresTheBillingCycleAndEverySpaceInOrder) {
    AccountData& account = makeStore();
    account.setStorageSpaceData(R"({"billingCycle":"Month","list":[]})");
    EXPECT_EQ(account.getBillingCycle(), "Month");
    EXPECT_TRUE(account.getStorageSpaceData().empty());
    account.setStorageSpaceData(R"({"list":[
        {"id":4,"camera_id":7,"plan":"a","subscription_id":"sub","billing_started":1700000000},
        {"id":4,"camera_id":8,"plan":"b","group_id":"B","product_id":"prod","subscription_id":"sub"}]})");
    EXPECT_EQ(account.getBillingCycle(), "");
    const std::vector<StorageSpaceData> spaces = account.getStorageSpaceData();
    ASSERT_EQ(spaces.size(), 2u);
    EXPECT_EQ(spaces[0].subscription_id, "sub");
    // Sent as a number, held as text.
    EXPECT_EQ(spaces[0].billing_started, "1700000000");
    // The second space has a product_id, and that takes the place of the subscription_id "sub"
    // sent beside it.
    EXPECT_EQ(spaces[1].subscription_id, "prod");
    EXPECT_EQ(account.getStorageSpaceDataById(4).camera_id, 7u);
    account.setStorageSpaceData("not json");
    EXPECT_TRUE(account.getStorageSpaceData().empty());
}

// Anything below 24 hours, including 0 and negative periods, falls into "4h/". From 24 on, the
// hours are divided by 24 and the rest is dropped: 47 gives 1 day, 168 gives 7 and 720 gives 30.
TEST_F(AccountStorageTest, ThePlanPeriodGivesTheFolderPrefix) {
    struct Case {
        int hours;
        const char* prefix;
    };
    const Case cases[] = {{0, "4h/"}, {4, "4h/"}, {12, "4h/"}, {23, "4h/"}, {-30, "4h/"},
                          {24, "1d/"}, {47, "1d/"}, {168, "7d/"}, {720, "30d/"}};
    AccountData& account = makeStore();
    std::vector<int> periods;
    for (const Case& c : cases) {
        periods.push_back(c.hours);
    }
    // The catalogue is loaded once with all the periods and has to be there before the first
    // rebuild, since the prefix is looked up through the plan id.
    loadPlans(account, periods);
    for (const Case& c : cases) {
        account.setStorageSpaceData(R"({"list":[{"id":1,"plan":"h)" + std::to_string(c.hours) + R"("}]})");
        const StorageSpaceData space = account.getStorageSpaceDataById(1);
        EXPECT_EQ(space.period_prefix, c.prefix) << c.hours;
        EXPECT_EQ(space.plan_period, c.hours);
        EXPECT_EQ(space.billing_circle, "month");
        // Put together from the plan's currency and price. The billing_circle field keeps the
        // lower-case "month" while the label shows "Month".
        EXPECT_EQ(space.price_label, "$4.99/Camera/Month");
        EXPECT_EQ(space.amount_label, "$12.50.00");
        EXPECT_EQ(space.label_number, 0);
    }
}

// The free label needs sub_type "free" in exactly that case and a period of 4 or 24 hours; a free
// plan of 12 hours keeps its catalogue name. The same element sent as a single update gets the
// catalogue name in all four cases.
TEST_F(AccountStorageTest, FreePlansGetTheirOwnLabelsOnlyFromARebuild) {
    struct Case {
        int hours;
        const char* subType;
        const char* rebuildLabel;
        const char* updateLabel;
    };
    const Case cases[] = {
        {24, "free", "Free 24 HRs Video History(Const.)", "Plan 24"},
        {4, "free", "Free 4 HRs Video History(Const.)", "Plan 4"},
        {12, "free", "Plan 12", "Plan 12"},
        {24, "Free", "Plan 24", "Plan 24"},
    };
    AccountData& account = makeStore();
    loadPlans(account, {4, 12, 24});
    for (const Case& c : cases) {
        const std::string element = R"({"id":1,"plan":"h)" + std::to_string(c.hours) + R"(","sub_type":")" +
                                    c.subType + R"("})";
        account.setStorageSpaceData(R"({"list":[)" + element + "]}");
        EXPECT_EQ(account.getStorageSpaceDataById(1).plan_label, c.rebuildLabel);
        // Replaces the space the rebuild has just stored under id 1, so the two labels come from
        // identical input and differ only by the call used.
        account.updateStorageSpaceData(parse(element));
        EXPECT_EQ(account.getStorageSpaceDataById(1).plan_label, c.updateLabel);
    }
}

// The mark depends on the lower-case text "const" somewhere in the plan id. The catalogue plays no
// part, as "unknown_const" is not in it and is still marked.
TEST_F(AccountStorageTest, ContinuousPlansAreMarkedByTheirId) {
    struct Case {
        const char* plan;
        bool isConst;
    };
    AccountData& account = makeStore();
    loadPlans(account, {24});
    for (const Case& c : {Case{"norvale_const_24", true}, Case{"plan_CONST", false}, Case{"unknown_const", true},
                          Case{"h24", false}}) {
        account.setStorageSpaceData(std::string(R"({"list":[{"id":1,"plan":")") + c.plan + R"("}]})");
        EXPECT_EQ(account.getStorageSpaceDataById(1).is_const, c.isConst) << c.plan;
    }
}

// A storage reply may arrive before the plan reply. The spaces are then kept with empty labels,
// and the arriving catalogue fills them in without a second storage reply.
TEST_F(AccountStorageTest, SpacesBuiltBeforeTheCatalogueAreRelabelledWhenItArrives) {
    AccountData& account = makeStore();
    account.setStorageSpaceData(R"({"list":[{"id":1,"plan":"h24","sub_type":"free"},
        {"id":2,"plan":"h168"},{"id":3,"plan":"missing"}]})");
    // Three spaces looked their plans up in an empty catalogue: one request.
    EXPECT_EQ(planRequests(), 1);
    EXPECT_EQ(account.getStorageSpaceDataById(2).plan_label, "");
    EXPECT_EQ(account.getStorageSpaceDataById(2).period_prefix, "");
    loadPlans(account, {24, 168});
    // Relabelling follows the rule of a rebuild; under the rule of a single update this would read
    // "Plan 24".
    EXPECT_EQ(account.getStorageSpaceDataById(1).plan_label, "Free 24 HRs Video History(Const.)");
    EXPECT_EQ(account.getStorageSpaceDataById(2).period_prefix, "7d/");
    EXPECT_EQ(account.getStorageSpaceDataById(2).price_label, "$4.99/Camera/Month");
    // A plan the new catalogue does not know leaves its space as it was, with no label and a
    // period of 0.
    EXPECT_EQ(account.getStorageSpaceDataById(3).plan_label, "");
    EXPECT_EQ(account.getStorageSpaceDataById(3).plan_period, 0);
}

// Only spaces of the computer's own camera, id 77, touch the flag. Each of them sets or clears it
// in list order, so the last one decides.
TEST_F(AccountStorageTest, TheOwnCamerasSpaceSetsTheGoogleDriveFlag) {
    AccountData& account = makeStore();
    account.setCameraData(R"({"cameraInfo":{"id":77}})");
    struct Case {
        const char* list;
        bool flag;
    };
    // The cases share one store, so order matters: the second has no space for camera 77 and is
    // true only because the first left the flag set.
    const Case cases[] = {
        {R"([{"id":1,"camera_id":77,"plan":"norvale_camera_googledrive"}])", true},
        {R"([{"id":1,"camera_id":78,"plan":"other"}])", true},
        {R"([{"id":1,"camera_id":77,"plan":"other"}])", false},
        {R"([{"id":1,"camera_id":77,"plan":"other"},{"id":2,"camera_id":77,"plan":"norvale_camera_googledrive"}])", true},
        {R"([{"id":1,"camera_id":77,"plan":"norvale_camera_googledrive"},{"id":2,"camera_id":77,"plan":"x"}])", false},
    };
    for (const Case& c : cases) {
        account.setStorageSpaceData(std::string(R"({"list":)") + c.list + "}");
        EXPECT_EQ(account.getCameraData()->getGoogleDrive(), c.flag) << c.list;
    }
}

// Id 2 keeps its place at index 1 and the unknown id 9 goes to the end. The update carries no
// billing cycle and leaves "Year" alone, where a rebuild without one would empty it.
TEST_F(AccountStorageTest, AnUpdateReplacesInPlaceOrAppendsAndKeepsTheBillingCycle) {
    AccountData& account = makeStore();
    account.setStorageSpaceData(R"({"billingCycle":"Year","list":[{"id":1},{"id":2},{"id":3}]})");
    account.updateStorageSpaceData(parse(R"({"id":2,"camera_id":20})"));
    account.updateStorageSpaceData(parse(R"({"id":9,"camera_id":90})"));
    const std::vector<StorageSpaceData> spaces = account.getStorageSpaceData();
    ASSERT_EQ(spaces.size(), 4u);
    EXPECT_EQ(spaces[1].camera_id, 20u);
    EXPECT_EQ(spaces[3].id, 9);
    EXPECT_EQ(account.getBillingCycle(), "Year");
    EXPECT_TRUE(account.checkStorageCameraId(90));
    EXPECT_FALSE(account.checkStorageCameraId(91));
}

TEST_F(AccountStorageTest, LookupsOnAnEmptyListReturnTheNotFoundRecord) {
    AccountData& account = makeStore();
    for (const StorageSpaceData& space : {account.getStorageSpaceDataById(1), account.getStorageSpaceDataByCameraId(1)}) {
        EXPECT_EQ(space.id, -1);
        EXPECT_EQ(space.plan, "");
        EXPECT_EQ(space.camera_id, 0u);
    }
    // The not-found record has camera_id 0, so this makes sure that a failed lookup for camera 0
    // is not taken for a match.
    EXPECT_FALSE(account.checkStorageCameraId(0));
}

// An empty list, a status of 0 and text that does not parse all leave the three plans in place.
// This differs from the plan list of a sign-in, where an empty array does empty the catalogue.
TEST_F(AccountStorageTest, APlanReplyReplacesTheCatalogueOnlyWhenItListsPlans) {
    AccountData& account = makeStore();
    loadPlans(account, {1, 2, 3});
    link.clear();
    account.updatePlanInfo(R"({"status":1,"list":[]})");
    account.updatePlanInfo(R"({"status":0,"list":[{"plan_id":"x"}]})");
    account.updatePlanInfo("garbage");
    EXPECT_EQ(account.getPlanInfoList().size(), 3u);
    // The replies were of no use, but the catalogue still has plans, so nothing is asked again.
    EXPECT_TRUE(link.frames().empty());
    account.updatePlanInfo(R"({"status":1,"list":[{"plan_id":7,"plan_name":"A"},{"plan_id":"7","plan_name":"B"}]})");
    EXPECT_EQ(account.getPlanInfoList().size(), 2u);
    // The number 7 is read as the text "7", so both plans have the same id. Both are kept, and the
    // lookup returns the first.
    EXPECT_EQ(account.getPlanInfoById("7").planName, "A");
    EXPECT_EQ(account.getPlanInfoById("8").planId, "");
    // An unknown id, "8" here, leads to a request only while the catalogue is empty.
    EXPECT_TRUE(link.frames().empty());
}

TEST_F(AccountStorageTest, AnEmptyCatalogueIsRequestedOnceAtATimeAndAgainAfterABackOff) {
    AccountData& account = makeStore();
    // Reading the list sends nothing; it is the lookup by id that asks for a missing catalogue.
    EXPECT_TRUE(account.getPlanInfoList().empty());
    EXPECT_EQ(planRequests(), 0);
    EXPECT_EQ(account.getPlanInfoById("x").planId, "");
    ASSERT_EQ(planRequests(), 1);
    const SentFrame request = link.frames().back();
    EXPECT_EQ(request.payload, "{}");
    EXPECT_EQ(request.crypto, 0xFE);
    EXPECT_EQ(request.destination, 0xFFFFFFFFu);
    EXPECT_EQ(request.road, Road::Sent);
    (void)account.getPlanInfoById("y");
    EXPECT_EQ(planRequests(), 1); // still outstanding

    // Each empty answer is followed by one new request, each a little later.
    account.updatePlanInfo(R"({"status":1,"list":[]})");
    // The empty answer ends the outstanding request, but the next one waits for the back-off and
    // is not sent at once.
    EXPECT_EQ(planRequests(), 1);
    tick(15); // 1.5 s: within the first back-off
    EXPECT_EQ(planRequests(), 1);
    // Now 2.5 s in total, past the first back-off of 2 s. The request goes out from the tick,
    // without another lookup.
    tick(10);
    EXPECT_EQ(planRequests(), 2);
    account.updatePlanInfo(R"({"status":1,"list":[]})");
    tick(30); // 3 s: the back-off has doubled to 4 s
    EXPECT_EQ(planRequests(), 2);
    // Together with the 3 s before, this makes 5 s, past the doubled wait of 4 s.
    tick(20);
    EXPECT_EQ(planRequests(), 3);

    // A request that is never answered stops counting as outstanding.
    advanceSeconds(AccountData::kPlanReplyWait + 1.0);
    (void)account.getPlanInfoById("z");
    EXPECT_EQ(planRequests(), 4);
    loadPlans(account, {24});
    EXPECT_EQ(account.getPlanInfoById("h24").planPeriod, 24);
    // Once the catalogue is filled, lookups send nothing more.
    EXPECT_EQ(planRequests(), 4);
}

// The free group is the first of the letters A to D that no space uses: with A and C taken it is
// "B", and with all four taken it is empty. A lower-case "a" does not take up "A" but still counts
// as a grouped space, while a space without a group_id is not counted.
TEST_F(AccountStorageTest, PurchaseGroupsFollowTheStorageSpaces) {
    struct Case {
        const char* list;
        const char* freeGroup;
        int grouped;
    };
    const Case cases[] = {
        {"[]", "A", 0},
        {R"([{"id":1,"group_id":"A"},{"id":2,"group_id":"C"},{"id":3}])", "B", 2},
        {R"([{"id":1,"group_id":"a"}])", "A", 1},
        {R"([{"group_id":"A"},{"group_id":"B"},{"group_id":"C"},{"group_id":"D"}])", "", 4},
    };
    AccountData& account = makeStore();
    for (const Case& c : cases) {
        account.setStorageSpaceData(std::string(R"({"list":)") + c.list + "}");
        EXPECT_EQ(account.getUnActiveGroupId(), c.freeGroup) << c.list;
        EXPECT_EQ(account.getIosStorageSpaceDataSize(), c.grouped) << c.list;
    }
    // Relies on the last case of the table, whose spaces are still in the store.
    EXPECT_TRUE(account.checkIsGroupId("D"));
    EXPECT_EQ(account.getIOSStorageSpaceData("any").id, -1);
    EXPECT_TRUE(account.getIOSStorageSpaceListByGroupId("A").empty());
}

// A list reply replaces everything, but only if info is an array; an empty array counts and clears
// the list. A notice changes one record or adds one. The first reply holds "D1" twice: both are
// kept, and the lookup returns the first.
TEST_F(AccountStorageTest, EncryptedStorageIsReplacedByListsAndChangedByNotices) {
    AccountData& account = makeStore();
    account.updateE2EEStorageSpaceList(R"({"info":[{"accountId":4,"DID":"D1","const_start":1700000000,
        "const_plan_id":"c","motion_start":"x","motion_plan_id":5,"end":1800000000},{"DID":"D1","end":1}]})");
    ASSERT_EQ(account.getE2EEStorageSpaceList().size(), 2u);
    E2EEStorageSpaceData first = account.getE2EEStorageSpaceData("D1");
    EXPECT_EQ(first.accountId, 4);
    EXPECT_EQ(first.const_start, 1700000000u);
    // The time was sent as the text "x", which reads as 0, while the plan id sent as the number 5
    // becomes the text "5".
    EXPECT_EQ(first.motion_start, 0u);
    EXPECT_EQ(first.motion_plan_id, "5");
    EXPECT_EQ(first.end, 1800000000u);
    EXPECT_EQ(account.getE2EEStorageSpaceData("D9").DID, "");

    // A notice for a known device replaces its record where it stands.
    account.updateE2EEStorageSpaceData(parse(R"({"DID":"D1","const_plan_id":"new","end":5})"));
    EXPECT_EQ(account.getE2EEStorageSpaceData("D1").const_plan_id, "new");
    // Still two: the notice replaced the first "D1" and neither added a record nor removed the
    // second one.
    EXPECT_EQ(account.getE2EEStorageSpaceList().size(), 2u);
    account.updateE2EEStorageSpaceData(parse(R"({"DID":"D2"})"));
    EXPECT_EQ(account.getE2EEStorageSpaceList().back().DID, "D2");

    for (const char* reply : {"{}", R"({"info":{"DID":"X"}})", "broken"}) {
        account.updateE2EEStorageSpaceList(reply);
        // Three records are the two from the list and "D2", so none of these replies changed
        // anything.
        EXPECT_EQ(account.getE2EEStorageSpaceList().size(), 3u) << reply;
    }
    account.updateE2EEStorageSpaceList(R"({"info":[]})");
    EXPECT_TRUE(account.getE2EEStorageSpaceList().empty());
}

// An element that is no object, like the 7, still takes a place in the list, as a record with
// empty fields. A value that is no array leaves the list alone, and an empty array clears it.
TEST_F(AccountStorageTest, RegionsAreReplacedByEachArray) {
    AccountData& account = makeStore();
    account.updateRegionServiceList(parse(R"([{"region":"us","name":"US"},{"region":"jp"},7])"));
    std::vector<RegionServiceData> regions = account.getRegionServiceList();
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0].name, "US");
    EXPECT_EQ(regions[1].name, "");
    EXPECT_EQ(regions[2].region, "");
    account.updateRegionServiceList(parse(R"({"region":"x"})"));
    EXPECT_EQ(account.getRegionServiceList().size(), 3u);
    account.updateRegionServiceList(parse("[]"));
    EXPECT_TRUE(account.getRegionServiceList().empty());
}

TEST_F(AccountStorageTest, CredentialsAreEmptyUntilAReplyAndSetOneByOneOrTogether) {
    AccountData& account = makeStore();
    EXPECT_EQ(account.getSecretAccessKey(), "");
    EXPECT_EQ(account.getS3Bucket(), "");
    account.setAccessKeyId("id");
    EXPECT_EQ(account.getStorageCredentials().accessKeyId, "id");
    // The values are given by position: secret key, key id, user name, region, bucket. The getters
    // below would catch a change in the order of the struct's fields.
    account.setStorageCredentials({"s", "i", "u", "r", "b"});
    EXPECT_EQ(account.getSecretAccessKey(), "s");
    EXPECT_EQ(account.getS3UserName(), "u");
    EXPECT_EQ(account.getS3Region(), "r");
    account.resetAccountData();
    EXPECT_EQ(account.getS3Bucket(), "b"); // kept across a sign-out
}

// Three threads read without pause while this one makes 200 rebuilds. The point is that a reader
// sees either the old space or the new one, never a space whose labels are not filled in yet.
TEST_F(AccountStorageTest, RecordingThreadsReadSpacesWhileTheMainThreadRebuildsThem) {
    AccountData& account = makeStore();
    // Loaded before the readers start; without plans the spaces would have an empty prefix and the
    // check in the loop would fail.
    loadPlans(account, {24, 168});
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                const StorageSpaceData space = account.getStorageSpaceDataByCameraId(7);
                // Before the first rebuild there is no space for camera 7, and the lookup returns
                // the record with id -1.
                if (space.id != -1) {
                    EXPECT_TRUE(space.period_prefix == "1d/" || space.period_prefix == "7d/");
                }
                (void)account.checkCameraRecordingType(7);
                (void)account.getStorageSpaceData();
                (void)account.checkIsGroupId("A");
            }
        });
    }
    for (int round = 0; round < 200; ++round) {
        // Odd rounds use the 24-hour plan with the prefix "1d/", even rounds the 168-hour plan
        // with "7d/", so the readers may meet either of the two.
        account.setStorageSpaceData(round % 2 ? R"({"list":[{"id":1,"camera_id":7,"plan":"h24","group_id":"A"}]})"
                                              : R"({"list":[{"id":1,"camera_id":7,"plan":"h168"}]})");
        // The rebuild has just dropped camera 8, so each round this update appends to the list
        // again while it is being read.
        account.updateStorageSpaceData(parse(R"({"id":2,"camera_id":8,"plan":"h24"})"));
        if (round % 50 == 0) {
            // Rounds 0, 50, 100 and 150 replace the catalogue as well, with the same two plans, so
            // the expected prefixes stay valid.
            loadPlans(account, {24, 168});
        }
    }
    // Set before the joins, since the readers loop until they see it and a join would otherwise
    // never return.
    stop = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
}

} // namespace
