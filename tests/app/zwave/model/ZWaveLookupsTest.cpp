// The model's lookups: copies of the first match or the empty record, and
// values read from a device's value tree by their decimal keys.
#include "tests/app/zwave/ZWaveTestSupport.h"

#include <gtest/gtest.h>

namespace {

using zwavetest::controllerObject;
using zwavetest::deviceObject;
using zwavetest::ScopedModel;

// Id 0 marks "nothing found": a lookup that fails still returns a record, with id 0 and empty
// fields, so callers test the id and not a pointer.
TEST(ZWaveLookupsTest, AnEmptyModelAnswersEveryLookupWithTheEmptyRecord) {
    ScopedModel scoped;
    const ZWaveData& model = scoped.model;
    const ZWaveData::t_ZWaveDevice device = model.getDeviceInfoFromDeviceId(7);
    EXPECT_EQ(device.id, 0u);
    EXPECT_TRUE(device.name.empty());
    EXPECT_TRUE(device.models.empty());
    EXPECT_TRUE(device.parameters.isNull());
    EXPECT_TRUE(device.customConfig.isNull());
    // Id 0 is asked for on purpose. The empty record carries that same id, so a check that
    // compared ids after a failed lookup would wrongly say the device exists.
    EXPECT_FALSE(model.getIsDevice(0));
    EXPECT_EQ(model.getControllerInfoFromControllerId(0).id, 0u);
    EXPECT_TRUE(model.getControllerInfoFromControllerId(3).hubName.empty());
    EXPECT_EQ(model.getIconInfoFromIconId(1).id, 0u);
    const ZWaveData::t_ZWaveModel catalogueModel = model.getModelInfoFromModelId(1);
    EXPECT_EQ(catalogueModel.id, 0u);
    EXPECT_TRUE(catalogueModel.sceneConfigs.empty());
    EXPECT_TRUE(model.getDeviceList().empty());
    EXPECT_FALSE(model.hasDeviceList());
}

// The fixtures repeat ids so that list order decides the answer: controller 5 is both "Hall hub"
// and "Attic hub", icon 1 is both "Switch" and "Other switch", and the earlier entry must win.
TEST(ZWaveLookupsTest, LookupsAnswerTheFirstMatchInListOrder) {
    ScopedModel scoped;
    ZWaveData& model = scoped.model;
    MYJson::Value controllers(MYJson::arrayValue);
    // The home and address ids overlap crosswise: 77 belongs to Hall and Garage, 3002 to Attic and
    // Garage. A lookup that matched on one of the two would stop at Hall or Attic; matching both
    // reaches Garage.
    controllers.append(controllerObject(5, 3001, 77, "Hall hub"));
    controllers.append(controllerObject(5, 3002, 78, "Attic hub"));
    controllers.append(controllerObject(6, 3002, 77, "Garage hub"));
    model.initControllerList(controllers);
    model.initIconList(QelUtils::getJsonFromString(
        R"([{"id":1,"name":"Switch"},{"id":1,"name":"Other switch"},{"id":3,"name":"Light"}])"));
    // In a catalogue entry "mutex" and "parameters" are strings holding JSON text, not nested
    // arrays.
    model.initModelList(
        QelUtils::getJsonFromString(R"([{"id":3,"name":"On Off Light","mutex":"[]","parameters":"[]"}])"));

    EXPECT_EQ(model.getControllerInfoFromControllerId(5).hubName, "Hall hub");
    EXPECT_EQ(model.getControllerInfoFromControllerId(6).hubName, "Garage hub");
    // Home id first, address id second.
    EXPECT_EQ(model.getControllerInfoFromHomeIdAndAddId(77, 3002).hubName, "Garage hub");
    // The same pair swapped finds nothing, which fixes the argument order.
    EXPECT_EQ(model.getControllerInfoFromHomeIdAndAddId(3002, 77).id, 0u);
    // 78 is Attic's home id and 3001 is Hall's address id. Both exist, but in different records,
    // so there is no match.
    EXPECT_EQ(model.getControllerInfoFromHomeIdAndAddId(78, 3001).id, 0u);
    EXPECT_EQ(model.getIconInfoFromIconId(1).name, "Switch");
    EXPECT_EQ(model.getIconInfoFromIconId(3).name, "Light");
    EXPECT_EQ(model.getModelInfoFromModelId(3).name, "On Off Light");
    EXPECT_EQ(model.getModelInfoFromModelId(0).id, 0u);
}

// Lookups and getDeviceList() hand out values, so a caller may keep one across later pushes. Both
// directions are checked: model edits must not reach the copy, nor edits of the copy the model.
TEST(ZWaveLookupsTest, ACopyNeverChangesWithTheModel) {
    ScopedModel scoped;
    ZWaveData& model = scoped.model;
    model.updateDevice(11, deviceObject(11, 5));
    ZWaveData::t_ZWaveDevice copy = model.getDeviceInfoFromDeviceId(11);
    ASSERT_EQ(copy.id, 11u);
    EXPECT_TRUE(model.getIsDevice(11));
    std::vector<ZWaveData::t_ZWaveDevice> list = model.getDeviceList();
    // The model's record changed in place: a saved name, and a value push into its tree.
    ASSERT_EQ(model.applyDeviceSettings(11, "Renamed", 1, {1}), 1u);
    // The push carries no device id. Its addrId, homeId and nodeId equal those of the object made
    // by deviceObject(11, 5), and instance, classId and index then name the node at
    // "classes"/1/37/0.
    MYJson::Value push(MYJson::objectValue);
    push["type"] = 2;
    push["addrId"] = 3001;
    push["data"] = zwavetest::valueNode(0, true);
    push["data"]["homeId"] = 0xC0FFEE;
    push["data"]["nodeId"] = 5;
    push["data"]["instance"] = 1;
    push["data"]["classId"] = 37;
    push["data"]["index"] = 0;
    scoped.deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, push);
    // Proves that the push changed the model's own tree. Without it, the checks on the copy below
    // would pass even if the push had been ignored.
    ASSERT_TRUE(ZWaveData::getValue(11, 1, 37, 0).asBool());
    EXPECT_EQ(copy.name, "Device 11");
    EXPECT_FALSE(copy.parameters["classes"]["1"]["37"]["0"]["value"].asBool());
    EXPECT_EQ(list[0].name, "Device 11");
    copy.name = "Changed copy";
    EXPECT_EQ(model.getDeviceInfoFromDeviceId(11).name, "Renamed");
}

// Each kind of list edit is followed by a full comparison of lookups with a plain scan of
// deviceList(), so a lookup that went stale after one edit shows up at that step.
TEST(ZWaveLookupsTest, ADeviceLookupAnswersTheFirstOfItsIdAfterEveryEditOfTheList) {
    ScopedModel scoped;
    ZWaveData& model = scoped.model;
    // The answer read through the list itself, for ids 0 to 9.
    const auto expectAsTheList = [&](const char* step) {
        SCOPED_TRACE(step);
        // The range covers the ids used below (1 to 5, 7 and 9) and some never added, such as 0
        // and 8, so misses are compared as well as hits.
        for (uint32_t id = 0; id < 10; ++id) {
            // Left empty, it means no device has this id. That works because the devices in this
            // test all have a name; a nameless one would read as absent.
            std::string first;
            for (const ZWaveData::t_ZWaveDevice& device : model.deviceList()) {
                if (device.id == id) {
                    first = device.name;
                    break;
                }
            }
            EXPECT_EQ(model.getDeviceInfoFromDeviceId(id).name, first) << id;
            EXPECT_EQ(model.getIsDevice(id), !first.empty()) << id;
        }
    };
    expectAsTheList("empty");
    for (uint32_t id = 1; id <= 5; ++id) {
        model.updateDevice(id, deviceObject(id, id + 1));
    }
    expectAsTheList("five, each at the front");
    // The twin is a copy of device 3 under another name, so the name tells which of the two
    // records a lookup found.
    ZWaveData::t_ZWaveDevice twin = model.getDeviceInfoFromDeviceId(3);
    twin.name = "Second of 3";
    model.appendDevice(twin);
    expectAsTheList("a second 3 at the back");
    // The helper would agree with the list whichever 3 came first. The literal name pins that
    // appendDevice put the twin behind the original.
    EXPECT_EQ(model.getDeviceInfoFromDeviceId(3).name, "Device 3");
    // Erasing takes away one record, not the id: the lookup must move on to the twin instead of
    // reporting 3 as gone.
    ASSERT_TRUE(model.eraseFirstDevice(3));
    expectAsTheList("the first 3 erased");
    EXPECT_EQ(model.getDeviceInfoFromDeviceId(3).name, "Second of 3");
    model.updateDevice(4, deviceObject(4, 9));
    model.updateDevice(7, deviceObject(7, 8));
    expectAsTheList("4 replaced in its place, 7 new");
    model.deleteDevice(5);
    expectAsTheList("5 deleted");
    // An accepted reply with accountDeviceList set replaces the list instead of merging into it:
    // ids 1, 2, 3, 4 and 7 are held before it, and 9 alone afterwards.
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["accountDeviceList"] = true;
    reply["deviceList"] = MYJson::Value(MYJson::arrayValue);
    reply["deviceList"].append(deviceObject(9, 3));
    scoped.deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, reply);
    expectAsTheList("a whole list of one");
    EXPECT_EQ(model.deviceList().size(), 1u);
    model.clear();
    expectAsTheList("cleared");
}

TEST(ZWaveLookupsTest, TheDeviceRecordTakesEveryFieldFromTheServersObject) {
    ScopedModel scoped;
    MYJson::Value parameters(MYJson::objectValue);
    parameters["classes"]["1"]["37"]["0"] = zwavetest::valueNode(0, true);
    // The three product numbers arrive as hexadecimal text, with or without "0x": "0602" becomes
    // 0x0602, which is 1538, not 602. Text that is not hexadecimal gives 0.
    parameters["manufacturerId"] = "0x010f";
    parameters["productType"] = "0602";
    parameters["productId"] = "zz";
    parameters["isController"] = true;
    parameters["isAddingNode"] = false;
    parameters["deviceType"] = 1792;
    parameters["role"] = 5;
    parameters["nodeType"] = 0;
    parameters["deviceTypeName"] = "On/Off Power Switch";
    parameters["roleName"] = "Always On Slave";
    parameters["nodeTypeName"] = "Z-Wave+ node";
    MYJson::Value object = deviceObject(21, 4, parameters);
    // custom_config is itself JSON text inside a string. The record keeps it parsed as
    // customConfig and also lifts icon, models and sensorType out of it; 513 is 2 * 256 + 1, hence
    // a sensorType of 1.
    object["custom_config"] = R"({"icon":3,"models":[3,100],"sensor_type":513})";
    scoped.model.updateDevice(21, object);
    const ZWaveData::t_ZWaveDevice d = scoped.model.getDeviceInfoFromDeviceId(21);
    EXPECT_EQ(d.id, 21u);
    EXPECT_EQ(d.accountId, 42u);
    EXPECT_EQ(d.addrId, 3001u);
    EXPECT_EQ(d.hubId, 601u);
    EXPECT_EQ(d.controllerId, 9001u);
    EXPECT_EQ(d.homeId, 0xC0FFEEu);
    EXPECT_EQ(d.nodeId, 4u);
    EXPECT_EQ(d.name, "Device 21");
    EXPECT_EQ(d.icon, 3u);
    EXPECT_EQ(d.models, (std::vector<uint32_t>{3, 100}));
    EXPECT_EQ(d.sensorType, 1) << "the low 8 bits of 513";
    EXPECT_EQ(d.customConfig["icon"].asInt(), 3);
    EXPECT_EQ(d.manufacturerId, 0x010Fu);
    EXPECT_EQ(d.productType, 0x0602u);
    EXPECT_EQ(d.productId, 0u) << "not hexadecimal";
    EXPECT_TRUE(d.isController);
    EXPECT_FALSE(d.isAddingNode);
    EXPECT_EQ(d.deviceType, 1792u);
    EXPECT_EQ(d.role, 5u);
    EXPECT_EQ(d.nodeType, 0u);
    EXPECT_EQ(d.deviceTypeName, "On/Off Power Switch");
    EXPECT_EQ(d.roleName, "Always On Slave");
    EXPECT_EQ(d.nodeTypeName, "Z-Wave+ node");
    // The tree is kept as it came, so "0x010f" is still text there although manufacturerId holds
    // the number.
    EXPECT_EQ(d.parameters, parameters);
}

// getValue: the node at "classes"/I/C/X, by the numbers' decimal texts,
// counts only with "type".
TEST(ZWaveLookupsTest, GetValueReadsTheNodeByDecimalKeysAndNeedsItsType) {
    struct Case {
        const char* classes;
        uint8_t instance, classId, index;
        const char* expected; // JSON text; "null" for none
    };
    // The first row is a hit, and the next three change index, instance and class one at a time.
    // Padded keys such as "01" miss, since the path is compared as text. "type" may be of another
    // JSON kind, like "bool", but must be present; a node with a type and no value gives null. A
    // number or an array where an object is expected gives null too, 255 is the top of uint8_t,
    // and an object value comes back whole.
    const Case cases[] = {
        {R"({"1":{"37":{"0":{"type":0,"value":true}}}})", 1, 37, 0, "true"},
        {R"({"1":{"37":{"0":{"type":0,"value":true}}}})", 1, 37, 1, "null"},
        {R"({"1":{"37":{"0":{"type":0,"value":true}}}})", 2, 37, 0, "null"},
        {R"({"1":{"37":{"0":{"type":0,"value":true}}}})", 1, 38, 0, "null"},
        {R"({"01":{"37":{"0":{"type":0,"value":true}}}})", 1, 37, 0, "null"},
        {R"({"1":{"037":{"00":{"type":0,"value":true}}}})", 1, 37, 0, "null"},
        {R"({"1":{"37":{"0":{"value":true}}}})", 1, 37, 0, "null"},
        {R"({"1":{"37":{"0":{"type":1}}}})", 1, 37, 0, "null"},
        {R"({"1":{"37":{"0":{"type":"bool","value":7}}}})", 1, 37, 0, "7"},
        {R"({"1":{"37":{"0":5}}})", 1, 37, 0, "null"},
        {R"([1,2])", 0, 0, 0, "null"},
        {R"({"2":{"49":{"1":{"type":2,"value":21.5}}}})", 2, 49, 1, "21.5"},
        {R"({"255":{"255":{"255":{"type":4,"value":"Auto"}}}})", 255, 255, 255, "\"Auto\""},
        {R"({"0":{"0":{"0":{"type":0,"value":{"a":1}}}}})", 0, 0, 0, "{\"a\":1}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classes);
        MYJson::Value parameters(MYJson::objectValue);
        parameters["classes"] = QelUtils::getJsonFromString(c.classes);
        // "null" parses to a null value, so rows that expect nothing go through the same
        // comparison as the others.
        const MYJson::Value expected = QelUtils::getJsonFromString(c.expected);
        EXPECT_EQ(ZWaveData::getValue(parameters, c.instance, c.classId, c.index), expected);
    }
    EXPECT_TRUE(ZWaveData::getValue(MYJson::Value(), 1, 37, 0).isNull());
}

// This overload is static and takes a device id, so it can find the device only through the
// current instance, which ScopedModel sets to its own model.
TEST(ZWaveLookupsTest, GetValueByDeviceReadsTheInstancesDevice) {
    ScopedModel scoped;
    MYJson::Value parameters(MYJson::objectValue);
    parameters["classes"]["1"]["38"]["0"] = zwavetest::valueNode(1, 64, "Level");
    scoped.model.updateDevice(31, deviceObject(31, 6, parameters));
    EXPECT_EQ(ZWaveData::getValue(31u, 1, 38, 0).asInt(), 64);
    EXPECT_TRUE(ZWaveData::getValue(31u, 1, 37, 0).isNull());
    EXPECT_TRUE(ZWaveData::getValue(32u, 1, 38, 0).isNull()) << "a device the model does not hold";
}

// Tests share one process and one instance pointer, so a scoped model that failed to put the old
// pointer back would leave later tests with a destroyed model.
TEST(ZWaveLookupsTest, TheScopedModelIsTheInstanceAndTheOldOneComesBack) {
    ZWaveData* before = ZWaveData::m_instance;
    {
        // The inner block ends the scoped model before the last check, because the pointer is
        // restored when it is destroyed.
        ScopedModel scoped;
        EXPECT_EQ(ZWaveData::getInstance(), &scoped.model);
    }
    EXPECT_EQ(ZWaveData::m_instance, before);
}

} // namespace
