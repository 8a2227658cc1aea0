// Server replies through the account profile pages in the program's
// window: the user list (27 and the user commands 24, 21, 30 it follows),
// a user's contact information (26, 23, 21, 24, 124), the account's own
// information (26, 23, 125, 124), the devices signed in to a user (121,
// 122, 123), the add-user page (20) and the password page (25, 125). Each
// reply goes through the session's server-frame bus to the page on screen,
// which is then drawn. The first byte picks the page and the reply (see
// PageRotation); the rest is the reply.
#include "app/common/Globals.h"
#include "app/net/FrameCommands.h"
#include "app/profile/AddUsers.h"
#include "app/profile/DeviceAuthView.h"
#include "app/profile/ProfileArea.h"
#include "app/profile/UpdateAccountInfo.h"
#include "app/profile/UpdatePassword.h"
#include "app/profile/UserInfoList.h"
#include "app/profile/UserInfomation.h"
#include "tests/fuzz/FuzzWindow.h"

#include <cstdint>

namespace {

using tess::fuzz::PageRotation;

constexpr int kUser = 2;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::startPages("tess-fuzz-profile-screens");
    profile::registerProfileArea();
    const PageRotation::Frame info = {FRAME_CMD_USER_GET_INFO, FRAME_CMD_RES};
    const PageRotation::Frame setInfo = {FRAME_CMD_USER_SET_INFO, FRAME_CMD_RES};
    const PageRotation::Frame verify = {FRAME_CMD_USER_VERIFY_PASSWORD, FRAME_CMD_RES};
    const PageRotation::Frame authKey = {FRAME_CMD_USER_SET_AUTH_KEY, FRAME_CMD_RES};
    tess::fuzz::setPages({
        {"UserInfoList", [] { return UserInfoList::create(WINSIZE); },
         {{FRAME_CMD_USER_GET_LIST, FRAME_CMD_RES}, {FRAME_CMD_USER_REMOVE, FRAME_CMD_RES},
          {FRAME_CMD_USER_SET_ACTIVATED, FRAME_CMD_RES}, {FRAME_CMD_USER_DEVICE_AUTH, FRAME_CMD_RES}}},
        {"UpdateContactInfo", [] { return UpdateContactInfo::create(WINSIZE, kUser); },
         {info, setInfo, {FRAME_CMD_USER_REMOVE, FRAME_CMD_RES}, {FRAME_CMD_USER_SET_ACTIVATED, FRAME_CMD_RES},
          authKey}},
        {"UpdateAccountInfo", [] { return UpdateAccountInfo::create(WINSIZE); }, {info, setInfo, verify, authKey}},
        {"UpdateDeviceAuthView", [] { return UpdateDeviceAuthView::create(WINSIZE, kUser); },
         {{FRAME_CMD_USER_DEVICE_LIST, FRAME_CMD_RES}, {FRAME_CMD_USER_DEVICE_REMOVE, FRAME_CMD_RES},
          {FRAME_CMD_USER_DEVICE_SET_ACTIVATED, FRAME_CMD_RES}}},
        {"AddUsers", [] { return AddUsers::create(WINSIZE); }, {{FRAME_CMD_USER_ADD, FRAME_CMD_RES}}},
        {"UpdatePassword", [] { return UpdatePassword::create(WINSIZE, kUser); },
         {{FRAME_CMD_USER_SET_PASSWORD, FRAME_CMD_RES}, verify}},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tess::fuzz::takeInput(data, size);
    return 0;
}
