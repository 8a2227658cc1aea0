// The sign-in reply fills the account model, saves the sign-in settings
// (the token in the secret store) and asks for the lists the mode needs;
// the sign-in screens then set the mode, whose requests and their replies
// complete the store.
#include "tests/app/account/AccountTestSupport.h"

#include "app/common/MD5.h"
#include "tests/support/LogCapture.h"

using namespace accounttest;

namespace {

// Adds no state of its own: the store, the recorded link and the helpers that read settings come
// from the base fixture and the support header, so the name only groups these tests.
class AccountSignInTest : public AccountStoreTest {};

// The values refer to one another on purpose: camera 7 and hub 3 share addr_id 40, camera 7
// carries the serial number "A-1" that the encrypted-storage reply names, and "p24" is the plan
// the storage reply points at. Changing one of them here breaks lookups further down. The panel
// status and the camera parameters are JSON text inside a JSON string, so their quotes stay
// escaped.
std::string signInReply(int mode) {
    return R"({"status":1,"mode":)" + std::to_string(mode) + R"(,"token":"00ff10aa","userId":345,
      "socketId":"sock-1","ftp_server":"ftp.example.com","ftp_port":2121,
      "accountInfo":{"id":42,"name":"Home","address_line1":"1 Road","address_line2":"Flat 2",
        "state":"CA","country":"US","post_code":"90210","date_created":"2024-01-01",
        "date_updated":"2024-02-02","server_key":"00ff10","ftp_password":"ftp-pw",
        "region":"us","recording_type":"b2"},
      "userInfo":{"auth_key":"AK","id":345,"account_id":42,"is_activated":1,"role":"admin",
        "first_name":"Ann","last_name":"Lee","password":2,"username":"ann","mobile":"555",
        "phone":"556","email":"ann@example.com","contact_email":"c@example.com","is_verify":1,
        "date_created":"d1","date_updated":"d2"},
      "planList":[{"plan_id":"p24","plan_name":"Day","billing_circle":"month","plan_period":24,
        "price":4.99,"amount":12.5,"currency":"$"}],
      "panel":{"status":"{\"arm_level\":3,\"arm_status\":1}"},
      "modeInfo":{"cameraInfo":{"id":77,"name":"This computer"},"hubInfo":{"id":5,"name":"Hub"},
        "cameraList":[{"id":7,"name":"Door","addr_id":40,"parameters":"{\"serial_number\":\"A-1\"}"},
                      {"id":8,"name":"Yard","addr_id":41}],
        "hubList":[{"id":3,"name":"Home hub","addr_id":40}]}})";
}

// The replies the server sends to the follow-up requests.
constexpr const char* kStorageReply =
    R"({"status":1,"billingCycle":"Month","list":[{"id":1,"camera_id":7,"plan":"p24"}]})";
// Covers camera 7 only, the one the test then asks about with checkHaveSchedule(7).
constexpr const char* kScheduleReply =
    R"({"status":1,"data":[{"id":11,"camera_id":7,"from":"0900","to":"1700","schedule_mask":127}]})";
// The DID equals the serial number in camera 7's nested parameters, not its numeric id.
constexpr const char* kE2EEReply = R"({"status":1,"info":[{"DID":"A-1","const_plan_id":"p24"}]})";
// One camera more than the sign-in reply lists, so a count going from 2 to 3 shows that this reply
// was taken.
constexpr const char* kCameraListReply = R"({"status":1,"list":[{"id":7},{"id":8},{"id":9}]})";

// Runs a first sign-in from start to end for each mode: the reply is saved, the mode is set, the
// resulting model is compared field by field, and then the follow-up replies are fed in. The later
// checks build on the earlier steps; the storage label, for one, needs the catalogue that came
// with the sign-in.
TEST_F(AccountSignInTest, EachModeFillsTheStoreAndAsksForItsListsInOrder) {
    struct Case {
        int mode;
        std::vector<std::string> modeRequests;
    };
    for (const Case& c : {Case{1, {"q179"}}, Case{2, {"q131", "q36"}}, Case{3, {"q131"}}}) {
        SCOPED_TRACE(c.mode);
        std::vector<std::string> security;
        // Installed before the store is made and the reply is read, so that the recorder sees the
        // whole sequence: first "init", then the panel state.
        account::registry().securityData = [&security] { return std::make_unique<RecordingSecurity>(&security); };
        // The link outlives a round, and the comparisons below are exact, so frames of the
        // previous mode have to go first.
        link.clear();
        AccountData& account = makeStore();
        account.saveLoginInfo(signInReply(c.mode));
        // The mode held while the reply is read is 0: no mode requests yet,
        // and the catalogue came with the reply, so no plan request.
        EXPECT_EQ(link.commands(), (std::vector<std::string>{"102", "8"}));
        // Both requests carry an empty object and the same crypto and destination values as the
        // plan request that the storage tests check.
        for (const SentFrame& frame : link.frames()) {
            EXPECT_EQ(frame.payload, "{}");
            EXPECT_EQ(frame.crypto, 0xFE);
            EXPECT_EQ(frame.destination, 0xFFFFFFFFu);
        }
        account.setFirstLoad(true);
        account.setCurMode(c.mode);
        // The link is not cleared after the sign-in, so the whole sequence is compared: for mode 2
        // it is 102, 8, q131, q36. This shows both that setCurMode adds its requests behind the
        // first two and that it does not repeat those.
        std::vector<std::string> expected{"102", "8"};
        expected.insert(expected.end(), c.modeRequests.begin(), c.modeRequests.end());
        EXPECT_EQ(link.commands(), expected);

        EXPECT_EQ(intSetting("Mode"), c.mode);
        EXPECT_EQ(intSetting("UserId"), 345);
        EXPECT_EQ(secret("Token"), "00ff10aa");
        EXPECT_EQ(plainSetting("Token"), "");
        EXPECT_EQ(account.getSessionKey(), "00ff10aa");
        EXPECT_EQ(account.getSocketId(), "sock-1");
        EXPECT_EQ(account.getUserId(), 345);
        // The contact number is the user id, not the mobile number "555" or the phone number "556"
        // from the same reply.
        EXPECT_EQ(account.getContactNbr(), 345);
        EXPECT_EQ(FTPSERVERIP, "ftp.example.com");
        EXPECT_EQ(FTPSERVERPORT, 2121);
        // The account id is held twice, as text in a global and as a number in the model, and both
        // have to agree.
        EXPECT_EQ(ACCOUNT_ID, "42");
        EXPECT_EQ(account.getAccountId(), 42);
        EXPECT_EQ(account.getAccountName(), "Home");
        EXPECT_EQ(account.getAddress(), "1 Road");
        EXPECT_EQ(account.getAddress2(), "Flat 2");
        EXPECT_EQ(account.getState(), "CA");
        EXPECT_EQ(account.getCountry(), "US");
        EXPECT_EQ(account.getZipCode(), "90210");
        EXPECT_EQ(account.getCreateDate(), "2024-01-01");
        EXPECT_EQ(account.getUpdateDate(), "2024-02-02");
        // The key arrives as hex digits and is held as raw bytes: "00ff10" becomes three. The
        // length is given because the first byte is zero, and a string built from the literal
        // alone would end there and be empty.
        EXPECT_EQ(account.getServerKey(), std::string("\x00\xff\x10", 3));
        EXPECT_EQ(account.getFtpPassword(), "ftp-pw");
        EXPECT_EQ(account.getRegionId(), "us");
        EXPECT_EQ(account.getRecordingType(), RECORDING_TYPE_B2);
        EXPECT_EQ(account.getUserAuthKey(), "AK");
        const strUser_Data_REQ user = account.getUserInfo();
        EXPECT_EQ(user.id, 345);
        EXPECT_EQ(user.account_id, 42);
        EXPECT_EQ(user.role, "admin");
        EXPECT_EQ(user.first_name, "Ann");
        EXPECT_EQ(user.email, "ann@example.com");
        EXPECT_EQ(user.contact_email, "c@example.com");
        // The reply sends the number 2 here; the model keeps only whether it counts as a password
        // being set.
        EXPECT_TRUE(user.have_password);
        EXPECT_EQ(user.is_verify, 1);
        EXPECT_EQ(user.date_updated, "d2");
        // An assertion that stops the test, since the lines after it make no sense without the one
        // plan.
        ASSERT_EQ(account.getPlanInfoList().size(), 1u);
        EXPECT_EQ(account.getPlanInfoById("p24").planName, "Day");
        EXPECT_EQ(security, (std::vector<std::string>{"init", "status 3 1"}));
        // The record for this computer, id 77, comes from cameraInfo and is kept apart from the
        // cameras 7 and 8 in cameraList.
        EXPECT_EQ(account.getCameraInfo().id, 77u);
        // The hub's own record is handed out as JSON text, so it is parsed before its name can be
        // read.
        EXPECT_EQ(parse(account.getHubInfo())["name"].asString(), "Hub");
        ASSERT_EQ(account.getCameraList().size(), 2u);
        // "A-1" appears only in the nested parameters text of camera 7, so finding "Door" proves
        // that this inner JSON was read as well.
        EXPECT_EQ(account.getCameraInfoByID("A-1").name, "Door");
        EXPECT_EQ(account.getHubInfoByID(3).name, "Home hub");
        // Camera 7 and hub 3 both have addr_id 40 in the reply.
        EXPECT_FALSE(account.checkHubCanDelete(40));

        // The replies to the follow-up requests, as the frame handler hands them over.
        account.setCameraScheduleData(kScheduleReply);
        account.setStorageSpaceData(kStorageReply);
        account.updateE2EEStorageSpaceList(kE2EEReply);
        account.setCameraList(std::string(kCameraListReply));
        EXPECT_TRUE(account.checkHaveSchedule(7));
        // The storage reply names only the plan "p24"; the label "Day" is that plan's name, looked
        // up in the catalogue the sign-in brought.
        EXPECT_EQ(account.getStorageSpaceDataByCameraId(7).plan_label, "Day");
        EXPECT_EQ(account.getBillingCycle(), "Month");
        EXPECT_EQ(account.getE2EEStorageSpaceData("A-1").const_plan_id, "p24");
        EXPECT_EQ(account.getCameraList().size(), 3u);
        // The factory captures this round's vector by reference, so it is taken out before the
        // vector goes out of scope.
        account::registry().securityData = nullptr;
        // The recorder was given a pointer to the vector, so the store is dropped while the vector
        // still exists.
        store.reset();
    }
}

// In contrast to a first sign-in, the store already holds a mode when the second reply is read, so
// saveLoginInfo itself sends the requests of that mode. Mode 3 adds none, while mode 2 adds 131,
// 36 and 177. These commands have no leading q, unlike those that setCurMode sends.
TEST_F(AccountSignInTest, AReSignInAsksForTheListsOfTheModeInForce) {
    struct Case {
        int mode;
        std::vector<std::string> sends;
    };
    const Case cases[] = {
        {2, {"102", "8", "131", "36", "177"}},
        {1, {"102", "8", "179"}},
        {3, {"102", "8"}},
    };
    for (const Case& c : cases) {
        AccountData& account = makeStore();
        account.saveLoginInfo(signInReply(c.mode));
        account.setCurMode(c.mode);
        // Drops the frames of the first sign-in and of setCurMode, which leaves only what the
        // second sign-in sends.
        link.clear();
        account.saveLoginInfo(signInReply(c.mode));
        EXPECT_EQ(link.commands(), c.sends) << c.mode;
        if (c.mode == 2) {
            // The last request of mode 2, command 177, carries the id of the computer's own camera
            // from cameraInfo. The line break at the end is part of the payload and is compared
            // too.
            EXPECT_EQ(link.frames().back().payload, "{\"cameraId\":77}\n");
        }
    }
}

// Covers both text that does not parse (empty or cut off) and valid JSON of another kind (an
// array, null, a number). Neither kind may send a request or write a setting.
TEST_F(AccountSignInTest, AReplyThatIsNoObjectChangesNothing) {
    for (const char* reply : {"[]", "null", "", "{\"mode\":", "42"}) {
        link.clear();
        AccountData& account = makeStore();
        account.saveLoginInfo(reply);
        EXPECT_TRUE(link.frames().empty()) << reply;
        // -1 is the value before any sign-in; a reply that is an object but lacks the user id
        // gives 0 instead, as the next test shows.
        EXPECT_EQ(account.getContactNbr(), -1);
        // The default of -7 is what comes back when no Mode entry exists. With a default of 0, a
        // wrongly stored 0 would go unnoticed.
        EXPECT_FALSE(tess::UserDefault::getInstance()->getIntegerForKey("Mode", -7) != -7) << reply;
    }
}

// Separates the two kinds of values. Top-level members such as userId, socketId and ftp_server are
// overwritten even when missing, with 0 or an empty string, while the account record and the plan
// catalogue keep what they held when their part of the reply is missing.
TEST_F(AccountSignInTest, AReplyWithOnlyTheModeClearsTheSignInValues) {
    std::vector<std::string> security;
    account::registry().securityData = [&security] { return std::make_unique<RecordingSecurity>(&security); };
    AccountData& account = makeStore();
    account.saveLoginInfo(signInReply(2));
    link.clear();
    account.saveLoginInfo(R"({"mode":3})");
    EXPECT_EQ(intSetting("Mode"), 3);
    EXPECT_EQ(intSetting("UserId"), 0);
    EXPECT_EQ(secret("Token"), "");
    EXPECT_EQ(account.getUserId(), 0);
    EXPECT_EQ(account.getContactNbr(), 0);
    EXPECT_EQ(account.getSocketId(), "");
    EXPECT_EQ(FTPSERVERIP, "");
    EXPECT_EQ(ACCOUNT_ID, "42"); // the account id held from before
    EXPECT_EQ(account.getAccountName(), "Home");
    // The session key in memory stays although the stored token has just been emptied.
    EXPECT_EQ(account.getSessionKey(), "00ff10aa");
    // A reply without a panel still reports a state, with both numbers 0.
    EXPECT_EQ(security.back(), "status 0 0");
    // The replies name modes 2 and 3, but setCurMode was never called, so the mode held is still 0
    // and no mode requests follow. The catalogue is still filled, so no plan request goes out
    // either.
    EXPECT_EQ(link.commands(), (std::vector<std::string>{"102", "8"}));
    EXPECT_EQ(account.getPlanInfoList().size(), 1u);
}

// The recording type is matched by exact case, and an unknown name keeps the type held before. The
// server key is decoded from hex, and text that is not hex, like "zz", gives an empty key.
TEST_F(AccountSignInTest, AccountFieldsReadByTheirOwnRules) {
    struct Case {
        const char* accountInfo;
        AccountRecordingType recordingType;
        std::string serverKey;
    };
    const Case cases[] = {
        {R"({"recording_type":"s3_remote","server_key":"0A"})", RECORDING_TYPE_S3_REMOTE, "\x0a"},
        {R"({"recording_type":"s3_local","server_key":"zz"})", RECORDING_TYPE_S3_LOCAL, ""},
        {R"({"recording_type":"B2"})", RECORDING_TYPE_S3_LOCAL, ""}, // unchanged from the case before
        {R"({"recording_type":"b2","server_key":"abcdef"})", RECORDING_TYPE_B2, "\xab\xcd\xef"},
    };
    // One store serves all the cases, because the "B2" case depends on the type that the case
    // before it left behind. Reordering the table or making a store per case would change its
    // expected result.
    AccountData& account = makeStore();
    for (const Case& c : cases) {
        account.saveLoginInfo(std::string(R"({"accountInfo":)") + c.accountInfo + "}");
        EXPECT_EQ(account.getRecordingType(), c.recordingType) << c.accountInfo;
        EXPECT_EQ(account.getServerKey(), c.serverKey) << c.accountInfo;
    }
}

// Only a number other than 0 sets the flag: 2 gives true, while 0, a missing member and the text
// "yes" give false.
TEST_F(AccountSignInTest, TheUsersPasswordFlagFollowsTheNumberTheServerSends) {
    struct Case {
        const char* userInfo;
        bool havePassword;
    };
    for (const Case& c : {Case{R"({"password":2})", true}, Case{R"({"password":0})", false},
                          Case{R"({})", false}, Case{R"({"password":"yes"})", false}}) {
        AccountData& account = makeStore();
        account.saveLoginInfo(std::string(R"({"userInfo":)") + c.userInfo + "}");
        EXPECT_EQ(account.getUserInfo().have_password, c.havePassword) << c.userInfo;
    }
    AccountData& account = makeStore();
    account.saveLoginInfo(R"({"userInfo":{"role":"user","password":0}})");
    // Sets the flag locally without a new reply; the role checked below shows that the rest of the
    // user record is left alone.
    account.setUserHavePassword();
    EXPECT_TRUE(account.getUserInfo().have_password);
    EXPECT_EQ(account.getUserInfo().role, "user");
}

// An object in place of the array leaves the one plan held. An empty array is a valid list, so it
// empties the catalogue.
TEST_F(AccountSignInTest, APlanListReplacesTheCatalogueOnlyWhenItIsAnArray) {
    AccountData& account = makeStore();
    account.saveLoginInfo(signInReply(1));
    link.clear();
    account.saveLoginInfo(R"({"planList":{}})");
    EXPECT_EQ(account.getPlanInfoList().size(), 1u);
    EXPECT_EQ(link.commands(), (std::vector<std::string>{"102", "8"}));
    link.clear();
    account.saveLoginInfo(R"({"planList":[]})");
    EXPECT_TRUE(account.getPlanInfoList().empty());
    // With the catalogue now empty, the plan request 135 goes out, and it comes before the two
    // requests that each of these sign-ins sends.
    EXPECT_EQ(link.commands(), (std::vector<std::string>{"135", "102", "8"}));
}

TEST_F(AccountSignInTest, ThePanelStateReachesTheSecurityState) {
    struct Case {
        const char* panel;
        const char* handed; // null: nothing handed, the report dropped
    };
    // A fraction is cut off, so 1.5 reads as 1; true reads as 1; text, null, arrays, objects and
    // missing members read as 0. Status text that does not parse still reports 0 0. Two reports
    // are dropped whole: the text "5", and the one with 4294967296, which is 2^32 and one more
    // than 32 bits can hold. The good arm_level of 1 beside that number is not passed on.
    const Case cases[] = {
        {R"("panel":{"status":"{\"arm_level\":2,\"arm_status\":9}"})", "status 2 9"},
        {R"("panel":{"status":"{\"arm_level\":1.5,\"arm_status\":9.0}"})", "status 1 9"},
        {R"("panel":{"status":"not json"})", "status 0 0"},
        {R"("panel":{"status":5})", nullptr}, // "5": a report that is no object
        // Members that are no numbers read as the rest of the reply reads.
        {R"("panel":{"status":"{\"arm_level\":true,\"arm_status\":9}"})", "status 1 9"},
        {R"("panel":{"status":"{\"arm_level\":3,\"arm_status\":false}"})", "status 3 0"},
        {R"("panel":{"status":"{\"arm_level\":\"2\",\"arm_status\":1}"})", "status 0 1"},
        {R"("panel":{"status":"{\"arm_level\":2,\"arm_status\":null}"})", "status 2 0"},
        {R"("panel":{"status":"{\"arm_level\":[2],\"arm_status\":{\"a\":9}}"})", "status 0 0"},
        {R"("panel":{"status":"{\"arm_status\":true}"})", "status 0 1"},
        {R"("panel":{"status":"{\"arm_level\":1,\"arm_status\":4294967296}"})", nullptr},
        {R"("panel":[1,2])", "status 0 0"},
        {R"("other":1)", "status 0 0"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> security;
        account::registry().securityData = [&security] { return std::make_unique<RecordingSecurity>(&security); };
        // Has to exist before the reply is read, or the line logged for a dropped report would be
        // missed.
        tess::test::LogCapture log;
        makeStore().saveLoginInfo(std::string("{") + c.panel + "}");
        // When nothing is handed over, the last entry is still the "init" from the recorder's
        // start.
        EXPECT_EQ(security.back(), c.handed != nullptr ? c.handed : "init") << c.panel;
        bool dropped = false;
        for (const std::string& line : log.lines()) {
            dropped = dropped || line.find("panel status parse error!!!!") != std::string::npos;
        }
        // Checked in both directions: a dropped report must be logged, and one that was handed
        // over must not be.
        EXPECT_EQ(dropped, c.handed == nullptr) << c.panel;
        store.reset();
    }
}

// Inside a modeInfo object, members of the wrong kind read as empty: id 0, no hub text, no
// cameras. A modeInfo that is itself no object is skipped, so camera 12 stays.
TEST_F(AccountSignInTest, OwnRecordsComeFromTheWholeModeInfo) {
    AccountData& account = makeStore();
    account.saveLoginInfo(R"({"modeInfo":{"cameraInfo":5,"hubInfo":"x","cameraList":{"id":1}}})");
    EXPECT_EQ(account.getCameraInfo().id, 0u);
    EXPECT_EQ(account.getHubInfo(), "");
    EXPECT_TRUE(account.getCameraList().empty());
    account.saveLoginInfo(R"({"modeInfo":{"cameraInfo":{"id":12,"parameters":"{\"is_live\":1}"}}})");
    EXPECT_EQ(account.getCameraInfo().id, 12u);
    // The parameters stay the text that was sent; they are not turned into an object or written
    // anew.
    EXPECT_EQ(account.getCameraInfo().parameters, "{\"is_live\":1}");
    account.saveLoginInfo(R"({"modeInfo":[1]})"); // no object: nothing taken from it
    EXPECT_EQ(account.getCameraInfo().id, 12u);
}

// For account 42 the identifier is "42_" followed by the MD5 of "42" with the salt appended, so
// three characters and then 32 hex digits.
TEST_F(AccountSignInTest, TheSupportIdentifierIsTheAccountIdAndItsSaltedDigest) {
    EXPECT_EQ(AccountData::supportIdentifier(42), "42_" + md5(std::string("42") + AccountData::kSupportSalt));
    EXPECT_EQ(AccountData::supportIdentifier(42).size(), 3u + 32u);
}

TEST_F(AccountSignInTest, ATokenLeftInThePlainSettingsMovesToTheSecretStore) {
    // Planted before the store exists, as a plain entry that was there ahead of the sign-in.
    tess::UserDefault::getInstance()->setStringForKey("Token", "old-token");
    AccountData& account = makeStore();
    account.saveLoginInfo(R"({"token":"","userInfo":{}})");
    // An empty token empties the entry; the old plain value is gone too.
    EXPECT_EQ(plainSetting("Token"), "");
    EXPECT_EQ(account.getSessionKey(), "");

    // Planted a second time with the store already running, to show that a sign-in clears the
    // plain entry and not just the making of the store.
    tess::UserDefault::getInstance()->setStringForKey("Token", "left-behind");
    account.saveLoginInfo(R"({"token":"fresh","userInfo":{}})");
    EXPECT_EQ(account.getSessionKey(), "fresh");
    EXPECT_EQ(plainSetting("Token"), "");
    // Settings are written out first; otherwise the search below could pass merely because the
    // file was not up to date.
    tess::UserDefault::getInstance()->flush();
    EXPECT_EQ(tess::test::readFile(tess::UserDefault::getStorePath()).find("fresh"), std::string::npos);
}

// The home page is told that the lists changed only by a sign-in whose camera
// or hub list is not the one held: a relogin that brings the same lists
// leaves its grid as it is.
TEST_F(AccountSignInTest, TheListsChangeOnlyWhenTheSignInBringsOthers) {
    // The lists held after the first sign-in. The cases below differ from them in one respect
    // each.
    constexpr const char* kCameras = R"([{"id":7,"name":"Door","addr_id":40},{"id":8,"name":"Yard","addr_id":41}])";
    constexpr const char* kHubs = R"([{"id":3,"name":"Home hub","addr_id":40,"is_activated":1}])";
    // The mode stays 1 throughout, so that only the lists can make a difference.
    const auto reply = [](const std::string& cameras, const std::string& hubs) {
        return R"({"status":1,"mode":1,"modeInfo":{"cameraList":)" + cameras + R"(,"hubList":)" + hubs + "}}";
    };
    struct Case {
        const char* what;
        std::string reply;
        bool changed;
    };
    // A reply without lists counts as no change, not as empty lists. Order counts as well, and so
    // do members beyond the name, such as a camera's parameters or a hub's is_activated.
    const Case cases[] = {
        {"the lists held", reply(kCameras, kHubs), false},
        {"no lists", R"({"status":1,"mode":1,"modeInfo":{}})", false},
        {"a camera renamed",
         reply(R"([{"id":7,"name":"Gate","addr_id":40},{"id":8,"name":"Yard","addr_id":41}])", kHubs), true},
        {"the cameras in another order",
         reply(R"([{"id":8,"name":"Yard","addr_id":41},{"id":7,"name":"Door","addr_id":40}])", kHubs), true},
        {"a camera's settings",
         reply(R"([{"id":7,"name":"Door","addr_id":40,"parameters":"{}"},{"id":8,"name":"Yard","addr_id":41}])",
               kHubs),
         true},
        {"a camera gone", reply(R"([{"id":8,"name":"Yard","addr_id":41}])", kHubs), true},
        {"a hub renamed", reply(kCameras, R"([{"id":3,"name":"Attic hub","addr_id":40,"is_activated":1}])"), true},
        {"a hub no longer activated",
         reply(kCameras, R"([{"id":3,"name":"Home hub","addr_id":40,"is_activated":0}])"), true},
        {"a hub added",
         reply(kCameras, R"([{"id":3,"name":"Home hub","addr_id":40,"is_activated":1},{"id":4}])"), true},
    };
    for (const Case& c : cases) {
        AccountData& account = makeStore();
        account.saveLoginInfo(reply(kCameras, kHubs));
        EXPECT_TRUE(account.getCameraListChange()) << "the first sign-in brings the lists";
        // The flag stays set until someone clears it, so without this step the second sign-in
        // could not be judged.
        account.setCameraListChange(false); // the home page has shown them
        account.saveLoginInfo(c.reply);
        EXPECT_EQ(account.getCameraListChange(), c.changed) << c.what;
    }
}

} // namespace
