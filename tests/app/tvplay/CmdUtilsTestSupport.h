// Shared by the option layer's tests: FFmpeg's log into the captured log,
// and running a call that is expected to unwind through exit_program.
#pragma once

#include "app/tvplay/CmdUtils.h"
#include "app/video/FfmpegLog.h"
#include "tests/support/LogCapture.h"

extern "C" {
#include <libavutil/log.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tvplaytest {

// Restores FFmpeg's log state and empties the option dictionaries after
// each test.
class OptionLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        installFfmpegLogCallback();
        av_log_set_callback(ffmpeg_log_callback);
        savedLevel = av_log_get_level();
        savedFlags = av_log_get_flags();
        av_log_set_level(AV_LOG_INFO);
        uninit_opts();
    }
    void TearDown() override {
        av_log_set_callback(ffmpeg_log_callback);
        av_log_set_level(savedLevel);
        av_log_set_flags(savedFlags);
        uninit_opts();
        hide_banner = 0;
    }
    bool logged(const std::string& line) const { return capture.contains(line); }

    tess::test::LogCapture capture;
    int savedLevel = AV_LOG_INFO;
    int savedFlags = 0;
};

// The status exit_program unwound with, or nothing when fn returned.
template <typename Fn>
std::optional<int> exitStatusOf(Fn&& fn) {
    try {
        fn();
    } catch (const ExitProgramUnwind& unwind) {
        return unwind.status();
    }
    return std::nullopt;
}

// An argument vector ending with a null pointer, as main receives it.
struct Argv {
    Argv(std::initializer_list<const char*> args) {
        for (const char* a : args) {
            storage.emplace_back(a);
        }
        for (std::string& s : storage) {
            pointers.push_back(s.data());
        }
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(pointers.size()) - 1; }
    char** argv() { return pointers.data(); }
    std::vector<std::string> storage;
    std::vector<char*> pointers;
};

} // namespace tvplaytest
