/*
 * Implements a tagged union: _type says which member of _field is live, and reads, copies and
 * deletes switch on it first. Strings and the three container kinds sit on the heap, owned by one
 * value; the plain kinds sit in the union itself. Assignment is built from the constructors plus
 * swap, so the old payload is freed by the destructor of a temporary. Conversions refuse
 * containers and then switch on the stored kind, while getDescription walks nested containers
 * through describe.
 */
#include "engine/base/Value.h"

#include "engine/base/Log.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <utility>

namespace tess {

const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;
// The constexpr constructor makes this constant-initialized, so static initializers elsewhere can
// already read it.
const Value Value::Null;

namespace {

constexpr const char* kOnlyBaseTypes =
    "Only base type (bool, string, float, double, int) could be converted";

bool isContainer(Value::Type type) {
    return type == Value::Type::VECTOR || type == Value::Type::MAP ||
           type == Value::Type::INT_KEY_MAP;
}

// Truncation toward zero without the undefined behaviour of an out-of-range
// cast: NaN reads as 0, anything beyond the int range as the nearest limit.
int truncateToInt(double value) {
    // NaN compares false with both limits below and would reach the cast, so it has to be caught
    // first.
    if (std::isnan(value)) {
        return 0;
    }
    // A double holds both int limits exactly, which a float cannot do for INT_MAX; asInt's floats
    // are widened on the way in. 3.9 gives 3, -3.9 gives -3 and 1e12 gives INT_MAX.
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// atoi's reading, with overflow clamped instead of left undefined.
int parseInt(const std::string& text) {
    // strtol clamps to the range of long by itself. Where long is wider than int the tests below
    // narrow further: "12abc" gives 12, "99999999999" gives INT_MAX.
    long parsed = std::strtol(text.c_str(), nullptr, 10);
    if (parsed > INT_MAX) {
        return INT_MAX;
    }
    if (parsed < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(parsed);
}

// A template so that a float is printed with float precision: 0.1f gives "0.1", while the same
// number widened to double would need many more digits to read back.
template <typename Real>
std::string realToString(Real value) {
    // Fixed notation, shortest digits that read back to the same value: a
    // double needs at most 309 integer or 325 fraction digits that way.
    char buffer[400];
    // to_chars ignores the locale and writes no terminator, so the string is cut at result.ptr.
    // 3.0 comes out as "3", without a fraction.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc()) {
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    }
    return std::string(buffer, result.ptr);
}

void appendTabs(std::string& out, int depth) {
    out.append(static_cast<size_t>(depth), '\t');
}

// Declared ahead because describeMap and describe call each other.
void describe(const Value& value, int depth, std::string& out);

// Serves both map kinds. Entries follow the hash table's order, so the order of the lines is not
// fixed. A map holding 1 under "a" gives "{\n\ta: 1\n}" at depth 0.
template <typename Map>
void describeMap(const Map& map, int depth, std::string& out) {
    out += "{\n";
    for (const auto& entry : map) {
        appendTabs(out, depth + 1);
        // The choice has to be made at compile time: std::to_string does not accept the string
        // keys, nor does a string append the int keys as text.
        if constexpr (std::is_same_v<typename Map::key_type, int>) {
            out += std::to_string(entry.first);
        } else {
            out += entry.first;
        }
        out += ": ";
        describe(entry.second, depth + 1, out);
        out += "\n";
    }
    appendTabs(out, depth);
    out += "}";
}

// The caller has already indented the first line, and no newline is written after the last one.
// Only inner lines and the closing bracket are indented here, which lets a nested container open
// on the same line as its key.
void describe(const Value& value, int depth, std::string& out) {
    switch (value.getType()) {
    case Value::Type::VECTOR:
        out += "[\n";
        for (const Value& element : value.asValueVector()) {
            appendTabs(out, depth + 1);
            describe(element, depth + 1, out);
            out += "\n";
        }
        appendTabs(out, depth);
        out += "]";
        break;
    case Value::Type::MAP:
        describeMap(value.asValueMap(), depth, out);
        break;
    case Value::Type::INT_KEY_MAP:
        describeMap(value.asIntKeyMap(), depth, out);
        break;
    // Containers were handled above, so asString's precondition holds here.
    default:
        out += value.asString();
        break;
    }
}

// The editable answer of a failed container request: private to the thread
// and emptied each time, so a caller writing into it harms nobody.
template <typename Container>
Container& scratch() {
    // One object per container type and thread: a second failed request of the same type returns
    // the same reference and wipes what was written through the first.
    thread_local Container container;
    container.clear();
    return container;
}

} // namespace

Value::Value(unsigned char value) : _field{}, _type(Type::BYTE) { _field.byteVal = value; }
Value::Value(int value) : _field{}, _type(Type::INTEGER) { _field.intVal = value; }
Value::Value(float value) : _field{}, _type(Type::FLOAT) { _field.floatVal = value; }
Value::Value(double value) : _field{}, _type(Type::DOUBLE) { _field.doubleVal = value; }
Value::Value(bool value) : _field{}, _type(Type::BOOLEAN) { _field.boolVal = value; }

// Without this overload a string literal would pick the bool constructor, as pointer to bool is a
// built-in conversion and std::string needs a user-defined one.
Value::Value(const char* value) : _field{}, _type(Type::STRING) {
    _field.strVal = new std::string(value != nullptr ? value : "");
}
Value::Value(const std::string& value) : _field{}, _type(Type::STRING) { _field.strVal = new std::string(value); }
Value::Value(std::string&& value) : _field{}, _type(Type::STRING) { _field.strVal = new std::string(std::move(value)); }

Value::Value(const ValueVector& value) : _field{}, _type(Type::VECTOR) { _field.vectorVal = new ValueVector(value); }
Value::Value(ValueVector&& value) : _field{}, _type(Type::VECTOR) { _field.vectorVal = new ValueVector(std::move(value)); }

Value::Value(const ValueMap& value) : _field{}, _type(Type::MAP) { _field.mapVal = new ValueMap(value); }
Value::Value(ValueMap&& value) : _field{}, _type(Type::MAP) { _field.mapVal = new ValueMap(std::move(value)); }

Value::Value(const ValueMapIntKey& value) : _field{}, _type(Type::INT_KEY_MAP) {
    _field.intKeyMapVal = new ValueMapIntKey(value);
}
Value::Value(ValueMapIntKey&& value) : _field{}, _type(Type::INT_KEY_MAP) {
    _field.intKeyMapVal = new ValueMapIntKey(std::move(value));
}

// release deletes the payload, so a copied pointer would be deleted twice; each heap kind
// therefore gets its own object. Container elements are copied through this same constructor,
// level by level.
Value::Value(const Value& other) : _field{}, _type(other._type) {
    switch (other._type) {
    case Type::STRING: _field.strVal = new std::string(*other._field.strVal); break;
    case Type::VECTOR: _field.vectorVal = new ValueVector(*other._field.vectorVal); break;
    case Type::MAP: _field.mapVal = new ValueMap(*other._field.mapVal); break;
    case Type::INT_KEY_MAP: _field.intKeyMapVal = new ValueMapIntKey(*other._field.intKeyMapVal); break;
    default: _field = other._field; break;
    }
}

// The source must forget the pointer, or its destructor would delete the payload taken here. Being
// noexcept also lets std::vector move its elements instead of copying them when it grows.
Value::Value(Value&& other) noexcept : _field(other._field), _type(other._type) {
    other._field = Field{};
    other._type = Type::NONE;
}

Value::~Value() {
    release();
}

// Deleting a container runs the destructors of the values inside it. Resetting both members
// afterwards makes a second call harmless.
void Value::release() noexcept {
    switch (_type) {
    case Type::STRING: delete _field.strVal; break;
    case Type::VECTOR: delete _field.vectorVal; break;
    case Type::MAP: delete _field.mapVal; break;
    case Type::INT_KEY_MAP: delete _field.intKeyMapVal; break;
    default: break;
    }
    _field = Field{};
    _type = Type::NONE;
}

void Value::swap(Value& other) noexcept {
    std::swap(_field, other._field);
    std::swap(_type, other._type);
}

// Covers cases such as assigning an entry of a value's own map to that value. If the copy throws,
// this value is still unchanged.
Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copy first: the source may be owned by this value's payload.
        Value copy(other);
        // The old payload moves into the temporary and is freed at the end of the block, after the
        // source has been read.
        swap(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // Take the source over first, for the same reason; the old payload
        // goes when `taken` does.
        Value taken(std::move(other));
        swap(taken);
    }
    return *this;
}

// The kinds must match, with no conversion: integer 1 differs from double 1.0. Containers compare
// element by element through this operator. The identity shortcut makes a NaN value equal to
// itself, though not to its copy.
bool Value::operator==(const Value& other) const {
    if (this == &other) {
        return true;
    }
    if (_type != other._type) {
        return false;
    }
    switch (_type) {
    case Type::NONE: return true;
    case Type::BYTE: return _field.byteVal == other._field.byteVal;
    case Type::INTEGER: return _field.intVal == other._field.intVal;
    case Type::FLOAT: return _field.floatVal == other._field.floatVal;
    case Type::DOUBLE: return _field.doubleVal == other._field.doubleVal;
    case Type::BOOLEAN: return _field.boolVal == other._field.boolVal;
    case Type::STRING: return *_field.strVal == *other._field.strVal;
    case Type::VECTOR: return *_field.vectorVal == *other._field.vectorVal;
    case Type::MAP: return *_field.mapVal == *other._field.mapVal;
    case Type::INT_KEY_MAP: return *_field.intKeyMapVal == *other._field.intKeyMapVal;
    }
    // The switch has no default, so a kind added to the enum without a case would end up here and
    // compare unequal.
    return false;
}

int Value::asInt() const {
    // On failure the macro logs the message and returns its last argument. Past it only the plain
    // kinds remain, so the default case below stands for NONE.
    TESS_CHECK(!isContainer(_type), kOnlyBaseTypes, 0);
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return _field.intVal;
    case Type::FLOAT: return truncateToInt(_field.floatVal);
    case Type::DOUBLE: return truncateToInt(_field.doubleVal);
    case Type::BOOLEAN: return _field.boolVal ? 1 : 0;
    case Type::STRING: return parseInt(*_field.strVal);
    default: return 0;
    }
}

float Value::asFloat() const {
    TESS_CHECK(!isContainer(_type), kOnlyBaseTypes, 0.0f);
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return static_cast<float>(_field.intVal);
    case Type::FLOAT: return _field.floatVal;
    case Type::DOUBLE: return static_cast<float>(_field.doubleVal);
    case Type::BOOLEAN: return _field.boolVal ? 1.0f : 0.0f;
    // Parsed as a double and then narrowed, so the text is rounded twice.
    case Type::STRING: return static_cast<float>(std::atof(_field.strVal->c_str()));
    default: return 0.0f;
    }
}

double Value::asDouble() const {
    TESS_CHECK(!isContainer(_type), kOnlyBaseTypes, 0.0);
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return _field.intVal;
    case Type::FLOAT: return _field.floatVal;
    case Type::DOUBLE: return _field.doubleVal;
    case Type::BOOLEAN: return _field.boolVal ? 1.0 : 0.0;
    case Type::STRING: return std::atof(_field.strVal->c_str());
    default: return 0.0;
    }
}

bool Value::asBool() const {
    TESS_CHECK(!isContainer(_type), kOnlyBaseTypes, false);
    switch (_type) {
    case Type::BYTE: return _field.byteVal != 0;
    case Type::INTEGER: return _field.intVal != 0;
    case Type::FLOAT: return _field.floatVal != 0.0f;
    case Type::DOUBLE: return _field.doubleVal != 0.0;
    case Type::BOOLEAN: return _field.boolVal;
    // An exact, case-sensitive comparison without number parsing: "0.0", "no" and "False" are all
    // true.
    case Type::STRING: return *_field.strVal != "0" && *_field.strVal != "false";
    default: return false;
    }
}

std::string Value::asString() const {
    TESS_CHECK(!isContainer(_type), kOnlyBaseTypes, std::string());
    switch (_type) {
    case Type::BYTE: return std::to_string(_field.byteVal);
    case Type::INTEGER: return std::to_string(_field.intVal);
    case Type::FLOAT: return realToString(_field.floatVal);
    case Type::DOUBLE: return realToString(_field.doubleVal);
    case Type::BOOLEAN: return _field.boolVal ? "true" : "false";
    case Type::STRING: return *_field.strVal;
    default: return std::string();
    }
}

// Returns the live payload, so edits change this value. The reference ends when the value is
// assigned to or destroyed. On a mismatch edits go into the thread's scratch list and are lost at
// the next such failure.
ValueVector& Value::asValueVector() {
    TESS_CHECK(_type == Type::VECTOR, "The value type isn't Type::VECTOR", scratch<ValueVector>());
    return *_field.vectorVal;
}

const ValueVector& Value::asValueVector() const {
    // The read-only form can hand out the shared constant, since callers cannot write to it.
    TESS_CHECK(_type == Type::VECTOR, "The value type isn't Type::VECTOR", ValueVectorNull);
    return *_field.vectorVal;
}

ValueMap& Value::asValueMap() {
    TESS_CHECK(_type == Type::MAP, "The value type isn't Type::MAP", scratch<ValueMap>());
    return *_field.mapVal;
}

const ValueMap& Value::asValueMap() const {
    TESS_CHECK(_type == Type::MAP, "The value type isn't Type::MAP", ValueMapNull);
    return *_field.mapVal;
}

ValueMapIntKey& Value::asIntKeyMap() {
    TESS_CHECK(_type == Type::INT_KEY_MAP, "The value type isn't Type::INT_KEY_MAP",
               scratch<ValueMapIntKey>());
    return *_field.intKeyMapVal;
}

const ValueMapIntKey& Value::asIntKeyMap() const {
    TESS_CHECK(_type == Type::INT_KEY_MAP, "The value type isn't Type::INT_KEY_MAP",
               ValueMapIntKeyNull);
    return *_field.intKeyMapVal;
}

// A list of 1 and "a" gives "[\n\t1\n\ta\n]\n": describe leaves out the final newline and it is
// added here once.
std::string Value::getDescription() const {
    std::string out;
    describe(*this, 0, out);
    out += "\n";
    return out;
}

} // namespace tess
