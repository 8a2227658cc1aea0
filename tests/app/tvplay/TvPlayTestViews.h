// A camera view for the standalone player's tests: present (so the player
// counts as attached) and asking for nothing; tests override what they
// watch.
#pragma once

#include "app/video/PlayViewBridge.h"

#include <string>

namespace tvplaytest {

class IdleView : public video::PlayViewLink {
public:
    bool getIsHaveSound() override { return false; }
    bool getIsRealTime() override { return false; }
    void playFailed() override {}
    void setRecorderInfo(AVCodecContext*, int, AVRational, AVCodecContext*, int, AVRational) override {}
    void setRecorderInfo2(int, uint32_t, int, int, AVRational, const std::string&, int, uint32_t, int, int, AVRational,
                          const std::string&) override {}
    void addPacket(AVPacket*) override {}
    void addPacket2(int, int64_t, int, const std::string&) override {}
};

}  // namespace tvplaytest
