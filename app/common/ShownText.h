// The bound of a text from outside (a server's message, a name a server
// keeps) on its way into a box or a label: what is shown is cut to
// kMaxShownCharacters characters, between two UTF-8 characters, then
// "...", so that a text of any length costs a label of bounded size and
// time. Only what is shown is cut: what is stored and what is sent stay
// whole. Texts the person types and the program's own are not cut.
#pragma once

#include <cstddef>
#include <string>

namespace shown {

constexpr size_t kMaxShownCharacters = 1000;
// A text read in a box that scrolls (a system message's body) may be
// longer, still well inside what one label can draw.
constexpr size_t kMaxScrolledCharacters = 10000;
constexpr const char* kEllipsis = "...";

// The text whole when it has at most most characters, else its first
// most characters and kEllipsis.
[[nodiscard]] std::string bounded(const std::string& text, size_t most = kMaxShownCharacters);

} // namespace shown
