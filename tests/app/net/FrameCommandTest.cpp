/*
 * Pins the names that commands and frame types are logged under and the numbers they have on the
 * wire. Chosen codes are compared with literals, then every code from 0 to 255 is asked for its
 * name, and then the command table itself is expanded and walked row by row. The walk over the
 * codes and the walk over the table must both find 37 named commands, so a change to which rows
 * are logged has to be made in both counts.
 */
#include "app/net/FrameCommand.h"

#include "app/net/FrameCommands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(FrameCommandTest, NamedAndUnnamedCodes) {
    // The unknown form has two lower-case hex digits, so 3 gives 0x03 and 176 gives 0xb0. 0x54 has
    // a constant but is not logged by name, so it is expected in that form too.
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
        // rfind with position 0 matches only at the start of the name, which makes it a prefix
        // test.
        named += getCMDName(code).rfind("FRAME_CMD_UNKNOW(", 0) == 0 ? 0 : 1;
    }
    EXPECT_EQ(named, 37);
}

TEST(FrameCommandTest, TypeNames) {
    EXPECT_EQ(getCMDType(0), "FRAME_CMD_REQ");
    EXPECT_EQ(getCMDType(1), "FRAME_CMD_RES");
    EXPECT_EQ(getCMDType(2), "FRAME_CMD_UNKNOW(0x02)");
}

// Every row of the table: a logged command is named by its constant's own
// name, any other logs in the unknown form, and the constant holds the code.
TEST(FrameCommandTest, EveryRowOfTheTableNamesItsCodeAsMarked) {
    struct Row {
        const char* name;
        int code;
        uint8_t constant;
        bool logged;
    };
    // The macro uses a row's name twice: as text for the expected log name, and as the constant
    // whose value is compared with the row's code.
    const Row rows[] = {
#define TESS_FRAME_COMMAND_ROW(name, code, logged) {#name, code, name, logged},
        TESS_FRAME_COMMANDS(TESS_FRAME_COMMAND_ROW)
#undef TESS_FRAME_COMMAND_ROW
    };
    int logged = 0;
    for (const Row& row : rows) {
        EXPECT_EQ(row.constant, row.code) << row.name;
        char unknown[32];
        std::snprintf(unknown, sizeof unknown, "FRAME_CMD_UNKNOW(0x%02x)", row.code);
        EXPECT_EQ(getCMDName(row.code), row.logged ? std::string(row.name) : std::string(unknown)) << row.name;
        logged += row.logged ? 1 : 0;
    }
    EXPECT_EQ(logged, 37);
}

// These are literals rather than table values, so renumbering a row fails here even when the table
// and the naming still agree with each other.
TEST(FrameCommandTest, TypesAndCryptoBytesHoldTheirWireValues) {
    EXPECT_EQ(FRAME_CMD_REQ, 0);
    EXPECT_EQ(FRAME_CMD_RES, 1);
    EXPECT_EQ(getCMDType(FRAME_CMD_RES), "FRAME_CMD_RES");
    EXPECT_EQ(kCryptoRSA, 0xFF);
    EXPECT_EQ(kCryptoAES, 0xFE);
    EXPECT_EQ(kCryptoNone, 0xFD);
    // The commands the link treats apart by their codes.
    EXPECT_EQ(FRAME_CMD_FTP_FILE, 0x43);
    EXPECT_EQ(FRAME_CMD_VIDEO_DATA, 0x54);
    EXPECT_EQ(FRAME_CMD_PLAYER_CAMERA_CHANNEL, 0x56);
    EXPECT_EQ(FRAME_CMD_VIEWER_LOGIN, 0x5B);
    EXPECT_EQ(FRAME_CMD_PLAN_LIST, 135);
}
