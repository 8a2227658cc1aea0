/*
 * Keeps a table from command to the number of its answers still to be lost. A list is parsed whole
 * into a table of its own before anything is armed, so a bad entry at its end leaves the counts as
 * they were. Arming and taking then work on one map under the mutex; a command missing from it
 * loses nothing.
 */
#include "tests/support/fakeserver/FakeLostAnswers.h"

#include <cstdlib>

namespace fakeserver {

namespace {

// A whole decimal number of min-max, or false.
bool number(const std::string& text, long min, long max, long* value) {
    // Digits alone pass, so signs and blanks fail, and nine of them at most fit a 32-bit long.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) {
        return false;
    }
    const long read = std::strtol(text.c_str(), nullptr, 10);
    if (read < min || read > max) {
        return false;
    }
    *value = read;
    return true;
}

} // namespace

bool LostAnswers::parse(const std::string& text, std::map<uint8_t, long>* entries) {
    std::map<uint8_t, long> read;
    size_t from = 0;
    while (true) {
        const size_t comma = text.find(',', from);
        const std::string entry = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const size_t colon = entry.find(':');
        long cmd = 0;
        long count = kEvery;
        // Without a colon the whole entry is the command; an empty entry, as after a trailing
        // comma, fails here.
        if (!number(entry.substr(0, colon), 0, 255, &cmd) ||
            (colon != std::string::npos && !number(entry.substr(colon + 1), 1, 100000000, &count))) {
            return false;
        }
        long& armedCount = read[static_cast<uint8_t>(cmd)];
        // A new command starts at 0, so "34:1,34:2" gives 3, while "34:2,34" gives kEvery.
        armedCount = armedCount == kEvery || count == kEvery ? kEvery : armedCount + count;
        if (comma == std::string::npos) {
            break;
        }
        from = comma + 1;
    }
    if (entries != nullptr) {
        *entries = std::move(read);
    }
    return true;
}

bool LostAnswers::arm(const std::string& text) {
    std::map<uint8_t, long> entries;
    if (!parse(text, &entries)) {
        return false;
    }
    for (const auto& [cmd, count] : entries) {
        arm(cmd, count);
    }
    return true;
}

void LostAnswers::arm(uint8_t cmd, long count) {
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = armed.find(cmd);
    if (found == armed.end()) {
        armed[cmd] = count;
    } else if (found->second != kEvery) {
        found->second = count == kEvery ? kEvery : found->second + count;
    }
}

bool LostAnswers::take(uint8_t cmd, long* left) {
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = armed.find(cmd);
    if (found == armed.end()) {
        return false;
    }
    long remaining = kEvery;
    if (found->second != kEvery) {
        // A count of 2 leaves 1, then 0 and is erased; the third answer goes out.
        remaining = --found->second;
        if (remaining <= 0) {
            armed.erase(found);
        }
    }
    if (left != nullptr) {
        *left = remaining;
    }
    return true;
}

void LostAnswers::clear() {
    std::lock_guard<std::mutex> lock(mutex);
    armed.clear();
}

} // namespace fakeserver
