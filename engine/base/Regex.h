// Regular expressions behind one small interface, so the standard library's
// regex templates are compiled in one file of the build (Regex.cpp), not in
// every file that matches a pattern: they cost about 15-20 s of compiler
// time in each file that instantiates them.
//
// A Regex is compiled once at construction and never changes; after that,
// matching and replacing are const and may run on any number of threads at
// once. A pattern the grammar refuses gives a Regex that matches nothing and
// says why in error().
#pragma once

#include <memory>
#include <string>

namespace tess {

enum class RegexGrammar {
    ECMAScript, // the standard library's default grammar
    Extended,   // POSIX extended: a backslash inside a bracket stands for itself
};

enum class RegexMatcher {
    Default,
    // The breadth-first matcher: its stack depth does not grow with the
    // text, which the default depth-first one's does (a long input can
    // overflow the stack there). ECMAScript patterns without back references.
    Polynomial,
};

class Regex {
public:
    explicit Regex(const std::string& pattern, RegexGrammar grammar = RegexGrammar::ECMAScript,
                   RegexMatcher matcher = RegexMatcher::Default);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    // False when the pattern did not compile; error() then says why.
    [[nodiscard]] bool valid() const { return _compiled != nullptr; }
    const std::string& error() const { return _error; }

    // True when the pattern matches the whole text; false for an invalid
    // Regex.
    [[nodiscard]] bool matchesWhole(const std::string& text) const;

    // The text with every match, left to right and not overlapping, replaced
    // by the replacement ("$&", "$1" and the other format escapes apply);
    // an invalid Regex gives the text as it is.
    std::string replaceAll(const std::string& text, const std::string& replacement) const;

private:
    struct Compiled;
    std::unique_ptr<const Compiled> _compiled;
    std::string _error;
};

} // namespace tess
