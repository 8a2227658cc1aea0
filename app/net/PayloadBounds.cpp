#include "app/net/PayloadBounds.h"

#include <vector>

namespace netlink {

namespace {

// The blanks the reader skips between tokens; no others.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the comment opened by the '/' at `at` ends (the index after it), or
// npos when that '/' opens no comment or the comment never closes. A line
// comment ends at a line feed or carriage return, or with the text.
size_t afterComment(const std::string& text, size_t at) {
    if (at + 1 >= text.size()) {
        return std::string::npos;
    }
    if (text[at + 1] == '/') {
        const size_t end = text.find_first_of("\r\n", at + 2);
        return end == std::string::npos ? text.size() : end + 1;
    }
    if (text[at + 1] == '*') {
        const size_t end = text.find("*/", at + 2);
        return end == std::string::npos ? std::string::npos : end + 2;
    }
    return std::string::npos;
}

} // namespace

PayloadShape measurePayload(const std::string& payload) {
    PayloadShape shape;
    size_t first = 0;
    while (first < payload.size()) {
        if (isBlank(payload[first])) {
            ++first;
        } else if (payload[first] == '/') {
            first = afterComment(payload, first);
            if (first == std::string::npos) {
                shape.followed = false;
                return shape;
            }
        } else {
            break;
        }
    }
    if (first >= payload.size() || (payload[first] != '{' && payload[first] != '[')) {
        return shape;
    }
    std::vector<bool> inObject; // the open containers: true for an object
    inObject.reserve(kMaxPayloadDepth + 1);
    bool inString = false;
    bool escaped = false;
    bool keyNext = false;   // the next string names a member
    bool valueOpen = false; // a value began since the last separator
    auto beginValue = [&] {
        if (!valueOpen) {
            valueOpen = true;
            ++shape.values;
        }
    };
    for (size_t at = first; at < payload.size(); ++at) {
        const char c = payload[at];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (isBlank(c)) {
            continue;
        }
        switch (c) {
        case '/': {
            const size_t next = afterComment(payload, at);
            if (next == std::string::npos) {
                shape.followed = false;
                return shape;
            }
            at = next - 1; // a comment separates tokens and is nothing else
            continue;
        }
        case '"':
            inString = true;
            if (keyNext) {
                keyNext = false; // a member's name is no value
            } else {
                beginValue();
            }
            break;
        case '{':
        case '[':
            ++shape.values;
            inObject.push_back(c == '{');
            if (inObject.size() > shape.depth) {
                shape.depth = inObject.size();
            }
            keyNext = c == '{';
            valueOpen = false;
            break;
        case '}':
        case ']':
            if (!inObject.empty()) {
                inObject.pop_back();
            }
            if (inObject.empty()) {
                return shape; // the outer value ends: the reader reads no further
            }
            keyNext = false;
            valueOpen = true;
            break;
        case ',':
            keyNext = inObject.back();
            valueOpen = false;
            break;
        case ':':
            valueOpen = false;
            break;
        default:
            beginValue();
            break;
        }
        if (shape.values > kMaxPayloadValues || shape.depth > kMaxPayloadDepth) {
            break;
        }
    }
    return shape;
}

bool payloadWithinBounds(const PayloadShape& shape) {
    return shape.followed && shape.values <= kMaxPayloadValues && shape.depth <= kMaxPayloadDepth;
}

} // namespace netlink
