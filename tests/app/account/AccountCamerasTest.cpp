// The account's cameras and hubs as the server lists and changes them, the
// lookups that read a camera's parameters, and readers on other threads
// while the main thread rebuilds the list.
#include "tests/app/account/AccountTestSupport.h"

#include "tests/support/LogCapture.h"

#include <algorithm>
#include <atomic>
#include <thread>

using namespace accounttest;

namespace {

// These tests feed server-style JSON into the store and read the results back through copies of
// the lists and through the lookups. Rebuilds replace a whole list, while updates and removals
// touch one record by id. A lookup that finds nothing hands back a default record, so tests
// recognise a miss by its id. The last test runs the readers on other threads against a main
// thread that keeps rebuilding.
class AccountCamerasTest : public AccountStoreTest {};

// Gives the parsed value, which selects the overload that takes the array itself. Passing a
// std::string selects the other overload, which expects a whole reply with the array under "list".
MYJson::Value array(const std::string& text) { return QelUtils::getJsonFromString(text); }

// How many times the line was logged.
size_t recordingLogCount(const tess::test::LogCapture& log, const std::string& line) {
    const std::vector<std::string> lines = log.lines();
    // Compares whole lines, so a longer line that merely contains the text is not counted.
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

TEST_F(AccountCamerasTest, ARebuildTakesTheArrayInOrderAndKeepsEachWholeObject) {
    AccountData& account = makeStore();
    account.setCameraList(array(R"([{"id":7,"name":"Door","extra":{"a":1}},{"name":"No id"}])"));
    const std::list<strTag_Camera_Info> cameras = account.getCameraList();
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras.front().id, 7u);
    EXPECT_EQ(cameras.front().name, "Door");
    EXPECT_EQ(cameras.front().httpPort, 0);
    EXPECT_EQ(cameras.front().parameters, "");
    // "extra" has no field in the record, but it survives in the json text kept beside the parsed
    // fields.
    EXPECT_EQ(parse(cameras.front().json)["extra"]["a"].asInt(), 1);
    // A camera without an id is still kept, with id 0.
    EXPECT_EQ(cameras.back().id, 0u);
}

TEST_F(AccountCamerasTest, OnlyAnArrayOrAReplyWithAListRebuilds) {
    AccountData& account = makeStore();
    account.setCameraList(array(R"([{"id":1}])"));
    // None of these is an array, so the list of one camera must survive each of them.
    for (const char* value : {R"({"id":2})", "5", "null", R"("text")"}) {
        account.setCameraList(array(value));
        EXPECT_EQ(account.getCameraList().size(), 1u) << value;
    }
    // The text overload needs an object whose "list" is an array. Even "[1]" is ignored here,
    // although an array passed as a parsed value would rebuild.
    for (const char* reply : {R"({"status":1})", "not json", R"({"list":{"id":2}})", "[1]"}) {
        account.setCameraList(std::string(reply));
        EXPECT_EQ(account.getCameraList().size(), 1u) << reply;
    }
    // An empty array is a valid list and clears the cameras, unlike a reply whose list is missing
    // or of the wrong type.
    account.setCameraList(std::string(R"({"list":[]})"));
    EXPECT_TRUE(account.getCameraList().empty());
}

TEST_F(AccountCamerasTest, FieldsReadByTheStoresConversions) {
    AccountData& account = makeStore();
    // Conversion never parses text into numbers, so "12" gives id 0. Numbers do convert: 8080.9 is
    // cut to 8080, 42 becomes the text "42", true becomes 1, and false as text is "false". The two
    // elements that are not objects still yield records, with id 0.
    account.setCameraList(array(R"([{"id":"12","http_port":8080.9,"name":42,"rtsp_port":true,
        "username":false,"addr_id":"x","hub_id":3}, "not an object", 17])"));
    const std::list<strTag_Camera_Info> cameras = account.getCameraList();
    ASSERT_EQ(cameras.size(), 3u);
    const strTag_Camera_Info& first = cameras.front();
    EXPECT_EQ(first.id, 0u);
    EXPECT_EQ(first.httpPort, 8080);
    EXPECT_EQ(first.name, "42");
    EXPECT_EQ(first.rtspPort, 1);
    EXPECT_EQ(first.username, "false");
    EXPECT_EQ(first.addrId, 0u);
    EXPECT_EQ(first.hubId, 3);
    EXPECT_EQ(cameras.back().id, 0u);
}

TEST_F(AccountCamerasTest, DuplicateIdsAreKeptAndOnlyTheFirstIsFoundChangedOrRemoved) {
    AccountData& account = makeStore();
    account.setCameraList(array(R"([{"id":5,"name":"A"},{"id":5,"name":"B"},{"id":6,"name":"C"}])"));
    EXPECT_EQ(account.getCameraInfoByID(5u).name, "A");
    account.updateCameraData(array(R"({"id":5,"name":"A2"})"));
    EXPECT_EQ(account.getCameraInfoByID(5u).name, "A2");
    // Removing the first record with id 5 uncovers the second, so the next lookup finds "B".
    account.removeCameraData(5u);
    EXPECT_EQ(account.getCameraInfoByID(5u).name, "B");
    account.removeCameraData(99u);
    EXPECT_EQ(account.getCameraList().size(), 2u);
    // An unknown camera id gives a default record with id 0, the same id a camera listed without
    // one has.
    EXPECT_EQ(account.getCameraInfoByID(99u).id, 0u);
}

TEST_F(AccountCamerasTest, AnUpdateReplacesTheWholeRecordInPlaceOrAppends) {
    AccountData& account = makeStore();
    account.setCameraList(array(R"([{"id":1,"name":"One","http_port":80},{"id":2}])"));
    // Nothing is merged: the name and http_port that this update leaves out fall back to empty and
    // 0, while the camera keeps its place at the front.
    account.updateCameraData(array(R"({"id":1,"rtsp_port":554})"));
    account.updateCameraData(array(R"({"id":3,"name":"Three"})"));
    const std::list<strTag_Camera_Info> cameras = account.getCameraList();
    ASSERT_EQ(cameras.size(), 3u);
    EXPECT_EQ(cameras.front().id, 1u);
    EXPECT_EQ(cameras.front().name, "");
    EXPECT_EQ(cameras.front().httpPort, 0);
    EXPECT_EQ(cameras.front().rtspPort, 554);
    EXPECT_EQ(cameras.back().name, "Three");
}

TEST_F(AccountCamerasTest, LookupsReadEachCamerasParameters) {
    AccountData& account = makeStore();
    // The parameters are JSON text inside a JSON string, hence the escaped quotes, and are parsed
    // separately from the camera object. Camera 3 has text that does not parse, which the lookups
    // must get past.
    account.setCameraList(array(R"([
        {"id":1,"parameters":"{\"serial_number\":\"A-1\",\"alarm_mode\":3,\"cameraIP\":\"10.0.0.5\"}"},
        {"id":2,"parameters":"{\"alarm_mode\":\"3\",\"cameraIP\":\"\"}"},
        {"id":3,"parameters":"broken"},
        {"id":4,"parameters":"{\"cameraIP\":7}"}])"));
    struct SerialCase {
        const char* serial;
        uint32_t id;
    };
    // Matching is case-sensitive, so "a-1" finds nothing. An empty serial matches the first camera
    // without a serial_number, here camera 2.
    for (const SerialCase& c : {SerialCase{"A-1", 1}, SerialCase{"", 2}, SerialCase{"a-1", 0}}) {
        EXPECT_EQ(account.getCameraInfoByID(std::string(c.serial)).id, c.id) << c.serial;
    }
    struct AlarmCase {
        uint32_t id;
        int mode;
    };
    // Camera 2 stores its mode as the text "3", which does not count as a number and reads as 0,
    // the same answer as for broken parameters or an unknown camera.
    for (const AlarmCase& c : {AlarmCase{1, 3}, AlarmCase{2, 0}, AlarmCase{3, 0}, AlarmCase{99, 0}}) {
        EXPECT_EQ(account.getAlertTypeById(c.id), c.mode) << c.id;
    }
    EXPECT_TRUE(account.checkCameraByIP("10.0.0.5"));
    EXPECT_TRUE(account.checkCameraByIP(""));
    // Camera 4 has the number 7 as its address, and a number does not match the text "7".
    EXPECT_FALSE(account.checkCameraByIP("7"));
    EXPECT_FALSE(account.checkCameraByIP("10.0.0.6"));
}

TEST_F(AccountCamerasTest, ContinuousRecordingAskedOfTheSpaceThenTheOwnCameraThenTheList) {
    tess::test::LogCapture log;
    AccountData& account = makeStore();
    account.updatePlanInfo(R"({"status":1,"list":[{"plan_id":"p","plan_period":24}]})");
    account.setCameraList(array(R"([{"id":1,"parameters":"{\"recording_type\":1}"},
                                     {"id":2,"parameters":"{\"recording_type\":1}"},
                                     {"id":3,"parameters":"{\"recording_type\":0}"}])"));
    // Camera 1's space has a real id, so its plan decides, and the recording_type of 1 in the list
    // is not consulted. Camera 2's space has id 0 and is passed over, leaving the list to answer.
    account.setStorageSpaceData(R"({"list":[{"id":10,"camera_id":1,"plan":"p"},
                                            {"id":0,"camera_id":2,"plan":"p_const"}]})");
    // Camera 77 is not in the list, so a true answer for it can come only from this separately
    // stored camera.
    account.setCameraData(R"({"cameraInfo":{"id":77,"parameters":"{\"recording_type\":1}"}})");
    EXPECT_FALSE(account.checkCameraRecordingType(1)); // the space's plan is not continuous
    EXPECT_TRUE(account.checkCameraRecordingType(2));  // a space with id 0 does not decide
    EXPECT_FALSE(account.checkCameraRecordingType(3));
    EXPECT_FALSE(account.checkCameraRecordingType(4));
    EXPECT_TRUE(account.checkCameraRecordingType(77));
    EXPECT_TRUE(log.contains("recording_type:1"));
    EXPECT_TRUE(log.contains("iCameraId:77 recording_type 1"));
    // Asked again and again (camera mode's recorder asks many times a
    // second), the lines come again only when the answer changes.
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(account.checkCameraRecordingType(77));
    }
    EXPECT_EQ(1u, recordingLogCount(log, "iCameraId:77 recording_type 1"));
    account.setCameraData(R"({"cameraInfo":{"id":77,"parameters":"{\"recording_type\":0}"}})");
    // Asked twice after the change, so the count of one below covers both that the new answer is
    // logged and that repeating it is not.
    EXPECT_FALSE(account.checkCameraRecordingType(77));
    EXPECT_FALSE(account.checkCameraRecordingType(77));
    EXPECT_EQ(1u, recordingLogCount(log, "iCameraId:77 recording_type 0"));
    EXPECT_EQ(1u, recordingLogCount(log, "recording_type:0"));
}

TEST_F(AccountCamerasTest, HubsRebuildUpdateAndLookUpByTheirOwnRules) {
    AccountData& account = makeStore();
    account.setHubList(array(R"([{"id":3,"name":"Home","addr_id":40}])"));
    strTag_Hub_Info hub = account.getHubInfoByID(3);
    EXPECT_EQ(hub.name, "Home");
    EXPECT_EQ(hub.addrId, 40u);
    EXPECT_EQ(hub.type, 0);
    EXPECT_EQ(hub.parameters, "");
    EXPECT_FALSE(hub.siren);
    for (const char* value : {R"({"id":1})", "null"}) {
        account.setHubList(array(value));
        EXPECT_EQ(account.getHubList().size(), 1u) << value;
    }
    // An update may name the hub by "hubId" when "id" is absent. Where both are given, "id" wins:
    // the next update changes hub 3 and leaves hub 9 as "Garage".
    account.updateHubData(array(R"({"hubId":9,"name":"Garage"})"));
    account.updateHubData(array(R"({"id":3,"hubId":9})"));
    EXPECT_EQ(account.getHubInfoByID(9).name, "Garage");
    // As with cameras, the update replaces the whole record, so the name and address not given are
    // reset.
    EXPECT_EQ(account.getHubInfoByID(3).name, "");
    EXPECT_EQ(account.getHubInfoByID(3).addrId, 0u);
    EXPECT_EQ(account.getHubList().front().id, 3);
    // A missing hub is reported with id -1, where a missing camera gives 0.
    EXPECT_EQ(account.getHubInfoByID(8).id, -1);
    account.removeHubData(8);
    account.removeHubData(3);
    EXPECT_EQ(account.getHubList().size(), 1u);
    account.setHubList(std::string(R"({"list":[]})"));
    EXPECT_TRUE(account.getHubList().empty());
}

TEST_F(AccountCamerasTest, AHubCanBeDeletedOnlyWhileNoCameraSharesItsAddress) {
    AccountData& account = makeStore();
    EXPECT_TRUE(account.checkHubCanDelete(40));
    account.setCameraList(array(R"([{"id":1,"addr_id":40},{"id":2,"addr_id":41,"hub_id":42}])"));
    EXPECT_FALSE(account.checkHubCanDelete(40));
    EXPECT_FALSE(account.checkHubCanDelete(41));
    // The argument is compared with the cameras' addr_id only. 42 is a camera's hub_id here, and
    // that does not block the deletion.
    EXPECT_TRUE(account.checkHubCanDelete(42));
}

TEST_F(AccountCamerasTest, ReadersOnOtherThreadsSeeWholeListsWhileTheMainThreadRebuilds) {
    AccountData& account = makeStore();
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                // Each rebuild holds n records of id n (and a passing id 99).
                const std::list<strTag_Camera_Info> cameras = account.getCameraList();
                if (!cameras.empty()) {
                    // The passing id 99 is appended behind the others, so the front record still
                    // tells which rebuild this copy belongs to. A copy mixing two rebuilds would
                    // have the wrong number of records with that id.
                    const uint32_t id = cameras.front().id;
                    EXPECT_EQ(std::count_if(cameras.begin(), cameras.end(),
                                            [id](const strTag_Camera_Info& c) { return c.id == id; }),
                              static_cast<long>(id));
                }
                (void)account.getCameraInfoByID(2u);
                (void)account.checkCameraRecordingType(3u);
                (void)account.checkScheduleActive(1u);
            }
        });
    }
    // round % 7 + 1 runs from 1 to 7 and serves as both the id and the number of records. Round 5,
    // for example, builds six cameras with id 6.
    for (int round = 1; round <= 200; ++round) {
        std::string list = "[";
        for (int i = 0; i < round % 7 + 1; ++i) {
            list += std::string(i ? "," : "") + R"({"id":)" + std::to_string(round % 7 + 1) +
                    R"(,"parameters":"{\"recording\":3}"})";
        }
        account.setCameraList(array(list + "]"));
        account.updateCameraData(array(R"({"id":99})"));
        account.removeCameraData(99u);
    }
    // The readers loop until this is set, so it must come before the joins, which in turn must
    // finish before the locals they use by reference go away.
    stop = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
}

} // namespace
