#include "app/cameramode/TalkBack.h"

namespace cameramode {

TalkBack readTalkBack(const std::string& payload, std::string* sound) {
    if (payload.empty() || static_cast<unsigned char>(payload[0]) != kTalkBackSoundMarker) {
        return TalkBack::End;
    }
    sound->assign(payload, 1, std::string::npos);
    return TalkBack::Sound;
}

} // namespace cameramode
