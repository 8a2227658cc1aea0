#include "app/net/ClearFrames.h"

#include <algorithm>
#include <iterator>

namespace netlink {

bool clearFrameTaken(int crypto, uint8_t cmd, bool onApplicationServer, bool sessionKeySet) {
    if (crypto != kCryptoNone || !onApplicationServer || !sessionKeySet) {
        return true;
    }
    return std::find(std::begin(kProtectedOnceSignedIn), std::end(kProtectedOnceSignedIn), cmd) ==
           std::end(kProtectedOnceSignedIn);
}

} // namespace netlink
