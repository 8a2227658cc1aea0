/*
 * Checks the decisions behind the camera settings page by calling the rule functions directly,
 * with records, form values and server replies built in memory. The save tests start from one
 * stored record and one set of form values that agree on the live switch, and change just the
 * fields under test, so a differing result can be traced to those fields. Payloads are compared
 * with golden texts read from an input file; the other rules are checked against tables of inputs
 * and expected results written beside them. Many rows sit right at a limit, so moving a comparison
 * by one shows up here.
 */
#include "app/camerasettings/CameraSettingRules.h"

#include "app/camerasettings/CameraSettingView.h"

#include "app/common/QelUtils.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

using namespace camerasettings;

namespace {

// The golden payloads written by inputs/make_save_payloads.py.
std::map<std::string, std::string> goldenPayloads() {
    // Each golden line is a case name, a tab and the payload. The split is at the first tab, so a
    // payload may hold tabs itself. Lines without a tab are skipped, a repeated name keeps its
    // last line, and a file that can't be opened gives an empty map, which the caller's size check
    // reports.
    std::map<std::string, std::string> golden;
    std::ifstream in(tess::test::inputPath("app/camerasettings", "save_payloads.txt"));
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) {
            golden[line.substr(0, tab)] = line.substr(tab + 1);
        }
    }
    return golden;
}

// The record as the server holds it before the save. Only the parameters text varies between
// cases; isLive is true like the live value in rows(), so a live change arises only where a test
// switches it off.
strTag_Camera_Info camera(const std::string& parameters) {
    strTag_Camera_Info record;
    record.id = 2001;
    record.name = "Old name";
    record.username = "admin";
    record.password = "pw";
    record.macAddress = "00:11:22:33:44:55";
    record.ipAddress = "10.0.0.5";
    record.httpPort = 8080;
    record.rtspPort = 554;
    record.type = 5;
    record.parameters = parameters;
    record.isLive = true;
    return record;
}

// Form values shared by the save and refusal tests. Changing a value here changes the payloads
// that the golden file is compared with, so a case sets its own differences on its copy instead.
SaveInputs rows() {
    SaveInputs inputs;
    inputs.name = "Porch";
    inputs.live = true;
    inputs.flip = true;
    inputs.motionDetect = true;
    inputs.motionSensitivity = 3;
    inputs.alarmMode = 2;
    inputs.sensorType = 1;
    return inputs;
}

// Takes off at most one line feed. getline has already removed it from the golden text, so a
// payload that ends in one would otherwise never compare equal.
std::string withoutFinalLineFeed(std::string text) {
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

} // namespace

TEST(CameraSettingRulesTest, SavePayloadsMatchTheRecordsComposedApart) {
    const std::map<std::string, std::string> golden = goldenPayloads();
    // Stops here when the file was not read or a case was added on one side only. A case name that
    // doesn't match gets past this check but makes golden.at() throw below, which fails the test.
    ASSERT_EQ(golden.size(), 5u);

    struct Case {
        const char* name;
        const char* stored;
        SaveInputs inputs;
        // Whether the picked NTSC/PAL key differs from the stored ntsc_pal: auto_front picks "2"
        // over a stored 2, so false; manual_own_sizes picks "1" over a stored 2, so true. The
        // cases without that cell expect no change.
        bool ntscChanged;
    };
    std::vector<Case> cases;
    {
        SaveInputs in = rows();
        in.torchMode = 1; // no torch row: saved as 0
        in.videoLevel = 2;
        in.hasNtscPalCell = true;
        in.ntscPalKey = "2";
        in.recordingTypeKey = "1";
        cases.push_back({"auto_front",
                         R"({"firmware":"002.002.030","video_level":1,"keep":"x","ntsc_pal":2,"torch_mode":1})", in,
                         false});
    }
    {
        SaveInputs in = rows();
        in.hasVideoSizes = true;
        in.bandwidthMode = 1;
        // The key is the zero-based place in the record's own cameraVideoSizes: "1" is the second
        // entry, 1280:720, the same size as the text on the next line.
        in.videoSizeKey = "1";
        in.videoSizeText = "1280:720";
        in.bitRate = 3;
        in.frameRate = 9;
        in.hasNtscPalCell = true;
        in.ntscPalKey = "1";
        in.recordingTypeKey = "0";
        in.storageSpaceId = kStorageIdLocal;
        cases.push_back({"manual_own_sizes",
                         R"({"cameraVideoSizes":["1920:1080","1280:720"],"ntsc_pal":2,"video_level":1})", in, true});
    }
    {
        SaveInputs in = rows();
        // The counterpart of auto_front: torchMode is 1 in both, but here the form has the row for
        // it.
        in.hasTorchRow = true;
        in.torchMode = 1;
        in.bandwidthMode = 1;
        in.videoSizeKey = "2";
        in.videoSizeText = "960:540";
        in.bitRate = 4;
        in.frameRate = 14;
        in.recordingTypeKey = "-1";
        in.storageSpaceId = kStorageIdDefaultE2EE;
        cases.push_back({"manual_back_lens", R"({"use_back_camera":1,"back_video_size":"640:480"})", in, false});
    }
    {
        SaveInputs in = rows();
        in.bandwidthMode = 1;
        in.videoSizeKey = "0";
        in.videoSizeText = "640:360";
        in.bitRate = 1;
        in.frameRate = 24;
        cases.push_back({"manual_front_lens", R"({"front_video_size":"640:480"})", in, false});
    }
    // Stored parameters that can't be parsed must still give a complete payload, made from the
    // form values.
    cases.push_back({"parameters_not_json", "not json {", rows(), false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveResult result = buildSavePayload(c.inputs, camera(c.stored));
        EXPECT_EQ(withoutFinalLineFeed(result.payload), golden.at(c.name));
        EXPECT_EQ(result.ntscPalChanged, c.ntscChanged);
        // The expected value is worked out from the inputs: a plan is detached exactly when the
        // chosen storage is the local one or the default E2EE one, here in manual_own_sizes and
        // manual_back_lens.
        EXPECT_EQ(result.detachPlan, c.inputs.storageSpaceId == kStorageIdLocal ||
                                         c.inputs.storageSpaceId == kStorageIdDefaultE2EE);
    }
}

// The stored stream is 640:480, bit rate index 2 and frame rate index 9. The test moves away from
// it one value at a time, so that each expectation has one cause.
TEST(CameraSettingRulesTest, StreamChangesAreTheLiveSwitchAndTheVideoValuesOnly) {
    const std::string stored = R"({"front_video_size":"640:480","front_video_bitrate":2,"front_video_framerate":9})";
    SaveInputs same = rows();
    same.audio = true; // audio alone marks nothing
    EXPECT_FALSE(buildSavePayload(same, camera(stored)).streamChanged);

    SaveInputs live = rows();
    live.live = false;
    const SaveResult liveResult = buildSavePayload(live, camera(stored));
    EXPECT_TRUE(liveResult.liveChanged);
    EXPECT_TRUE(liveResult.streamChanged);

    SaveInputs manual = rows();
    // Manual mode with exactly the stored size, bit rate and frame rate is no change. Only the
    // later step from frame rate 9 to 14 marks the stream as changed.
    manual.bandwidthMode = 1;
    manual.videoSizeText = "640:480";
    manual.videoSizeKey = "0";
    manual.bitRate = 2;
    manual.frameRate = 9;
    EXPECT_FALSE(buildSavePayload(manual, camera(stored)).streamChanged);
    manual.frameRate = 14;
    EXPECT_TRUE(buildSavePayload(manual, camera(stored)).streamChanged);
}

// A refusal of 0 lets the save through. An empty name gives 384. With a free mobile plan only
// automatic bandwidth (0) at the lowest level (0) is accepted, and manual mode or a higher level
// gives 387. The last row shows that the free flag has no effect when the storage id is the local
// one and not a plan's.
TEST(CameraSettingRulesTest, RefusalsComeFromTheNameAndTheFreeMobilePlan) {
    struct Case {
        const char* what;
        std::string name;
        int storageId;
        bool freeMobile;
        int bandwidth;
        int level;
        int refusal;
    };
    const Case cases[] = {
        {"empty name", "", kStorageIdNone, false, 0, 0, 384},
        {"free mobile, auto low", "Porch", 57, true, 0, 0, 0},
        {"free mobile, manual", "Porch", 57, true, 1, 0, 387},
        {"free mobile, auto mid", "Porch", 57, true, 0, 1, 387},
        {"paid plan, manual", "Porch", 57, false, 1, 2, 0},
        {"no plan id, manual", "Porch", kStorageIdLocal, true, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveInputs in = rows();
        in.name = c.name;
        in.storageSpaceId = c.storageId;
        in.bandwidthMode = c.bandwidth;
        in.videoLevel = c.level;
        EXPECT_EQ(saveRefusal(in, c.freeMobile), c.refusal);
    }
}

TEST(CameraSettingRulesTest, BitRateTiersAndMonthlyEstimates) {
    using Rates = std::vector<std::string>;
    // Each size has seven rates, and a larger size starts higher on the same ladder: 64k for
    // 640:480, 128k for 960:540, 256k for 1280:720. The same index therefore means different rates
    // for different sizes. A text that is no size gives an empty list.
    EXPECT_EQ(QelUtils::getBitRateByResolution("1280:720"),
              (Rates{"256k", "384k", "512k", "768k", "1024k", "1536k", "2048k"}));
    EXPECT_EQ(QelUtils::getBitRateByResolution("640:480"),
              (Rates{"64k", "128k", "256k", "384k", "512k", "768k", "1024k"}));
    EXPECT_EQ(QelUtils::getBitRateByResolution("960:540"),
              (Rates{"128k", "256k", "384k", "512k", "768k", "1024k", "1536k"}));
    EXPECT_TRUE(QelUtils::getBitRateByResolution("abc").empty());

    // The figures agree with 30 days of continuous streaming, cut down to whole gigabytes: 64k is
    // 8 KB a second, times 2,592,000 seconds is 20,736,000 KB, or 19.78 GB, shown as 19. Rounding
    // to the nearest would give 20 and fail. An empty rate gives an empty estimate.
    const struct {
        const char* text;
        const char* gigabytes;
    } estimates[] = {{"64k", "19"}, {"128k", "39"}, {"384k", "118"}, {"512k", "158"},
                     {"1024k", "316"}, {"2048k", "632"}, {"", ""}};
    for (const auto& e : estimates) {
        EXPECT_EQ(monthlyEstimateForText(e.text), e.gigabytes) << e.text;
    }

    // After a resolution pick: index 3 below 720 lines, else 1.
    EXPECT_EQ(bitRateIndexAfterResolutionPick("640:480"), 3);
    EXPECT_EQ(bitRateIndexAfterResolutionPick("960:540"), 3);
    EXPECT_EQ(bitRateIndexAfterResolutionPick("1280:720"), 1);
    // Three parts are not a size, so this doesn't count as below 720 lines and gets index 1.
    EXPECT_EQ(bitRateIndexAfterResolutionPick("1:2:3"), 1);
    // The index goes through the size's own rate list: index 1 of 1280:720 is 384k, hence 118, and
    // index 3 of 960:540 is 512k, hence 158. For 640:480 the last valid index is 6, so 7 is the
    // first one outside.
    EXPECT_EQ(manualEstimate("1280:720", 1), "118");
    EXPECT_EQ(manualEstimate("960:540", 3), "158");
    EXPECT_EQ(manualEstimate("640:480", 7), "19"); // outside: the first rate
    EXPECT_EQ(manualEstimate("640:480", -1), "19");
    EXPECT_EQ(manualEstimate("abc", 0), "");
    // Frame rates are stored as zero-based indexes, not as frames per second: index 9 reads "10".
    // The frameRate of 24 in manual_front_lens is thus the last valid index of the 25.
    EXPECT_EQ(frameRateChoices().size(), 25u);
    EXPECT_EQ(frameRateChoices()[9], "10");
}

// The outcome depends on status and command together: command 6 means card details with status 1,
// a card to format with 0, no card with 2 and nothing with 3. The loading display stays up for
// commands 4 and 5 with status 1, where the card's details are still to be asked for.
TEST(CameraSettingRulesTest, DeviceReplyTable) {
    struct Case {
        int status;
        int command;
        bool hide;
        DeviceOutcome outcome;
    };
    const Case cases[] = {
        {1, 1, true, DeviceOutcome::Home},
        {1, 2, true, DeviceOutcome::UpgradeDone},
        {1, 3, true, DeviceOutcome::Home},
        {1, 4, false, DeviceOutcome::AskCardDetails},
        {1, 5, false, DeviceOutcome::AskCardDetails},
        {1, 6, true, DeviceOutcome::CardDetails},
        {1, 7, true, DeviceOutcome::CardFormatted},
        {1, 0, true, DeviceOutcome::UpgradeFirmwareText},
        {1, 9, false, DeviceOutcome::Nothing},
        {0, 2, true, DeviceOutcome::UpgradeFailed},
        {0, 4, true, DeviceOutcome::NoSdSupport},
        {0, 5, true, DeviceOutcome::CardNotDetected},
        {0, 6, true, DeviceOutcome::CardNeedsFormat},
        {0, 7, true, DeviceOutcome::FormatFailed},
        {0, 0, true, DeviceOutcome::Offline}, // also a payload that is not JSON
        {0, 3, true, DeviceOutcome::Offline},
        {2, 6, true, DeviceOutcome::CardNotDetected},
        {2, 1, true, DeviceOutcome::Nothing},
        {3, 6, false, DeviceOutcome::Nothing},
    };
    for (const Case& c : cases) {
        const DeviceReply reply = deviceReplyOutcome(c.status, c.command);
        EXPECT_EQ(reply.hideLoading, c.hide) << c.status << "/" << c.command;
        EXPECT_EQ(reply.outcome, c.outcome) << c.status << "/" << c.command;
    }
    const MYJson::Value notJson = QelUtils::getJsonFromString("<html>");
    EXPECT_EQ(deviceReplyOutcome(notJson["status"].asInt(), notJson["command"].asInt()).outcome,
              DeviceOutcome::Offline);
}

TEST(CameraSettingRulesTest, SdCardTextCutsTheReportAtItsPlacesOrShowsAShortOneWhole) {
    // The cuts are by position, not by content: five characters from 25 are "  7.4" and four from
    // 51 are " 12%". The length check below guarantees both cuts are full, since 51 + 4 is 55.
    const std::string longReport = "SD total and used report:  7.4G of the card in use, 12%  ";
    ASSERT_GE(longReport.size(), 55u);
    EXPECT_EQ(sdCardText(longReport),
              "SD card size:" + longReport.substr(25, 5) + ", used:" + longReport.substr(51, 4) + ".");
    // 51 characters is the shortest report that is cut. substr(51, 4) then starts right at the end
    // and gives an empty text; on 50 characters the same call would throw, which is why those are
    // shown whole.
    const std::string exactly51(51, 'x');
    EXPECT_EQ(sdCardText(exactly51), "SD card size:xxxxx, used:.");
    for (const std::string& shortReport : {std::string(), std::string("card ok"), std::string(50, 'y')}) {
        EXPECT_EQ(sdCardText(shortReport), shortReport);
    }
}

TEST(CameraSettingRulesTest, FirmwareOfferIsAnUpgradeOnlyForAnOlderCamera) {
    // The entry for another device type comes first, so taking the first version instead of the
    // one matching the serial's type would fail on the url, md5 and version.
    const MYJson::Value reply = QelUtils::getJsonFromString(
        R"({"status":1,"type":"firmware","versions":[{"type":"XYZ","url":"u0","md5":"m0","version_number":"009.0.0"},)"
        R"({"type":"ABC","url":"http://fw/abc.bin","md5":"d41d8","version_number":"002.002.030"}]})");
    struct Case {
        const char* firmware;
        bool offer;
    };
    // An equal or newer firmware gets no offer, and 002.2.30 without the padding zeros is not
    // taken for older. 001.999.999 is older because the first part decides before the larger ones
    // after it.
    const Case cases[] = {{"002.002.029", true}, {"002.002.030", false}, {"002.002.031", false},
                          {"002.2.30", false},    {"001.999.999", true}};
    for (const Case& c : cases) {
        MYJson::Value parameters(MYJson::objectValue);
        parameters["serial_number"] = "ABC-123456";
        parameters["firmware"] = c.firmware;
        const FirmwareOffer offer = firmwareOffer(reply, parameters);
        // The box is shown whether or not there is an update; offerUpdate alone tells the two
        // apart.
        ASSERT_TRUE(offer.show) << c.firmware;
        EXPECT_EQ(offer.offerUpdate, c.offer) << c.firmware;
        EXPECT_EQ(offer.url, "http://fw/abc.bin");
        EXPECT_EQ(offer.md5, "d41d8");
        EXPECT_EQ(offer.version, "002.002.030");
        EXPECT_EQ(offer.text, std::string("Current Firmware: ") + c.firmware + "\nLatest Firmware: 002.002.030 ");
    }

    MYJson::Value parameters(MYJson::objectValue);
    parameters["serial_number"] = "ABC-1";
    parameters["firmware"] = "1.0.0";
    EXPECT_TRUE(firmwareOffer(QelUtils::getJsonFromString(R"({"status":1,"type":""})"), parameters).showMessage);
    EXPECT_TRUE(firmwareOffer(QelUtils::getJsonFromString("not json"), parameters).showMessage);
    const FirmwareOffer unmatched =
        firmwareOffer(QelUtils::getJsonFromString(R"({"status":1,"type":"f","versions":[{"type":"Q"}]})"), parameters);
    // Nothing offered for the camera: it is up to date, and the box says so.
    EXPECT_TRUE(unmatched.show);
    EXPECT_FALSE(unmatched.showMessage);
    EXPECT_FALSE(unmatched.offerUpdate);
    // With no matching version, the camera's own firmware stands in as the latest one.
    EXPECT_EQ(unmatched.text, "Current Firmware: 1.0.0\nLatest Firmware: 1.0.0 ");
    const FirmwareOffer none = firmwareOffer(QelUtils::getJsonFromString(R"({"status":1,"type":"ABC","versions":[]})"),
                                             parameters);
    EXPECT_TRUE(none.show);
    EXPECT_FALSE(none.offerUpdate);
    // The device type is the part of the serial before the hyphen. Without a hyphen it is empty
    // and no box is shown, even though this reply does list a version for ABC.
    parameters["serial_number"] = "ABC123456"; // no device type
    EXPECT_FALSE(firmwareOffer(reply, parameters).show);
    EXPECT_EQ(deviceTypeOfSerial("ABC-123456"), "ABC");
    EXPECT_EQ(deviceTypeOfSerial("ABC123456"), "");
}

TEST(CameraSettingRulesTest, PlanInForceAndOfferedSpaces) {
    E2EEStorageSpaceData record;
    record.DID = "ABC-1";
    record.const_start = 100;
    record.motion_start = 200;
    record.end = 300;
    record.const_plan_id = "e2ee_const";
    record.motion_plan_id = "e2ee_motion";
    const struct {
        // The limits differ: the constant plan begins after its start (100 gives none), the motion
        // plan begins exactly at its start (200 already counts), and the end is outside (300 gives
        // none).
        uint64_t now;
        const char* plan;
    } times[] = {{99, ""}, {100, ""}, {150, "e2ee_const"}, {200, "e2ee_motion"}, {299, "e2ee_motion"}, {300, ""}};
    for (const auto& t : times) {
        EXPECT_EQ(e2eePlanInForce(record, t.now), t.plan) << t.now;
    }
    // A record without a DID has no plan, even at a time when the constant plan would be in force.
    record.DID.clear();
    EXPECT_EQ(e2eePlanInForce(record, 150), "");

    struct Offer {
        const char* type;
        const char* subType;
        bool hasVideoSizes;
        const char* serial;
        bool offered;
    };
    // Ostrel spaces need a camera with its own video sizes, Mobile ones a camera without.
    // Ostrel_type compares sub_type with the serial up to its hyphen, or with the whole serial
    // when it has none (ABC1), while DID_type wants the whole serial. A type not known here is
    // offered.
    const Offer offers[] = {
        {"Ostrel", "", true, "ABC-1", true},          {"Ostrel", "", false, "ABC-1", false},
        {"Mobile", "", false, "ABC-1", true},         {"Mobile", "", true, "ABC-1", false},
        {"Ostrel_type", "ABC", true, "ABC-1", true},  {"Ostrel_type", "ABC-1", true, "ABC-1", false},
        {"Ostrel_type", "ABC1", true, "ABC1", true},  {"DID_type", "ABC-1", true, "ABC-1", true},
        {"DID_type", "ABC", true, "ABC-1", false},    {"other", "", false, "", true},
    };
    for (const Offer& o : offers) {
        StorageSpaceData space;
        space.type = o.type;
        space.sub_type = o.subType;
        EXPECT_EQ(offersUnattachedSpace(space, o.hasVideoSizes, o.serial), o.offered) << o.type << " " << o.subType;
    }
    EXPECT_EQ(planLabelText("24 hours storage space"), "24 hours storage space");
    EXPECT_EQ(planLabelText("24 Hours Storage Space"), "24 Hours Storage Space");
}

// A save whose answer was lost is held by the record read back when the
// record has its name and every parameter it wrote, as written.
TEST(CameraSettingRules, TheRecordReadBackHoldsASaveWhenItHasItsNameAndEveryParameterItWrote) {
    // The parameters are JSON text inside a JSON string, so they have to be parsed a second time
    // on both sides before their values can be compared.
    const std::string save =
        R"({"cameraId":2001,"name":"Front door","http_port":0,"type":1,)"
        R"("parameters":"{\"has_audio\":0,\"IsOvertrunCamera\":true,\"video_size\":\"1280:720\",\"motion_sensitivity\":40}"})";
    // Only the name and the parameters in the save count: another port or type and extra keys in
    // the record don't matter. Values must match in kind as well, so 1 is not true and "0" is not
    // 0, but 40.0 equals 40 because both are numbers.
    struct Case {
        const char* name;
        std::string record; // the "info" of the answer to 35
        bool holds;
    } cases[] = {
        {"as saved", R"({"name":"Front door","parameters":"{\"has_audio\":0,\"IsOvertrunCamera\":true,\"video_size\":\"1280:720\",\"motion_sensitivity\":40}"})", true},
        {"keys of its own beside, another port and type",
         R"({"name":"Front door","http_port":80,"type":5,"parameters":"{\"firmware\":\"1.0\",\"has_audio\":0,\"IsOvertrunCamera\":true,\"video_size\":\"1280:720\",\"motion_sensitivity\":40.0}"})", true},
        {"another name", R"({"name":"Front gate","parameters":"{\"has_audio\":0,\"IsOvertrunCamera\":true,\"video_size\":\"1280:720\",\"motion_sensitivity\":40}"})", false},
        {"a switch as it was", R"({"name":"Front door","parameters":"{\"has_audio\":0,\"IsOvertrunCamera\":false,\"video_size\":\"1280:720\",\"motion_sensitivity\":40}"})", false},
        {"a switch as a number", R"({"name":"Front door","parameters":"{\"has_audio\":0,\"IsOvertrunCamera\":1,\"video_size\":\"1280:720\",\"motion_sensitivity\":40}"})", false},
        {"a parameter missing", R"({"name":"Front door","parameters":"{\"has_audio\":0,\"IsOvertrunCamera\":true,\"motion_sensitivity\":40}"})", false},
        {"a number as text", R"({"name":"Front door","parameters":"{\"has_audio\":\"0\",\"IsOvertrunCamera\":true,\"video_size\":\"1280:720\",\"motion_sensitivity\":40}"})", false},
        {"parameters that are not JSON", R"({"name":"Front door","parameters":"has_audio=0"})", false},
        {"no parameters", R"({"name":"Front door"})", false},
        {"no name", R"({"parameters":"{\"has_audio\":0,\"IsOvertrunCamera\":true,\"video_size\":\"1280:720\",\"motion_sensitivity\":40}"})", false},
        {"not a record", R"([1,2])", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CameraSettingView::recordHoldsSave(save, QelUtils::getJsonFromString(c.record)), c.holds) << c.name;
    }
    // An unreadable save is held by no record, not even by the one that passes as saved above.
    // Otherwise a save with nothing to compare would count as stored.
    EXPECT_FALSE(CameraSettingView::recordHoldsSave("not a save", QelUtils::getJsonFromString(cases[0].record)));
}
