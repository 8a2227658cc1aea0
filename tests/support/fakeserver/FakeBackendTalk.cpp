// The fake back end's copy of the talk-back sound that reaches a camera.
#include "tests/support/fakeserver/FakeBackend.h"

#include <fstream>

namespace fakeserver {

void FakeBackend::setTalkSoundFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    talkSoundPath = path;
}

void FakeBackend::keepTalkSound(const std::string& sound) {
    constexpr char kPacketMarker = 1;
    if (talkSoundPath.empty() || sound.size() < 2 || sound[0] != kPacketMarker) {
        return;
    }
    std::ofstream out(talkSoundPath, std::ios::binary | std::ios::app);
    out.write(sound.data() + 1, static_cast<std::streamsize>(sound.size() - 1));
}

} // namespace fakeserver
