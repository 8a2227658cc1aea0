// The scene rules without widgets: the operation array on the wire (byte
// for byte against python3's compact sorted json.dumps plus a line feed,
// reals against JsonCpp's own writer), which scenes can still run, the
// security levels, the free values per device and model, the list row's
// current choice, the slider's single-precision arithmetic and the order
// of "Done"'s checks, and how a save whose answer was lost is told from
// what the server holds.
#include "app/common/QelUtils.h"
#include "app/zwave/scenes/RecordEditor.h"
#include "app/zwave/scenes/SceneRules.h"
#include "tests/app/zwave/ZWaveTestSupport.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <set>

namespace scene_rules_test {

using scenes::SceneOperation;

// Builds the operation as the editor holds it in memory: level and name directly in data, without
// the "operation" wrapper that genParameters adds. The name is the caller's and is not matched
// against the level, so a test can pair them freely.
SceneOperation security(int level, const char* name) {
    SceneOperation operation;
    operation.type = scenes::kSecurityOperation;
    operation.data = MYJson::Value(MYJson::objectValue);
    operation.data["arm_level"] = level;
    operation.data["arm_level_name"] = name;
    return operation;
}

// Keeps all six keys flat in data. genParameters leaves deviceId and modelId on the element and
// moves the other four into a one-element "operation" array. Mind the argument order: zwave(5, 3,
// 1, 37, 0, true) is device 5, model 3, instance 1, classId 37, index 0. The JSON type of value
// decides what is written: true, 99 or 21.5.
SceneOperation zwave(uint32_t device, uint32_t model, int instance, int classId, int index, MYJson::Value value) {
    SceneOperation operation;
    operation.type = scenes::kZWaveOperation;
    operation.data = MYJson::Value(MYJson::objectValue);
    operation.data["deviceId"] = device;
    operation.data["modelId"] = model;
    operation.data["instance"] = instance;
    operation.data["classId"] = classId;
    operation.data["index"] = index;
    operation.data["value"] = value;
    return operation;
}

TEST(SceneRulesTest, TheOperationArrayIsPythonsCompactSortedText) {
    SceneOperation unknown;
    unknown.type = 7;
    unknown.data = QelUtils::getJsonFromString(R"({"zone":"b","level":[1,2],"é":true})");
    const std::vector<SceneOperation> operations = {security(3, "Arm away"), zwave(5, 3, 1, 37, 0, true),
                                                    zwave(7001, 2, 1, 38, 0, 99), unknown};
    const std::string text = scenes::genParameters(operations);
    // The expected text is a Python literal, hence True instead of true. Python's own output then
    // settles key order, separators and escapes, so the keys here need not be in sorted order.
    EXPECT_EQ(text, zwavetest::pythonCompact(
                        R"([{"operation":{"arm_level":3,"arm_level_name":"Arm away"},"type":1},)"
                        R"({"deviceId":5,"modelId":3,"operation":[{"classId":37,"index":0,"instance":1,"value":True}],"type":2},)"
                        R"({"deviceId":7001,"modelId":2,"operation":[{"classId":38,"index":0,"instance":1,"value":99}],"type":2},)"
                        R"({"operation":{"zone":"b","level":[1,2],"\u00e9":True},"type":7}])"));
    // The line feed belongs to the stored text itself: the save requests further down carry it
    // inside "parameters".
    EXPECT_EQ(text.back(), '\n');
    // What is read back is written again unchanged, unknown types included.
    EXPECT_EQ(scenes::genParameters(scenes::readParameters(text)), text);
    // An empty list does not become "[]" with a line feed.
    EXPECT_EQ(scenes::genParameters({}), "") << "no operation: the empty text";
}

TEST(SceneRulesTest, AStoredZWaveElementLoadsFlatWithItsSixKeys) {
    const std::string stored =
        "[{\"deviceId\":5,\"modelId\":3,\"operation\":[{\"classId\":37,\"index\":0,\"instance\":1,\"value\":true}],"
        "\"type\":2}]\n";
    const std::vector<SceneOperation> loaded = scenes::readParameters(stored);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].type, scenes::kZWaveOperation);
    // The whole key list is compared, so a "type" or "operation" left behind in the flat data
    // would fail here as much as a missing key. The names are listed in sorted order, as
    // getMemberNames returns them.
    EXPECT_EQ(loaded[0].data.getMemberNames(),
              (std::vector<std::string>{"classId", "deviceId", "index", "instance", "modelId", "value"}));
    // A bool read as the number 1 would be written back as 1, and the stored text would change
    // merely by being loaded and saved.
    EXPECT_TRUE(loaded[0].data["value"].isBool());
    EXPECT_EQ(scenes::genParameters(loaded), stored);
}

TEST(SceneRulesTest, RealValuesAreWrittenAsJsonCppWritesThem) {
    // A mix of reals: 21.5 and -3.25 are exact in binary, 0.1 is not, 1e-7 is very small, and 35.0
    // is whole but must still be written as a real.
    for (double value : {21.5, 0.1, 1e-7, 35.0, -3.25, 1234567.875}) {
        const std::string text = scenes::genParameters({zwave(7006, 6, 1, 67, 1, value)});
        Json::Value element(Json::objectValue);
        element["deviceId"] = 7006u;
        element["modelId"] = 6u;
        Json::Value address(Json::objectValue);
        address["classId"] = 67;
        address["index"] = 1;
        address["instance"] = 1;
        address["value"] = value;
        element["operation"].append(address);
        element["type"] = 2;
        // genParameters writes an array even for one operation, so the element is wrapped before
        // comparing. FastWriter ends its text with a line feed too, which lets the two strings be
        // compared whole.
        Json::Value array(Json::arrayValue);
        array.append(element);
        EXPECT_EQ(text, Json::FastWriter().write(array)) << value;
    }
}

TEST(SceneRulesTest, BrokenOrStrangeArraysNeverStopTheReader) {
    // The loop expects no particular result: it only requires that reading, and then writing what
    // was read, neither crashes nor throws. The texts go wrong at different depths: no JSON, an
    // object at the top, elements that are no objects, a negative or textual type, and an
    // "operation" of the wrong kind or empty.
    for (const char* text : {"", "nonsense", "{}", "[1,\"x\",null]", "[{\"type\":-4}]", "[{\"type\":\"two\"}]",
                             "[{\"type\":2,\"operation\":{}}]", "[{\"type\":2,\"operation\":[]}]"}) {
        const std::vector<SceneOperation> loaded = scenes::readParameters(text);
        (void)scenes::genParameters(loaded);
    }
    EXPECT_TRUE(scenes::readParameters("not json").empty());
    // An element with an unusable type is kept, not skipped: -4 does not fit the unsigned type and
    // becomes 0, while the list still has its one entry.
    ASSERT_EQ(scenes::readParameters("[{\"type\":-4,\"operation\":{\"a\":1}}]").size(), 1u);
    EXPECT_EQ(scenes::readParameters("[{\"type\":-4,\"operation\":{\"a\":1}}]")[0].type, 0u);
}

TEST(SceneRulesTest, ASceneRunsWhileItHasASecurityOperationOrAKnownDevice) {
    const std::set<uint32_t> devices = {7001};
    // The rules take the device look-up as a callable, so a plain set is enough here and no Z-Wave
    // model has to be filled.
    const auto known = [&](uint32_t id) { return devices.count(id) > 0; };
    struct Case {
        const char* parameters;
        bool runnable;
    } cases[] = {
        {"[{\"operation\":{\"arm_level\":1},\"type\":1}]", true},
        {"[{\"deviceId\":7001,\"type\":2}]", true},
        {"[{\"deviceId\":9999,\"type\":2}]", false},
        {"[{\"deviceId\":9999,\"type\":2},{\"type\":1}]", true},
        {"[{\"type\":2}]", false},
        {"[{\"deviceId\":7001,\"type\":3}]", false},
        {"[{\"deviceId\":7001}]", false},
        {"[]", false},
        {"", false},
        {"garbage", false},
        {"{\"a\":{\"type\":1}}", true}, // an object's members are looked at too
    };
    for (const Case& c : cases) {
        // One operation that can run is enough: device 9999 is unknown, but the type 1 beside it
        // makes the scene runnable. The type is needed as well as the device: the known 7001 does
        // not count under type 3 or without a type.
        EXPECT_EQ(scenes::isRunnable(c.parameters, known), c.runnable) << c.parameters;
    }
}

TEST(SceneRulesTest, TheOperationsOfARemovedDeviceGoAndTheOthersKeepTheirOrder) {
    const std::set<uint32_t> devices = {7001, 7002};
    const auto known = [&](uint32_t id) { return devices.count(id) > 0; };
    struct Case {
        const char* parameters;
        size_t dropped;
        std::vector<uint32_t> kept; // each kept operation's type
    } cases[] = {
        {R"([{"deviceId":7001,"type":2},{"deviceId":7009,"type":2},{"deviceId":7002,"type":2}])", 1, {2, 2}},
        {R"([{"operation":{},"type":1},{"deviceId":7009,"type":2},{"deviceId":7009,"type":2}])", 2, {1}},
        {R"([{"deviceId":7009,"type":7}])", 0, {7}}, // not a device's operation
        {R"([{"deviceId":7001,"type":2},{"operation":{},"type":1}])", 0, {2, 1}},
        {"[]", 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<scenes::SceneOperation> operations = scenes::readParameters(c.parameters);
        // dropGoneDevices edits the list in place and returns how many it removed. In the second
        // case three operations go in, both for 7009 are dropped, and the type 1 remains.
        EXPECT_EQ(scenes::dropGoneDevices(operations, known), c.dropped) << c.parameters;
        std::vector<uint32_t> types;
        for (const scenes::SceneOperation& operation : operations) {
            types.push_back(operation.type);
            // Only type 2 is tied to a device. The type 7 operation names the unknown 7009 and is
            // still kept, so checking its device here would fail a correct result.
            if (operation.type == scenes::kZWaveOperation) {
                EXPECT_TRUE(known(operation.data["deviceId"].asUInt())) << c.parameters;
            }
        }
        EXPECT_EQ(types, c.kept) << c.parameters;
    }
}

TEST(SceneRulesTest, SecurityLevelsKeepTheirEnglishNames) {
    EXPECT_EQ(QelUtils::getFastString(scenes::securityData(2)), "{\"arm_level\":2,\"arm_level_name\":\"Arm stay\"}\n");
    // levelText gives the key of the text to show, not the name that is stored. A level without a
    // text, such as 4, gives 0.
    EXPECT_EQ(scenes::levelText(1), 538);
    EXPECT_EQ(scenes::levelText(3), 540);
    EXPECT_EQ(scenes::levelText(4), 0);
    struct Case {
        const char* stored;
        const char* after;
    } cases[] = {
        {"{}", "{\"arm_level\":1,\"arm_level_name\":\"Disarm\"}\n"},
        {"{\"arm_level\":3,\"arm_level_name\":\"\"}", "{\"arm_level\":1,\"arm_level_name\":\"Disarm\"}\n"},
        {"{\"arm_level_name\":\"Arm away\"}", "{\"arm_level\":1,\"arm_level_name\":\"Disarm\"}\n"},
        {"{\"arm_level\":3,\"arm_level_name\":\"Arm away\"}", "{\"arm_level\":3,\"arm_level_name\":\"Arm away\"}\n"},
        {"{\"arm_level\":9,\"arm_level_name\":\"Panic\"}", "{\"arm_level\":9,\"arm_level_name\":\"Panic\"}\n"},
        {"null", "{\"arm_level\":1,\"arm_level_name\":\"Disarm\"}\n"},
    };
    for (const Case& c : cases) {
        MYJson::Value data = QelUtils::getJsonFromString(c.stored);
        // Works in place and replaces both members together. A missing level, or a missing or
        // empty name, resets the pair to 1 and "Disarm", so level 3 with an empty name does not
        // become "Arm away". A complete pair is left alone, even the unknown level 9 with "Panic".
        scenes::normaliseSecurity(data);
        EXPECT_EQ(QelUtils::getFastString(data), c.after) << c.stored;
    }
}

// Device 7001 with models 1 and 2; model 1 offers 1/37/0 and 1/38/0, model
// 2 offers 1/38/0 again and 2/37/0.
class FreeValuesTest : public ::testing::Test {
protected:
    // Gives the model both halves that freeValues joins: the device, whose custom_config lists
    // model ids, and the catalogue describing those models. custom_config is JSON held as text, so
    // the object is serialised before it is stored.
    void SetUp() override {
        MYJson::Value device = zwavetest::deviceObject(7001, 2);
        MYJson::Value config(MYJson::objectValue);
        config["icon"] = 1;
        config["models"].append(1);
        config["models"].append(2);
        // An id without a catalogue record must add no values and must not hide those of the
        // models beside it: the tests still count four.
        config["models"].append(77); // not in the catalogue
        device["custom_config"] = QelUtils::getFastString(config);
        MYJson::Value devices(MYJson::arrayValue);
        devices.append(device);
        scoped.model.initDeviceList(devices);
        MYJson::Value models(MYJson::arrayValue);
        models.append(model(1, "[[1,37,0],[1,38,0]]"));
        models.append(model(2, "[[1,38,0],[2,37,0]]"));
        scoped.model.initModelList(models);
    }
    // Builds a catalogue record from [instance, classId, index] triples. Like custom_config, the
    // record's "parameters" is JSON held as text.
    static MYJson::Value model(uint32_t id, const char* addresses) {
        MYJson::Value parameters(MYJson::arrayValue);
        const MYJson::Value list = QelUtils::getJsonFromString(addresses);
        for (MYJson::ArrayIndex i = 0; i < list.size(); ++i) {
            MYJson::Value item(MYJson::objectValue);
            // The name holds the model id and the position, so "v1.1" and "v2.0" can be told apart
            // although both are address 1/38/0.
            item["valueName"] = "v" + std::to_string(id) + "." + std::to_string(i);
            item["scene"]["instance"] = list[i][0u];
            item["scene"]["classId"] = list[i][1u];
            item["scene"]["index"] = list[i][2u];
            item["scene"]["valueType"] = 0;
            item["scene"]["generateValueType"] = 1;
            parameters.append(item);
        }
        MYJson::Value record(MYJson::objectValue);
        record["id"] = id;
        record["name"] = "Model " + std::to_string(id);
        record["mutex"] = "[]";
        record["parameters"] = QelUtils::getFastString(parameters);
        return record;
    }
    // Keeps the order in which freeValues returns the values, because the tests compare whole
    // vectors: the device's first model, then its second.
    std::vector<std::string> freeNames(const std::vector<SceneOperation>& operations, uint32_t device = 7001) {
        std::vector<std::string> names;
        for (const auto& config : scenes::freeValues(scoped.model, device, operations)) {
            names.push_back(config.valueName);
        }
        return names;
    }
    // Google Test makes a new fixture object for each test, so the devices and models set up here
    // do not carry over to the next one.
    zwavetest::ScopedModel scoped;
};

TEST_F(FreeValuesTest, AValueInUseIsOfferedByNoModelUntilItsOperationGoes) {
    // With nothing in use, an address that two models share is offered under both: 1/38/0 appears
    // as v1.1 and as v2.0.
    EXPECT_EQ(freeNames({}), (std::vector<std::string>{"v1.0", "v1.1", "v2.0", "v2.1"}));
    // 1/38/0 set through model 1: model 2's same address goes too.
    EXPECT_EQ(freeNames({zwave(7001, 1, 1, 38, 0, 5)}), (std::vector<std::string>{"v1.0", "v2.1"}));
    // Another device's operation, or a security one, takes nothing.
    EXPECT_EQ(freeNames({zwave(7002, 1, 1, 37, 0, true), security(1, "Disarm")}).size(), 4u);
    // Use is judged by device and address, not by model: model 9 is not one of this device's, yet
    // its operation takes 1/37/0. The three operations cover 1/37/0, 1/38/0 and 2/37/0, which
    // leaves nothing to offer.
    EXPECT_TRUE(freeNames({zwave(7001, 9, 1, 37, 0, true), zwave(7001, 1, 1, 38, 0, 1),
                           zwave(7001, 2, 2, 37, 0, false)})
                    .empty());
    EXPECT_TRUE(freeNames({}, 4242).empty()) << "a device the model does not hold";
}

TEST(SceneRulesTest, TheListRowTakesTheLastMatchingValue) {
    const MYJson::Value list = QelUtils::getJsonFromString(
        R"([{"value":true,"valueName":"On"},{"value":false,"valueName":"Off"},{"value":1,"valueName":"Again"}])");
    // The first argument is the value type and chooses how values are compared. Under type 0 both
    // true and 1 match true, at positions 0 and 2, and the later one wins.
    EXPECT_EQ(scenes::valueIndexInList(0, true, list), 2) << "1 reads as true";
    EXPECT_EQ(scenes::valueIndexInList(0, false, list), 1);
    // 0 means "show the first row" when nothing matches, while -1 below means the type cannot be
    // compared at all. A caller must not use the result as an index before checking for -1.
    EXPECT_EQ(scenes::valueIndexInList(1, 7, list), 0) << "no match: the first";
    const MYJson::Value reals = QelUtils::getJsonFromString(R"([{"value":21.5},{"value":21.25}])");
    EXPECT_EQ(scenes::valueIndexInList(2, 21.25, reals), 1);
    EXPECT_EQ(scenes::valueIndexInList(4, "Heat", list), -1) << "a list value type has no match rule";
}

TEST(SceneRulesTest, TheSliderShowsThePercentOfTheStoredValue) {
    struct Case {
        float value, min, max;
        int percent;
    } cases[] = {
        {50, 0, 99, 50},    // 50.505 rounds to 51: the tie-break shows 50
        {49, 0, 99, 49},    // 49.49
        {51, 0, 99, 52},    // 51.51
        {99, 0, 99, 100},
        {120, 0, 99, 100},  // beyond max: shown at max
        {-5, 0, 99, 0},
        {20, 5, 35, 50},
        {12.5f, 5, 35, 25},  // 25.0
        {6.5f, 5, 35, 5},    // 5.0
        {5.15f, 5, 35, 1},   // 0.5: half away from zero
        {7, 7, 7, 0},        // min equal to max
        {50, 0, 100, 50},
        {50.6f, 0, 99, 50},  // p is 51 and the value cut toward zero is 50: the tie-break holds too
    };
    for (const Case& c : cases) {
        // The percent is (value - min) * 100 / (max - min), rounded and held within 0..100. The
        // tie-break does not pull down every percent one above its value: 50 in 0..99 gives 51 and
        // shows 50, but 51 gives 51.51 and keeps 52.
        EXPECT_EQ(scenes::sliderPercentOf(c.value, c.min, c.max), c.percent) << c.value << " in " << c.min << ".." << c.max;
    }
    // Position and percent run in opposite directions and add up to 100.
    EXPECT_EQ(scenes::sliderPosition(100), 0) << "the left end stands for max";
}

TEST(SceneRulesTest, AStoredValueShowsTheStoredPercentWhenTheRowIsBuilt) {
    struct Case {
        float stored, min, max;
        const char* text;
    } cases[] = {
        {68, 0, 99, "69%"},   {50, 0, 99, "50%"}, {120, 0, 99, "100%"}, {-5, 0, 99, "0%"},
        {20, 10, 30, "50%"},  // an integer slider of no level range too
        {20, 5, 35, "50%"},   // a real one: no six decimals until it is dragged
        {21.5f, 5, 35, "55%"},
    };
    for (const Case& c : cases) {
        // Uses the percent of the stored value, not the value: 68 in 0..99 is 68.69, so "69%", and
        // 21.5 in 5..35 is 16.5 of 30, so "55%". sliderText, tested below, can word the same value
        // differently.
        EXPECT_EQ(scenes::builtSliderText(c.stored, c.min, c.max), c.text) << c.stored << " in " << c.min << ".." << c.max;
    }
}

TEST(SceneRulesTest, TheSliderReadsItsPositionReversed) {
    struct Case {
        int position;
        float min, max;
        bool isInt;
        int percent;
        const char* text;
        const char* stored;
    } cases[] = {
        // An integer slider shows the value it stores.
        {0, 0, 99, true, 100, "99%", "99\n"},
        {100, 0, 99, true, 0, "0%", "0\n"},
        {49, 0, 99, true, 50, "50%", "50\n"},   // 50.49 rounds to 50
        {48, 0, 99, true, 52, "51%", "51\n"},   // 51.48
        {31, 0, 99, true, 69, "68%", "68\n"},   // 68.31: shown as stored, not as 69%
        {31, 0, 100, true, 69, "69%", "69\n"},
        {50, 10, 30, true, 50, "20", "20\n"},   // no level range: no percent sign
        {50, 5, 35, false, 50, "20.000000(50%)", "20.0\n"},
        {30, 5, 35, false, 70, "26.000000(70%)", "26.0\n"},
        {33, 5, 35, false, 67, "25.100000(67%)", nullptr},
        {0, 7, 7, true, 0, "7", "7\n"},         // min equal to max: the value min
    };
    for (const Case& c : cases) {
        // The percent is 100 minus the position, and the value is min + (max - min) * percent /
        // 100, rounded for an integer slider. Position 48 in 0..99 gives 52 and 51.48, so 51 is
        // stored. Position 49 gives 51 and 50.49, so 50 is stored, and the tie-break then reports
        // 50 as the percent too.
        const scenes::SliderReading reading = scenes::readSlider(c.position, c.min, c.max, c.isInt);
        EXPECT_EQ(reading.percent, c.percent) << c.position;
        // An integer slider's text is its value, with a percent sign for the ranges 0..99 and
        // 0..100 here but not for 10..30. A real slider's text is the value with six decimals,
        // then the percent in brackets.
        EXPECT_EQ(scenes::sliderText(reading, c.isInt, c.min, c.max), c.text) << c.position;
        // Position 33 has no short text to compare with: the single-precision result near 25.1
        // shows extra digits once widened to double. It is checked after the loop instead.
        if (c.stored != nullptr) {
            EXPECT_EQ(QelUtils::getFastString(scenes::sliderValue(reading, c.isInt)), c.stored) << c.position;
        }
        // The type decides the wire text: a whole result such as 20 must be written 20.0 by a real
        // slider and 20 by an integer one.
        EXPECT_EQ(scenes::sliderValue(reading, c.isInt).type(), c.isInt ? MYJson::intValue : MYJson::realValue);
    }
    // Single precision: 5 + 30 * 67 / 100 in float, as JsonCpp writes the double of that float.
    const scenes::SliderReading real = scenes::readSlider(33, 5, 35, false);
    // The expected sum has to be computed in float as well; in double it would come out as plain
    // 25.1 and the texts would differ.
    EXPECT_EQ(QelUtils::getFastString(scenes::sliderValue(real, false)),
              Json::FastWriter().write(Json::Value(static_cast<double>(5.0f + 30.0f * 67.0f / 100.0f))));
}

TEST(SceneRulesTest, DoneChecksTheNameThenTheOperations) {
    // With both missing, the name is reported first. 0 means that the save may go ahead.
    EXPECT_EQ(scenes::saveCheck("", {}), 535);
    EXPECT_EQ(scenes::saveCheck("", {security(1, "Disarm")}), 535);
    EXPECT_EQ(scenes::saveCheck("Evening", {}), 536);
    // The name is not trimmed: a single space counts as one.
    EXPECT_EQ(scenes::saveCheck(" ", {security(1, "Disarm")}), 0);
}

TEST(SceneRulesTest, SaveRequestsCarryTheArrayAsTextWithItsLineFeed) {
    const std::vector<SceneOperation> operations = {security(2, "Arm stay")};
    // Scene id 0 means a new scene, and the request then has no "sceneId" at all; 5012 below adds
    // it. "parameters" is a string holding JSON, so its quotes and its line feed are escaped once
    // more inside the request.
    EXPECT_EQ(scenes::savePayload("Night", operations, 0),
              zwavetest::pythonCompact(R"({"name":"Night","parameters":"[{\"operation\":{\"arm_level\":2,)"
                                       R"(\"arm_level_name\":\"Arm stay\"},\"type\":1}]\n"})"));
    EXPECT_EQ(scenes::savePayload("Night", operations, 5012),
              zwavetest::pythonCompact(R"({"name":"Night","parameters":"[{\"operation\":{\"arm_level\":2,)"
                                       R"(\"arm_level_name\":\"Arm stay\"},\"type\":1}]\n","sceneId":5012})"));
    // The largest 32-bit id must be written as unsigned, not as -1.
    EXPECT_EQ(scenes::scenePayload(4294967295u), "{\"sceneId\":4294967295}\n");
}

// Whether the server's list holds the save whose answer was lost: a record
// bearing every field sent ("parameters" by the JSON it holds) that the
// list did not have so before: a new id, or an id the list had with other
// fields (a server that numbers from the highest id gives a deleted
// record's id again).
TEST(SceneSaveReadBackTest, ASaveIsHeldOnlyByARecordBearingEveryFieldSentThatTheListDidNotHave) {
    // Turns the request sent into the fields a stored record would have: the pairs map a request's
    // name to the record's, here "sceneId" to "scene_id". The comparisons below then look up both
    // sides under the same names.
    const MYJson::Value fields = scenes::sentFields(
        R"({"name":"夜のシーン","parameters":"[{\"operation\":{\"arm_level\":3},\"type\":1}]\n","sceneId":5001})",
        {{"name", "name"}, {"parameters", "parameters"}, {"sceneId", "scene_id"}});
    // Checked first because a failed renaming would make every record look different, and the
    // cases that expect false would pass for the wrong reason.
    ASSERT_EQ(fields["scene_id"].asUInt(), 5001u);
    const char* saved = R"([{"id":8001,"name":"夜のシーン","scene_id":5001,"parameters":"[{\"operation\":{\"arm_level\":3},\"type\":1}]\n"}])";
    struct Case {
        const char* name;
        const char* list;
        const char* before;
        bool held;
    };
    // From "other operations" to "another name" the list before is empty and the record departs
    // from the sent fields in just one of them, so that field alone must turn the answer to false.
    const Case cases[] = {
        {"the new record", R"([{"id":8002,"name":"夜のシーン","scene_id":5001,"parameters":"[{\"operation\":{\"arm_level\":3},\"type\":1}]\n"}])",
         R"([{"id":8001,"name":"Door","scene_id":5001,"parameters":"{}"}])", true},
        {"the operations written otherwise", R"([{"id":8002,"name":"夜のシーン","scene_id":5001,"parameters":"[ { \"type\": 1, \"operation\": {\"arm_level\": 3} } ]"}])",
         "[]", true},
        {"the same record there before", saved, saved, false},
        {"the same record there before, its operations written otherwise", saved,
         R"([{"id":8001,"name":"夜のシーン","scene_id":5001,"parameters":"[ { \"type\": 1, \"operation\": {\"arm_level\": 3} } ]"}])", false},
        {"a deleted record's id given again", saved, R"([{"id":8001,"name":"Old lamp","scene_id":5003,"parameters":"{}"}])",
         true},
        {"an id there before with other operations", saved,
         R"([{"id":8001,"name":"夜のシーン","scene_id":5001,"parameters":"[{\"operation\":{\"arm_level\":2},\"type\":1}]\n"}])", true},
        {"other operations", R"([{"id":8002,"name":"夜のシーン","scene_id":5001,"parameters":"[{\"operation\":{\"arm_level\":2},\"type\":1}]\n"}])",
         "[]", false},
        {"another scene to run", R"([{"id":8002,"name":"夜のシーン","scene_id":5002,"parameters":"[{\"operation\":{\"arm_level\":3},\"type\":1}]\n"}])",
         "[]", false},
        {"a field the record lacks", R"([{"id":8002,"name":"夜のシーン","parameters":"[{\"operation\":{\"arm_level\":3},\"type\":1}]\n"}])",
         "[]", false},
        {"another name", R"([{"id":8002,"name":"Night","scene_id":5001,"parameters":"[{\"operation\":{\"arm_level\":3},\"type\":1}]\n"}])",
         "[]", false},
        {"no list", R"(null)", "[]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MYJson::Value before = QelUtils::getJsonFromString(c.before);
        // "parameters" is compared as JSON on the before side too: the same record with other
        // spacing and key order counts as already there. An id known before counts as new only if
        // its fields differed then, as with "Old lamp" under 8001.
        EXPECT_EQ(scenes::listHoldsNew(QelUtils::getJsonFromString(c.list), fields, before), c.held);
    }
    // A changed record is held by its own fields, whatever else it carries.
    MYJson::Value record = QelUtils::getJsonFromString(cases[0].list)[0];
    // Records carry members that the request never sent; an extra one must not make a save that
    // was stored look lost.
    record["is_activated"] = 1;
    EXPECT_TRUE(scenes::recordHolds(record, fields));
    // A null record lacks every field sent, so it holds nothing.
    EXPECT_FALSE(scenes::recordHolds(MYJson::Value(), fields));
}

} // namespace scene_rules_test
