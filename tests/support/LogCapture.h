// Collects the lines written through tess::log while it lives, without the
// date prefix and without the line feed. Not nestable.
//
// Broken preconditions: the test main fails every test that logs an
// "Assert failed: ..." line it did not declare, whether or not it holds a
// LogCapture (tests/support/PreconditionCheck.h). A test declares one it
// provokes on purpose in either of two ways:
// - LogCapture::expectBrokenPrecondition("message"): covers every broken
//   precondition whose message begins with the text given ("Assert failed: "
//   in front is optional), for the rest of the current test, from any thread.
//   A declared one that never comes is not an error: the test's own
//   expectations say whether it must come.
// - finding its line: contains("Assert failed: message") that answers true
//   declares that exact message, as the test plainly expects it.
#pragma once

#include "engine/base/Log.h"
#include "tests/support/PreconditionCheck.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace tess::test {

class LogCapture {
public:
    LogCapture() {
        tess::setLogSink([this](const std::string& message) {
            std::string line = message;
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
            }
            std::lock_guard<std::mutex> lock(_mutex);
            _lines.push_back(line);
        });
    }
    ~LogCapture() { tess::setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Declares a broken precondition the current test provokes on purpose.
    static void expectBrokenPrecondition(const std::string& message) {
        tess::test::expectBrokenPrecondition(message);
    }

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _lines;
    }
    bool contains(const std::string& line) const {
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            found = std::find(_lines.begin(), _lines.end(), line) != _lines.end();
        }
        static const std::string assertPrefix = "Assert failed: ";
        if (found && line.size() > assertPrefix.size() &&
            line.compare(0, assertPrefix.size(), assertPrefix) == 0) {
            preconditionLedger().expectExactly(line.substr(assertPrefix.size()));
        }
        return found;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(_mutex);
        _lines.clear();
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
};

} // namespace tess::test
