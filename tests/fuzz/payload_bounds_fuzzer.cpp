// Received payload text through the link's measure and then the frame's
// reading (netlink::Reply::read: the JSON text of the payload, read with
// comments refused), once as the payload of an ordinary reply and once as
// a storage reply (a length byte, that much JSON text, binary data):
// whatever the measure lets pass, the reading builds no deeper nesting and
// no more values than it counted, but for the one the reader makes for a
// value it then fails to read (a bare value at the top, or the null left
// where an element broke off), so the bounds hold for what is parsed. As a
// stream record the same bytes are neither measured nor read as JSON.
#include "app/common/MYJson.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "app/net/PayloadBounds.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void countRead(const MYJson::Value& value, size_t level, size_t& values, size_t& depth) {
    ++values;
    if (value.isArray() || value.isObject()) {
        depth = std::max(depth, level + 1);
        for (const MYJson::Value& member : value) {
            countRead(member, level + 1, values, depth);
        }
    }
}

void check(uint8_t cmd, const std::string& payload) {
    const netlink::PayloadShape shape = netlink::measurePayload(netlink::jsonTextOf(cmd, FRAME_CMD_RES, payload));
    if (!netlink::payloadWithinBounds(shape)) {
        return;
    }
    // What the reader built counts, parsed or not: the elements read before
    // an error stay in the tree.
    const netlink::Reply reply = netlink::Reply::read(
        EventCustonServerFrame(EventCustonServerFrame::CRYPTO_NONE, 0, 0, 0, cmd, FRAME_CMD_RES, payload));
    size_t values = 0;
    size_t depth = 0;
    countRead(reply.json, 0, values, depth);
    if (values > shape.values + 1 || depth > shape.depth) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    check(FRAME_CMD_CAMERA_LIST, text);
    check(FRAME_CMD_PLAYER_CAMERA_CHANNEL, text);
    // A stream record's bytes are never read as JSON, whatever they hold.
    const netlink::Reply record = netlink::Reply::read(
        EventCustonServerFrame(EventCustonServerFrame::CRYPTO_NONE, 0, 0, 0, FRAME_CMD_VIDEO_DATA, FRAME_CMD_RES, text));
    if (!record.json.isNull() || record.payload != text ||
        netlink::measurePayload(netlink::jsonTextOf(FRAME_CMD_VIDEO_DATA, FRAME_CMD_REQ, text)).values != 0) {
        std::abort();
    }
    return 0;
}
