#include "app/common/MYJson.h"

#include "app/common/HexDigit.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>

namespace MYJson {

namespace {

// Clamps a real to an integer type's range, cutting the fraction toward
// zero; NaN reads as 0.
template <typename T>
T clampReal(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
    // 2^bits (or 2^(bits-1) for signed) is exact in a double and is the first
    // value above the range.
    constexpr double aboveHighest =
        static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    if (value <= lowest) {
        return std::numeric_limits<T>::min();
    }
    if (value >= aboveHighest) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(value);
}

template <typename T>
T clampSigned(int64_t value) {
    if (value < static_cast<int64_t>(std::numeric_limits<T>::min())) {
        return std::numeric_limits<T>::min();
    }
    if (value > static_cast<int64_t>(std::numeric_limits<T>::max())) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(value);
}

template <typename T>
T clampUnsigned(uint64_t value) {
    if (value > static_cast<uint64_t>(std::numeric_limits<T>::max())) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(value);
}

bool isIntegralReal(double value) {
    double integralPart;
    return std::modf(value, &integralPart) == 0.0;
}

void appendUnsigned(std::string& out, uint64_t value) {
    char buffer[24];
    char* end = buffer + sizeof buffer;
    char* cursor = end;
    do {
        *--cursor = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    out.append(cursor, end);
}

void appendSigned(std::string& out, int64_t value) {
    if (value < 0) {
        out += '-';
        appendUnsigned(out, 0 - static_cast<uint64_t>(value));
    } else {
        appendUnsigned(out, static_cast<uint64_t>(value));
    }
}

// 17 significant digits; ".0" added when the text would read as a whole
// number; infinities and NaN in the library's non-standard spellings.
void appendReal(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += std::isnan(value) ? "null" : (value < 0 ? "-1e+9999" : "1e+9999");
        return;
    }
    char buffer[40];
    int length = std::snprintf(buffer, sizeof buffer, "%.17g", value);
    if (length <= 0) {
        return;
    }
    bool looksIntegral = true;
    for (int i = 0; i < length; ++i) {
        if (buffer[i] == ',') { // a locale's decimal comma
            buffer[i] = '.';
        }
        if (buffer[i] == '.' || buffer[i] == 'e') {
            looksIntegral = false;
        }
    }
    out.append(buffer, static_cast<size_t>(length));
    if (looksIntegral) {
        out += ".0";
    }
}

// Reads one code point the way the library's writer does: continuation
// bytes are taken without checking their top bits, overlong forms and
// encoded surrogates become U+FFFD, and a sequence cut off by the end of the
// text is one U+FFFD for its first byte. Advances cursor to the last byte
// used.
unsigned readCodePoint(const unsigned char*& cursor, const unsigned char* end) {
    constexpr unsigned replacement = 0xFFFD;
    const unsigned first = cursor[0];
    const ptrdiff_t remaining = end - cursor;
    if (first < 0x80) {
        return first;
    }
    if (first < 0xE0) {
        if (remaining < 2) {
            return replacement;
        }
        unsigned codePoint = ((first & 0x1F) << 6) | (cursor[1] & 0x3Fu);
        cursor += 1;
        return codePoint < 0x80 ? replacement : codePoint;
    }
    if (first < 0xF0) {
        if (remaining < 3) {
            return replacement;
        }
        unsigned codePoint =
            ((first & 0x0F) << 12) | ((cursor[1] & 0x3Fu) << 6) | (cursor[2] & 0x3Fu);
        cursor += 2;
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            return replacement;
        }
        return codePoint < 0x800 ? replacement : codePoint;
    }
    if (first < 0xF8) {
        if (remaining < 4) {
            return replacement;
        }
        unsigned codePoint = ((first & 0x07) << 18) | ((cursor[1] & 0x3Fu) << 12) |
                             ((cursor[2] & 0x3Fu) << 6) | (cursor[3] & 0x3Fu);
        cursor += 3;
        return codePoint < 0x10000 ? replacement : codePoint;
    }
    return replacement;
}

void appendEscape16(std::string& out, unsigned unit) {
    static const char digits[] = "0123456789abcdef";
    const char escape[6] = {'\\', 'u', digits[(unit >> 12) & 0xF], digits[(unit >> 8) & 0xF],
                            digits[(unit >> 4) & 0xF], digits[unit & 0xF]};
    out.append(escape, sizeof escape);
}

bool needsEscaping(const unsigned char* begin, const unsigned char* end) {
    for (const unsigned char* c = begin; c != end; ++c) {
        if (*c == '"' || *c == '\\' || *c < 0x20 || *c >= 0x80) {
            return true;
        }
    }
    return false;
}

void appendQuoted(std::string& out, const std::string& text) {
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = begin + text.size();
    out += '"';
    if (!needsEscaping(begin, end)) {
        out += text;
        out += '"';
        return;
    }
    for (const unsigned char* c = begin; c != end; ++c) {
        switch (*c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            unsigned codePoint = readCodePoint(c, end);
            if (codePoint >= 0x20 && codePoint <= 0x7F) {
                out += static_cast<char>(codePoint);
            } else if (codePoint < 0x10000) {
                appendEscape16(out, codePoint);
            } else {
                // Beyond U+10FFFF the library keeps only the low ten bits
                // of each half; the same bytes come out here.
                unsigned offset = codePoint - 0x10000;
                appendEscape16(out, 0xD800 + ((offset >> 10) & 0x3FF));
                appendEscape16(out, 0xDC00 + (offset & 0x3FF));
            }
        } break;
        }
    }
    out += '"';
}

Value& scratchNull() {
    thread_local Value scratch;
    scratch = Value();
    return scratch;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction, copying, destruction

const Value Value::null;

const Value& Value::nullSingleton() {
    static const Value instance;
    return instance;
}

Value::Value(ValueType type) : _type(type) {
    switch (type) {
    case stringValue: _value.stringValue = new std::string(); break;
    case arrayValue: _value.arrayValue = new ArrayValues(); break;
    case objectValue: _value.objectValue = new ObjectValues(); break;
    case realValue: _value.realValue = 0.0; break;
    case booleanValue: _value.boolValue = false; break;
    default: _value.intValue = 0; break;
    }
}

Value::Value(const char* value) : _type(stringValue) {
    _value.stringValue = new std::string(value != nullptr ? value : "");
}

Value::Value(const char* begin, const char* end) : _type(stringValue) {
    _value.stringValue =
        (begin != nullptr && end >= begin) ? new std::string(begin, end) : new std::string();
}

Value::Value(const std::string& value) : _type(stringValue) {
    _value.stringValue = new std::string(value);
}

Value::Value(std::string&& value) : _type(stringValue) {
    _value.stringValue = new std::string(std::move(value));
}

Value::Value(const Value& other) : _type(other._type) {
    switch (_type) {
    case stringValue: _value.stringValue = new std::string(*other._value.stringValue); break;
    case arrayValue: _value.arrayValue = new ArrayValues(*other._value.arrayValue); break;
    case objectValue: _value.objectValue = new ObjectValues(*other._value.objectValue); break;
    default: _value = other._value; break;
    }
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value copy(other);
        swap(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // The other value may live inside this one (v = std::move(v["a"])):
        // take it out before releasing.
        Value taken(std::move(other));
        swap(taken);
    }
    return *this;
}

void Value::swap(Value& other) noexcept {
    std::swap(_type, other._type);
    std::swap(_value, other._value);
}

void Value::release() noexcept {
    switch (_type) {
    case stringValue: delete _value.stringValue; break;
    case arrayValue: delete _value.arrayValue; break;
    case objectValue: delete _value.objectValue; break;
    default: break;
    }
    _type = nullValue;
    _value.intValue = 0;
}

// ---------------------------------------------------------------------------
// Comparison

bool Value::operator<(const Value& other) const {
    if (_type != other._type) {
        return _type < other._type;
    }
    switch (_type) {
    case nullValue: return false;
    case intValue: return _value.intValue < other._value.intValue;
    case uintValue: return _value.uintValue < other._value.uintValue;
    case realValue: return _value.realValue < other._value.realValue;
    case booleanValue: return _value.boolValue < other._value.boolValue;
    case stringValue: return *_value.stringValue < *other._value.stringValue;
    case arrayValue: {
        const ArrayValues& mine = *_value.arrayValue;
        const ArrayValues& theirs = *other._value.arrayValue;
        if (mine.size() != theirs.size()) {
            return mine.size() < theirs.size();
        }
        return mine < theirs;
    }
    case objectValue: {
        const ObjectValues& mine = *_value.objectValue;
        const ObjectValues& theirs = *other._value.objectValue;
        if (mine.size() != theirs.size()) {
            return mine.size() < theirs.size();
        }
        return mine < theirs;
    }
    }
    return false;
}

bool Value::operator==(const Value& other) const {
    if (_type != other._type) {
        return false;
    }
    switch (_type) {
    case nullValue: return true;
    case intValue: return _value.intValue == other._value.intValue;
    case uintValue: return _value.uintValue == other._value.uintValue;
    case realValue: return _value.realValue == other._value.realValue;
    case booleanValue: return _value.boolValue == other._value.boolValue;
    case stringValue: return *_value.stringValue == *other._value.stringValue;
    case arrayValue: return *_value.arrayValue == *other._value.arrayValue;
    case objectValue: return *_value.objectValue == *other._value.objectValue;
    }
    return false;
}

int Value::compare(const Value& other) const {
    if (*this < other) {
        return -1;
    }
    if (other < *this) {
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Lenient reads

const char* Value::asCString() const {
    return _type == stringValue ? _value.stringValue->c_str() : "";
}

std::string Value::asString() const {
    std::string text;
    switch (_type) {
    case nullValue: break;
    case stringValue: text = *_value.stringValue; break;
    case booleanValue: text = _value.boolValue ? "true" : "false"; break;
    case intValue: appendSigned(text, _value.intValue); break;
    case uintValue: appendUnsigned(text, _value.uintValue); break;
    case realValue: appendReal(text, _value.realValue); break;
    case arrayValue: text = "Array"; break;
    case objectValue: text = "Object"; break;
    }
    return text;
}

bool Value::getString(const char** begin, const char** end) const {
    if (_type != stringValue || begin == nullptr || end == nullptr) {
        return false;
    }
    *begin = _value.stringValue->data();
    *end = *begin + _value.stringValue->size();
    return true;
}

Int Value::asInt() const {
    switch (_type) {
    case intValue: return clampSigned<Int>(_value.intValue);
    case uintValue: return clampUnsigned<Int>(_value.uintValue);
    case realValue: return clampReal<Int>(_value.realValue);
    case booleanValue: return _value.boolValue ? 1 : 0;
    default: return 0;
    }
}

UInt Value::asUInt() const {
    switch (_type) {
    case intValue: return _value.intValue < 0 ? 0 : clampUnsigned<UInt>(static_cast<uint64_t>(_value.intValue));
    case uintValue: return clampUnsigned<UInt>(_value.uintValue);
    case realValue: return clampReal<UInt>(_value.realValue);
    case booleanValue: return _value.boolValue ? 1 : 0;
    default: return 0;
    }
}

Int64 Value::asInt64() const {
    switch (_type) {
    case intValue: return _value.intValue;
    case uintValue: return clampUnsigned<Int64>(_value.uintValue);
    case realValue: return clampReal<Int64>(_value.realValue);
    case booleanValue: return _value.boolValue ? 1 : 0;
    default: return 0;
    }
}

UInt64 Value::asUInt64() const {
    switch (_type) {
    case intValue: return _value.intValue < 0 ? 0 : static_cast<UInt64>(_value.intValue);
    case uintValue: return _value.uintValue;
    case realValue: return clampReal<UInt64>(_value.realValue);
    case booleanValue: return _value.boolValue ? 1 : 0;
    default: return 0;
    }
}

double Value::asDouble() const {
    switch (_type) {
    case intValue: return static_cast<double>(_value.intValue);
    case uintValue: return static_cast<double>(_value.uintValue);
    case realValue: return _value.realValue;
    case booleanValue: return _value.boolValue ? 1.0 : 0.0;
    default: return 0.0;
    }
}

float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

bool Value::asBool() const {
    switch (_type) {
    case booleanValue: return _value.boolValue;
    case intValue: return _value.intValue != 0;
    case uintValue: return _value.uintValue != 0;
    case realValue: return _value.realValue != 0.0 && !std::isnan(_value.realValue);
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Kind tests (JsonCpp's ranges)

bool Value::isInt() const {
    switch (_type) {
    case intValue: return _value.intValue >= minInt && _value.intValue <= maxInt;
    case uintValue: return _value.uintValue <= static_cast<UInt64>(maxInt);
    case realValue:
        return _value.realValue >= minInt && _value.realValue <= maxInt &&
               isIntegralReal(_value.realValue);
    default: return false;
    }
}

bool Value::isUInt() const {
    switch (_type) {
    case intValue: return _value.intValue >= 0 && _value.intValue <= static_cast<Int64>(maxUInt);
    case uintValue: return _value.uintValue <= maxUInt;
    case realValue:
        return _value.realValue >= 0 && _value.realValue <= maxUInt &&
               isIntegralReal(_value.realValue);
    default: return false;
    }
}

bool Value::isInt64() const {
    switch (_type) {
    case intValue: return true;
    case uintValue: return _value.uintValue <= static_cast<UInt64>(maxInt64);
    case realValue:
        return _value.realValue >= static_cast<double>(minInt64) &&
               _value.realValue < static_cast<double>(maxInt64) &&
               isIntegralReal(_value.realValue);
    default: return false;
    }
}

bool Value::isUInt64() const {
    switch (_type) {
    case intValue: return _value.intValue >= 0;
    case uintValue: return true;
    case realValue:
        return _value.realValue >= 0 && _value.realValue < 18446744073709551616.0 &&
               isIntegralReal(_value.realValue);
    default: return false;
    }
}

bool Value::isIntegral() const {
    switch (_type) {
    case intValue:
    case uintValue: return true;
    case realValue:
        return _value.realValue >= static_cast<double>(minInt64) &&
               _value.realValue < 18446744073709551616.0 && isIntegralReal(_value.realValue);
    default: return false;
    }
}

// JsonCpp's rule: whether asX of the value keeps its meaning (a real must
// lie within the range of an integer kind; null, false, 0, "" and empty
// containers convert to null).
bool Value::isConvertibleTo(ValueType other) const {
    auto realWithin = [this](double low, double high) {
        return _type == realValue && _value.realValue >= low && _value.realValue <= high;
    };
    switch (other) {
    case nullValue:
        return (isNumeric() && asDouble() == 0.0) || (_type == booleanValue && !_value.boolValue) ||
               (_type == stringValue && _value.stringValue->empty()) ||
               (_type == arrayValue && _value.arrayValue->empty()) ||
               (_type == objectValue && _value.objectValue->empty()) || _type == nullValue;
    case intValue:
        return isInt() || realWithin(minInt, maxInt) || _type == booleanValue || _type == nullValue;
    case uintValue:
        return isUInt() || realWithin(0, maxUInt) || _type == booleanValue || _type == nullValue;
    case realValue:
    case booleanValue: return isNumeric() || _type == booleanValue || _type == nullValue;
    case stringValue:
        return isNumeric() || _type == booleanValue || _type == stringValue || _type == nullValue;
    case arrayValue: return _type == arrayValue || _type == nullValue;
    case objectValue: return _type == objectValue || _type == nullValue;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Arrays

ArrayIndex Value::size() const {
    switch (_type) {
    case arrayValue: return static_cast<ArrayIndex>(_value.arrayValue->size());
    case objectValue: return static_cast<ArrayIndex>(_value.objectValue->size());
    default: return 0;
    }
}

bool Value::empty() const {
    return (_type == nullValue || _type == arrayValue || _type == objectValue) && size() == 0;
}

void Value::clear() {
    if (_type == arrayValue) {
        _value.arrayValue->clear();
    } else if (_type == objectValue) {
        _value.objectValue->clear();
    }
}

void Value::resize(ArrayIndex newSize) {
    if (_type == nullValue) {
        *this = Value(arrayValue);
    }
    if (_type == arrayValue) {
        _value.arrayValue->resize(newSize);
    }
}

Value& Value::operator[](ArrayIndex index) {
    if (_type == nullValue) {
        *this = Value(arrayValue);
    }
    if (_type != arrayValue) {
        return scratchNull();
    }
    ArrayValues& elements = *_value.arrayValue;
    if (index >= elements.size()) {
        elements.resize(static_cast<size_t>(index) + 1);
    }
    return elements[index];
}

Value& Value::operator[](int index) {
    if (index < 0) {
        return scratchNull();
    }
    return (*this)[static_cast<ArrayIndex>(index)];
}

const Value& Value::operator[](ArrayIndex index) const {
    if (_type != arrayValue || index >= _value.arrayValue->size()) {
        return null;
    }
    return (*_value.arrayValue)[index];
}

const Value& Value::operator[](int index) const {
    if (index < 0) {
        return null;
    }
    return (*this)[static_cast<ArrayIndex>(index)];
}

Value Value::get(ArrayIndex index, const Value& defaultValue) const {
    return isValidIndex(index) ? (*_value.arrayValue)[index] : defaultValue;
}

bool Value::isValidIndex(ArrayIndex index) const {
    return _type == arrayValue && index < _value.arrayValue->size();
}

Value& Value::append(const Value& value) {
    return append(Value(value));
}

Value& Value::append(Value&& value) {
    if (_type == nullValue) {
        *this = Value(arrayValue);
    }
    if (_type != arrayValue) {
        return scratchNull();
    }
    _value.arrayValue->push_back(std::move(value));
    return _value.arrayValue->back();
}

bool Value::insert(ArrayIndex index, const Value& value) {
    return insert(index, Value(value));
}

bool Value::insert(ArrayIndex index, Value&& value) {
    if (_type == nullValue) {
        *this = Value(arrayValue);
    }
    if (_type != arrayValue || index > _value.arrayValue->size()) {
        return false;
    }
    _value.arrayValue->insert(_value.arrayValue->begin() + index, std::move(value));
    return true;
}

bool Value::removeIndex(ArrayIndex index, Value* removed) {
    if (!isValidIndex(index)) {
        return false;
    }
    ArrayValues& elements = *_value.arrayValue;
    if (removed != nullptr) {
        *removed = std::move(elements[index]);
    }
    elements.erase(elements.begin() + index);
    return true;
}

// ---------------------------------------------------------------------------
// Objects

Value& Value::member(const char* begin, const char* end) {
    if (_type == nullValue) {
        *this = Value(objectValue);
    }
    if (_type != objectValue) {
        return scratchNull();
    }
    ObjectValues& members = *_value.objectValue;
    std::string_view key(begin, static_cast<size_t>(end - begin));
    auto found = members.lower_bound(key);
    if (found != members.end() && found->first == key) {
        return found->second;
    }
    return members.emplace_hint(found, std::string(key), Value())->second;
}

const Value& Value::constMember(const char* begin, const char* end) const {
    const Value* found = find(begin, end);
    return found != nullptr ? *found : null;
}

const Value* Value::find(const char* begin, const char* end) const {
    if (_type != objectValue || begin == nullptr || end < begin) {
        return nullptr;
    }
    const ObjectValues& members = *_value.objectValue;
    auto found = members.find(std::string_view(begin, static_cast<size_t>(end - begin)));
    return found != members.end() ? &found->second : nullptr;
}

Value& Value::operator[](const char* key) {
    if (key == nullptr) {
        return scratchNull();
    }
    return member(key, key + std::strlen(key));
}

Value& Value::operator[](const std::string& key) {
    return member(key.data(), key.data() + key.size());
}

const Value& Value::operator[](const char* key) const {
    if (key == nullptr) {
        return null;
    }
    return constMember(key, key + std::strlen(key));
}

const Value& Value::operator[](const std::string& key) const {
    return constMember(key.data(), key.data() + key.size());
}

Value Value::get(const char* key, const Value& defaultValue) const {
    if (key == nullptr) {
        return defaultValue;
    }
    const Value* found = find(key, key + std::strlen(key));
    return found != nullptr ? *found : defaultValue;
}

Value Value::get(const std::string& key, const Value& defaultValue) const {
    const Value* found = find(key.data(), key.data() + key.size());
    return found != nullptr ? *found : defaultValue;
}

void Value::removeMember(const char* key) {
    if (key != nullptr) {
        removeMember(std::string(key), nullptr);
    }
}

void Value::removeMember(const std::string& key) {
    removeMember(key, nullptr);
}

bool Value::removeMember(const std::string& key, Value* removed) {
    if (_type != objectValue) {
        return false;
    }
    ObjectValues& members = *_value.objectValue;
    auto found = members.find(key);
    if (found == members.end()) {
        return false;
    }
    if (removed != nullptr) {
        *removed = std::move(found->second);
    }
    members.erase(found);
    return true;
}

bool Value::isMember(const char* key) const {
    return key != nullptr && find(key, key + std::strlen(key)) != nullptr;
}

bool Value::isMember(const std::string& key) const {
    return find(key.data(), key.data() + key.size()) != nullptr;
}

Value::Members Value::getMemberNames() const {
    Members names;
    if (_type == objectValue) {
        names.reserve(_value.objectValue->size());
        for (const auto& entry : *_value.objectValue) {
            names.push_back(entry.first);
        }
    }
    return names;
}

// ---------------------------------------------------------------------------
// Iteration

Value::const_iterator Value::begin() const {
    return const_cast<Value*>(this)->begin();
}

Value::const_iterator Value::end() const {
    return const_cast<Value*>(this)->end();
}

Value::iterator Value::begin() {
    if (_type == arrayValue) {
        return iterator(ValueIteratorBase(this, 0));
    }
    if (_type == objectValue) {
        return iterator(ValueIteratorBase(_value.objectValue->begin()));
    }
    return iterator();
}

Value::iterator Value::end() {
    if (_type == arrayValue) {
        return iterator(ValueIteratorBase(this, _value.arrayValue->size()));
    }
    if (_type == objectValue) {
        return iterator(ValueIteratorBase(_value.objectValue->end()));
    }
    return iterator();
}

bool ValueIteratorBase::operator==(const ValueIteratorBase& other) const {
    if (_isObject != other._isObject) {
        return false;
    }
    if (_isObject) {
        return _member == other._member;
    }
    return _array == other._array && _index == other._index;
}

Value& ValueIteratorBase::deref() const {
    if (_isObject) {
        return _member->second;
    }
    return (*_array->_value.arrayValue)[_index];
}

void ValueIteratorBase::increment() {
    if (_isObject) {
        ++_member;
    } else {
        ++_index;
    }
}

void ValueIteratorBase::decrement() {
    if (_isObject) {
        --_member;
    } else {
        --_index;
    }
}

Value ValueIteratorBase::key() const {
    if (_isObject) {
        return Value(_member->first);
    }
    return Value(static_cast<ArrayIndex>(_index));
}

ArrayIndex ValueIteratorBase::index() const {
    return _isObject ? static_cast<ArrayIndex>(-1) : static_cast<ArrayIndex>(_index);
}

std::string ValueIteratorBase::name() const {
    return _isObject ? _member->first : std::string();
}

const char* ValueIteratorBase::memberName() const {
    return _isObject ? _member->first.c_str() : "";
}

ValueConstIterator::ValueConstIterator(const ValueIterator& other) : ValueIteratorBase(other) {}

// ---------------------------------------------------------------------------
// The library's tree

Value fromJsonCpp(const Json::Value& value) {
    switch (value.type()) {
    case Json::nullValue: return Value();
    case Json::intValue: return Value(static_cast<long long>(value.asLargestInt()));
    case Json::uintValue: return Value(static_cast<unsigned long long>(value.asLargestUInt()));
    case Json::realValue: return Value(value.asDouble());
    case Json::booleanValue: return Value(value.asBool());
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        if (value.getString(&begin, &end)) {
            return Value(begin, end);
        }
        return Value("");
    }
    case Json::arrayValue: {
        Value array(arrayValue);
        Value::ArrayValues& elements = *array._value.arrayValue;
        elements.reserve(value.size());
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            elements.push_back(fromJsonCpp(value[i]));
        }
        return array;
    }
    case Json::objectValue: {
        Value object(objectValue);
        Value::ObjectValues& members = *object._value.objectValue;
        for (auto it = value.begin(); it != value.end(); ++it) {
            members.emplace_hint(members.end(), it.name(), fromJsonCpp(*it));
        }
        return object;
    }
    }
    return Value();
}

void toJsonCpp(const Value& value, Json::Value& out) {
    switch (value.type()) {
    case nullValue: out = Json::Value(); break;
    case intValue: out = Json::Value(static_cast<Json::Int64>(value.asInt64())); break;
    case uintValue: out = Json::Value(static_cast<Json::UInt64>(value.asUInt64())); break;
    case realValue: out = Json::Value(value.asDouble()); break;
    case booleanValue: out = Json::Value(value.asBool()); break;
    case stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        value.getString(&begin, &end);
        out = Json::Value(begin, end);
    } break;
    case arrayValue:
        out = Json::Value(Json::arrayValue);
        out.resize(value.size());
        for (ArrayIndex i = 0; i < value.size(); ++i) {
            toJsonCpp(value[i], out[i]);
        }
        break;
    case objectValue:
        out = Json::Value(Json::objectValue);
        for (auto it = value.begin(); it != value.end(); ++it) {
            const std::string name = it.name();
            toJsonCpp(*it, out[name]);
        }
        break;
    }
}

// ---------------------------------------------------------------------------
// Reader and writer

bool Reader::parse(const std::string& document, Value& root, bool collectComments) {
    return parse(document.data(), document.data() + document.size(), root, collectComments);
}

namespace {

// The first '/' outside a string, or end: strings are skipped as the
// library reads them (a backslash takes the byte after it), and before the
// first comment its tokens and these agree on where strings stand.
const char* firstCommentMark(const char* begin, const char* end) {
    bool inString = false;
    for (const char* at = begin; at < end; ++at) {
        if (inString) {
            if (*at == '\\') {
                ++at;
            } else if (*at == '"') {
                inString = false;
            }
        } else if (*at == '"') {
            inString = true;
        } else if (*at == '/') {
            return at;
        }
    }
    return end;
}

// The UTF-16 unit of a \uXXXX escape at `at`, or -1 when no whole escape
// stands there.
int escapedUnit(const char* at, const char* end) {
    if (end - at < 6 || at[0] != '\\' || at[1] != 'u') {
        return -1;
    }
    int unit = 0;
    for (int i = 2; i < 6; ++i) {
        const int digit = hexDigitValue(at[i]);
        if (digit < 0) {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

bool mendLoneSurrogates(const char* begin, const char* end, std::string& mended) {
    bool any = false;
    for (const char* at = begin; at < end; ++at) {
        if (*at != '\\') {
            continue;
        }
        const int unit = escapedUnit(at, end);
        if (unit < 0) {
            ++at; // the escaped character is not an escape's start
            continue;
        }
        if (isHighSurrogate(unit) && isLowSurrogate(escapedUnit(at + 6, end))) {
            at += 11; // a whole pair
            continue;
        }
        if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            if (!any) {
                mended.assign(begin, end);
                any = true;
            }
            mended.replace(static_cast<size_t>(at - begin) + 2, 4, "fffd");
        }
        at += 5; // an escape ends here; what follows is looked at on its own
    }
    return any;
}

bool Reader::parse(const char* beginDoc, const char* endDoc, Value& root, bool /*collectComments*/) {
    _errors.clear();
    if (beginDoc == nullptr || endDoc < beginDoc) {
        _errors = "no document";
        return false;
    }
    Json::Features features = Json::Features::all();
    features.allowComments_ = _features.allowComments;
    if (!_features.allowComments) {
        endDoc = firstCommentMark(beginDoc, endDoc);
    }
    // The library leaves the root untouched when the text fails before any
    // value starts; start from the caller's value to keep that.
    std::string mended;
    if (mendLoneSurrogates(beginDoc, endDoc, mended)) {
        beginDoc = mended.data();
        endDoc = beginDoc + mended.size();
    }
    Json::Value tree;
    if (!root.isNull()) {
        toJsonCpp(root, tree);
    }
    bool parsed = false;
    try {
        Json::Reader reader(features);
        parsed = reader.parse(beginDoc, endDoc, tree, false);
        if (!parsed) {
            _errors = reader.getFormattedErrorMessages();
        }
    } catch (const std::exception& error) {
        // Nesting beyond the reader's depth limit.
        _errors = error.what();
        parsed = false;
    }
    root = fromJsonCpp(tree);
    return parsed;
}

std::string FastWriter::write(const Value& root) {
    _document.clear();
    writeValue(root);
    if (!_omitEndingLineFeed) {
        _document += '\n';
    }
    return std::move(_document);
}

void FastWriter::writeValue(const Value& value) {
    switch (value._type) {
    case nullValue:
        if (!_dropNullPlaceholders) {
            _document += "null";
        }
        break;
    case intValue: appendSigned(_document, value._value.intValue); break;
    case uintValue: appendUnsigned(_document, value._value.uintValue); break;
    case realValue: appendReal(_document, value._value.realValue); break;
    case stringValue: appendQuoted(_document, *value._value.stringValue); break;
    case booleanValue: _document += value._value.boolValue ? "true" : "false"; break;
    case arrayValue: {
        _document += '[';
        bool first = true;
        for (const Value& element : *value._value.arrayValue) {
            if (!first) {
                _document += ',';
            }
            first = false;
            writeValue(element);
        }
        _document += ']';
    } break;
    case objectValue: {
        _document += '{';
        bool first = true;
        for (const auto& entry : *value._value.objectValue) {
            if (!first) {
                _document += ',';
            }
            first = false;
            appendQuoted(_document, entry.first);
            _document += _yamlCompatible ? ": " : ":";
            writeValue(entry.second);
        }
        _document += '}';
    } break;
    }
}

} // namespace MYJson
