// Received payload text through the link's measure and then the JSON reader:
// whatever the measure lets pass, the reader builds no deeper nesting and no
// more values than it counted, but for the one the reader makes for a value
// it then fails to read (a bare value at the top, or the null left where an
// element broke off), so the bounds hold for what is parsed, comments and
// all.
#include "app/common/MYJson.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const netlink::PayloadShape shape = netlink::measurePayload(text);
    if (!netlink::payloadWithinBounds(shape)) {
        return 0;
    }
    // What the reader built counts, parsed or not: the elements read before
    // an error stay in the tree.
    MYJson::Value read;
    MYJson::Reader reader;
    (void)reader.parse(text, read);
    size_t values = 0;
    size_t depth = 0;
    countRead(read, 0, values, depth);
    if (values > shape.values + 1 || depth > shape.depth) {
        std::abort();
    }
    return 0;
}
