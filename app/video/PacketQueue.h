// The live feed's packet queue (LiveFeed.h) and its rules: a packet record
// ("flags, time, size, payload", big-endian) read into a t_VideoPacket, and
// the admission of a packet to the queue the players' reading threads take
// from. The queue's time base rebases every file onto one continuous
// timeline (queue time = record time - start + base, modulo 2^32); history
// play drops jumps of more than 10 s; live video drops queued non-key video
// when a key frame finds more than 60 packets waiting; the queue holds at
// most 301 packets.
//
// admitPacket holds the queue's mutex for the whole check-rebase-append and
// may be called from any thread; readPacketRecord touches nothing shared.
#pragma once

#include "app/video/StreamRecords.h"

#include <cstdint>
#include <list>
#include <mutex>
#include <string>

namespace video {

constexpr size_t kRecordHeaderBytes = 9;
constexpr uint32_t kMaxHistoryJumpMs = 10000;
constexpr size_t kLiveCutQueued = 60; // a live key frame finding more than this cuts
constexpr size_t kQueueCap = 300;     // more than this queued: the packet is dropped

// The queue and its time base. The owner frees what is still queued.
struct PacketQueue {
    std::mutex mutex;                  // guards everything below
    std::list<t_VideoPacket> packets;  // oldest first; payloads owned (malloc)
    int32_t startTimestamp = 0;        // record ms of the first packet since the reset; 0: take the next
    int32_t baseTimestamp = 0;         // queue ms given to that packet
    int32_t lastTimestamp = 0;         // queue ms of the last packet appended
};

enum class PacketAdmission { Ignored, DroppedEarly, DroppedJump, DroppedFull, Queued };

// Fills the packet from one record. A record shorter than its header and
// size gives size 0 and no payload, logs one line and returns false.
bool readPacketRecord(t_VideoPacket* packet, const std::string& record);

// Offers the packet: it is queued with its queue time or its payload is
// freed. live: the view plays live; timelapse: it plays a timelapse.
PacketAdmission admitPacket(PacketQueue& queue, t_VideoPacket packet, bool live, bool timelapse);

} // namespace video
