// The talk-back payload rule: marker 1 and a packet is sound, anything else
// ends the talking.
#include "app/cameramode/TalkBack.h"

#include <gtest/gtest.h>

namespace {

TEST(TalkBackTest, OnlyTheSoundMarkerCarriesAPacket) {
    struct Case {
        std::string payload;
        cameramode::TalkBack expected;
        std::string sound;
    };
    const Case cases[] = {
        {std::string("\x01\xFF\xF1\x50", 4), cameramode::TalkBack::Sound, std::string("\xFF\xF1\x50", 3)},
        {std::string("\x01", 1), cameramode::TalkBack::Sound, ""},
        {std::string("\x02", 1), cameramode::TalkBack::End, ""},
        {std::string("\x00\x01", 2), cameramode::TalkBack::End, ""},
        {"", cameramode::TalkBack::End, ""},
        {std::string("\xFF\x01", 2), cameramode::TalkBack::End, ""},
    };
    for (const Case& c : cases) {
        std::string sound = "untouched";
        EXPECT_EQ(cameramode::readTalkBack(c.payload, &sound), c.expected) << c.payload.size();
        if (c.expected == cameramode::TalkBack::Sound) {
            EXPECT_EQ(sound, c.sound);
        } else {
            EXPECT_EQ(sound, "untouched");
        }
    }
}

} // namespace
