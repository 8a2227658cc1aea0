/*
 * Turns payload text into a copy fit for a log line, in two passes: maskMembers masks the values
 * of secret JSON members, then maskUrlCredentials scans that result for user info in URLs. The
 * JSON pass is a tolerant scan, not a parser, so text that is no JSON passes through it character
 * by character. It calls itself on string values to reach JSON nested in them. No state is kept
 * between calls.
 */
#include "app/net/LogMask.h"

#include <cctype>

namespace {

constexpr const char* kMask = "***";

// Matches substrings, so "userPIN" is secret and so is "monkeyId", which contains "key". The name
// is taken by value because it is lowered in place.
bool nameIsSecret(std::string name) {
    for (char& c : name) {
        // The cast matters: tolower is undefined for negative char values, which UTF-8 bytes can
        // be.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* word : {"password", "pin", "key", "token", "secret", "auth"}) {
        if (name.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Covers numbers such as -1.5e+3 and the words true, false and null.
bool isBareValueChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.' || c == '_';
}

size_t skipSpaces(const std::string& text, size_t at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    return at;
}

// The quote that closes a string opened by `quote` (a run of backslashes
// and '"': deeper JSON-in-text levels escape more), searching from `from`;
// npos when the text ends first.
size_t closingQuote(const std::string& text, size_t from, const std::string& quote) {
    const size_t escapes = quote.size() - 1;
    // Only a '"' with exactly as many backslashes before it as the opening one counts. With quote
    // '"' and text a\"b", the '"' at 2 has one backslash and is passed over; the one at 4 has
    // none, so 4 is returned.
    for (size_t at = text.find('"', from); at != std::string::npos; at = text.find('"', at + 1)) {
        size_t run = 0;
        while (run < at - from && text[at - 1 - run] == '\\') {
            ++run;
        }
        if (run == escapes) {
            return at - escapes;
        }
    }
    return std::string::npos;
}

// Walks the text for "name": value pairs at any quoting level. Values of
// secret names are replaced; other string values are walked in turn, since
// they may carry JSON of their own.
std::string maskMembers(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t quoteEnd = i;
        while (quoteEnd < text.size() && text[quoteEnd] == '\\') {
            ++quoteEnd;
        }
        if (quoteEnd < text.size() && text[quoteEnd] == '"') {
            // The quote keeps its backslashes, so name and value must be delimited at the same
            // level. Nested text is never unescaped: in {\"pin\":\"12\"} the quote is \"
            // throughout.
            const std::string quote = text.substr(i, quoteEnd - i + 1);
            const size_t nameStart = quoteEnd + 1;
            size_t nameEnd = nameStart;
            while (nameEnd < text.size() && text[nameEnd] != '"' && text[nameEnd] != '\\') {
                ++nameEnd;
            }
            size_t colon = nameEnd + quote.size();
            if (text.compare(nameEnd, quote.size(), quote) == 0 &&
                (colon = skipSpaces(text, colon)) < text.size() && text[colon] == ':') {
                const bool secret = nameIsSecret(text.substr(nameStart, nameEnd - nameStart));
                const size_t valueStart = skipSpaces(text, colon + 1);
                // Copies everything up to the value unchanged, including the name and spacing.
                out.append(text, i, valueStart - i);
                if (text.compare(valueStart, quote.size(), quote) == 0) {
                    const size_t innerStart = valueStart + quote.size();
                    const size_t close = closingQuote(text, innerStart, quote);
                    if (close == std::string::npos) {
                        // For a secret cut off by the end of the text, the remaining tail is
                        // dropped and a closing quote added.
                        out += secret ? quote + kMask + quote : text.substr(valueStart);
                        return out;
                    }
                    out += quote;
                    out += secret ? std::string(kMask)
                                  : maskMembers(text.substr(innerStart, close - innerStart));
                    out += quote;
                    i = close + quote.size();
                } else {
                    // An object or array leaves valueEnd at valueStart. The loop then goes on
                    // inside it, and still advances because i moves past the colon.
                    size_t valueEnd = valueStart;
                    while (valueEnd < text.size() && isBareValueChar(text[valueEnd])) {
                        ++valueEnd;
                    }
                    if (secret && valueEnd > valueStart) {
                        // A bare secret gains quotes at the current level: "pin":1234 becomes
                        // "pin":"***".
                        out += quote + kMask + quote;
                    } else {
                        out.append(text, valueStart, valueEnd - valueStart);
                    }
                    i = valueEnd;
                }
                continue;
            }
        }
        // Not a member, so only one character is consumed and a later quote can still open a name.
        out += text[i];
        ++i;
    }
    return out;
}

bool isSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '.' || c == '-';
}

bool endsUserInfo(char c) {
    return c == '/' || c == '@' || c == '"' || std::isspace(static_cast<unsigned char>(c));
}

// scheme://user:password@ becomes scheme://***@. A plain scan: the text can
// be a whole video packet, far too long for a backtracking matcher.
std::string maskUrlCredentials(const std::string& text) {
    std::string out;
    // Everything before i has already been copied or replaced.
    size_t i = 0;
    for (size_t separator = text.find("://"); separator != std::string::npos;
         separator = text.find("://", separator + 3)) {
        size_t schemeStart = separator;
        while (schemeStart > 0 && isSchemeChar(text[schemeStart - 1])) {
            --schemeStart;
        }
        bool hasLetter = false;
        for (size_t at = schemeStart; at < separator && !hasLetter; ++at) {
            hasLetter = std::isalpha(static_cast<unsigned char>(text[at])) != 0;
        }
        const size_t userStart = separator + 3;
        size_t userEnd = userStart;
        while (userEnd < text.size() && !endsUserInfo(text[userEnd])) {
            ++userEnd;
        }
        if (hasLetter && userEnd > userStart && userEnd < text.size() && text[userEnd] == '@' &&
            userStart >= i) {
            out.append(text, i, userStart - i);
            out += "***@";
            i = userEnd + 1;
        }
    }
    out.append(text, i, std::string::npos);
    return out;
}

} // namespace

std::string maskSecretsForLog(const std::string& text) {
    return maskUrlCredentials(maskMembers(text));
}
