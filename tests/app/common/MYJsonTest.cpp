// The lenient JSON value, its reader and its compact writer. The writer and
// the reader's number kinds are checked against JsonCpp itself: the same
// trees go through JsonCpp's own fast writer and the bytes must match.
#include "app/common/MYJson.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using MYJson::Value;

// The order of the fields matters: tests fill them by position, so {false, true, false} means
// dropNull alone.
struct WriterOptions {
    bool yaml = false;
    bool dropNull = false;
    bool omitLineFeed = false;
};

// The same options on our writer or on the library's.
template <typename Writer>
void configure(Writer& writer, const WriterOptions& options) {
    // Options are only switched on, so the writer passed in should be a fresh one. The template
    // works for both writers because they share these three method names.
    if (options.yaml) {
        writer.enableYAMLCompatibility();
    }
    if (options.dropNull) {
        writer.dropNullPlaceholders();
    }
    if (options.omitLineFeed) {
        writer.omitEndingLineFeed();
    }
}

std::string jsonCppWrite(const Json::Value& value, const WriterOptions& options = {}) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // FastWriter is marked deprecated in JsonCpp, so the warning is silenced for this one
    // declaration and stays active for the rest of the code.
    Json::FastWriter writer;
#pragma GCC diagnostic pop
    configure(writer, options);
    return writer.write(value);
}

// Our tree written by our writer, and the same tree written by JsonCpp.
void expectSameAsJsonCpp(const Value& value, const WriterOptions& options = {}) {
    Json::Value theirs;
    // The library's tree is derived from ours, so a mistake in toJsonCpp can show up here as a
    // difference between the writers.
    MYJson::toJsonCpp(value, theirs);
    MYJson::FastWriter writer;
    configure(writer, options);
    // ASSERT leaves only this helper, not the calling test. A caller's loop goes on after a
    // mismatch and can report several.
    ASSERT_EQ(writer.write(value), jsonCppWrite(theirs, options));
}

// Writes with default options, so the result ends in a line feed; that is why the expected texts
// in the tests end in "\n".
std::string write(const Value& value) {
    MYJson::FastWriter writer;
    return writer.write(value);
}

// Returns whatever the reader left in root, also after a failed parse. Root starts as null, so a
// text that breaks before any value gives null. Pass ok to tell a failure from a text that really
// says null.
Value parse(const std::string& text, bool* ok = nullptr) {
    MYJson::Reader reader;
    Value root;
    bool parsed = reader.parse(text, root);
    if (ok != nullptr) {
        *ok = parsed;
    }
    return root;
}

// The array [1]: not empty, so tests can tell an array that was left alone from one that was
// emptied or replaced.
Value sampleArray() {
    Value array;
    array.append(1);
    return array;
}

Value sampleObject() {
    Value object;
    object["a"] = 1;
    return object;
}

} // namespace

TEST(MYJsonTest, EveryKindReadsAsEveryOtherWithoutThrowing) {
    // One value and what each conversion should give for it. Numbers out of the target's range are
    // clamped to its nearest end: 5000000000 reads as maxInt, and -7 reads as 0 when unsigned.
    // Fractions are cut toward zero, so -2.9 gives -2. Text is not parsed as a number: "123" gives
    // 0 and false.
    struct Row {
        const char* what;
        Value value;
        std::string text;
        MYJson::Int asInt;
        MYJson::UInt asUInt;
        MYJson::Int64 asInt64;
        MYJson::UInt64 asUInt64;
        double asDouble;
        bool asBool;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Row> rows = {
        {"null", Value(), "", 0, 0, 0, 0, 0.0, false},
        {"int", Value(42), "42", 42, 42, 42, 42, 42.0, true},
        {"negative int", Value(-7), "-7", -7, 0, -7, 0, -7.0, true},
        {"zero", Value(0), "0", 0, 0, 0, 0, 0.0, false},
        {"int64 above int", Value(5000000000LL), "5000000000", MYJson::Value::maxInt,
         MYJson::Value::maxUInt, 5000000000LL, 5000000000ULL, 5e9, true},
        {"int64 below int", Value(-5000000000LL), "-5000000000", MYJson::Value::minInt, 0,
         -5000000000LL, 0, -5e9, true},
        {"uint", Value(4000000000u), "4000000000", MYJson::Value::maxInt, 4000000000u,
         4000000000LL, 4000000000ULL, 4e9, true},
        {"largest uint", Value(18446744073709551615ULL), "18446744073709551615",
         MYJson::Value::maxInt, MYJson::Value::maxUInt, MYJson::Value::maxInt64,
         18446744073709551615ULL, 18446744073709551615.0, true},
        {"fraction", Value(2.9), "2.8999999999999999", 2, 2, 2, 2, 2.9, true},
        {"negative fraction", Value(-2.9), "-2.8999999999999999", -2, 0, -2, 0, -2.9, true},
        {"whole real", Value(3.0), "3.0", 3, 3, 3, 3, 3.0, true},
        {"huge real", Value(1e30), "1e+30", MYJson::Value::maxInt,
         MYJson::Value::maxUInt, MYJson::Value::maxInt64, MYJson::Value::maxUInt64, 1e30, true},
        {"NaN", Value(nan), "null", 0, 0, 0, 0, nan, false},
        {"true", Value(true), "true", 1, 1, 1, 1, 1.0, true},
        {"false", Value(false), "false", 0, 0, 0, 0, 0.0, false},
        {"numeric text", Value("123"), "123", 0, 0, 0, 0, 0.0, false},
        {"text", Value("abc"), "abc", 0, 0, 0, 0, 0.0, false},
        {"empty text", Value(""), "", 0, 0, 0, 0, 0.0, false},
        {"array", sampleArray(), "Array", 0, 0, 0, 0, 0.0, false},
        {"object", sampleObject(), "Object", 0, 0, 0, 0, 0.0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.value.asString(), row.text);
        EXPECT_EQ(row.value.asInt(), row.asInt);
        EXPECT_EQ(row.value.asUInt(), row.asUInt);
        EXPECT_EQ(row.value.asInt64(), row.asInt64);
        EXPECT_EQ(row.value.asUInt64(), row.asUInt64);
        EXPECT_EQ(row.value.asLargestInt(), row.asInt64);
        EXPECT_EQ(row.value.asLargestUInt(), row.asUInt64);
        // NaN is unequal to itself, so EXPECT_EQ would fail even on the right result.
        if (std::isnan(row.asDouble)) {
            EXPECT_TRUE(std::isnan(row.value.asDouble()));
        } else {
            EXPECT_EQ(row.value.asDouble(), row.asDouble);
            EXPECT_EQ(row.value.asFloat(), static_cast<float>(row.asDouble));
        }
        EXPECT_EQ(row.value.asBool(), row.asBool);
    }
}

TEST(MYJsonTest, RealsAsTextMatchTheWriterDigits) {
    // The decimal form of a real is what the library's writer prints: 17
    // significant digits, ".0" on whole numbers.
    for (double d : {0.1, 1.5, -0.0, 100.0, 1e20, 123456789.123, 5e-324}) {
        Json::Value theirs(d);
        // asString gives the bare digits while the library's writer ends with a line feed, so one
        // is added before comparing.
        EXPECT_EQ(Value(d).asString() + "\n", jsonCppWrite(theirs)) << d;
    }
}

TEST(MYJsonTest, CStringOfOtherKindsIsEmptyAndOfTextStopsAtZero) {
    EXPECT_STREQ(Value(5).asCString(), "");
    EXPECT_STREQ(Value().asCString(), "");
    // The length 5 puts the zero byte and "cd" into the value. A C string can only show the part
    // before the zero, while asString on the next line must return all five bytes.
    EXPECT_STREQ(Value(std::string("ab\0cd", 5)).asCString(), "ab");
    EXPECT_EQ(Value(std::string("ab\0cd", 5)).asString(), std::string("ab\0cd", 5));
    const char* begin = nullptr;
    const char* end = nullptr;
    EXPECT_FALSE(Value(1).getString(&begin, &end));
    // A failed getString leaves the caller's pointers as they were, so they must not be used
    // unless it returned true.
    EXPECT_EQ(begin, nullptr);
    // A named value, because the pointers that getString hands out are read in a later statement,
    // when a temporary would already be gone.
    Value text("xyz");
    ASSERT_TRUE(text.getString(&begin, &end));
    EXPECT_EQ(std::string(begin, end), "xyz");
    EXPECT_EQ(Value(static_cast<const char*>(nullptr)).asString(), "");
}

TEST(MYJsonTest, KeyLookupOnANonObjectGivesANullMember) {
    // Each holder is a copy that is not const, so both the const and the writable operator[] can
    // be tried on it.
    for (Value holder : {Value(5), Value("text"), sampleArray(), Value(true), Value(2.5)}) {
        const Value before = holder;
        const Value& constHolder = holder;
        EXPECT_TRUE(constHolder["missing"].isNull());
        EXPECT_TRUE(constHolder[std::string("missing")].isNull());
        // A null is itself a valid holder for the next lookup, so a chain over missing members
        // ends in 0 without a check at each step.
        EXPECT_EQ(constHolder["a"]["b"]["c"].asInt(), 0);
        // The writable form hands out a scratch null and leaves the holder
        // as it was, even when the scratch is written to.
        EXPECT_TRUE(holder["missing"].isNull());
        holder["missing"] = 9;
        // The next turn of the loop expects a fresh null from the writable lookup, so nothing
        // written here may remain visible to a later one.
        holder["x"]["y"] = 1;
        EXPECT_EQ(holder, before);
        EXPECT_FALSE(holder.isMember("missing"));
        // The scratch writes did not create a member, so get still falls back to the default it is
        // given.
        EXPECT_TRUE(holder.get("missing", Value(3)) == Value(3));
    }
}

TEST(MYJsonTest, IndexLookupOutsideAnArrayGivesNull) {
    Value array = parse("[1,2]");
    const Value& constArray = array;
    EXPECT_TRUE(constArray[5].isNull());
    EXPECT_TRUE(constArray[-1].isNull());
    // A negative index gives null even on the writable form and must not grow the array. A
    // writable index past the end does grow it, as payload["list"][2] in the next test shows.
    EXPECT_TRUE(array[-1].isNull());
    EXPECT_EQ(array.size(), 2u);
    Value object = parse("{\"a\":1}");
    const Value& constObject = object;
    EXPECT_TRUE(constObject[0].isNull());
    // An index into an object is not turned into a key: the 5 lands in a scratch value and the
    // object is written unchanged.
    object[0] = 5;
    EXPECT_EQ(write(object), "{\"a\":1}\n");
    EXPECT_TRUE(Value(7).get(0u, Value("d")) == Value("d"));
}

TEST(MYJsonTest, NullGrowsIntoTheObjectOrArrayThatIsBuilt) {
    Value payload;
    payload["userId"] = 12;
    payload["name"] = "cam";
    // The member "list" starts as null, becomes an array through the index and is filled up to it:
    // slots 0 and 1 are null and slot 2 is true. The later append therefore lands in slot 3.
    payload["list"][2] = true;
    payload["nested"]["deep"] = 1.5;
    payload["list"].append("x");
    // Members are written in key order, not in the order of assignment, so "list" comes before
    // "userId".
    EXPECT_EQ(write(payload),
              "{\"list\":[null,null,true,\"x\"],\"name\":\"cam\",\"nested\":{\"deep\":1.5},"
              "\"userId\":12}\n");
    // Reading through a writable null also makes members, as the library does.
    Value root;
    // Root is not const here, so the lookup itself turns it into an object and adds "a" and "b".
    // Code that only wants to look should go through a const reference.
    EXPECT_EQ(root["a"]["b"].asInt(), 0);
    EXPECT_EQ(write(root), "{\"a\":{\"b\":null}}\n");
}

TEST(MYJsonTest, SizeEmptyAndClearKeepTheKind) {
    Value array = parse("[1,2,3]");
    EXPECT_EQ(array.size(), 3u);
    EXPECT_FALSE(array.empty());
    array.clear();
    EXPECT_TRUE(array.isArray());
    EXPECT_TRUE(array.empty());
    Value object = parse("{\"a\":1}");
    object.clear();
    EXPECT_TRUE(object.isObject());
    EXPECT_EQ(write(object), "{}\n");
    Value number(4);
    // Clearing a scalar leaves it alone; only containers have something to drop.
    number.clear();
    EXPECT_EQ(number, Value(4));
    EXPECT_EQ(number.size(), 0u);
    // A number has size 0 but is not empty, so size() == 0 and empty() are not interchangeable.
    // Null does count as empty.
    EXPECT_FALSE(number.empty());
    EXPECT_TRUE(Value().empty());
    // The conversion to bool asks whether the value is non-null, not whether it is true. Value(0)
    // therefore converts to true although its asBool is false.
    EXPECT_FALSE(static_cast<bool>(Value()));
    EXPECT_TRUE(static_cast<bool>(Value(0)));
    Value grown;
    // Resizing a null makes it an array and fills it with nulls.
    grown.resize(2);
    EXPECT_EQ(write(grown), "[null,null]\n");
    grown.resize(1);
    EXPECT_EQ(grown.size(), 1u);
}

TEST(MYJsonTest, KindTestsFollowTheLibraryRanges) {
    struct Row {
        Value value;
        bool isInt, isUInt, isInt64, isUInt64, isIntegral, isDouble;
    };
    // The tests go by the number and not by how it is stored: 2.0 passes as an int and 2.5 does
    // not. 1e19 is above the largest signed 64-bit number but below 2 to the 64th, so only the
    // unsigned 64-bit test accepts it. Every number counts as a double; true and "1" count as no
    // number at all.
    const std::vector<Row> rows = {
        {Value(1), true, true, true, true, true, true},
        {Value(-1), true, false, true, false, true, true},
        {Value(5000000000LL), false, false, true, true, true, true},
        {Value(3000000000u), false, true, true, true, true, true},
        {Value(18446744073709551615ULL), false, false, false, true, true, true},
        {Value(2.0), true, true, true, true, true, true},
        {Value(2.5), false, false, false, false, false, true},
        {Value(-3.0), true, false, true, false, true, true},
        {Value(1e19), false, false, false, true, true, true},
        {Value(true), false, false, false, false, false, false},
        {Value("1"), false, false, false, false, false, false},
        {Value(), false, false, false, false, false, false},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(i);
        Json::Value theirs;
        // The library's tree is built from the same value, so the expected column is checked
        // against both implementations.
        MYJson::toJsonCpp(row.value, theirs);
        EXPECT_EQ(row.value.isInt(), row.isInt);
        EXPECT_EQ(row.value.isUInt(), row.isUInt);
        EXPECT_EQ(row.value.isInt64(), row.isInt64);
        EXPECT_EQ(row.value.isUInt64(), row.isUInt64);
        EXPECT_EQ(row.value.isIntegral(), row.isIntegral);
        EXPECT_EQ(row.value.isDouble(), row.isDouble);
        EXPECT_EQ(row.value.isNumeric(), row.isDouble);
        // The library agrees on every one of them.
        EXPECT_EQ(theirs.isInt(), row.isInt);
        EXPECT_EQ(theirs.isUInt(), row.isUInt);
        EXPECT_EQ(theirs.isInt64(), row.isInt64);
        EXPECT_EQ(theirs.isUInt64(), row.isUInt64);
        EXPECT_EQ(theirs.isIntegral(), row.isIntegral);
    }
}

TEST(MYJsonTest, CopiesAreDeepAndMovesLeaveNull) {
    Value original = parse("{\"a\":[1,{\"b\":\"c\"}]}");
    Value copy = original;
    // Changes the innermost text, two containers down; a copy that shared any level would change
    // the original as well.
    copy["a"][1]["b"] = "changed";
    EXPECT_EQ(original["a"][1]["b"].asString(), "c");
    Value moved = std::move(copy);
    // Reading the moved-from value is deliberate: null is a guarantee of this class, more than the
    // valid but unspecified state the standard library generally promises.
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(moved["a"][1]["b"].asString(), "changed");
    // Assigning a value its own member, by copy or by move.
    Value tree = parse("{\"inner\":{\"x\":1}}");
    // The source lives inside the value being overwritten. The assignment has to secure the inner
    // tree before it frees the old one, or it would read destroyed members.
    tree = tree["inner"];
    EXPECT_EQ(write(tree), "{\"x\":1}\n");
    Value other = parse("{\"inner\":[true]}");
    // Here the source is stripped and its parent is replaced in the same step, so the moved
    // content must be out of the old tree before that tree goes.
    other = std::move(other["inner"]);
    EXPECT_EQ(write(other), "[true]\n");
    Value self = parse("[1]");
    const Value& alias = self;
    // Assignment to itself through a reference must not clear the content before copying it.
    self = alias;
    EXPECT_EQ(write(self), "[1]\n");
}

TEST(MYJsonTest, ComparisonOrdersByKindThenContent) {
    EXPECT_TRUE(Value() < Value(0));
    // The kind is compared before the number, so int 5 sorts below uint 1, and int 1 and uint 1
    // are unequal. Expected values in tests need the right kind, not just the right number.
    EXPECT_TRUE(Value(5) < Value(1u)); // int before uint, as in the library
    EXPECT_FALSE(Value(1) == Value(1u));
    EXPECT_TRUE(Value("a") < Value("b"));
    EXPECT_TRUE(Value("a") < Value("ab"));
    // The number of elements decides first: [9] sorts before [1,1] although 9 is greater than 1.
    // Only arrays of equal length are compared element by element.
    EXPECT_TRUE(parse("[9]") < parse("[1,1]")); // shorter array first
    EXPECT_TRUE(parse("[1,2]") < parse("[1,3]"));
    EXPECT_TRUE(parse("{\"a\":1}") == parse("{ \"a\" : 1 }"));
    // The result is exactly -1, 0 or 1, not merely negative or positive.
    EXPECT_EQ(Value(3).compare(Value(4)), -1);
    EXPECT_EQ(Value(4).compare(Value(4)), 0);
    EXPECT_EQ(Value(5).compare(Value(4)), 1);
    EXPECT_TRUE(Value(2) >= Value(2));
    EXPECT_TRUE(Value(3) > Value(2));
    EXPECT_TRUE(Value(2) <= Value(3));
    EXPECT_TRUE(Value(2) != Value(3));
}

TEST(MYJsonTest, IteratorsWalkMembersInKeyOrderAndElementsInOrder) {
    // The members are given out of order on purpose; the walk must still yield "abc".
    Value object = parse("{\"b\":2,\"a\":1,\"c\":3}");
    std::string names;
    int sum = 0;
    for (auto it = object.begin(); it != object.end(); ++it) {
        names += it.name();
        EXPECT_EQ(it.key(), Value(it.name()));
        // Members have no position, which is reported as -1 cast to the index type.
        EXPECT_EQ(it.index(), static_cast<MYJson::ArrayIndex>(-1));
        sum += it->asInt();
        *it = 0;
    }
    EXPECT_EQ(names, "abc");
    EXPECT_EQ(sum, 6);
    // The zeros assigned through the iterator during the walk have reached the object itself.
    EXPECT_EQ(write(object), "{\"a\":0,\"b\":0,\"c\":0}\n");
    const Value array = parse("[\"x\",\"y\"]");
    std::vector<MYJson::ArrayIndex> indexes;
    std::string joined;
    for (auto it = array.begin(); it != array.end(); it++) {
        indexes.push_back(it.index());
        EXPECT_EQ(it.key(), Value(it.index()));
        // Elements have no name, so name() is empty; key() gives the index as a value instead.
        EXPECT_EQ(it.name(), "");
        joined += (*it).asString();
    }
    EXPECT_EQ(joined, "xy");
    EXPECT_EQ(indexes, (std::vector<MYJson::ArrayIndex>{0, 1}));
    auto last = array.end();
    // The end iterator can be stepped back, which reaches the last element.
    --last;
    EXPECT_EQ(last->asString(), "y");
    const Value scalar(3);
    // A scalar gives an empty range, so a loop over any value needs no kind check first.
    EXPECT_TRUE(scalar.begin() == scalar.end());
    // A writable iterator converts to a const one; the reverse would give write access to const
    // values.
    MYJson::Value::const_iterator converted = object.begin();
    EXPECT_STREQ(converted.memberName(), "a");
}

TEST(MYJsonTest, MembersCanBeRemovedInsertedAndListed) {
    Value object = parse("{\"z\":1,\"a\":2,\"m\":3}");
    EXPECT_EQ(object.getMemberNames(), (Value::Members{"a", "m", "z"}));
    Value removed;
    EXPECT_TRUE(object.removeMember(std::string("m"), &removed));
    EXPECT_EQ(removed, Value(3));
    // The first call has already taken "m" out, so a second removal reports false.
    EXPECT_FALSE(object.removeMember(std::string("m"), &removed));
    object.removeMember("z");
    EXPECT_EQ(write(object), "{\"a\":2}\n");
    EXPECT_TRUE(object.isMember("a"));
    EXPECT_FALSE(object.isMember(std::string("z")));
    EXPECT_TRUE(Value(5).getMemberNames().empty());
    // The key has four bytes, the second of them zero. Passing a begin and an end makes the whole
    // of it count, which is why the object later holds this key and yet has no member "k".
    const std::string key("k\0ey", 4);
    const Value* none = object.find(key.data(), key.data() + key.size());
    // Unlike the writable operator[], find does not create the member it fails to find.
    EXPECT_EQ(none, nullptr);
    object[key] = 1;
    EXPECT_NE(object.find(key.data(), key.data() + key.size()), nullptr);
    EXPECT_FALSE(object.isMember("k"));

    Value array = parse("[1,3]");
    EXPECT_TRUE(array.insert(1, Value(2)));
    // An index equal to the size is still valid and appends. Index 9 is past the end and is
    // refused, with no nulls filled in up to it.
    EXPECT_TRUE(array.insert(3, Value(4)));
    EXPECT_FALSE(array.insert(9, Value(5)));
    EXPECT_EQ(write(array), "[1,2,3,4]\n");
    EXPECT_TRUE(array.removeIndex(0, &removed));
    EXPECT_EQ(removed, Value(1));
    EXPECT_FALSE(array.removeIndex(7, nullptr));
    EXPECT_EQ(write(array), "[2,3,4]\n");
    Value text("t");
    EXPECT_TRUE(text.append(1).isNull()); // not an array: scratch only
    // Insert on a value that is neither array nor null reports false and leaves the text as it
    // was.
    EXPECT_FALSE(text.insert(0, Value(1)));
    EXPECT_EQ(text, Value("t"));
}

TEST(MYJsonTest, WriterMatchesTheLibraryOnFixedTrees) {
    const std::vector<std::string> texts = {
        "null",
        "{}",
        "[]",
        "0",
        "-0",
        "[0.1,1.5,-2.25,1e300,5e-324,123456789012345678901234567890]",
        "[9223372036854775807,-9223372036854775808,18446744073709551615,2147483648]",
        "{\"b\":[true,false,null],\"a\":{\"\":\"\",\"A\":1},\"\\u00e9\":\"caf\\u00e9\"}",
        "\"quote \\\" backslash \\\\ slash / tab \\t nl \\n cr \\r bs \\b ff \\f\"",
        "\"\\u0001\\u001f\\u007f\\u0000x\"",
        "\"\\ud83d\\ude00 \\u20ac \\u4e2d\\u6587\"",
        "{\"nested\":{\"deeper\":{\"deepest\":[[],[{}],[[1]]]}}}",
        "[1.0, 2.00, 3e2, 1E-2, -0.0]",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        bool ok = false;
        Value value = parse(text, &ok);
        ASSERT_TRUE(ok);
        // Parsed by the library and written by the library...
        Json::Value theirs;
        Json::Reader reader;
        ASSERT_TRUE(reader.parse(text, theirs));
        // This expectation does not involve our code at any step: the library both reads and
        // writes the text. The comparison below therefore covers our reader and our writer
        // together.
        std::string expected = jsonCppWrite(theirs);
        // ...equals parsed and written here.
        EXPECT_EQ(write(value), expected);
        // Starts from our tree instead, converted by toJsonCpp, once with default options and once
        // with all three switched on.
        expectSameAsJsonCpp(value);
        expectSameAsJsonCpp(value, {true, true, true});
    }
}

TEST(MYJsonTest, WriterOptionsMatchTheLibrary) {
    // Holds a null both as a member and as an element, the two places where the null option can
    // change the output.
    Value value = parse("{\"a\":null,\"b\":[null,1]}");
    expectSameAsJsonCpp(value, {true, false, false});
    expectSameAsJsonCpp(value, {false, true, false});
    expectSameAsJsonCpp(value, {false, false, true});
    MYJson::FastWriter writer;
    writer.dropNullPlaceholders();
    // With the placeholder dropped, only the key and the comma remain. Such output is no longer
    // valid JSON, so our own reader is not expected to take it back.
    EXPECT_EQ(writer.write(value), "{\"a\":,\"b\":[,1]}\n");
}

TEST(MYJsonTest, WriterEscapesEveryOneAndTwoByteTextLikeTheLibrary) {
    // Covers all 256 single bytes and all 65536 pairs, so each lead byte is seen cut off at the
    // end and followed by every possible next byte.
    for (int first = 0; first < 256; ++first) {
        std::string one(1, static_cast<char>(first));
        expectSameAsJsonCpp(Value(one));
        for (int second = 0; second < 256; ++second) {
            std::string two = one + static_cast<char>(second);
            // Built from a begin and an end pointer, since a C string would lose everything from a
            // zero byte on.
            Json::Value theirs(two.data(), two.data() + two.size());
            MYJson::FastWriter writer;
            ASSERT_EQ(writer.write(Value(two)), jsonCppWrite(theirs))
                << std::hex << first << " " << second;
        }
    }
}

TEST(MYJsonTest, WriterEscapesRandomBytesLikeTheLibrary) {
    // Mostly high bytes, so malformed, overlong, surrogate and out-of-range
    // UTF-8 sequences of every length turn up.
    std::mt19937 random(20240611);
    // UTF-8 sequences take at most four bytes, so nine leave room for a whole or broken sequence
    // with others around it.
    std::uniform_int_distribution<int> length(1, 9);
    std::uniform_int_distribution<int> highByte(0x80, 0xFF);
    std::uniform_int_distribution<int> anyByte(0, 0xFF);
    std::uniform_int_distribution<int> coin(0, 3);
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        int n = length(random);
        for (int k = 0; k < n; ++k) {
            // One byte in four is drawn from the full range and the rest from 0x80 up, so about
            // seven in eight are high (3/4 + 1/4 * 1/2).
            text += static_cast<char>(coin(random) == 0 ? anyByte(random) : highByte(random));
        }
        Json::Value theirs(text.data(), text.data() + text.size());
        MYJson::FastWriter writer;
        std::string mine = writer.write(Value(text));
        std::string expected = jsonCppWrite(theirs);
        if (mine != expected) {
            std::string hex;
            // The loop variable is unsigned on purpose: a negative char would be widened and
            // printed as ffffff.., which does not fit the four-byte buffer.
            for (unsigned char c : text) {
                char buffer[4];
                std::snprintf(buffer, sizeof buffer, "%02x ", c);
                hex += buffer;
            }
            // Stops at the first mismatch and prints its bytes in hex, as the text itself may not
            // be printable.
            FAIL() << "bytes " << hex << " gave " << mine << " expected " << expected;
        }
    }
}

TEST(MYJsonTest, WriterMatchesTheLibraryOnRandomTrees) {
    std::mt19937_64 random(77);
    // A std::function and not auto, because the lambda has to call itself by name.
    std::function<Value(int)> makeTree = [&](int depth) -> Value {
        // Kinds 6 and 7 are the containers. Below depth 3 only the six scalar kinds are drawn,
        // which ends the recursion.
        int kind = static_cast<int>(random() % (depth > 3 ? 6 : 8));
        switch (kind) {
        case 0: return Value();
        case 1: return Value(static_cast<long long>(random()));
        case 2: return Value(static_cast<unsigned long long>(random()));
        case 3: {
            // Any bit pattern: subnormals, huge, tiny, infinities, NaN.
            uint64_t bits = random();
            double d;
            // Copying the bytes is the well-defined way to read an integer's bits as a double.
            std::memcpy(&d, &bits, sizeof d);
            if (random() % 3 == 0) {
                // Random bits almost never give a short decimal, so about a third of the reals are
                // replaced by eighths from -125 to 124.875, whole numbers among them.
                d = static_cast<double>(static_cast<int>(random() % 2000) - 1000) / 8.0;
            }
            return Value(d);
        }
        case 4: return Value(random() % 2 == 0);
        case 5: {
            std::string text;
            size_t n = random() % 12;
            for (size_t k = 0; k < n; ++k) {
                text += static_cast<char>(random() % 256);
            }
            return Value(text);
        }
        case 6: {
            // The kind is set explicitly, because a plain Value with nothing appended would stay
            // null instead of being an empty array.
            Value array(MYJson::arrayValue);
            size_t n = random() % 5;
            for (size_t k = 0; k < n; ++k) {
                array.append(makeTree(depth + 1));
            }
            return array;
        }
        default: {
            Value object(MYJson::objectValue);
            size_t n = random() % 5;
            for (size_t k = 0; k < n; ++k) {
                std::string key;
                size_t keyLength = random() % 4;
                for (size_t c = 0; c < keyLength; ++c) {
                    key += static_cast<char>(random() % 256);
                }
                // Random keys of up to three bytes can repeat, the empty one above all. A repeat
                // overwrites the earlier member, so the object may end up with fewer than n.
                object[key] = makeTree(depth + 1);
            }
            return object;
        }
        }
    };
    for (int i = 0; i < 3000; ++i) {
        Value tree = makeTree(0);
        expectSameAsJsonCpp(tree);
    }
}

TEST(MYJsonTest, ReaderKeepsTheLibraryNumberKinds) {
    struct Row {
        const char* text;
        MYJson::ValueType type;
    };
    // The kind follows from the spelling and the size. Whole numbers up to 2147483647 and all
    // negative ones down to the 64-bit minimum are int, larger ones are uint up to
    // 18446744073709551615, and one more than that becomes a real. A point or an exponent makes a
    // real even for a whole number such as 1e2.
    const std::vector<Row> rows = {
        {"2147483647", MYJson::intValue},
        {"2147483648", MYJson::uintValue},
        {"-5", MYJson::intValue},
        {"-9223372036854775808", MYJson::intValue},
        {"18446744073709551615", MYJson::uintValue},
        {"18446744073709551616", MYJson::realValue},
        {"1.0", MYJson::realValue},
        {"1e2", MYJson::realValue},
        {"\"1\"", MYJson::stringValue},
        {"true", MYJson::booleanValue},
    };
    for (const Row& row : rows) {
        bool ok = false;
        Value value = parse(row.text, &ok);
        EXPECT_TRUE(ok) << row.text;
        EXPECT_EQ(value.type(), row.type) << row.text;
    }
}

TEST(MYJsonTest, ReaderAcceptsCommentsAndAnyTopLevelValue) {
    bool ok = false;
    // The comment after the 1 ends at the line feed, so the closing brace behind it still counts.
    Value value = parse("// leading\n{ /* inside */ \"a\" : 1 // after\n}", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(value["a"].asInt(), 1);
    EXPECT_EQ(parse("\"just text\"", &ok).asString(), "just text");
    EXPECT_TRUE(ok);
    // Parsing stops after the first complete value. A true result therefore does not prove that
    // the whole text was JSON.
    EXPECT_EQ(parse("7 trailing words", &ok).asInt(), 7);
    EXPECT_TRUE(ok);
}

TEST(MYJsonTest, ReaderFailsOnMalformedTextWithoutThrowing) {
    // Besides broken syntax the list holds an unknown escape (\x41), a byte order mark before the
    // object, and nesting thousands of levels deep, which must end in an error and not exhaust the
    // stack.
    const std::vector<std::string> bad = {
        "", "   ", "{", "[1,2", "{\"a\":", "{\"a\" 1}", "[1,]", "tru", "nul", "\"open",
        "{'a':1}", "[1 2]", "\"\\x41\"", "{\"a\":1,}", "\xef\xbb\xbf{}",
        std::string(100000, '['), std::string(5000, '{') + "\"a\":1",
    };
    for (const std::string& text : bad) {
        MYJson::Reader reader;
        Value root;
        // Only the first 20 characters are printed, as the nested texts are up to 100000 long.
        EXPECT_FALSE(reader.parse(text, root)) << text.substr(0, 20);
        bool libraryAccepts = true;
        try {
            Json::Reader theirs;
            Json::Value theirRoot;
            libraryAccepts = theirs.parse(text, theirRoot);
        } catch (const std::exception&) {
            libraryAccepts = false; // the library throws on deep nesting
        }
        // Checks the list itself: leniency elsewhere must not make us refuse something the library
        // would take.
        EXPECT_FALSE(libraryAccepts) << text.substr(0, 20);
        EXPECT_FALSE(reader.getFormattedErrorMessages().empty());
    }
    MYJson::Reader reader;
    Value root;
    // A null range counts as a text without a value: it fails and is not dereferenced.
    EXPECT_FALSE(reader.parse(nullptr, nullptr, root));
}

// A name cut between the two UTF-16 halves of a character (as a service
// that counts names in UTF-16 units cuts it) holds a lone half's escape:
// it reads as U+FFFD, so the rest of the text is read; a whole pair reads
// as its character, and what is not JSON for another reason stays so.
struct SurrogateCase {
    const char* name;
    std::string text;
    // When this is false the expected value is not looked at, so those cases leave it empty.
    bool parses;
    std::string value; // the "n" member read
};

TEST(MYJsonTest, ALoneSurrogateEscapeReadsAsTheReplacementCharacter) {
    const std::string fffd = "\xef\xbf\xbd";
    // The character behind the pair d83d de00: 0x10000 + (0x3d << 10) + 0x200 = 0x1F600, here as
    // its four UTF-8 bytes.
    const std::string grin = "\xf0\x9f\x98\x80";
    // The raw strings hand the escapes to the reader unprocessed. A high half must be joined only
    // to a low half directly behind it: in high, high, low the first becomes U+FFFD and the other
    // two still form the character. After an escaped backslash, ud83d is ordinary text.
    const std::vector<SurrogateCase> cases = {
        {"lone high", R"({"n":"Kids room \ud83d","id":7})", true, "Kids room " + fffd},
        {"lone high, capitals", R"({"n":"a\uD83Db","id":7})", true, "a" + fffd + "b"},
        {"lone low", R"({"n":"a\ude00b","id":7})", true, "a" + fffd + "b"},
        {"high before another escape", R"({"n":"\ud83d\u0041","id":7})", true, fffd + "A"},
        {"high before a high and its low", R"({"n":"\ud83d\ud83d\ude00","id":7})", true, fffd + grin},
        {"reversed pair", R"({"n":"\ude00\ud83d","id":7})", true, fffd + fffd},
        {"high at the string's end, then text", R"({"n":"\ud83dx","id":7})", true, fffd + "x"},
        {"whole pair", R"({"n":"\ud83d\ude00","id":7})", true, grin},
        {"escaped backslash before u", R"({"n":"\\ud83d","id":7})", true, "\\ud83d"},
        {"high at the text's end", R"({"n":"\ud83d)", false, ""},
        {"high before a broken escape", R"({"n":"\ud83d\uZZZZ","id":7})", false, ""},
    };
    for (const SurrogateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both feature sets must treat the escapes alike, so each case runs through either reader.
        for (const MYJson::Features features : {MYJson::Features::all(), MYJson::Features::commentsRefused()}) {
            MYJson::Reader reader(features);
            Value root;
            ASSERT_EQ(reader.parse(c.text, root), c.parses) << reader.getFormattedErrorMessages();
            if (c.parses) {
                EXPECT_EQ(root["n"].asString(), c.value);
                // This member follows the name, so it is found only if reading resumed at the
                // right place after the replaced escape.
                EXPECT_EQ(root["id"].asInt(), 7) << "the rest of the text is read";
            }
        }
    }
    // In a member's name, in an array, and through the helpers that read
    // outside text.
    Value named = parse(R"({"\udbff":[1,"\udc00"]})");
    // The replacement applies to member names too, so the member is found under U+FFFD and not
    // under the escape it was written with.
    EXPECT_EQ(named[fffd][1u].asString(), fffd);
    EXPECT_EQ(parse("\"\\ud800\"").asString(), fffd);
    // The broken text's messages still point at the column the text had.
    MYJson::Reader reader;
    Value root;
    EXPECT_FALSE(reader.parse(R"({"n":"\ud83d" x})", root));
    // The stray x is the 15th character: the name and the opening quote take 6, the escape 6, then
    // a quote and a space. Counted after the escape had become the three bytes of U+FFFD, it would
    // be at 12.
    EXPECT_NE(reader.getFormattedErrorMessages().find("Column 15"), std::string::npos)
        << reader.getFormattedErrorMessages();
}

TEST(MYJsonTest, ReaderLeavesWhatTheLibraryLeavesOnFailure) {
    // An array or object keeps what was read before the break.
    bool ok = true;
    Value array = parse("[1,2", &ok);
    // The flag was true beforehand, so false can only come from this parse.
    EXPECT_FALSE(ok);
    EXPECT_EQ(write(array), "[1,2]\n");
    Value object = parse("{\"a\":1,\"b\":", &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(object.isObject());
    // Only the finished member is checked; what is kept for "b", whose value is missing, is left
    // open here.
    EXPECT_EQ(object["a"].asInt(), 1);
    // A text that breaks before any value leaves the old root alone.
    MYJson::Reader reader;
    Value old(5);
    // Uses a reader directly, since the parse helper starts from a null root and could not show
    // that an old value survives.
    EXPECT_FALSE(reader.parse("tru", old));
    EXPECT_EQ(old, Value(5));
    // A good parse replaces the old root.
    EXPECT_TRUE(reader.parse("[3]", old));
    EXPECT_EQ(write(old), "[3]\n");
    // The same reader failed just before, so a good parse must also drop the earlier messages.
    EXPECT_EQ(reader.getFormattedErrorMessages(), "");
}

TEST(MYJsonTest, WrittenTreesReadBackEqual) {
    Value tree;
    tree["int"] = -12;
    // Above maxInt on purpose. Equality includes the kind, and a small uint such as 1u would be
    // read back as an int and compare unequal.
    tree["uint"] = 4000000000u;
    tree["real"] = 0.1;
    tree["text"] = std::string("line\nbreak \"q\" \xe4\xb8\xad");
    tree["flags"].append(true);
    tree["flags"].append(false);
    tree["none"] = Value();
    tree["empty"] = Value(MYJson::objectValue);
    const std::string text = write(tree);
    bool ok = false;
    Value back = parse(text, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back, tree);
}

TEST(MYJsonTest, ConversionToTheLibraryTreeKeepsEveryByte) {
    Value tree = parse("{\"a\":[1,2.5,\"x\",null,true,{}],\"b\":18446744073709551615}");
    // Two zero bytes, given with their length; any step through a C string would turn them into an
    // empty text.
    tree["zero"] = std::string("\0\0", 2);
    Json::Value theirs;
    MYJson::toJsonCpp(tree, theirs);
    EXPECT_EQ(MYJson::fromJsonCpp(theirs), tree);
    EXPECT_EQ(theirs["b"].type(), Json::uintValue);
    EXPECT_EQ(theirs["zero"].asString(), std::string("\0\0", 2));
}

TEST(MYJsonTest, SharedNullStaysNull) {
    EXPECT_TRUE(Value::null.isNull());
    EXPECT_TRUE(Value::nullSingleton().isNull());
    const Value object = parse("{}");
    // Compares addresses: a failed lookup on a const object returns a reference to the one shared
    // null, so it stays valid after the object is gone.
    EXPECT_EQ(&object["missing"], &Value::null);
}

TEST(MYJsonTest, ConvertibilityFollowsJsonCppForEveryKindAndEdge) {
    // The numbers sit on both sides of the 32-bit limits, signed and unsigned. The halves just
    // above them, such as 2147483647.5, show whether the range check is made before or after the
    // fraction is cut.
    const char* texts[] = {"null", "true", "false", "0", "-1", "1", "2147483647", "2147483648", "-2147483648",
                           "-2147483649", "4294967295", "4294967296", "18446744073709551615", "0.0", "-0.5",
                           "0.5", "2147483647.5", "4294967295.0", "4294967295.5", "-1e300", "1e300",
                           "\"\"", "\"text\"", "[]", "[1]", "{}", "{\"a\":1}"};
    const MYJson::ValueType kinds[] = {MYJson::nullValue,   MYJson::intValue,     MYJson::uintValue,
                                       MYJson::realValue,   MYJson::stringValue,  MYJson::booleanValue,
                                       MYJson::arrayValue,  MYJson::objectValue};
    for (const char* text : texts) {
        Json::Value reference;
        Json::Reader jsonCpp;
        ASSERT_TRUE(jsonCpp.parse(std::string("[") + text + "]", reference)) << text;
        bool ok = false;
        // Takes a copy of the element, because the array returned by parse is a temporary that
        // ends with this statement; a writable reference into it would dangle.
        const Value ours = parse(std::string("[") + text + "]", &ok)[0];
        ASSERT_TRUE(ok) << text;
        for (MYJson::ValueType kind : kinds) {
            // The cast carries the kind over by its number, so both libraries' enums have to list
            // the kinds in the same order.
            EXPECT_EQ(ours.isConvertibleTo(kind), reference[0].isConvertibleTo(static_cast<Json::ValueType>(kind)))
                << text << " to kind " << kind;
        }
    }
}
