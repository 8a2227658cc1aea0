// tess::Vector<T>: an ordered list of Ref-derived pointers that holds one
// reference on each element.
//
// Adding or copying retains, removing, replacing, clearing and destruction
// release. Iterators are the underlying std::vector's; writing through one
// bypasses the counting, so don't. Broken preconditions (a null object, an
// index out of range) are logged and change nothing; the accessors then
// answer null. Not thread-safe.
#pragma once

#include "engine/base/Constants.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

namespace tess {

template <class T>
class Vector {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() { static_assert(std::is_convertible<T, Ref*>::value, "Vector holds pointers to Ref-derived objects"); }
    explicit Vector(ssize_t capacity) : Vector() { reserve(capacity); }
    Vector(const Vector& other) : Vector() {
        _data = other._data;
        for (T object : _data) {
            object->retain();
        }
    }
    Vector(Vector&& other) noexcept : Vector() { _data.swap(other._data); }
    ~Vector() { clear(); }

    // The copy retains the new elements before the old ones are released,
    // so elements shared by both lists survive.
    Vector& operator=(const Vector& other) {
        Vector copy(other);
        _data.swap(copy._data);
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        Vector taken(std::move(other));
        _data.swap(taken._data);
        return *this;
    }

    void reserve(ssize_t capacity) {
        if (capacity > 0) {
            _data.reserve(static_cast<size_t>(capacity));
        }
    }
    ssize_t capacity() const { return static_cast<ssize_t>(_data.capacity()); }
    ssize_t size() const { return static_cast<ssize_t>(_data.size()); }
    bool empty() const { return _data.empty(); }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rend() const { return _data.rend(); }
    const_reverse_iterator crbegin() const { return _data.crbegin(); }
    const_reverse_iterator crend() const { return _data.crend(); }

    // The first index holding the object, or TS_INVALID_INDEX.
    ssize_t getIndex(T object) const {
        auto found = std::find(_data.begin(), _data.end(), object);
        return found == _data.end() ? TS_INVALID_INDEX : found - _data.begin();
    }
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    bool contains(T object) const { return find(object) != _data.end(); }

    // Not retained for the caller.
    T at(ssize_t index) const {
        TESS_CHECK(index >= 0 && index < size(), "index out of range in getObjectAtIndex()", nullptr);
        return _data[static_cast<size_t>(index)];
    }
    T front() const {
        TESS_CHECK(!_data.empty(), "no objects added", nullptr);
        return _data.front();
    }
    T back() const {
        TESS_CHECK(!_data.empty(), "no objects added", nullptr);
        return _data.back();
    }

    void pushBack(T object) {
        TESS_CHECK(object != nullptr, "The object should not be nullptr");
        _data.push_back(object);
        object->retain();
    }
    void pushBack(const Vector& other) {
        // Copy first: other may be this very vector.
        std::vector<T> added = other._data;
        for (T object : added) {
            _data.push_back(object);
            object->retain();
        }
    }
    // index may be size() (append).
    void insert(ssize_t index, T object) {
        TESS_CHECK(index >= 0 && index <= size(), "Invalid index!");
        TESS_CHECK(object != nullptr, "The object should not be nullptr");
        _data.insert(_data.begin() + index, object);
        object->retain();
    }

    void popBack() {
        TESS_CHECK(!_data.empty(), "no objects added");
        T last = _data.back();
        _data.pop_back();
        last->release();
    }
    // Removes the first occurrence (every one with removeAll); nothing when absent.
    void eraseObject(T object, bool removeAll = false) {
        TESS_CHECK(object != nullptr, "The object should not be nullptr");
        if (removeAll) {
            for (auto it = _data.begin(); it != _data.end();) {
                if (*it == object) {
                    it = _data.erase(it);
                    object->release();
                } else {
                    ++it;
                }
            }
            return;
        }
        auto found = std::find(_data.begin(), _data.end(), object);
        if (found != _data.end()) {
            _data.erase(found);
            object->release();
        }
    }
    // Answers the position after the removed element (end() on a bad position).
    iterator erase(iterator position) {
        TESS_CHECK(position >= _data.begin() && position < _data.end(), "Invalid position!", _data.end());
        T object = *position;
        iterator next = _data.erase(position);
        // The release may run destructors that change this vector.
        const ssize_t nextIndex = next - _data.begin();
        object->release();
        return _data.begin() + std::min(nextIndex, size());
    }
    iterator erase(ssize_t index) {
        TESS_CHECK(index >= 0 && index < size(), "Invalid index!", _data.end());
        return erase(_data.begin() + index);
    }
    void clear() {
        // Empty the list before releasing: destructors may look at it.
        std::vector<T> old;
        old.swap(_data);
        for (T object : old) {
            object->release();
        }
    }

    void replace(ssize_t index, T object) {
        TESS_CHECK(index >= 0 && index < size(), "Invalid index!");
        TESS_CHECK(object != nullptr, "The object should not be nullptr");
        T old = _data[static_cast<size_t>(index)];
        object->retain();
        _data[static_cast<size_t>(index)] = object;
        old->release();
    }

private:
    std::vector<T> _data;
};

} // namespace tess
