// One simple value of the account store that any thread may read while the
// main thread replaces it: numbers, flags and pointers are atomics, texts
// and records are copied in and out under a lock of their own, so a reader
// never sees a text half replaced.
#pragma once

#include <atomic>
#include <mutex>
#include <type_traits>
#include <utility>

namespace account {

template <typename T, bool Scalar = std::is_scalar<T>::value>
class Property;

template <typename T>
class Property<T, true> {
public:
    explicit Property(T initial = T()) : value(initial) {}
    T get() const { return value.load(); }
    void set(T next) { value.store(next); }

private:
    std::atomic<T> value;
};

template <typename T>
class Property<T, false> {
public:
    Property() = default;
    explicit Property(T initial) : value(std::move(initial)) {}
    T get() const {
        std::lock_guard<std::mutex> lock(mutex);
        return value;
    }
    void set(T next) {
        std::lock_guard<std::mutex> lock(mutex);
        value = std::move(next);
    }
    // Changes the held value in place under the lock.
    template <typename Change>
    void change(Change&& apply) {
        std::lock_guard<std::mutex> lock(mutex);
        apply(value);
    }

private:
    mutable std::mutex mutex; // guards value
    T value{};
};

} // namespace account
