// The security state without a screen: the status names of every pair,
// what a repeated pair does, the alarm overlay raised once or deferred
// while no mode is chosen and withdrawn on leaving the alarm, the frames it
// takes (and ignores while inactive), the net errors, the arm and disarm
// requests with the PIN of the secret store.
#include "app/account/AccountData.h"
#include "app/account/AccountSecrets.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/shell/ShellRegistry.h"
#include "app/zwave/ZWaveArea.h"
#include "app/zwave/security/SecurityData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScopedRegistration.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace securitydatatest {

using tess::test::RecordingSession;

// The state with its page refreshes and boxes recorded.
class RecordedSecurityData : public SecurityData {
public:
    void refreshPage(const std::string& partType) override { refreshed.push_back(partType); }
    void showBox(const std::string& message, const std::function<void(tess::Ref*)>& closed) override {
        boxes.push_back(message);
        lastClosed = closed;
    }
    std::vector<std::string> refreshed;
    std::vector<std::string> boxes;
    std::function<void(tess::Ref*)> lastClosed;
};

// Whether a logged line holds the text.
bool logHas(const tess::test::LogCapture& log, const std::string& text) {
    for (const std::string& line : log.lines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

const std::vector<std::string> kThreePages = {"SecurityDisarmedLayer", "SecurityLayer", "Main"};

class SecurityDataTest : public ::testing::Test {
protected:
    SecurityDataTest() {
        EXPECT_TRUE(state.init());
        account->setCurMode(1);
        account->setIsAlarm(false);
        shell::registry().showAlarm = [this] { ++shown; };
        shell::registry().hideAlarm = [this] { ++hidden; };
        account::secrets::write(SecurityData::kPinSecret, "");
        state.setActive(true);
        session.clear(); // what the store's start-up sent
    }
    ~SecurityDataTest() override {
        account->setCurMode(0);
        account->setIsAlarm(false);
        account::secrets::write(SecurityData::kPinSecret, "");
    }
    // A frame from the server, as the bus hands it over.
    void deliver(uint8_t cmd, const std::string& payload, uint8_t type = FRAME_CMD_RES) {
        session.push(cmd, payload, type, netlink::kServerAddress, 1);
        session.drain();
    }
    void push(int level, int status) {
        deliver(FRAME_CMD_SECURITY_STATUS_BROADCAST,
                "{\"arm_level\":" + std::to_string(level) + ",\"arm_status\":" + std::to_string(status) + "}",
                FRAME_CMD_REQ);
    }

    tess::test::ScopedRegistration<shell::ShellRegistry> savedShell{shell::registry()};
    qel::EventCustonListenerManager bus{nullptr};
    RecordingSession session{&bus};
    AccountData* account = AccountData::getInstance();
    RecordedSecurityData state;
    int shown = 0;
    int hidden = 0;
};

TEST(SecurityDataNames, EveryPairOfTheTableAndNoneOutsideIt) {
    struct Case {
        int level, status;
        const char* name;
    } cases[] = {
        {1, 0, "disarmed"},       {2, 0, "armed_stay"},       {3, 0, "armed_away"},
        {2, 1, "exit_delay_stay"}, {3, 1, "exit_delay_away"}, {1, 2, "entry_delay"},
        {3, 2, "entry_delay"},    {0, 2, "entry_delay"},      {2, 9, "alarm"},
        {-1, 9, "alarm"},         {1, 1, ""},                 {0, 0, ""},
        {4, 0, ""},               {3, 3, ""},                 {-1, -1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecurityData::statusName(c.level, c.status), c.name) << c.level << "," << c.status;
    }
}

TEST_F(SecurityDataTest, StartsEmptyAndTheRegisteredMakerMakesOne) {
    SecurityData fresh;
    EXPECT_EQ(fresh.getArmLevel(), -1);
    EXPECT_EQ(fresh.getArmStatus(), -1);
    EXPECT_EQ(fresh.getAlermStatus(), "");
    EXPECT_FALSE(fresh.getActive());
    EXPECT_FALSE(fresh.getIsAlarm());
    EXPECT_FALSE(fresh.getShowWarning());

    tess::test::ScopedRegistration<account::AccountRegistry> savedAccount(account::registry());
    zwave::registerZWaveArea();
    std::unique_ptr<account::SecurityDataLink> made = account::makeSecurityData();
    ASSERT_NE(dynamic_cast<SecurityData*>(made.get()), nullptr);
}

TEST_F(SecurityDataTest, APairIsNamedLoggedAndRefreshesThreePagesOnlyWhenItChanges) {
    tess::test::LogCapture log;
    push(2, 0);
    EXPECT_EQ(state.getAlermStatus(), "armed_stay");
    EXPECT_EQ(state.refreshed, kThreePages);
    EXPECT_TRUE(log.contains("SecurityData: status armed_stay (arm level 2, arm status 0)"));
    push(2, 0);
    EXPECT_EQ(state.refreshed.size(), 3u) << "the same pair again changes nothing";

    // A status of the panel at a level the table does not name: stored,
    // the name kept, the pages refreshed.
    push(1, 1);
    EXPECT_EQ(state.getArmLevel(), 1);
    EXPECT_EQ(state.getArmStatus(), 1);
    EXPECT_EQ(state.getAlermStatus(), "armed_stay");
    EXPECT_EQ(state.refreshed.size(), 6u);

    // A status the panel does not have: ignored, the pages not refreshed.
    push(1, 5);
    EXPECT_EQ(state.getArmStatus(), 1);
    EXPECT_EQ(state.refreshed.size(), 6u);
}

TEST_F(SecurityDataTest, AnAlarmRaisesTheOverlayOnceAndLeavingItWithdrawsIt) {
    push(2, 9);
    EXPECT_EQ(state.getAlermStatus(), "alarm");
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(account->getIsAlarm());
    push(3, 9);
    EXPECT_EQ(shown, 1) << "an overlay is up already";
    push(1, 0);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(account->getIsAlarm());
    EXPECT_EQ(state.getAlermStatus(), "disarmed");
    push(1, 2);
    EXPECT_EQ(hidden, 1) << "nothing to withdraw";
}

TEST_F(SecurityDataTest, AnAlarmWithoutAModeWaitsAndTheNextChangeDropsIt) {
    account->setCurMode(0);
    push(2, 9);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(state.getIsAlarm());
    EXPECT_FALSE(account->getIsAlarm());
    push(2, 0);
    EXPECT_FALSE(state.getIsAlarm());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(hidden, 0);
}

TEST_F(SecurityDataTest, WithoutAnOverlayRegisteredAnAlarmStillFlagsTheAccount) {
    shell::registry().showAlarm = nullptr;
    shell::registry().hideAlarm = nullptr;
    push(3, 9);
    EXPECT_TRUE(account->getIsAlarm());
    push(3, 0);
    EXPECT_FALSE(account->getIsAlarm());
    EXPECT_EQ(state.getAlermStatus(), "armed_away");
}

TEST_F(SecurityDataTest, StatusRepliesApplyTheirPairAndAnEmptyOneReadsZero) {
    struct Case {
        const char* payload;
        int level, status; // what the state holds afterwards (it held (2, 9))
        const char* log;
    } cases[] = {
        {R"({"status":1,"security_status":"{\"arm_level\":3,\"arm_status\":1}"})", 3, 1, nullptr},
        {R"({"status":1,"security_status":"{\"arm_level\":3.7,\"arm_status\":true}"})", 2, 9,
         "security_status parse error!!!!"},
        {R"({"status":0,"security_status":"{\"arm_level\":1,\"arm_status\":0}"})", 2, 9, nullptr},
        // No report reads (0, 0): applied, the overlay withdrawn.
        {R"({"status":1,"security_status":""})", 0, 0, nullptr},
        {R"({"status":1})", 0, 0, nullptr},
        {R"({"status":1,"security_status":"{\"arm_level\":"})", 0, 0, nullptr},
        {R"({"status":1,"security_status":"{\"arm_level\":1}"})", 1, 0, nullptr},
        {R"({"status":1,"security_status":{"arm_level":1,"arm_status":0}})", 2, 9, "security_status parse error!!!!"},
        {R"({"status":1,"security_status":"{\"arm_level\":\"1\",\"arm_status\":0}"})", 2, 9,
         "security_status parse error!!!!"},
        {"not json", 2, 9, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        state.clearData();
        state.setActive(true);
        account->setIsAlarm(false);
        push(2, 9);
        session.reply(FRAME_CMD_SECURITY_GET_STATUS, c.payload);
        tess::test::LogCapture log;
        state.loadStatus();
        ASSERT_TRUE(state.isRequestPending());
        session.drain();
        EXPECT_EQ(state.getArmLevel(), c.level);
        EXPECT_EQ(state.getArmStatus(), c.status);
        EXPECT_FALSE(state.isRequestPending()) << "any reply ends the request";
        EXPECT_EQ(account->getIsAlarm(), c.status == 9) << "only an applied pair takes the overlay down";
        if (c.log != nullptr) {
            EXPECT_TRUE(logHas(log, c.log)) << c.log;
        }
    }
}

TEST_F(SecurityDataTest, AMalformedPushIsLoggedAndDropped) {
    push(1, 0);
    tess::test::LogCapture log;
    deliver(FRAME_CMD_SECURITY_STATUS_BROADCAST, R"({"arm_level":[3],"arm_status":0})", FRAME_CMD_REQ);
    EXPECT_TRUE(logHas(log, "security_status parse error!!!!"));
    EXPECT_EQ(state.getAlermStatus(), "disarmed");
    deliver(FRAME_CMD_SECURITY_STATUS_BROADCAST, "[1,2]", FRAME_CMD_REQ);
    EXPECT_EQ(state.getArmLevel(), 1);
}

TEST_F(SecurityDataTest, WhileInactiveNothingIsAskedAndEveryFrameIsIgnored) {
    state.setActive(false);
    state.loadStatus();
    EXPECT_EQ(session.size(), 0u);
    EXPECT_FALSE(state.isRequestPending());
    push(3, 0);
    deliver(FRAME_CMD_NET_ERROR, R"({"code":1})", FRAME_CMD_REQ);
    EXPECT_EQ(state.getArmLevel(), -1);
    EXPECT_EQ(session.reconnects(), 0);

    state.setActive(true);
    state.loadStatus();
    ASSERT_EQ(session.count(FRAME_CMD_SECURITY_GET_STATUS), 1u);
    const RecordingSession::Frame asked = session.last();
    EXPECT_EQ(asked.payload, "{}");
    EXPECT_EQ(asked.road, RecordingSession::Road::Sent);
    EXPECT_EQ(asked.type, FRAME_CMD_REQ);
    EXPECT_EQ(asked.crypto, kCryptoAES);
    EXPECT_EQ(asked.destination, netlink::kServerAddress);
}

TEST_F(SecurityDataTest, NetErrorsByCode) {
    int loginScenes = 0;
    shell::registry().loginScene = [&loginScenes]() -> tess::Scene* {
        ++loginScenes;
        return nullptr;
    };
    for (int code : {4, 5, 6, 7}) {
        state.boxes.clear();
        deliver(FRAME_CMD_NET_ERROR, "{\"code\":" + std::to_string(code) + "}", FRAME_CMD_REQ);
        ASSERT_EQ(state.boxes, std::vector<std::string>{"Login error, please login again!"}) << code;
        EXPECT_EQ(loginScenes, 0) << "the sign-in waits for the box";
    }
    state.lastClosed(nullptr);
    EXPECT_EQ(loginScenes, 1);
    state.setActive(true); // the sign-out reset leaves it inactive

    tess::test::LogCapture log;
    deliver(FRAME_CMD_NET_ERROR, R"({"code":2})", FRAME_CMD_REQ);
    EXPECT_EQ(session.reconnects(), 1);
    EXPECT_TRUE(log.contains("SecurityData: FRAME_CMD_NET_ERROR 2"));
    deliver(FRAME_CMD_NET_ERROR, R"({"code":3})", FRAME_CMD_REQ);
    EXPECT_EQ(loginScenes, 2) << "no saved sign-in: the re-login is the sign-in scene";
    state.boxes.clear();
    for (const char* other : {R"({"code":0})", R"({"code":8})", "{}", "junk"}) {
        deliver(FRAME_CMD_NET_ERROR, other, FRAME_CMD_REQ);
    }
    EXPECT_TRUE(state.boxes.empty());
    EXPECT_EQ(session.reconnects(), 1);
    EXPECT_EQ(loginScenes, 2);
}

TEST_F(SecurityDataTest, ModeNamesSendTheirCommandWithThePinOfTheSecretStore) {
    struct Case {
        const char* mode;
        uint8_t cmd;
    } cases[] = {{"disarm", FRAME_CMD_SECURITY_DISARM},
                 {"arm_stay", FRAME_CMD_SECURITY_STAY},
                 {"arm_away", FRAME_CMD_SECURITY_AWAY}};
    for (const Case& c : cases) {
        session.clear();
        state.sendFrameByMappings(c.mode);
        ASSERT_EQ(session.size(), 1u) << c.mode;
        EXPECT_EQ(session.last().cmd, c.cmd);
        EXPECT_EQ(session.last().payload, "{\"pin\":\"3916\"}\n");
        EXPECT_EQ(session.last().crypto, kCryptoAES);
        EXPECT_EQ(session.last().destination, netlink::kServerAddress);
    }
    EXPECT_FALSE(state.isRequestPending());

    ASSERT_TRUE(SecurityData::setDefaultPin("0427"));
    session.clear();
    state.sendFrameByMappings("disarm");
    EXPECT_EQ(session.last().payload, "{\"pin\":\"0427\"}\n");
    EXPECT_EQ(account::secrets::read(SecurityData::kPinSecret), "0427");
}

TEST_F(SecurityDataTest, OtherModeNamesSendNothing) {
    for (const char* mode : {"DISARM", "arm stay", "", "arm_away ", "Arm_Away", "armaway"}) {
        state.sendFrameByMappings(mode);
    }
    EXPECT_EQ(session.size(), 0u);
    EXPECT_TRUE(state.boxes.empty());
}

TEST_F(SecurityDataTest, ARefusedRequestSaysTheServerCannotBeReached) {
    session.setLinked(false);
    state.sendFrameByMappings("arm_away");
    EXPECT_EQ(state.boxes, std::vector<std::string>{"Cannot connect to server. Please try again Later!"});
    state.sendFrameByMappings("nonsense");
    EXPECT_EQ(state.boxes.size(), 1u);
}

TEST_F(SecurityDataTest, AnArmOrDisarmTheServerRefusesShowsWhy) {
    struct Case {
        uint8_t cmd;
        uint8_t type;
        const char* payload;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {FRAME_CMD_SECURITY_DISARM, FRAME_CMD_RES, R"({"message":"Wrong PIN","status":0})", {"Wrong PIN"}},
        {FRAME_CMD_SECURITY_AWAY, FRAME_CMD_RES, R"({"message":"Wrong PIN","status":0})", {"Wrong PIN"}},
        {FRAME_CMD_SECURITY_STAY, FRAME_CMD_RES, R"({"status":2})", {"Error"}},
        {FRAME_CMD_SECURITY_STAY, FRAME_CMD_RES, "not json", {"Error"}},
        {FRAME_CMD_SECURITY_DISARM, FRAME_CMD_RES, R"({"status":1})", {}},
        {FRAME_CMD_SECURITY_DISARM, FRAME_CMD_REQ, R"({"status":0,"message":"Wrong PIN"})", {}},
    };
    // Inactive as in camera and hub mode, whose alarm overlay disarms too.
    for (const bool active : {true, false}) {
        state.setActive(active);
        for (const Case& c : cases) {
            state.boxes.clear();
            deliver(c.cmd, c.payload, c.type);
            EXPECT_EQ(state.boxes, c.boxes) << int(c.cmd) << " " << c.payload << (active ? "" : " inactive");
            EXPECT_EQ(state.getAlermStatus(), "") << "a refusal changes no state";
        }
    }
}

// What a report of the panel does, the same by each of its three roads:
// the status push (48), the status reply (49) and the sign-in reply's
// "panel". A pair whose status is one of the panel's (0, 1, 2, 9) is applied
// whatever its level: an alarm raises the overlay, any other takes it down,
// the name by the table (a pair outside it keeps the name it had). A pair
// of another status is ignored. A report whose members are no numbers, or
// numbers beyond an int, is dropped; a real is read as its whole part; a
// missing member, and a report that is no JSON at all, read 0.
enum class Read { Applied, Ignored, Dropped };
enum class Road { Push, Reply, SignIn };

struct ReportCase {
    const char* report; // the push's payload, the reply's "security_status" and the sign-in's "panel" "status"
    Read read;
    int level = 0, status = 0; // as applied
    // The sign-in reply reads its members as the account store reads the
    // rest of the reply (true 1, false, null, a text or a container 0):
    // where that applies a report the push and the reply drop, as applied.
    bool appliedOnSignIn = false;
    int signInLevel = 0, signInStatus = 0;
};

ReportCase readOnSignInAs(ReportCase c, int level, int status) {
    c.appliedOnSignIn = true;
    c.signInLevel = level;
    c.signInStatus = status;
    return c;
}

void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.report; }

// The account store's side of the security state: the one under test.
class ForwardedSecurity : public account::SecurityDataLink {
public:
    explicit ForwardedSecurity(SecurityData* state) : state(state) {}
    void updateSecurityStatus(int armLevel, int armStatus) override {
        state->updateSecurityStatus(armLevel, armStatus);
    }

private:
    SecurityData* state;
};

class NoLink : public account::AccountLink {
public:
    void process(float) override {}
    void setP2PType(uint8_t) override {}
    void stopP2P() override {}
};

class SecurityReportTest : public SecurityDataTest, public ::testing::WithParamInterface<ReportCase> {
protected:
    SecurityReportTest() {
        account::registry().securityData = [this] { return std::make_unique<ForwardedSecurity>(&state); };
        signedIn.init(nullptr);
    }
    // The state at (level, status), the overlay up for an alarm.
    void startAt(int level, int status) {
        state.clearData();
        state.setActive(true);
        account->setIsAlarm(false);
        push(level, status);
        ASSERT_EQ(account->getIsAlarm(), status == 9);
        shown = 0;
        hidden = 0;
        state.refreshed.clear();
    }
    void report(Road road, const std::string& text) {
        switch (road) {
        case Road::Push:
            deliver(FRAME_CMD_SECURITY_STATUS_BROADCAST, text, FRAME_CMD_REQ);
            break;
        case Road::Reply: {
            MYJson::Value reply;
            reply["status"] = 1;
            reply["security_status"] = text;
            session.reply(FRAME_CMD_SECURITY_GET_STATUS, QelUtils::getFastString(reply));
            state.loadStatus();
            session.drain();
            EXPECT_FALSE(state.isRequestPending());
            break;
        }
        case Road::SignIn: {
            MYJson::Value reply;
            reply["status"] = 1;
            reply["mode"] = 1;
            reply["panel"]["status"] = text;
            signedIn.saveLoginInfo(QelUtils::getFastString(reply));
            break;
        }
        }
    }

    tess::test::ScopedRegistration<account::AccountRegistry> savedAccount{account::registry()};
    NoLink noLink;
    AccountData signedIn{&noLink};
};

TEST_P(SecurityReportTest, APanelStatusIsAppliedWhateverItsLevelAndNoOtherReportIs) {
    const ReportCase& given = GetParam();
    // From a sounding alarm and from a quiet panel.
    const struct {
        int level, status;
        const char* name;
    } starts[] = {{2, 9, "alarm"}, {1, 0, "disarmed"}};
    for (const auto& start : starts) {
        for (const Road road : {Road::Push, Road::Reply, Road::SignIn}) {
            const char* roads[] = {"push", "reply", "sign-in"};
            SCOPED_TRACE(std::string(roads[static_cast<int>(road)]) + " from " + std::to_string(start.level) + "," +
                         std::to_string(start.status));
            ReportCase c = given;
            if (road == Road::SignIn && given.appliedOnSignIn) {
                c.read = Read::Applied;
                c.level = given.signInLevel;
                c.status = given.signInStatus;
            }
            const bool applied = c.read == Read::Applied;
            startAt(start.level, start.status);
            tess::test::LogCapture log;
            report(road, c.report);
            EXPECT_EQ(state.getArmLevel(), applied ? c.level : start.level);
            EXPECT_EQ(state.getArmStatus(), applied ? c.status : start.status);
            const bool alarm = applied ? c.status == 9 : start.status == 9;
            EXPECT_EQ(account->getIsAlarm(), alarm);
            EXPECT_EQ(shown, alarm && start.status != 9 ? 1 : 0);
            EXPECT_EQ(hidden, !alarm && start.status == 9 ? 1 : 0);
            const std::string named = applied ? SecurityData::statusName(c.level, c.status) : "";
            EXPECT_EQ(state.getAlermStatus(), named.empty() ? start.name : named);
            const bool changed = applied && (c.level != start.level || c.status != start.status);
            EXPECT_EQ(state.refreshed.size(), changed ? 3u : 0u) << "the same pair again changes nothing";
            const char* dropped =
                road == Road::SignIn ? "panel status parse error!!!!" : "security_status parse error!!!!";
            EXPECT_EQ(logHas(log, dropped), c.read == Read::Dropped) << dropped;
            EXPECT_EQ(logHas(log, "is no state of the panel, ignored"), c.read == Read::Ignored);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, SecurityReportTest,
    ::testing::Values(
        // The table of names, row by row.
        ReportCase{R"({"arm_level":1,"arm_status":0})", Read::Applied, 1, 0},
        ReportCase{R"({"arm_level":2,"arm_status":0})", Read::Applied, 2, 0},
        ReportCase{R"({"arm_level":3,"arm_status":0})", Read::Applied, 3, 0},
        ReportCase{R"({"arm_level":2,"arm_status":1})", Read::Applied, 2, 1},
        ReportCase{R"({"arm_level":3,"arm_status":1})", Read::Applied, 3, 1},
        ReportCase{R"({"arm_level":1,"arm_status":2})", Read::Applied, 1, 2},
        ReportCase{R"({"arm_level":3,"arm_status":2})", Read::Applied, 3, 2},
        ReportCase{R"({"arm_level":2,"arm_status":9})", Read::Applied, 2, 9},
        // The panel's statuses at levels the table does not name: applied,
        // the name kept.
        ReportCase{R"({"arm_level":1,"arm_status":1})", Read::Applied, 1, 1},
        ReportCase{R"({"arm_level":0,"arm_status":0})", Read::Applied, 0, 0},
        ReportCase{R"({"arm_level":4,"arm_status":0})", Read::Applied, 4, 0},
        ReportCase{R"({"arm_level":-1,"arm_status":0})", Read::Applied, -1, 0},
        ReportCase{R"({"arm_level":4,"arm_status":1})", Read::Applied, 4, 1},
        ReportCase{R"({"arm_level":9,"arm_status":0})", Read::Applied, 9, 0},
        ReportCase{R"({"arm_level":9,"arm_status":1})", Read::Applied, 9, 1},
        ReportCase{R"({"arm_level":9,"arm_status":9})", Read::Applied, 9, 9},
        ReportCase{R"({"arm_level":2147483647,"arm_status":0})", Read::Applied, 2147483647, 0},
        ReportCase{R"({"arm_level":-2147483648,"arm_status":1})", Read::Applied, std::numeric_limits<int>::min(), 1},
        // An alarm and an entry delay whatever the level.
        ReportCase{R"({"arm_level":0,"arm_status":9})", Read::Applied, 0, 9},
        ReportCase{R"({"arm_level":4,"arm_status":9})", Read::Applied, 4, 9},
        ReportCase{R"({"arm_level":-1,"arm_status":9})", Read::Applied, -1, 9},
        ReportCase{R"({"arm_level":99,"arm_status":9})", Read::Applied, 99, 9},
        ReportCase{R"({"arm_level":0,"arm_status":2})", Read::Applied, 0, 2},
        ReportCase{R"({"arm_level":7,"arm_status":2})", Read::Applied, 7, 2},
        // A missing member reads 0, and so does a report that is no JSON.
        ReportCase{R"({"arm_status":9})", Read::Applied, 0, 9},
        ReportCase{R"({"arm_status":1})", Read::Applied, 0, 1},
        ReportCase{R"({"arm_level":3})", Read::Applied, 3, 0},
        ReportCase{R"({"arm_level":1})", Read::Applied, 1, 0},
        ReportCase{R"({})", Read::Applied, 0, 0},
        ReportCase{"", Read::Applied, 0, 0},
        ReportCase{"not json", Read::Applied, 0, 0},
        // A real is read as its whole part.
        ReportCase{R"({"arm_level":1.5,"arm_status":0})", Read::Applied, 1, 0},
        ReportCase{R"({"arm_level":2,"arm_status":9.0})", Read::Applied, 2, 9},
        ReportCase{R"({"arm_level":2.9999999999,"arm_status":9.0000001})", Read::Applied, 2, 9},
        ReportCase{R"({"arm_level":1e0,"arm_status":0})", Read::Applied, 1, 0},
        ReportCase{R"({"arm_level":3,"arm_status":1.99})", Read::Applied, 3, 1},
        ReportCase{R"({"arm_level":-0.5,"arm_status":0.5})", Read::Applied, 0, 0},
        ReportCase{R"({"arm_level":2147483647.5,"arm_status":0})", Read::Applied, 2147483647, 0},
        // Statuses the panel does not have: ignored, whatever the level.
        ReportCase{R"({"arm_level":1,"arm_status":3})", Read::Ignored},
        ReportCase{R"({"arm_level":2,"arm_status":4})", Read::Ignored},
        ReportCase{R"({"arm_level":3,"arm_status":5})", Read::Ignored},
        ReportCase{R"({"arm_level":1,"arm_status":6})", Read::Ignored},
        ReportCase{R"({"arm_level":1,"arm_status":7})", Read::Ignored},
        ReportCase{R"({"arm_level":2,"arm_status":8})", Read::Ignored},
        ReportCase{R"({"arm_level":2,"arm_status":10})", Read::Ignored},
        ReportCase{R"({"arm_level":99,"arm_status":99})", Read::Ignored},
        ReportCase{R"({"arm_level":1,"arm_status":-1})", Read::Ignored},
        ReportCase{R"({"arm_level":-1,"arm_status":-1})", Read::Ignored},
        ReportCase{R"({"arm_level":1,"arm_status":2147483647})", Read::Ignored},
        ReportCase{R"({"arm_level":1,"arm_status":3.5})", Read::Ignored},
        // Members that are no numbers, or numbers beyond an int: dropped
        // (but on the sign-in road, where a member that is no number reads
        // as the store reads it).
        readOnSignInAs(ReportCase{R"({"arm_level":true,"arm_status":false})", Read::Dropped}, 1, 0),
        readOnSignInAs(ReportCase{R"({"arm_level":1,"arm_status":false})", Read::Dropped}, 1, 0),
        readOnSignInAs(ReportCase{R"({"arm_level":true,"arm_status":9})", Read::Dropped}, 1, 9),
        readOnSignInAs(ReportCase{R"({"arm_level":"1","arm_status":0})", Read::Dropped}, 0, 0),
        readOnSignInAs(ReportCase{R"({"arm_level":2,"arm_status":"9"})", Read::Dropped}, 2, 0),
        readOnSignInAs(ReportCase{R"({"arm_level":null,"arm_status":9})", Read::Dropped}, 0, 9),
        readOnSignInAs(ReportCase{R"({"arm_level":1,"arm_status":null})", Read::Dropped}, 1, 0),
        readOnSignInAs(ReportCase{R"({"arm_level":[1],"arm_status":0})", Read::Dropped}, 0, 0),
        readOnSignInAs(ReportCase{R"({"arm_level":1,"arm_status":[]})", Read::Dropped}, 1, 0),
        readOnSignInAs(ReportCase{R"({"arm_level":3,"arm_status":{}})", Read::Dropped}, 3, 0),
        readOnSignInAs(ReportCase{R"({"arm_level":{"n":1},"arm_status":0})", Read::Dropped}, 0, 0),
        ReportCase{R"({"arm_level":2147483648,"arm_status":0})", Read::Dropped},
        ReportCase{R"({"arm_level":-2147483649,"arm_status":0})", Read::Dropped},
        ReportCase{R"({"arm_level":4294967297,"arm_status":0})", Read::Dropped},
        ReportCase{R"({"arm_level":1,"arm_status":4294967305})", Read::Dropped},
        ReportCase{R"({"arm_level":2147483648.0,"arm_status":0})", Read::Dropped},
        ReportCase{R"({"arm_level":1,"arm_status":-2147483649.5})", Read::Dropped},
        ReportCase{R"({"arm_level":1,"arm_status":1e300})", Read::Dropped},
        // A report that is no object: dropped.
        ReportCase{R"([1,0])", Read::Dropped},
        ReportCase{R"(5)", Read::Dropped},
        ReportCase{R"("disarmed")", Read::Dropped},
        ReportCase{R"(true)", Read::Dropped}));

TEST_F(SecurityDataTest, ItHearsItsCommandsFromTheBusUntilItGoes) {
    const size_t before = bus.subscriberCount();
    {
        RecordedSecurityData other;
        ASSERT_TRUE(other.init());
        ASSERT_TRUE(other.init()) << "once";
        EXPECT_EQ(bus.subscriberCount(), before + 6) << "0, 48, 49 and the three arm answers";
        other.setActive(true);
        push(3, 0);
        EXPECT_EQ(other.getAlermStatus(), "armed_away");
        EXPECT_EQ(state.getAlermStatus(), "armed_away") << "each state hears the push";
        deliver(FRAME_CMD_SECURITY_AWAY, R"({"status":0,"message":"Wrong PIN"})", FRAME_CMD_REQ);
        EXPECT_TRUE(other.boxes.empty()) << "a request of that command is no answer";
    }
    EXPECT_EQ(bus.subscriberCount(), before);
    push(1, 0); // the gone state's tokens ended with it
    EXPECT_EQ(state.getAlermStatus(), "disarmed");
}

TEST_F(SecurityDataTest, OnlyFourDigitsAreTakenAsThePin) {
    for (const char* bad : {"", "123", "12345", "12a4", " 123", "١٢٣٤"}) {
        EXPECT_FALSE(SecurityData::setDefaultPin(bad)) << bad;
    }
    EXPECT_EQ(SecurityData::defaultPin(), "3916");
    account::secrets::write(SecurityData::kPinSecret, "12x4"); // damaged entry
    EXPECT_EQ(SecurityData::defaultPin(), "3916");
}

TEST_F(SecurityDataTest, SignOutForgetsThePairButNotThePendingAlarm) {
    account->setCurMode(0);
    state.setShowWarning(true);
    push(2, 9);
    ASSERT_TRUE(state.getIsAlarm());
    state.refreshed.clear();
    state.clearData();
    EXPECT_EQ(state.getArmLevel(), -1);
    EXPECT_EQ(state.getAlermStatus(), "");
    EXPECT_FALSE(state.getActive());
    EXPECT_FALSE(state.getShowWarning());
    EXPECT_TRUE(state.getIsAlarm());
    state.updateSecurityStatus(2, 9); // the same pair as before the sign-out applies again
    EXPECT_EQ(state.refreshed, kThreePages);
}

TEST_F(SecurityDataTest, TheCountdownAsksWhenNoRequestIsPending) {
    state.update(0.1f);
    EXPECT_EQ(session.count(FRAME_CMD_SECURITY_GET_STATUS), 1u);
    state.update(0.1f);
    EXPECT_EQ(session.count(FRAME_CMD_SECURITY_GET_STATUS), 1u) << "one is pending";
}

TEST_F(SecurityDataTest, ThePinIsNeverLogged) {
    ASSERT_TRUE(SecurityData::setDefaultPin("8642"));
    tess::test::LogCapture log;
    state.sendFrameByMappings("arm_stay");
    EXPECT_FALSE(logHas(log, "8642"));
}

} // namespace securitydatatest
