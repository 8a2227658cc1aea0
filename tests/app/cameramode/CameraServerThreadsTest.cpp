#include "app/account/AccountData.h"
#include "app/cameramode/CameraServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// The encoder's thread feeds all six slots while consumers claim, read, end
// and take slots over and the main thread restarts them all; every record
// a consumer gets is whole (its payload starts with a start code, or is
// audio), and a consumer whose claim ends sees -1, never a torn record.
TEST(CameraServerThreads, FeedingWhileConsumersClaimReadEndAndTakeOver) {
    AccountData::getInstance();
    CameraServer* server = CameraServer::getInstance(0, 4194304, nullptr, nullptr);
    server->motionBufferStart();
    server->remoteServerConnect();
    std::atomic<bool> stop{false};
    std::atomic<int> wholeRecords{0};
    std::atomic<int> tornRecords{0};

    std::thread feeder([&] {
        const std::vector<uint8_t> sps = {0x67, 0x42, 0x00, 0x1E};
        const std::vector<uint8_t> pps = {0x68, 0xCE, 0x38, 0x80};
        std::vector<uint8_t> idr(3000, 0x11);
        idr[0] = 0x65;
        std::vector<uint8_t> slice(800, 0x22);
        slice[0] = 0x41;
        const std::vector<uint8_t> aac(120, 0x33);
        // Until the consumers have read a good number of records.
        for (int round = 0; round < 200000 && wholeRecords < 500; ++round) {
            server->videoFeed(sps.data(), sps.size(), false, false);
            server->videoFeed(pps.data(), pps.size(), false, false);
            server->videoFeed(idr.data(), idr.size(), true, false);
            for (int index = 0; index < 5; ++index) {
                server->videoFeed(slice.data(), slice.size(), false, false);
                server->audioFeed(aac.data(), aac.size());
            }
        }
        stop = true;
    });

    auto consumer = [&](int kind) {
        std::vector<uint8_t> out(1 << 20);
        std::vector<uint8_t> head(708);
        while (!stop) {
            int slot = 0;
            int userId = -1;
            if (kind == 0) {
                userId = server->startRemote0GetData();
            } else if (kind == 1) {
                userId = server->startRemoteGetData();
                slot = 1;
            } else {
                userId = server->startGetData(&slot);
            }
            if (userId <= 0) {
                continue;
            }
            (void)server->getPacketHead(slot, userId, head.data(), head.size());
            for (int reads = 0; reads < 50 && !stop; ++reads) {
                PacketHeader header{};
                const int got = server->getData(slot, userId, &header, out.data(), out.size());
                if (got < 0) {
                    break; // taken over or ended
                }
                if (got == 1) {
                    const uint8_t flags = header.flags;
                    const bool whole = flags == CameraClient::kAudioFrame ||
                                       (out[0] == 0 && out[1] == 0 && out[2] == 0 && out[3] == 1);
                    (whole ? wholeRecords : tornRecords)++;
                }
                std::this_thread::yield();
            }
            server->endGetData(slot, userId);
        }
    };
    std::vector<std::thread> consumers;
    for (int kind : {0, 1, 2, 2, 2, 2, 2}) {
        consumers.emplace_back(consumer, kind);
    }
    while (!stop) {
        server->restartAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    feeder.join();
    for (std::thread& thread : consumers) {
        thread.join();
    }
    EXPECT_GT(wholeRecords.load(), 0);
    EXPECT_EQ(tornRecords.load(), 0);
    CameraServer::Destory();
}

} // namespace
