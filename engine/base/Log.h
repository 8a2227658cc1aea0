// The engine's one log function and its precondition checks.
//
// tess::log formats printf-style into a 16 KB buffer (longer texts are cut at
// 16380 characters; the buffer is doubled and formatting retried only when
// the C library reports a formatting error), appends a line feed and writes
// one line to standard output: the local date and time
// ("%Y-%m-%d %H:%M:%S"), a point, six digits of microseconds, a blank and the
// message. The message with its line feed (no date) then goes to the engine
// console (Console::log, which forwards it to the console's clients when
// they asked for it) and to the log sink. Any thread may log; nothing is
// reported back.
//
// A broken precondition is logged as "Assert failed: %s" with its message
// and the operation returns without effect: the program never stops on one.
#pragma once

#include <functional>
#include <string>

namespace tess {

class Console;

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where every message goes after standard output and the console (a test
// capturing lines, say). Receives the message with its line feed, without the
// date. Null clears it. Called on the logging thread, one message at a
// time; once setLogSink returns, the sink it replaced is running nowhere.
using LogSink = std::function<void(const std::string& messageWithNewline)>;
void setLogSink(LogSink sink);

// The console offered every message (the Director's, set by its init).
void setLogConsole(Console* console);
// Clears the console when it is this one, waiting for loggers that are
// handing it a message; then the console may be deleted.
void clearLogConsole(Console* console);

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
