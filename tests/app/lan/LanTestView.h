// Doubles of the direct link's neighbours: a camera view that records what
// the link hands it (from the link's worker) and which thread asked it to
// fall back, and a bus listener that records the frames posted.
#pragma once

#include "app/net/EventCustonServerFrame.h"
#include "app/net/NetHooks.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lantest {

struct Packet {
    std::string body;
    bool isKey = false;
};

class RecordingView : public netlink::CameraViewLink {
public:
    static constexpr int kCameraId = 4242;

    int getCameraId() override { return kCameraId; }
    void pushVideoPacket(const std::string& packet, bool isKey) override {
        std::lock_guard<std::mutex> lock(mutex);
        received.push_back({packet, isKey});
        changed.notify_all();
    }
    void switchServicePlay() override {
        std::lock_guard<std::mutex> lock(mutex);
        fallbackThreads.push_back(std::this_thread::get_id());
    }

    bool waitForPackets(size_t count, std::chrono::seconds deadline = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, deadline, [&] { return received.size() >= count; });
    }
    std::vector<Packet> packets() {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
    int fallbacks() {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(fallbackThreads.size());
    }
    bool fallbacksOnThread(std::thread::id thread) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::thread::id& id : fallbackThreads) {
            if (id != thread) {
                return false;
            }
        }
        return true;
    }

private:
    std::mutex mutex; // guards everything below
    std::condition_variable changed;
    std::vector<Packet> received;
    std::vector<std::thread::id> fallbackThreads;
};

struct Frame {
    int crypto = 0;
    uint32_t sequence = 0;
    uint32_t source = 0;
    uint32_t destination = 0;
    uint8_t command = 0;
    uint8_t type = 0;
    std::string payload;
};

// Called on the thread that drains the bus (the test's).
class RecordingFrames : public qel::EventCustomDelegate {
public:
    void onServerFrameEvent(EventCustonServerFrame* frame) override {
        received.push_back({frame->getCry(), frame->getSeq(), frame->getSrc(), frame->getDst(), frame->getCmd(),
                            frame->getType(), frame->getPayload()});
    }
    size_t count() const { return received.size(); }
    const std::vector<Frame>& all() const { return received; }

private:
    std::vector<Frame> received;
};

// Pumps (the main-thread queue, the bus) until the condition holds or the
// deadline passes, yielding briefly between rounds.
inline bool pumpUntil(const std::function<bool()>& condition, const std::function<void()>& pump,
                      std::chrono::seconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        pump();
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pump();
    return condition();
}

} // namespace lantest
