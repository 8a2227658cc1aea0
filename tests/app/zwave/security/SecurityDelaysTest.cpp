// The delay settings page's record without a window: the lenient reading of
// the server's settings text, and the save request (54) as Python's compact
// sorted json.dumps writes the same object.
#include "app/common/Globals.h"
#include "app/zwave/security/SecuritySettingLayer.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace securitydelaystest {

using Delays = SecuritySettingLayer::DelaySettings;

TEST(SecurityDelaysTest, TheSettingsTextIsReadLeniently) {
    struct Case {
        const char* text;
        Delays read;
    } cases[] = {
        {R"({"exitDelay":1,"exitDelayTime":45,"entryDelay":0,"entryDelayTime":20})", {1, 45, 0, 20}},
        {R"({"exitDelay":true,"exitDelayTime":45.9,"entryDelay":false,"entryDelayTime":-3.7})", {1, 45, 0, -3}},
        {R"({"exitDelay":"1","exitDelayTime":"30","entryDelay":[1],"entryDelayTime":{"a":1}})", {0, 0, 0, 0}},
        {R"({"exitDelayTime":150,"entryDelayTime":-5})", {0, 150, 0, -5}},
        {R"({"exitDelay":7,"exitDelayTime":4294967296,"entryDelayTime":-2147483649})", {7, 0, 0, 0}},
        {R"({"exitDelayTime":2147483647,"entryDelayTime":-2147483648})", {0, 2147483647, 0, -2147483648}},
        {"", {0, 0, 0, 0}},
        {"not json", {0, 0, 0, 0}},
        {"[1,45,1,20]", {0, 0, 0, 0}},
        {"45", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Delays read = SecuritySettingLayer::readSettings(c.text);
        EXPECT_EQ(read.exitDelay, c.read.exitDelay);
        EXPECT_EQ(read.exitDelayTime, c.read.exitDelayTime);
        EXPECT_EQ(read.entryDelay, c.read.entryDelay);
        EXPECT_EQ(read.entryDelayTime, c.read.entryDelayTime);
    }
}

// What Python writes for the request: the record (switches as given,
// times as given) as compact sorted text with a line feed, inside the
// request with the push members, written the same way.
std::string pythonRequest(const Delays& record, const std::string& pushType, const std::string& token,
                          const std::string& voip) {
    // The record is dumped twice: "parameters" holds JSON text as a string, so its quotes and
    // closing line feed are escaped inside the outer object. The script reads a[6]
    // unconditionally, so the VoIP argument must be passed even when empty.
    const char* script = R"(import json, sys
a = sys.argv[1:]
dumps = lambda o: json.dumps(o, separators=(',', ':'), sort_keys=True) + "\n"
record = {"exitDelay": int(a[0]), "exitDelayTime": int(a[1]), "entryDelay": int(a[2]), "entryDelayTime": int(a[3])}
request = {"parameters": dumps(record), "deviceType": a[4], "pushToken": a[5]}
if a[6]:
    request["pushTokenVoip"] = a[6]
sys.stdout.write(dumps(request)))";
    const tess::test::RunResult result = tess::test::runPython(
        script, {std::to_string(record.exitDelay), std::to_string(record.exitDelayTime),
                 std::to_string(record.entryDelay), std::to_string(record.entryDelayTime), pushType, token, voip});
    // An ASSERT cannot stand here, since it returns void and this function returns a string.
    EXPECT_EQ(result.exitCode, 0);
    return result.output;
}

TEST(SecurityDelaysTest, TheSaveRequestIsWrittenAsPythonWritesIt) {
    struct Case {
        const char* what;
        Delays given;
        // The expected record after saveRequest's clamping; Python gets these values and does no
        // clamping itself. Given {0, 150, 1, -5}, the request must carry 0, 120, 1, 0.
        Delays sent;
        std::string voip;
    } cases[] = {
        {"as read", {1, 45, 0, 20}, {1, 45, 0, 20}, ""},
        {"times clamped to 0-120", {0, 150, 1, -5}, {0, 120, 1, 0}, ""},
        {"switches as 0 or 1", {7, 0, -1, 120}, {1, 0, 1, 120}, ""},
        {"the VoIP token only when there is one", {1, 30, 1, 30}, {1, 30, 1, 30}, "voip-token"},
    };
    // saveRequest is given only the record and takes the push members from globals, so the test
    // sets them and puts them back. The checks in the loop are EXPECTs, as a failing ASSERT would
    // return before the restore.
    const std::pair<std::string, std::string> savedPush{pushType, pushTokenVoip};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pushType = "";
        pushTokenVoip = c.voip;
        const std::string written = SecuritySettingLayer::saveRequest(c.given);
        EXPECT_EQ(written, pythonRequest(c.sent, "", tokenOfDevice, c.voip));
        // The member must be absent for an empty token, not present with an empty value.
        EXPECT_EQ(written.find("pushTokenVoip") != std::string::npos, !c.voip.empty());
    }
    pushType = savedPush.first;
    pushTokenVoip = savedPush.second;
}

} // namespace securitydelaystest
