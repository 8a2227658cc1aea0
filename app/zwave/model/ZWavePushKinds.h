// The kinds of the Z-Wave push (command 144, frame type 0): its JSON "type".
// The model, the inclusion and exclusion flows and the device settings
// screens tell the pushes apart by these.
#pragma once

namespace zwave {

constexpr int kPushDeviceListChanged = 1; // the account's device set changed: ask for the list
constexpr int kPushValueChanged = 2;      // a device's value, in "data"
constexpr int kPushProgress = 3;          // the controller's command and state numbers
constexpr int kPushNodeAdded = 4;         // a device is being bound: its ids and location
constexpr int kPushDeviceRemoved = 5;     // a node was removed
constexpr int kPushDeviceAdded = 6;       // a node was added: the inclusion is over
constexpr int kPushManufacturer = 7;      // the new device's maker and the suggested kinds

} // namespace zwave
