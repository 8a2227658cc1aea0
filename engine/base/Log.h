// The engine's one log function and its precondition checks.
//
// tess::log formats printf-style into a 16 KB buffer (longer texts are cut at
// 16380 characters; the buffer is doubled and formatting retried only when
// the C library reports a formatting error), appends a line feed and writes
// one line to standard output: the local date and time
// ("%Y-%m-%d %H:%M:%S"), a point, six digits of microseconds, a blank and the
// message. The message with its line feed (no date) then goes to the log
// sink (the engine console). Any thread may log; nothing is reported back.
//
// A broken precondition is logged as "Assert failed: %s" with its message
// and the operation returns without effect: the program never stops on one.
#pragma once

#include <functional>
#include <string>

namespace tess {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where every message goes after standard output (the console, or a test
// capturing lines). Receives the message with its line feed, without the
// date. Null clears it. Called on the logging thread.
using LogSink = std::function<void(const std::string& messageWithNewline)>;
void setLogSink(LogSink sink);

// Offers a failed precondition's message to the script engine; there is
// none in this program, so this is always false.
bool ts_assert_script_compatible(const char* message);

// Reports a broken precondition: logs "Assert failed: %s" unless a script
// engine took the message; an empty or null message logs nothing.
void assertFailed(const char* message);

} // namespace tess

// TESS_CHECK(condition, message [, result]): when the condition fails, report
// it and return the result (nothing for void functions).
#define TESS_CHECK(condition, message, ...)                                    \
    do {                                                                       \
        if (!(condition)) {                                                    \
            ::tess::assertFailed(message);                                     \
            return __VA_ARGS__;                                                \
        }                                                                      \
    } while (0)

// TESS_ASSERT(condition, message): report only, for checks with nothing to
// undo; the caller goes on.
#define TESS_ASSERT(condition, message)                                        \
    do {                                                                       \
        if (!(condition)) {                                                    \
            ::tess::assertFailed(message);                                     \
        }                                                                      \
    } while (0)
