// An owned byte buffer: a pointer to bytes allocated with malloc and a signed
// 64-bit size. File readers hand their buffers to one; the destructor frees
// them.
//
// A Data is null when it holds no bytes or its size is 0. Copies are deep;
// a move leaves the source null. Not thread-safe: one owner at a time.
#pragma once

#include <cstdint>

namespace tess {

class Data {
public:
    // The shared null value (no bytes, size 0).
    static const Data Null;

    constexpr Data() noexcept = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    // The bytes (null when there are none); the Data keeps owning them.
    unsigned char* getBytes() const { return _bytes; }
    int64_t getSize() const { return _size; }

    // Replaces the contents with a fresh copy of size bytes. A size of 0 or
    // less leaves the value null. The source may lie inside this Data.
    void copy(const unsigned char* bytes, int64_t size);

    // Takes over a buffer allocated with malloc, without copying. What the
    // value held before is freed, unless it is that same buffer.
    void fastSet(unsigned char* bytes, int64_t size);

    // Frees the bytes; the value becomes null.
    void clear();

    [[nodiscard]] bool isNull() const { return _bytes == nullptr || _size == 0; }

private:
    unsigned char* _bytes = nullptr;
    int64_t _size = 0;
};

} // namespace tess
