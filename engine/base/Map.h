// tess::Map<K, V>: a hash map from keys to Ref-derived pointers that holds
// one reference on each stored object.
//
// insert retains (after releasing what the key held), erase, clear and
// destruction release; copies retain every value again. Iteration visits
// (key, object) pairs in hash order. A null object is refused with a logged
// broken precondition. Not thread-safe.
#pragma once

#include "engine/base/Log.h"
#include "engine/base/Ref.h"

#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tess {

template <class K, class V>
class Map {
public:
    using RefMap = std::unordered_map<K, V>;
    using iterator = typename RefMap::iterator;
    using const_iterator = typename RefMap::const_iterator;

    Map() { static_assert(std::is_convertible<V, Ref*>::value, "Map holds pointers to Ref-derived objects"); }
    explicit Map(ssize_t capacity) : Map() { reserve(capacity); }
    Map(const Map& other) : Map() {
        _data = other._data;
        for (auto& entry : _data) {
            entry.second->retain();
        }
    }
    Map(Map&& other) noexcept : Map() { _data.swap(other._data); }
    ~Map() { clear(); }

    // The copy retains the new values before the old ones are released, so
    // values held by both maps survive.
    Map& operator=(const Map& other) {
        Map copy(other);
        _data.swap(copy._data);
        return *this;
    }
    Map& operator=(Map&& other) noexcept {
        Map taken(std::move(other));
        _data.swap(taken._data);
        return *this;
    }

    void reserve(ssize_t capacity) {
        if (capacity > 0) {
            _data.reserve(static_cast<size_t>(capacity));
        }
    }
    ssize_t size() const { return static_cast<ssize_t>(_data.size()); }
    bool empty() const { return _data.empty(); }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }

    // The object under the key (not retained for the caller), or null.
    V at(const K& key) const {
        auto found = _data.find(key);
        return found == _data.end() ? nullptr : found->second;
    }
    iterator find(const K& key) { return _data.find(key); }
    const_iterator find(const K& key) const { return _data.find(key); }

    void insert(const K& key, V object) {
        TESS_CHECK(object != nullptr, "Object is nullptr!");
        // Retain first: the key may already hold this very object.
        object->retain();
        erase(key);
        _data.emplace(key, object);
    }

    // Answers the entry after the removed one (end() on a bad position).
    iterator erase(const_iterator position) {
        TESS_CHECK(position != _data.cend(), "Invalid iterator!", _data.end());
        V object = position->second;
        iterator next = _data.erase(position);
        object->release();
        return next;
    }
    // The number of entries removed (0 or 1).
    size_t erase(const K& key) {
        auto found = _data.find(key);
        if (found == _data.end()) {
            return 0;
        }
        V object = found->second;
        _data.erase(found);
        object->release();
        return 1;
    }
    void erase(const std::vector<K>& keys) {
        for (const K& key : keys) {
            erase(key);
        }
    }
    void clear() {
        // Empty the map before releasing: destructors may look at it.
        RefMap old;
        old.swap(_data);
        for (auto& entry : old) {
            entry.second->release();
        }
    }

private:
    RefMap _data;
};

} // namespace tess
