// Which frames the application server's link takes in the clear once the
// session key is set.
#include "app/net/ClearFrames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ClearCase {
    const char* name;
    int crypto;
    uint8_t cmd;
    bool onApplicationServer;
    bool sessionKeySet;
    bool taken;
};

class ClearFramesTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearFramesTest, OnlyTheCommandsTheServerProtectsAreRefusedInTheClear) {
    const ClearCase& c = GetParam();
    EXPECT_EQ(netlink::clearFrameTaken(c.crypto, c.cmd, c.onApplicationServer, c.sessionKeySet), c.taken);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ClearFramesTest,
    ::testing::Values(
        // Protected once signed in: refused in the clear on the application server.
        ClearCase{"CameraListInTheClear", kCryptoNone, FRAME_CMD_CAMERA_LIST, true, true, false},
        ClearCase{"ReloginReplyInTheClear", kCryptoNone, FRAME_CMD_USER_RELOGIN, true, true, false},
        ClearCase{"SignInReplyInTheClear", kCryptoNone, FRAME_CMD_USER_LOGIN, true, true, false},
        ClearCase{"AccountBroadcastInTheClear", kCryptoNone, FRAME_CMD_EVENT_BROADCAST, true, true, false},
        ClearCase{"StorageKeysInTheClear", kCryptoNone, FRAME_CMD_IAM_GET_KEY, true, true, false},
        ClearCase{"HubListInTheClear", kCryptoNone, FRAME_CMD_HUB_LIST, true, true, false},
        ClearCase{"ZWaveValuePushInTheClear", kCryptoNone, FRAME_CMD_ZWAVE_PUSH, true, true, false},
        // The same under the account's key, before a session, or on the registration server.
        ClearCase{"CameraListUnderTheKey", kCryptoAES, FRAME_CMD_CAMERA_LIST, true, true, true},
        ClearCase{"RecordingListUnderTheKey", kCryptoAES, FRAME_CMD_ARCHIVE, true, true, true},
        ClearCase{"VideoDataUnderTheKey", kCryptoAES, FRAME_CMD_VIDEO_DATA, true, true, true},
        ClearCase{"ZWaveValuePushUnderTheKey", kCryptoAES, FRAME_CMD_ZWAVE_PUSH, true, true, true},
        ClearCase{"ZWaveValuePushBeforeTheSession", kCryptoNone, FRAME_CMD_ZWAVE_PUSH, true, false, true},
        ClearCase{"SignInReplyBeforeTheSession", kCryptoNone, FRAME_CMD_USER_LOGIN, true, false, true},
        ClearCase{"CameraListOnTheRegistrationServer", kCryptoNone, FRAME_CMD_CAMERA_LIST, false, true, true},
        // What the service and the peer devices send in the clear.
        ClearCase{"AddressId", kCryptoNone, FRAME_CMD_GET_ADDR_ID, true, true, true},
        ClearCase{"ServerKey", kCryptoNone, FRAME_CMD_GET_SERVER_KEY, true, true, true},
        ClearCase{"Dispatch", kCryptoNone, FRAME_CMD_DISPATCH, true, true, true},
        ClearCase{"FtpFileAnswer", kCryptoNone, FRAME_CMD_FTP_FILE, true, true, true},
        ClearCase{"CameraEditFromADevice", kCryptoNone, FRAME_CMD_CAMERA_EDIT, true, true, true},
        ClearCase{"DeviceCommand", kCryptoNone, FRAME_CMD_CAMERA_COMMAND, true, true, true},
        ClearCase{"SignOut", kCryptoNone, FRAME_CMD_USER_LOGOUT, true, true, true},
        ClearCase{"LiveRequestToTheHub", kCryptoNone, FRAME_CMD_PLAY_REQUEST, true, true, true},
        // The recording lists, however the service sends them.
        ClearCase{"RecordingListInTheClear", kCryptoNone, FRAME_CMD_ARCHIVE, true, true, true},
        // The stream's relay: a camera's or hub's records, as it wrote them.
        ClearCase{"VideoData", kCryptoNone, FRAME_CMD_VIDEO_DATA, true, true, true},
        ClearCase{"ServerNotice", kCryptoNone, FRAME_CMD_NET_ERROR, true, true, true},
        // What a Z-Wave hub and an alarm panel send through the service, as
        // the device sent it: the hub's replies, the panel's pushes.
        ClearCase{"ZWaveDeviceList", kCryptoNone, FRAME_CMD_ZWAVE_DEVICES, true, true, true},
        ClearCase{"ZWaveValueSetReply", kCryptoNone, FRAME_CMD_ZWAVE_VALUE_SET, true, true, true},
        ClearCase{"ZWaveDiscovery", kCryptoNone, FRAME_CMD_ZWAVE_DISCOVERY, true, true, true},
        ClearCase{"AlarmPanelStatusPush", kCryptoNone, FRAME_CMD_SECURITY_STATUS_BROADCAST, true, true, true},
        ClearCase{"AlarmPanelStatusReply", kCryptoNone, FRAME_CMD_SECURITY_GET_STATUS, true, true, true},
        ClearCase{"AlarmPanelArmStay", kCryptoNone, FRAME_CMD_SECURITY_STAY, true, true, true}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return std::string(info.param.name); });

} // namespace
