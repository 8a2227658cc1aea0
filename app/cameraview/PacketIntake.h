// The camera view's packet queue rules: a packet record ("flags, time,
// size, payload", big-endian) read into a t_VideoPacket, and the admission
// of a packet to the queue the player's decoder thread takes from. The
// queue's time base rebases every file onto one continuous timeline (queue
// time = record time - start + base, modulo 2^32); history play drops jumps
// of more than 10 s; live video drops queued non-key video when a key frame
// finds more than 60 packets waiting; the queue holds at most 301 packets.
//
// Works on the view's members (PacketQueueMembers). admitPacket holds the
// queue's mutex for the whole check-rebase-append and may be called from
// any thread; readPacketRecord touches nothing shared.
#pragma once

#include "app/video/StreamRecords.h"

#include <cstdint>
#include <list>
#include <mutex>
#include <string>

namespace packet_intake {
constexpr size_t kRecordHeaderBytes = 9;
constexpr uint32_t kMaxHistoryJumpMs = 10000;
constexpr size_t kLiveCutQueued = 60; // a live key frame finding more than this cuts
constexpr size_t kQueueCap = 300;     // more than this queued: the packet is dropped
} // namespace packet_intake

// References to the view's queue members (none owned).
struct PacketQueueMembers {
    std::list<t_VideoPacket>& packets; // oldest first; payloads owned
    std::mutex& mutex;                 // guards the list and the three times
    int32_t& startTimestamp;           // record ms of the first packet since the reset; 0: take the next
    int32_t& baseTimestamp;            // queue ms given to that packet
    int32_t& lastTimestamp;            // queue ms of the last packet appended
};

enum class PacketAdmission { Ignored, DroppedEarly, DroppedJump, DroppedFull, Queued };

// Fills the packet from one record. A record shorter than its header and
// size gives size 0 and no payload, logs one line and returns false.
bool readPacketRecord(t_VideoPacket* packet, const std::string& record);

// Offers the packet: it is queued with its queue time or its payload is
// freed. live: the view plays live; timelapse: it plays a timelapse.
PacketAdmission admitPacket(PacketQueueMembers queue, t_VideoPacket packet, bool live, bool timelapse);
