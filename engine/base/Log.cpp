#include "engine/base/Log.h"

#include "engine/base/AssertObserver.h"
#include "engine/base/Clock.h"
#include "engine/base/Console.h"
#include "engine/base/StdoutLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <string>

namespace tess {

namespace {

constexpr int kLogBufferBytes = 16 * 1024;
// Room kept at the end of the buffer for the line feed.
constexpr int kLogReservedBytes = 3;

// Held while a message is handed to the sink, so that once setLogSink
// returns no thread still runs the sink it replaced (its owner may go);
// recursive because a sink may log itself.
std::recursive_mutex& sinkMutex() {
    static std::recursive_mutex m;
    return m;
}
LogSink& sink() {
    static LogSink s;
    return s;
}
// Held while a message is handed to the console, so the console cannot be
// deleted meanwhile; recursive because the console may log itself.
std::recursive_mutex& consoleMutex() {
    static std::recursive_mutex m;
    return m;
}
Console*& console() {
    static Console* c = nullptr;
    return c;
}
// A plain atomic pointer: usable from static initialisation on, by any thread.
std::atomic<AssertObserver> assertObserver{nullptr};

// A message cut at the buffer's end may end inside a character: the
// bytes of that character are dropped, so the line stays UTF-8.
void dropCutCharacter(char* text) {
    size_t length = std::strlen(text);
    size_t lead = length;
    while (lead > 0 && length - lead < 3 &&
           (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) {
        --lead;
    }
    if (lead == 0) {
        return;
    }
    const auto first = static_cast<unsigned char>(text[lead - 1]);
    const size_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (length - (lead - 1) < needed) {
        text[lead - 1] = '\0';
    }
}

} // namespace

void setLogSink(LogSink newSink) {
    std::lock_guard<std::recursive_mutex> lock(sinkMutex());
    sink() = std::move(newSink);
}

void setLogConsole(Console* newConsole) {
    std::lock_guard<std::recursive_mutex> lock(consoleMutex());
    console() = newConsole;
}

void clearLogConsole(Console* oldConsole) {
    std::lock_guard<std::recursive_mutex> lock(consoleMutex());
    if (console() == oldConsole) {
        console() = nullptr;
    }
}

void log(const char* format, ...) {
    int bufferSize = kLogBufferBytes;
    char* buffer = nullptr;
    for (;;) {
        buffer = new (std::nothrow) char[bufferSize];
        if (!buffer) {
            return;
        }
        va_list args;
        va_start(args, format);
        int written = vsnprintf(buffer, bufferSize - kLogReservedBytes, format, args);
        va_end(args);
        if (written >= 0) {
            if (written >= bufferSize - kLogReservedBytes) {
                dropCutCharacter(buffer);
            }
            break;
        }
        delete[] buffer;
        buffer = nullptr;
        if (bufferSize > (1 << 28)) {
            return;
        }
        bufferSize *= 2;
    }
    std::strcat(buffer, "\n");

    const Clock::WallTime now = Clock::wallNow();
    std::time_t seconds = static_cast<std::time_t>(now.seconds);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[64];
    size_t stampLength = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(stamp + stampLength, sizeof stamp - stampLength, ".%06ld ",
                  static_cast<long>(now.microseconds));

    std::string line(stamp);
    line += buffer;
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);

    {
        std::lock_guard<std::recursive_mutex> lock(consoleMutex());
        if (Console* current = console()) {
            current->log(buffer);
        }
    }

    {
        std::lock_guard<std::recursive_mutex> lock(sinkMutex());
        if (const LogSink& current = sink()) {
            current(std::string(buffer));
        }
    }
    delete[] buffer;
}

void logToStdout(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        return;
    }
    std::string text(static_cast<size_t>(length) + 1, '\0');
    vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(static_cast<size_t>(length));
    if (text.empty()) {
        return;
    }

    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);

    {
        std::lock_guard<std::recursive_mutex> lock(consoleMutex());
        if (Console* current = console()) {
            current->log(text.c_str());
        }
    }
    {
        std::lock_guard<std::recursive_mutex> lock(sinkMutex());
        if (const LogSink& current = sink()) {
            current(text);
        }
    }
}

bool ts_assert_script_compatible(const char* /*message*/) {
    return false;
}

void setAssertObserver(AssertObserver observer) {
    assertObserver.store(observer);
}

void assertFailed(const char* message) {
    if (message == nullptr || message[0] == '\0') {
        return;
    }
    if (!ts_assert_script_compatible(message)) {
        log("Assert failed: %s", message);
        if (AssertObserver observer = assertObserver.load()) {
            observer(message);
        }
    }
}

} // namespace tess
