// How much a received payload may hold before it is parsed.
#include "app/net/PayloadBounds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string nested(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

std::string arrayOf(size_t count, const std::string& element) {
    std::string text = "[";
    for (size_t i = 0; i < count; ++i) {
        text += (i ? "," : "") + element;
    }
    return text + "]";
}

struct ShapeCase {
    const char* name;
    std::string payload;
    size_t values;
    size_t depth;
    bool within;
};

class PayloadBoundsTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PayloadBoundsTest, CountsValuesAndNestingButNotNamesOrStringContents) {
    const ShapeCase& c = GetParam();
    const netlink::PayloadShape shape = netlink::measurePayload(c.payload);
    EXPECT_EQ(shape.values, c.values);
    EXPECT_EQ(shape.depth, c.depth);
    EXPECT_EQ(netlink::payloadWithinBounds(shape), c.within);
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, PayloadBoundsTest,
    ::testing::Values(
        ShapeCase{"AnObject", R"({"status":1,"list":[1,2,{"a":"x"}],"message":""})", 8, 3, true},
        ShapeCase{"BracketsAndEscapesInsideStrings", R"({"a":"[[[{\"b\":,,,]","c":true})", 3, 1, true},
        ShapeCase{"BlanksBeforeAndBetween", " \n[ 1 , null , -2.5e3 ]", 4, 1, true},
        ShapeCase{"NotJson", "video bytes [[[[", 0, 0, true},
        ShapeCase{"Empty", "", 0, 0, true},
        ShapeCase{"DeepestAllowed", nested(netlink::kMaxPayloadDepth), netlink::kMaxPayloadDepth,
                  netlink::kMaxPayloadDepth, true},
        ShapeCase{"OneLevelTooDeep", nested(netlink::kMaxPayloadDepth + 1), netlink::kMaxPayloadDepth + 1,
                  netlink::kMaxPayloadDepth + 1, false},
        ShapeCase{"MostValuesAllowed", arrayOf(netlink::kMaxPayloadValues - 1, "0"), netlink::kMaxPayloadValues, 1,
                  true},
        // A 4 MiB array of small numbers: the count stops just past the bound.
        ShapeCase{"AnArrayOfTwoMillionNumbers", arrayOf(2000000, "0"), netlink::kMaxPayloadValues + 1, 1, false}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

} // namespace
