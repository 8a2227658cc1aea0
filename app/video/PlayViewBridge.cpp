/*
 * Passes the player's C calls on to a camera view, or to the live feed that view names, and
 * supplies an empty answer when either is absent. Stream data goes through feedOf, which asks the
 * view for its feed anew on each call; switches, failure reports and recording taps go straight to
 * the view. Raw pointer-and-length blocks become byte strings in bytesOf before the view receives
 * them.
 */
#include "app/video/PlayViewBridge.h"

#include "app/video/LiveFeed.h"

#include <cstring>

namespace {

// A byte string of a block that may be absent.
std::string bytesOf(const uint8_t* data, int length) {
    // A null pointer or a length of 0 or less gives an empty string; the test also keeps a
    // negative length from turning into a huge size_t in the cast below.
    if (data == nullptr || length <= 0) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
}

// Folds two cases, no view and a view without a stream, into one null, so callers need a single
// test.
video::LiveFeed* feedOf(video::PlayViewLink* view) { return view != nullptr ? view->getLiveFeed() : nullptr; }

} // namespace

extern "C" {

t_VideoHeader getVideoHeader(video::PlayViewLink* view) {
    if (video::LiveFeed* feed = feedOf(view)) {
        return feed->getVideoHeader();
    }
    // All zero, the two set-up data lengths with the rest: a caller that
    // reads another field reads 0, not what the stack held.
    t_VideoHeader header{};
    return header;
}

t_VideoPacket getVideoPacket(video::PlayViewLink* view) {
    video::LiveFeed* feed = feedOf(view);
    return feed != nullptr ? feed->getVideoPacket() : t_VideoPacket();
}

int getIsHaveSound(video::PlayViewLink* view) { return view != nullptr && view->getIsHaveSound() ? 1 : 0; }

int getIsHWDecord(video::PlayViewLink* /*view*/) { return 1; }

void playFailed(video::PlayViewLink* view) {
    if (view != nullptr) {
        view->playFailed();
    }
}

uint8_t* getExtradata1(video::PlayViewLink* view) {
    video::LiveFeed* feed = feedOf(view);
    // The pointer is passed through as the feed returns it; no copy is made here.
    return feed != nullptr ? feed->getExtradata1() : nullptr;
}

uint8_t* getExtradata2(video::PlayViewLink* view) {
    video::LiveFeed* feed = feedOf(view);
    return feed != nullptr ? feed->getExtradata2() : nullptr;
}

int getIsRealTime(video::PlayViewLink* view) { return view != nullptr && view->getIsRealTime() ? 1 : 0; }

void setRecorderInfo(video::PlayViewLink* view, AVCodecContext* videoCodec, int videoStream,
                     AVRational videoTimeBase, AVCodecContext* audioCodec, int audioStream,
                     AVRational audioTimeBase) {
    if (view != nullptr) {
        view->setRecorderInfo(videoCodec, videoStream, videoTimeBase, audioCodec, audioStream, audioTimeBase);
    }
}

void setRecorderInfo2(video::PlayViewLink* view, int videoStream, uint32_t videoCodecTag, int width, int height,
                      AVRational videoTimeBase, const uint8_t* videoExtradata, int videoExtradataLength,
                      int audioStream, uint32_t audioCodecTag, int channels, int sampleRate,
                      AVRational audioTimeBase, const uint8_t* audioExtradata, int audioExtradataLength) {
    if (view == nullptr) {
        return;
    }
    // Both blocks are copied into temporary strings that live only until this call returns, so the
    // view must copy what it wants to keep.
    view->setRecorderInfo2(videoStream, videoCodecTag, width, height, videoTimeBase,
                           bytesOf(videoExtradata, videoExtradataLength), audioStream, audioCodecTag, channels,
                           sampleRate, audioTimeBase, bytesOf(audioExtradata, audioExtradataLength));
}

void addPacket(video::PlayViewLink* view, AVPacket* packet) {
    if (view != nullptr) {
        view->addPacket(packet);
    }
}

void addPacket2(video::PlayViewLink* view, int streamIndex, int64_t timestamp, int flags, const uint8_t* payload,
                int size) {
    if (view != nullptr) {
        view->addPacket2(streamIndex, timestamp, flags, bytesOf(payload, size));
    }
}

void printfString(const char* /*text*/) {}

} // extern "C"
