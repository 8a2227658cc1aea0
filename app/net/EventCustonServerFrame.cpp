#include "app/net/EventCustonServerFrame.h"

#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"

#include <algorithm>
#include <vector>

EventCustonServerFrame::EventCustonServerFrame(Crypto cry, uint32_t seq, uint32_t src,
                                               uint32_t dst, uint8_t cmd, uint8_t type,
                                               std::string payload)
    : m_cry(cry), m_seq(seq), m_src(src), m_dst(dst), m_cmd(cmd), m_type(type),
      m_payload(std::move(payload)) {}

// The accessors are defined here, not in the class: a virtual defined there
// was compiled again into each of the ~50 files handling a frame.
EventCustonServerFrame::Crypto EventCustonServerFrame::getCry() const { return m_cry; }
void EventCustonServerFrame::setCry(Crypto cry) { m_cry = cry; }
uint32_t EventCustonServerFrame::getSeq() const { return m_seq; }
void EventCustonServerFrame::setSeq(uint32_t seq) { m_seq = seq; }
uint32_t EventCustonServerFrame::getSrc() const { return m_src; }
void EventCustonServerFrame::setSrc(uint32_t src) { m_src = src; }
uint32_t EventCustonServerFrame::getDst() const { return m_dst; }
void EventCustonServerFrame::setDst(uint32_t dst) { m_dst = dst; }
uint8_t EventCustonServerFrame::getCmd() const { return m_cmd; }
void EventCustonServerFrame::setCmd(uint8_t cmd) { m_cmd = cmd; }
uint8_t EventCustonServerFrame::getType() const { return m_type; }
void EventCustonServerFrame::setType(uint8_t type) { m_type = type; }
std::string EventCustonServerFrame::getPayload() const { return m_payload; }
void EventCustonServerFrame::setPayload(std::string payload) { m_payload = std::move(payload); }

namespace qel {

EventCustonListenerManager* EventCustonListenerManager::instancs = nullptr;

namespace {
tess::Scheduler* defaultScheduler = nullptr;
std::mutex instanceMutex;
} // namespace

EventCustonListenerManager* EventCustonListenerManager::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (instancs == nullptr) {
        instancs = new EventCustonListenerManager(defaultScheduler);
        instancs->init();
    }
    return instancs;
}

void EventCustonListenerManager::setDefaultScheduler(tess::Scheduler* scheduler) {
    std::lock_guard<std::mutex> lock(instanceMutex);
    defaultScheduler = scheduler;
    if (instancs != nullptr) {
        instancs->attachScheduler(scheduler);
    }
}

EventCustonListenerManager::EventCustonListenerManager(tess::Scheduler* scheduler)
    : scheduler(scheduler) {}

EventCustonListenerManager::~EventCustonListenerManager() {
    if (scheduler != nullptr) {
        scheduler->unschedule(kTimerKey, this);
    }
}

bool EventCustonListenerManager::init() {
    if (scheduler != nullptr) {
        scheduler->schedule([this](float dt) { update(dt); }, this, kDrainInterval, false,
                            kTimerKey);
    }
    return true;
}

void EventCustonListenerManager::attachScheduler(tess::Scheduler* newScheduler) {
    if (scheduler == newScheduler) {
        return;
    }
    if (scheduler != nullptr) {
        scheduler->unschedule(kTimerKey, this);
    }
    scheduler = newScheduler;
    init();
}

void EventCustonListenerManager::pushNetworkRecData(EventCustonServerFrame::Crypto cry,
                                                    uint32_t seq, uint32_t src, uint32_t dst,
                                                    uint8_t cmd, uint8_t type,
                                                    std::string payload) {
    EventCustonServerFrame frame(cry, seq, src, dst, cmd, type, std::move(payload));
    std::lock_guard<std::mutex> lock(queueMutex);
    queue.push_back(std::move(frame));
}

size_t EventCustonListenerManager::queuedCount() {
    std::lock_guard<std::mutex> lock(queueMutex);
    return queue.size();
}

void EventCustonListenerManager::update(float /*dt*/) {
    std::list<EventCustonServerFrame> drained;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        drained.swap(queue);
    }
    for (EventCustonServerFrame& frame : drained) {
        onServerFrameEvent(&frame);
    }
}

void EventCustonListenerManager::onServerFrameEvent(EventCustonServerFrame* frame) {
    TESS_CHECK(frame != nullptr, "EventCustonListenerManager: no frame to deliver");
    const std::vector<EventCustomDelegate*> snapshot(listeners.begin(), listeners.end());
    for (EventCustomDelegate* listener : snapshot) {
        // Re-checked against the live list: a handler may have removed it.
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) {
            listener->onServerFrameEvent(frame);
        }
    }
}

void EventCustonListenerManager::addEventCustonListener(EventCustomDelegate* listener) {
    TESS_CHECK(listener != nullptr, "EventCustonListenerManager: a listener cannot be null");
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
        listeners.push_back(listener);
    }
}

void EventCustonListenerManager::removeEventCustonListener(EventCustomDelegate* listener) {
    listeners.remove(listener);
}

void EventCustonListenerManager::autoRemoveNullNode() {
    listeners.remove(nullptr);
}

} // namespace qel
