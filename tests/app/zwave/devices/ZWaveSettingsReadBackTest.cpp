// How the device settings screens tell, from the device record the server
// gives back (150 {"deviceId"}), whether a save whose answer was lost was
// made: the settings form's name and configuration, and a configuration
// parameter's value.
#include "app/common/QelUtils.h"
#include "app/zwave/devices/ZWaveSettingsCommon.h"

#include <gtest/gtest.h>

namespace zwave_settings_read_back_test {

using zwave::settings::holdsParameter;
using zwave::settings::holdsSettings;

MYJson::Value record(const std::string& name, const std::string& customConfig, const std::string& parameters) {
    MYJson::Value device(MYJson::objectValue);
    device["id"] = 7001;
    device["name"] = name;
    device["custom_config"] = customConfig;
    device["parameters"] = parameters;
    return device;
}

TEST(ZWaveSettingsReadBackTest, TheFormsSaveIsHeldByTheNameAndTheThreeKeysItSets) {
    const MYJson::Value sent =
        QelUtils::getJsonFromString(R"({"icon":1,"models":[1,100],"sensor_type":2,"room":"hall"})");
    struct Case {
        const char* name;
        const char* storedName;
        const char* storedConfig;
        bool held;
    };
    const Case cases[] = {
        {"as sent", "夜の照明", R"({"icon":1,"models":[1,100],"room":"hall","sensor_type":2})", true},
        {"other keys changed beside", "夜の照明", R"({"icon":1,"models":[1,100],"sensor_type":2,"room":"den"})", true},
        {"the old name", "Hall switch", R"({"icon":1,"models":[1,100],"sensor_type":2})", false},
        {"the old icon", "夜の照明", R"({"icon":3,"models":[1,100],"sensor_type":2})", false},
        {"the models in another order", "夜の照明", R"({"icon":1,"models":[100,1],"sensor_type":2})", false},
        {"another alarm type", "夜の照明", R"({"icon":1,"models":[1,100],"sensor_type":0})", false},
        {"no configuration", "夜の照明", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(holdsSettings(record(c.storedName, c.storedConfig, "{}"), "夜の照明", sent), c.held);
    }
    EXPECT_FALSE(holdsSettings(MYJson::Value(), "", MYJson::Value())) << "no record: nothing held";
}

TEST(ZWaveSettingsReadBackTest, AParameterIsHeldByItsValueAtInstanceOneOfTheConfigurationClass) {
    const std::string parameters =
        R"({"classes":{"1":{"112":{"3":{"value":"Enable"},"90":{"value":true},"91":{"value":50}},)"
        R"("37":{"0":{"value":"Disable"}}},"2":{"112":{"4":{"value":"Disable"}}}}})";
    const MYJson::Value device = record("Hall switch", "{}", parameters);
    struct Case {
        const char* name;
        int index;
        MYJson::Value value;
        bool held;
    };
    const Case cases[] = {
        {"a label", 3, MYJson::Value("Enable"), true},
        {"another label", 3, MYJson::Value("Disable"), false},
        {"a number typed as text", 91, MYJson::Value("50"), true},
        {"an on/off value sent as text", 90, MYJson::Value("true"), true},
        {"a parameter the device lacks", 4, MYJson::Value("Disable"), false},
        {"another class's index", 0, MYJson::Value("Disable"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(holdsParameter(device, c.index, c.value), c.held);
    }
    EXPECT_FALSE(holdsParameter(MYJson::Value(), 3, MYJson::Value("Enable"))) << "no record: nothing held";
}

} // namespace zwave_settings_read_back_test
