// MYJson: the program's JSON value, reader and compact writer.
//
// Every payload the program exchanges with its servers, peers and devices is
// JSON text. MYJson::Value is a tree of null, integer, unsigned, real, text,
// boolean, array and object values with JsonCpp's names and types; unlike
// JsonCpp it never throws and never stops the program:
//   - asString of a number gives its decimal form (reals with 17 significant
//     digits, as the writer prints them), of a boolean "true" / "false", of
//     an array "Array", of an object "Object", of null "".
//   - asInt and the other whole-number reads give 0 for text, arrays and
//     objects, 0 or 1 for booleans, the fraction cut toward zero for reals;
//     a value outside the target's range is clamped to it (NaN reads as 0).
//   - asDouble / asFloat give 0 for text, arrays and objects; asBool gives
//     false for them, and whether a number is non-zero.
//   - null reads as 0, false or "".
//   - Key lookup on a value that is not an object gives a null member; index
//     lookup on a value that is not an array likewise. The non-const forms
//     turn a null value into an object (or array) as JsonCpp does, so
//     payloads are built with v["key"] = ...; on any other kind of value they
//     leave it unchanged and hand out a scratch null that is reset by the next
//     such lookup on the same thread.
//
// MYJson::Reader parses with JsonCpp's reader in its default configuration
// (comments allowed, any value at the top), or with comments refused for
// text from outside (Features::commentsRefused); MYJson::FastWriter writes the
// same bytes as JsonCpp's fast writer (no blanks, members in ascending byte
// order of their keys, non-ASCII text as \u escapes, a final line feed).
//
// Values are plain C++ values: copies are deep, moves are cheap. A value may
// be used by one thread at a time; different values on different threads
// need no lock.
#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Json {
class Value;
}

namespace MYJson {

enum ValueType {
    nullValue = 0,
    intValue,
    uintValue,
    realValue,
    stringValue,
    booleanValue,
    arrayValue,
    objectValue
};

using Int = int32_t;
using UInt = uint32_t;
using Int64 = int64_t;
using UInt64 = uint64_t;
using LargestInt = Int64;
using LargestUInt = UInt64;
using ArrayIndex = unsigned int;

class ValueIterator;
class ValueConstIterator;

class Value;
Value fromJsonCpp(const Json::Value& value);

class Value {
public:
    using Members = std::vector<std::string>;
    using iterator = ValueIterator;
    using const_iterator = ValueConstIterator;
    using ArrayValues = std::vector<Value>;
    using ObjectValues = std::map<std::string, Value, std::less<>>;

    static constexpr Int minInt = INT32_MIN;
    static constexpr Int maxInt = INT32_MAX;
    static constexpr UInt maxUInt = UINT32_MAX;
    static constexpr Int64 minInt64 = INT64_MIN;
    static constexpr Int64 maxInt64 = INT64_MAX;
    static constexpr UInt64 maxUInt64 = UINT64_MAX;
    static constexpr LargestInt minLargestInt = INT64_MIN;
    static constexpr LargestInt maxLargestInt = INT64_MAX;
    static constexpr LargestUInt maxLargestUInt = UINT64_MAX;

    // The shared null value (never changes).
    static const Value null;
    static const Value& nullSingleton();

    constexpr Value() noexcept : _type(nullValue), _value() {}
    Value(ValueType type);
    Value(int value) : _type(intValue) { _value.intValue = value; }
    Value(long value) : _type(intValue) { _value.intValue = value; }
    Value(long long value) : _type(intValue) { _value.intValue = value; }
    Value(unsigned int value) : _type(uintValue) { _value.uintValue = value; }
    Value(unsigned long value) : _type(uintValue) { _value.uintValue = value; }
    Value(unsigned long long value) : _type(uintValue) { _value.uintValue = value; }
    Value(double value) : _type(realValue) { _value.realValue = value; }
    Value(bool value) : _type(booleanValue) { _value.boolValue = value; }
    // Text up to its first zero byte; a null pointer gives "".
    Value(const char* value);
    // All bytes from begin to end, zero bytes included.
    Value(const char* begin, const char* end);
    Value(const std::string& value);
    Value(std::string&& value);
    Value(std::nullptr_t) = delete;
    Value(const Value& other);
    Value(Value&& other) noexcept : _type(other._type), _value(other._value) {
        other._type = nullValue;
        other._value.intValue = 0;
    }
    ~Value() { release(); }

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    void swap(Value& other) noexcept;

    ValueType type() const { return _type; }

    // JsonCpp's order: by type first, then by content.
    bool operator<(const Value& other) const;
    bool operator<=(const Value& other) const { return !(other < *this); }
    bool operator>=(const Value& other) const { return !(*this < other); }
    bool operator>(const Value& other) const { return other < *this; }
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }
    int compare(const Value& other) const;

    // The text of a text value (up to a zero byte); "" for any other kind.
    const char* asCString() const;
    std::string asString() const;
    // The bytes of a text value; false (and nothing set) for other kinds.
    bool getString(const char** begin, const char** end) const;
    Int asInt() const;
    UInt asUInt() const;
    Int64 asInt64() const;
    UInt64 asUInt64() const;
    LargestInt asLargestInt() const { return asInt64(); }
    LargestUInt asLargestUInt() const { return asUInt64(); }
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;

    bool isNull() const { return _type == nullValue; }
    bool isBool() const { return _type == booleanValue; }
    bool isInt() const;
    bool isInt64() const;
    bool isUInt() const;
    bool isUInt64() const;
    bool isIntegral() const;
    bool isDouble() const { return _type == intValue || _type == uintValue || _type == realValue; }
    bool isNumeric() const { return isDouble(); }
    bool isString() const { return _type == stringValue; }
    bool isArray() const { return _type == arrayValue; }
    bool isObject() const { return _type == objectValue; }
    bool isConvertibleTo(ValueType other) const;

    // Elements of an array, members of an object, 0 for anything else.
    ArrayIndex size() const;
    // True for null and for an empty array or object.
    bool empty() const;
    explicit operator bool() const { return !isNull(); }
    // Empties an array or an object (the kind stays); nothing else changes.
    void clear();
    // Grows or shrinks an array (null becomes an array) with null elements.
    void resize(ArrayIndex newSize);

    // Array access. The non-const forms turn null into an array and grow it
    // with nulls up to the index; the const forms give null when out of
    // range. A negative index is out of range.
    Value& operator[](ArrayIndex index);
    Value& operator[](int index);
    const Value& operator[](ArrayIndex index) const;
    const Value& operator[](int index) const;
    Value get(ArrayIndex index, const Value& defaultValue) const;
    bool isValidIndex(ArrayIndex index) const;
    // Adds at the end (null becomes an array); the added element.
    Value& append(const Value& value);
    Value& append(Value&& value);
    // Puts the value before the element at index (index == size appends);
    // false when the index is beyond the end or this is not an array.
    bool insert(ArrayIndex index, const Value& value);
    bool insert(ArrayIndex index, Value&& value);

    // Object access. The non-const forms turn null into an object and add a
    // null member when the key is missing.
    Value& operator[](const char* key);
    Value& operator[](const std::string& key);
    const Value& operator[](const char* key) const;
    const Value& operator[](const std::string& key) const;
    Value get(const char* key, const Value& defaultValue) const;
    Value get(const std::string& key, const Value& defaultValue) const;
    // The member with the key bytes from begin to end, or null when absent.
    const Value* find(const char* begin, const char* end) const;
    void removeMember(const char* key);
    void removeMember(const std::string& key);
    // Moves the member into removed (when given); false when absent.
    bool removeMember(const std::string& key, Value* removed);
    // Moves the element into removed (when given) and closes the gap; false
    // when this is not an array or the index is out of range.
    bool removeIndex(ArrayIndex index, Value* removed);
    bool isMember(const char* key) const;
    bool isMember(const std::string& key) const;
    // The member names in ascending order; empty for anything but an object.
    Members getMemberNames() const;

    const_iterator begin() const;
    const_iterator end() const;
    iterator begin();
    iterator end();

private:
    friend class ValueIteratorBase;
    friend class FastWriter;
    friend Value fromJsonCpp(const Json::Value& value);

    void release() noexcept;
    Value& member(const char* begin, const char* end);
    const Value& constMember(const char* begin, const char* end) const;

    ValueType _type;
    union Payload {
        constexpr Payload() noexcept : intValue(0) {}
        int64_t intValue;
        uint64_t uintValue;
        double realValue;
        bool boolValue;
        std::string* stringValue;
        ArrayValues* arrayValue;
        ObjectValues* objectValue;
    } _value;
};

// Walks an array's elements in order or an object's members in key order;
// any other value is an empty range.
class ValueIteratorBase {
public:
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::bidirectional_iterator_tag;

    bool operator==(const ValueIteratorBase& other) const;
    bool operator!=(const ValueIteratorBase& other) const { return !(*this == other); }

    // The member's name as a value for objects, the index for arrays.
    Value key() const;
    // The index for arrays; (ArrayIndex)-1 for objects.
    ArrayIndex index() const;
    // The member's name for objects; "" for arrays.
    std::string name() const;
    const char* memberName() const;

protected:
    ValueIteratorBase() = default;
    ValueIteratorBase(Value* array, size_t index) : _array(array), _index(index) {}
    explicit ValueIteratorBase(Value::ObjectValues::iterator member)
        : _isObject(true), _member(member) {}

    Value& deref() const;
    void increment();
    void decrement();

    Value* _array = nullptr;
    size_t _index = 0;
    bool _isObject = false;
    Value::ObjectValues::iterator _member{};
    friend class Value;
};

class ValueConstIterator : public ValueIteratorBase {
public:
    using value_type = const Value;
    using reference = const Value&;
    using pointer = const Value*;

    ValueConstIterator() = default;
    ValueConstIterator(const ValueIterator& other);
    reference operator*() const { return deref(); }
    pointer operator->() const { return &deref(); }
    ValueConstIterator& operator++() { increment(); return *this; }
    ValueConstIterator operator++(int) { ValueConstIterator copy(*this); increment(); return copy; }
    ValueConstIterator& operator--() { decrement(); return *this; }
    ValueConstIterator operator--(int) { ValueConstIterator copy(*this); decrement(); return copy; }

private:
    friend class Value;
    explicit ValueConstIterator(const ValueIteratorBase& base) : ValueIteratorBase(base) {}
};

class ValueIterator : public ValueIteratorBase {
public:
    using value_type = Value;
    using reference = Value&;
    using pointer = Value*;

    ValueIterator() = default;
    reference operator*() const { return deref(); }
    pointer operator->() const { return &deref(); }
    ValueIterator& operator++() { increment(); return *this; }
    ValueIterator operator++(int) { ValueIterator copy(*this); increment(); return copy; }
    ValueIterator& operator--() { decrement(); return *this; }
    ValueIterator operator--(int) { ValueIterator copy(*this); decrement(); return copy; }

private:
    friend class Value;
    explicit ValueIterator(const ValueIteratorBase& base) : ValueIteratorBase(base) {}
};

// What the reader takes besides JSON itself.
struct Features {
    // /* */ and // comments between tokens. Refused, a '/' outside a string
    // ends the text where it stands: what comes before is read, and a value
    // still open there is an error (JsonCpp's own setting alone would still
    // skip a comment after a value or before a member's name).
    bool allowComments = true;

    // The default configuration: comments allowed.
    static Features all() { return Features(); }
    // For bytes from outside (server frames, the video connection, peers,
    // devices on the local network, web replies): none of them carries
    // comments.
    static Features commentsRefused() {
        Features features;
        features.allowComments = false;
        return features;
    }
};

// JsonCpp's reader, in its default configuration unless the features say
// otherwise, with one reading of its own: a \u escape of a lone UTF-16
// surrogate (a high half not followed by a low half's escape, or a low
// half without a high one before it) reads as U+FFFD, as an invalid UTF-8
// byte does when written, so a name cut between its halves by whoever
// counted it in UTF-16 units costs that character, not the whole text; a
// pair of halves reads as its one character. parse returns false when the
// text is not JSON; the root then
// holds what the reader had built (an array or object keeps the elements
// read before the error) or keeps its old value when the text broke off
// before any value. Never throws; nesting deeper than the reader's limit is
// an error. The cost is linear in the text: a Value holds no comments, so
// collectComments is taken for JsonCpp's signature and nothing is kept
// (the library would scan back to the last value for each comment kept).
class Reader {
public:
    Reader() = default;
    explicit Reader(const Features& features) : _features(features) {}

    bool parse(const std::string& document, Value& root, bool collectComments = true);
    bool parse(const char* beginDoc, const char* endDoc, Value& root,
               bool collectComments = true);
    // The reader's messages for the last parse ("" after a success).
    std::string getFormattedErrorMessages() const { return _errors; }

private:
    Features _features;
    std::string _errors;
};

// The compact writer: byte for byte what JsonCpp's fast writer gives.
class FastWriter {
public:
    // ": " after member names instead of ":".
    void enableYAMLCompatibility() { _yamlCompatible = true; }
    // Nothing instead of "null" for null values.
    void dropNullPlaceholders() { _dropNullPlaceholders = true; }
    // No line feed at the end.
    void omitEndingLineFeed() { _omitEndingLineFeed = true; }

    std::string write(const Value& root);

private:
    void writeValue(const Value& value);

    std::string _document;
    bool _yamlCompatible = false;
    bool _dropNullPlaceholders = false;
    bool _omitEndingLineFeed = false;
};

// The text with every lone surrogate escape (see Reader) written as
// \ufffd, which takes as many bytes, so the reader's positions hold; false,
// `mended` untouched, when the text has none. Escapes are found wherever a
// backslash starts one: inside strings that is JSON's own rule, and outside
// them a backslash is not JSON (a comment's is left as harmless).
bool mendLoneSurrogates(const char* begin, const char* end, std::string& mended);

// Conversions to and from JsonCpp's own tree, for code that talks to the
// library directly.
Value fromJsonCpp(const Json::Value& value);
void toJsonCpp(const Value& value, Json::Value& out);

} // namespace MYJson
