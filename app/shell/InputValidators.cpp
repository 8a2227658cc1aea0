#include "app/shell/InputValidators.h"

#include "app/i18n/Texts.h"

#include "engine/base/Log.h"
#include "engine/base/Regex.h"

namespace {

// The e-mail sets hold letters, digits, "_", "-", "+" and backslash. The
// hyphen stands first in each set, where every POSIX engine reads it as
// itself (this library refuses a hyphen after a range).
constexpr const char* kEmailPattern =
    "^[-_A-Za-z0-9\\+]+(\\.[-_A-Za-z0-9\\+]+)*@[A-Za-z0-9-]+(\\.[A-Za-z0-9]+)*(\\.[A-Za-z]{2,})$";
constexpr const char* kPasswordPattern = "^(?=\\S*[A-Za-z])(?=\\S*[0-9])\\S{7,}$";
constexpr const char* kUsernamePattern = "^[a-zA-Z0-9_]{1,16}$";
constexpr const char* kPhoneDigitsPattern = "^[0-9]{10,12}$";
constexpr const char* kPinPattern = "^[0-9]{4}$";
constexpr const char* kHexStringPattern = "^[0-9a-fA-F]{32,256}$";
constexpr const char* kRsaPublicKeyPattern =
    "^-----BEGIN PUBLIC KEY-----\n([\\s]*\n)+-----END PUBLIC KEY-----\n$";
constexpr const char* kPhonePattern = "([0-9\\-\\+\\(\\)]{1,})";
constexpr const char* kNamePattern = "([.]+)";

bool matches(const std::string& text, const char* pattern, tess::RegexGrammar grammar) {
    const tess::Regex expression(pattern, grammar);
    if (!expression.valid()) {
        tess::log("validator pattern %s does not compile: %s", pattern, expression.error().c_str());
        return false;
    }
    return expression.matchesWhole(text);
}

bool matchesExtended(const std::string& text, const char* pattern) {
    return matches(text, pattern, tess::RegexGrammar::Extended);
}

} // namespace

bool verifyEmailFormatError(std::string text) { return !matchesExtended(text, kEmailPattern); }

bool verifyPasswordError(std::string text) { return !matches(text, kPasswordPattern, tess::RegexGrammar::ECMAScript); }

int passwordRuleText(const std::string& password, int lengthLetterDigitText) {
    // White space as the pattern's \S knows it.
    if (password.find_first_of(" \t\n\v\f\r") != std::string::npos) {
        return kTextPasswordNoSpaces;
    }
    return lengthLetterDigitText;
}

bool verifyUsernameError(std::string text) { return !matchesExtended(text, kUsernamePattern); }

bool verifyPhoneError(std::string text) { return !matchesExtended(text, kPhoneDigitsPattern); }

bool verifyPinError(std::string text) { return !matchesExtended(text, kPinPattern); }

bool verifyHexStringError(std::string text) { return !matchesExtended(text, kHexStringPattern); }

bool verifyRsaPublicKeyError(std::string text) { return !matchesExtended(text, kRsaPublicKeyPattern); }

bool verifyPhone(std::string text) { return matchesExtended(text, kPhonePattern); }

bool verifyName(std::string text) { return matchesExtended(text, kNamePattern); }
