// The steps both device settings forms take on the server's answers: the
// saved device applied to the model, the failed-node dialogue with the hub
// (progress pushes of commands 6 and 5, the removal request 155), the push
// of a removed device, and the log of a configuration value report. The
// forms differ in when they hide the busy overlay and which boxes follow;
// each form's frame handler calls these in its own order.
//
// Main thread only; the model's device list is changed in place.
#pragma once

#include "app/common/MYJson.h"
#include "app/net/Reply.h"
#include "app/zwave/model/ZWaveData.h"

namespace zwave::settings {

// Reply 153 of status 1: every device of the reply's "deviceId" takes its
// "name" and the "icon" and "models" of its "customConfig" (JSON text).
void applySavedDevice(const MYJson::Value& reply);

// Push 144 kind 3 (controller command progress) for the form's device.
// On the device's hub: command 6 without error says the node works (box
// 522, the overlay hidden first when `hideOverlayWhenWorking`) or has
// failed: true, and the form sends the removal (155); command 5 without
// error may say the removal failed (box 429). Every kind-3 push then logs
// its three numbers.
[[nodiscard]] bool followProgress(const MYJson::Value& push, const ZWaveData::t_ZWaveDevice& device,
                                  bool hideOverlayWhenWorking);

// The answer to a failed-node test (154) or removal (155): "status" 1 is
// only logged; another shows the "Cannot connect" box.
void reportNodeRequest(const netlink::Reply& reply);

// Push 144 kind 5: the first device of that id leaves the model, and the
// removal box (the push's "name" in brackets) is shown; its close opens
// the home page.
void removePushedDevice(const MYJson::Value& push);
// The removal box of a device of that name, an open pick list of its form
// taken away first; its close opens the home page.
void showDeviceRemoved(const std::string& name);

// Push 144 kind 2: the "param:" and "value:" log lines.
void logValueReport(const MYJson::Value& push);

} // namespace zwave::settings
