// What the Z-Wave tests share: a model of the test's own, put in place of
// the process-wide one for the test's time, whose boxes and overlay
// removals are recorded instead of shown; device, controller and frame
// builders in the server's shapes.
//
//     zwavetest::ScopedModel scoped;               // ZWaveData::getInstance() is scoped.model
//     tess::test::RecordingSession session;        // what it sends
//     scoped.deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, signInReply);
//
// `deliver` plays the server's side onto the model's bus and drains it: on
// a bus of the model's own (the default) only the model hears the frame, on
// a shared bus (the process-wide one of the GL tests) every subscriber does,
// as from the link.
//
// Main thread only.
#pragma once

#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/model/ZWaveScreen.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/RunProgram.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zwavetest {

class RecordingScreen : public zwave::ZWaveScreen {
public:
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void hideLoading() override { ++hides; }
    void showLoading() override { ++shows; }
    // A box with a close action: the text, and the action kept for the test to run.
    void showMessage(const std::string& text, const std::function<void()>& onClose) override {
        messages.push_back(text);
        closes.push_back(onClose);
    }

    std::vector<std::string> messages;
    int hides = 0;
    int shows = 0;
    std::vector<std::function<void()>> closes;
};

// The texts of the model's boxes.
inline const std::string kCannotConnect = "Cannot connect to server. Please try again Later!";
inline const std::string kOffline = "Your Camera/Z-Wave controller may be offline!";

class ScopedModel {
public:
    // A model on the given bus (null: on a bus of its own, which only
    // deliver drains).
    explicit ScopedModel(qel::EventCustonListenerManager* bus = nullptr)
        : bus(bus != nullptr ? bus : &ownBus), model(this->bus), server(this->bus),
          saved(std::exchange(ZWaveData::m_instance, &model)) {
        model.setScreen(&screen);
    }
    ~ScopedModel() { ZWaveData::m_instance = saved; }
    ScopedModel(const ScopedModel&) = delete;
    ScopedModel& operator=(const ScopedModel&) = delete;

    // A frame from the server onto the model's bus, delivered now.
    void deliver(uint8_t cmd, uint8_t type, const std::string& payload) {
        server.push(cmd, payload, type, netlink::kServerAddress, 1);
        server.drain();
    }
    void deliver(uint8_t cmd, uint8_t type, const char* payload) { deliver(cmd, type, std::string(payload)); }
    void deliver(uint8_t cmd, uint8_t type, const MYJson::Value& payload) {
        deliver(cmd, type, QelUtils::getFastString(payload));
    }
    std::vector<uint32_t> deviceIds() const {
        std::vector<uint32_t> ids;
        for (const ZWaveData::t_ZWaveDevice& device : model.deviceList()) {
            ids.push_back(device.id);
        }
        return ids;
    }

private:
    qel::EventCustonListenerManager ownBus{nullptr}; // undrained but by deliver
    qel::EventCustonListenerManager* const bus;

public:
    RecordingScreen screen; // before the model, which points at it
    ZWaveData model;

private:
    // The server's side on the model's bus. Only its push and drain are
    // used: it leaves the seam at once, so what the model sends goes on to
    // the session the test installed (or the process-wide one).
    struct ServerSide {
        explicit ServerSide(qel::EventCustonListenerManager* bus) : before(netlink::registry().session), session(bus) {
            netlink::registry().session = before;
        }
        void push(uint8_t cmd, const std::string& payload, uint8_t type, uint32_t source, uint32_t sequence) {
            session.push(cmd, payload, type, source, sequence);
        }
        void drain() { session.drain(); }
        netlink::Session* const before;
        tess::test::RecordingSession session;
    } server;
    ZWaveData* const saved;
};

// A value node as the hub describes one.
inline MYJson::Value valueNode(int type, const MYJson::Value& value, const char* label = "Switch") {
    MYJson::Value node(MYJson::objectValue);
    node["type"] = type;
    node["value"] = value;
    node["label"] = label;
    return node;
}

// A device object as the server lists it: on hub 3001, home 0xC0FFEE, one
// on/off value at 1/37/0 unless other parameters are given.
inline MYJson::Value deviceObject(uint32_t id, uint32_t node, MYJson::Value parameters = MYJson::Value()) {
    if (parameters.isNull()) {
        parameters = MYJson::Value(MYJson::objectValue);
        parameters["classes"]["1"]["37"]["0"] = valueNode(0, false);
        parameters["manufacturerId"] = "010F";
        parameters["productType"] = "0x0602";
        parameters["productId"] = "1001";
    }
    MYJson::Value config(MYJson::objectValue);
    config["icon"] = 1;
    config["models"].append(1);
    config["sensor_type"] = 0;
    MYJson::Value device(MYJson::objectValue);
    device["id"] = id;
    device["account_id"] = 42;
    device["addr_id"] = 3001;
    device["hub_id"] = 601;
    device["controller_id"] = 9001;
    device["home_id"] = 0xC0FFEE;
    device["node_id"] = node;
    device["name"] = "Device " + std::to_string(id);
    device["custom_config"] = QelUtils::getFastString(config);
    device["parameters"] = QelUtils::getFastString(parameters);
    return device;
}

inline MYJson::Value controllerObject(uint32_t id, uint32_t addrId, uint32_t homeId, const char* hubName) {
    MYJson::Value controller(MYJson::objectValue);
    controller["id"] = id;
    controller["account_id"] = 42;
    controller["addr_id"] = addrId;
    controller["home_id"] = homeId;
    controller["hub_id"] = 601;
    controller["hub_name"] = hubName;
    controller["name"] = "Controller";
    controller["parameters"] = "{\"version\":\"4.05\"}";
    return controller;
}

// The compact, key-sorted JSON text python3 writes for the object, with a
// line feed: what every JSON payload of the model must be.
inline std::string pythonCompact(const std::string& pythonLiteral) {
    return tess::test::runPython("import json, sys; print(json.dumps(" + pythonLiteral +
                                 ", separators=(',', ':'), sort_keys=True))")
        .output;
}

} // namespace zwavetest
