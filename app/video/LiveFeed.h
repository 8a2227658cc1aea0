// video::LiveFeed: what one camera view's players read, and the intake that
// fills it.
//
// Every road of a live stream (the direct link, the relay's video
// connection or main link, a peer-to-peer link, app/net's CameraViewLink)
// hands the camera view key records and stream runs, which the view passes
// on here in one line. The feed decrypts them under the account's camera key
// and cuts them into packet records (StreamIntake.h), reads each record into
// a t_VideoPacket and admits it to the packet queue (PacketQueue.h); the
// recorded-video playlist offers its packets to the same queue. The players
// (VideoPlayer, VideoSpeedPlay, the standalone player through the bridge)
// take the packets out again one by one with getVideoPacket, which notes
// each video packet in the played list the view dates its pictures by. The
// feed also keeps the current stream header and its two extradata blocks.
//
// The feed knows nothing of the view: each delivery carries the view's
// state it is judged by (FeedGate): a stream run or key record is dropped
// undecrypted unless the view plays live; a record is queued only in live
// mode; the queue's rules depend on live and timelapse play. What comes
// live before the view's player is ready (a road hands on the key record
// that follows a stream header before the view has taken the header on
// the main thread) is held, from its last key record on, until openIntake
// hands it to the intake; closeIntake drops it.
//
// Threads: the intake runs on the delivering road's thread, under the
// intake's own lock (two roads may deliver at once). The packet queue and
// its time base are guarded by the queue's mutex, the played list by its
// own, the stream description by a third; no two are held at once, except
// the held deliveries' lock before the intake lock before the queue's
// mutex. The header and extradata are
// written on the main thread or the peer-to-peer thread before a player
// starts reading them; the extradata pointers stay valid until the next
// change of the description.
//
// Ownership: the owner (the camera view) keeps the feed alive while any
// player reads it. The feed owns the payload of every queued packet and
// both extradata buffers; getVideoPacket hands the payload to the caller.
#pragma once

#include "app/video/PacketQueue.h"
#include "app/video/StreamIntake.h"
#include "app/video/StreamRecords.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

namespace video {

// The camera view's state a delivery is judged by.
struct FeedGate {
    bool started = false;   // a stream runs
    bool live = false;      // the view plays live
    bool timelapse = false; // the view plays a timelapse
};

class LiveFeed {
public:
    // One packet handed to a player, for progress: its flags (bit 0 audio)
    // and its own time in ms, the queue's rebasing undone.
    struct PlayedPacket {
        uint8_t flags = 0;
        int32_t time = 0;
    };
    // The queue's time base (PacketQueue), as a copy.
    struct TimeBase {
        int32_t first = 0;  // record ms of the first packet since the reset; 0: take the next
        int32_t offset = 0; // queue ms given to that packet
        int32_t last = 0;   // queue ms of the last packet appended
    };
    // Played entries a live player may fall behind before one more is
    // dropped with each picture.
    static constexpr size_t kPlayedLiveBacklog = 60;

    LiveFeed() = default;
    virtual ~LiveFeed();
    LiveFeed(const LiveFeed&) = delete;
    LiveFeed& operator=(const LiveFeed&) = delete;

    // ----- Intake (the delivering road's thread) ---------------------------

    // A key record (isKey) or a stream run from any road: decrypted under
    // the account's camera key and cut; each record goes to the queue as
    // pushVideoKeyPacket or pushVideoPacket(record) would take it. Dropped
    // undecrypted, the chain left as it is, unless a stream runs live.
    void pushVideoPacket(const std::string& data, bool isKey, FeedGate gate);
    // Empties the intake's buffer and zeroes its vector.
    void resetIV();
    // The view's player is ready for a new stream: what was held goes to
    // the intake, in order, before any later delivery.
    void openIntake(FeedGate gate);
    // The view's stream ended: what is held is dropped, and deliveries are
    // held again until the next openIntake.
    void closeIntake();
    // Bytes held until the player is ready; held from a key record on, at
    // most kHeldLimit (beyond it, nothing until the next key record).
    [[nodiscard]] size_t heldBytes();
    static constexpr size_t kHeldLimit = 4u << 20;
    // One decrypted key record: queued in live mode unless empty.
    void pushVideoKeyPacket(const std::string& record, FeedGate gate);
    // The record at the start of `records` (what follows is ignored):
    // queued in live mode.
    void pushVideoRecord(const std::string& records, FeedGate gate);
    // One record, queued whatever the mode unless empty.
    void pushVideoPacketData(const std::string& record, FeedGate gate);
    // Offers a packet to the queue (its payload is the feed's from here).
    PacketAdmission pushVideoPacket(t_VideoPacket packet, FeedGate gate);
    // Plain bytes in the intake waiting for the rest of their record.
    [[nodiscard]] size_t intakeBuffered() const { return m_streamIntake.buffered(); }
    // When the last key record or stream run was taken for decryption
    // (engine clock, monotonic micros; 0 before the first): the live player
    // tells a stream it cannot read, whose records keep coming, from one
    // that stopped coming, also in the middle of a record.
    [[nodiscard]] int64_t lastDeliveryMicros() const { return m_lastDeliveryMicros.load(); }

    // ----- The packet queue (players' reading threads, any thread) ---------

    // The oldest queued packet, removed (the caller frees its data); an
    // all-zero packet when none is queued. A video packet with a payload is
    // noted in the played list with its camera time.
    virtual t_VideoPacket getVideoPacket();
    // Empties the queue and frees the packets' data.
    void clearVideoPacket();
    [[nodiscard]] size_t queuedPackets();
    // The time base: all zero (a new stream); the next file continuing
    // gapMs after the last packet; a break-point picture stepping the
    // offset by stepMs.
    void resetTimeBase();
    void continueTimeBase(uint32_t gapMs);
    void stepTimeBase(uint32_t stepMs);
    [[nodiscard]] TimeBase timeBase();
    void setTimeBase(TimeBase base);

    // ----- The played list (players' threads append, main thread takes) ----

    void notePlayed(PlayedPacket played);
    [[nodiscard]] bool hasPlayed();
    [[nodiscard]] size_t playedCount();
    void clearPlayed();
    // Takes the oldest entry into *oldest (false, nothing changed, when the
    // list is empty); in live mode one more goes when more than
    // kPlayedLiveBacklog remain, so the bookkeeping catches up with a player
    // that drops pictures.
    [[nodiscard]] bool takePlayed(bool live, PlayedPacket* oldest);

    // ----- The stream description ------------------------------------------

    // A stream header record from a road (StreamHeaderRecord.h): the header
    // and exact copies of both extradata blocks. False, nothing changed,
    // for a record that does not hold what it states (logged).
    [[nodiscard]] bool takeStreamHeader(const std::string& record);
    // A recorded file's description: the header; the held extradata are
    // replaced only when either text is given, each by a buffer of the
    // header's length holding what fits of its text.
    void takeStreamDescription(const t_VideoHeader& header, const std::string& videoExtradata,
                               const std::string& audioExtradata);
    // A break-point picture's description: the header and both buffers
    // replaced, each of the header's length, holding what fits of its text.
    void replaceStreamDescription(const t_VideoHeader& header, const std::string& videoExtradata,
                                  const std::string& audioExtradata);
    // Frees both extradata buffers.
    void clearExtradata();
    // A copy of the current header (host order).
    virtual t_VideoHeader getVideoHeader();
    // The video and audio extradata (null when there is none) and the bytes
    // at them.
    virtual uint8_t* getExtradata1();
    virtual uint8_t* getExtradata2();
    virtual size_t getExtradata1Size();
    virtual size_t getExtradata2Size();
    // Copies of the two blocks (empty when there is none).
    [[nodiscard]] std::string videoExtradata();
    [[nodiscard]] std::string audioExtradata();

private:
    void setExtradataLocked(const std::string& video, size_t videoLength, const std::string& audio,
                            size_t audioLength, bool replaceVideo, bool replaceAudio);
    void takeIntoIntake(const std::string& data, bool isKey, FeedGate gate);
    void holdLocked(const std::string& data, bool isKey);

    struct HeldDelivery {
        std::string data;
        bool isKey = false;
    };
    std::mutex m_heldMutex;                    // taken before the intake's lock
    bool m_intakeOpen = false;                 // guarded by m_heldMutex
    std::list<HeldDelivery> m_held;            // guarded by m_heldMutex
    size_t m_heldBytes = 0;                    // guarded by m_heldMutex
    streamintake::StreamIntake m_streamIntake; // its own lock
    std::atomic<int64_t> m_lastDeliveryMicros{0};
    PacketQueue m_queue;                       // its own mutex
    std::mutex m_playedMutex;
    std::list<PlayedPacket> m_played;          // guarded by m_playedMutex
    std::mutex m_descriptionMutex;
    t_VideoHeader m_videoHeader{};             // guarded by m_descriptionMutex
    uint8_t* m_extradata1 = nullptr;           // guarded by m_descriptionMutex; malloc'd
    uint8_t* m_extradata2 = nullptr;           // guarded by m_descriptionMutex; malloc'd
    size_t m_extradata1Size = 0;               // guarded by m_descriptionMutex
    size_t m_extradata2Size = 0;               // guarded by m_descriptionMutex
};

} // namespace video
