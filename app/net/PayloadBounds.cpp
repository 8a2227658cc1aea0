#include "app/net/PayloadBounds.h"

#include <vector>

namespace netlink {

PayloadShape measurePayload(const std::string& payload) {
    PayloadShape shape;
    const size_t first = payload.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || (payload[first] != '{' && payload[first] != '[')) {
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
        switch (c) {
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
            keyNext = false;
            valueOpen = true;
            break;
        case ',':
            keyNext = !inObject.empty() && inObject.back();
            valueOpen = false;
            break;
        case ':':
            valueOpen = false;
            break;
        case ' ':
        case '\t':
        case '\r':
        case '\n':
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
    return shape.values <= kMaxPayloadValues && shape.depth <= kMaxPayloadDepth;
}

} // namespace netlink
