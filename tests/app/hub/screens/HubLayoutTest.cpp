// The hub screen's rules without a window: which status word a row shows,
// and which cameras of a camera list this computer serves.
#include "app/hub/screens/HubLayout.h"
#include "app/i18n/Texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds tables of inputs to hub::hubRowStatusText and hub::servedCameras and compares what they
// return with expected text constants and camera ids. A table row carries a description that is
// printed if its check fails, and because the loops use EXPECT, the rows after a failure still
// run. The tests share no state, so their order does not matter.
struct StatusCase {
    const char* what;
    hub::HubRowFacts facts;
    int expected;
};

// Five bools in a row convert silently if swapped, so keep the order: alarm, own, motionKnown,
// motion, recording.
hub::HubRowFacts facts(bool alarm, bool own, bool motionKnown, bool motion, bool recording, int mode, int type) {
    hub::HubRowFacts made;
    made.inAlarm = alarm;
    made.ownCamera = own;
    made.motionKnown = motionKnown;
    made.motion = motion;
    made.recording = recording;
    made.mode = mode;
    made.accountType = type;
    return made;
}

TEST(HubRowStatus, TheFirstRuleThatHoldsDecides) {
    // "Sound" needs an alarm with own and motionKnown true and motion false; changing one of those
    // three gives "Motion". Without alarm or recording, the offline label needs both mode 3 and
    // type 1: mode 2, or type 2 or 0, falls through to "Idle".
    const std::vector<StatusCase> cases = {
        {"an alarm on another camera", facts(true, false, true, false, true, 3, 1), kTextMotion},
        {"an own-camera alarm without detected motion", facts(true, true, true, false, false, 3, 1), kTextSound},
        {"an own-camera alarm with detected motion", facts(true, true, true, true, false, 3, 1), kTextMotion},
        {"an own-camera alarm with no detector", facts(true, true, false, false, false, 3, 1), kTextMotion},
        {"an alarm outranks recording", facts(true, false, false, false, true, 2, 2), kTextMotion},
        {"recording", facts(false, false, false, false, true, 3, 1), kTextRec},
        {"a type-1 camera in hub mode", facts(false, false, false, false, false, 3, 1), kTextOfflineLabel},
        {"the own camera in hub mode", facts(false, true, true, false, false, 3, 1), kTextOfflineLabel},
        {"a type-1 camera in camera mode", facts(false, false, false, false, false, 2, 1), kTextIdle},
        {"a LAN camera in hub mode", facts(false, false, false, false, false, 3, 2), kTextIdle},
        {"a camera the account no longer has", facts(false, false, false, false, false, 3, 0), kTextIdle},
    };
    for (const StatusCase& given : cases) {
        EXPECT_EQ(hub::hubRowStatusText(given.facts), given.expected) << given.what;
    }
}

struct ListCase {
    const char* what;
    std::string payload;
    std::vector<int> ids;
};

TEST(HubServedCameras, KeepsTypeOneAndTwoOfThisAddressInOrder) {
    // Against address 3001, id 6 drops out by its addr_id, 7 and 8 by their types, and the bare
    // string because it is no object. That leaves 5 then 1, the payload's order and not a sorted
    // one.
    const std::string list = R"({"status":1,"list":[)"
                             R"({"id":5,"type":2,"addr_id":3001,"name":"Garage","ip_address":"192.168.1.5"},)"
                             R"({"id":6,"type":2,"addr_id":4001,"name":"Other hub's","ip_address":"192.168.1.6"},)"
                             R"({"id":7,"type":3,"addr_id":3001,"name":"Type three"},)"
                             R"({"id":1,"type":1,"addr_id":3001,"name":"This computer"},)"
                             R"({"id":8,"type":0,"addr_id":3001,"name":"Own address"},)"
                             R"("not an object"]})";
    // Payloads without a usable list must give an empty result, not an exception.
    const std::vector<ListCase> cases = {
        {"a mixed list", list, {5, 1}},
        {"no list", R"({"status":1})", {}},
        {"a list that is no array", R"({"status":1,"list":{"id":5}})", {}},
        {"unreadable text", "not json", {}},
        {"an empty list", R"({"status":1,"list":[]})", {}},
    };
    for (const ListCase& given : cases) {
        std::vector<int> ids;
        for (const MobileCameraData2& camera : hub::servedCameras(given.payload, 3001)) {
            ids.push_back(camera.id);
        }
        // Comparing whole vectors checks order and count too, so {1, 5} would fail the first case.
        EXPECT_EQ(ids, given.ids) << given.what;
    }
}

TEST(HubServedCameras, CopiesTheRowFields) {
    // This payload has no "status", so the list must be read without one.
    const std::vector<MobileCameraData2> served = hub::servedCameras(
        R"({"list":[{"id":5,"type":2,"addr_id":3001,"name":"Garage","ip_address":"192.168.1.5","password":"x"}]})",
        3001);
    // ASSERT ends the test here on a wrong count, before served[0] could index an empty vector.
    ASSERT_EQ(served.size(), 1u);
    EXPECT_EQ(served[0].id, 5);
    EXPECT_EQ(served[0].addr_id, 3001);
    EXPECT_EQ(served[0].type, 2);
    EXPECT_EQ(served[0].name, "Garage");
    EXPECT_EQ(served[0].ip_address, "192.168.1.5");
}

} // namespace
