// Devices on the local network: announcements and set-up answers as the LAN
// receive thread hands them over, the merge rules, ageing at 7 and 10
// seconds with the engine clock stepped, the two set-up steps, and the
// receive thread running beside the main thread's tick.
#include "tests/app/account/AccountTestSupport.h"

#include "app/common/KeyPair.h"
#include "tests/support/LogCapture.h"

#include <atomic>
#include <thread>

using namespace accounttest;

namespace {

// Hands frames straight to recvUDPData and then reads the device list, the set-up steps and the
// replies recorded by the test's link. A first argument of 2 brings an announcement, while 1, 3
// and 4 bring set-up answers. Announcements are taken whether or not setRecvUDPData is on; set-up
// answers need it on, and those under 1 and 3 also need a step that is waiting for them. Devices
// age in the tick, so a test has to move the clock with tick() before a silent one changes.
constexpr const char* kDevice = "192.168.1.50";

class AccountLanTest : public AccountStoreTest {
protected:
    // The defaults describe a device that is not associated and sends an empty key. An empty key
    // does not stop a device from being recorded; a key with text in it has to parse.
    static std::string announcement(const std::string& name, const std::string& serial = "SN-1",
                                    bool association = false, const std::string& key = "") {
        MYJson::Value payload(MYJson::objectValue);
        payload["name"] = name;
        payload["serial_number"] = serial;
        payload["association"] = association;
        payload["publickey"] = key;
        return QelUtils::getFastString(payload);
    }
    // Runs on the test's own thread, so the outcome can be checked as soon as it returns.
    void announce(AccountData& account, const std::string& payload, const std::string& from = kDevice) {
        account.recvUDPData(2, 3, 0xFF, payload, from);
    }
};

TEST_F(AccountLanTest, AnnouncementsAreRecordedByKindEvenWithTheSwitchOff) {
    struct Case {
        const char* name;
        int kind; // -1: not recorded
    };
    // Names are matched with their case, so norvale_CAMERA is not recorded. The ring and mode_3
    // names begin with norvale_camera as well, and must still get their own kinds rather than 0.
    const Case cases[] = {
        {"norvale_camera", 0}, {"norvale_camera-mode_3", 1}, {"norvale_camera-ring", 2},
        {"norvale_appletv", 3}, {"norvale_googletv", 4}, {"norvale_CAMERA", -1}, {"other", -1},
    };
    for (const Case& c : cases) {
        AccountData& account = makeStore();
        announce(account, announcement(c.name));
        const std::vector<NorvaleHubData> devices = account.getNorvaleData();
        if (c.kind < 0) {
            EXPECT_TRUE(devices.empty()) << c.name;
            EXPECT_FALSE(account.getCheckNewDevice());
            continue;
        }
        ASSERT_EQ(devices.size(), 1u) << c.name;
        EXPECT_EQ(devices[0].deviceKind, c.kind);
        EXPECT_EQ(devices[0].address, kDevice);
        EXPECT_EQ(devices[0].serialNumber, "SN-1");
        EXPECT_TRUE(devices[0].seen);
        // The stamp comes from the engine clock in milliseconds, while kWednesdayNoon counts
        // seconds.
        EXPECT_EQ(devices[0].lastSeenMs, static_cast<uint64_t>(kWednesdayNoon) * 1000u);
        EXPECT_TRUE(account.getCheckNewDevice());
        EXPECT_TRUE(account.getUpdateDevice());
    }
}

TEST_F(AccountLanTest, FramesFromThisComputerTheSetUpNetworkOrWithoutAnObjectAreIgnored) {
    AccountData& account = makeStore();
    // Both payloads are good ones, so the sender's address alone decides that they are dropped.
    announce(account, announcement("norvale_camera"), link.hostIP());
    announce(account, announcement("norvale_camera"), AccountData::kSetupAddressDefault);
    for (const char* payload : {"", "not json", "[1,2]", "17", "{\"name\":"}) {
        announce(account, payload);
        // Switch on and step 1 is the state in which a good answer would be taken. Setting both
        // again in each round leaves the payload as the one reason for nothing to happen.
        account.setRecvUDPData(true);
        account.setAddCameraStatus(1);
        account.recvUDPData(1, 2, 0xFD, payload, kDevice);
    }
    EXPECT_TRUE(account.getNorvaleData().empty());
    EXPECT_TRUE(link.datagrams().empty());
    EXPECT_EQ(account.getAddCameraStatus(), 1);
}

TEST_F(AccountLanTest, AnAnnouncementWhoseKeyDoesNotParseIsDropped) {
    // Makes a real key pair, whose public half is then read from the stored setting publicKey.
    ASSERT_TRUE(generateRSAkey());
    const std::string goodKey = QelUtils::UserGetStringForKey("publicKey");
    AccountData& account = makeStore();
    // The PEM header and footer are in order here and the text between them is not a key, so the
    // framing alone does not get a device recorded.
    announce(account, announcement("norvale_appletv", "TV-1", false,
                                   "-----BEGIN PUBLIC KEY-----\nnot a key\n-----END PUBLIC KEY-----\n"));
    announce(account, announcement("norvale_appletv", "TV-2", false, "garbage"));
    EXPECT_TRUE(account.getNorvaleData().empty());
    EXPECT_FALSE(account.checkNorvaleTV());
    // A good key from the same address is taken straight afterwards, so the two dropped reports do
    // not block that address.
    announce(account, announcement("norvale_appletv", "TV-3", false, goodKey));
    EXPECT_EQ(account.getNorvaleHubData(kDevice).publicKey, goodKey);
    EXPECT_TRUE(account.checkNorvaleTV());
}

TEST_F(AccountLanTest, SetUpAnswersAreTakenOnlyWithTheSwitchOnAndTheStepWaiting) {
    AccountData& account = makeStore();
    const std::string ok = R"({"status":1})";
    account.setAddCameraStatus(1);
    account.recvUDPData(1, 2, 0xFD, ok, kDevice); // switch off
    EXPECT_EQ(account.getAddCameraStatus(), 1);
    account.setRecvUDPData(true);
    // With the switch now on, step 0 is what keeps the answer from being taken.
    account.setAddCameraStatus(0);
    account.recvUDPData(1, 2, 0xFD, ok, kDevice);
    EXPECT_TRUE(link.datagrams().empty());
    account.setAddCameraStatus(1);
    // A status of 0 leaves the step at 1, which is why the next answer can still be accepted.
    account.recvUDPData(1, 2, 0xFD, R"({"status":0})", kDevice);
    EXPECT_TRUE(link.datagrams().empty());
    account.recvUDPData(1, 2, 0xFD, ok, kDevice);
    EXPECT_EQ(account.getAddCameraStatus(), 2);
    account.recvUDPData(1, 2, 0xFD, ok, kDevice); // finds 2: nothing more
    const std::vector<SentFrame> answers = link.datagrams();
    // The three replies all belong to the one accepted answer. The four ignored ones, with the
    // switch off, at step 0, with status 0 and at step 2, sent nothing.
    ASSERT_EQ(answers.size(), 3u);
    for (const SentFrame& answer : answers) {
        EXPECT_EQ(answer.cmd, 1);
        EXPECT_EQ(answer.type, 2);
        EXPECT_EQ(answer.crypto, 0xFD);
        EXPECT_EQ(answer.payload, "{}");
        EXPECT_EQ(answer.address, kDevice);
    }
}

TEST_F(AccountLanTest, AWifiAnswerRecordsTheCameraAndAdvancesTheStep) {
    struct Case {
        int stepBefore;
        bool taken;
    };
    // Steps 1 and 4 take the answer and both go on to 2. Steps 0, 2 and 3 keep their value, and
    // then there is no record, no reply and no camera address.
    for (const Case& c : {Case{1, true}, Case{4, true}, Case{2, false}, Case{3, false}, Case{0, false}}) {
        link.clear();
        // Made anew in each round, so a line logged for an earlier step cannot satisfy the check
        // below.
        tess::test::LogCapture log;
        AccountData& account = makeStore();
        account.setRecvUDPData(true);
        account.setSettingWifiStatus(c.stepBefore);
        account.recvUDPData(3, 2, 0xFD, R"({"status":1,"serial_number":"CAM-5","association":true})", kDevice);
        EXPECT_EQ(account.getNorvaleData().size(), c.taken ? 1u : 0u) << c.stepBefore;
        EXPECT_EQ(account.getSettingWifiStatus(), c.taken ? 2 : c.stepBefore);
        EXPECT_EQ(link.datagrams().size(), c.taken ? 3u : 0u);
        EXPECT_EQ(account.getCameraIP(), c.taken ? kDevice : "");
        if (c.taken) {
            // The answer carries no name to tell the kind from. The device is recorded as kind 1,
            // the same that norvale_camera-mode_3 gets from an announcement.
            EXPECT_EQ(account.getNorvaleHubData(kDevice).deviceKind, 1);
            EXPECT_TRUE(account.getNorvaleHubData(kDevice).association);
            EXPECT_TRUE(log.contains("setSettingWifiStatus(2);m_listNorvaleData.size 1"));
        }
    }
}

TEST_F(AccountLanTest, TheWifiDoneAnswerIsAcknowledgedWhateverTheStep) {
    for (int step : {0, 1, 2, 3}) {
        link.clear();
        AccountData& account = makeStore();
        account.setRecvUDPData(true);
        account.setSettingWifiStatus(step);
        account.recvUDPData(4, 2, 0xFD, R"({"status":1})", kDevice);
        EXPECT_EQ(link.datagrams().size(), 1u) << step;
        // Step 1 alone moves on, to 3. The other steps stay as they are, although the sender gets
        // its reply all the same.
        EXPECT_EQ(account.getSettingWifiStatus(), step == 1 ? 3 : step);
        // A status other than 1 gets no reply, so the count stays at 1.
        account.recvUDPData(4, 2, 0xFD, R"({"status":2})", kDevice);
        EXPECT_EQ(link.datagrams().size(), 1u);
    }
    AccountData& account = makeStore();
    // The step wraps at 256, as a byte does: 260 - 256 = 4.
    account.setSettingWifiStatus(260);
    EXPECT_EQ(account.getSettingWifiStatus(), 4);
}

TEST_F(AccountLanTest, ReportsMergeBySerialNumberOrElseByAddress) {
    AccountData& account = makeStore();
    announce(account, announcement("norvale_camera", "SN-1"), "10.0.0.1");
    // The serial number is the identity here, so a report from a second address changes the
    // existing record: its kind goes from 0 to 2 and no second entry appears.
    announce(account, announcement("norvale_camera-ring", "SN-1"), "10.0.0.2");
    std::vector<NorvaleHubData> devices = account.getNorvaleData();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].address, "10.0.0.1"); // the old address stays
    EXPECT_EQ(devices[0].deviceKind, 2);

    // Without a serial number the address is the identity, and the second report turns kind 0 into
    // kind 3 in the same record.
    announce(account, announcement("norvale_camera", ""), "10.0.0.3");
    announce(account, announcement("norvale_appletv", ""), "10.0.0.3");
    EXPECT_EQ(account.getNorvaleData().size(), 2u);
    EXPECT_EQ(account.getNorvaleHubData("10.0.0.3").deviceKind, 3);
    // A serial number never matches by address.
    announce(account, announcement("norvale_camera", "SN-9"), "10.0.0.3");
    EXPECT_EQ(account.getNorvaleData().size(), 3u);
    // An empty serial number finds the record that has none. A lookup that finds nothing returns a
    // record with an empty address and seen false, so callers can test the address.
    EXPECT_EQ(account.getNorvaleHubDataBySerialNumber("").address, "10.0.0.3");
    EXPECT_EQ(account.getNorvaleHubDataBySerialNumber("SN-7").address, "");
    EXPECT_TRUE(account.checkNorvaleRing("10.0.0.1"));
    EXPECT_FALSE(account.checkNorvaleRing("10.0.0.3"));
    EXPECT_TRUE(account.checkNorvaleHub("10.0.0.3"));
    EXPECT_FALSE(account.checkNorvaleHub("10.0.0.4"));
    EXPECT_EQ(account.getNorvaleHubData("10.0.0.4").address, "");
    EXPECT_FALSE(account.getNorvaleHubData("10.0.0.4").seen);
}

TEST_F(AccountLanTest, ADeviceThatLosesItsAssociationRaisesBothFlags) {
    AccountData& account = makeStore();
    announce(account, announcement("norvale_camera-mode_3", "SN-1", true));
    EXPECT_FALSE(account.checkNorvaleCamera()); // associated
    // The first report raised both flags. They are cleared so that the checks below show what the
    // later reports do.
    account.setCheckNewDevice(false);
    account.setUpdateDevice(false);
    announce(account, announcement("norvale_camera-mode_3", "SN-1", true));
    EXPECT_FALSE(account.getCheckNewDevice());
    announce(account, announcement("norvale_camera-mode_3", "SN-1", false));
    EXPECT_TRUE(account.getCheckNewDevice());
    EXPECT_TRUE(account.getUpdateDevice());
    // The camera counts for checkNorvaleCamera now that it has no association; the same call gave
    // false before.
    EXPECT_TRUE(account.checkNorvaleCamera());
    account.setCheckNewDevice(false);
    account.setUpdateDevice(false);
    // Gaining an association raises neither flag; losing one raises both.
    announce(account, announcement("norvale_camera-mode_3", "SN-1", true));
    EXPECT_FALSE(account.getCheckNewDevice());
    EXPECT_FALSE(account.getUpdateDevice());
}

TEST_F(AccountLanTest, ASilentDeviceIsUnseenAfterSevenSecondsAndGoneAfterTen) {
    AccountData& account = makeStore();
    announce(account, announcement("norvale_camera"));
    account.setCheckNewDevice(false);
    account.setUpdateDevice(false);
    // Ticks of 0.1 s: the pass runs once a second, at 1 s, 2 s, ... after the report.
    int unseenAt = 0;
    int goneAt = 0;
    // The limit of 150 ticks, 15 s, ends the loop even if the device is never removed.
    for (int tenth = 1; tenth <= 150 && goneAt == 0; ++tenth) {
        tick(1);
        const std::vector<NorvaleHubData> devices = account.getNorvaleData();
        if (unseenAt == 0 && !devices.empty() && !devices[0].seen) {
            unseenAt = tenth;
        }
        if (devices.empty()) {
            goneAt = tenth;
        }
    }
    // The age has to be greater than the limit. At the pass at 7 s it is exactly 7 s and the
    // device still counts as seen, so the change comes at 8 s, tick 80. In the same way 10 s is
    // not enough and the removal comes at 11 s, tick 110.
    EXPECT_EQ(unseenAt, 80); // the first pass more than 7 s after the report
    EXPECT_EQ(goneAt, 110);  // the first pass more than 10 s after it
    // A device that falls silent raises the update flag but not the one for new devices.
    EXPECT_TRUE(account.getUpdateDevice());
    EXPECT_FALSE(account.getCheckNewDevice());
}

TEST_F(AccountLanTest, AReportKeepsADeviceSeenAndAStampAheadOfTheClockAgesAtOnce) {
    AccountData& account = makeStore();
    // Twenty rounds of one second are twice the removal limit, so the device survives because each
    // report renews its stamp.
    for (int second = 0; second < 20; ++second) {
        announce(account, announcement("norvale_camera"));
        tick(10);
    }
    ASSERT_EQ(account.getNorvaleData().size(), 1u);
    EXPECT_TRUE(account.getNorvaleData()[0].seen);

    advanceSeconds(3600);
    announce(account, announcement("norvale_camera", "SN-2"));
    // SN-2's stamp now lies more than an hour ahead of the clock. It must not stay on the list
    // until the clock catches up: the first pass marks it unseen and the second removes it.
    setClock(kWednesdayNoon); // the clock set back an hour
    tick(10);
    EXPECT_FALSE(account.getNorvaleHubDataBySerialNumber("SN-2").seen);
    tick(10);
    EXPECT_EQ(account.getNorvaleHubDataBySerialNumber("SN-2").address, "");

    EXPECT_TRUE(account.getNorvaleData().empty()); // SN-1's stamp lies ahead now too

    NorvaleHubData never; // time 0, not seen
    account.pushNorvaleData(never);
    EXPECT_EQ(account.getNorvaleData().size(), 1u);
    // This record starts out unseen, so one pass removes it where SN-2 took two.
    tick(10);
    EXPECT_TRUE(account.getNorvaleData().empty());
}

TEST_F(AccountLanTest, TurningTheSwitchOffKeepsTheListAndSignOutEmptiesIt) {
    AccountData& account = makeStore();
    account.setRecvUDPData(true);
    announce(account, announcement("norvale_camera"));
    // Turning the switch on twice before turning it off must not disturb the list either.
    account.setRecvUDPData(true);
    account.setRecvUDPData(false);
    EXPECT_EQ(account.getNorvaleData().size(), 1u);
    account.setAddCameraStatus(2);
    account.setSettingWifiStatus(3);
    // Sign-out empties the device list but leaves the two set-up steps, so 2 and 3 are still there
    // afterwards.
    account.resetAccountData();
    EXPECT_TRUE(account.getNorvaleData().empty());
    EXPECT_EQ(account.getAddCameraStatus(), 2);
    EXPECT_EQ(account.getSettingWifiStatus(), 3);
}

TEST_F(AccountLanTest, TheReceiveThreadRunsBesideTheTickAndTheReaders) {
    AccountData& account = makeStore();
    account.setRecvUDPData(true);
    std::atomic<bool> stop{false};
    std::thread receiver([&] {
        for (int i = 0; i < 2000; ++i) {
            const std::string serial = "SN-" + std::to_string(i % 13);
            account.recvUDPData(2, 3, 0xFF, announcement("norvale_camera", serial), "10.0.1." + std::to_string(i % 7));
            // An accepted answer moves the step to 2, where the next one would be ignored. Setting
            // both steps back to 1 in each round keeps the accepting path busy for the whole run.
            account.setAddCameraStatus(1);
            account.recvUDPData(1, 2, 0xFD, R"({"status":1})", "10.0.0.9");
            account.setSettingWifiStatus(1);
            account.recvUDPData(3, 2, 0xFD, R"({"status":1,"serial_number":"W"})", "10.0.0.8");
        }
        stop = true;
    });
    while (!stop) {
        // Ten ticks are one second, enough for an ageing pass, so devices can be dropped here
        // while the receiver adds them.
        tick(10);
        (void)account.getNorvaleData();
        (void)account.checkNorvaleCamera();
        (void)account.getNorvaleHubDataBySerialNumber("SN-3");
        account.setUpdateDevice(false);
    }
    // The receiver uses this test's locals by reference, so it has to end before they do. After
    // the join no other thread writes to the list.
    receiver.join();
    // The serial numbers SN-0 to SN-12 and W make 14, and 15 leaves room for one record from
    // 10.0.0.9. It is an upper bound because the ticks may have aged some devices out.
    EXPECT_LE(account.getNorvaleData().size(), 15u);
}

} // namespace
