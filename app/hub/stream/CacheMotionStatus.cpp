/*
 * Keeps one status byte behind a mutex and gives the cache a private copy for each chunk, so a
 * slow cache call never blocks set() or get().
 */
#include "app/hub/stream/CacheMotionStatus.h"

namespace hub {

void CacheMotionStatus::set(uint8_t status) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_status = status;
}

uint8_t CacheMotionStatus::get() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_status;
}

void CacheMotionStatus::handOver(LocalStorageB2Cache& cache, uint32_t cameraId, bool key, uint32_t time,
                                 const std::string& chunk) {
    uint8_t copy = get();
    const uint8_t before = copy;
    (void)cache.appendCacheFile(cameraId, key, time, chunk, &copy);
    if (copy != before) {
        std::lock_guard<std::mutex> hold(m_lock);
        // With before 1 and copy 0, a set(2) made during the cache call is found here, and the
        // cache's 0 is dropped.
        if (m_status == before) {
            m_status = copy;
        }
    }
}

bool CacheMotionStatus::handOverChain(LocalStorageB2Cache& cache, uint32_t cameraId, const std::string& chunk) {
    if (chunk.empty()) {
        return false;
    }
    handOver(cache, cameraId, false, 0, chunk);
    return true;
}

} // namespace hub
