// How much a received payload may hold before it is parsed, and the reader
// of received payloads building no more than was measured.
#include "app/net/PayloadBounds.h"

#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>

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

// A storage reply (command 86 or 93, type 1): the length byte, a JSON text
// of exactly `length` bytes (28 to 255: the file name fills it up, the
// writer's line feed included) and the binary part.
std::string storageReply(size_t length, const std::string& binary) {
    MYJson::Value json;
    json["command"] = 4;
    json["fileName"] = std::string(length - 28, 'f');
    const std::string text = QelUtils::getFastString(json);
    return std::string(1, static_cast<char>(text.size())) + text + binary;
}

// Ciphertext as a hub sends it: marks of every kind, a '/' among them, and
// what would read as a thousand more elements after an array.
const std::string kBinary = std::string("\x00\x8f/\x2a,0,0,[{\"a\":1}]\xff/*", 21) + repeated(",0", 1000) + "]}";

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

// A row's payload: the text itself, or for a big one the function that
// makes it when the row runs (GoogleTest builds every row of the table in
// each process of the program, also in those that run none of them).
struct Payload {
    Payload(const char* text) : text(text) {}
    Payload(std::string text) : text(std::move(text)) {}
    Payload(std::string (*make)()) : make(make) {}
    std::string operator()() const { return make != nullptr ? make() : text; }
    std::string text;
    std::string (*make)() = nullptr;
};

struct ShapeCase {
    const char* name;
    Payload payload;
    size_t values;
    size_t depth;
    bool within;
    uint8_t cmd = FRAME_CMD_CAMERA_LIST; // the frame's command; its type is a reply
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class PayloadBoundsTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PayloadBoundsTest, CountsValuesAndNestingButNotNamesOrStringContents) {
    const ShapeCase& c = GetParam();
    const std::string payload = c.payload();
    const netlink::PayloadShape shape = netlink::measurePayload(netlink::jsonTextOf(c.cmd, FRAME_CMD_RES, payload));
    EXPECT_EQ(shape.values, c.values);
    EXPECT_EQ(shape.depth, c.depth);
    EXPECT_EQ(netlink::payloadWithinBounds(shape), c.within);
    if (!c.within) {
        return; // parsing it is what the bound spares
    }
    // The frame's reading then builds no more than was counted, parsed or
    // not, but for the one value the reader makes for what it fails to read
    // (a bare value at the top, the null where an element broke off).
    const netlink::Reply reply =
        netlink::Reply::read(EventCustonServerFrame(EventCustonServerFrame::CRYPTO_NONE, 9, 1, 1001, c.cmd,
                                                    FRAME_CMD_RES, payload));
    size_t values = 0;
    size_t depth = 0;
    countRead(reply.json, 0, values, depth);
    EXPECT_LE(values, shape.values + 1);
    EXPECT_LE(depth, shape.depth);
    if (c.cmd != FRAME_CMD_CAMERA_LIST && shape.values > 0) {
        EXPECT_EQ(values, shape.values) << "a storage reply's JSON text is read, and nothing else";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, PayloadBoundsTest,
    ::testing::Values(
        ShapeCase{"AnObject", R"({"status":1,"list":[1,2,{"a":"x"}],"message":""})", 8, 3, true},
        ShapeCase{"BracketsAndEscapesInsideStrings", R"({"a":"[[[{\"b\":,,,]","c":true})", 3, 1, true},
        ShapeCase{"BlanksBeforeAndBetween", " \n[ 1 , null , -2.5e3 ]", 4, 1, true},
        ShapeCase{"NotJson", "video bytes [[[[", 0, 0, true},
        // A stream record is bytes whatever they begin with: no JSON text.
        ShapeCase{"AStreamRecordThatLooksLikeJson", R"([1,2,{"a":[3]}])", 0, 0, true, FRAME_CMD_VIDEO_DATA},
        ShapeCase{"AStreamRecordPastTheBounds", nested(100), 0, 0, true, FRAME_CMD_VIDEO_DATA},
        // A recording list is measured like any reply.
        ShapeCase{"ARecordingListPastTheDepth", nested(100), 65, 65, false, FRAME_CMD_ARCHIVE},
        ShapeCase{"Empty", "", 0, 0, true},
        ShapeCase{"DeepestAllowed", nested(netlink::kMaxPayloadDepth), netlink::kMaxPayloadDepth,
                  netlink::kMaxPayloadDepth, true},
        ShapeCase{"OneLevelTooDeep", nested(netlink::kMaxPayloadDepth + 1), netlink::kMaxPayloadDepth + 1,
                  netlink::kMaxPayloadDepth + 1, false},
        ShapeCase{"MostValuesAllowed", +[] { return arrayOf(netlink::kMaxPayloadValues - 1, "0"); },
                  netlink::kMaxPayloadValues, 1, true},
        // A 4 MiB array of small numbers: the count stops just past the bound.
        ShapeCase{"AnArrayOfTwoMillionNumbers", +[] { return arrayOf(2000000, "0"); }, netlink::kMaxPayloadValues + 1,
                  1, false},
        // Received text holds no comments: a '/' outside a string, before
        // the value or in it, ends the measure out of bounds, however many
        // comments follow (the reader never runs on them).
        ShapeCase{"ALeadingComment", +[] { return "/**/" + arrayOf(2000000, "0"); }, 0, 0, false},
        ShapeCase{"TenLeadingCommentsAndBlanks", +[] { return repeated(" /**/\n", 10) + arrayOf(2000000, "0"); }, 0, 0,
                  false},
        ShapeCase{"ALeadingLineComment", +[] { return "// a note\r\n" + arrayOf(2000000, "0"); }, 0, 0, false},
        ShapeCase{"ACommentHoldingAQuote", +[] { return "[/*\"*/" + arrayOf(2000000, "0").substr(1); }, 1, 1, false},
        ShapeCase{"CommentsBetweenValues", "{\"a\"://x\n1,/*\"b\":[*/\"c\":[2/**/,/**/3]/*]*/}", 1, 1, false},
        ShapeCase{"AMillionCommentsAfterAValue", +[] { return "[1" + repeated("/**/", 1000000) + "]"; }, 2, 1, false},
        ShapeCase{"ACommentAndAStrayBracketAfterAValue",
                  +[] { return "{\"a\":1/**/]\"b\":" + arrayOf(2000000, "0") + "}"; }, 2, 1, false},
        ShapeCase{"TheFuzzersFifteenBytes", R"({"":""/**/]"":{)", 2, 1, false},
        ShapeCase{"CommentMarksInsideAStringAreText", R"({"url":"http://host/*x","n":[1,2],"m":"*/"})", 6, 2, true},
        ShapeCase{"OneLevelTooDeepBehindAComment", "/* [[ */" + nested(netlink::kMaxPayloadDepth + 1), 0, 0, false},
        ShapeCase{"ACommentThatNeverCloses", "[1,2/* 3,4]", 3, 1, false},
        ShapeCase{"ALeadingCommentThatNeverCloses", "/* " + arrayOf(10, "0"), 0, 0, false},
        ShapeCase{"ASlashThatOpensNoComment", "[1,/2]", 2, 1, false},
        // A closing mark of the other kind closes nothing the reader knows.
        ShapeCase{"ABracketClosingAnObject", "{\"a\":1]" + arrayOf(10, "0"), 2, 1, false},
        ShapeCase{"ABraceClosingAnArray", "[[1}," + arrayOf(10, "0") + "]", 3, 2, false},
        ShapeCase{"ABraceClosingTheOuterArray", "[1}", 2, 1, false},
        // A storage reply is its length byte, that many bytes of JSON text
        // and binary data: the JSON text alone is measured, whatever the
        // length byte reads as ('/', '[', '{') and whatever the data holds.
        ShapeCase{"AStorageReplyOf47Bytes", storageReply(47, kBinary), 3, 1, true, FRAME_CMD_PLAYER_CAMERA_CHANNEL},
        ShapeCase{"AStorageReplyOf91Bytes", storageReply(91, kBinary), 3, 1, true, FRAME_CMD_PLAYER_CAMERA_CHANNEL},
        ShapeCase{"AStorageReplyOf123Bytes", storageReply(123, kBinary), 3, 1, true, FRAME_CMD_PLAYER_CAMERA_CHANNEL},
        ShapeCase{"AStorageReplyOf91BytesBy93", storageReply(91, kBinary), 3, 1, true, FRAME_CMD_RECORD_REPLY},
        ShapeCase{"AStorageReplyWithoutData", storageReply(123, ""), 3, 1, true, FRAME_CMD_PLAYER_CAMERA_CHANNEL},
        ShapeCase{"AStorageReplyWhoseLengthByteReachesTheEnd", std::string(1, '\x06') + "[1,2]", 0, 0, true,
                  FRAME_CMD_PLAYER_CAMERA_CHANNEL},
        ShapeCase{"AStorageReplyTooDeep", std::string(1, '\x80') + nested(netlink::kMaxPayloadDepth + 1) + kBinary,
                  netlink::kMaxPayloadDepth + 1, netlink::kMaxPayloadDepth + 1, false, FRAME_CMD_PLAYER_CAMERA_CHANNEL},
        ShapeCase{"AStorageReplyWithACommentInItsJson", std::string(1, '\x0a') + "[1/**/,2]\n" + kBinary, 2, 1, false,
                  FRAME_CMD_RECORD_REPLY},
        // Other commands' payloads are JSON text whole.
        ShapeCase{"TheLengthByteOfAnotherCommand", storageReply(47, kBinary), 0, 0, false},
        // Nothing after the outer value is read.
        ShapeCase{"WhatFollowsTheValue", +[] { return "[1]," + arrayOf(2000000, "0") + "/"; }, 2, 1, true},
        // Text the reader takes for no JSON at all, or for one bare value.
        ShapeCase{"AByteOrderMarkFirst", +[] { return "\xEF\xBB\xBF" + arrayOf(2000000, "0"); }, 0, 0, true},
        ShapeCase{"ABareText", R"("[[[[")", 0, 0, true},
        ShapeCase{"RawBytes", std::string("\x02\x00\x00[{", 5), 0, 0, true}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

} // namespace
