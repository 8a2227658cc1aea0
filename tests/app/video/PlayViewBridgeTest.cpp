// The player module's bridge to its camera view: every call passes through
// to a view (the stream's calls to the view's feed), and without one gives
// its empty value.
#include "app/video/PlayViewBridge.h"

#include "app/video/LiveFeed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// A camera view that records what reaches it, and is its own feed.
class RecordingView : public video::PlayViewLink, public video::LiveFeed {
public:
    video::LiveFeed* getLiveFeed() override { return this; }
    t_VideoHeader getVideoHeader() override {
        t_VideoHeader header{};
        header.width = 721;
        header.height = 405;
        header.time_base = 1000;
        header.video_extra_size = 30;
        return header;
    }
    t_VideoPacket getVideoPacket() override {
        if (queued.empty()) {
            return t_VideoPacket();
        }
        t_VideoPacket packet;
        packet.type = kVideoPacketKeyFrame;
        packet.timestamp = 40;
        packet.data_size = static_cast<uint32_t>(queued.front().size());
        packet.data = static_cast<uint8_t*>(std::malloc(packet.data_size));
        std::memcpy(packet.data, queued.front().data(), packet.data_size);
        queued.erase(queued.begin());
        return packet;
    }
    bool getIsHaveSound() override { return sound; }
    bool getIsRealTime() override { return true; }
    void playFailed() override { ++failures; }
    uint8_t* getExtradata1() override { return videoSetUp; }
    uint8_t* getExtradata2() override { return nullptr; }
    void setRecorderInfo(AVCodecContext*, int videoStream, AVRational, AVCodecContext* audioCodec, int audioStream,
                         AVRational) override {
        calls.push_back("info " + std::to_string(videoStream) + " " + std::to_string(audioStream) +
                        (audioCodec ? " audio" : " no audio"));
    }
    void setRecorderInfo2(int videoStream, uint32_t videoCodecTag, int width, int height, AVRational videoTimeBase,
                          const std::string& videoExtradata, int audioStream, uint32_t, int channels, int sampleRate,
                          AVRational, const std::string& audioExtradata) override {
        calls.push_back("info2 " + std::to_string(videoStream) + " " + std::to_string(videoCodecTag) + " " +
                        std::to_string(width) + "x" + std::to_string(height) + " 1/" +
                        std::to_string(videoTimeBase.den) + " [" + videoExtradata + "] " +
                        std::to_string(audioStream) + " " + std::to_string(channels) + " " +
                        std::to_string(sampleRate) + " [" + audioExtradata + "]");
    }
    void addPacket(AVPacket* packet) override { calls.push_back("packet " + std::to_string(packet->size)); }
    void addPacket2(int streamIndex, int64_t timestamp, int flags, const std::string& payload) override {
        calls.push_back("packet2 " + std::to_string(streamIndex) + " " + std::to_string(timestamp) + " " +
                        std::to_string(flags) + " [" + payload + "]");
    }

    std::vector<std::string> queued;
    std::vector<std::string> calls;
    uint8_t videoSetUp[4] = {1, 2, 3, 4};
    bool sound = true;
    int failures = 0;
};

TEST(PlayViewBridge, WithoutAViewEveryCallGivesItsEmptyValue) {
    const t_VideoHeader header = getVideoHeader(nullptr);
    EXPECT_EQ(int(header.video_extra_size), 0);
    EXPECT_EQ(int(header.audio_extra_size), 0);
    EXPECT_EQ(int(header.width), 0) << "nothing but zeros";
    const t_VideoPacket packet = getVideoPacket(nullptr);
    EXPECT_EQ(packet.type, 0);
    EXPECT_EQ(packet.timestamp, 0u);
    EXPECT_EQ(packet.data_size, 0u);
    EXPECT_EQ(packet.data, nullptr);
    EXPECT_EQ(getIsHaveSound(nullptr), 0);
    EXPECT_EQ(getIsRealTime(nullptr), 0);
    EXPECT_EQ(getIsHWDecord(nullptr), 1);
    EXPECT_EQ(getExtradata1(nullptr), nullptr);
    EXPECT_EQ(getExtradata2(nullptr), nullptr);
    // None of these has anything to reach; they must simply return.
    playFailed(nullptr);
    setRecorderInfo(nullptr, nullptr, 0, AVRational{1, 1000}, nullptr, -1, AVRational{1, 1000});
    setRecorderInfo2(nullptr, 0, 0, 0, 0, AVRational{1, 1000}, nullptr, 0, 1, 0, 0, 0, AVRational{1, 1000}, nullptr, 0);
    addPacket(nullptr, nullptr);
    addPacket2(nullptr, 0, 0, 0, nullptr, 0);
    printfString("progress");
}

// A view without a feed has no stream: the stream's calls give their empty
// values, the view's own calls still reach it.
class FeedlessView : public RecordingView {
public:
    video::LiveFeed* getLiveFeed() override { return nullptr; }
};

TEST(PlayViewBridge, AViewWithoutAFeedGivesAnEmptyStream) {
    FeedlessView view;
    view.queued = {"never"};
    EXPECT_EQ(int(getVideoHeader(&view).width), 0);
    const t_VideoPacket packet = getVideoPacket(&view);
    EXPECT_EQ(packet.data_size, 0u);
    EXPECT_EQ(packet.data, nullptr);
    EXPECT_EQ(getExtradata1(&view), nullptr);
    EXPECT_EQ(getExtradata2(&view), nullptr);
    EXPECT_EQ(getIsHaveSound(&view), 1);
    playFailed(&view);
    EXPECT_EQ(view.failures, 1);
}

TEST(PlayViewBridge, AViewAnswersAndTakesEveryCall) {
    RecordingView view;
    EXPECT_EQ(int(getVideoHeader(&view).width), 721);
    EXPECT_EQ(int(getVideoHeader(&view).video_extra_size), 30);
    EXPECT_EQ(getIsHaveSound(&view), 1);
    view.sound = false;
    EXPECT_EQ(getIsHaveSound(&view), 0);
    EXPECT_EQ(getIsRealTime(&view), 1);
    EXPECT_EQ(getIsHWDecord(&view), 1);
    EXPECT_EQ(getExtradata1(&view), view.videoSetUp);
    EXPECT_EQ(getExtradata2(&view), nullptr);
    playFailed(&view);
    EXPECT_EQ(view.failures, 1);

    // Packets leave the view's list oldest first; an empty list gives zeros.
    view.queued = {"first", "second"};
    t_VideoPacket packet = getVideoPacket(&view);
    ASSERT_EQ(packet.data_size, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(packet.data), packet.data_size), "first");
    EXPECT_EQ(packet.type, kVideoPacketKeyFrame);
    std::free(packet.data);
    packet = getVideoPacket(&view);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(packet.data), packet.data_size), "second");
    std::free(packet.data);
    packet = getVideoPacket(&view);
    EXPECT_EQ(packet.data_size, 0u);
    EXPECT_EQ(packet.data, nullptr);
}

TEST(PlayViewBridge, RecordingTapsReachTheViewWithTheirBytes) {
    RecordingView view;
    const uint8_t videoSetUp[] = {'s', 'p', 's', 0, 'p'};
    const uint8_t audioSetUp[] = {0x12, 0x10};
    setRecorderInfo2(&view, 0, 0x31637661, 721, 405, AVRational{1, 1000}, videoSetUp, 5, 1, 0x6134706D, 2, 48000,
                     AVRational{1, 1000}, nullptr, 2);
    setRecorderInfo2(&view, 0, 0x31637661, 721, 405, AVRational{1, 1000}, videoSetUp, 5, 1, 0x6134706D, 2, 48000,
                     AVRational{1, 1000}, audioSetUp, 2);
    setRecorderInfo(&view, nullptr, 0, AVRational{1, 90000}, nullptr, -1, AVRational{1, 1});
    const uint8_t payload[] = {'a', 0, 'b'};
    addPacket2(&view, 1, 123456789012LL, 1, payload, 3);
    AVPacket* packet = av_packet_alloc();
    ASSERT_EQ(av_new_packet(packet, 7), 0);
    addPacket(&view, packet);
    av_packet_free(&packet);

    ASSERT_EQ(view.calls.size(), 5u);
    EXPECT_EQ(view.calls[0], "info2 0 828601953 721x405 1/1000 [sps\0p] 1 2 48000 []"s)
        << "a null audio block is an empty string, whatever its length says";
    EXPECT_EQ(view.calls[1], "info2 0 828601953 721x405 1/1000 [sps\0p] 1 2 48000 [\x12\x10]"s);
    EXPECT_EQ(view.calls[2], "info 0 -1 no audio");
    EXPECT_EQ(view.calls[3], "packet2 1 123456789012 1 [a\0b]"s);
    EXPECT_EQ(view.calls[4], "packet 7");
}

} // namespace
