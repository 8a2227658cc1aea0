// The variant value of property lists and configuration: nothing, a byte, a
// 32-bit integer, a float, a double, a boolean, a string, a list
// (ValueVector), a dictionary (ValueMap) or an integer-keyed dictionary
// (ValueMapIntKey).
//
// A Value owns its payload; copies are deep, a move leaves the source empty
// (Type::NONE). Conversions between the plain kinds never fail; converting a
// list or dictionary to a plain kind, or asking a value for a container it
// does not hold, is a broken precondition: it is logged ("Assert failed: ...")
// and answers 0, false, "" or an empty container. Not thread-safe.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace tess {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

// Shared empty containers, answered where a value holds none.
extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

class Value {
public:
    // The numbers are part of the interface: callers store and compare them.
    enum class Type {
        NONE = 0,
        BYTE = 1,
        INTEGER = 2,
        FLOAT = 3,
        DOUBLE = 4,
        BOOLEAN = 5,
        STRING = 6,
        VECTOR = 7,
        MAP = 8,
        INT_KEY_MAP = 9,
    };

    // The shared empty value.
    static const Value Null;

    constexpr Value() noexcept : _field{}, _type(Type::NONE) {}
    Value(unsigned char value);
    Value(int value);
    Value(float value);
    Value(double value);
    Value(bool value);
    // A null text gives an empty string value.
    Value(const char* value);
    Value(const std::string& value);
    Value(std::string&& value);
    Value(const ValueVector& value);
    Value(ValueVector&& value);
    Value(const ValueMap& value);
    Value(ValueMap&& value);
    Value(const ValueMapIntKey& value);
    Value(ValueMapIntKey&& value);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    // Safe when the source lives inside this value (an entry of its own map).
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    Type getType() const { return _type; }

    // A byte or integer as it is; a float or double truncated toward zero
    // (NaN gives 0, values beyond the range the nearest limit); a boolean 0
    // or 1; a string read like atoi (leading blanks and a sign, digits up to
    // the first other character, 0 when there are none, clamped to the
    // range); nothing gives 0.
    int asInt() const;
    // Numbers converted, booleans 1 or 0, strings read like atof, nothing 0.
    float asFloat() const;
    double asDouble() const;
    // Numbers true when non-zero; strings false only for "0" and "false";
    // nothing false.
    bool asBool() const;
    // A string as it is; numbers as decimal text (reals in the shortest form
    // that reads back to the same value, e.g. "3.5"); booleans "true" or
    // "false"; nothing "".
    std::string asString() const;

    // The list of a vector value; for any other kind the precondition
    // "The value type isn't Type::VECTOR" fails and an empty list answers
    // (the editable form's is private to the calling thread and emptied on
    // each such call).
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    // The same for map values ("The value type isn't Type::MAP").
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    // The same for integer-keyed maps ("The value type isn't Type::INT_KEY_MAP").
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    // A readable multi-line text: plain values as asString; a dictionary as
    // "{", one line per entry "key: text" indented by one tab per depth, and
    // "}"; a list the same between "[" and "]" without keys. Ends in "\n".
    std::string getDescription() const;

private:
    void release() noexcept;
    void swap(Value& other) noexcept;

    union Field {
        unsigned char byteVal;
        int intVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    } _field;
    Type _type;
};

} // namespace tess
