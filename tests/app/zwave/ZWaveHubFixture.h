// The Z-Wave model signed in through the real link and session manager
// against the fake back end's Z-Wave hub, loaded with the checked-in
// account script: a model of the test's own on the fixture's bus, whose
// sends through the session seam go out on the fixture's link (the seam
// still says whether they could).
//
//     class MyTest : public zwavetest::ZWaveHubFixture {};
//     signIn(); pumpUntil([&] { return model().getIsDevice(7001); });
//
// Main thread only.
#pragma once

#include "tests/app/net/SignInFixture.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/RecordingSession.h"

#include <fstream>
#include <json/json.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zwavetest {

// tests/support/fakeserver/accounts/zwave.json: one controller on "Hall
// hub" (addr_id 3001), devices 7001-7012, one per panel model.
inline std::string zwaveAccountScript() {
    std::ifstream in(tess::test::sourceRoot() + "/tests/support/fakeserver/accounts/zwave.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ZWaveHubFixture : public nettest::SignInFixture {
protected:
    void SetUp() override {
        SignInFixture::SetUp();
        ASSERT_TRUE(application.loadAccount(zwaveAccountScript()));
        session.onFrame([this](const tess::test::RecordingSession::Frame& frame) {
            (void)link->sendFrame(frame.cmd, frame.type, frame.payload, frame.crypto, frame.destination);
        });
        scoped = std::make_unique<ScopedModel>(&bus);
    }
    void TearDown() override {
        scoped.reset();
        SignInFixture::TearDown();
    }

    ZWaveData& model() { return scoped->model; }
    // A device record of the back end's installation, by id (null when none).
    Json::Value scriptDevice(uint32_t id) {
        const fakeserver::Account current = application.currentAccount();
        for (const Json::Value& device : current.zwave["devices"]) {
            if (device["id"].asUInt() == id) {
                return device;
            }
        }
        return Json::Value();
    }
    // The frames of one command and type received so far, oldest first.
    std::vector<EventCustonServerFrame> framesOf(uint8_t cmd, uint8_t type) const {
        std::vector<EventCustonServerFrame> out;
        for (const auto& frame : recorder.frames) {
            if (frame.getCmd() == cmd && frame.getType() == type) {
                out.push_back(frame);
            }
        }
        return out;
    }
    // Sends one request on the link and waits for its reply; the reply's
    // payload parsed (null when none came).
    Json::Value ask(uint8_t cmd, const std::string& payload, uint32_t destination) {
        const size_t before = framesOf(cmd, FRAME_CMD_RES).size();
        EXPECT_TRUE(link->sendFrame(cmd, FRAME_CMD_REQ, payload, kCryptoAES, destination));
        EXPECT_TRUE(pumpUntil([&] { return framesOf(cmd, FRAME_CMD_RES).size() > before; }));
        const auto all = framesOf(cmd, FRAME_CMD_RES);
        return all.size() > before ? parsedJson(all.back().getPayload()) : Json::Value();
    }
    static Json::Value parsedJson(const std::string& text) {
        Json::Value value;
        std::istringstream in(text);
        Json::CharReaderBuilder builder;
        std::string errors;
        (void)Json::parseFromStream(builder, in, &value, &errors);
        return value;
    }

    tess::test::RecordingSession session{&bus, &scheduler};
    std::unique_ptr<ScopedModel> scoped;
};

} // namespace zwavetest
