/*
 * Keeps one heap buffer per value: copy construction and copy assignment both go through copy(),
 * which duplicates the bytes, while moves and fastSet only pass a pointer along.
 */
#include "engine/base/Data.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace tess {

const Data Data::Null;

Data::Data(const Data& other) {
    // The members already hold null and 0 from their default initialisers, so copy() finds nothing
    // old to free.
    copy(other._bytes, other._size);
}

Data::Data(Data&& other) noexcept
    : _bytes(std::exchange(other._bytes, nullptr)), _size(std::exchange(other._size, 0)) {}

Data::~Data() {
    std::free(_bytes);
}

Data& Data::operator=(const Data& other) {
    if (this != &other) {
        copy(other._bytes, other._size);
    }
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    if (this != &other) {
        std::free(_bytes);
        _bytes = std::exchange(other._bytes, nullptr);
        _size = std::exchange(other._size, 0);
    }
    return *this;
}

void Data::copy(const unsigned char* bytes, int64_t size) {
    // The new copy is made before the old buffer goes, so a source inside
    // this Data stays readable.
    unsigned char* fresh = nullptr;
    if (bytes != nullptr && size > 0) {
        fresh = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
        // When malloc fails, fresh stays null: the old contents are still freed and the value ends
        // null with size 0.
        if (fresh != nullptr) {
            std::memcpy(fresh, bytes, static_cast<size_t>(size));
        }
    }
    std::free(_bytes);
    _bytes = fresh;
    _size = fresh != nullptr ? size : 0;
}

void Data::fastSet(unsigned char* bytes, int64_t size) {
    if (bytes != _bytes) {
        std::free(_bytes);
    }
    _bytes = bytes;
    _size = size;
}

void Data::clear() {
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

} // namespace tess
