#include "app/net/FrameCommand.h"

#include <gtest/gtest.h>

TEST(FrameCommandTest, NamedAndUnnamedCodes) {
    const std::pair<int, const char*> commands[] = {
        {0, "FRAME_CMD_NET_ERROR"},       {2, "FRAME_CMD_GET_ADDR_ID"},
        {3, "FRAME_CMD_UNKNOW(0x03)"},    {17, "FRAME_CMD_USER_LOGIN"},
        {18, "FRAME_CMD_USER_RELOGIN"},   {0x34, "FRAME_CMD_SECURITY_STAY"},
        {0x51, "FRAME_CMD_PLAYER_VIDEO"}, {0x54, "FRAME_CMD_UNKNOW(0x54)"},
        {0x5B, "FRAME_CMD_UNKNOW(0x5b)"}, {176, "FRAME_CMD_UNKNOW(0xb0)"},
        {177, "FRAME_CMD_IAM_GET_KEY"},   {255, "FRAME_CMD_UNKNOW(0xff)"},
    };
    for (const auto& [code, name] : commands) {
        EXPECT_EQ(getCMDName(code), name) << code;
    }
    int named = 0;
    for (int code = 0; code < 256; ++code) {
        named += getCMDName(code).rfind("FRAME_CMD_UNKNOW(", 0) == 0 ? 0 : 1;
    }
    EXPECT_EQ(named, 37);
}

TEST(FrameCommandTest, TypeNames) {
    EXPECT_EQ(getCMDType(0), "FRAME_CMD_REQ");
    EXPECT_EQ(getCMDType(1), "FRAME_CMD_RES");
    EXPECT_EQ(getCMDType(2), "FRAME_CMD_UNKNOW(0x02)");
}
