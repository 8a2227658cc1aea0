// Text helpers shared by the console's server (Console.cpp) and its command
// handlers (ConsoleCommands.cpp). Internal to the console: nothing else
// includes this.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tess::console {

// The largest formatted reply, zero byte included: longer ones are cut.
constexpr size_t kReplyBufferBytes = 16386;

// Sends the two bytes "> ".
void sendPrompt(int fd);
// Sends the bytes as they are (one send, no retry); the result of the send.
ssize_t sendBytes(int fd, const void* bytes, size_t length);
// Sends the text and its terminating zero byte.
void sendTextWithZero(int fd, const char* text);
// Formats like printf (cut at kReplyBufferBytes - 1 characters) and sends
// the text without its zero byte, in one send; what the send returned.
ssize_t mydprintf(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The fields a stream's getline with the delimiter yields in turn: two
// delimiters in a row give an empty field, a trailing one no empty last
// field, an empty text no field.
std::vector<std::string>& split(const std::string& text, char delimiter, std::vector<std::string>& fields);
std::vector<std::string> split(const std::string& text, char delimiter);
// Removes leading and trailing white space (isspace) in place.
std::string& ltrim(std::string& text);
std::string& rtrim(std::string& text);
std::string& trim(std::string& text);
// True when the whole text is one float, read without skipping leading
// white space ("1.5" yes; " 1.5", "1.5x", "" no).
bool isFloat(std::string text);

} // namespace tess::console
