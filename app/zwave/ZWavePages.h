// The Z-Wave pages one Z-Wave page goes back to: the scene and trigger
// editors to their lists, the delay settings to the security screen, the
// device history and the settings forms to the device's screen, the
// configuration editor to the settings form, inclusion and exclusion to
// the controller's settings, and those to the controller list. Each maker
// is defined in the source of the page it makes, so a page names the page
// it returns to without including it; the way forward (a list to its
// editor, the device screen to its history) includes the page it opens.
//
// Each gives a new autoreleased page for LoadMiddlePart, or null when the
// page could not be made. Main thread only.
#pragma once

#include "engine/math/Geometry.h"

#include <cstdint>

namespace tess {
class Node;
}

namespace zwave::pages {

// The part name the device's screen is loaded under from its tile, its
// history and the new-device form.
inline constexpr const char* kDeviceFromTilePart = "ZWaveDevice";

// SceneListLayout in its editing mode.
tess::Node* sceneEditingList(const tess::Size& size);
// TriggerListLayout.
tess::Node* triggerList(const tess::Size& size);
// SecurityLayer.
tess::Node* security(const tess::Size& size);
// ZWaveDeviceView of that device.
tess::Node* deviceView(const tess::Size& size, uint32_t deviceId);
// ZWaveDeviceSettings of that device, resuming its unsaved edits.
tess::Node* deviceSettingsResuming(const tess::Size& size, uint32_t deviceId);
// ZWaveControllerSettings of the controller at that hub address and home id.
tess::Node* controllerSettings(const tess::Size& size, uint32_t addrId, uint32_t homeId);
// ZWaveControllerList.
tess::Node* controllerList(const tess::Size& size);

} // namespace zwave::pages
