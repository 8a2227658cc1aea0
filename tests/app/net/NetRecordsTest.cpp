/*
 * Checks how JSON from the server becomes camera, hub and plan records, and how those records
 * enter the lists the client keeps. Text goes through parse, then a FromJson function turns one
 * object into a record, while the fill functions replace a whole list and the update functions
 * change or append one entry. The fill functions report by their result whether the list was
 * replaced, and a refused value leaves the old list as it was. The last tests pin what copying and
 * moving a record leaves behind.
 */
#include "app/net/NetRecords.h"

#include "app/common/QelUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <list>
#include <string>

namespace {

// A text that does not parse is recorded as a failure, but the test goes on with whatever value
// the reader left.
MYJson::Value parse(const std::string& text) {
    MYJson::Value value;
    MYJson::Reader reader;
    EXPECT_TRUE(reader.parse(text, value)) << text;
    return value;
}

// idRead settles how the "id" member is converted to the unsigned id; the table of wrong kinds
// below shows where the two ways differ.
strTag_Camera_Info camera(const std::string& text, netrecords::IdRead idRead) {
    return netrecords::cameraFromJson(parse(text), idRead);
}

// The records are declared without an initializer, so the zeros must come from the types
// themselves and not from the caller.
TEST(NetRecords, DefaultRecordsHoldZeroEmptyAndFalse) {
    const strTag_Camera_Info cam;
    EXPECT_EQ(cam.id, 0u);
    EXPECT_EQ(cam.type, 0);
    EXPECT_EQ(cam.addrId, 0u);
    EXPECT_TRUE(cam.name.empty());
    EXPECT_TRUE(cam.json.empty());
    EXPECT_FALSE(cam.isLive || cam.motionDetect || cam.soundDetect);
    const strTag_Hub_Info hub;
    EXPECT_EQ(hub.id, 0);
    EXPECT_EQ(hub.isActivated, 0);
    EXPECT_FALSE(hub.siren);
    const strTag_Plan_Info plan;
    EXPECT_TRUE(plan.planId.empty());
    EXPECT_EQ(plan.price, 0.0f);
}

// The object also carries mac_address, and is_live inside the parameters text. Neither reaches its
// field: macAddress stays empty and isLive false.
TEST(NetRecords, CameraReadsEveryServerKeyButTheCameraModeOnes) {
    const std::string text =
        R"({"id":7,"camera_handler_id":-3,"type":2,"name":" Front door ","username":"admin",)"
        R"("password":"p\u0000w","mac_address":"aa:bb","ip_address":"10.0.0.5","http_port":80,)"
        R"("rtsp_port":554,"parameters":"{\"is_live\":1,\"serial_number\":\"SN1\"}",)"
        R"("date_created":"2020-01-01","date_updated":"2021-02-02","addr_id":4000000000,"hub_id":9})";
    const strTag_Camera_Info cam = camera(text, netrecords::IdRead::Signed);
    EXPECT_EQ(cam.id, 7u);
    EXPECT_EQ(cam.cameraHandlerId, -3);
    EXPECT_EQ(cam.type, 2);
    EXPECT_EQ(cam.name, " Front door ");
    EXPECT_EQ(cam.username, "admin");
    // The escaped NUL is part of the password. The length of 3 is needed here, because a plain
    // literal would end after the p.
    EXPECT_EQ(cam.password, std::string("p\0w", 3));
    EXPECT_TRUE(cam.macAddress.empty());
    EXPECT_EQ(cam.ipAddress, "10.0.0.5");
    EXPECT_EQ(cam.httpPort, 80);
    EXPECT_EQ(cam.rtspPort, 554);
    EXPECT_EQ(cam.parameters, R"({"is_live":1,"serial_number":"SN1"})");
    EXPECT_EQ(cam.dateCreated, "2020-01-01");
    EXPECT_EQ(cam.dateUpdated, "2021-02-02");
    // 4000000000 is above INT32_MAX, so addr_id has to be read as an unsigned number.
    EXPECT_EQ(cam.addrId, 4000000000u);
    EXPECT_EQ(cam.hubId, 9);
    EXPECT_FALSE(cam.isLive);
    EXPECT_FALSE(cam.motionDetect);
    EXPECT_FALSE(cam.soundDetect);
    // Every key the record reads is present here, so its text equals the object written out again,
    // with no null members added.
    EXPECT_EQ(cam.json, QelUtils::getFastString(parse(text)));
}

// One member at a time, in the kinds a server may get wrong.
struct MemberCase {
    const char* label;
    // A null pointer stands for an object without these members, which differs from the JSON text
    // "null".
    const char* member; // JSON text of the "name", "rtsp_port" and "id" members' value
    std::string asText;
    int32_t asInt;
    // The id read as a signed number and then stored in the unsigned field: -1 becomes 0xFFFFFFFF,
    // and 5000000000 stops at INT32_MAX.
    uint32_t idSigned;
    // The id read as an unsigned number: negative values become 0, and 5000000000 stops at
    // UINT32_MAX.
    uint32_t idUnsigned;
};

// Numbers are cut toward zero and held to the range of the field, so -7.9 gives -7 and 1e300 gives
// INT32_MAX. A text is not converted to a number: "12" reads as 0. A real read as text shows 17
// significant digits, hence -7.9000000000000004.
TEST(NetRecords, MembersOfTheWrongKindConvertAsTheServerRuleSays) {
    const MemberCase cases[] = {
        {"missing", nullptr, "", 0, 0u, 0u},
        {"null", "null", "", 0, 0u, 0u},
        {"text", "\"12\"", "12", 0, 0u, 0u},
        {"true", "true", "true", 1, 1u, 1u},
        {"false", "false", "false", 0, 0u, 0u},
        {"real", "-7.9", "-7.9000000000000004", -7, 0xFFFFFFF9u, 0u},
        {"positive real", "7.9", "7.9000000000000004", 7, 7u, 7u},
        {"negative", "-1", "-1", -1, 0xFFFFFFFFu, 0u},
        {"huge", "5000000000", "5000000000", INT32_MAX, 0x7FFFFFFFu, UINT32_MAX},
        {"huge real", "1e300", "1.0000000000000001e+300", INT32_MAX, 0x7FFFFFFFu, UINT32_MAX},
        {"array", "[1,2]", "Array", 0, 0u, 0u},
        {"object", "{\"a\":1}", "Object", 0, 0u, 0u},
    };
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The same value goes into a text member, an integer member and the id, so one row covers
        // every conversion.
        const std::string text = c.member == nullptr
                                     ? std::string("{}")
                                     : std::string("{\"name\":") + c.member + ",\"rtsp_port\":" +
                                           c.member + ",\"id\":" + c.member + "}";
        const strTag_Camera_Info listed = camera(text, netrecords::IdRead::Signed);
        const strTag_Camera_Info updated = camera(text, netrecords::IdRead::Unsigned);
        EXPECT_EQ(listed.name, c.asText);
        EXPECT_EQ(listed.rtspPort, c.asInt);
        EXPECT_EQ(listed.id, c.idSigned);
        EXPECT_EQ(updated.id, c.idUnsigned);
    }
}

TEST(NetRecords, HugeTextsAreCopiedWhole) {
    const std::string big(1 << 20, 'x');
    MYJson::Value object(MYJson::objectValue);
    // The NUL stands after the first 1048576 bytes, so a copy that stopped there would lose the
    // last five.
    object["name"] = big + std::string("\0tail", 5);
    object["parameters"] = big;
    const strTag_Camera_Info cam = netrecords::cameraFromJson(object, netrecords::IdRead::Signed);
    EXPECT_EQ(cam.name.size(), big.size() + 5);
    EXPECT_EQ(cam.name.substr(big.size()), std::string("\0tail", 5));
    EXPECT_EQ(cam.parameters, big);
}

// Reading members from a bare number must not fail: the fields keep their defaults, while the text
// still shows what was sent.
TEST(NetRecords, AnElementThatIsNoObjectGivesADefaultRecordWithItsText) {
    const strTag_Camera_Info cam = camera("42", netrecords::IdRead::Signed);
    EXPECT_EQ(cam.id, 0u);
    EXPECT_TRUE(cam.name.empty());
    EXPECT_EQ(cam.json, QelUtils::getFastString(parse("42")));
}

// The record's text names every key the record reads: those the object
// lacks as null members, beside whatever else it carried. It is what a
// camera edit is built from.
TEST(NetRecords, ACamerasTextHoldsEveryKeyItReadsWithTheMissingOnesNull) {
    // mac_address is not among these keys because the record does not read it, so its absence adds
    // no null member.
    const std::string allNull = R"({"addr_id":null,"camera_handler_id":null,"date_created":null,)"
                                R"("date_updated":null,"http_port":null,"hub_id":null,"id":null,)"
                                R"("ip_address":null,"name":null,"parameters":null,"password":null,)"
                                R"("rtsp_port":null,"type":null,"username":null})";
    struct Case {
        const char* object;
        // Expected texts go through the same writer as the record's text, so spacing and line ends
        // cannot cause a difference.
        std::string text; // the record's text, as compact JSON
    };
    const Case cases[] = {
        {R"({"id":7,"name":"Door"})",
         QelUtils::getFastString(parse(R"({"addr_id":null,"camera_handler_id":null,"date_created":null,)"
                                       R"("date_updated":null,"http_port":null,"hub_id":null,"id":7,)"
                                       R"("ip_address":null,"name":"Door","parameters":null,"password":null,)"
                                       R"("rtsp_port":null,"type":null,"username":null})"))},
        {"{}", QelUtils::getFastString(parse(allNull))},
        // A key the server sent as null stays null; one the record does not read stays.
        {R"({"hub_id":null,"mac_address":"aa","extra":[1]})",
         QelUtils::getFastString([&] {
             // Starts from the all-null object and adds the two members the record does not read,
             // which must be carried along unchanged.
             MYJson::Value whole = parse(allNull);
             whole["mac_address"] = "aa";
             whole["extra"] = parse("[1]");
             return whole;
         }())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        // The way the id is read affects only the number in the record, so both ways must give the
        // same text.
        for (const netrecords::IdRead idRead : {netrecords::IdRead::Signed, netrecords::IdRead::Unsigned}) {
            const strTag_Camera_Info cam = camera(c.object, idRead);
            EXPECT_EQ(cam.json, c.text);
            // The writer ends its text with a line feed, and the record keeps it.
            EXPECT_EQ(cam.json.back(), '\n');
        }
    }
    // In the account's list and in a single camera's update alike.
    std::list<strTag_Camera_Info> list;
    ASSERT_TRUE(netrecords::fillCameraList(parse(R"([{"id":7,"name":"Door"}])"), list));
    EXPECT_EQ(list.front().json, cases[0].text);
    // The list already holds id 7, so this takes the overwriting path and the size stays 1.
    netrecords::updateCameraInList(parse(R"({"id":7,"name":"Door"})"), list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().json, cases[0].text);
}

// parameters is expected as JSON carried in a text. A real object is not written out; it reads as
// the bare word Object and its contents are absent from the field.
TEST(NetRecords, ParametersSentAsAnObjectReadAsTheTextObject) {
    EXPECT_EQ(camera(R"({"parameters":{"is_live":1}})", netrecords::IdRead::Signed).parameters,
              "Object");
}

// Nothing is merged by id: both cameras with id 3 stay, and the one without an id is kept with id
// 0. The camera named old is gone.
TEST(NetRecords, CameraListIsReplacedInServerOrderAndKeepsCamerasWithoutId) {
    std::list<strTag_Camera_Info> list(1);
    list.front().name = "old";
    ASSERT_TRUE(netrecords::fillCameraList(
        parse(R"([{"id":3,"name":"a"},{"name":"no id"},{"id":3,"name":"b"}])"), list));
    ASSERT_EQ(list.size(), 3u);
    auto it = list.begin();
    EXPECT_EQ(it->name, "a");
    // The increment moves on to the second camera, and the next line reads that same one.
    EXPECT_EQ((++it)->id, 0u);
    EXPECT_EQ(it->name, "no id");
    EXPECT_EQ((++it)->name, "b");
}

// The text "[]" is included because a string that looks like an array is still no array. The two
// cameras already in the list must survive each refusal.
TEST(NetRecords, CameraListIsKeptWhenTheValueIsNoArray) {
    for (const char* text : {"null", "{\"id\":1}", "\"[]\"", "5"}) {
        std::list<strTag_Camera_Info> list(2);
        EXPECT_FALSE(netrecords::fillCameraList(parse(text), list)) << text;
        EXPECT_EQ(list.size(), 2u) << text;
    }
}

TEST(NetRecords, CameraUpdateOverwritesOnlyTheFirstMatchOrAppends) {
    std::list<strTag_Camera_Info> list;
    ASSERT_TRUE(netrecords::fillCameraList(
        parse(R"([{"id":3,"name":"a"},{"id":4,"name":"c"},{"id":3,"name":"b"}])"), list));
    // Two cameras have id 3. Only the first becomes "new"; the later one must still be "b" at the
    // end of the list.
    netrecords::updateCameraInList(parse(R"({"id":3,"name":"new","rtsp_port":10})"), list);
    ASSERT_EQ(list.size(), 3u);
    auto it = list.begin();
    EXPECT_EQ(it->name, "new");
    EXPECT_EQ(it->rtspPort, 10);
    // The record's text is replaced together with its fields, so it carries the new port, and null
    // for the hub_id that the update lacks.
    EXPECT_EQ(parse(it->json)["rtsp_port"].asInt(), 10);
    EXPECT_TRUE(parse(it->json)["hub_id"].isNull());
    ++it;
    EXPECT_EQ((++it)->name, "b");

    // No camera has id 99, so the record is appended as the fourth.
    netrecords::updateCameraInList(parse(R"({"id":99,"name":"z"})"), list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.back().id, 99u);
    EXPECT_EQ(list.back().name, "z");
}

// The second argument of hubFromJson marks an update. With false, hubId is ignored and the id
// stays 0; with true, hubId 12 is taken when id is 0 or missing, but an id of 8 wins over it.
TEST(NetRecords, HubReadsItsKeysAndTakesHubIdOnlyInAnUpdateWhenIdReadsZero) {
    const char* text =
        R"({"id":0,"hubId":12,"account_id":5,"type":3,"name":"Hall","parameters":"{\"siren\":1}",)"
        R"("addr_id":77,"is_activated":1})";
    const strTag_Hub_Info listed = netrecords::hubFromJson(parse(text), false);
    EXPECT_EQ(listed.id, 0);
    EXPECT_EQ(listed.accountId, 5);
    EXPECT_EQ(listed.type, 3);
    EXPECT_EQ(listed.name, "Hall");
    EXPECT_EQ(listed.parameters, R"({"siren":1})");
    EXPECT_EQ(listed.addrId, 77u);
    EXPECT_EQ(listed.isActivated, 1);
    // siren stands inside the parameters text, which is stored without being read into the field.
    EXPECT_FALSE(listed.siren);
    EXPECT_EQ(netrecords::hubFromJson(parse(text), true).id, 12);
    EXPECT_EQ(netrecords::hubFromJson(parse(R"({"hubId":12})"), true).id, 12);
    EXPECT_EQ(netrecords::hubFromJson(parse(R"({"id":8,"hubId":12})"), true).id, 8);
}

TEST(NetRecords, HubUpdateWithoutAnyIdMatchesOnlyAStoredHubWithIdZero) {
    std::list<strTag_Hub_Info> list;
    ASSERT_TRUE(netrecords::fillHubList(parse(R"([{"id":1,"name":"a"},{"name":"zero"}])"), list));
    // The update has neither id nor hubId, so its id reads as 0 and matches the second hub, which
    // was stored without one.
    netrecords::updateHubInList(parse(R"({"name":"renamed"})"), list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.back().name, "renamed");
    EXPECT_EQ(list.front().name, "a");

    std::list<strTag_Hub_Info> noZero;
    ASSERT_TRUE(netrecords::fillHubList(parse(R"([{"id":1}])"), noZero));
    // hubId 1 finds the hub stored with id 1 and overwrites it. The next update reads as id 0,
    // matches nothing and is appended, which makes two hubs.
    netrecords::updateHubInList(parse(R"({"hubId":1,"name":"by hubId"})"), noZero);
    netrecords::updateHubInList(parse(R"({"name":"new"})"), noZero);
    ASSERT_EQ(noZero.size(), 2u);
    EXPECT_EQ(noZero.front().name, "by hubId");
    EXPECT_EQ(noZero.back().id, 0);
    // An object is no array, so the fill is refused and both hubs stay.
    EXPECT_FALSE(netrecords::fillHubList(parse("{}"), noZero));
    EXPECT_EQ(noZero.size(), 2u);
}

// Conversion works in one direction only: the number 12 becomes the text "12" for planId, while
// the text "5" leaves amount at 0.
TEST(NetRecords, PlanReadsANumericIdAsTextAndThePriceAsTheNearestFloat) {
    const strTag_Plan_Info plan = netrecords::planFromJson(
        parse(R"({"plan_name":"Gold","plan_id":12,"billing_circle":"monthly","plan_period":30,)"
              R"("price":9.99,"amount":"5","currency":"$"})"));
    EXPECT_EQ(plan.planName, "Gold");
    EXPECT_EQ(plan.planId, "12");
    EXPECT_EQ(plan.billingCircle, "monthly");
    EXPECT_EQ(plan.planPeriod, 30);
    // The comparison is exact, so the price must be the float nearest to 9.99 and not merely a
    // close value.
    EXPECT_EQ(plan.price, 9.99f);
    EXPECT_EQ(plan.amount, 0.0f);
    EXPECT_EQ(plan.currency, "$");
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.2f", plan.price);
    EXPECT_STREQ(shown, "9.99");
}

// Unlike the camera list, an empty list does not replace what is held. The status must be the
// number 1: the text "1" is refused. The row [1] has an array at the top, where there are no
// members to look up.
TEST(NetRecords, PlanListIsReplacedOnlyByANonEmptyListWithStatusOne) {
    struct Row {
        const char* reply;
        bool replaced;
    };
    const Row rows[] = {
        {R"({"status":1,"list":[{"plan_id":"a"},{"plan_id":"b"}]})", true},
        {R"({"status":1,"list":[]})", false},
        {R"({"status":0,"list":[{"plan_id":"a"}]})", false},
        {R"({"status":"1","list":[{"plan_id":"a"}]})", false},
        {R"({"status":1})", false},
        {R"({"status":1,"list":{"plan_id":"a"}})", false},
        {R"([1])", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply);
        // Starts with one plan named kept, so a refusal that still cleared or changed the list
        // would show.
        std::vector<strTag_Plan_Info> plans(1);
        plans[0].planId = "kept";
        EXPECT_EQ(netrecords::fillPlanList(parse(row.reply), plans), row.replaced);
        if (row.replaced) {
            ASSERT_EQ(plans.size(), 2u);
            EXPECT_EQ(plans[0].planId, "a");
            EXPECT_EQ(plans[1].planId, "b");
        } else {
            ASSERT_EQ(plans.size(), 1u);
            EXPECT_EQ(plans[0].planId, "kept");
        }
    }
}

// A moved-from record is read on purpose: its texts must be empty, while its numbers and flags
// keep their values. The standard promises only a valid state for a moved-from string, so a
// changed move operation could break this without any compile error.
TEST(NetRecords, MovingTakesTheTextsAndLeavesTheNumbers) {
    strTag_Camera_Info cam = camera(
        R"({"id":5,"name":"n","password":"secret that is longer than the small buffer","rtsp_port":9})",
        netrecords::IdRead::Signed);
    cam.isLive = true;
    strTag_Camera_Info moved(std::move(cam));
    EXPECT_EQ(moved.name, "n");
    EXPECT_EQ(moved.password, "secret that is longer than the small buffer");
    EXPECT_TRUE(moved.isLive);
    EXPECT_TRUE(cam.name.empty());
    EXPECT_TRUE(cam.password.empty());
    EXPECT_TRUE(cam.json.empty());
    EXPECT_EQ(cam.id, 5u);
    EXPECT_EQ(cam.rtspPort, 9);
    EXPECT_TRUE(cam.isLive);

    strTag_Camera_Info assigned;
    // Assignment is a separate operation from the construction above, so it is checked on its own.
    assigned = std::move(moved);
    EXPECT_EQ(assigned.name, "n");
    EXPECT_TRUE(moved.name.empty());
    EXPECT_EQ(moved.id, 5u);

    strTag_Hub_Info hub;
    hub.id = 4;
    hub.name = "h";
    hub.siren = true;
    strTag_Hub_Info hubMoved;
    // The hub is moved by assignment and the plan below by construction; the same rule holds for
    // both.
    hubMoved = std::move(hub);
    EXPECT_EQ(hubMoved.name, "h");
    EXPECT_TRUE(hub.name.empty());
    EXPECT_EQ(hub.id, 4);
    EXPECT_TRUE(hub.siren);

    strTag_Plan_Info plan;
    plan.planId = "p";
    plan.price = 1.5f;
    strTag_Plan_Info planMoved(std::move(plan));
    EXPECT_EQ(planMoved.planId, "p");
    EXPECT_TRUE(plan.planId.empty());
    EXPECT_EQ(plan.price, 1.5f);
}

// Changing the copy's name must leave the original alone, and assigning from a record must not
// empty it as a move would.
TEST(NetRecords, CopiesAreIndependent) {
    strTag_Camera_Info cam;
    cam.id = 1;
    cam.name = "a";
    strTag_Camera_Info copy(cam);
    copy.name = "b";
    EXPECT_EQ(cam.name, "a");
    strTag_Camera_Info assigned;
    assigned = cam;
    EXPECT_EQ(assigned.id, 1u);
    EXPECT_EQ(assigned.name, "a");
    EXPECT_EQ(cam.name, "a");
}

} // namespace
