// The camera record's "parameters": a JSON object the server stores as text
// inside the record, written by the camera settings pages and the camera
// information editor, and read by the camera view and by this computer in
// camera mode. Its keys are spelled here once; the three areas read and write
// them through these accessors.
//
// Reads follow the store's JSON reading (AccountJson.h): a missing key, a
// null, or parameters that are not an object read as 0 or false, and a read
// never adds a member. Writes put the whole numbers 1 and 0 for switches, as
// the service's other clients do. Plain functions on a value the caller owns:
// any thread, no lock.
#pragma once

#include "app/account/AccountJson.h"

#include <cstdint>

namespace account::parameters {

// Switches, written 1 or 0.
inline constexpr const char* kLive = "is_live";
inline constexpr const char* kAudio = "has_audio";
inline constexpr const char* kMotionDetect = "motion_detect";
inline constexpr const char* kSoundDetect = "sound_detect";
// 0 auto, 1 manual; the camera's back lens only.
inline constexpr const char* kTorchMode = "torch_mode";
// A JSON boolean: the picture is turned upside down.
inline constexpr const char* kFlip = "IsOvertrunCamera";
inline constexpr const char* kUseBackCamera = "use_back_camera";
inline constexpr const char* kFlashLight = "flash_light";
inline constexpr const char* kMotionSensitivity = "motion_sensitivity";
inline constexpr const char* kSoundSensitivity = "sound_sensitivity";

[[nodiscard]] inline bool has(const MYJson::Value& parameters, const char* key) {
    return json::has(parameters, key);
}
[[nodiscard]] inline int32_t integer(const MYJson::Value& parameters, const char* key) {
    return json::integer(parameters, key);
}
[[nodiscard]] inline bool flag(const MYJson::Value& parameters, const char* key) {
    return json::flag(parameters, key);
}
inline void setSwitch(MYJson::Value& parameters, const char* key, bool on) { parameters[key] = on ? 1 : 0; }

// The camera streams: "is_live" is 1.
[[nodiscard]] inline bool isLive(const MYJson::Value& parameters) { return integer(parameters, kLive) == 1; }
[[nodiscard]] inline bool isFlipped(const MYJson::Value& parameters) { return flag(parameters, kFlip); }
inline void setFlipped(MYJson::Value& parameters, bool flipped) { parameters[kFlip] = flipped; }

} // namespace account::parameters
