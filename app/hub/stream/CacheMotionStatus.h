// The motion status a cloud recorder hands to its cache with every chunk:
// detection events set it from their threads, the cache may change it while
// it takes a chunk (it clears it once the motion clip is cut). The cache's
// change stands only when no event changed the status meanwhile. The lock
// is never held across the cache call.
#pragma once

#include "app/hub/store/CloudCache.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace hub {

class CacheMotionStatus {
public:
    void set(uint8_t status);
    uint8_t get();

    // One chunk to the cache under the status (a key chunk carries its time).
    void handOver(LocalStorageB2Cache& cache, uint32_t cameraId, bool key, uint32_t time, const std::string& chunk);
    // A chain chunk to the cache; false for an empty one, which is not handed over.
    bool handOverChain(LocalStorageB2Cache& cache, uint32_t cameraId, const std::string& chunk);

private:
    std::mutex m_lock;
    uint8_t m_status = 0; // m_lock
};

} // namespace hub
