// The model's frame intake, frame by frame: sign-in replies, the replies
// 149, 150, 160 and 161, the pushes 144, and the device list's order.
#include "app/shell/ShellRegistry.h"
#include "app/zwave/ZWaveArea.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScopedRegistration.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using tess::test::RecordingSession;
using zwavetest::deviceObject;

// Plays frames into a ZWaveData and checks what comes of them: its lists in order, the requests it
// sends, the boxes and overlay hides on the screen, and what its watchers are told. Frames go in
// through scoped.deliver with a command, a frame type and a payload, while direct calls such as
// initDeviceList or appendDevice set up states and try the edits. Requests land in session, boxes
// and hides in scoped.screen. Both keep what came before, so a test clears session or compares
// counts when only its latest step matters.
class ZWaveIntakeTest : public ::testing::Test {
protected:
    // Builds an accepted sign-in reply with one controller and a device for each id, in the order
    // given. The model puts new devices at the front, so its list afterwards reads the other way
    // round: {101, 102} gives 102, 101.
    MYJson::Value signIn(const std::vector<uint32_t>& ids) {
        MYJson::Value reply(MYJson::objectValue);
        reply["status"] = 1;
        reply["zwaveControllerList"].append(zwavetest::controllerObject(9001, 3001, 0xC0FFEE, "Hall hub"));
        // The array is set even for no ids, so signIn({}) carries an empty list. That is a known
        // list with nothing in it, which the model treats differently from a reply that lacks the
        // key.
        reply["zwaveDeviceList"] = MYJson::Value(MYJson::arrayValue);
        // Nodes count up from 2 because a device on node 1 is the controller's own and is not
        // listed. Signing in 101, 102 and 103 puts them on nodes 2, 3 and 4, which the value
        // pushes further down rely on.
        uint32_t node = 2;
        for (uint32_t id : ids) {
            reply["zwaveDeviceList"].append(deviceObject(id, node++));
        }
        return reply;
    }
    // The flag names the kind of reply: accountDeviceList for the whole list, deviceInfoList for
    // the one device that deviceId tells. Whole-list replies here pass 0 as the id.
    MYJson::Value deviceReply(const char* flag, uint32_t deviceId, const MYJson::Value& list) {
        MYJson::Value reply(MYJson::objectValue);
        reply["status"] = 1;
        reply[flag] = true;
        reply["deviceId"] = deviceId;
        reply["deviceList"] = list;
        return reply;
    }
    std::vector<uint32_t> ids() const { return scoped.deviceIds(); }

    // Declared before the model and so destroyed after it: the session is there for as long as the
    // model can send.
    RecordingSession session;
    zwavetest::ScopedModel scoped;
    // A reference into scoped, so it has to stand after it in the class.
    ZWaveData& model = scoped.model;
};

TEST_F(ZWaveIntakeTest, EachSignInReplyFillsTheModelAndAsksForBothCatalogues) {
    for (uint8_t cmd : {FRAME_CMD_SOCIAL_LOGIN, FRAME_CMD_USER_LOGIN, FRAME_CMD_USER_RELOGIN}) {
        SCOPED_TRACE(static_cast<int>(cmd));
        // The requests and the devices of the round before are cleared, so the two frames and the
        // three ids counted below belong to this command alone.
        session.clear();
        model.clear();
        tess::test::LogCapture log;
        scoped.deliver(cmd, FRAME_CMD_RES, signIn({101, 102, 103}));
        // The same line is logged for all three commands, whatever its name says.
        EXPECT_TRUE(log.contains("ZWaveData:FRAME_CMD_USER_LOGIN"));
        ASSERT_EQ(model.controllerList().size(), 1u);
        EXPECT_EQ(model.controllerList()[0].hubName, "Hall hub");
        EXPECT_EQ(model.controllerList()[0].parameters["version"].asString(), "4.05");
        // 101 goes in first, 102 is put before it and 103 before both.
        EXPECT_EQ(ids(), (std::vector<uint32_t>{103, 102, 101})) << "new devices go to the front";
        EXPECT_TRUE(model.hasDeviceList());
        const auto frames = session.frames();
        // Asserted, as the next lines index both frames. The icons are asked for before the
        // models.
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].cmd, FRAME_CMD_ZWAVE_ICONS);
        EXPECT_EQ(frames[1].cmd, FRAME_CMD_ZWAVE_MODELS);
        for (const auto& frame : frames) {
            EXPECT_EQ(frame.road, RecordingSession::Road::Sent);
            EXPECT_EQ(frame.type, FRAME_CMD_REQ);
            EXPECT_EQ(frame.payload, "{}");
            EXPECT_EQ(frame.crypto, kCryptoAES);
            EXPECT_EQ(frame.destination, netlink::kServerAddress);
        }
    }
}

TEST_F(ZWaveIntakeTest, ASignInReplyWithoutDevicesEmptiesTheListAndStillAsks) {
    scoped.deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, signIn({101}));
    // The session only records the request for the icons and answers nothing, so the catalogue is
    // filled by hand to have something to lose.
    model.initIconList(QelUtils::getJsonFromString(R"([{"id":1,"name":"Switch"}])"));
    // Drops the two requests of the first sign-in, so the counts of one below come from the
    // second.
    session.clear();
    scoped.deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, R"({"status":1})");
    EXPECT_TRUE(model.deviceList().empty());
    EXPECT_TRUE(model.controllerList().empty());
    EXPECT_TRUE(model.iconList().empty());
    // An empty list alone does not say whether the devices are known. This reply brought no list,
    // so they are not.
    EXPECT_FALSE(model.hasDeviceList());
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_ICONS), 1u);
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_MODELS), 1u);
}

TEST_F(ZWaveIntakeTest, ARefusedSignInOrARequestFrameChangesNothing) {
    scoped.deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, signIn({101}));
    session.clear();
    // The refused reply names other devices than the model holds, so taking it in would show in
    // the ids.
    MYJson::Value refused = signIn({201, 202});
    refused["status"] = 0;
    scoped.deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, refused);
    // The frame type decides as well as the command: sign-ins and device lists count as replies, a
    // push counts as a request. These three have it the wrong way round.
    scoped.deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_REQ, signIn({201, 202}));
    scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_REQ, deviceReply("accountDeviceList", 0, {}));
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_RES, R"({"type":1})");
    EXPECT_EQ(ids(), (std::vector<uint32_t>{101}));
    // Not even the catalogues are asked for, and a refused sign-in shows no box here, unlike a
    // refused catalogue or device reply.
    EXPECT_EQ(session.size(), 0u);
    EXPECT_TRUE(scoped.screen.messages.empty());
    EXPECT_EQ(scoped.screen.hides, 0);
}

TEST_F(ZWaveIntakeTest, ARegisteredAreaMakesTheModelAtStartUp) {
    tess::test::ScopedRegistration<shell::ShellRegistry> saved(shell::registry());
    zwave::registerZWaveArea();
    // Asserted because the next line calls it.
    ASSERT_TRUE(shell::registry().startZWaveModel);
    // The fixture's model is already the instance, so starting must find it and make no second
    // one.
    shell::registry().startZWaveModel();
    EXPECT_EQ(ZWaveData::getInstance(), &model) << "the instance in place is kept";
}

// ----- The device list's order and filters ---------------------------------

TEST_F(ZWaveIntakeTest, UpdateKeepsEveryDevicesPlaceInALongList) {
    MYJson::Value list(MYJson::arrayValue);
    // More than 256 devices, so that the last positions no longer fit in 8 bits.
    for (uint32_t id = 1; id <= 301; ++id) {
        // The node stays between 2 and 201 and so never becomes the controller's node 1, which
        // would drop the device. Id 301 gets node 103.
        list.append(deviceObject(id, 2 + id % 200));
    }
    model.initDeviceList(list);
    ASSERT_EQ(model.deviceList().size(), 301u);
    EXPECT_EQ(model.deviceList().front().id, 301u);
    EXPECT_EQ(model.deviceList().back().id, 1u);
    // The device at position 299 keeps it (not its 8-bit cut, 43).
    const uint32_t at299 = model.deviceList()[299].id;
    // Position p holds id 301 - p, so position 299 is id 2. The update also moves it to node 9,
    // and neither change may move its place.
    MYJson::Value renamed = deviceObject(at299, 9);
    renamed["name"] = "Renamed";
    model.updateDevice(at299, renamed);
    ASSERT_EQ(model.deviceList().size(), 301u);
    EXPECT_EQ(model.deviceList()[299].id, at299);
    EXPECT_EQ(model.deviceList()[299].name, "Renamed");
    // deleteDevice answers the position cut to 8 bits.
    EXPECT_EQ(model.deleteDevice(model.deviceList()[300].id), 300 % 256);
    // The device removed before this one stood at the very end, so position 5 is still what it
    // was. It fits in 8 bits and comes back whole.
    EXPECT_EQ(model.deleteDevice(model.deviceList()[5].id), 5);
    // The answer 0 is also what position 0 gives, so it does not by itself tell a missing device
    // from the front one.
    EXPECT_EQ(model.deleteDevice(99999), 0) << "none";
    EXPECT_EQ(model.deviceList().size(), 299u);
    // A new device goes to the front.
    model.updateDevice(5000, deviceObject(5000, 7));
    EXPECT_EQ(model.deviceList().front().id, 5000u);
}

// A list is taken in as updateDevice takes each of its elements in turn
// (new to the front, a device listed already replaced where it stands, one
// not worth listing dropped), onto what the model holds: each case against
// its order, and against the same elements given to updateDevice one by one
// on a model of its own.
TEST_F(ZWaveIntakeTest, AListIsTakenInAsEachOfItsElementsUpdatedInTurn) {
    // One element of the list given to the model, in short form; objectOf makes the JSON from it.
    struct Element {
        uint32_t id;
        const char* name; // null: a node not worth listing (no values)
    };
    // The expected order is written out by hand, so an error shared by both ways of taking in a
    // list would still show.
    struct Case {
        const char* what;
        std::vector<uint32_t> held; // the model's records before, in order (repeats as appends make them)
        std::vector<Element> list;
        std::vector<std::string> expected; // "id name" from the front
    };
    // Two cases traced. Held 7 8 9 with 8 dropped, 1, 8 again, 9 dropped goes 7 9, then 1 7 9,
    // then 8 1 7 9, then 8 1 7. Held 7 8 9 7 with 7 updated loses both records of 7, and its new
    // one goes to the last one's place, 3, which is past the end of 8 9: it becomes 8 9 7, then 1
    // in front.
    const Case cases[] = {
        {"new devices go to the front", {}, {{1, "a"}, {2, "b"}, {3, "c"}}, {"3 c", "2 b", "1 a"}},
        {"a repeat is updated in place", {}, {{1, "a"}, {2, "b"}, {1, "a2"}, {3, "c"}, {1, "a3"}},
         {"3 c", "2 b", "1 a3"}},
        {"a repeat not worth listing drops it", {}, {{1, "a"}, {2, "b"}, {1, nullptr}, {3, "c"}}, {"3 c", "2 b"}},
        {"dropped, then listed again at the front", {}, {{1, "a"}, {2, "b"}, {1, nullptr}, {3, "c"}, {1, "a2"}},
         {"1 a2", "3 c", "2 b"}},
        {"not worth listing first, listed later", {}, {{1, nullptr}, {2, "b"}, {1, "a"}}, {"1 a", "2 b"}},
        {"only nodes not worth listing", {}, {{1, nullptr}, {2, nullptr}, {1, nullptr}}, {}},
        {"held devices keep their places behind the new ones", {8, 9}, {{2, "b"}, {9, "i"}, {3, "c"}},
         {"3 c", "2 b", "8 held", "9 i"}},
        {"a held device dropped and listed again", {7, 8, 9}, {{8, nullptr}, {1, "a"}, {8, "h"}, {9, nullptr}},
         {"8 h", "1 a", "7 held"}},
        {"held repeats of one id: back at the last one's place", {7, 8, 9, 7}, {{7, "g"}, {1, "a"}},
         {"1 a", "8 held", "9 held", "7 g"}},
        {"held repeats, the id not in the list", {7, 8, 7}, {{1, "a"}, {8, "h"}}, {"1 a", "7 held", "8 h", "7 held"}},
        {"an empty list", {4, 5}, {}, {"4 held", "5 held"}},
    };
    // Makes an element's device object. A null name gives it an empty set of classes, which is
    // what makes the model leave the node out; the name itself plays no part in that.
    const auto objectOf = [](const Element& element) {
        MYJson::Value object = deviceObject(element.id, 2 + element.id % 200);
        if (element.name == nullptr) {
            MYJson::Value noValues(MYJson::objectValue);
            noValues["classes"] = MYJson::Value(MYJson::objectValue);
            object = deviceObject(element.id, 2 + element.id % 200, noValues);
        } else {
            object["name"] = element.name;
        }
        return object;
    };
    // Puts records straight into the list. appendDevice neither merges repeated ids nor asks
    // whether a node is worth listing, so bare records with an id and a name can stand there.
    const auto hold = [](ZWaveData& into, const std::vector<uint32_t>& held) {
        into.clear();
        for (uint32_t id : held) {
            ZWaveData::t_ZWaveDevice device;
            device.id = id;
            device.name = "held";
            into.appendDevice(device);
        }
    };
    // Shows each record as id and name from the front, so one comparison covers order, repeats and
    // which version of a device won.
    const auto roll = [](const ZWaveData& of) {
        std::vector<std::string> shown;
        for (const ZWaveData::t_ZWaveDevice& device : of.deviceList()) {
            shown.push_back(std::to_string(device.id) + " " + device.name);
        }
        return shown;
    };
    // Made without a bus, so it is driven by direct calls alone. It is the yardstick: updateDevice
    // for each element in turn.
    ZWaveData oneByOne(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MYJson::Value list(MYJson::arrayValue);
        for (const Element& element : c.list) {
            list.append(objectOf(element));
        }
        // Both models start from the same held records, since the place of an updated device
        // depends on what was there before.
        hold(model, c.held);
        model.initDeviceList(list);
        EXPECT_EQ(roll(model), c.expected);
        hold(oneByOne, c.held);
        // The id is read from the element itself, as the intake of a whole list has to do.
        for (MYJson::ArrayIndex i = 0; i < list.size(); ++i) {
            oneByOne.updateDevice(list[i]["id"].asUInt(), list[i]);
        }
        EXPECT_EQ(roll(model), roll(oneByOne));
        // The look-up by id has to find the records of the new list. Where an id stands twice its
        // records have the same name here, so it does not matter which one is found.
        for (const ZWaveData::t_ZWaveDevice& device : model.deviceList()) {
            EXPECT_EQ(model.getDeviceInfoFromDeviceId(device.id).name, device.name) << "the look-up follows";
        }
    }

    // Elements that are no device objects, and a long list with repeats.
    MYJson::Value odd = QelUtils::getJsonFromString(R"(["device", null, 7, {"name":"no id"}])");
    // A full device object on an ordinary node that lacks nothing but its id, unlike the other odd
    // elements, which have no parameters either.
    MYJson::Value noId = deviceObject(0, 5);
    noId.removeMember("id");
    odd.append(noId);
    MYJson::Value many(MYJson::arrayValue);
    for (uint32_t i = 0; i < 1000; ++i) {
        // Every seventh element repeats the id of an earlier one: i = 10 gives id 5, and i = 38
        // gives id 19. The halved numbers never leave 3 when divided by 7, so the earlier element
        // did carry that id.
        const uint32_t id = i % 7 == 3 ? i / 2 : i;
        // Every eleventh element is not worth listing, which crosses with the repeats both ways.
        // Id 5 is left out at i = 5 and listed at i = 10; id 19 is listed at i = 19 and dropped
        // again at i = 38.
        many.append(i % 11 == 5 ? objectOf({id, nullptr}) : objectOf({id, "n"}));
    }
    // These lists have no written order; the two ways of taking them in are only held against each
    // other.
    for (const MYJson::Value* list : {&odd, &many}) {
        hold(model, {1, 4, 9});
        model.initDeviceList(*list);
        hold(oneByOne, {1, 4, 9});
        for (MYJson::ArrayIndex i = 0; i < list->size(); ++i) {
            oneByOne.updateDevice((*list)[i]["id"].asUInt(), (*list)[i]);
        }
        EXPECT_EQ(roll(model), roll(oneByOne));
    }
    // Taking in a list by direct call asks the server for nothing.
    EXPECT_EQ(session.size(), 0u);
}

TEST_F(ZWaveIntakeTest, DeleteRemovesEveryDeviceOfTheIdAndAnswersTheLastPlace) {
    // Records of those ids only, repeats kept (as the inclusion screen's appends can make).
    auto listOf = [&](std::vector<uint32_t> idsIn) {
        // The list is refilled from nothing for each part, in the order given, with records that
        // hold an id alone.
        model.clear();
        for (uint32_t id : idsIn) {
            ZWaveData::t_ZWaveDevice device;
            device.id = id;
            model.appendDevice(device);
        }
    };
    listOf({7, 8, 7, 9, 7});
    // The places count from before the removal: 7 stood at 0, 2 and 4, and the last of them is
    // answered, though the list is only two long by then.
    EXPECT_EQ(model.deleteDevice(7), 4);
    EXPECT_EQ(ids(), (std::vector<uint32_t>{8, 9}));
    // Put back where the last one stood: past the shortened list, so at its end.
    listOf({7, 8, 9, 7});
    model.updateDevice(7, deviceObject(7, 3));
    EXPECT_EQ(ids(), (std::vector<uint32_t>{8, 9, 7}));
}

// The screens' three edits: a new device at the back, a saved device's
// settings on every record of its id, a removal of the first record only.
TEST_F(ZWaveIntakeTest, TheScreensEditsChangeTheDeviceListAsTheySay) {
    MYJson::Value list(MYJson::arrayValue);
    for (uint32_t id : {7u, 8u}) {
        // Nodes 17 and 18. Node 17 marks the listed record of device 7 in the checks below.
        list.append(deviceObject(id, id + 10));
    }
    model.initDeviceList(list);
    ZWaveData::t_ZWaveDevice added;
    // Only the id and the name are set, so the node id stays 0. That tells this record from the
    // listed one once both carry the same settings.
    added.id = 7;
    added.name = "New device";
    model.appendDevice(added);
    EXPECT_EQ(ids(), (std::vector<uint32_t>{8, 7, 7})) << "at the back, an id already there kept";

    // A copy, since the settings are written into the record where it stands.
    const MYJson::Value parametersBefore = model.deviceList()[1].parameters;
    // The answer is the number of records changed: both records of 7, at positions 1 and 2.
    EXPECT_EQ(model.applyDeviceSettings(7, "Hall", 4, {2, 9}), 2u);
    for (size_t at : {1u, 2u}) {
        SCOPED_TRACE(at);
        const ZWaveData::t_ZWaveDevice& device = model.deviceList()[at];
        EXPECT_EQ(device.name, "Hall");
        EXPECT_EQ(device.icon, 4u);
        EXPECT_EQ(device.models, (std::vector<uint32_t>{2, 9}));
    }
    EXPECT_EQ(model.deviceList()[1].parameters, parametersBefore) << "the rest of the record stays";
    EXPECT_EQ(model.deviceList()[1].nodeId, 17u);
    EXPECT_EQ(model.deviceList()[0].name, "Device 8");
    // An id the model does not hold changes no record and adds none.
    EXPECT_EQ(model.applyDeviceSettings(99, "None", 1, {}), 0u);

    // Unlike deleteDevice, which takes every record of the id, this takes the one at position 1
    // and leaves its twin at the back.
    EXPECT_TRUE(model.eraseFirstDevice(7));
    EXPECT_EQ(ids(), (std::vector<uint32_t>{8, 7}));
    EXPECT_EQ(model.deviceList()[1].nodeId, 0u) << "the appended record is the one left";
    EXPECT_FALSE(model.eraseFirstDevice(99));
    EXPECT_EQ(ids(), (std::vector<uint32_t>{8, 7}));
    // The three edits work on the model alone: no request goes out and no box comes up.
    EXPECT_EQ(session.size(), 0u);
    EXPECT_TRUE(scoped.screen.messages.empty());
}

TEST_F(ZWaveIntakeTest, ANodeNotWorthListingLeavesTheListWithoutTheDevice) {
    struct Case {
        const char* what;
        MYJson::Value object;
    };
    MYJson::Value noValues(MYJson::objectValue);
    // There is a classes member, but with no values in it; the node has nothing to show.
    noValues["classes"] = MYJson::Value(MYJson::objectValue);
    MYJson::Value adding = deviceObject(2, 5);
    // A device object carries its parameters as JSON text inside the JSON, so the flag is set by
    // parsing the text, changing it and writing it back.
    MYJson::Value addingParameters = QelUtils::getJsonFromString(adding["parameters"].asString());
    addingParameters["isAddingNode"] = true;
    adding["parameters"] = QelUtils::getFastString(addingParameters);
    MYJson::Value brokenParameters = deviceObject(2, 5);
    // The device itself is well formed; only the text within it cannot be parsed.
    brokenParameters["parameters"] = "{classes";
    // Each object is given for device 2, which the model holds with good values. It must leave the
    // list, not stay with its old record.
    const Case cases[] = {
        {"empty classes", deviceObject(2, 5, noValues)},
        {"no parameters", [] { MYJson::Value o = deviceObject(2, 5); o.removeMember("parameters"); return o; }()},
        {"parameters not JSON", brokenParameters},
        {"the controller's own node", deviceObject(2, 1)},
        {"still being added", adding},
        {"not an object", MYJson::Value("device")},
        {"null", MYJson::Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is made anew for each case, with device 2 in the middle so that its neighbours'
        // order can be checked too.
        model.clear();
        model.initDeviceList([] {
            MYJson::Value list(MYJson::arrayValue);
            for (uint32_t id : {1u, 2u, 3u}) {
                list.append(deviceObject(id, id + 10));
            }
            return list;
        }());
        model.updateDevice(2, c.object);
        EXPECT_EQ(ids(), (std::vector<uint32_t>{3, 1}));
    }
}

TEST_F(ZWaveIntakeTest, UpdateUnderAnotherIdPutsTheObjectsRecordInPlace) {
    model.initDeviceList([] {
        MYJson::Value list(MYJson::arrayValue);
        for (uint32_t id : {1u, 2u, 3u}) {
            list.append(deviceObject(id, id + 10));
        }
        return list;
    }());
    // The id asked for gives the place, the object gives the record: device 2 goes from the
    // middle, and 20 stands there under its own id.
    model.updateDevice(2, deviceObject(20, 12));
    EXPECT_EQ(ids(), (std::vector<uint32_t>{3, 20, 1}));
}

TEST_F(ZWaveIntakeTest, InitListsTakeArraysOnly) {
    // Valid JSON of four kinds that are not arrays. None may add an element or be read as a list
    // of one.
    for (const char* text : {"null", "{}", "7", "\"list\""}) {
        SCOPED_TRACE(text);
        const MYJson::Value value = QelUtils::getJsonFromString(text);
        model.initControllerList(value);
        model.initDeviceList(value);
        model.initIconList(value);
        model.initModelList(value);
    }
    EXPECT_TRUE(model.controllerList().empty());
    EXPECT_TRUE(model.deviceList().empty());
    EXPECT_TRUE(model.iconList().empty());
    EXPECT_TRUE(model.modelList().empty());
    model.initIconList(QelUtils::getJsonFromString(R"([{"id":1,"name":"Switch"},{"id":3,"name":"Light"}])"));
    // The init calls add to a list and do not clear it, so a caller that means to replace a
    // catalogue has to empty it first. That replies do replace theirs is checked further down.
    model.initIconList(QelUtils::getJsonFromString(R"([{"id":5,"name":"Lock"}])"));
    ASSERT_EQ(model.iconList().size(), 3u) << "appended";
    EXPECT_EQ(model.iconList()[2].name, "Lock");
}

// ----- Replies -----------------------------------------------------------------

TEST_F(ZWaveIntakeTest, ADeviceReplyReplacesTheListOrOneDevice) {
    const MYJson::Value abc = [] {
        MYJson::Value list(MYJson::arrayValue);
        for (uint32_t id : {1u, 2u, 3u}) {
            list.append(deviceObject(id, id + 10));
        }
        return list;
    }();
    // With this flag the reply's list takes the place of everything held, again with the last
    // element at the front.
    scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, deviceReply("accountDeviceList", 0, abc));
    EXPECT_EQ(ids(), (std::vector<uint32_t>{3, 2, 1}));
    EXPECT_TRUE(model.hasDeviceList());
    MYJson::Value renamed = deviceObject(2, 12);
    renamed["name"] = "Kitchen";
    MYJson::Value one(MYJson::arrayValue);
    one.append(renamed);
    // With the other flag the one element updates the device named by deviceId, where it stands.
    scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, deviceReply("deviceInfoList", 2, one));
    EXPECT_EQ(ids(), (std::vector<uint32_t>{3, 2, 1})) << "B stays in the middle";
    EXPECT_EQ(model.deviceList()[1].name, "Kitchen");
    // Both flags: the whole list only.
    MYJson::Value both = deviceReply("accountDeviceList", 2, one);
    // The list still holds device 2 alone. Read as one device's reply it would leave 3 and 1
    // standing; read as the whole list it drops them.
    both["deviceInfoList"] = true;
    scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, both);
    EXPECT_EQ(ids(), (std::vector<uint32_t>{2}));
    // One device whose list is empty or missing is removed.
    scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, deviceReply("accountDeviceList", 0, abc));
    scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES,
                   deviceReply("deviceInfoList", 3, MYJson::Value(MYJson::arrayValue)));
    EXPECT_EQ(ids(), (std::vector<uint32_t>{2, 1}));
    // Here the deviceList key is missing altogether, and device 1 goes just as 3 went with an
    // empty list.
    scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, R"({"status":1,"deviceInfoList":true,"deviceId":1})");
    EXPECT_EQ(ids(), (std::vector<uint32_t>{2}));
    // Neither flag (or false): nothing.
    scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, R"({"status":1,"accountDeviceList":false,"deviceList":[]})");
    EXPECT_EQ(ids(), (std::vector<uint32_t>{2}));
    // Seven replies were delivered, and the last counts too although it changed nothing.
    EXPECT_EQ(scoped.screen.hides, 7) << "every reply takes the overlay away";
    EXPECT_TRUE(scoped.screen.messages.empty());
    EXPECT_EQ(session.size(), 0u);
}

TEST_F(ZWaveIntakeTest, AWholeListReplyCountsAsTheListAfterSignIn) {
    scoped.deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, R"({"status":1})");
    // The model is as empty as for an account without devices; hasDeviceList is what tells the two
    // apart.
    EXPECT_FALSE(model.hasDeviceList());
    scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, deviceReply("deviceInfoList", 3, {}));
    EXPECT_FALSE(model.hasDeviceList()) << "one device is not the list";
    // The list passed is a null value. The flag makes this a whole-list reply, so the devices
    // count as known even though there are none.
    scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, deviceReply("accountDeviceList", 0, {}));
    EXPECT_TRUE(model.hasDeviceList());
    model.clear();
    EXPECT_FALSE(model.hasDeviceList());
}

TEST_F(ZWaveIntakeTest, CatalogueAndControllerRepliesReplaceTheirList) {
    // The size is a function and not a number, because it has to be read again after each reply.
    struct Case {
        uint8_t cmd;
        const char* key;
        const char* list;
        std::function<size_t()> size;
    };
    const Case cases[] = {
        {FRAME_CMD_ZWAVE_CONTROLLERS, "controllerList",
         R"([{"id":1,"addr_id":3001,"home_id":5,"hub_name":"Hall hub","parameters":"{}"},{"id":2}])",
         [&] { return model.controllerList().size(); }},
        {FRAME_CMD_ZWAVE_ICONS, "icons", R"([{"id":1,"name":"Switch"},{"id":3,"name":"Light"}])",
         [&] { return model.iconList().size(); }},
        {FRAME_CMD_ZWAVE_MODELS, "models",
         R"([{"id":1,"name":"On Off Switch","mutex":"[3]","parameters":"[]"},{"id":3,"name":"On Off Light"}])",
         [&] { return model.modelList().size(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        MYJson::Value reply(MYJson::objectValue);
        reply["status"] = 1;
        reply[c.key] = QelUtils::getJsonFromString(c.list);
        scoped.deliver(c.cmd, FRAME_CMD_RES, reply);
        // The same reply a second time: a list that were added to would now have four elements.
        scoped.deliver(c.cmd, FRAME_CMD_RES, reply);
        EXPECT_EQ(c.size(), 2u) << "replaced, not appended";
        scoped.deliver(c.cmd, FRAME_CMD_RES, R"({"status":1})");
        EXPECT_EQ(c.size(), 2u) << "a reply without its list leaves it";
        // The overlay count goes on from the rounds before, so only the step by one is checked.
        const int hides = scoped.screen.hides;
        reply["status"] = 0;
        // The refused reply carries an empty list, so taking it in would show as size 0.
        reply[c.key] = MYJson::Value(MYJson::arrayValue);
        scoped.deliver(c.cmd, FRAME_CMD_RES, reply);
        EXPECT_EQ(c.size(), 2u) << "a refused reply leaves it";
        EXPECT_EQ(scoped.screen.hides, hides + 1);
        // Asserted, as back() needs a message to look at.
        ASSERT_FALSE(scoped.screen.messages.empty());
        EXPECT_EQ(scoped.screen.messages.back(), zwavetest::kOffline);
    }
    // The contents are checked after the loop, once every list has gone through its replies. The
    // mutex arrives as the text [3] and is held as a list of numbers.
    EXPECT_EQ(model.controllerList()[0].hubName, "Hall hub");
    EXPECT_EQ(model.modelList()[0].mutex, (std::vector<uint32_t>{3}));
    EXPECT_EQ(session.size(), 0u);
}

// What a sign-in without the device list emptied stays to be looked up as
// the last known devices (and the catalogue, until the one it asks for
// comes): through further sign-ins without the list and single-device
// replies, until a whole list comes, by either road, or the model is
// cleared.
TEST_F(ZWaveIntakeTest, WhatASignInEmptiedIsKeptAsLastKnownUntilAListComes) {
    // The controller is still in the reply; only the device list is missing, and that is what
    // makes the devices unknown.
    MYJson::Value withoutList = signIn({});
    withoutList.removeMember("zwaveDeviceList");
    const MYJson::Value catalogue = QelUtils::getJsonFromString(
        R"({"status":1,"models":[{"id":1,"name":"On Off Switch","mutex":"[]","parameters":"[]"}]})");
    // Each of these ends the unknown state in its own way. The first brings 101 back, the second
    // brings no device at all, the third forgets everything.
    const struct {
        const char* name;
        std::function<void()> ends;
    } enders[] = {
        {"a sign-in with the list",
         [&] { scoped.deliver(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, signIn({101})); }},
        {"a whole 150 list",
         [&] { scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, deviceReply("accountDeviceList", 0, {})); }},
        {"the model cleared", [&] { model.clear(); }},
    };
    for (const auto& e : enders) {
        SCOPED_TRACE(e.name);
        scoped.deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, signIn({101, 102}));
        scoped.deliver(FRAME_CMD_ZWAVE_MODELS, FRAME_CMD_RES, catalogue);
        // While the list is known a device is found in the list itself, and the last known one is
        // null.
        EXPECT_EQ(model.lastKnownDevice(101), nullptr) << "nothing while the list is known";
        EXPECT_EQ(model.lastKnownModel(1), nullptr);

        scoped.deliver(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, withoutList);
        ASSERT_TRUE(model.deviceList().empty());
        ASSERT_TRUE(model.modelList().empty());
        // The first pass looks right after the list went unknown, the second after one more
        // sign-in without it and a reply for 103. A second emptying must not overwrite the kept
        // devices with the list that is empty by then.
        for (int again = 0; again < 2; ++again) {
            // Asserted before the pointer is followed on the next line.
            ASSERT_NE(model.lastKnownDevice(101), nullptr);
            EXPECT_EQ(model.lastKnownDevice(101)->id, 101u);
            ASSERT_NE(model.lastKnownDevice(102), nullptr);
            EXPECT_EQ(model.lastKnownDevice(103), nullptr);
            ASSERT_NE(model.lastKnownModel(1), nullptr);
            EXPECT_EQ(model.lastKnownModel(1)->name, "On Off Switch");
            // A second sign-in without the list, and one device's reply.
            scoped.deliver(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, withoutList);
            scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES,
                           deviceReply("deviceInfoList", 103, MYJson::Value(MYJson::arrayValue)));
        }
        // The two kept sets end apart from each other: the catalogue's arrival ends the last known
        // models and leaves the devices.
        scoped.deliver(FRAME_CMD_ZWAVE_MODELS, FRAME_CMD_RES, catalogue);
        EXPECT_EQ(model.lastKnownModel(1), nullptr) << "the catalogue came";
        EXPECT_NE(model.lastKnownDevice(101), nullptr);
        e.ends();
        // Null even after the sign-in that lists 101 again, since the device is then in the list
        // and no longer a remembered one.
        EXPECT_EQ(model.lastKnownDevice(101), nullptr);
        EXPECT_EQ(model.lastKnownDevice(102), nullptr);
    }
}

// A payload that does not parse: a reply is refused (its box), anything
// else changes nothing.
TEST_F(ZWaveIntakeTest, ABrokenPayloadForEachCommandChangesNothing) {
    scoped.deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, signIn({101, 102}));
    // The catalogues are filled so that a wrong clearing would show in the counts at the end.
    model.initIconList(QelUtils::getJsonFromString(R"([{"id":1,"name":"Switch"}])"));
    model.initModelList(
        QelUtils::getJsonFromString(R"([{"id":1,"name":"On Off Switch","mutex":"[]","parameters":"[]"}])"));
    session.clear();
    // The box tells whether the screen is to show a message: for the replies 149, 150, 160 and 161
    // it does, for sign-ins and pushes it stays silent.
    struct Case {
        uint8_t cmd;
        uint8_t type;
        bool box;
    };
    const Case cases[] = {
        {FRAME_CMD_SOCIAL_LOGIN, FRAME_CMD_RES, false}, {FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, false},
        {FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, false}, {FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, false},
        {FRAME_CMD_ZWAVE_CONTROLLERS, FRAME_CMD_RES, true}, {FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, true},
        {FRAME_CMD_ZWAVE_ICONS, FRAME_CMD_RES, true},   {FRAME_CMD_ZWAVE_MODELS, FRAME_CMD_RES, true},
    };
    // A copy of the whole list, to compare with after all forty deliveries.
    const std::vector<ZWaveData::t_ZWaveDevice> before = model.getDeviceList();
    for (const Case& c : cases) {
        // A text cut off in the middle, no text, bytes that are not UTF-8, and two texts that do
        // parse but are no objects.
        for (const char* payload : {"{\"status\":1,\"zwaveDeviceList\":[", "", "\xff\xfe", "[]", "null"}) {
            SCOPED_TRACE(std::to_string(c.cmd) + " " + payload);
            // Emptied before each payload, so a count of one means one box for this frame.
            scoped.screen.messages.clear();
            scoped.deliver(c.cmd, c.type, std::string(payload));
            EXPECT_EQ(scoped.screen.messages.size(), c.box ? 1u : 0u);
        }
    }
    EXPECT_EQ(model.deviceList().size(), before.size());
    EXPECT_EQ(model.deviceList()[0].parameters, before[0].parameters);
    EXPECT_EQ(model.controllerList().size(), 1u);
    EXPECT_EQ(model.iconList().size(), 1u);
    EXPECT_EQ(model.modelList().size(), 1u);
    EXPECT_EQ(session.size(), 0u);
}

// ----- Pushes ---------------------------------------------------------------------

MYJson::Value valuePush(uint32_t addrId, uint32_t homeId, uint32_t nodeId, int instance, int classId, int index,
                        const MYJson::Value& value) {
    // Type 2 is the kind that carries a value. The hub's address stands beside data, while home,
    // node and the value's own address (instance, class, index) stand within it.
    MYJson::Value push(MYJson::objectValue);
    push["type"] = 2;
    push["addrId"] = addrId;
    // A reference into push, made by the access itself, so the fields set below land in the object
    // that is returned.
    MYJson::Value& data = push["data"];
    data["homeId"] = homeId;
    data["nodeId"] = nodeId;
    data["instance"] = instance;
    data["classId"] = classId;
    data["index"] = index;
    data["label"] = "Switch";
    data["type"] = 0;
    data["value"] = value;
    return push;
}

TEST_F(ZWaveIntakeTest, AValuePushReachesEveryMatchingDeviceWhole) {
    // Devices 1 and 2 match the push in hub, home and node. Each of the others differs in one
    // point: 3 in the node, 4 in the home, 5 in the hub. All three have to match.
    MYJson::Value list(MYJson::arrayValue);
    list.append(deviceObject(1, 5));
    list.append(deviceObject(2, 5)); // the same node listed twice
    list.append(deviceObject(3, 6));
    MYJson::Value otherHome = deviceObject(4, 5);
    otherHome["home_id"] = 1;
    list.append(otherHome);
    MYJson::Value otherHub = deviceObject(5, 5);
    otherHub["addr_id"] = 3002;
    list.append(otherHub);
    model.initDeviceList(list);
    tess::test::LogCapture log;
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, valuePush(3001, 0xC0FFEE, 5, 1, 37, 0, true));
    // One line a value, not a line a field.
    size_t valueLines = 0;
    // Two devices take the value, yet it is logged once, as the line tells of the push and not of
    // the records changed.
    for (const std::string& line : log.lines()) {
        valueLines += line.find("ValueChange") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(valueLines, 1u);
    EXPECT_TRUE(log.contains("ValueChange: type:2 label:Switch nodeId:5 instance:1 classId:37 index:0 value:1"));
    for (uint32_t id : {1u, 2u}) {
        // The static getValue is given no model, so it reads the one in place, which is the
        // fixture's.
        EXPECT_TRUE(ZWaveData::getValue(id, 1, 37, 0).asBool()) << id;
        // A value lies under classes by instance, class and index, each as a text key: 1, 37, 0
        // here. The push replaces that node with its data object.
        const MYJson::Value node = model.getDeviceInfoFromDeviceId(id).parameters["classes"]["1"]["37"]["0"];
        EXPECT_EQ(node["homeId"].asUInt(), 0xC0FFEEu) << "the whole data object";
        EXPECT_EQ(node["label"].asString(), "Switch");
    }
    // Their switch value still reads false, as it did before the push.
    for (uint32_t id : {3u, 4u, 5u}) {
        EXPECT_FALSE(ZWaveData::getValue(id, 1, 37, 0).asBool()) << id;
    }
    // Missing levels are made; the old node's keys that data lacks go.
    MYJson::Value level = valuePush(3001, 0xC0FFEE, 6, 2, 49, 1, 21.5);
    // Device 3 has no instance 2 yet, so the levels 2, 49 and 1 are made for this value, which
    // comes without a label.
    level["data"].removeMember("label");
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, level);
    EXPECT_DOUBLE_EQ(ZWaveData::getValue(3u, 2, 49, 1).asDouble(), 21.5);
    // A push with a label for another value of the same device. It must neither take away the
    // value stored before nor give it a label.
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, valuePush(3001, 0xC0FFEE, 6, 1, 37, 0, 1));
    EXPECT_FALSE(model.getDeviceInfoFromDeviceId(3).parameters["classes"]["2"]["49"]["1"].isMember("label"));
    EXPECT_EQ(session.size(), 0u);
}

TEST_F(ZWaveIntakeTest, DeviceSetPushesAskForTheDevices) {
    // Type 1 names no device, so the whole list is asked for with an empty object; types 5 and 6
    // ask for the device they name.
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, R"({"type":1,"addrId":3001})");
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, R"({"type":5,"addrId":3001,"deviceId":7003})");
    // The log is caught from here on, so the line can only come from the push of type 6.
    tess::test::LogCapture log;
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, R"({"type":6,"addrId":3001,"deviceId":7004})");
    EXPECT_TRUE(log.contains("Device add complete."));
    const auto frames = session.frames(FRAME_CMD_ZWAVE_DEVICES);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].payload, "{}");
    EXPECT_EQ(frames[1].payload, zwavetest::pythonCompact("{'deviceId': 7003}"));
    EXPECT_EQ(frames[2].payload, zwavetest::pythonCompact("{'deviceId': 7004}"));
    for (const auto& frame : frames) {
        EXPECT_EQ(frame.crypto, kCryptoAES);
        EXPECT_EQ(frame.destination, netlink::kServerAddress);
        EXPECT_EQ(frame.type, FRAME_CMD_REQ);
    }
    EXPECT_TRUE(scoped.screen.messages.empty());
}

TEST_F(ZWaveIntakeTest, OnlyAnAddedDevicesRequestThatCannotGoShowsTheBox) {
    session.setLinked(false);
    // Without a link, types 1 and 5 lose their request and the user is not told.
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, R"({"type":1})");
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, R"({"type":5,"deviceId":7003})");
    EXPECT_TRUE(scoped.screen.messages.empty()) << "dropped silently";
    tess::test::LogCapture log;
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, R"({"type":6,"deviceId":7003})");
    EXPECT_EQ(scoped.screen.messages, (std::vector<std::string>{zwavetest::kCannotConnect}));
    // The line is logged whether or not the request can go, so it says nothing about the device's
    // data having come.
    EXPECT_TRUE(log.contains("Device add complete."));
    EXPECT_EQ(session.size(), 0u);
}

TEST_F(ZWaveIntakeTest, OtherPushKindsLeaveEveryListAlone) {
    scoped.deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, signIn({101}));
    session.clear();
    const MYJson::Value before = model.deviceList()[0].parameters;
    // Kinds on both sides of those handled, 1, 2, 5 and 6, and a negative one.
    for (int kind : {0, 3, 4, 7, 8, -1}) {
        // A full value for node 2, where device 101 is, and a device id as well: if a kind were
        // taken for any of those handled, a stored value or a request would show it.
        MYJson::Value push = valuePush(3001, 0xC0FFEE, 2, 1, 37, 0, true);
        push["type"] = kind;
        push["deviceId"] = 101;
        scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, push);
    }
    EXPECT_EQ(model.deviceList().size(), 1u);
    EXPECT_EQ(model.deviceList()[0].parameters, before);
    EXPECT_EQ(session.size(), 0u);
}

TEST_F(ZWaveIntakeTest, ClearKeepsTheClassTableAndTheCommandClassSet) {
    // One entry, whose key gives the one class id and whose command_classes gives the 0x25 looked
    // for at the end.
    model.loadClassTable(R"(<R><Generic key="0x10" command_classes="0x25"/></R>)");
    model.readAny(0x10, "Generic");
    scoped.deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, signIn({101}));
    // clear empties what belongs to the account. The class table was loaded by itself and no
    // sign-in would bring it back.
    model.clear();
    EXPECT_TRUE(model.deviceList().empty());
    EXPECT_EQ(model.classIds().size(), 1u);
    EXPECT_EQ(model.commandClassSet(), (std::vector<uint32_t>{0x25}));
}

// ----- The views that watch the model ------------------------------------------

TEST_F(ZWaveIntakeTest, OnlyValueChangePushesReachTheWatchersAfterTheModelStoredThem) {
    scoped.deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, signIn({101}));
    std::vector<MYJson::Value> told;
    std::vector<MYJson::Value> storedWhenTold;
    // The handler keeps the push and also reads the model while it is being called. That second
    // reading shows the order: the value has to be stored before the watchers are told.
    zwave::Watch watch = model.watchValues([&](const MYJson::Value& push) {
        told.push_back(push);
        storedWhenTold.push_back(ZWaveData::getValue(101, 1, 37, 0));
    });
    // Node 2 is where signIn puts device 101.
    const MYJson::Value push = valuePush(3001, 0xC0FFEE, 2, 1, 37, 0, true);
    const std::string text = QelUtils::getFastString(push);
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, text);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0]["type"].asInt(), 2);
    EXPECT_EQ(told[0]["addrId"].asUInt(), 3001u);
    // Compared as text, so a field lost or changed on the way to the watcher would show.
    EXPECT_EQ(QelUtils::getFastString(told[0]["data"]), QelUtils::getFastString(push["data"])) << "the value node whole";
    EXPECT_EQ(storedWhenTold[0], MYJson::Value(true)) << "stored before the views hear of it";

    // The very text that was heard before, now under the reply type, and below under another
    // command.
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_RES, text);
    EXPECT_EQ(told.size(), 1u) << "frame type 1";
    scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_REQ, text);
    EXPECT_EQ(told.size(), 1u) << "another command";
    // Every other kind from 0 to 7, including 1, 5 and 6, which the model acts on by asking for
    // devices. Asking changes nothing the watchers show yet.
    for (int kind : {0, 1, 3, 4, 5, 6, 7}) {
        MYJson::Value other = push;
        other["type"] = kind;
        scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, other);
        EXPECT_EQ(told.size(), 1u) << kind;
    }
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, "{\"type\":2,\"addrId\":");
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, "");
    EXPECT_EQ(told.size(), 1u) << "no JSON, no push";

    // No device has this hub, home or node. Watchers get the push itself and not the outcome of
    // storing it, so a handler must not expect its device in the model.
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, valuePush(9999, 1, 1, 1, 37, 0, false));
    EXPECT_EQ(told.size(), 2u) << "a push for no device of the model still reaches the views";
    watch.reset();
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, text);
    EXPECT_EQ(told.size(), 2u) << "an ended watch hears nothing";
    EXPECT_EQ(model.watcherCount(), 0u);
}

// What the device watchers hear, reply by reply: a sign-in is taken as a
// whole device list is, so the home tiles, the editors' lists and a
// device's form follow the devices a sign-in brings or drops.
TEST_F(ZWaveIntakeTest, TheDeviceWatchersHearEveryReplyThatChangesWhatTheyShowOfTheDevices) {
    // Element 0 of the reply is device 101, though it ends up last in the model's list.
    MYJson::Value renamed = signIn({101, 102});
    renamed["zwaveDeviceList"][0]["name"] = "Cellar lamp";
    // Refused and with an empty list: taken by mistake, it would drop both devices.
    MYJson::Value refused = signIn({});
    refused["status"] = 0;
    const MYJson::Value withoutList = QelUtils::getJsonFromString(R"({"status":1})");
    // The record's custom configuration changed elsewhere: the tile's icon,
    // the panels, the alarm type, each of which a view shows.
    const auto reconfigured = [this](const char* key, const MYJson::Value& value) {
        // The configuration is JSON text within the device, so one key is changed by parsing and
        // writing it back. The reply starts fresh each time, so a change made by an earlier step
        // is gone again unless it is asked for.
        MYJson::Value reply = signIn({101, 102});
        MYJson::Value config = QelUtils::getJsonFromString(reply["zwaveDeviceList"][0]["custom_config"].asString());
        config[key] = value;
        reply["zwaveDeviceList"][0]["custom_config"] = QelUtils::getFastString(config);
        return reply;
    };
    MYJson::Value twoPanels(MYJson::arrayValue);
    twoPanels.append(1);
    twoPanels.append(2);
    // The steps run on one model in this order, and each is judged by what the steps before left.
    // Moving or removing one changes what the next should tell.
    struct Step {
        const char* what;
        uint8_t cmd;
        MYJson::Value reply;
        std::vector<uint32_t> ids; // the model's afterwards
        bool told;
    };
    // While the list is known, a reply is told if it changes a device's name, configuration or
    // presence, and kept quiet if it repeats what is held. While it is unknown nothing is told,
    // not even device 104 arriving alone. The list that ends this is told in any case: 103 is told
    // again although 103 was also the last device told before.
    const Step steps[] = {
        {"a first sign-in brings two devices", FRAME_CMD_USER_LOGIN, signIn({101, 102}), {102, 101}, true},
        {"the same devices again", FRAME_CMD_USER_RELOGIN, signIn({101, 102}), {102, 101}, false},
        {"a device renamed", FRAME_CMD_USER_RELOGIN, renamed, {102, 101}, true},
        {"the same devices as before the rename", FRAME_CMD_USER_RELOGIN, signIn({101, 102}), {102, 101}, true},
        {"a device's icon changed", FRAME_CMD_USER_RELOGIN, reconfigured("icon", 5), {102, 101}, true},
        {"its icon as before", FRAME_CMD_USER_RELOGIN, signIn({101, 102}), {102, 101}, true},
        {"a device's alarm type changed", FRAME_CMD_USER_RELOGIN, reconfigured("sensor_type", 3), {102, 101}, true},
        {"its panels changed", FRAME_CMD_USER_RELOGIN, reconfigured("models", twoPanels), {102, 101}, true},
        {"the same configuration again", FRAME_CMD_USER_RELOGIN, reconfigured("models", twoPanels), {102, 101},
         false},
        {"a refused sign-in", FRAME_CMD_USER_RELOGIN, refused, {102, 101}, false},
        {"a sign-in after the controller was reset", FRAME_CMD_USER_RELOGIN, signIn({}), {}, true},
        {"a social sign-in with a new device", FRAME_CMD_SOCIAL_LOGIN, signIn({103}), {103}, true},
        // Until a list comes a device counts as there: an empty model is not
        // told as the removal of every device.
        {"a sign-in without a device list", FRAME_CMD_USER_LOGIN, withoutList, {}, false},
        {"a social sign-in without one", FRAME_CMD_SOCIAL_LOGIN, withoutList, {}, false},
        {"one device read while the list is unknown", FRAME_CMD_ZWAVE_DEVICES,
         deviceReply("deviceInfoList", 104, signIn({104})["zwaveDeviceList"]), {104}, false},
        {"a relogin without one", FRAME_CMD_USER_RELOGIN, withoutList, {}, false},
        // The list that comes is told, for the views made from the empty
        // model meanwhile (a home page entered again), even when it is the
        // one told before the list went unknown.
        {"the whole list comes", FRAME_CMD_ZWAVE_DEVICES,
         deviceReply("accountDeviceList", 0, signIn({103})["zwaveDeviceList"]), {103}, true},
        {"again a sign-in without one", FRAME_CMD_USER_RELOGIN, withoutList, {}, false},
        {"a sign-in with the list", FRAME_CMD_USER_RELOGIN, signIn({103}), {103}, true},
        {"the list unknown once more", FRAME_CMD_USER_LOGIN, withoutList, {}, false},
        {"the whole list, two devices", FRAME_CMD_ZWAVE_DEVICES,
         deviceReply("accountDeviceList", 0, signIn({104, 105})["zwaveDeviceList"]), {105, 104}, true},
        {"one device read again as it was", FRAME_CMD_ZWAVE_DEVICES,
         deviceReply("deviceInfoList", 104, signIn({104})["zwaveDeviceList"]), {105, 104}, false},
    };
    int told = 0;
    zwave::Watch watch = model.watchDevices([&](const MYJson::Value&) { ++told; });
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        told = 0;
        scoped.deliver(step.cmd, FRAME_CMD_RES, step.reply);
        EXPECT_EQ(ids(), step.ids);
        // One call for each reply that changes something, however many devices it brings; the
        // first sign-in brings two and is told once.
        EXPECT_EQ(told, step.told ? 1 : 0);
    }
}

TEST_F(ZWaveIntakeTest, WatchersHearInTheirOrderAndOneEndedMeanwhileIsNotCalled) {
    std::vector<int> heard;
    // The handlers hold these by reference and assign to them during a call, so they have to stand
    // before the watch that uses them and outlive it.
    zwave::Watch second;
    zwave::Watch third;
    zwave::Watch first = model.watchValues([&](const MYJson::Value&) {
        heard.push_back(1);
        second.reset(); // a view that closes another one
        // Only the first call starts the third watch. Assigned anew on the second call, it would
        // lose its turn in that round.
        if (!third.active()) {
            third = model.watchValues([&](const MYJson::Value&) { heard.push_back(3); });
        }
    });
    second = model.watchValues([&](const MYJson::Value&) { heard.push_back(2); });
    EXPECT_FALSE(model.watchValues(nullptr).active()) << "no handler, no watch";
    const MYJson::Value push = valuePush(3001, 0xC0FFEE, 2, 1, 37, 0, true);
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, push);
    // A watcher ended during a round is skipped in that same round, and one that joined during it
    // waits for the next push.
    EXPECT_EQ(heard, std::vector<int>{1}) << "the second ended before its turn; the third came meanwhile";
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, push);
    // The second round adds 1 and then 3: the third is heard now, and the second stays ended.
    EXPECT_EQ(heard, (std::vector<int>{1, 1, 3}));

    zwave::Watch outlives;
    {
        ZWaveData other(nullptr);
        // The model goes at the end of this block while the watch lives on outside.
        outlives = other.watchValues([](const MYJson::Value&) {});
        EXPECT_EQ(other.watcherCount(), 1u);
    }
    outlives.reset(); // a watch that outlives its model ends nothing
    // Assigning an empty watch ends the one held before, just as reset does.
    first = zwave::Watch();
    // The first and the second are ended, and the one asked for without a handler never counted.
    EXPECT_EQ(model.watcherCount(), 1u) << "the third alone";
}

TEST_F(ZWaveIntakeTest, TheModelHearsOnlyItsCommandsOnItsBusAndNothingOnceGone) {
    // A bus of its own, so the counts below are not mixed with the fixture's model.
    qel::EventCustonListenerManager bus(nullptr);
    RecordingSession server(&bus);
    auto onBus = std::make_unique<ZWaveData>(&bus);
    EXPECT_EQ(bus.listenerCount(), 0u) << "no whole-bus listener";
    const size_t subscriptions = bus.subscriberCount();
    // One subscription for each command and none for the session, which is on the same bus: the
    // count drops to 0 below while the session is still there.
    EXPECT_EQ(subscriptions, 8u) << "the three sign-in replies, 144, 149, 150, 160 and 161";
    server.push(FRAME_CMD_USER_LOGIN, QelUtils::getFastString(signIn({101, 102})), FRAME_CMD_RES);
    // The pushed frame is handed out before the model is looked at.
    server.drain();
    EXPECT_EQ(onBus->deviceList().size(), 2u);
    // Going away, the model has to take back all eight subscriptions, or the next frame would be
    // handed to an object that is gone.
    onBus.reset();
    EXPECT_EQ(bus.subscriberCount(), 0u);
    server.push(FRAME_CMD_USER_LOGIN, QelUtils::getFastString(signIn({103})), FRAME_CMD_RES);
    server.drain(); // nobody to hear it, and nothing freed is reached
}

// A sign-in without the device list empties the model, and keeps the
// devices last known for the views that go on showing them: what comes
// while the list is unknown (a value push, one device's reply, a screen's
// edit) reaches them too; the list that comes, or another user's sign-in,
// ends them.
TEST_F(ZWaveIntakeTest, TheDevicesLastKnownOutlastASignInWithoutTheListUntilOneComes) {
    // Every case starts from the same state: 103, 102, 101 last known and the model's own list
    // empty. The last two fields describe the first device left, so a case with no devices does
    // not use them.
    struct Case {
        const char* what;
        std::function<void(zwavetest::ScopedModel&)> meanwhile;
        std::vector<uint32_t> lastKnown; // ids, in order
        const char* firstName;           // the first one's, or null: as it was
        bool lightOn;                    // the first one's switch value
    };
    const auto deviceReplyOf = [](const char* flag, uint32_t deviceId, const MYJson::Value& list) {
        MYJson::Value reply(MYJson::objectValue);
        reply["status"] = 1;
        reply[flag] = true;
        reply["deviceId"] = deviceId;
        reply["deviceList"] = list;
        return reply;
    };
    // Device 103 on node 4, where the sign-in below put it, so the name is all that differs.
    MYJson::Value renamed = deviceObject(103, 4);
    renamed["name"] = "Stair switch";
    MYJson::Value added(MYJson::arrayValue);
    added.append(deviceObject(104, 5));
    MYJson::Value renamedList(MYJson::arrayValue);
    renamedList.append(renamed);
    MYJson::Value whole(MYJson::arrayValue);
    whole.append(deviceObject(201, 9));
    // Both the order and the contents of the kept devices follow the usual rules: a new one goes
    // to the front, a changed one keeps its place, a removed one leaves the others as they were.
    const Case cases[] = {
        {"nothing", [](zwavetest::ScopedModel&) {}, {103, 102, 101}, nullptr, false},
        {"a value push",
         [](zwavetest::ScopedModel& scoped) {
             // Home 12648430 is 0xC0FFEE, and node 4 is the third device signed in, 103, which
             // comes first among the last known. Its switch is therefore the one that reads as on.
             scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ,
                            R"({"type":2,"addrId":3001,"data":{"homeId":12648430,"nodeId":4,"instance":1,)"
                            R"("classId":37,"index":0,"type":0,"label":"Switch","value":true}})");
         },
         {103, 102, 101}, nullptr, true},
        {"one device's reply: gone",
         [&](zwavetest::ScopedModel& scoped) {
             // An empty list for 102 means the device is gone. The model's own list has no 102 to
             // remove by then, but the kept one has.
             scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES,
                            deviceReplyOf("deviceInfoList", 102, MYJson::Value(MYJson::arrayValue)));
         },
         {103, 101}, nullptr, false},
        {"one device's reply: added",
         [&](zwavetest::ScopedModel& scoped) {
             scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, deviceReplyOf("deviceInfoList", 104, added));
         },
         {104, 103, 102, 101}, "Device 104", false},
        {"one device's reply: renamed",
         [&](zwavetest::ScopedModel& scoped) {
             scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, deviceReplyOf("deviceInfoList", 103, renamedList));
         },
         {103, 102, 101}, "Stair switch", false},
        {"the settings saved",
         [](zwavetest::ScopedModel& scoped) { scoped.model.applyDeviceSettings(103, "Stair switch", 1, {1}); },
         {103, 102, 101}, "Stair switch", false},
        {"a device the hub removed",
         [](zwavetest::ScopedModel& scoped) { (void)scoped.model.eraseFirstDevice(102); }, {103, 101}, nullptr,
         false},
        {"the whole list",
         [&](zwavetest::ScopedModel& scoped) {
             scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, deviceReplyOf("accountDeviceList", 0, whole));
         },
         {201}, "Device 201", false},
        {"another user's sign-in without the list",
         [](zwavetest::ScopedModel& scoped) {
             // The first sign-in was user 42. This one lacks the list too, and the changed user id
             // is what makes the kept devices go.
             scoped.deliver(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, R"({"status":1,"userId":77})");
         },
         {}, nullptr, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        // Forgets the devices kept by the case before, and with them the user, so each round
        // begins as a first sign-in.
        model.clear();
        MYJson::Value first = signIn({101, 102, 103});
        first["userId"] = 42;
        scoped.deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, first);
        // The same user again and no list: this empties the model and turns its three devices into
        // the last known ones.
        scoped.deliver(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, R"({"status":1,"userId":42})");
        EXPECT_TRUE(model.deviceList().empty()) << "the model is emptied";
        item.meanwhile(scoped);
        std::vector<uint32_t> lastKnown;
        // Once a whole list has come, this answers the devices of that list, 201 here, whereas
        // lastKnownDevice for one id answers null while the list is known.
        for (const ZWaveData::t_ZWaveDevice& device : model.lastKnownDevices()) {
            lastKnown.push_back(device.id);
        }
        EXPECT_EQ(lastKnown, item.lastKnown);
        // The checks below need a first device.
        if (lastKnown.empty()) {
            continue;
        }
        const ZWaveData::t_ZWaveDevice device = model.deviceAsLastKnown(lastKnown.front());
        EXPECT_EQ(device.id, lastKnown.front());
        EXPECT_EQ(device.name, item.firstName != nullptr ? item.firstName : "Device " + std::to_string(device.id));
        // Read from the parameters of the device just fetched and not by its id, since the model's
        // own list may be empty.
        EXPECT_EQ(ZWaveData::getValue(device.parameters, 1, 37, 0).asBool(), item.lightOn);
        // For an id neither listed nor kept the answer is a blank record, and its id of 0 is how a
        // caller can tell.
        EXPECT_EQ(model.deviceAsLastKnown(999).id, 0u);
    }
}

} // namespace

