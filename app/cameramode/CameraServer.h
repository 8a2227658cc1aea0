// The stream fan-out: the hand-over point between camera mode's encoders
// and everything that reads this computer's own stream. Encoded H.264 NAL
// units and AAC frames are appended, framed, to the record queue of each
// claimed consumer slot; a consumer claims a slot for a user id, reads the
// stream head, pulls records one at a time and ends its claim.
//
// Six slots, each a CameraClient with a byte ring buffer (slot 0 of
// 3,145,727 bytes, the others of 2,097,151):
//   0  created when camera mode starts; claimed by startRemote0GetData
//   1  the remote slot, created when camera mode starts; startRemoteGetData;
//      keeps its parameter sets from one claim to the next
//   2  created by the first startGetData that finds it empty
//   3-5 created per claim by startGetData, deleted when the claim ends
// A claim starts at the next key frame (audio before it is dropped); a
// record that does not fit is refused and the slot waits for the next key
// frame; a reader more than 1.5 s behind a key frame loses the queue.
//
// Records: a 9-byte PacketHeader (flags, time in ms, payload length; the
// machine's own byte order) and the payload: start code + NAL unit for a
// video frame; start code + SPS, start code + PPS, start code + IDR unit
// for a key frame; the AAC frame as fed for audio.
//
// Returns: claims give the user id (above 0) or -1; getData gives 1 (a
// record), 0 (none, or one too big for the reader's buffer, which empties
// the slot until the next key frame) or -1 (no client, or the claim is over).
//
// Threads: feeding on the encoders' threads, reading on each consumer's
// thread, the rest on any thread. Lock order: the server lock, then a
// slot's lock. Bit-rate calls to the camera controller are made with no
// lock held.
#pragma once

#include "app/cameramode/ringbuf.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#pragma pack(push, 1)
struct PacketHeader {
    uint8_t flags;      // kVideoFrame, kAudioFrame, kVideoKeyFrame
    uint32_t timestamp; // ms since the claim began
    uint32_t length;    // payload bytes
};
#pragma pack(pop)
static_assert(sizeof(PacketHeader) == 9, "the record header is packed");

class CameraClient {
public:
    static constexpr uint8_t kVideoFrame = 0;
    static constexpr uint8_t kAudioFrame = 1;
    static constexpr uint8_t kVideoKeyFrame = 2;
    static constexpr size_t kSlot0Capacity = 0x2FFFFF;
    static constexpr size_t kSlotCapacity = 0x1FFFFF;
    static constexpr size_t kKeyFrameReserve = 524288; // free bytes a key frame leaves
    static constexpr uint32_t kMaxKeyFrameDelayMs = 1500;
    static constexpr int kCongestedRecords = 5;
    static constexpr int64_t kCongestionWindowUs = 3000000;
    static constexpr int64_t kReductionLifetimeUs = 3600000000LL;
    static constexpr size_t kHeadFixedBytes = 589;
    static constexpr int kHeadTooLong = -2; // the head does not fit the caller's area

    CameraClient(int slot, bool remote);
    ~CameraClient();
    CameraClient(const CameraClient&) = delete;
    CameraClient& operator=(const CameraClient&) = delete;

    void resetBuf();
    bool videoFeed(const uint8_t* nal, size_t length);
    bool videoFeed2(const uint8_t* unit, size_t length);
    bool audioFeed(const uint8_t* frame, size_t length);
    // capacity: the bytes out can take; a head longer than that is not
    // written (kHeadTooLong).
    int getPacketHead(uint8_t* out, size_t capacity);
    int getVideoExtraData(uint8_t* out);
    static int getAudioExtraData(uint8_t* out);
    // The reading step; *bitrate is set to the rate to hand to the
    // controller (-1 none) after the lock is released.
    int getData(PacketHeader* header, uint8_t* out, size_t capacity, int userId, int* bitrate);
    void endGetData();
    void setCurUserId(int userId);
    int getCurUserId();
    bool isRemote() const { return _remote; }

private:
    void resetLocked();
    // Whether a record of payload bytes fits (a key frame of unitLength
    // also leaves kKeyFrameReserve); when not, logs it and waits for the
    // next key frame.
    bool hasRoomFor(size_t payload, size_t unitLength, bool key);
    bool append(uint8_t flags, const uint8_t* const parts[], const size_t lengths[], size_t count);
    void storeParameterSet(std::vector<uint8_t>* set, const uint8_t* bytes, size_t length);
    uint32_t nowSinceClaimMs() const;

    std::mutex _lock;
    ringbuf_t _ring;                 // guarded by _lock
    int _queuedVideo = 0;            // guarded by _lock
    bool _waitingForKeyFrame = true; // guarded by _lock
    uint32_t _lastFeedTime = 0;      // guarded by _lock
    std::vector<uint8_t> _sps;       // guarded by _lock
    std::vector<uint8_t> _pps;       // guarded by _lock
    bool _printedParameterSets = false; // guarded by _lock
    int64_t _congestionStart = 0;    // guarded by _lock
    int64_t _calmStart = 0;          // guarded by _lock
    int64_t _lastReduction = 0;      // guarded by _lock
    int64_t _claimStart = 0;         // guarded by _lock
    int64_t _windowBytes = 0;        // guarded by _lock
    int _userId = 0;                 // guarded by _lock
    const int _slot;
    const bool _remote;
};

class CameraServer {
public:
    static constexpr int kSlotCount = 6;
    using BitrateControl = void (*)(int);

    static CameraServer* getInstance(int localBitrate, int remoteBitrate,
                                     BitrateControl localBitrateControl,
                                     BitrateControl remoteBitrateControl);
    static void Destory();

    int motionBufferStart();
    int remoteServerConnect();
    int SDCardOrGoogleConnect();
    int localConnect(bool remote);
    void disconnect(int slot);
    int startRemote0GetData();
    void endRemote0GetData();
    int startRemoteGetData();
    // Slots 2-5: the first free one; with none free, slot 5 is taken over
    // (its reader's claim ends).
    int startGetData(int* slot);
    // Slots 2-5: the first free one, -1 when every one is held (nothing is
    // taken over): for readers that anyone on the network may start.
    int startFreeGetData(int* slot);
    void endGetData(int slot, int userId);
    void restartAll();
    // capacity: the bytes out can take; kHeadTooLong when the head does
    // not fit, -1 for an empty or unknown slot, 0 before the parameter sets.
    int getPacketHead(int slot, int userId, uint8_t* out, size_t capacity);
    int getVideoExtraData(int slot, int userId, uint8_t* out);
    // capacity: the bytes out can take.
    int getData(int slot, int userId, PacketHeader* header, uint8_t* out, size_t capacity);
    void videoFeed(const uint8_t* nal, unsigned long length, bool, bool);
    void videoFeed2(const uint8_t* unit, unsigned long length, bool, bool);
    void audioFeed(const uint8_t* frame, unsigned long length);

    static int localBitrate();
    static int remoteBitrate();
    static BitrateControl localBitrateControl();

private:
    CameraServer() = default;
    ~CameraServer();
    int claim(int slot);
    int claimFreeSlot(int* slot); // under _lock: -1 when slots 2-5 are all held

    std::mutex _lock;
    CameraClient* _clients[kSlotCount] = {}; // guarded by _lock (created and deleted under it)
    int _nextUserId = 1;                     // guarded by _lock
};
