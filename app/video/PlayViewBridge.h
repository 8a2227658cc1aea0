// The player module's way to the camera view it plays for.
//
// The module is plain functions over plain records and holds its camera
// view only as an opaque pointer. The camera view implements PlayViewLink;
// the bridge functions below take a PlayViewLink pointer that may be null,
// and then do nothing or give the empty value of their row, so the module
// can run without any view. Only getIsHWDecord is on the live road; the
// others serve the standalone player's stream thread.
//
// The stream itself (header, extradata, packets) is not the view's: it is
// the view's live feed (LiveFeed.h), which the live and timelapse players
// are given and read directly. The standalone player holds only the view,
// so its header, extradata and packet bridges read the feed the view names
// (getLiveFeed).
//
// Threads: the bridge functions run on a player's stream thread; the feed
// and the view's methods take their own locks.
#pragma once

#include "app/video/StreamRecords.h"

#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/rational.h>
}

namespace video {

class LiveFeed;

// What the player module asks of a camera view.
class PlayViewLink {
public:
    virtual ~PlayViewLink() = default;
    // The feed of the view's stream (not owned; it lives as long as the
    // view); null: the view has no stream, the bridges give empty values.
    virtual LiveFeed* getLiveFeed() { return nullptr; }
    // The view's sound switch.
    virtual bool getIsHaveSound() = 0;
    // Whether the view shows live video rather than history.
    virtual bool getIsRealTime() = 0;
    // Reports a failed playback to the view.
    virtual void playFailed() = 0;
    // The recording taps: the stream's parameters, then its packets.
    virtual void setRecorderInfo(AVCodecContext* videoCodec, int videoStream, AVRational videoTimeBase,
                                 AVCodecContext* audioCodec, int audioStream, AVRational audioTimeBase) = 0;
    virtual void setRecorderInfo2(int videoStream, uint32_t videoCodecTag, int width, int height,
                                  AVRational videoTimeBase, const std::string& videoExtradata, int audioStream,
                                  uint32_t audioCodecTag, int channels, int sampleRate, AVRational audioTimeBase,
                                  const std::string& audioExtradata) = 0;
    virtual void addPacket(AVPacket* packet) = 0;
    virtual void addPacket2(int streamIndex, int64_t timestamp, int flags, const std::string& payload) = 0;
};

} // namespace video

// Called by name, as C functions; their records are C++ structs with member
// defaults, so clang's warning about C-incompatible return types is off here.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" {

// A copy of the view's stream header (its feed's); without a view or feed a
// header whose two set-up data lengths are 0 and nothing else filled in.
t_VideoHeader getVideoHeader(video::PlayViewLink* view);
// The oldest packet of the view's feed (the caller frees its data); all
// zero without a view or feed, or when the feed has none.
t_VideoPacket getVideoPacket(video::PlayViewLink* view);
// 1 when the view wants sound; 0 without a view.
int getIsHaveSound(video::PlayViewLink* view);
// Always 1: the view is not asked.
int getIsHWDecord(video::PlayViewLink* view);
void playFailed(video::PlayViewLink* view);
// The extradata of the view's feed; null without a view or feed.
uint8_t* getExtradata1(video::PlayViewLink* view);
uint8_t* getExtradata2(video::PlayViewLink* view);
// 1 when the view shows live video; 0 without a view.
int getIsRealTime(video::PlayViewLink* view);
void setRecorderInfo(video::PlayViewLink* view, AVCodecContext* videoCodec, int videoStream,
                     AVRational videoTimeBase, AVCodecContext* audioCodec, int audioStream,
                     AVRational audioTimeBase);
// The set-up data blocks become byte strings (the audio one empty when its
// pointer is null).
void setRecorderInfo2(video::PlayViewLink* view, int videoStream, uint32_t videoCodecTag, int width, int height,
                      AVRational videoTimeBase, const uint8_t* videoExtradata, int videoExtradataLength,
                      int audioStream, uint32_t audioCodecTag, int channels, int sampleRate,
                      AVRational audioTimeBase, const uint8_t* audioExtradata, int audioExtradataLength);
void addPacket(video::PlayViewLink* view, AVPacket* packet);
// The payload is copied into a byte string for the view.
void addPacket2(video::PlayViewLink* view, int streamIndex, int64_t timestamp, int flags, const uint8_t* payload,
                int size);
// The standalone player's progress texts: a diagnostic hook that does nothing.
void printfString(const char* text);

} // extern "C"
#ifdef __clang__
#pragma clang diagnostic pop
#endif
