#include "engine/base/Regex.h"

// GCC 12 reports uninitialised members inside std::regex's own state
// machine at -O2; the warning is about the library, not this file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>

namespace tess {

struct Regex::Compiled {
    std::regex expression;
};

Regex::Regex(const std::string& pattern, RegexGrammar grammar, RegexMatcher matcher) {
    std::regex::flag_type flags = grammar == RegexGrammar::Extended ? std::regex::extended : std::regex::ECMAScript;
    if (matcher == RegexMatcher::Polynomial) {
        flags |= std::regex_constants::__polynomial;
    }
    try {
        _compiled.reset(new Compiled{std::regex(pattern, flags)});
    } catch (const std::regex_error& refused) {
        _error = refused.what();
    }
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::matchesWhole(const std::string& text) const {
    return _compiled != nullptr && std::regex_match(text, _compiled->expression);
}

std::string Regex::replaceAll(const std::string& text, const std::string& replacement) const {
    if (_compiled == nullptr) {
        return text;
    }
    return std::regex_replace(text, _compiled->expression, replacement);
}

} // namespace tess
