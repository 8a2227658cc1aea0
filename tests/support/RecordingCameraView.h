// The one recording camera view of the tests: the camera view as the link's
// roads see it (app/net's CameraViewLink), keeping everything each road
// hands it, in order, for the test to read.
//
//     tess::test::RecordingCameraView view(7);
//     link.setVideoPlayView(&view);
//     ... deliver ...
//     ASSERT_TRUE(view.waitForPackets(2));
//     EXPECT_TRUE(view.taken()[0].isKey);
//
// The roads call it on their own threads (the video connection's, the
// direct link's, the peer-to-peer thread, the main thread for the relay
// fallback): everything is kept under one lock, and the waits wake on each
// delivery. The test reads on its own thread.
#pragma once

#include "app/net/NetHooks.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tess::test {

// One packet a road handed over: its bytes and whether it was a key packet.
struct ViewPacket {
    std::string bytes;
    bool isKey = false;
    bool operator==(const ViewPacket& other) const { return bytes == other.bytes && isKey == other.isKey; }
};

class RecordingCameraView : public netlink::CameraViewLink {
public:
    explicit RecordingCameraView(int cameraId = 7) : m_cameraId(cameraId) {}

    // ----- The view's side (any thread) ----------------------------------------

    int getCameraId() override { return m_cameraId; }
    // The relay's video connection, the main link and the LAN direct link.
    void pushVideoPacket(const std::string& packet, bool isKey) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_packets.push_back({packet, isKey});
        m_changed.notify_all();
    }
    // The peer-to-peer road.
    void pushP2PHeardPacket(const std::string& header) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_peerHeaders.push_back(header);
        m_peerLog.push_back("header:" + header);
        m_changed.notify_all();
    }
    void pushP2PVideoPacket(const std::string& packet, bool isKey) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_peerPackets.push_back({packet, isKey});
        m_peerLog.push_back(std::string(isKey ? "key:" : "frame:") + packet);
        m_changed.notify_all();
    }
    void switchServicePlay() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fallbackThreads.push_back(std::this_thread::get_id());
        m_changed.notify_all();
    }

    // ----- What the test reads (any thread) --------------------------------------

    // What pushVideoPacket was handed, in order.
    std::vector<ViewPacket> taken() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_packets;
    }
    size_t keyRecords() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t count = 0;
        for (const ViewPacket& packet : m_packets) {
            count += packet.isKey ? 1 : 0;
        }
        return count;
    }
    // The peer-to-peer entries: the headers, the packets, and both in order
    // as "header:<bytes>", "key:<bytes>" and "frame:<bytes>".
    std::vector<std::string> peerHeaders() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_peerHeaders;
    }
    std::vector<ViewPacket> peerPackets() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_peerPackets;
    }
    std::vector<std::string> peerLog() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_peerLog;
    }
    // How often the link asked the view to leave the direct link for the
    // relay, and whether every ask came on `thread`.
    int fallbacks() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_fallbackThreads.size());
    }
    bool fallbacksOnThread(std::thread::id thread) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::thread::id& id : m_fallbackThreads) {
            if (id != thread) {
                return false;
            }
        }
        return true;
    }
    // Forgets everything kept.
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_packets.clear();
        m_peerHeaders.clear();
        m_peerPackets.clear();
        m_peerLog.clear();
        m_fallbackThreads.clear();
    }

    // Waits until pushVideoPacket has been handed `count` packets in all, or
    // the peer road `count` entries; true when it was.
    bool waitForPackets(size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(20)) const {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, deadline, [&] { return m_packets.size() >= count; });
    }
    bool waitForPeerEntries(size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(20)) const {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, deadline, [&] { return m_peerLog.size() >= count; });
    }

private:
    const int m_cameraId;
    mutable std::mutex m_mutex; // guards everything below
    mutable std::condition_variable m_changed;
    std::vector<ViewPacket> m_packets;
    std::vector<std::string> m_peerHeaders;
    std::vector<ViewPacket> m_peerPackets;
    std::vector<std::string> m_peerLog;
    std::vector<std::thread::id> m_fallbackThreads;
};

} // namespace tess::test
