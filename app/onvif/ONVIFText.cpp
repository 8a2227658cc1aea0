// Escaping, entity decoding, placeholder filling and log redaction.
#include "app/onvif/ONVIFText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace onvif {

namespace {

// The longest character reference read: "&#x10FFFF;" with some leading
// zeros. Anything longer stays as written.
constexpr size_t kMaxReferenceLength = 16;
// What stands in the log where the WS-Security header was.
// The longest namespace prefix looked back over before "Security".
constexpr size_t kMaxPrefixLength = 64;
constexpr const char* kSecurityNote = "[security header not logged]";

void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The character of a reference body ("#38", "#x26"); false when it names
// none.
bool characterOfReference(const std::string& body, uint32_t& code) {
    if (body.size() < 2 || body[0] != '#') {
        return false;
    }
    const bool hex = body[1] == 'x';
    const size_t first = hex ? 2 : 1;
    if (first >= body.size()) {
        return false;
    }
    uint32_t value = 0;
    for (size_t i = first; i < body.size(); ++i) {
        const char c = body[i];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x10FFFF) {
            return false;
        }
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) {
        return false;
    }
    code = value;
    return true;
}

struct NamedEntity {
    const char* name;
    char character;
};
constexpr NamedEntity kPredefinedEntities[] = {
    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''},
};

// Characters that end an address in running text.
bool endsAddress(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '<' || c == '>' || c == '"' || c == '\'';
}

std::string withoutUserInfo(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    // The first character at or after a position that ends the user part's
    // search: an "@", the start of a query or fragment, or the end of the
    // address. Kept between addresses, so the whole walk is linear.
    size_t stop = 0;
    bool stopKnown = false;
    for (;;) {
        const size_t scheme = text.find("://", from);
        if (scheme == std::string::npos) {
            break;
        }
        const size_t authority = scheme + 3;
        if (!stopKnown || stop < authority) {
            stop = authority;
            while (stop < text.size() && text[stop] != '@' && text[stop] != '?' && text[stop] != '#' &&
                   !endsAddress(text[stop])) {
                ++stop;
            }
            stopKnown = true;
        }
        out.append(text, from, authority - from);
        // A "/" may stand in a password written unencoded, so the user part
        // runs to the first "@" of the address, not to the first "/".
        const bool userInfo = stop < text.size() && text[stop] == '@';
        from = userInfo ? stop + 1 : authority;
    }
    out.append(text, from, std::string::npos);
    return out;
}

// Where the next tag whose local name is "Security" begins at or after
// `from`, and whether it is an end tag.
size_t findSecurityTag(const std::string& text, size_t from, bool& isEnd, size_t& tagEnd) {
    static const std::string name = "Security";
    for (size_t at = text.find(name, from); at != std::string::npos; at = text.find(name, at + 1)) {
        const size_t after = at + name.size();
        if (after < text.size() && text[after] != ' ' && text[after] != '>' && text[after] != '/' &&
            text[after] != '\t' && text[after] != '\r' && text[after] != '\n') {
            continue;
        }
        // Back over a prefix to the "<".
        size_t begin = at;
        while (begin > 0 && at - begin < kMaxPrefixLength && text[begin - 1] != '<' && text[begin - 1] != '>' && !endsAddress(text[begin - 1])) {
            --begin;
        }
        if (begin == 0 || text[begin - 1] != '<') {
            continue;
        }
        const size_t lt = begin - 1;
        const std::string prefix = text.substr(begin, at - begin);
        if (!prefix.empty() && prefix.back() != ':' && prefix != "/") {
            continue; // a longer name ending in "Security"
        }
        isEnd = !prefix.empty() && prefix[0] == '/';
        const size_t gt = text.find('>', after);
        tagEnd = gt == std::string::npos ? text.size() : gt + 1;
        return lt;
    }
    return std::string::npos;
}

std::string withoutSecurityHeaders(const std::string& text) {
    std::string out;
    size_t from = 0;
    for (;;) {
        bool isEnd = false;
        size_t tagEnd = 0;
        const size_t start = findSecurityTag(text, from, isEnd, tagEnd);
        if (start == std::string::npos) {
            break;
        }
        out.append(text, from, start - from);
        out += kSecurityNote;
        // The header runs to its end tag; an empty-element tag or a header
        // without an end tag ends where the tag (or the text) does.
        size_t resume = tagEnd;
        const bool selfClosing = tagEnd >= 2 && text[tagEnd - 2] == '/';
        if (!isEnd && !selfClosing) {
            size_t search = tagEnd;
            resume = text.size();
            for (;;) {
                bool endTag = false;
                size_t closeEnd = 0;
                const size_t next = findSecurityTag(text, search, endTag, closeEnd);
                if (next == std::string::npos) {
                    break;
                }
                search = closeEnd;
                if (endTag) {
                    resume = closeEnd;
                    break;
                }
            }
        }
        from = resume;
    }
    out.append(text, from, std::string::npos);
    return out;
}

} // namespace

std::string xmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string decodeXmlEntities(const std::string& text) {
    if (text.find('&') == std::string::npos) {
        return text;
    }
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const size_t semicolon = text.find(';', i + 1);
        if (semicolon == std::string::npos || semicolon - i - 1 > kMaxReferenceLength) {
            out += text[i++];
            continue;
        }
        const std::string body = text.substr(i + 1, semicolon - i - 1);
        bool decoded = false;
        for (const NamedEntity& entity : kPredefinedEntities) {
            if (body == entity.name) {
                out += entity.character;
                decoded = true;
                break;
            }
        }
        uint32_t code = 0;
        if (!decoded && characterOfReference(body, code)) {
            appendUtf8(out, code);
            decoded = true;
        }
        if (decoded) {
            i = semicolon + 1;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string fillPlaceholders(const std::string& templateText,
                             const std::vector<std::pair<std::string, std::string>>& values) {
    struct Slot {
        size_t position;
        size_t length;
        const std::string* value;
    };
    std::vector<Slot> slots;
    for (const auto& [placeholder, value] : values) {
        const size_t at = templateText.find(placeholder);
        if (at != std::string::npos && !placeholder.empty()) {
            slots.push_back({at, placeholder.size(), &value});
        }
    }
    std::sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.position < b.position; });
    std::string out;
    size_t from = 0;
    for (const Slot& slot : slots) {
        if (slot.position < from) {
            continue; // overlaps the one before: never in our templates
        }
        out.append(templateText, from, slot.position - from);
        out += *slot.value;
        from = slot.position + slot.length;
    }
    out.append(templateText, from, std::string::npos);
    return out;
}

std::string redactForLog(const std::string& text) {
    return withoutUserInfo(withoutSecurityHeaders(text));
}

std::string servicePathFromCapabilities(const std::string& reply, const std::string& serviceMarker,
                                        const std::string& fallback) {
    // From the start of ":XAddr>" 15 characters on lies 8 past its end:
    // inside the host of an http:// or https:// address alike.
    constexpr size_t kSchemeSkip = 15;
    const size_t service = reply.find(serviceMarker);
    if (service == std::string::npos) {
        return fallback;
    }
    const size_t address = reply.find(":XAddr>", service);
    if (address == std::string::npos) {
        return fallback;
    }
    const size_t slash = reply.find('/', address + kSchemeSkip);
    if (slash == std::string::npos) {
        return fallback;
    }
    const size_t end = reply.find("</", slash);
    const std::string path = reply.substr(slash, end == std::string::npos ? std::string::npos : end - slash);
    return path.empty() ? fallback : path;
}

} // namespace onvif
