// Big- and little-endian readers and appenders for wire and file formats.
//
// The readers are bounded: they take the buffer, its length and an offset,
// and answer false (leaving *out alone) when the value does not fit wholly
// inside the buffer, whatever the offset (negative, past the end, or so
// large that offset + width would wrap). Bytes from the network or a file
// go through these, never through a cast of a pointer or an in-place swap
// of someone else's record.
//
// The appenders add a value's bytes to the end of a std::string; the
// stores write them over bytes the caller has already made room for.
//
// Header only, no state: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tess::bytes {

namespace detail {

inline bool fits(size_t length, size_t offset, size_t width) { return offset <= length && width <= length - offset; }

template <typename T, size_t Width>
inline T loadBE(const unsigned char* p) {
    T value = 0;
    for (size_t i = 0; i < Width; ++i) {
        value = static_cast<T>((value << 8) | p[i]);
    }
    return value;
}

template <typename T, size_t Width>
inline T loadLE(const unsigned char* p) {
    T value = 0;
    for (size_t i = Width; i > 0; --i) {
        value = static_cast<T>((value << 8) | p[i - 1]);
    }
    return value;
}

template <typename T, size_t Width>
inline bool readBE(const void* data, size_t length, size_t offset, T* out) {
    if (data == nullptr || out == nullptr || !fits(length, offset, Width)) {
        return false;
    }
    *out = loadBE<T, Width>(static_cast<const unsigned char*>(data) + offset);
    return true;
}

template <typename T, size_t Width>
inline bool readLE(const void* data, size_t length, size_t offset, T* out) {
    if (data == nullptr || out == nullptr || !fits(length, offset, Width)) {
        return false;
    }
    *out = loadLE<T, Width>(static_cast<const unsigned char*>(data) + offset);
    return true;
}

template <typename T, size_t Width>
inline void storeBE(unsigned char* p, T value) {
    for (size_t i = 0; i < Width; ++i) {
        p[i] = static_cast<unsigned char>((static_cast<uint64_t>(value) >> (8 * (Width - 1 - i))) & 0xFF);
    }
}

template <typename T, size_t Width>
inline void storeLE(unsigned char* p, T value) {
    for (size_t i = 0; i < Width; ++i) {
        p[i] = static_cast<unsigned char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
    }
}

template <typename T, size_t Width>
inline void appendBE(std::string& out, T value) {
    for (size_t i = Width; i > 0; --i) {
        out.push_back(static_cast<char>((static_cast<uint64_t>(value) >> (8 * (i - 1))) & 0xFF));
    }
}

template <typename T, size_t Width>
inline void appendLE(std::string& out, T value) {
    for (size_t i = 0; i < Width; ++i) {
        out.push_back(static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF));
    }
}

} // namespace detail

// ----- Bounded readers: false when [offset, offset + width) is not inside ----

[[nodiscard]] inline bool readU8(const void* data, size_t length, size_t offset, uint8_t* out) {
    return detail::readBE<uint8_t, 1>(data, length, offset, out);
}
[[nodiscard]] inline bool readU16BE(const void* data, size_t length, size_t offset, uint16_t* out) {
    return detail::readBE<uint16_t, 2>(data, length, offset, out);
}
[[nodiscard]] inline bool readU32BE(const void* data, size_t length, size_t offset, uint32_t* out) {
    return detail::readBE<uint32_t, 4>(data, length, offset, out);
}
[[nodiscard]] inline bool readU64BE(const void* data, size_t length, size_t offset, uint64_t* out) {
    return detail::readBE<uint64_t, 8>(data, length, offset, out);
}
[[nodiscard]] inline bool readU16LE(const void* data, size_t length, size_t offset, uint16_t* out) {
    return detail::readLE<uint16_t, 2>(data, length, offset, out);
}
[[nodiscard]] inline bool readU32LE(const void* data, size_t length, size_t offset, uint32_t* out) {
    return detail::readLE<uint32_t, 4>(data, length, offset, out);
}
[[nodiscard]] inline bool readU64LE(const void* data, size_t length, size_t offset, uint64_t* out) {
    return detail::readLE<uint64_t, 8>(data, length, offset, out);
}

// The same over a std::string holding the bytes.
[[nodiscard]] inline bool readU16BE(const std::string& data, size_t offset, uint16_t* out) {
    return readU16BE(data.data(), data.size(), offset, out);
}
[[nodiscard]] inline bool readU32BE(const std::string& data, size_t offset, uint32_t* out) {
    return readU32BE(data.data(), data.size(), offset, out);
}
[[nodiscard]] inline bool readU64BE(const std::string& data, size_t offset, uint64_t* out) {
    return readU64BE(data.data(), data.size(), offset, out);
}
[[nodiscard]] inline bool readU16LE(const std::string& data, size_t offset, uint16_t* out) {
    return readU16LE(data.data(), data.size(), offset, out);
}
[[nodiscard]] inline bool readU32LE(const std::string& data, size_t offset, uint32_t* out) {
    return readU32LE(data.data(), data.size(), offset, out);
}
[[nodiscard]] inline bool readU64LE(const std::string& data, size_t offset, uint64_t* out) {
    return readU64LE(data.data(), data.size(), offset, out);
}

// ----- Unchecked loads, for bytes whose length was already checked ----------

inline uint16_t loadU16BE(const void* p) { return detail::loadBE<uint16_t, 2>(static_cast<const unsigned char*>(p)); }
inline uint32_t loadU32BE(const void* p) { return detail::loadBE<uint32_t, 4>(static_cast<const unsigned char*>(p)); }
inline uint64_t loadU64BE(const void* p) { return detail::loadBE<uint64_t, 8>(static_cast<const unsigned char*>(p)); }
inline uint16_t loadU16LE(const void* p) { return detail::loadLE<uint16_t, 2>(static_cast<const unsigned char*>(p)); }
inline uint32_t loadU32LE(const void* p) { return detail::loadLE<uint32_t, 4>(static_cast<const unsigned char*>(p)); }
inline uint64_t loadU64LE(const void* p) { return detail::loadLE<uint64_t, 8>(static_cast<const unsigned char*>(p)); }

// ----- Unchecked stores, into bytes whose length was already checked ---------

inline void storeU16BE(void* p, uint16_t value) { detail::storeBE<uint16_t, 2>(static_cast<unsigned char*>(p), value); }
inline void storeU32BE(void* p, uint32_t value) { detail::storeBE<uint32_t, 4>(static_cast<unsigned char*>(p), value); }
inline void storeU64BE(void* p, uint64_t value) { detail::storeBE<uint64_t, 8>(static_cast<unsigned char*>(p), value); }
inline void storeU16LE(void* p, uint16_t value) { detail::storeLE<uint16_t, 2>(static_cast<unsigned char*>(p), value); }
inline void storeU32LE(void* p, uint32_t value) { detail::storeLE<uint32_t, 4>(static_cast<unsigned char*>(p), value); }
inline void storeU64LE(void* p, uint64_t value) { detail::storeLE<uint64_t, 8>(static_cast<unsigned char*>(p), value); }

// ----- Appenders ----------------------------------------------------------------

inline void appendU8(std::string& out, uint8_t value) { out.push_back(static_cast<char>(value)); }
inline void appendU16BE(std::string& out, uint16_t value) { detail::appendBE<uint16_t, 2>(out, value); }
inline void appendU32BE(std::string& out, uint32_t value) { detail::appendBE<uint32_t, 4>(out, value); }
inline void appendU64BE(std::string& out, uint64_t value) { detail::appendBE<uint64_t, 8>(out, value); }
inline void appendU16LE(std::string& out, uint16_t value) { detail::appendLE<uint16_t, 2>(out, value); }
inline void appendU32LE(std::string& out, uint32_t value) { detail::appendLE<uint32_t, 4>(out, value); }
inline void appendU64LE(std::string& out, uint64_t value) { detail::appendLE<uint64_t, 8>(out, value); }

} // namespace tess::bytes
