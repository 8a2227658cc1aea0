// Property-list bytes through the reader, the Value mapping and the printer;
// what was printed must parse again to the same tree.
#include "engine/base/Plist.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tess::plist::Node root;
    if (!tess::plist::parse(reinterpret_cast<const char*>(data), size, &root)) {
        return 0;
    }
    tess::Value value;
    (void)tess::plist::toValue(root, &value);
    std::string printed = tess::plist::serialize(root);
    tess::plist::Node again;
    if (!tess::plist::parse(printed.data(), printed.size(), &again) ||
        tess::plist::serialize(again) != printed) {
        std::abort();
    }
    return 0;
}
