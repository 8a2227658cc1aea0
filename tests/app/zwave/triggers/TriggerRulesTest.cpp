// The trigger rules without widgets: the condition each row kind writes
// (byte for byte against python3), the descriptor a stored condition is
// shown by, the slider row's text, the temperature steps, the compare
// codes, the order of "Done"'s checks, and the trigger record with its key
// order.
#include "app/common/QelUtils.h"
#include "app/zwave/triggers/TriggerRules.h"
#include "tests/app/zwave/ZWaveTestSupport.h"

#include <gtest/gtest.h>

namespace trigger_rules_test {

MYJson::Value json(const char* text) { return QelUtils::getJsonFromString(text); }

// Each case runs one writer on a new condition and compares the whole text, so an extra, missing
// or retyped member fails it. From a list of compare codes the first is written: [3,4] gives 3.
TEST(TriggerRulesTest, EachRowKindWritesItsCondition) {
    struct Case {
        const char* what;
        const char* trigger;
        // writeFresh() takes the live value as a third argument, so its cases wrap it in a lambda
        // that fixes the value at 42 or -7; the negative one is stored as 0.
        std::function<void(MYJson::Value&, const MYJson::Value&)> write;
        // A Python literal, hence True and None. Its keys stand in alphabetical order because that
        // is how getFastString() writes them, whatever their order in the trigger.
        const char* python;
    } cases[] = {
        {"fixed, text value, code array", R"({"instance":1,"classId":113,"index":9,"value":"Opened","compareValueType":[3,4]})",
         triggers::writeFixed,
         R"({"deviceId":7007,"modelId":7,"trigger":[{"classId":113,"compare":3,"index":9,"instance":1,"value":"Opened"}]})"},
        {"fixed, boolean value", R"({"instance":1,"classId":48,"index":0,"value":true,"compareValueType":1})",
         triggers::writeFixed,
         R"({"deviceId":7007,"modelId":7,"trigger":[{"classId":48,"compare":1,"index":0,"instance":1,"value":True}]})"},
        {"fixed, real value: none written", R"({"instance":1,"classId":48,"index":0,"value":2.5,"compareValueType":4})",
         triggers::writeFixed,
         R"({"deviceId":7007,"modelId":7,"trigger":[{"classId":48,"compare":4,"index":0,"instance":1}]})"},
        {"list, two tests", R"({"append":[{"value":true,"classId":48},{"value":1}],"valueName":"Open"})",
         triggers::writeListChoice, R"({"deviceId":7007,"modelId":7,"trigger":[{"classId":48,"value":True},{"value":1}]})"},
        {"list, no append: null", R"({"valueName":"None"})", triggers::writeListChoice,
         R"({"deviceId":7007,"modelId":7,"trigger":None})"},
        {"threshold, live value", R"({"instance":1,"classId":38,"index":0,"compareValueType":[3,4],"min":0,"max":99})",
         [](MYJson::Value& condition, const MYJson::Value& trigger) { triggers::writeFresh(condition, trigger, 42); },
         R"({"deviceId":7007,"modelId":7,"trigger":[{"classId":38,"compare":3,"index":0,"instance":1,"value":42}]})"},
        {"threshold, no or negative live value", R"({"instance":1,"classId":49,"index":1,"compareValueType":4})",
         [](MYJson::Value& condition, const MYJson::Value& trigger) { triggers::writeFresh(condition, trigger, -7); },
         R"({"deviceId":7007,"modelId":7,"trigger":[{"classId":49,"compare":4,"index":1,"instance":1,"value":0}]})"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that no test written by the case before can remain.
        MYJson::Value condition = triggers::freshCondition(7007, 7);
        c.write(condition, json(c.trigger));
        EXPECT_EQ(QelUtils::getFastString(condition), zwavetest::pythonCompact(c.python)) << c.what;
    }
}

// The new tests take the place of the old ones; nothing is appended, so two earlier tests become
// one. An empty "append" leaves an empty array, unlike a missing one, which writes null.
TEST(TriggerRulesTest, AListChoiceReplacesTheTestsOfAnEarlierChoice) {
    MYJson::Value condition = json(R"({"deviceId":1,"modelId":2,"trigger":[{"value":false},{"value":3}]})");
    triggers::writeListChoice(condition, json(R"({"append":[{"value":true}]})"));
    EXPECT_EQ(QelUtils::getFastString(condition), "{\"deviceId\":1,\"modelId\":2,\"trigger\":[{\"value\":true}]}\n");
    triggers::writeListChoice(condition, json(R"({"append":[]})"));
    EXPECT_EQ(QelUtils::getFastString(condition), "{\"deviceId\":1,\"modelId\":2,\"trigger\":[]}\n");
}

// Indexing a writable JSON value by a missing key creates that key, as the model built in the last
// test relies on. The text before and after shows that these readers do not do so, even when one's
// null result is passed to the next.
TEST(TriggerRulesTest, ReadingAConditionAddsNothingToIt) {
    const MYJson::Value condition = json(R"({"deviceId":5})");
    const std::string before = QelUtils::getFastString(condition);
    EXPECT_TRUE(triggers::member(condition, "modelId").isNull());
    EXPECT_TRUE(triggers::firstTest(condition).isNull());
    EXPECT_TRUE(triggers::member(triggers::firstTest(condition), "value").isNull());
    EXPECT_FALSE(triggers::hasValueTest(condition));
    EXPECT_EQ(QelUtils::getFastString(condition), before);
}

// The row as built shows the percent of the stored threshold, whether the
// slider stores integers or reals.
TEST(TriggerRulesTest, TheSliderRowShowsThePercentOfTheStoredThreshold) {
    struct Case {
        double stored;
        // Thresholds outside the range count as its nearer end: 120 gives 100% and -5 gives 0%.
        // When both limits are equal there is no width to divide by, and the row shows 0%.
        float min, max;
        const char* shown;
    } cases[] = {
        {20, 5, 35, "50%"},     // a real set-point, not "20.000000(50%)"
        {21.5, 5, 35, "55%"},   {15, -20, 50, "50%"}, {-30, -20, 50, "0%"},
        {50, 0, 99, "50%"},     // the tie-break: not 51 %
        {68, 0, 99, "69%"},     {99, 0, 99, "100%"},  {120, 0, 99, "100%"}, {-5, 0, 99, "0%"},
        {7, 7, 7, "0%"},        // one value only
    };
    for (const Case& c : cases) {
        // The share of the range is brought to a whole percent: 21.5 in 5..35 is 16.5 / 30 = 55%.
        // In 0..99, 50 and 51 percent are 49.5 and 50.49, which both round to 50, and the lower
        // percent is shown.
        EXPECT_EQ(triggers::sliderRowText(MYJson::Value(c.stored), c.min, c.max), c.shown)
            << c.stored << " in " << c.min << ".." << c.max;
    }
    EXPECT_EQ(triggers::sliderRowText(MYJson::Value(45), 0, 99), "45%") << "a stored integer";
    EXPECT_EQ(triggers::sliderRowText(MYJson::Value(), 0, 99), "0%") << "none stored";
}

TEST(TriggerRulesTest, TheTemperatureStepsStayInTheRange) {
    struct Case {
        double stored;
        // The stored value is cut to a whole degree and brought into the range before the step:
        // 21.7 counts as 21 and steps to 22 or 20, and 35 counts as 30, so one down is 29. At a
        // limit the step outward changes nothing.
        int shown, plus, minus;
    } cases[] = {
        {30, 30, 30, 29}, {10, 10, 11, 10}, {21.7, 21, 22, 20}, {35, 30, 30, 29}, {-3, 10, 11, 10}, {0, 10, 11, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(triggers::temperatureShown(c.stored, 10, 30), c.shown) << c.stored;
        EXPECT_EQ(triggers::temperatureStep(c.stored, 10, 30, 1), c.plus) << c.stored;
        EXPECT_EQ(triggers::temperatureStep(c.stored, 10, 30, -1), c.minus) << c.stored;
    }
    // Limits are cut toward zero where they are assigned.
    EXPECT_EQ(triggers::temperatureShown(40, 5.5f, 30.9f), 30);
    EXPECT_EQ(triggers::temperatureStep(40, 5.5f, 30.9f, 1), 30) << "31 > 30.9: back to max cut";
    EXPECT_EQ(triggers::temperatureStep("hot", 10, 30, 1), 11) << "text reads as 0, brought to min";
}

TEST(TriggerRulesTest, CompareCodesAndTheirLines) {
    struct Case {
        const char* compare;
        std::vector<uint32_t> codes;
        uint32_t first;
        // Two codes share a line and an odd one takes a line of its own: five codes need 3 lines,
        // none needs 0.
        int lines;
    } cases[] = {
        {"4", {4}, 4, 1}, {"[3,4]", {3, 4}, 3, 1}, {"[1,2,3]", {1, 2, 3}, 1, 2}, {"[4,7,3,4,1]", {4, 7, 3, 4, 1}, 4, 3},
        {"[]", {}, 0, 0},
    };
    for (const Case& c : cases) {
        const MYJson::Value compare = json(c.compare);
        // A single number is read as a list of one. Order and duplicates are kept, so [4,7,3,4,1]
        // still has five codes; an empty list gives 0 as its first code.
        EXPECT_EQ(triggers::compareCodes(compare), c.codes) << c.compare;
        EXPECT_EQ(triggers::firstCompare(compare), c.first) << c.compare;
        EXPECT_EQ(triggers::compareLines(compare), c.lines) << c.compare;
    }
    EXPECT_EQ(triggers::compareName(3), "Less than");
    EXPECT_EQ(triggers::compareName(4), "Greater than");
    EXPECT_EQ(triggers::compareName(1), "");
}

// The first check that fails decides: name (552), value test (553), scene (554), then whether the
// scene is listed (555). The third case lacks condition, scene and listing and still answers 553;
// 0 means that saving may go on. A name of blanks counts as a name.
TEST(TriggerRulesTest, DoneChecksInTheirOrder) {
    const MYJson::Value tested = json(R"({"deviceId":1,"modelId":1,"trigger":[{"value":true}]})");
    struct Case {
        const char* name;
        MYJson::Value condition;
        uint32_t sceneId;
        bool listed;
        int refused;
    } cases[] = {
        {"", MYJson::Value(), 0, false, 552},
        {"", tested, 5, true, 552},
        {"T", MYJson::Value(), 0, false, 553},
        {"T", json(R"({"deviceId":1,"modelId":4})"), 5, true, 553},           // a kind 3 or 4 pick: no value test
        {"T", json(R"({"deviceId":1,"modelId":4,"trigger":null})"), 5, true, 553}, // a list entry without tests
        {"T", json(R"({})"), 5, true, 553},
        {"T", tested, 0, false, 554},
        {"T", tested, 5, false, 555},
        {"  ", tested, 5, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(triggers::saveCheck(c.name, c.condition, c.sceneId, c.listed), c.refused)
            << "'" << c.name << "' " << QelUtils::getFastString(c.condition);
    }
}

TEST(TriggerRulesTest, TheTriggerRecordKeepsItsKeyOrderAndTypes) {
    const MYJson::Value condition = json(R"({"deviceId":7002,"modelId":2,"trigger":[{"classId":38,"compare":3,"index":0,"instance":1,"value":40}]})");
    // The condition travels as JSON text inside the record, not as a nested object, so its quotes
    // are escaped and the newline that getFastString() adds belongs to the string.
    const char* parameters =
        R"("{\"deviceId\":7002,\"modelId\":2,\"trigger\":[{\"classId\":38,\"compare\":3,\"index\":0,\"instance\":1,\"value\":40}]}\n")";
    EXPECT_EQ(triggers::savePayload("Dim", true, 5001, condition, 0),
              zwavetest::pythonCompact(std::string(R"({"isActivated":True,"name":"Dim","objectId":7002,"parameters":)") +
                                       parameters + R"(,"sceneId":5001,"type":2})"));
    // A trigger id other than 0 marks an edit and adds "triggerId"; with 0, as above, the key is
    // left out altogether.
    const std::string edit = triggers::savePayload("Dim", false, 5001, condition, 9);
    EXPECT_EQ(edit, zwavetest::pythonCompact(std::string(R"({"isActivated":False,"name":"Dim","objectId":7002,"parameters":)") +
                                             parameters + R"(,"sceneId":5001,"triggerId":9,"type":2})"));
    EXPECT_LT(edit.find("\"sceneId\""), edit.find("\"triggerId\""));
    EXPECT_LT(edit.find("\"triggerId\""), edit.find("\"type\""));
    // "objectId" is the condition's "deviceId" with its JSON type, or null.
    EXPECT_NE(triggers::savePayload("x", true, 1, json(R"({"deviceId":"7002"})"), 0).find("\"objectId\":\"7002\""),
              std::string::npos);
    // A condition without a device still writes the key, with null, rather than dropping it.
    EXPECT_NE(triggers::savePayload("x", true, 1, json(R"({})"), 0).find("\"objectId\":null"), std::string::npos);
}

// Model 6 offers three trigger values at 1/67/1, 1/49/1 and 1/49/2.
TEST(TriggerRulesTest, AStoredConditionIsShownByTheValueAtItsAddress) {
    zwavetest::ScopedModel scoped;
    MYJson::Value parameters(MYJson::arrayValue);
    // The second and third values share class 49 and differ only in index, so a lookup that
    // stopped at the class would answer "value 2" where "value 3" is expected.
    for (int index : {1, 2, 3}) {
        MYJson::Value item(MYJson::objectValue);
        item["valueName"] = "value " + std::to_string(index);
        item["trigger"]["instance"] = 1;
        item["trigger"]["classId"] = index == 1 ? 67 : 49;
        item["trigger"]["index"] = index == 3 ? 2 : 1;
        item["trigger"]["generateValueType"] = 2;
        parameters.append(item);
    }
    MYJson::Value models(MYJson::arrayValue);
    models.append(MYJson::Value(MYJson::objectValue));
    models[0u]["id"] = 6;
    models[0u]["name"] = "Thermostat";
    models[0u]["mutex"] = "[]";
    // The model list carries "parameters" and "mutex" as JSON text, so the array is written out to
    // a string first.
    models[0u]["parameters"] = QelUtils::getFastString(parameters);
    scoped.model.initModelList(models);
    EXPECT_EQ(triggers::conditionConfig(scoped.model, json(R"({"modelId":6,"trigger":[{"instance":1,"classId":49,"index":2}]})")).valueName,
              "value 3");
    EXPECT_EQ(triggers::conditionConfig(scoped.model, json(R"({"modelId":6,"trigger":[{"value":true}]})")).valueName,
              "value 1")
        << "no address: the model's first";
    // For a model that is not in the list the result is a descriptor with model id 0, which a
    // caller can tell from a real one.
    EXPECT_EQ(triggers::conditionConfig(scoped.model, json(R"({"modelId":8})")).modelId, 0u);
}

} // namespace trigger_rules_test
