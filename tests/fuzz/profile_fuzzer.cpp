// Server replies through what the account profile pages read from them:
// the reply reader of every page (the bus's netlink::Reply::read) and, by the first
// byte, the user list (27) with its administrators and display names, a
// user's information (26) with the check of a kept code against its
// server key, the devices signed in to a user (121), the password check
// (125), or a device's public key as a pending request carries it (the
// approval key sealed with it and its fingerprint). The rest is the reply.
#include "app/net/EventCustonServerFrame.h"
#include "app/profile/ProfileCommands.h"
#include "tests/fuzz/FuzzHome.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::useTemporaryHome("tess-fuzz-profile");
    return 0;
}

namespace {

netlink::Reply readReply(const std::string& payload) {
    return netlink::Reply::read(
        EventCustonServerFrame(EventCustonServerFrame::CRYPTO_AES, 0, 0, 0, 0, FRAME_CMD_RES, payload));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string payload(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
    case 0: {
        const netlink::Reply reply = readReply(payload);
        const profile::UserList list = profile::readUserList(reply.json, data[0] / 5);
        bool adminsDone = false;
        for (const profile::UserData& user : list.users) {
            // Administrators come first.
            if (user.role == profile::kAdminRole && adminsDone) {
                std::abort();
            }
            adminsDone = adminsDone || user.role != profile::kAdminRole;
            (void)profile::displayName(user);
            (void)profile::shownAddress(user.contactEmail);
        }
        break;
    }
    case 1: {
        const profile::UserInfo info = profile::readUserInfo(readReply(payload).json);
        (void)profile::codeFitsKey("123456", info.authKey);
        (void)profile::shownAddress(info.email);
        break;
    }
    case 2: {
        const netlink::Reply reply = readReply(payload);
        if (profile::hasDeviceList(reply)) {
            for (const profile::DeviceAuthInfo& device : profile::readDeviceList(reply.json)) {
                if (device.lastIp.find(':') != std::string::npos) {
                    std::abort();
                }
            }
        }
        break;
    }
    case 3:
        (void)profile::isVerified(readReply(payload));
        break;
    default:
        (void)profile::approvalKey(payload, "0123456789abcdef0123456789abcdef");
        (void)profile::keyFingerprint(payload);
        break;
    }
    return 0;
}
