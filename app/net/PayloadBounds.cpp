#include "app/net/PayloadBounds.h"

#include "app/net/FrameCommands.h"

#include <vector>

namespace netlink {

namespace {

// The blanks the reader skips between tokens; no others.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

PayloadShape measurePayload(std::string_view payload) {
    PayloadShape shape;
    size_t first = 0;
    while (first < payload.size() && isBlank(payload[first])) {
        ++first;
    }
    if (first < payload.size() && payload[first] == '/') {
        shape.followed = false; // a comment before the value: the reader reads none
        return shape;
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
        case '/':
            shape.followed = false;
            return shape;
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
            if (inObject.back() != (c == '}')) {
                shape.followed = false; // the reader takes it for something else
                return shape;
            }
            inObject.pop_back();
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

std::string_view jsonTextOf(uint8_t cmd, uint8_t type, const std::string& payload) {
    if (cmd == FRAME_CMD_VIDEO_DATA) {
        return {};
    }
    const bool storageReply =
        (cmd == FRAME_CMD_PLAYER_CAMERA_CHANNEL || cmd == FRAME_CMD_RECORD_REPLY) && type == FRAME_CMD_RES;
    if (!storageReply) {
        return payload;
    }
    if (payload.empty()) {
        return {};
    }
    const size_t length = static_cast<uint8_t>(payload[0]);
    if (length >= payload.size()) {
        return {};
    }
    return std::string_view(payload).substr(1, length);
}

bool jsonTextWithinBounds(uint8_t cmd, uint8_t type, const std::string& payload) {
    return payloadWithinBounds(measurePayload(jsonTextOf(cmd, type, payload)));
}

} // namespace netlink
