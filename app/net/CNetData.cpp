#include "app/net/CNetData.h"

#include "engine/base/ByteOrder.h"
#include "engine/base/Log.h"

#include <cstring>
#include <type_traits>

namespace {
constexpr int kMaxCountedString = 0xFFFF; // what the 2-byte count can say

// The big-endian forms of the three widths the buffer carries.
void storeBig(unsigned char* bytes, uint16_t value) { tess::bytes::storeU16BE(bytes, value); }
void storeBig(unsigned char* bytes, uint32_t value) { tess::bytes::storeU32BE(bytes, value); }
void storeBig(unsigned char* bytes, uint64_t value) { tess::bytes::storeU64BE(bytes, value); }
void loadBig(const unsigned char* bytes, uint16_t* value) { *value = tess::bytes::loadU16BE(bytes); }
void loadBig(const unsigned char* bytes, uint32_t* value) { *value = tess::bytes::loadU32BE(bytes); }
void loadBig(const unsigned char* bytes, uint64_t* value) { *value = tess::bytes::loadU64BE(bytes); }
} // namespace

CNetData::CNetData() = default;
CNetData::~CNetData() = default;

void CNetData::Prepare(void* buffer, int capacity) {
    TESS_CHECK(capacity >= 0, "CNetData::Prepare: capacity must not be negative");
    TESS_CHECK(buffer != nullptr || capacity == 0,
               "CNetData::Prepare: a buffer with room needs a pointer");
    m_buffer = static_cast<unsigned char*>(buffer);
    m_capacity = capacity;
    m_length = 0;
}

void CNetData::Reset() {
    m_length = 0;
}

unsigned char* CNetData::GetData() const {
    return m_buffer;
}

int CNetData::GetDataLen() const {
    return m_length;
}

bool CNetData::fits(int64_t width) const {
    return static_cast<int64_t>(m_length) + width <= m_capacity;
}

int CNetData::put(const unsigned char* bytes, int width) {
    if (!fits(width)) {
        return -1;
    }
    if (width > 0) {
        std::memcpy(m_buffer + m_length, bytes, static_cast<size_t>(width));
    }
    m_length += width;
    return m_length;
}

int CNetData::take(unsigned char* bytes, int width) {
    if (!fits(width)) {
        return -1;
    }
    if (width > 0) {
        std::memcpy(bytes, m_buffer + m_length, static_cast<size_t>(width));
    }
    m_length += width;
    return m_length;
}

template <typename T>
int CNetData::putBigEndian(T value) {
    using Bits = std::make_unsigned_t<T>;
    const Bits bits = static_cast<Bits>(value);
    unsigned char bytes[sizeof(T)];
    storeBig(bytes, bits);
    return put(bytes, sizeof(T));
}

template <typename T>
int CNetData::takeBigEndian(T& value) {
    using Bits = std::make_unsigned_t<T>;
    unsigned char bytes[sizeof(T)];
    const int result = take(bytes, sizeof(T));
    if (result < 0) {
        return result;
    }
    Bits bits = 0;
    loadBig(bytes, &bits);
    value = static_cast<T>(bits);
    return result;
}

int CNetData::AddByte(uint8_t value) { return put(&value, 1); }
int CNetData::AddChar(char value) { return put(reinterpret_cast<const unsigned char*>(&value), 1); }
int CNetData::AddWord(uint16_t value) { return putBigEndian(value); }
int CNetData::AddShort(int16_t value) { return putBigEndian(value); }
int CNetData::AddDword(uint32_t value) { return putBigEndian(value); }
int CNetData::AddInt(int32_t value) { return putBigEndian(value); }
int CNetData::AddUint64(uint64_t value) { return putBigEndian(value); }
int CNetData::AddInt64(int64_t value) { return putBigEndian(value); }

int CNetData::AddFloat(float value) {
    unsigned char bytes[sizeof(float)];
    std::memcpy(bytes, &value, sizeof bytes);
    return put(bytes, sizeof bytes);
}

int CNetData::DelByte(uint8_t& value) { return take(&value, 1); }
int CNetData::DelChar(char& value) { return take(reinterpret_cast<unsigned char*>(&value), 1); }
int CNetData::DelWord(uint16_t& value) { return takeBigEndian(value); }
int CNetData::DelShort(int16_t& value) { return takeBigEndian(value); }
int CNetData::DelDword(uint32_t& value) { return takeBigEndian(value); }
int CNetData::DelInt(int32_t& value) { return takeBigEndian(value); }
int CNetData::DelUint64(uint64_t& value) { return takeBigEndian(value); }
int CNetData::DelInt64(int64_t& value) { return takeBigEndian(value); }

int CNetData::DelFloat(float& value) {
    unsigned char bytes[sizeof(float)];
    const int result = take(bytes, sizeof bytes);
    if (result >= 0) {
        std::memcpy(&value, bytes, sizeof bytes);
    }
    return result;
}

int CNetData::Strnlen(const char* text, int limit) {
    if (text == nullptr || limit < 1) {
        return 0;
    }
    const void* zero = std::memchr(text, 0, static_cast<size_t>(limit));
    return zero == nullptr ? limit : static_cast<int>(static_cast<const char*>(zero) - text);
}

int CNetData::AddString(const char* text, int maxSize) {
    if (text == nullptr) {
        return -1;
    }
    int count = Strnlen(text, maxSize - 1);
    if (count > kMaxCountedString) {
        count = kMaxCountedString;
    }
    if (!fits(2 + static_cast<int64_t>(count))) {
        return -1;
    }
    (void)AddWord(static_cast<uint16_t>(count));
    return put(reinterpret_cast<const unsigned char*>(text), count);
}

int CNetData::DelString(char* out, int outSize) {
    if (out == nullptr) {
        return -1;
    }
    uint16_t count = 0;
    if (DelWord(count) < 0) {
        return -1;
    }
    if (!fits(count) || static_cast<int64_t>(count) + 1 > outSize) {
        return -1;
    }
    (void)take(reinterpret_cast<unsigned char*>(out), count);
    out[count] = '\0';
    return m_length;
}

int CNetData::AddBuf(const void* source, int count) {
    if (source == nullptr || count < 0) {
        return -1;
    }
    return put(static_cast<const unsigned char*>(source), count);
}

int CNetData::DelBuf(void* destination, int count) {
    if (destination == nullptr || count < 0) {
        return -1;
    }
    return take(static_cast<unsigned char*>(destination), count);
}
