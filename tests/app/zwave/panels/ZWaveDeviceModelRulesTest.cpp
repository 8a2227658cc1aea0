// The device panels' and the device view's rules that build no widget: the
// factory's and the support lists' answers where no panel is made, the
// view's stacking arithmetic, the level panels' percent mirror and tint,
// the thermostat's steps and rounding, the history's pictures, and the
// 152 and 66 payloads against python3's compact, key-sorted json.dumps.
#include "app/common/QelUtils.h"
#include "app/zwave/panels/ZWaveDeviceEventListScene.h"
#include "app/zwave/panels/ZWaveDeviceModel.h"
#include "app/zwave/panels/ZWaveDeviceModelRules.h"
#include "app/zwave/tiles/ZWaveTileRules.h"

#include "tests/app/zwave/ZWaveTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

// Named, not anonymous: the test files of a program are built together.
namespace device_model_rules_test {

// Checks the panels' rules as plain functions, mostly with tables of input and expected result,
// without opening a window. The first two tests fill a scoped model through a login or catalogue
// reply, because the panel factory and the support lists read the shared model; the reply has to
// be delivered before they are asked. The remaining tests pass everything in as arguments. In this
// first test the answer is null for two separate reasons: first the model holds no device at all,
// then it holds the device but the ids have no panel.
TEST(ZWaveDeviceModelRulesTest, NoPanelForADeviceTheModelDoesNotHoldOrAnIdWithoutOne) {
    zwavetest::ScopedModel scoped;
    for (unsigned int model : {1u, 3u, 9u, 98u, 99u, 100u}) {
        EXPECT_EQ(ZWaveDeviceModel::getZWaveDeviceModel(model, 7001), nullptr) << model;
    }
    EXPECT_TRUE(ZWaveDeviceModel::getZWaveDeviceModelVector(7001).empty());

    MYJson::Value config(MYJson::objectValue);
    config["icon"] = 1;
    for (int id : {0, 10, 50, 97, 101, 255}) {
        // Appending to a key that is not there yet turns it into an array. Each of these ids is
        // one the factory has no panel for.
        config["models"].append(id);
    }
    MYJson::Value device = zwavetest::deviceObject(7001, 2);
    // The configuration travels as JSON text inside the record, not as a nested object, so it is
    // written out first.
    device["custom_config"] = QelUtils::getFastString(config);
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["zwaveDeviceList"].append(device);
    scoped.deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, reply);
    // Without this check the null answers below could just as well come from a missing device.
    ASSERT_TRUE(scoped.model.getIsDevice(7001));
    for (unsigned int model : {0u, 10u, 97u, 101u, 1000u}) {
        EXPECT_EQ(ZWaveDeviceModel::getZWaveDeviceModel(model, 7001), nullptr) << model;
    }
    EXPECT_TRUE(ZWaveDeviceModel::getZWaveDeviceModelVector(7001).empty()) << "ids without a panel are left out";
}

// The device id and the class list passed in do not filter anything: the lists are the catalogue
// as it was received. An empty catalogue therefore gives an empty list, whatever the arguments.
TEST(ZWaveDeviceModelRulesTest, EveryCatalogueModelIsOfferedInCatalogueOrderForAnyDevice) {
    zwavetest::ScopedModel scoped;
    EXPECT_TRUE(ZWaveDeviceModel::getSupportModelList(7001).empty()) << "an empty catalogue";
    EXPECT_TRUE(ZWaveDeviceModel::getAdditionalSupportModelList(7001, {16}).empty());
    scoped.deliver(FRAME_CMD_ZWAVE_MODELS, FRAME_CMD_RES,
                   R"({"status":1,"models":[{"id":8,"name":"Motion Sensor"},{"id":100,"name":"Battery"},)"
                   R"({"id":1,"name":"On Off Switch"},{"id":8,"name":"Again"}]})");
    // The order of the reply is kept, not sorted, and id 8, sent twice, is listed twice.
    const std::vector<unsigned int> catalogue{8, 100, 1, 8};
    EXPECT_EQ(ZWaveDeviceModel::getSupportModelList(7001), catalogue) << "a device the model does not hold";
    EXPECT_EQ(ZWaveDeviceModel::getSupportModelList(0), catalogue);
    EXPECT_EQ(ZWaveDeviceModel::getAdditionalSupportModelList(7001, {}), catalogue);
    EXPECT_EQ(ZWaveDeviceModel::getAdditionalSupportModelList(7, {7, 32, 33, 161}), catalogue);
    // Model 12345 is not in the catalogue and the value is null, yet the answer is true: this test
    // does not look at its arguments.
    EXPECT_TRUE(ZWaveDeviceModel::isSupportModel(12345, MYJson::Value()));
    EXPECT_TRUE(ZWaveDeviceModel::isAdditionalSupportModel(0, {}));
}

// Total is the sum of the heights plus 100 for the frame, 50 at each end. The spacer is half of
// what the list has left over and never below 0. Each y is a panel's lower edge measured from the
// bottom, so the last panel stands at 50. For 200, 200 and 50 in a list of 700: total 550, spacer
// (700 - 550) / 2 = 75, y 300, 100 and 50. No panels give a total of 0, without the frame.
TEST(ZWaveDeviceModelRulesTest, PanelsStackFromTheTopInsideTheirFrameAndAreCentredWhileShorter) {
    struct Case {
        const char* what;
        std::vector<float> heights;
        float list;
        float total, spacer;
        std::vector<float> y;
    };
    const Case cases[] = {
        {"three panels in a taller list", {200, 200, 50}, 700, 550, 75, {300, 100, 50}},
        {"one battery line", {50}, 620, 150, 235, {50}},
        {"exactly the list's height: no spacer", {200, 200, 200}, 700, 700, 0, {450, 250, 50}},
        {"taller than the list: it scrolls", {250, 200, 200, 200}, 620, 950, 0, {650, 450, 250, 50}},
        {"no panel, no frame", {}, 620, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zwave::PanelStack stack = zwave::stackPanels(c.heights, c.list);
        EXPECT_FLOAT_EQ(stack.total, c.total);
        EXPECT_FLOAT_EQ(stack.spacer, c.spacer);
        // Compared exactly, which holds because these whole numbers have an exact float form.
        EXPECT_EQ(stack.y, c.y);
    }
}

// Percent is 99 minus the level, with the level first held to 0 through 99. Level 40 gives percent
// 59 and blue 59 * 255 / 99 = 151.97, cut to 151. Level 255 counts as 99 and -3 as 0, so neither
// leaves the slider's range or wraps the colour byte.
TEST(ZWaveDeviceModelRulesTest, LevelsMirrorTheSliderAndTintTheBulb) {
    struct Case {
        int level;
        int percent;
        uint8_t blue;
    };
    // b = (99 - level) * 255 / 99, cut toward zero.
    const Case cases[] = {{0, 99, 255}, {1, 98, 252}, {40, 59, 151}, {50, 49, 126}, {98, 1, 2}, {99, 0, 0},
                          {100, 0, 0},  {255, 0, 0}, {-3, 99, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(zwave::levelPercent(c.level), c.percent);
        const tess::Color3B tint = zwave::levelTint(c.level);
        EXPECT_EQ(tint.r, 255);
        EXPECT_EQ(tint.g, 255);
        EXPECT_EQ(tint.b, c.blue);
    }
    // Going from percent to level and back must lose nothing, or a slider would jump when the
    // hub's push returns the level it has just sent.
    for (int percent = 0; percent <= 99; ++percent) {
        EXPECT_EQ(zwave::levelPercent(zwave::percentLevel(percent)), percent);
    }
    // 120 is held to 99 first, which is level 0.
    EXPECT_EQ(zwave::percentLevel(120), 0);
}

// A range is looked for among the model's scene configurations first, then among its triggers, and
// has to match in instance, class and index. Where none matches, heating gets 35 to 90 and cooling
// 35 to 112.
TEST(ZWaveDeviceModelRulesTest, ASetPointsRangeIsTheModelsWhereTheCatalogueGivesOne) {
    ZWaveData::t_ZWaveModel model;
    model.id = 6;
    ZWaveData::t_ZWaveSceneConfig point;
    point.scene = QelUtils::getJsonFromString(
        R"({"classId":67,"index":1,"instance":1,"max":35,"min":5,"valueType":2})");
    ZWaveData::t_ZWaveSceneConfig mode;
    mode.scene = QelUtils::getJsonFromString(R"({"classId":64,"index":0,"instance":1,"valueType":4})");
    // The mode entry has no min or max and stands first, so the search has to go past it to reach
    // the set-point.
    model.sceneConfigs = {mode, point};
    ZWaveData::t_ZWaveTriggerConfig temperature;
    // Shares instance 1 and index 1 with the heating set-point but not the class, so its -20 to 50
    // must not be taken for it.
    temperature.trigger = QelUtils::getJsonFromString(R"({"classId":49,"index":1,"instance":1,"max":50,"min":-20})");
    ZWaveData::t_ZWaveTriggerConfig cooling;
    cooling.trigger = QelUtils::getJsonFromString(R"({"classId":67,"index":2,"instance":1,"max":30,"min":10})");
    model.triggerConfigs = {temperature, cooling};
    struct Case {
        zwave::ValueAddress address;
        bool cool;
        float low, high;
    };
    const Case cases[] = {
        {{1, 67, 1}, false, 5, 35},  // the scene's range
        {{1, 67, 2}, true, 10, 30},  // a trigger's, where no scene has one
        {{2, 67, 1}, false, 35, 90}, // another instance: none given
        {{1, 67, 3}, true, 35, 112},
    };
    for (const Case& c : cases) {
        const zwave::SetPointRange range = zwave::setPointRange(model, c.address, c.cool);
        EXPECT_FLOAT_EQ(range.low, c.low) << int(c.address.instance) << "/" << int(c.address.index);
        EXPECT_FLOAT_EQ(range.high, c.high) << int(c.address.instance) << "/" << int(c.address.index);
    }
    // A model without any configuration falls back to the same heating range.
    const zwave::SetPointRange none = zwave::setPointRange(ZWaveData::t_ZWaveModel{}, {1, 67, 1}, false);
    EXPECT_FLOAT_EQ(none.low, 35);
    EXPECT_FLOAT_EQ(none.high, 90);
}

// Plus gives the smaller of value + 1 and the high end, minus the larger of value - 1 and the low
// end. Only the end in the direction of the press counts: 95 minus in 35-90 gives 94, still above
// the range, while 95 plus comes straight to 90.
TEST(ZWaveDeviceModelRulesTest, ASetPointMovesByOneAndAPressNeverLeavesItBeyondTheEndItMovesTowards) {
    const zwave::SetPointRange heat{35, 90};
    const zwave::SetPointRange cool{35, 112};
    const zwave::SetPointRange celsius{5, 35}; // a model's own range
    struct Case {
        float value;
        bool plus;
        zwave::SetPointRange range;
        float next;
    };
    const Case cases[] = {
        {70.5f, true, heat, 71.5f}, {70, false, heat, 69},
        {90, true, heat, 90},       {89.5f, true, heat, 90},    // stops at the heating limit
        {35, false, heat, 35},      {35.5f, false, cool, 35},   // and at the low one
        {90, true, cool, 91},       {112, true, cool, 112},     // cooling goes to 112
        // Beyond an end: the press towards it brings the set-point to it at
        // once, the press away moves it by one.
        {95, true, heat, 90},       {95, false, heat, 94},
        {20, false, heat, 35},      {20, true, heat, 21},
        {113, false, cool, 112},    {113, true, cool, 112},     {20, false, cool, 35},
        {20, true, celsius, 21},    {35, true, celsius, 35},    // the model's range holds
        {5, false, celsius, 5},     {5.5f, false, celsius, 5},
        {40, true, celsius, 35},    {40, false, celsius, 39},   {2, false, celsius, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << (c.plus ? " plus" : " minus") << " in " << c.range.low
                                          << "-" << c.range.high);
        EXPECT_FLOAT_EQ(zwave::setPointStep(c.value, c.plus, c.range), c.next);
        // Its button is dimmed exactly where a press leaves the value.
        EXPECT_EQ(zwave::setPointCanStep(c.value, c.plus, c.range), c.next != c.value);
    }
    // The mode's word is compared exactly, so another case or a trailing space counts as not
    // cooling.
    EXPECT_TRUE(zwave::showsCooling("Cool"));
    for (const char* other : {"cool", "Cool ", "COOL", "", "Heat", "Auto"}) {
        EXPECT_FALSE(zwave::showsCooling(other)) << other;
    }
}

// The thermostat's two rules: a temperature the hub pushes is rounded to
// the nearest whole number, halves away from zero; every number is shown
// cut toward zero. So a value read from the device record shows its whole
// part, and the same value pushed shows rounded.
TEST(ZWaveDeviceModelRulesTest, APushedTemperatureIsRoundedAndEveryNumberShownCut) {
    struct Case {
        float value;
        const char* fromRecord;
        const char* pushed;
    };
    // The two bytes after each number are the degree sign in UTF-8. -0.5 cut gives 0, shown
    // without a minus, while pushed it rounds to -1. A value that is not a number shows as 0 both
    // ways; it needs its own handling, since C++ leaves its conversion to an integer undefined.
    const Case cases[] = {
        {21.7f, "21\xC2\xB0", "22\xC2\xB0"},  {21.5f, "21\xC2\xB0", "22\xC2\xB0"},
        {21.4f, "21\xC2\xB0", "21\xC2\xB0"},  {-0.5f, "0\xC2\xB0", "-1\xC2\xB0"},
        {-3.5f, "-3\xC2\xB0", "-4\xC2\xB0"},  {-3.4f, "-3\xC2\xB0", "-3\xC2\xB0"},
        {5.0f, "5\xC2\xB0", "5\xC2\xB0"},     {0.49f, "0\xC2\xB0", "0\xC2\xB0"},
        {71.9f, "71\xC2\xB0", "72\xC2\xB0"},  {std::numeric_limits<float>::quiet_NaN(), "0\xC2\xB0", "0\xC2\xB0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(zwave::thermostatText(c.value), c.fromRecord);
        // The rounding happens when the push is taken in, and the same cutting text follows: 71.9
        // becomes 72 and then shows as 72, where the record's 71.9 shows as 71.
        EXPECT_EQ(zwave::thermostatText(zwave::pushedTemperature(c.value)), c.pushed);
    }
}

// The picture depends on the type and on words found inside the name, so the order of the tests
// matters: "unlocked" contains "lock" and "disarm" contains "arm", and the longer word has to win.
TEST(ZWaveDeviceModelRulesTest, EachEventShowsThePictureOfItsKindAndOnlyCameraEventsPlay) {
    struct Case {
        const char* type;
        const char* name;
        const char* extra;
        const char* icon;
        bool video;
    };
    // Recordings are recognised by words in the extra text, not by parsing it: an empty files list
    // still counts. They make an event playable for motion, sound and zwave, while arm and alarm
    // rows stay without video even with files. A zwave name with no known word gets the unknown
    // picture, as "tamper restore" does, although "motion restore" has one.
    const Case cases[] = {
        {"arm", "System arm stay", "{\"files\":[1]}", "events-arm-stay-icon.png", false},
        {"alarm", "arm away by Ann", "", "events-arm-away-icon.png", false},
        {"arm", "disarm", "", "events-arm-disarm-icon.png", false},
        {"arm", "System armed", "", "events-arm-icon.png", false},
        {"alarm", "Intruder", "files", "events-alarm-video-icon.png", false},
        {"motion", "Motion", "{\"files\":[]}", "events-motion-icon.png", true},
        {"sound", "Sound", "MobileCameraRecording", "events-sound-icon.png", true},
        {"camera offline", "x", "", "events-alarm-video-icon.png", false},
        {"camera online", "x", "", "events-alarm-video-icon.png", false},
        {"zwave", "Back door is open", "", "events-zwave-open-icon.png", false},
        {"zwave", "Back door closed", "", "events-zwave-close-icon.png", false},
        {"zwave", "motion detected", "", "events-zwave-motion-icon.png", false},
        {"zwave", "motion restore", "", "events-zwave-stop-icon.png", false},
        {"zwave", "Front door unlocked by code", "", "events-zwave-unlock-icon.png", false},
        {"zwave", "Front door locked", "", "events-zwave-lock-icon.png", false},
        {"zwave", "Hall switch is on", "{\"files\":[1]}", "events-zwave-on-icon.png", true},
        {"zwave", "Hall switch is off", "", "events-zwave-off-icon.png", false},
        {"zwave", "tamper restore", "", "events-zwave-unknow-icon.png", false},
        {"zwave", "Something else", "", "events-zwave-unknow-icon.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " / " + c.name);
        const zwave::DeviceEventKind kind = zwave::deviceEventKind(c.type, c.name, c.extra);
        EXPECT_EQ(kind.icon, c.icon);
        EXPECT_EQ(kind.hasVideo, c.video);
    }
}

TEST(ZWaveDeviceModelRulesTest, RequestPayloadsAreCompactSortedJson) {
    // The python text lists its keys in another order than the sorted one, so the comparison also
    // proves the sorting.
    struct SetCase {
        zwave::ValueAddress address;
        MYJson::Value value;
        const char* python;
    };
    // One value of each kind: it must go out as a JSON boolean, number or string and not be turned
    // into another kind.
    const SetCase sets[] = {
        {{1, 37, 0}, MYJson::Value(true),
         "{'deviceId':7001,'nodeId':2,'instance':1,'classId':37,'index':0,'value':True}"},
        {{1, 32, 0}, MYJson::Value(255), "{'deviceId':7001,'nodeId':2,'instance':1,'classId':32,'index':0,'value':255}"},
        {{1, 64, 0}, MYJson::Value("Cool"),
         "{'deviceId':7001,'nodeId':2,'instance':1,'classId':64,'index':0,'value':'Cool'}"},
    };
    for (const SetCase& c : sets) {
        EXPECT_EQ(zwave::setValueRequest(7001, 2, c.address, c.value), zwavetest::pythonCompact(c.python));
    }
    // Event id 0 means the start of the day and leaves eventId and compare out of the payload;
    // another id adds both. The device id 4294967295 below is the largest a 32-bit unsigned number
    // holds and must not come out negative.
    EXPECT_EQ(ZWaveDeviceEventListScene::dayRequest("2026-03-04", 7008, 0),
              zwavetest::pythonCompact("{'date':'2026-03-04','zwaveDeviceId':7008,'dir':False,'limit':60}"));
    // The paging request carries the id whole, past 32 bits.
    EXPECT_EQ(ZWaveDeviceEventListScene::dayRequest("2027-01-01", 4294967295u, 5000000001LL),
              zwavetest::pythonCompact("{'date':'2027-01-01','zwaveDeviceId':4294967295,'dir':False,'limit':60,"
                                       "'eventId':5000000001,'compare':True}"));
}

} // namespace device_model_rules_test
