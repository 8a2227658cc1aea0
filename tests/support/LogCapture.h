// Collects the lines written through tess::log while it lives, without the
// date prefix and without the line feed. Not nestable.
#pragma once

#include "engine/base/Log.h"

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

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _lines;
    }
    bool contains(const std::string& line) const {
        std::lock_guard<std::mutex> lock(_mutex);
        return std::find(_lines.begin(), _lines.end(), line) != _lines.end();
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
