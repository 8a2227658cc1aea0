// Whether the account's camera list holds a camera edit: the check a page
// makes when the answer to its edit (34) was lost, the list (36) read back
// once signed in again. Pure; any thread.
#pragma once

#include "app/common/MYJson.h"

#include <string>

namespace account {

// True when `cameras` (the list's array of camera records) lists the camera
// the edit names ("cameraId") bearing every field of `sentEdit`, the edit's
// payload as it went: each member of its "parameters" (JSON text in both) is
// in the listed camera's parameters with the same value, and each other
// member the listed record carries has the value sent (a member the list
// does not carry, such as a password, is not counted against it). Numbers
// compare by value whatever their JSON kind. False for a camera not listed,
// or a listed record without parameters when the edit sent some.
//
// An edit without a camera id (0 or none) adds a camera: it is held by a
// listed camera bearing every field sent that `before` (the account's
// cameras when the edit went, as records) did not show so, under its id or
// at all, so a new camera given a deleted one's id counts.
[[nodiscard]] bool listHoldsCameraEdit(const MYJson::Value& cameras, const std::string& sentEdit,
                                       const MYJson::Value& before = MYJson::Value());

} // namespace account
