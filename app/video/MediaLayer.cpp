/*
 * Wraps POSIX threads, mutexes and timed waits, and runs a ring of events shared by the whole
 * process. MP_Init makes the ring's lock once and then sets the active flag; MP_PeepEvents tests
 * that flag before it touches the lock. Adding, peeking and getting all pass through
 * MP_PeepEvents, which holds the lock while the helpers walk or change the ring.
 */
#include "app/video/MediaLayer.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

constexpr long kNanosPerSecond = 1000000000L;
constexpr long kNanosPerMilli = 1000000L;

pthread_once_t eventQueueLockOnce = PTHREAD_ONCE_INIT;

void makeEventQueueLock() {
    MP_EventQ.lock = MP_CreateMutex();
}

// The start block a new thread reads and frees; the handle the caller
// keeps holds only the id, so freeing it never races with the thread.
struct ThreadStart {
    int (*fn)(void*);
    void* data;
};

// The start block is copied and freed before fn runs, so fn may run for any length of time or end
// its thread without leaking it. The result of fn is dropped.
void* runThread(void* arg) {
    ThreadStart start = *static_cast<ThreadStart*>(arg);
    std::free(arg);
    start.fn(start.data);
    return nullptr;
}

int nextSlot(int slot) { return (slot + 1) % MP_MAXEVENTS; }
// Adding MP_MAXEVENTS first keeps the remainder from going negative: slot 0 gives 19.
int previousSlot(int slot) { return (slot + MP_MAXEVENTS - 1) % MP_MAXEVENTS; }

// A type of 32 or more has an empty mask bit, so such an event matches nothing, not even
// MP_ALLEVENTS.
bool matches(const MP_Event& event, uint32_t mask) { return (MP_EVENTMASK(event.type) & mask) != 0; }

// Takes the event at `slot` out of the ring (the lock is held) and returns
// the slot where the walk goes on: the next event, or tail at the end.
int removeEvent(int slot) {
    MP_EventQueue& q = MP_EventQ;
    if (slot == q.head) {
        q.head = nextSlot(q.head);
        return q.head;
    }
    if (nextSlot(slot) == q.tail) {
        q.tail = slot;
        return slot;
    }
    // Closes the gap by moving each later event back one slot. With head 18, tail 3 and slot 19,
    // tail becomes 2 and slots 0, 1 and 2 move to 19, 0 and 1; slot 19 then holds the next event
    // to look at.
    q.tail = previousSlot(q.tail);
    for (int here = slot; here != q.tail; here = nextSlot(here)) {
        q.event[here] = q.event[nextSlot(here)];
    }
    return slot;
}

int addEvents(const MP_Event* events, int numevents) {
    MP_EventQueue& q = MP_EventQ;
    int stored = 0;
    for (int i = 0; i < numevents; ++i) {
        if (nextSlot(q.tail) == q.head) {
            continue;  // full: dropped
        }
        q.event[q.tail] = events[i];
        q.tail = nextSlot(q.tail);
        ++stored;
    }
    return stored;
}

int findEvents(MP_Event* events, int numevents, bool take, uint32_t mask) {
    MP_EventQueue& q = MP_EventQ;
    int found = 0;
    int slot = q.head;
    while (found < numevents && slot != q.tail) {
        if (!matches(q.event[slot], mask)) {
            slot = nextSlot(slot);
            continue;
        }
        if (events) {
            events[found] = q.event[slot];
        }
        ++found;
        // removeEvent already returns the slot of the next unseen event; stepping on after a
        // removal would skip one.
        slot = take ? removeEvent(slot) : nextSlot(slot);
    }
    return found;
}

}  // namespace

MP_EventQueue MP_EventQ;
std::atomic<int> m_video_started{0};

struct timespec MP_DeadlineAfter(struct timespec now, uint32_t ms) {
    struct timespec deadline;
    deadline.tv_sec = now.tv_sec + static_cast<time_t>(ms / 1000);
    // Stays below 2000000000, so it fits even a 32-bit long and carries at most one second. From 5
    // s 900000000 ns, 1250 ms gives 6 s and 1150000000 ns, which becomes 7 s 150000000 ns.
    // pthread_cond_timedwait rejects nanoseconds of a full second or more.
    long nanos = now.tv_nsec + static_cast<long>(ms % 1000) * kNanosPerMilli;
    deadline.tv_sec += nanos / kNanosPerSecond;
    deadline.tv_nsec = nanos % kNanosPerSecond;
    return deadline;
}

extern "C" {

int MP_Init(uint32_t /*flags*/) {
    // Runs the maker once per process, so if the lock cannot be made then, later calls return -1
    // as well.
    pthread_once(&eventQueueLockOnce, makeEventQueueLock);
    MP_EventQueue& q = MP_EventQ;
    if (!q.lock || pthread_mutex_lock(q.lock) != 0) {
        return -1;
    }
    q.head = 0;
    q.tail = 0;
    q.active.store(1);
    pthread_mutex_unlock(q.lock);
    return 0;
}

void MP_Quit(void) {
    m_video_started = 0;
}

const char* MP_GetError(void) {
    return "";
}

MP_mutex* MP_CreateMutex(void) {
    MP_mutex* mutex = static_cast<MP_mutex*>(std::malloc(sizeof(MP_mutex)));
    if (!mutex) {
        return nullptr;
    }
    if (pthread_mutex_init(mutex, nullptr) != 0) {
        std::free(mutex);
        return nullptr;
    }
    return mutex;
}

MP_cond* MP_CreateCond(void) {
    MP_cond* cond = static_cast<MP_cond*>(std::malloc(sizeof(MP_cond)));
    if (!cond) {
        return nullptr;
    }
    pthread_condattr_t attributes;
    bool made = pthread_condattr_init(&attributes) == 0;
    if (made) {
        made = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC) == 0 &&
               pthread_cond_init(cond, &attributes) == 0;
        // The condition keeps its clock setting after the attributes are destroyed.
        pthread_condattr_destroy(&attributes);
    }
    if (!made) {
        std::free(cond);
        return nullptr;
    }
    return cond;
}

int MP_CondWaitTimeout(MP_cond* cond, MP_mutex* mutex, uint32_t ms) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    struct timespec deadline = MP_DeadlineAfter(now, ms);
    // POSIX allows spurious wakeups, so a 0 does not prove that the awaited state holds; the
    // caller has to test it again.
    return pthread_cond_timedwait(cond, mutex, &deadline);
}

MP_Thread* MP_CreateThread(int (*fn)(void*), void* data) {
    MP_Thread* handle = static_cast<MP_Thread*>(std::malloc(sizeof(MP_Thread)));
    ThreadStart* start = static_cast<ThreadStart*>(std::malloc(sizeof(ThreadStart)));
    if (!handle || !start) {
        std::free(handle);
        std::free(start);
        return nullptr;
    }
    start->fn = fn;
    start->data = data;
    // On success the new thread owns the start block, and it may already have freed it when this
    // call returns. Only on failure is it still ours to free.
    if (pthread_create(&handle->thread, nullptr, runThread, start) != 0) {
        std::free(handle);
        std::free(start);
        return nullptr;
    }
    return handle;
}

void MP_WaitThread(MP_Thread* thread, int* /*status*/) {
    if (!thread) {
        return;
    }
    pthread_join(thread->thread, nullptr);
}

void MP_Delay(uint32_t ms) {
    struct timespec left;
    left.tv_sec = static_cast<time_t>(ms / 1000);
    left.tv_nsec = static_cast<long>(ms % 1000) * kNanosPerMilli;
    // An interrupted nanosleep writes the remaining time back into left, so the loop sleeps only
    // the rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

int MP_PeepEvents(MP_Event* events, int numevents, int action, uint32_t mask) {
    MP_EventQueue& q = MP_EventQ;
    if (!q.active.load()) {
        return -1;
    }
    if (pthread_mutex_lock(q.lock) != 0) {
        return -1;
    }
    int result;
    if (action == MP_ADDEVENT) {
        // Adding ignores the mask. The count can be below numevents, because events that find the
        // ring full are dropped.
        result = events ? addEvents(events, numevents) : 0;
    } else if (!events) {
        result = findEvents(nullptr, 1, false, mask);
    } else {
        result = findEvents(events, numevents, action == MP_GETEVENT, mask);
    }
    pthread_mutex_unlock(q.lock);
    return result;
}

int MP_PushEvent(MP_Event* event) {
    return MP_PeepEvents(event, 1, MP_ADDEVENT, 0) == 1 ? 0 : -1;
}

void MP_PumpEvents(void) {}

}  // extern "C"
