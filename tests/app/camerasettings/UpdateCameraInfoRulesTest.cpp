// The editor's rules without a window: record types, the device list, the
// save request (compared with what python3's json module writes for the
// same object, the service's compact form), the plan list and the
// alarm-trigger page's values.
#include "app/camerasettings/UpdateCameraInfoRules.h"

#include "app/common/QelUtils.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace camerainfo;

// Serves as the text lookup that planItems and recordingTypeText take as an argument. A key
// without a case comes back as "#" and its number, 384 as "#384", so an unexpected text key is
// readable in the failed comparison.
std::string english(int key) {
    switch (key) {
    case 294:
        return "Continuous";
    case 333:
        return "Motion Alert";
    case 363:
        return "More cloud storage";
    case 491:
        // The "(shown)" ending makes this text differ from the plan_label "24 hours storage
        // space", so the plan test can tell a label that was looked up from one that was merely
        // copied.
        return "24 hours storage space (shown)";
    case 490:
        return "4 hours storage space (shown)";
    default:
        return "#" + std::to_string(key);
    }
}

// The compact JSON text python3 writes for the object the script builds
// in `request` (keys sorted, no blanks, ASCII escapes, a final line feed,
// "parameters" the same writing of `parameters` held as a string).
std::string pythonGolden(const std::string& script) {
    // The script must leave both `request` and `parameters` defined. `parameters` is written first
    // and stored as a string, its line feed included; writing the request then escapes that string
    // again. print gets end='' because fast has already added the final line feed.
    const std::string program = "import json\n"
                                "def fast(v): return json.dumps(v, sort_keys=True, separators=(',', ':')) + '\\n'\n" +
                                script + "\nrequest['parameters'] = fast(parameters)\nprint(fast(request), end='')\n";
    const tess::test::RunResult result = tess::test::runProgram({"python3", "-c", program});
    // A fatal ASSERT can't be used in a function that returns a value. A failed script is reported
    // here with its text, and the caller's comparison still runs on whatever was printed.
    EXPECT_EQ(result.exitCode, 0) << program;
    return result.output;
}

strTag_Camera_Info cameraOf(uint32_t id, int type, const std::string& parameters) {
    strTag_Camera_Info camera;
    camera.id = id;
    camera.type = type;
    camera.parameters = parameters;
    return camera;
}

// A form with every required field filled; the tests change just the fields they are about. Ports
// and picks are texts here, and buildSaveRequest turns them into numbers, "554" into 554.
SaveForm formOf() {
    SaveForm form;
    form.name = "Porch";
    form.username = "admin";
    form.password = "p4ss";
    form.cameraIP = "192.168.1.30";
    form.cameraPort = "554";
    form.videoAddress = "/live";
    form.snapshotUrl = "/snap.jpg";
    form.snapshotPort = "80";
    form.protocolText = "RTSP";
    form.alarmModeKey = "3";
    form.sensorTypeKey = "1";
    return form;
}

TEST(UpdateCameraInfoRules, TypesAreNormalisedToWithoutHubOrOnHub) {
    struct Case {
        int type;
        int hubId;
        int expected;
    };
    // Types 3 and 1 become 2 on a hub and 0 with hub id -1, while 0 and 2 stay as they are
    // whatever the hub. The last row shows that hub id 0 counts as a hub: type -4 becomes 2 there,
    // not 0.
    const Case cases[] = {{3, 12, 2}, {3, -1, 0}, {1, 5, 2}, {1, -1, 0}, {0, 12, 0}, {2, -1, 2}, {-4, 0, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(normaliseType(c.type, c.hubId), c.expected) << c.type << " on hub " << c.hubId;
    }
}

TEST(UpdateCameraInfoRules, CameraRecordIsCopiedAndTypedOverWhatItHeld) {
    strTag_Camera_Info camera;
    // The JSON below has no key for this field, so its value must survive the read.
    camera.dateCreated = "kept";
    readCameraRecord(QelUtils::getJsonFromString(
                         R"({"id":107,"camera_handler_id":4,"name":"Porch","username":"u","password":"p",)"
                         R"("parameters":"{\"cameraIP\":\"10.0.0.9\"}","addr_id":2003,"hub_id":12,)"
                         R"("ip_address":"10.0.0.9","rtsp_port":554,"http_port":80,"type":3})"),
                     camera);
    EXPECT_EQ(camera.id, 107u);
    EXPECT_EQ(camera.cameraHandlerId, 4);
    EXPECT_EQ(camera.name, "Porch");
    EXPECT_EQ(camera.parameters, "{\"cameraIP\":\"10.0.0.9\"}");
    EXPECT_EQ(camera.addrId, 2003u);
    EXPECT_EQ(camera.hubId, 12);
    EXPECT_EQ(camera.rtspPort, 554);
    EXPECT_EQ(camera.httpPort, 80);
    EXPECT_EQ(camera.type, 2) << "type 3 on hub 12 is edited as a camera on a hub";
    EXPECT_EQ(camera.dateCreated, "kept");

    // The record filled above is used again on purpose: id going from 107 to 0 and name from
    // "Porch" to "" proves that absent keys overwrite old values instead of leaving them in place.
    readCameraRecord(QelUtils::getJsonFromString("[1,2]"), camera);
    EXPECT_EQ(camera.id, 0u) << "an info that is no object reads as one without keys";
    EXPECT_EQ(camera.name, "");
}

TEST(UpdateCameraInfoRules, DeviceListKeepsTheMobileCamerasInOrder) {
    // Type 1 entries are taken; the type 2 entry and the bare string are passed over. Camera 7 has
    // parameters that don't parse, which costs it the ftpUrl but not its place in the list.
    const MYJson::Value list = QelUtils::getJsonFromString(
        R"([{"type":1,"id":5,"addr_id":501,"name":"Laptop","parameters":"{\"ftpUrl\":\"10.1.1.1:21\"}"},)"
        R"({"type":2,"id":6,"addr_id":601,"name":"Hub","parameters":"{\"ftpUrl\":\"x\"}"},)"
        R"({"type":1,"id":7,"addr_id":701,"name":"Phone","parameters":"not json"},)"
        R"("not an object"])");
    const std::vector<MobileCameraData> cameras = readMobileCameras(list);
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0].id, 5);
    EXPECT_EQ(cameras[0].addr_id, 501);
    EXPECT_EQ(cameras[0].name, "Laptop");
    EXPECT_EQ(cameras[0].ftpUrl, "10.1.1.1:21");
    EXPECT_EQ(cameras[1].id, 7);
    EXPECT_EQ(cameras[1].ftpUrl, "");
    // An object where the array is expected gives an empty list.
    EXPECT_TRUE(readMobileCameras(QelUtils::getJsonFromString("{\"list\":1}")).empty());
}

TEST(UpdateCameraInfoRules, RequiredFieldsAreCheckedInOrder) {
    // Fields are emptied from the last one checked to the first and never refilled, so each step
    // has one more gap and the answer must move to the earlier field: 396 for the port, 395 for
    // the address, 384 for the name. 0 means nothing is missing.
    SaveForm form = formOf();
    EXPECT_EQ(missingFieldText(form), 0);
    form.cameraPort.clear();
    EXPECT_EQ(missingFieldText(form), 396);
    form.cameraIP.clear();
    EXPECT_EQ(missingFieldText(form), 395);
    form.name.clear();
    EXPECT_EQ(missingFieldText(form), 384);
}

TEST(UpdateCameraInfoRules, SaveRequestMatchesTheServiceForm) {
    struct Case {
        const char* what;
        int type;
        std::string stored;
        SaveForm form;
        MobileCameraData hub;
        std::string python; // builds request and parameters
    };
    // The order of keys is free here because the Python side sorts them. The %...% marks are
    // filled in by `script` below.
    const std::string base = "request = {'cameraId': 107, 'name': 'Porch', 'mac_address': '', 'username': 'admin', "
                             "'password': 'p4ss', 'http_port': 0, 'type': %TYPE%, 'hub_id': %HUB%, "
                             "'ip_address': '%IP%', 'rtsp_port': %PORT%}\n";
    const auto script = [&](int type, int hub, const std::string& ip, int port, const std::string& parameters) {
        std::string text = base;
        // Replaces the first occurrence of the mark. The mark must be present: with find giving
        // npos, replace would throw std::out_of_range.
        const auto put = [&text](const std::string& key, const std::string& value) {
            text.replace(text.find(key), key.size(), value);
        };
        put("%TYPE%", std::to_string(type));
        put("%HUB%", std::to_string(hub));
        put("%IP%", ip);
        put("%PORT%", std::to_string(port));
        return text + "parameters = " + parameters;
    };
    // The form's video address is expected under two keys, and cameraIP and cameraPort hold the
    // local address even in the case where the request itself carries the public one.
    const std::string common = "'videoAddress': '/live', 'video_url': '/live', 'snapshot_url': '/snap.jpg', "
                               "'snapshot_port': 80, 'cameraIP': '192.168.1.30', 'cameraPort': 554, "
                               "'IsOvertrunCamera': False";

    std::vector<Case> cases;
    {
        Case c{"type 0, empty public IP: the video address", 0, "{}", formOf(), {}, ""};
        c.form.publicIP = "";
        c.form.publicPort = "554";
        c.python = script(0, -1, "192.168.1.30", 554,
                          "{" + common + ", 'video_protocol': 'rtsp', 'cameraHubSRC': 0, 'cameraHubId': 0, "
                                         "'cameraPublicIP': '', 'cameraPublicPort': 554, 'alarm_mode': 3, "
                                         "'sensor_type': 1, 'recording_type': 0}");
        cases.push_back(c);
    }
    {
        // The opposite half of the rule: an address with port 0 doesn't count either, so
        // ip_address stays local.
        Case c{"type 0, public port 0: the video address", 0, "{}", formOf(), {}, ""};
        c.form.publicIP = "203.0.113.7";
        c.form.publicPort = "0";
        c.python = script(0, -1, "192.168.1.30", 554,
                          "{" + common + ", 'video_protocol': 'rtsp', 'cameraHubSRC': 0, 'cameraHubId': 0, "
                                         "'cameraPublicIP': '203.0.113.7', 'cameraPublicPort': 0, 'alarm_mode': 3, "
                                         "'sensor_type': 1, 'recording_type': 0}");
        cases.push_back(c);
    }
    {
        Case c{"type 0 with a public address: it is the address", 0, "{}", formOf(), {}, ""};
        c.form.publicIP = "203.0.113.7";
        c.form.publicPort = "8554";
        c.form.continuousRecording = true;
        c.python = script(0, -1, "203.0.113.7", 8554,
                          "{" + common + ", 'video_protocol': 'rtsp', 'cameraHubSRC': 0, 'cameraHubId': 0, "
                                         "'cameraPublicIP': '203.0.113.7', 'cameraPublicPort': 8554, "
                                         "'alarm_mode': 3, 'sensor_type': 1, 'recording_type': 1}");
        cases.push_back(c);
    }
    {
        Case c{"lower-case protocol, unknown keys, no picks: stored values stay", 2,
               R"({"video_protocol":"http","detect_zone":[1,2,{"a":"\u00e9"}],"alarm_mode":4,"sensor_type":2,)"
               R"("cameraPublicIP":"kept"})",
               formOf(), {}, ""};
        // The lower-case text is not taken as a choice, so the stored "http" stays. Likewise the
        // key "-1" means nothing picked and leaves alarm_mode at 4 and sensor_type at 2.
        c.form.protocolText = "rtsp";
        c.form.alarmModeKey = "-1";
        c.form.sensorTypeKey = "-1";
        c.form.publicIP = "ignored for type 2";
        // Type 2 writes no public address: the stored "kept" remains and no cameraPublicPort
        // appears. Without a picked mobile camera hub_id is -1, while cameraHubSRC and cameraHubId
        // are 0. The doubled backslash leaves the escape for Python to read, and json writes it
        // out again as the same escape.
        c.python = script(2, -1, "192.168.1.30", 554,
                          "{" + common + ", 'video_protocol': 'http', 'detect_zone': [1, 2, {'a': '\\u00e9'}], "
                                         "'cameraHubSRC': 0, 'cameraHubId': 0, 'cameraPublicIP': 'kept', "
                                         "'alarm_mode': 4, 'sensor_type': 2, 'recording_type': 0}");
        cases.push_back(c);
    }
    {
        // Stored text that doesn't parse counts as empty parameters. The picked camera's id 5 goes
        // to hub_id and cameraHubId, its addr_id 501 to cameraHubSRC.
        Case c{"a picked mobile camera, HTTPS, port texts that are no numbers", 2, "not json", formOf(),
               {5, 501, "Laptop", "10.1.1.1:21"}, ""};
        c.form.protocolText = "HTTPS";
        c.form.cameraPort = "abc";
        c.form.snapshotPort = "x80";
        c.form.flip = true;
        // "abc" and "x80" both become 0 instead of stopping the save, and flip is what sets
        // IsOvertrunCamera.
        c.python = script(2, 5, "192.168.1.30", 0,
                          "{'videoAddress': '/live', 'video_url': '/live', 'snapshot_url': '/snap.jpg', "
                          "'snapshot_port': 0, 'cameraIP': '192.168.1.30', 'cameraPort': 0, "
                          "'IsOvertrunCamera': True, 'video_protocol': 'https', 'cameraHubSRC': 501, "
                          "'cameraHubId': 5, 'alarm_mode': 3, 'sensor_type': 1, 'recording_type': 0}");
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        const std::string sent =
            QelUtils::getFastString(buildSaveRequest(cameraOf(107, c.type, c.stored), c.hub, c.form));
        EXPECT_EQ(sent, pythonGolden(c.python)) << c.what;
    }
}

TEST(UpdateCameraInfoRules, PlanListOffersThisCamerasAndGeneralSpaces) {
    const auto space = [](int id, uint32_t camera, const char* label, const char* type, int number, bool continuous) {
        StorageSpaceData data;
        data.id = id;
        data.camera_id = camera;
        data.plan_label = label;
        data.type = type;
        data.label_number = number;
        data.is_const = continuous;
        return data;
    };
    // For camera 107, space 7 is its own and 9 and 11 are offered as "General". Space 8 belongs to
    // camera 108, and 10 is left out although its camera_id is 0, because its type is "Trial".
    const std::vector<StorageSpaceData> spaces = {space(7, 107, "24 hours storage space", "Pro", 0, true),
                                                  space(8, 108, "24 hours storage space", "Pro", 0, false),
                                                  space(9, 0, "Basic", "General", 0, false),
                                                  space(10, 0, "Other", "Trial", 0, false),
                                                  space(11, 0, "4 hours storage space", "General", 2, false)};
    // -1 is no id in the list, so a change shows that planItems wrote the bound space.
    StorageSpaceData bound;
    bound.id = -1;
    std::string boundKey;
    const std::vector<PlanItem> items = planItems(spaces, 107, english, &bound, &boundKey);
    std::vector<std::string> shown;
    for (const PlanItem& item : items) {
        shown.push_back(item.key + "=" + item.text);
    }
    // A label_number of 2 is appended to the looked-up text, while 0 adds nothing. "Basic" is
    // shown as stored, and the entry with key 0 closes the list.
    EXPECT_EQ(shown, (std::vector<std::string>{"7=24 hours storage space (shown)", "9=Basic",
                                               "11=4 hours storage space (shown)2", "0=More cloud storage"}));
    EXPECT_EQ(bound.id, 7);
    EXPECT_EQ(boundKey, "7");
    // The space is found by key, and its is_const decides between the two texts. The text "None"
    // wins even over the valid key 7, and the unknown key 99 gives an empty text.
    EXPECT_EQ(recordingTypeText("24 hours storage space (shown)", "7", spaces, english), "Continuous");
    EXPECT_EQ(recordingTypeText("Basic", "9", spaces, english), "Motion Alert");
    EXPECT_EQ(recordingTypeText("None", "7", spaces, english), "N/A");
    EXPECT_EQ(recordingTypeText("Gone", "99", spaces, english), "");

    StorageSpaceData untouched;
    untouched.id = -1;
    std::string noKey;
    // Camera id 0 must not be matched with the spaces whose camera_id is also 0, or a new camera
    // would appear bound to one. The three items are 9, 11 and the closing entry.
    const std::vector<PlanItem> forNew = planItems(spaces, 0, english, &untouched, &noKey);
    ASSERT_EQ(forNew.size(), 3u) << "a new camera is offered only the general spaces";
    EXPECT_EQ(untouched.id, -1);
    EXPECT_EQ(noKey, "");
}

TEST(UpdateCameraInfoRules, AlarmTriggerValues) {
    EXPECT_EQ(ftpUser(52, 107), "52-107");
    EXPECT_EQ(ftpUser(52, 0), "52-0");

    // With no mobile camera picked, the service's host and port are used, the port as text.
    const FtpServer service = ftpServer({}, "ftp.example.com", 2121);
    EXPECT_EQ(service.host, "ftp.example.com");
    EXPECT_EQ(service.port, "2121");
    // The ftpUrl is split at its colons, and what follows the port is ignored.
    const FtpServer own = ftpServer({5, 1, "Laptop", "10.1.1.1:21:extra"}, "ftp.example.com", 2121);
    EXPECT_EQ(own.host, "10.1.1.1");
    EXPECT_EQ(own.port, "21");
    // An ftpUrl without a port gives two empty values; it does not fall back to the service.
    const FtpServer none = ftpServer({5, 1, "Laptop", "10.1.1.1"}, "ftp.example.com", 2121);
    EXPECT_EQ(none.host, "");
    EXPECT_EQ(none.port, "");

    struct Case {
        const char* host;
        const char* parameters;
        const char* address;
    };
    const Case cases[] = {
        {"192.168.1.5", R"({"cameraIP":"192.168.1.30","cameraPublicIP":"203.0.113.7"})", "192.168.1.30"},
        {"10.0.0.5", R"({"cameraIP":"192.168.1.30","cameraPublicIP":"203.0.113.7"})", "203.0.113.7"},
        {"10.0.0.5", R"({"cameraIP":"192.168.1.30","cameraPublicIP":""})", "192.168.1.30"},
        {"10.0.0.5", "not json", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(adminAddress(c.host, parametersOf(c.parameters)), c.address) << c.host << " " << c.parameters;
    }
}

TEST(UpdateCameraInfoRules, AdminLinkOpensOnlyAsAnHttpAddress) {
    struct Case {
        const char* address;
        const char* url;
    };
    // A port, path and query may follow the host. An empty url is the refusal: for user details
    // before an @, a port above 65535 or missing, blanks, quotes, another scheme, or a path
    // without a host.
    const Case cases[] = {
        {"192.168.1.30", "http://192.168.1.30"},
        {"cam.local:8080/admin?x=1", "http://cam.local:8080/admin?x=1"},
        {"", ""},
        {"user:pw@evil.example", ""},
        {"host:99999", ""},
        {"host:", ""},
        {"two words", ""},
        {"javascript:alert(1)", ""},
        {"/etc/passwd", ""},
        {"a\"b", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(adminUrl(c.address), c.url) << c.address;
    }
}

TEST(UpdateCameraInfoRules, RouterMappingChecks) {
    // The first three numbers decide: 77 against 78 in the third place is another network, and an
    // empty address matches none.
    EXPECT_TRUE(sameNetwork("192.168.77.2", "192.168.77.40"));
    EXPECT_FALSE(sameNetwork("192.168.77.2", "192.168.78.40"));
    EXPECT_FALSE(sameNetwork("192.168.77.2", ""));
    EXPECT_EQ(networkText("192.168.1.30"), "192.168.1.0");
    EXPECT_EQ(networkText(""), ".0") << "a camera without an address shows the bare ending";

    struct Case {
        const char* ip;
        const char* port;
        const char* external;
        bool valid;
    };
    // Ports 1 and 65535 are the accepted ends of the range; 0 and 65536 fall just outside. " 554",
    // "+554" and "554<" are refused although a lenient reader such as strtol would get 554 from
    // each, so the text must be digits alone. The address must be four numbers, not a host name.
    const Case cases[] = {
        {"192.168.77.40", "554", "8554", true},      {"192.168.77.40", "1", "65535", true},
        {"192.168.77.40", "0", "8554", false},       {"192.168.77.40", "554", "65536", false},
        {"192.168.77.40", "554", "", false},         {"192.168.77.40", " 554", "8554", false},
        {"192.168.77.40", "554<", "8554", false},    {"cam.local", "554", "8554", false},
        {"192.168.77.40<x/>", "554", "8554", false}, {"1.2.3", "554", "8554", false},
        {"", "554", "8554", false},                  {"192.168.77.40", "+554", "8554", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(validMappingValues(c.ip, c.port, c.external), c.valid) << c.ip << " " << c.port << " " << c.external;
    }
}

} // namespace
