// The tiles' rules apart from any widget: the tile of each icon id, the
// value conversions, the value-change push filter and the value request.
#include "app/zwave/tiles/ZWaveTileRules.h"

#include "app/common/QelUtils.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "tests/app/zwave/ZWaveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

// Named, not anonymous: the test files of a program are built together.
namespace tile_rules_test {

using zwave::TileKind;
using zwave::ValueAddress;

// Lets the cases below be written as JSON text, so each value reaches the rules with the type the
// parser gives it: 1 is a number, while "1" in quotes stays a string.
MYJson::Value json(const std::string& text) {
    return QelUtils::getJsonFromString(text);
}

TEST(ZWaveTileRulesTest, EachIconIdGetsItsTile) {
    // 0 and 9 sit just outside the known ids 1 to 8. The id is compared at full width: 257 is
    // 0x101, whose low byte 1 would otherwise give the switch tile.
    const std::pair<uint32_t, TileKind> cases[] = {
        {1, TileKind::Switch},           {2, TileKind::Dimmer},          {3, TileKind::Light},
        {4, TileKind::Dimmer},           {5, TileKind::LockAll},         {6, TileKind::Thermostat},
        {7, TileKind::ContactSensorAll}, {8, TileKind::MotionSensorAll}, {0, TileKind::Unknown},
        {9, TileKind::Unknown},          {97, TileKind::Unknown},        {98, TileKind::Unknown},
        {99, TileKind::Unknown},         {100, TileKind::Unknown},       {0xFFFFFFFFu, TileKind::Unknown},
        {257, TileKind::Unknown}, // not read as its low byte
    };
    for (const auto& [icon, kind] : cases) {
        EXPECT_EQ(zwave::tileKindForIcon(icon), kind) << icon;
    }
}

TEST(ZWaveTileRulesTest, BooleanReadingIsTrueOnlyForTrueAndNonZeroNumbers) {
    // Text, arrays and objects read as false whatever they hold, so the string "true" does not
    // switch a tile on. 0.5 reads as true, which shows that a fraction is not cut to an integer
    // before the test for zero.
    const std::pair<const char*, bool> cases[] = {
        {"true", true},   {"1", true},     {"255", true},   {"-1", true},      {"0.5", true},
        {"false", false}, {"0", false},    {"0.0", false},  {"null", false},   {"\"1\"", false},
        {"\"true\"", false}, {"[1]", false}, {"{\"a\":1}", false}, {"\"\"", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(zwave::readBoolean(json(text)), expected) << text;
    }
    // A default-constructed value is null, as a lookup of an absent member gives; it must read as
    // false without going through the parser.
    EXPECT_FALSE(zwave::readBoolean(MYJson::Value()));
}

TEST(ZWaveTileRulesTest, ByteFieldsKeepTheLowEightBitsAndTheDimmerStopsAt99) {
    struct Case {
        const char* value;
        uint8_t low;
        uint8_t level;
    };
    // The low byte is taken first and the cap of 99 applied after it: 612 is 2 * 256 + 100, so the
    // byte is 100 and the level 99, while 256 gives 0 for both. Capping first would turn 256 into
    // 99. A negative number gives 0 rather than wrapping to 255, and a fraction is cut, 40.9 to
    // 40.
    const Case cases[] = {
        {"0", 0, 0},       {"50", 50, 50},   {"99", 99, 99},   {"100", 100, 99}, {"255", 255, 99},
        {"256", 0, 0},     {"355", 99, 99},  {"612", 100, 99}, {"-1", 0, 0},     {"null", 0, 0},
        {"\"7\"", 0, 0},   {"true", 1, 1},   {"40.9", 40, 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zwave::readLowByte(json(c.value)), c.low) << c.value;
        EXPECT_EQ(zwave::readDimmerLevel(json(c.value)), c.level) << c.value;
    }
}

TEST(ZWaveTileRulesTest, DimmerTurnsUpTo210DegreesAtLevel99) {
    EXPECT_FLOAT_EQ(zwave::dimmerRotation(0), 0.0f);
    // The angle is linear in the level: 50 * 210 / 99 is about 106.06 degrees, so the division
    // must not be done in integers.
    EXPECT_FLOAT_EQ(zwave::dimmerRotation(50), 50.0f * 210.0f / 99.0f);
    EXPECT_NEAR(zwave::dimmerRotation(50), 106.06f, 0.01f);
    EXPECT_FLOAT_EQ(zwave::dimmerRotation(99), 210.0f);
}

TEST(ZWaveTileRulesTest, ThermostatTextCutsTowardZeroAndEndsWithTheDegreeSign) {
    // Cutting toward zero makes -3.5 read -3, not -4. Between -1 and 0 the sign must go too: -0.5
    // and -0.0 both show 0, never "-0". Not-a-number shows 0 as well. The bytes C2 B0 are the
    // degree sign in UTF-8.
    const std::pair<float, const char*> cases[] = {
        {21.7f, "21\xC2\xB0"}, {21.5f, "21\xC2\xB0"}, {-3.5f, "-3\xC2\xB0"}, {-0.5f, "0\xC2\xB0"},
        {0.0f, "0\xC2\xB0"},   {-0.0f, "0\xC2\xB0"},  {99.99f, "99\xC2\xB0"}, {-40.0f, "-40\xC2\xB0"},
        {std::numeric_limits<float>::quiet_NaN(), "0\xC2\xB0"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(zwave::thermostatText(value), text) << value;
    }
    EXPECT_EQ(zwave::thermostatText(std::numeric_limits<float>::infinity()), "0\xC2\xB0");
    // Converting a float beyond the integer's range is undefined in C++, so the value has to be
    // limited before the cast; here the limit shows as 10 to the power 15.
    EXPECT_EQ(zwave::thermostatText(3e30f), "1000000000000000\xC2\xB0") << "held inside the number's range";
}

// ----- The push filter ---------------------------------------------------------------

constexpr uint32_t kHub = 3001;
constexpr uint32_t kHome = 3534025159u; // above the signed 32-bit range
constexpr uint8_t kNode = 2;
// In the order instance, class, index; it matches the address inside push().
constexpr ValueAddress kSwitch{1, 37, 0};

// Builds a new push on each call, so a case can change its copy without affecting the next one.
MYJson::Value push() {
    return json(R"({"type":2,"addrId":3001,"data":{"homeId":3534025159,"nodeId":2,"instance":1,"classId":37,)"
                R"("index":0,"value":true,"type":0,"label":"Switch"}})");
}

TEST(ZWaveTileRulesTest, APushIsTheTilesOnlyWhenHubNetworkNodeAndAddressAreAllItsOwn) {
    // The unchanged push has to match first; otherwise the refusals below would prove nothing.
    ASSERT_TRUE(zwave::pushFor(push(), kHub, kHome, kNode, kSwitch));
    struct Case {
        const char* what;
        const char* key; // in "data", or the top-level "addrId"
        MYJson::Value value;
    };
    // Each case spoils one field of a matching push, so a refusal is due to that field alone.
    // Several look right only once narrowed: 258 is 256 + 2 and shares its low byte with node 2,
    // 256 shares one with index 0, and -760942137 is 3534025159 - 2^32, the same 32 bits read as
    // signed.
    const Case cases[] = {
        {"another hub", "addrId", MYJson::Value(3002)},
        {"the hub as text", "addrId", MYJson::Value("3001")},
        {"another network", "homeId", MYJson::Value(3534025158u)},
        {"the network cut to 32 signed bits", "homeId", MYJson::Value(static_cast<int>(-760942137))},
        {"another node", "nodeId", MYJson::Value(3)},
        {"a node whose low byte is the tile's", "nodeId", MYJson::Value(258)},
        {"another instance", "instance", MYJson::Value(2)},
        {"another class", "classId", MYJson::Value(38)},
        {"another index", "index", MYJson::Value(1)},
        {"an index whose low byte is the tile's", "index", MYJson::Value(256)},
        {"no node", "nodeId", MYJson::Value()},
    };
    for (const Case& c : cases) {
        MYJson::Value changed = push();
        // The hub's id lies beside "data", not in it; written into "data" it would leave the real
        // one unchanged.
        if (std::string(c.key) == "addrId") {
            changed[c.key] = c.value;
        } else {
            changed["data"][c.key] = c.value;
        }
        EXPECT_FALSE(zwave::pushFor(changed, kHub, kHome, kNode, kSwitch)) << c.what;
    }
    MYJson::Value noData = push();
    noData.removeMember("data");
    EXPECT_FALSE(zwave::pushFor(noData, 0, 0, 0, ValueAddress{0, 0, 0})) << "missing members match nothing";
    EXPECT_TRUE(zwave::pushFromHub(push(), kHub));
    EXPECT_TRUE(zwave::pushFromNode(push(), kHome, kNode));
    EXPECT_FALSE(zwave::pushAt(push(), ValueAddress{1, 38, 0}));
}

TEST(ZWaveTileRulesTest, TheValueRequestIsTheCompactObjectOfTheDeviceAndAddress) {
    EXPECT_EQ(zwave::valueRequest(7005, 6, ValueAddress{1, 98, 0}),
              zwavetest::pythonCompact("{'deviceId': 7005, 'nodeId': 6, 'instance': 1, 'classId': 98, 'index': 0}"));
    // Spelled out to fix the exact text: keys in alphabetical order, no spaces, a newline at the
    // end. The device id is above the signed 32-bit range and must stay positive, and the byte
    // fields must print as numbers, not characters.
    EXPECT_EQ(zwave::valueRequest(4000000000u, 255, ValueAddress{255, 113, 10}),
              "{\"classId\":113,\"deviceId\":4000000000,\"index\":10,\"instance\":255,\"nodeId\":255}\n");
}

TEST(ZWaveTileRulesTest, StoredValuesAreReadByTheirDecimalAddress) {
    // The keys nest as instance, class, index, each a decimal string: address {1, 49, 1} leads
    // through "1", "49" and "1" to 21.5.
    const MYJson::Value parameters =
        json(R"({"classes":{"1":{"49":{"1":{"type":2,"value":21.5}},"37":{"0":{"value":true}}}}})");
    EXPECT_DOUBLE_EQ(zwave::storedValue(parameters, ValueAddress{1, 49, 1}).asDouble(), 21.5);
    EXPECT_TRUE(zwave::storedValue(parameters, ValueAddress{1, 37, 0}).isNull()) << "a node without \"type\"";
    EXPECT_TRUE(zwave::storedValue(parameters, ValueAddress{2, 49, 1}).isNull());
}

} // namespace tile_rules_test
