// Talking to the debug console over TCP in tests: a scripted python3 client
// (inputs/console_client.py) runs the steps of a conversation while this
// thread runs the Director's scheduler, so the console's main-thread tasks
// answer too; and the console's fixed texts, byte for byte.
#pragma once

#include "tests/engine/base/MainThreadPump.h"
#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tess::test {

// One step: send the bytes on the client's connection, then read until the
// text has come count times (or, with eof, until the console closes the
// connection; with close, close it from this side).
struct ConsoleStep {
    std::string client;
    std::string send;
    std::string until = "> ";
    int count = 1;
    bool eof = false;
    bool close = false;
};

inline std::string toHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

inline std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// What arrived for each step, in order; fails the test when the client
// could not finish its script.
inline std::vector<std::string> converse(int port, const std::vector<ConsoleStep>& steps) {
    std::string script;
    for (const ConsoleStep& step : steps) {
        script += step.client + " " + (step.send.empty() ? "-" : toHex(step.send)) + " " +
                  (step.close ? "CLOSE" : step.eof ? "EOF" : toHex(step.until)) + " " +
                  std::to_string(step.count) + "\n";
    }
    RunResult result;
    std::atomic<bool> finished{false};
    std::thread client([&] {
        result = runProgram({"/usr/bin/python3", inputPath("engine/base", "console_client.py"), std::to_string(port)},
                            script);
        finished.store(true);
    });
    const bool ended = pumpUntil([&] { return finished.load(); }, std::chrono::seconds(120));
    client.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(0, result.exitCode) << result.output;
    std::vector<std::string> replies;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        replies.push_back(fromHex(line));
    }
    EXPECT_EQ(steps.size(), replies.size()) << result.output;
    replies.resize(steps.size());
    return replies;
}

// A text followed by its terminating zero byte, as the console sends its
// fixed error replies.
inline std::string withZero(const char* text) {
    return std::string(text) + std::string(1, '\0');
}

constexpr const char* kPrompt = "> ";
inline const std::string kUnknownCommand = withZero("Unknown command. Type 'help' for options\n");
inline const std::string kUploadInvalidArgs = withZero("upload: invalid args! Type 'help' for options\n");
inline const std::string kUploadInvalidName = withZero("upload: invalid file name!\n");
inline const std::string kUploadCannotCreate = withZero("can't create file!\n");
constexpr const char* kTouchInvalid = "touch: invalid arguments.\n";

// The command table: names in help order and their help texts.
inline const std::vector<std::pair<std::string, std::string>> kCommandTable = {
    {"allocator", "Display allocator diagnostics for all allocators"},
    {"config", "Print the Configuration object"},
    {"debugmsg", "Whether or not to forward the debug messages on the console. Args: [on | off]"},
    {"director", "director commands, type -h or [director help] to list supported directives"},
    {"exit", "Close connection to the console"},
    {"fileutils", "Flush or print the FileUtils info. Args: [flush | ] "},
    {"fps", "Turn on / off the FPS. Args: [on | off] "},
    {"help", "Print this message"},
    {"projection", "Change or print the current projection. Args: [2d | 3d]"},
    {"resolution", "Change or print the window resolution. Args: [width height resolution_policy | ]"},
    {"scenegraph", "Print the scene graph"},
    {"texture", "Flush or print the TextureCache info. Args: [flush | ] "},
    {"touch", "simulate touch event via console, type -h or [touch help] to list supported directives"},
    {"upload", "upload file. Args: [filename base64_encoded_data]"},
    {"version", "print version string "},
};

} // namespace tess::test
