// How much a received payload may hold before it is parsed.
#include "app/net/PayloadBounds.h"

#include "app/common/MYJson.h"

#include <gtest/gtest.h>

#include <algorithm>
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

std::string repeated(const std::string& text, size_t times) {
    std::string all;
    for (size_t i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// The values and the deepest nesting of what the reader built.
void countRead(const MYJson::Value& value, size_t level, size_t& values, size_t& depth) {
    ++values;
    if (value.isArray() || value.isObject()) {
        depth = std::max(depth, level + 1);
        for (const MYJson::Value& member : value) {
            countRead(member, level + 1, values, depth);
        }
    }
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
    if (!c.within) {
        return; // parsing it is what the bound spares
    }
    // The reader then builds no more than was counted, parsed or not, but
    // for the one value it makes for what it fails to read (a bare value at
    // the top, the null where an element broke off).
    MYJson::Value read;
    MYJson::Reader reader;
    (void)reader.parse(c.payload, read);
    size_t values = 0;
    size_t depth = 0;
    countRead(read, 0, values, depth);
    EXPECT_LE(values, shape.values + 1);
    EXPECT_LE(depth, shape.depth);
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
        ShapeCase{"AnArrayOfTwoMillionNumbers", arrayOf(2000000, "0"), netlink::kMaxPayloadValues + 1, 1, false},
        // Comments are skipped where the reader skips them: before the value
        // too, and a quote inside one opens no string.
        ShapeCase{"ALeadingComment", "/**/" + arrayOf(2000000, "0"), netlink::kMaxPayloadValues + 1, 1, false},
        ShapeCase{"TenLeadingCommentsAndBlanks", repeated(" /**/\n", 10) + arrayOf(2000000, "0"),
                  netlink::kMaxPayloadValues + 1, 1, false},
        ShapeCase{"ALeadingLineComment", "// a note\r\n" + arrayOf(2000000, "0"), netlink::kMaxPayloadValues + 1, 1,
                  false},
        ShapeCase{"ACommentHoldingAQuote", "[/*\"*/" + arrayOf(2000000, "0").substr(1),
                  netlink::kMaxPayloadValues + 1, 1, false},
        ShapeCase{"CommentsBetweenValues", "{\"a\"://x\n1,/*\"b\":[*/\"c\":[2/**/,/**/3]/*]*/}", 5, 2, true},
        ShapeCase{"CommentMarksInsideAStringAreText", R"({"url":"http://host/*x","n":[1,2],"m":"*/"})", 6, 2, true},
        ShapeCase{"OneLevelTooDeepBehindAComment", "/* [[ */" + nested(netlink::kMaxPayloadDepth + 1),
                  netlink::kMaxPayloadDepth + 1, netlink::kMaxPayloadDepth + 1, false},
        // What the reader cannot read either is out of bounds.
        ShapeCase{"ACommentThatNeverCloses", "[1,2/* 3,4]", 3, 1, false},
        ShapeCase{"ALeadingCommentThatNeverCloses", "/* " + arrayOf(10, "0"), 0, 0, false},
        ShapeCase{"ASlashThatOpensNoComment", "[1,/2]", 2, 1, false},
        // Nothing after the outer value is read.
        ShapeCase{"WhatFollowsTheValue", "[1]," + arrayOf(2000000, "0") + "/", 2, 1, true},
        // Text the reader takes for no JSON at all, or for one bare value.
        ShapeCase{"AByteOrderMarkFirst", "\xEF\xBB\xBF" + arrayOf(2000000, "0"), 0, 0, true},
        ShapeCase{"ABareText", R"("[[[[")", 0, 0, true},
        ShapeCase{"RawBytes", std::string("\x02\x00\x00[{", 5), 0, 0, true}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

} // namespace
