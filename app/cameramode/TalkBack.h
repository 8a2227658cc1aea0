// The payload of a talk-back frame (command 80) that reaches camera mode:
// the marker 1 followed by one AAC packet is sound for the speaker; any
// other marker, or an empty payload, ends the talking. A pure function: any
// thread, no allocation beyond the sound it hands back.
#pragma once

#include <string>

namespace cameramode {

enum class TalkBack { Sound, End };

constexpr unsigned char kTalkBackSoundMarker = 1;

// Sound: *sound becomes the packet after the marker (possibly empty).
[[nodiscard]] TalkBack readTalkBack(const std::string& payload, std::string* sound);

} // namespace cameramode
