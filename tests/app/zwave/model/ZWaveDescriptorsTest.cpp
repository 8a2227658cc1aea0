// The scene and trigger value descriptors and the exclusion lists built
// from a catalogue model's texts.
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Counts whole lines equal to this text. A line with anything added before or after it is not
// counted, so the tests rely on the exact wording of the log message.
size_t notObjectLines(const tess::test::LogCapture& log) {
    const auto lines = log.lines();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), "error not is Object"));
}

// A text that is empty, broken, or not an array gives an empty list. Inside an array each element
// keeps its place: "[-1,7.9,\"3\"]" gives 0, 7, 0, since a negative number and a text become 0 and
// a fraction is cut. A number above 32 bits stops at the largest value, so 4294967296 becomes
// 4294967295.
TEST(ZWaveDescriptorsTest, MutexTakesTheIdsOfANonEmptyArray) {
    struct Case {
        const char* text;
        std::vector<uint32_t> ids;
    };
    const Case cases[] = {
        {"[8,100]", {8, 100}}, {"[]", {}},        {"", {}},          {"[8,", {}},
        {"{\"a\":8}", {}},     {"8", {}},         {"[-1,7.9,\"3\"]", {0, 7, 0}},
        {"[4294967295,4294967296]", {4294967295u, 4294967295u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ZWaveData::genMutex(c.text), c.ids);
    }
}

TEST(ZWaveDescriptorsTest, AnItemWithASceneGivesOneSceneDescriptorAndNoTrigger) {
    const std::string text = R"([{"valueName":"Switch","scene":{"instance":1,"classId":37,"index":0,"valueType":0}}])";
    // Must exist before the first call, since the counts below are taken from what it collects.
    tess::test::LogCapture log;
    const auto scenes = ZWaveData::genSceneConfigList(1, "On Off Switch", text);
    ASSERT_EQ(scenes.size(), 1u);
    const ZWaveData::t_ZWaveSceneConfig& s = scenes[0];
    EXPECT_EQ(s.modelId, 1u);
    EXPECT_EQ(s.modelName, "On Off Switch");
    EXPECT_EQ(s.valueName, "Switch");
    // The descriptor carries the whole scene object besides the fields read out of it, so members
    // without a field of their own can still be reached.
    EXPECT_EQ(s.scene, QelUtils::getJsonFromString(R"({"instance":1,"classId":37,"index":0,"valueType":0})"));
    EXPECT_EQ(s.instance, 1);
    EXPECT_EQ(s.classId, 37);
    EXPECT_EQ(s.index, 0);
    EXPECT_EQ(s.valueType, ZWaveData::VALUE_BOOL);
    EXPECT_EQ(notObjectLines(log), 0u);
    // The same text asked for triggers: an item without that member is passed over in silence. The
    // log was not cleared in between, so the count after this call covers both calls.
    EXPECT_TRUE(ZWaveData::genTriggerConfigList(1, "On Off Switch", text).empty());
    EXPECT_EQ(notObjectLines(log), 0u) << "a value for scenes only is no error";
}

// The text holds every mix: an item with both members, items with just one, an item whose members
// have the wrong type, and an element that is no object at all. An item counts for each list
// separately, so "Level" appears in both.
TEST(ZWaveDescriptorsTest, ItemsOfEitherKindAreKeptInOrderAndTheOthersLogged) {
    const std::string text = R"([
        {"valueName":"Level","scene":{"instance":257,"classId":294,"index":511,"valueType":1,"min":0,"max":99},
         "trigger":{"generateValueType":2,"compare":[1,2],"instance":1,"classId":38,"index":0}},
        {"valueName":"Only a trigger","trigger":{"generateValueType":1}},
        {"valueName":"A list","scene":{"instance":1,"classId":64,"index":0,"valueType":4,
                                       "valueList":[{"valueName":"Heat","value":"Heat"}]}},
        {"valueName":"Odd type","scene":{"valueType":7}},
        {"valueName":"Not an object","scene":[1,2],"trigger":"x"},
        5])";
    tess::test::LogCapture log;
    const auto scenes = ZWaveData::genSceneConfigList(4, "Multiple Level Light", text);
    // "Level", "A list" and "Odd type" remain. "Only a trigger" has no scene and is skipped
    // without a log line.
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[0].valueName, "Level");
    // The number is cut and not limited: 257 is 0x101 and leaves 1, 294 is 0x126 and leaves 0x26 =
    // 38, 511 is 0x1FF and leaves 255.
    EXPECT_EQ(scenes[0].instance, 1) << "low 8 bits of 257";
    EXPECT_EQ(scenes[0].classId, 38) << "low 8 bits of 294";
    EXPECT_EQ(scenes[0].index, 255);
    EXPECT_EQ(scenes[0].valueType, ZWaveData::VALUE_UINT);
    EXPECT_EQ(scenes[0].scene["max"].asInt(), 99) << "kept whole";
    EXPECT_EQ(scenes[1].valueType, ZWaveData::VALUE_LIST);
    EXPECT_EQ(scenes[1].scene["valueList"][0]["valueName"].asString(), "Heat");
    // The type number is stored without a range check, so code that switches on valueType can meet
    // values outside the named ones.
    EXPECT_EQ(static_cast<int>(scenes[2].valueType), 7) << "other numbers are kept for equality";
    EXPECT_EQ(notObjectLines(log), 2u) << "the array and the number, not the items without a scene";
    // The trigger pass logs its own lines for the same text, so the count has to start again from
    // zero.
    log.clear();
    const auto triggers = ZWaveData::genTriggerConfigList(4, "Multiple Level Light", text);
    ASSERT_EQ(triggers.size(), 2u);
    EXPECT_EQ(triggers[0].valueName, "Level");
    EXPECT_EQ(triggers[0].modelId, 4u);
    EXPECT_EQ(triggers[0].modelName, "Multiple Level Light");
    EXPECT_EQ(triggers[0].trigger["compare"][1].asInt(), 2);
    EXPECT_EQ(triggers[1].valueName, "Only a trigger");
    // Here the wrong member is the text "x", where the scene pass met the array [1,2]. The bare 5
    // is logged in both passes.
    EXPECT_EQ(notObjectLines(log), 2u) << "the text and the number";
}

// The silence applies to the parameters as a whole: an object, null, or a text that does not parse
// is treated like an empty list. A log line is expected only for a wrong element inside an array,
// as in the test above.
TEST(ZWaveDescriptorsTest, ParametersThatAreNotAnArrayGiveNothingAndLogNothing) {
    tess::test::LogCapture log;
    for (const char* text : {"[]", "", "{\"valueName\":\"x\"}", "[{", "null"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(ZWaveData::genSceneConfigList(1, "m", text).empty());
        EXPECT_TRUE(ZWaveData::genTriggerConfigList(1, "m", text).empty());
    }
    // Checked once after the loop, so it covers both functions on all five texts.
    EXPECT_EQ(notObjectLines(log), 0u);
}

TEST(ZWaveDescriptorsTest, TheCatalogueModelsCarryTheirDescriptors) {
    zwavetest::ScopedModel scoped;
    // The mutex and parameters members arrive as texts that hold JSON themselves, hence the
    // escaped quotes. The model has to parse them a second time to build the lists checked below.
    scoped.deliver(FRAME_CMD_ZWAVE_MODELS, FRAME_CMD_RES, R"({"status":1,"models":[
        {"id":8,"name":"Motion Sensor","mutex":"[7,98]",
         "parameters":"[{\"valueName\":\"Motion\",\"trigger\":{\"generateValueType\":1}},{\"valueName\":\"Armed\",\"trigger\":{\"generateValueType\":3}}]"},
        {"id":1,"name":"On Off Switch","mutex":"[]",
         "parameters":"[{\"valueName\":\"Switch\",\"scene\":{\"instance\":1,\"classId\":37,\"index\":0,\"valueType\":0}}]"}]})");
    ASSERT_EQ(scoped.model.modelList().size(), 2u);
    // Id 8 is the first entry and id 1 the second, so the lookup has to go by id and not by
    // position.
    const ZWaveData::t_ZWaveModel motion = scoped.model.getModelInfoFromModelId(8);
    EXPECT_EQ(motion.mutex, (std::vector<uint32_t>{7, 98}));
    EXPECT_TRUE(motion.sceneConfigs.empty());
    ASSERT_EQ(motion.triggerConfigs.size(), 2u);
    // The model has two triggers, "Motion" and "Armed". This query returns the first one only.
    const ZWaveData::t_ZWaveTriggerConfig first = scoped.model.getTriggerConfigInfo(8);
    EXPECT_EQ(first.valueName, "Motion");
    EXPECT_EQ(first.trigger["generateValueType"].asInt(), 1);
    EXPECT_EQ(scoped.model.getModelInfoFromModelId(1).sceneConfigs.size(), 1u);
    // A model without triggers, and one the catalogue does not hold.
    for (uint32_t id : {1u, 42u}) {
        const ZWaveData::t_ZWaveTriggerConfig none = scoped.model.getTriggerConfigInfo(id);
        EXPECT_EQ(none.modelId, 0u);
        EXPECT_TRUE(none.valueName.empty());
        EXPECT_TRUE(none.trigger.isNull());
    }
}

} // namespace
