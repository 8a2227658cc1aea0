// JSON text, byte-order texts and the millisecond clock of QelUtils.
#include "app/common/QelUtils.h"

#include "engine/base/Clock.h"
#include "tests/support/Paths.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ManualClock {
    explicit ManualClock(int64_t wallMicros) { tess::Clock::setManual(wallMicros, 0); }
    ~ManualClock() { tess::Clock::useSystem(); }
};

std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (int value : values) {
        text += static_cast<char>(value);
    }
    return text;
}

} // namespace

TEST(QelUtilsJsonTest, TextThatDoesNotParseGivesAnEmptyValue) {
    EXPECT_TRUE(QelUtils::getJsonFromString("").isNull());
    EXPECT_TRUE(QelUtils::getJsonFromString("tru").isNull());
    MYJson::Value array = QelUtils::getJsonFromString("[1,2");
    EXPECT_TRUE(array.isArray());
    EXPECT_EQ(array.size(), 0u);
    MYJson::Value object = QelUtils::getJsonFromString("{\"status\":1,\"data\":");
    EXPECT_TRUE(object.isObject());
    EXPECT_EQ(object.size(), 0u);
    EXPECT_EQ(object["status"].asInt(), 0);
    EXPECT_EQ(object["data"]["name"].asString(), "");
}

TEST(QelUtilsJsonTest, MalformedPayloadFixturesGiveEmptyValues) {
    // Payloads cut off or damaged in transit, as files.
    for (const char* name : {"truncated-object.json", "truncated-array.json",
                             "bad-escape.json", "unquoted-key.json"}) {
        const std::string text = tess::test::readFile(tess::test::inputPath("app/common", name));
        ASSERT_FALSE(text.empty()) << name;
        MYJson::Value value = QelUtils::getJsonFromString(text);
        EXPECT_EQ(value.size(), 0u) << name;
        EXPECT_EQ(value["status"].asInt(), 0) << name;
    }
}

TEST(QelUtilsJsonTest, ValidTextParsesWithComments) {
    MYJson::Value value =
        QelUtils::getJsonFromString("{\"status\":1, // ok\n\"list\":[{\"id\":7}]}");
    EXPECT_EQ(value["status"].asInt(), 1);
    EXPECT_EQ(value["list"][0]["id"].asInt(), 7);
}

// Bytes from outside hold no comments: read with comments refused, a '/'
// outside a string ends the text where it stands, an error there if a
// value is still open; a local file's reader keeps taking them.
TEST(QelUtilsJsonTest, TextFromOutsideIsReadWithCommentsRefused) {
    struct Row {
        std::string text;
        std::string fromOutside;
        std::string fromAFile;
    };
    const Row rows[] = {
        {R"({"a":1/**/,"b":2})", "{}", R"({"a":1,"b":2})"},
        {R"({"a":1/**/]"b":[1,2,3]})", "{}", R"({"a":1,"b":[1,2,3]})"},
        {R"({/**/"a":1})", "{}", R"({"a":1})"},
        {"[1/**/,2]", "[]", "[1,2]"},
        {"[1 // a note\n,2]", "[]", "[1,2]"},
        {"/**/[1]", "null", "[1]"},
        {R"({"":""/**/]"":{)", "{}", "{}"},
        // Marks inside strings are text; nothing after the value is read.
        {R"({"q":"\"/*","url":"http://host/x"})", R"({"q":"\"/*","url":"http://host/x"})",
         R"({"q":"\"/*","url":"http://host/x"})"},
        {R"({"a":1}/**/)", R"({"a":1})", R"({"a":1})"},
        {"7/8", "7", "7"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(QelUtils::getFastString(QelUtils::getJsonFromWire(row.text)), row.fromOutside + "\n") << row.text;
        EXPECT_EQ(QelUtils::getFastString(QelUtils::getJsonFromString(row.text)), row.fromAFile + "\n") << row.text;
    }
}

// A local file may hold any number of comments after a value: each is read
// once (the reader once scanned back to the value for every comment, a
// million of them for most of an hour).
TEST(QelUtilsJsonTest, AMillionCommentsAfterAValueAreReadInOnePass) {
    const std::string comment = "/**/";
    std::string text = "[1";
    text.reserve(text.size() + comment.size() * 1000000 + 3);
    for (int i = 0; i < 1000000; ++i) {
        text += comment;
    }
    text += ",2]";
    EXPECT_EQ(QelUtils::getFastString(QelUtils::getJsonFromString(text)), "[1,2]\n");
    EXPECT_EQ(QelUtils::getFastString(QelUtils::getJsonFromWire(text)), "[]\n");
}

TEST(QelUtilsJsonTest, FastStringIsCompactSortedAndEndsInALineFeed) {
    EXPECT_EQ(QelUtils::getFastString(MYJson::Value()), "null\n");
    EXPECT_EQ(QelUtils::getFastString(MYJson::Value(MYJson::objectValue)), "{}\n");
    MYJson::Value payload;
    payload["userId"] = 5;
    payload["cameraId"] = "c1";
    payload["enable"] = true;
    EXPECT_EQ(QelUtils::getFastString(payload), "{\"cameraId\":\"c1\",\"enable\":true,\"userId\":5}\n");
}

TEST(QelUtilsJsonTest, WrittenTreesReadBackEqualDespiteTheLineFeed) {
    MYJson::Value tree;
    tree["a"].append(1);
    tree["a"].append("two");
    tree["b"]["c"] = MYJson::Value();
    tree["d"] = false;
    tree["e"] = -3;
    EXPECT_EQ(QelUtils::getJsonFromString(QelUtils::getFastString(tree)), tree);
}

TEST(QelUtilsJsonTest, NumbersBecomeBigEndianBytes) {
    EXPECT_EQ(QelUtils::uint32ToNetworkString(0), std::string(4, '\0'));
    EXPECT_EQ(QelUtils::uint32ToNetworkString(258), bytes({0, 0, 1, 2}));
    EXPECT_EQ(QelUtils::uint32ToNetworkString(0xDEADBEEF), bytes({0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(QelUtils::uint16ToNetworkString(0x1F90), bytes({0x1F, 0x90}));
    EXPECT_EQ(QelUtils::uint16ToNetworkString(0), std::string(2, '\0'));
}

TEST(QelUtilsJsonTest, BigEndianReadersInvertTheWriters) {
    for (unsigned int value : {0u, 1u, 258u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0xDEADBEEFu}) {
        EXPECT_EQ(QelUtils::networkStringPointToUint32(QelUtils::uint32ToNetworkString(value), 0),
                  value);
    }
    EXPECT_EQ(QelUtils::networkStringPointToUint16(QelUtils::uint16ToNetworkString(8080), 0), 8080);
    const std::string six = bytes({9, 9, 0x12, 0x34, 0x56, 0x78});
    EXPECT_EQ(QelUtils::networkStringPointToUint32(six, 2), 0x12345678u);
    EXPECT_EQ(QelUtils::networkStringPointToUint16(six, 4), 0x5678);
    EXPECT_EQ(QelUtils::networkStringPointToUint16(bytes({0xFF, 0xFE}), 0), 0xFFFE);
}

TEST(QelUtilsJsonTest, BigEndianReadersRefuseShortData) {
    const std::string six = bytes({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(QelUtils::networkStringPointToUint32(six, 3), 0u);
    EXPECT_EQ(QelUtils::networkStringPointToUint32(six, 6), 0u);
    EXPECT_EQ(QelUtils::networkStringPointToUint32(six, ~0ul), 0u);
    EXPECT_EQ(QelUtils::networkStringPointToUint32("", 0), 0u);
    EXPECT_EQ(QelUtils::networkStringPointToUint16(six, 5), 0);
    EXPECT_EQ(QelUtils::networkStringPointToUint16(six, static_cast<size_t>(-1)), 0);
    EXPECT_EQ(QelUtils::networkStringPointToUint16("x", 0), 0);
}

TEST(QelUtilsJsonTest, AddressBytesBecomeDottedText) {
    struct Row {
        std::string bytes;
        std::string text;
    };
    const std::vector<Row> rows = {
        {bytes({192, 168, 1, 200}), "192.168.1.200"},
        {bytes({255, 255, 255, 255}), "255.255.255.255"},
        {bytes({0, 0, 0, 0}), ""},
        {bytes({1, 2, 3}), ""},
        {bytes({100, 200, 30}), "100.200.30"},
        {bytes({1, 2, 3, 4, 5}), "1.2.3.4.5"},
        {"", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(QelUtils::byteArrayToIp(row.bytes), row.text) << row.text;
    }
}

TEST(QelUtilsJsonTest, MillisecondsFollowTheEngineClock) {
    ManualClock clock(1700000000123456LL);
    EXPECT_EQ(QelUtils::getMillTimestmap(), 1700000000123LL);
    tess::Clock::advance(1000);
    EXPECT_EQ(QelUtils::getMillTimestmap(), 1700000000124LL);
}
