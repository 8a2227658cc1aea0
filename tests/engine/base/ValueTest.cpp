/*
 * Pins down how Value behaves: its type tags, conversions between plain kinds, access to its three
 * container kinds, copying and moving, equality, and the text of getDescription(). Many of the
 * tests walk a table of rows and compare what a Value returns with what the row expects. Refused
 * calls are checked through LogCapture: the test announces the message with
 * expectBrokenPrecondition(), makes the calls and compares the captured lines. nestedTree() builds
 * an equal, independent tree on every call, so copy, move and assignment tests can compare a value
 * they have touched with a fresh one.
 */
#include "engine/base/Value.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>

namespace tess {
namespace {

// Holds the whole logged line, prefix included, because the captured lines are compared with it
// for equality.
const std::string kOnlyBaseTypes =
    "Assert failed: Only base type (bool, string, float, double, int) could be converted";

// The numbers are spelled out instead of taken from Value::Type, so reordering or inserting
// enumerators fails here even though the code would still compile.
TEST(Value, TypeTagsKeepTheirNumbers) {
    struct Row {
        Value value;
        int tag;
    };
    const Row rows[] = {
        {Value(), 0},
        {Value(static_cast<unsigned char>(9)), 1},
        {Value(9), 2},
        {Value(9.0f), 3},
        {Value(9.0), 4},
        {Value(true), 5},
        {Value("nine"), 6},
        {Value(ValueVector{}), 7},
        {Value(ValueMap{}), 8},
        {Value(ValueMapIntKey{}), 9},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(static_cast<int>(row.value.getType()), row.tag);
    }
    EXPECT_EQ(Value::Null.getType(), Value::Type::NONE);
}

// One source value and the result expected from each of the five plain getters; name only labels
// the row in a failure message.
struct ConversionRow {
    const char* name;
    Value value;
    int asInt;
    float asFloat;
    double asDouble;
    bool asBool;
    std::string asString;
};

// Reals truncate toward zero (3.9 gives 3, -3.9 gives -3), and what does not fit an int stops at
// its limit (1e10f gives INT_MAX). For text, asInt() reads a leading decimal integer only, so
// "1e3" is 1 and "0x1A" is 0, while asFloat() and asDouble() read 1000 and 26. asBool() is false
// for exactly the texts "0" and "false" in this table; "", "00" and "False" are true.
TEST(Value, PlainKindsConvertToEveryOtherKind) {
    const ConversionRow rows[] = {
        {"none", Value(), 0, 0.0f, 0.0, false, ""},
        {"byte 200", Value(static_cast<unsigned char>(200)), 200, 200.0f, 200.0, true, "200"},
        {"byte 0", Value(static_cast<unsigned char>(0)), 0, 0.0f, 0.0, false, "0"},
        {"int -7", Value(-7), -7, -7.0f, -7.0, true, "-7"},
        {"int 0", Value(0), 0, 0.0f, 0.0, false, "0"},
        {"int max", Value(INT_MAX), INT_MAX, 2147483648.0f, 2147483647.0, true, "2147483647"},
        {"int min", Value(INT_MIN), INT_MIN, -2147483648.0f, -2147483648.0, true, "-2147483648"},
        {"float 3.9", Value(3.9f), 3, 3.9f, static_cast<double>(3.9f), true, "3.9"},
        {"float -3.9", Value(-3.9f), -3, -3.9f, static_cast<double>(-3.9f), true, "-3.9"},
        {"float 0.5", Value(0.5f), 0, 0.5f, 0.5, true, "0.5"},
        {"float -0.0", Value(-0.0f), 0, -0.0f, -0.0, false, "-0"},
        {"float 1e10", Value(1e10f), INT_MAX, 1e10f, 1e10, true, "10000000000"},
        {"float -1e10", Value(-1e10f), INT_MIN, -1e10f, -1e10, true, "-10000000000"},
        {"double 3.9", Value(3.9), 3, 3.9f, 3.9, true, "3.9"},
        {"double 0.1", Value(0.1), 0, 0.1f, 0.1, true, "0.1"},
        {"double 100000", Value(100000.0), 100000, 100000.0f, 100000.0, true, "100000"},
        {"double -2147483648.9", Value(-2147483648.9), INT_MIN, -2147483648.0f, -2147483648.9, true,
         "-2147483648.9"},
        {"double 2147483647.9", Value(2147483647.9), INT_MAX, 2147483648.0f, 2147483647.9, true,
         "2147483647.9"},
        {"bool true", Value(true), 1, 1.0f, 1.0, true, "true"},
        {"bool false", Value(false), 0, 0.0f, 0.0, false, "false"},
        {"string 12abc", Value("12abc"), 12, 12.0f, 12.0, true, "12abc"},
        {"string ' -7'", Value(" -7"), -7, -7.0f, -7.0, true, " -7"},
        {"string blanks", Value("\t\n 8"), 8, 8.0f, 8.0, true, "\t\n 8"},
        {"string +42", Value("+42"), 42, 42.0f, 42.0, true, "+42"},
        {"string empty", Value(""), 0, 0.0f, 0.0, true, ""},
        {"null text", Value(static_cast<const char*>(nullptr)), 0, 0.0f, 0.0, true, ""},
        {"string 3.9", Value("3.9"), 3, 3.9f, 3.9, true, "3.9"},
        {"string 1e3", Value("1e3"), 1, 1000.0f, 1000.0, true, "1e3"},
        {"string 0", Value("0"), 0, 0.0f, 0.0, false, "0"},
        {"string false", Value("false"), 0, 0.0f, 0.0, false, "false"},
        {"string False", Value("False"), 0, 0.0f, 0.0, true, "False"},
        {"string true", Value("true"), 0, 0.0f, 0.0, true, "true"},
        {"string 00", Value("00"), 0, 0.0f, 0.0, true, "00"},
        {"string abc", Value("abc"), 0, 0.0f, 0.0, true, "abc"},
        {"string - 5", Value("- 5"), 0, 0.0f, 0.0, true, "- 5"},
        {"string hex", Value("0x1A"), 0, 26.0f, 26.0, true, "0x1A"},
        {"string overflow", Value("99999999999"), INT_MAX, 99999999999.0f, 99999999999.0, true,
         "99999999999"},
        {"string underflow", Value("-99999999999"), INT_MIN, -99999999999.0f, -99999999999.0, true,
         "-99999999999"},
        {"string far overflow", Value("123456789012345678901234567890"), INT_MAX, static_cast<float>(1.2345678901234568e29),
         1.2345678901234568e29, true, "123456789012345678901234567890"},
        {"std::string", Value(std::string("7 dwarfs")), 7, 7.0f, 7.0, true, "7 dwarfs"},
    };
    // Capturing starts before the first getter runs, so the check after the loop covers every
    // conversion: even text without a number, such as "abc", must give 0 without a log line.
    test::LogCapture logs;
    for (const ConversionRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.value.asInt(), row.asInt);
        // The comparison is exact, with no tolerance. Since -0.0 equals 0.0, the sign in the
        // "float -0.0" row is proved only by its text, "-0".
        EXPECT_EQ(row.value.asFloat(), row.asFloat);
        EXPECT_EQ(row.value.asDouble(), row.asDouble);
        EXPECT_EQ(row.value.asBool(), row.asBool);
        EXPECT_EQ(row.value.asString(), row.asString);
    }
    EXPECT_TRUE(logs.lines().empty());
}

// C++ leaves the cast of NaN or an infinity to int undefined, so asInt() has to settle these cases
// itself: 0 for NaN and the nearer int limit for an infinity. NaN counts as true because it is not
// equal to zero.
TEST(Value, NotANumberReadsAsZeroIntegerAndTrue) {
    for (const Value& value : {Value(std::nanf("")), Value(std::nan(""))}) {
        EXPECT_EQ(value.asInt(), 0);
        EXPECT_TRUE(value.asBool());
        // NaN is not equal even to itself, so EXPECT_EQ could not check these two getters.
        EXPECT_TRUE(std::isnan(value.asFloat()));
        EXPECT_TRUE(std::isnan(value.asDouble()));
        EXPECT_EQ(value.asString(), "nan");
    }
    EXPECT_EQ(Value(std::numeric_limits<double>::infinity()).asInt(), INT_MAX);
    EXPECT_EQ(Value(-std::numeric_limits<float>::infinity()).asInt(), INT_MIN);
    EXPECT_EQ(Value(std::numeric_limits<double>::infinity()).asString(), "inf");
}

// The text of a real must carry enough digits to parse back to the identical value. Random bit
// patterns reach very large, very small and negative numbers alike, which picking values from a
// plain numeric range would hardly do.
TEST(Value, RealsAsTextReadBackToTheSameValue) {
    // The fixed seed repeats the same patterns on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(12345);
    std::uniform_int_distribution<uint32_t> bits32;
    std::uniform_int_distribution<uint64_t> bits64;
    for (int i = 0; i < 2000; ++i) {
        uint32_t floatBits = bits32(random);
        float f;
        // Copying the bytes turns the bit pattern into a float without breaking the aliasing
        // rules, as a pointer cast would.
        std::memcpy(&f, &floatBits, sizeof f);
        // Some patterns encode NaN or an infinity. NaN would fail the equality below even if its
        // text were right, so only finite numbers go through the round trip.
        if (std::isfinite(f)) {
            EXPECT_EQ(std::strtof(Value(f).asString().c_str(), nullptr), f) << Value(f).asString();
        }
        uint64_t doubleBits = bits64(random);
        double d;
        std::memcpy(&d, &doubleBits, sizeof d);
        if (std::isfinite(d)) {
            EXPECT_EQ(std::strtod(Value(d).asString().c_str(), nullptr), d) << Value(d).asString();
        }
    }
    // The largest double is about 1.8e308, which has 309 digits before the point. That length
    // shows the text is written out in full, without an exponent.
    EXPECT_EQ(Value(std::numeric_limits<double>::max()).asString().size(), 309u);
    // The smallest positive double is about 4.9e-324. One digit is enough to read it back, so the
    // text is a 5 in the 324th decimal place, after 323 zeros.
    EXPECT_EQ(Value(std::numeric_limits<double>::denorm_min()).asString(),
              "0." + std::string(323, '0') + "5");
}

// A container answers a plain getter with that type's zero, false or empty text and logs one line
// per call.
TEST(Value, ContainersRefusePlainConversions) {
    ValueMap map{{"k", Value(1)}};
    ValueMapIntKey intKeyMap{{3, Value("x")}};
    // The empty vector is included to show that the refusal depends on the kind and not on the
    // contents.
    const Value containers[] = {Value(ValueVector{Value(1)}), Value(map), Value(intKeyMap),
                                Value(ValueVector{})};
    for (const Value& value : containers) {
        // A new capture for each container keeps the line count separate: five getter calls, five
        // equal lines.
        test::LogCapture logs;
        test::LogCapture::expectBrokenPrecondition(kOnlyBaseTypes);
        EXPECT_EQ(value.asInt(), 0);
        EXPECT_EQ(value.asFloat(), 0.0f);
        EXPECT_EQ(value.asDouble(), 0.0);
        EXPECT_FALSE(value.asBool());
        EXPECT_EQ(value.asString(), "");
        EXPECT_EQ(logs.lines(), std::vector<std::string>(5, kOnlyBaseTypes));
    }
}

// Each container getter has a const and a non-const overload, and both must log when the kind
// differs. A row of a plain kind therefore expects six lines, and a container row four, because
// its own getter stays silent twice.
TEST(Value, ContainerAccessRequiresTheMatchingKind) {
    test::LogCapture::expectBrokenPrecondition("The value type isn't Type::VECTOR");
    test::LogCapture::expectBrokenPrecondition("The value type isn't Type::MAP");
    test::LogCapture::expectBrokenPrecondition("The value type isn't Type::INT_KEY_MAP");
    struct Row {
        Value value;
        bool isVector, isMap, isIntKeyMap;
    };
    const Row rows[] = {
        {Value(), false, false, false},
        {Value(1), false, false, false},
        {Value("[]"), false, false, false},
        {Value(ValueVector{Value(1)}), true, false, false},
        {Value(ValueMap{{"a", Value(1)}}), false, true, false},
        {Value(ValueMapIntKey{{1, Value(1)}}), false, false, true},
    };
    const std::string notVector = "Assert failed: The value type isn't Type::VECTOR";
    const std::string notMap = "Assert failed: The value type isn't Type::MAP";
    const std::string notIntKeyMap = "Assert failed: The value type isn't Type::INT_KEY_MAP";
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.value.getType()));
        // The copy picks the non-const overloads and the const reference below picks the const
        // ones. Keeping row.value untouched also gives the last check of the loop something to
        // compare with.
        Value editable = row.value;
        const Value& readOnly = row.value;
        test::LogCapture logs;
        std::vector<std::string> expected;

        // Bound by reference because the address is compared below; a copy would have an address
        // of its own.
        const auto& readOnlyValueVector = readOnly.asValueVector();
        EXPECT_EQ(readOnlyValueVector.size(), row.isVector ? 1u : 0u);
        EXPECT_EQ(editable.asValueVector().size(), row.isVector ? 1u : 0u);
        if (!row.isVector) {
            // On a mismatch the const overload must return the shared empty vector itself, not
            // merely some empty vector.
            EXPECT_EQ(&readOnlyValueVector, &ValueVectorNull);
            // One line for the const call and one for the non-const call. Lines are appended in
            // the order the getters run, since the whole list is compared at the end.
            expected.insert(expected.end(), {notVector, notVector});
        }
        const auto& readOnlyValueMap = readOnly.asValueMap();
        EXPECT_EQ(readOnlyValueMap.size(), row.isMap ? 1u : 0u);
        EXPECT_EQ(editable.asValueMap().size(), row.isMap ? 1u : 0u);
        if (!row.isMap) {
            EXPECT_EQ(&readOnlyValueMap, &ValueMapNull);
            expected.insert(expected.end(), {notMap, notMap});
        }
        const auto& readOnlyIntKeyMap = readOnly.asIntKeyMap();
        EXPECT_EQ(readOnlyIntKeyMap.size(), row.isIntKeyMap ? 1u : 0u);
        EXPECT_EQ(editable.asIntKeyMap().size(), row.isIntKeyMap ? 1u : 0u);
        if (!row.isIntKeyMap) {
            EXPECT_EQ(&readOnlyIntKeyMap, &ValueMapIntKeyNull);
            expected.insert(expected.end(), {notIntKeyMap, notIntKeyMap});
        }
        EXPECT_EQ(logs.lines(), expected);
        // A refused non-const access must not turn the value into the requested kind: Value(1) is
        // still the int 1 after all three getters.
        EXPECT_EQ(editable, row.value);
    }
}

// On a mismatch the non-const getters still return something that can be written to. Such a write
// must reach neither the value nor the shared empty containers, which other refused calls hand
// out.
TEST(Value, WritingIntoARefusedContainerChangesNothingShared) {
    test::LogCapture::expectBrokenPrecondition("The value type isn't Type::MAP");
    test::LogCapture::expectBrokenPrecondition("The value type isn't Type::VECTOR");
    test::LogCapture::expectBrokenPrecondition("The value type isn't Type::INT_KEY_MAP");
    test::LogCapture logs;
    Value number(5);
    number.asValueMap()["stray"] = Value(1);
    number.asValueVector().push_back(Value(2));
    number.asIntKeyMap()[4] = Value(3);
    // Asking again shows that the earlier write did not linger: each refused call has to hand back
    // an empty container, even right after one was filled.
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_TRUE(number.asIntKeyMap().empty());
    EXPECT_TRUE(ValueMapNull.empty());
    EXPECT_TRUE(ValueVectorNull.empty());
    EXPECT_TRUE(ValueMapIntKeyNull.empty());
    // The value keeps both its kind and its number through all the refused calls.
    EXPECT_EQ(number, Value(5));
}

// With the matching kind, the non-const getters return a reference to the stored container, so
// changes made through one call are seen by the next.
TEST(Value, ContainerAccessReachesThePayloadItself) {
    Value map(ValueMap{});
    map.asValueMap()["answer"] = 42;
    EXPECT_EQ(map.asValueMap().at("answer").asInt(), 42);
    // A missing key looked up by subscript is added as an empty value.
    EXPECT_EQ(map.asValueMap()["missing"].getType(), Value::Type::NONE);
    // Two entries: "answer" and the "missing" key that the subscript above has just added.
    EXPECT_EQ(map.asValueMap().size(), 2u);

    Value list(ValueVector{});
    list.asValueVector().push_back("a");
    list.asValueVector().push_back(2.5);
    EXPECT_EQ(list.asValueVector().size(), 2u);
    // The literal 2.5 is a double, so the element keeps kind DOUBLE and is not narrowed to FLOAT.
    EXPECT_EQ(list.asValueVector()[1].getType(), Value::Type::DOUBLE);

    Value intKeys(ValueMapIntKey{});
    intKeys.asIntKeyMap()[-1] = true;
    EXPECT_TRUE(intKeys.asIntKeyMap().at(-1).asBool());
}

// Building a Value from an rvalue container takes over its storage, while building from an lvalue
// duplicates it and leaves the two independent.
TEST(Value, MovedContainersAreTakenOverAndCopiedOnesDuplicated) {
    ValueVector vector{Value(1), Value("two")};
    // Noted before the move, because the source vector can no longer be asked for it afterwards.
    const Value* firstElement = vector.data();
    Value moved(std::move(vector));
    // The same element address proves that the storage itself changed hands; a copy would have
    // allocated its elements elsewhere.
    EXPECT_EQ(moved.asValueVector().data(), firstElement);

    ValueMap map{{"k", Value("v")}};
    Value copied(map);
    map["k"] = Value("changed");
    EXPECT_EQ(copied.asValueMap().at("k").asString(), "v");

    ValueMapIntKey intKeyMap{{1, Value(1)}};
    Value movedIntKeys(std::move(intKeyMap));
    EXPECT_EQ(movedIntKeys.asIntKeyMap().size(), 1u);

    std::string text(100, 'x');
    Value movedText(std::move(text));
    // Only the text is checked here, not whether its buffer was taken over.
    EXPECT_EQ(movedText.asString(), std::string(100, 'x'));
}

// Builds a tree that contains all three container kinds plus bool, int, float, string and empty
// values. The inner map is stored twice, under "inner" and under key 7 of "numbers", as separate
// copies.
Value nestedTree() {
    ValueMap inner{{"list", Value(ValueVector{Value(1), Value(2.5f), Value("s")})},
                   {"flag", Value(true)}};
    ValueMapIntKey byNumber{{7, Value(inner)}};
    return Value(ValueMap{{"inner", Value(inner)}, {"numbers", Value(byNumber)}, {"n", Value()}});
}

TEST(Value, CopiesAreDeepAndIndependent) {
    Value original = nestedTree();
    Value copy(original);
    EXPECT_EQ(copy, original);
    // Changes a vector two maps down in the copy. A copy that shared nested payloads would pass a
    // check at the top level and fail only here.
    copy.asValueMap()["inner"].asValueMap()["list"].asValueVector().push_back(Value(4));
    EXPECT_NE(copy, original);
    EXPECT_EQ(original.asValueMap().at("inner").asValueMap().at("list").asValueVector().size(), 3u);

    Value assigned("to be replaced");
    assigned = original;
    EXPECT_EQ(assigned, original);
    // Clearing the source after the assignment shows that the assigned tree does not depend on it.
    original.asValueMap().clear();
    EXPECT_EQ(assigned, nestedTree());
}

// Stricter than the standard library's moved-from state, which is valid but unspecified: a moved
// Value must read as NONE, whatever kind it held.
TEST(Value, MoveLeavesTheSourceEmpty) {
    Value source = nestedTree();
    Value moved(std::move(source));
    EXPECT_EQ(source.getType(), Value::Type::NONE);
    EXPECT_EQ(moved, nestedTree());

    // The target starts with a payload of another kind, so the move assignment has to drop a
    // vector before it holds a map.
    Value target(ValueVector{Value("old")});
    target = std::move(moved);
    EXPECT_EQ(moved.getType(), Value::Type::NONE);
    EXPECT_EQ(target, nestedTree());

    // The loop variable is a copy on purpose: elements of an initializer list are const and could
    // not be moved from.
    for (Value plain : {Value(3), Value("text"), Value(1.5)}) {
        Value kept = plain;
        Value taken(std::move(plain));
        EXPECT_EQ(taken, kept);
        EXPECT_EQ(plain.getType(), Value::Type::NONE);
    }
}

TEST(Value, AssigningFromInsideItselfIsSafe) {
    Value self = nestedTree();
    Value& alias = self;
    self = alias;
    EXPECT_EQ(self, nestedTree());
    // Moving a value onto itself must keep its content, although a move otherwise leaves the
    // source empty.
    self = std::move(alias);
    EXPECT_EQ(self, nestedTree());

    // The source is an entry of the map being replaced: ASan reports a use
    // after free if the old payload goes first.
    Value tree = nestedTree();
    tree = tree.asValueMap()["inner"];
    EXPECT_EQ(tree, nestedTree().asValueMap().at("inner"));
    // By now tree is the former inner map, and the vector being moved lives inside it. The payload
    // has to be taken out before that map is destroyed.
    tree = std::move(tree.asValueMap()["list"]);
    EXPECT_EQ(tree.asValueVector().size(), 3u);
    // Index 2 of the list 1, 2.5, "s" is the string, again read from the vector that the
    // assignment replaces.
    tree = tree.asValueVector()[2];
    EXPECT_EQ(tree.asString(), "s");

    Value list(ValueVector{Value("first"), Value(2)});
    list = std::move(list.asValueVector()[0]);
    EXPECT_EQ(list, Value("first"));
}

// Kinds are compared before payloads, with no conversion between them: Value(1) differs from
// Value(1.0f) and Value(true), though asInt() gives 1 for each. Vectors compare in element order,
// and maps by key and value.
TEST(Value, EqualityComparesKindAndPayload) {
    struct Row {
        Value left, right;
        bool equal;
    };
    const Row rows[] = {
        {Value(), Value(), true},
        {Value(), Value::Null, true},
        {Value(1), Value(1), true},
        {Value(1), Value(2), false},
        {Value(1), Value(true), false},
        {Value(1), Value(1.0f), false},
        {Value(1.0f), Value(1.0), false},
        {Value(static_cast<unsigned char>(1)), Value(1), false},
        {Value(static_cast<unsigned char>(1)), Value(static_cast<unsigned char>(1)), true},
        {Value(0.5), Value(0.5), true},
        {Value(0.5f), Value(0.25f), false},
        {Value(false), Value(false), true},
        {Value("1"), Value(1), false},
        {Value("a"), Value(std::string("a")), true},
        {Value(""), Value(), false},
        {Value(ValueVector{}), Value(ValueMap{}), false},
        {Value(ValueVector{Value(1), Value(2)}), Value(ValueVector{Value(1), Value(2)}), true},
        {Value(ValueVector{Value(1), Value(2)}), Value(ValueVector{Value(2), Value(1)}), false},
        {Value(ValueMap{{"a", Value(1)}}), Value(ValueMap{{"a", Value(1)}}), true},
        {Value(ValueMap{{"a", Value(1)}}), Value(ValueMap{{"a", Value(2)}}), false},
        {Value(ValueMap{{"a", Value(1)}}), Value(ValueMap{{"b", Value(1)}}), false},
        {Value(ValueMapIntKey{{1, Value()}}), Value(ValueMapIntKey{{1, Value()}}), true},
        {Value(ValueMapIntKey{{1, Value()}}), Value(ValueMap{{"1", Value()}}), false},
        {nestedTree(), nestedTree(), true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.left == row.right, row.equal)
            << row.left.getDescription() << " vs " << row.right.getDescription();
        // Checked in both directions, so a comparison that only looks at the left operand's kind
        // cannot pass.
        EXPECT_EQ(row.right == row.left, row.equal);
        EXPECT_EQ(row.left != row.right, !row.equal);
    }
}

// Each value ends with a newline, each level adds one tab, map entries are written as "key: value"
// and vector elements stand alone. An empty value is just the newline. Maps here have at most one
// entry, so iteration order cannot affect the text.
TEST(Value, DescriptionWritesOneEntryPerLineIndentedByDepth) {
    struct Row {
        Value value;
        std::string description;
    };
    const Row rows[] = {
        {Value(5), "5\n"},
        {Value("text"), "text\n"},
        {Value(), "\n"},
        {Value(ValueMap{}), "{\n}\n"},
        {Value(ValueMap{{"a", Value(1)}}), "{\n\ta: 1\n}\n"},
        {Value(ValueVector{Value(1), Value("two"), Value(false)}), "[\n\t1\n\ttwo\n\tfalse\n]\n"},
        {Value(ValueMap{{"m", Value(ValueMap{{"x", Value("y")}})}}), "{\n\tm: {\n\t\tx: y\n\t}\n}\n"},
        {Value(ValueMap{{"v", Value(ValueVector{Value(ValueMap{{"k", Value(0.5)}})})}}),
         "{\n\tv: [\n\t\t{\n\t\t\tk: 0.5\n\t\t}\n\t]\n}\n"},
        {Value(ValueMapIntKey{{3, Value("c")}}), "{\n\t3: c\n}\n"},
    };
    // Containers refuse asString() with a log line, so the silence checked below shows that nested
    // containers are not described through that getter.
    test::LogCapture logs;
    for (const Row& row : rows) {
        EXPECT_EQ(row.value.getDescription(), row.description);
    }
    EXPECT_TRUE(logs.lines().empty());
}

TEST(Value, DescriptionOfAMapListsEveryEntryInHashOrder) {
    ValueMap map{{"one", Value(1)}, {"two", Value(2)}, {"three", Value(3)}};
    std::string expected = "{\n";
    // The expected text follows the map's own iteration order, so the test fixes no order of keys.
    for (const auto& entry : map) {
        expected += "\t" + entry.first + ": " + entry.second.asString() + "\n";
    }
    expected += "}\n";
    EXPECT_EQ(Value(map).getDescription(), expected);
}

} // namespace
} // namespace tess
