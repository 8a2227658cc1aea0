// The fake back end's Z-Wave hub taking set-value (152) and save (153)
// requests over the real link, signed in with the checked-in Z-Wave
// script: a request to the server routed by "deviceId" and one to the
// controller's address id are both carried out (the reply, then the value
// push the data model stores), refusals answer status 0, and the device
// history (66) keeps to one Z-Wave device.
#include "app/common/QelUtils.h"
#include "tests/app/zwave/ZWaveHubFixture.h"

#include <gtest/gtest.h>

#include <json/json.h>
#include <sstream>

namespace zwavehubvalues {

constexpr uint32_t kHub = 3001;
// Used as a destination only. Replies from the server carry 0 as their source, as the first test
// checks.
constexpr uint32_t kServer = 0xFFFFFFFFu;

// Parse errors are dropped, so a text that does not parse is noticed only when the caller's checks
// on the fields fail.
Json::Value parsed(const std::string& text) {
    Json::Value value;
    std::istringstream in(text);
    Json::CharReaderBuilder builder;
    std::string errors;
    (void)Json::parseFromStream(builder, in, &value, &errors);
    return value;
}

class ZWaveHubValuesE2ETest : public zwavetest::ZWaveHubFixture {
protected:
    // Tests here read stored values from the model, so its devices and models have to be in before
    // a test body starts.
    void SetUp() override {
        ZWaveHubFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_TRUE(pumpUntil([&] { return model().hasDeviceList() && !model().modelList().empty(); }));
    }

    // Sends one request and waits for its reply; the reply's payload.
    Json::Value ask(uint8_t cmd, const std::string& payload, uint32_t destination) {
        // Counted before sending, since the recorder keeps earlier replies to the same command and
        // one of those could be taken for the new answer.
        const size_t before = replies(cmd).size();
        EXPECT_TRUE(link->sendFrame(cmd, FRAME_CMD_REQ, payload, kCryptoAES, destination));
        EXPECT_TRUE(pumpUntil([&] { return replies(cmd).size() > before; }));
        const auto all = replies(cmd);
        return all.size() > before ? parsed(all.back().getPayload()) : Json::Value();
    }
    // Builds a new list from all frames recorded so far, oldest first, so back() is the latest
    // reply.
    std::vector<EventCustonServerFrame> replies(uint8_t cmd) const {
        std::vector<EventCustonServerFrame> out;
        for (const auto& frame : recorder.frames) {
            if (frame.getCmd() == cmd && frame.getType() == FRAME_CMD_RES) {
                out.push_back(frame);
            }
        }
        return out;
    }
    // Counts pushes of every type, not just value pushes, so callers compare the number before and
    // after a step.
    size_t pushes() const {
        size_t count = 0;
        for (const auto& frame : recorder.frames) {
            count += frame.getCmd() == FRAME_CMD_ZWAVE_PUSH ? 1 : 0;
        }
        return count;
    }
};

// Device, instance, class and index repeat what the payload says, because the test needs them to
// look the value up in the model.
struct SetCase {
    const char* what;
    uint32_t destination;
    const char* payload;
    uint32_t device;
    int instance, classId, index;
    // A text value keeps its JSON quotes here, or it would not parse and would not match the
    // stored form.
    const char* value; // the stored value afterwards, as JSON text
};

TEST_F(ZWaveHubValuesE2ETest, ASetValueIsAnsweredThenPushedWhicheverWayItComes) {
    // Each nodeId has to be the device's own node, such as 2 for 7001 or 13 for 7012; the next
    // test shows that a wrong one is refused.
    const SetCase cases[] = {
        {"switch to the server, by deviceId", kServer,
         R"({"classId":37,"deviceId":7001,"index":0,"instance":1,"nodeId":2,"value":true})", 7001, 1, 37, 0, "true"},
        {"battery to the server", kServer,
         R"({"classId":128,"deviceId":7012,"index":0,"instance":1,"nodeId":13,"value":55})", 7012, 1, 128, 0, "55"},
        {"level to the hub", kHub, R"({"classId":38,"deviceId":7002,"index":0,"instance":1,"nodeId":3,"value":99})",
         7002, 1, 38, 0, "99"},
        {"lock to the hub", kHub, R"({"classId":98,"deviceId":7005,"index":0,"instance":1,"nodeId":6,"value":false})",
         7005, 1, 98, 0, "false"},
        {"thermostat mode, a text", kHub,
         R"({"classId":64,"deviceId":7006,"index":0,"instance":1,"nodeId":7,"value":"Cool"})", 7006, 1, 64, 0,
         "\"Cool\""},
        {"the garage door's switch value to the server", kServer,
         R"({"classId":37,"deviceId":7009,"index":0,"instance":1,"nodeId":10,"value":true})", 7009, 1, 37, 0, "true"},
        {"the garage door's barrier, a label of its list", kServer,
         R"({"classId":102,"deviceId":7009,"index":0,"instance":1,"nodeId":10,"value":"Opened"})", 7009, 1, 102, 0,
         "\"Opened\""},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the request, because the push may already arrive while ask() is still
        // pumping for the reply.
        const size_t pushesBefore = pushes();
        const Json::Value answer = ask(FRAME_CMD_ZWAVE_VALUE_SET, c.payload, c.destination);
        EXPECT_EQ(answer["status"].asInt(), 1);
        EXPECT_EQ(answer["deviceId"].asUInt(), c.device);
        EXPECT_EQ(replies(FRAME_CMD_ZWAVE_VALUE_SET).back().getSrc(), c.destination == kHub ? kHub : 0u)
            << "the hub answers what was sent to it, the server what was sent to the server";
        const Json::Value expected = parsed(c.value);
        // getFastString() ends its text with a newline, so a stored 55 is compared as "55" plus a
        // newline.
        const std::string stored = std::string(c.value) + "\n";
        // Both conditions are needed: the count shows that this case's push was recorded, and the
        // stored value shows that the model has taken it in.
        ASSERT_TRUE(pumpUntil([&] {
            return pushes() > pushesBefore &&
                   QelUtils::getFastString(ZWaveData::getValue(c.device, c.instance, c.classId, c.index)) == stored;
        }));
        // The push names the node as the hub does, from the device's hub.
        const Json::Value push = parsed(recorder.frames.back().getPayload());
        EXPECT_EQ(push["type"].asInt(), 2);
        EXPECT_EQ(push["addrId"].asUInt(), kHub);
        EXPECT_EQ(push["data"]["nodeId"], scriptDevice(c.device)["node_id"]);
        EXPECT_EQ(push["data"]["classId"].asInt(), c.classId);
        // Compared as JSON values, so the type counts too: 99 has to arrive as a number and "Cool"
        // as a string.
        EXPECT_EQ(push["data"]["value"], expected);
    }
    EXPECT_TRUE(scoped->screen.messages.empty());
}

TEST_F(ZWaveHubValuesE2ETest, WhatTheHubCannotCarryOutIsRefusedAndNothingIsPushed) {
    struct Refusal {
        const char* what;
        uint32_t destination;
        const char* payload;
    };
    // The cases cover both routes and fail for different reasons: a wrong node, a missing value,
    // an unknown device, a payload that is no object, a value the node lacks and a label outside
    // the list.
    const Refusal cases[] = {
        {"another node", kHub, R"({"classId":37,"deviceId":7001,"index":0,"instance":1,"nodeId":9,"value":true})"},
        {"no value", kHub, R"({"classId":37,"deviceId":7001,"index":0,"instance":1,"nodeId":2})"},
        {"no such device on this hub", kHub,
         R"({"classId":37,"deviceId":7999,"index":0,"instance":1,"nodeId":2,"value":true})"},
        {"not an object", kHub, "[1,2]"},
        {"a value the node does not have", kServer,
         R"({"classId":38,"deviceId":7009,"index":0,"instance":1,"nodeId":10,"value":50})"},
        {"a cooling set-point of a heating thermostat", kHub,
         R"({"classId":67,"deviceId":7006,"index":2,"instance":1,"nodeId":7,"value":1})"},
        {"a label the list does not offer", kServer,
         R"({"classId":102,"deviceId":7009,"index":0,"instance":1,"nodeId":10,"value":"Ajar"})"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t pushesBefore = pushes();
        const Json::Value answer = ask(FRAME_CMD_ZWAVE_VALUE_SET, c.payload, c.destination);
        EXPECT_EQ(answer["status"].asInt(), 0);
        // A null value would also read as status 0, so the message text is what proves that a real
        // refusal came back.
        EXPECT_FALSE(answer["message"].asString().empty());
        // The next answer proves the hub is done with this one.
        (void)ask(FRAME_CMD_ZWAVE_DEVICES, "{\"deviceId\":7001}", kServer);
        EXPECT_EQ(pushes(), pushesBefore);
    }
    // Two of the refused requests named 7001 and one of them asked for true, yet its switch is
    // still off.
    EXPECT_FALSE(ZWaveData::getValue(7001u, 1, 37, 0).asBool());

    // The script's refusal: every 152 answers 0 until it is lifted.
    application.refuseZWave(FRAME_CMD_ZWAVE_VALUE_SET, true);
    // The first test had this same request accepted, so here only the script's refusal can make it
    // fail. It is tried on both routes, then once more after the refusal is lifted.
    const char* on = R"({"classId":37,"deviceId":7001,"index":0,"instance":1,"nodeId":2,"value":true})";
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_VALUE_SET, on, kServer)["status"].asInt(), 0);
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_VALUE_SET, on, kHub)["status"].asInt(), 0);
    application.refuseZWave(FRAME_CMD_ZWAVE_VALUE_SET, false);
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_VALUE_SET, on, kHub)["status"].asInt(), 1);
    // The reply says the request was accepted, but the model changes only with the push that
    // follows, so this has to wait.
    ASSERT_TRUE(pumpUntil([&] { return ZWaveData::getValue(7001u, 1, 37, 0).asBool(); }));
}

TEST_F(ZWaveHubValuesE2ETest, ASavedDeviceKeepsItsNameAndConfigurationOnTheServer) {
    // The configuration travels as a string that itself holds JSON. It is compared character by
    // character, so the server must hand it back without reformatting it.
    const std::string config = R"({"icon":3,"models":[3,100],"sensor_type":2})";
    Json::Value request;
    request["deviceId"] = 7001;
    request["name"] = "Kitchen light";
    request["customConfig"] = config;
    Json::StreamWriterBuilder compact;
    compact["indentation"] = "";
    const Json::Value answer = ask(FRAME_CMD_ZWAVE_DEVICE_SAVE, Json::writeString(compact, request), kServer);
    EXPECT_EQ(answer["status"].asInt(), 1);
    EXPECT_EQ(answer["deviceId"].asUInt(), 7001u);
    EXPECT_EQ(answer["name"].asString(), "Kitchen light");
    EXPECT_EQ(answer["customConfig"].asString(), config);
    // The server keeps it: the device's record says so from now on.
    const Json::Value record = ask(FRAME_CMD_ZWAVE_DEVICES, "{\"deviceId\":7001}", kServer);
    ASSERT_EQ(record["deviceList"].size(), 1u);
    // The record is read with a different key than the save uses: custom_config here, customConfig
    // in the request and its reply.
    EXPECT_EQ(record["deviceList"][0]["name"].asString(), "Kitchen light");
    EXPECT_EQ(record["deviceList"][0]["custom_config"].asString(), config);

    // Two saves fail for different reasons: the first because the script refuses the command, the
    // second, with that lifted, because its configuration is not JSON. Both carry the name
    // "Refused", so the last check on the stored name covers them together.
    application.refuseZWave(FRAME_CMD_ZWAVE_DEVICE_SAVE, true);
    request["name"] = "Refused";
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_DEVICE_SAVE, Json::writeString(compact, request), kServer)["status"].asInt(), 0);
    request["customConfig"] = "not json";
    application.refuseZWave(FRAME_CMD_ZWAVE_DEVICE_SAVE, false);
    EXPECT_EQ(ask(FRAME_CMD_ZWAVE_DEVICE_SAVE, Json::writeString(compact, request), kServer)["status"].asInt(), 0);
    EXPECT_EQ(scriptDevice(7001)["name"].asString(), "Kitchen light");
}

TEST_F(ZWaveHubValuesE2ETest, ARemovedDeviceIsNoLongerFoundAndTheDayListKeepsToOneDevice) {
    ASSERT_TRUE(application.pushZWave(5, 7003));
    const Json::Value gone = ask(FRAME_CMD_ZWAVE_DEVICES, "{\"deviceId\":7003}", kServer);
    // Asking for a removed device is not an error: the status is 1 and the list is an empty array,
    // which is how a client learns that the device is gone.
    EXPECT_EQ(gone["status"].asInt(), 1);
    EXPECT_TRUE(gone["deviceList"].isArray());
    EXPECT_EQ(gone["deviceList"].size(), 0u);

    // Events of two devices and a camera on one day, and one the day after.
    fakeserver::Account current = application.currentAccount();
    const int64_t day = 1767225600; // 2026-01-01 00:00 UTC
    // The script's own events are cleared so that the id lists below can be matched exactly.
    current.events = Json::Value(Json::arrayValue);
    // Event 6 lies 86400 + 5 seconds after the start of the day, which is five seconds into
    // 2026-01-02. The others fall within the first five minutes of 2026-01-01.
    const struct {
        int id;
        int device; // 0: a camera's event
        int64_t time;
    } events[] = {{1, 7001, day + 60}, {2, 7002, day + 120}, {3, 0, day + 180},
                  {4, 7001, day + 240}, {5, 7001, day + 300}, {6, 7001, day + 86400 + 5}};
    for (const auto& e : events) {
        Json::Value event;
        event["id"] = e.id;
        event["unixTimeStamp"] = static_cast<Json::Int64>(e.time);
        event["name"] = "event " + std::to_string(e.id);
        event["type"] = e.device == 0 ? "motion" : "zwave";
        event["object_id"] = 2001;
        // A camera's event leaves the field out altogether instead of carrying a 0.
        if (e.device != 0) {
            event["zwave_device_id"] = e.device;
        }
        current.events.append(event);
    }
    // This replaces the whole account. The copy was taken after 7003 was removed and changes
    // nothing but the events, so the removal stands.
    application.setAccount(current);
    // Keeps the order of the answer, so the comparisons check the sequence as well as the content.
    auto ids = [](const Json::Value& answer) {
        std::vector<int> out;
        for (const Json::Value& event : answer["eventList"]) {
            out.push_back(event["id"].asInt());
        }
        return out;
    };
    // The device filter has to come before the limit. Device 7001 has events 1, 4 and 5 that day,
    // and a limit of 2 gives 1 and 4; cutting the day to two events first would leave 1 and 2, and
    // only 1 after filtering.
    const Json::Value first =
        ask(FRAME_CMD_EVENT_GET_LIST, R"({"date":"2026-01-01","dir":false,"limit":2,"zwaveDeviceId":7001})", kServer);
    EXPECT_EQ(first["date"].asString(), "2026-01-01");
    EXPECT_EQ(ids(first), (std::vector<int>{1, 4}));
    // Goes on from event 4, the last one of the page before. Only 5 is left: 4 itself is not
    // repeated, and 6 belongs to the next day although the limit of 60 has room for it.
    const Json::Value next = ask(
        FRAME_CMD_EVENT_GET_LIST,
        R"({"compare":true,"date":"2026-01-01","dir":false,"eventId":4,"limit":60,"zwaveDeviceId":7001})", kServer);
    EXPECT_EQ(ids(next), (std::vector<int>{5}));
    // The same device on the following day gives event 6 alone, so the date bounds the list from
    // below as well.
    EXPECT_EQ(ids(ask(FRAME_CMD_EVENT_GET_LIST, R"({"date":"2026-01-02","limit":60,"zwaveDeviceId":7001})", kServer)),
              (std::vector<int>{6}));
    EXPECT_EQ(ids(ask(FRAME_CMD_EVENT_GET_LIST, R"({"date":"2026-01-01","limit":60,"zwaveDeviceId":7002})", kServer)),
              (std::vector<int>{2}));
}

} // namespace zwavehubvalues
