// The player core's media layer: mutexes, condition variables, threads,
// sleeping and the one process-wide event queue, as free functions with C
// linkage over POSIX threads. (The audio output is in MediaAudio.h.)
//
// Handles: MP_CreateMutex and MP_CreateCond return heap blocks (malloc)
// holding an initialised POSIX mutex (default attributes, not recursive)
// and condition variable. Callers lock, unlock, wait, signal and destroy
// them with the pthread calls directly and free the blocks with free().
// Conditions measure timed waits on CLOCK_MONOTONIC, so a change of the
// wall clock never stretches or cuts a wait: a caller that uses
// pthread_cond_timedwait itself must give a CLOCK_MONOTONIC deadline (or
// use MP_CondWaitTimeout). A thread handle is a heap block (malloc) with
// the thread's id; MP_WaitThread joins it and the caller frees the block.
//
// Events: a ring of 20 records (at most 19 held) guarded by MP_EventQ.lock,
// inactive until the first MP_Init. Any thread may add, peek or get.
//
// Failure: creation functions return null when memory or a thread cannot
// be had; MP_GetError then gives an empty text (the layer keeps none).
// The event functions return -1 before MP_Init and count only what they
// stored or copied.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

typedef pthread_mutex_t MP_mutex;
typedef pthread_cond_t MP_cond;

// A started thread.
struct MP_Thread {
    pthread_t thread;
};

// A rectangle of the display layer.
struct MP_Rect {
    int16_t x;
    int16_t y;
    uint16_t w;
    uint16_t h;
};

// One event, 24 bytes, copied whole. The first byte is the type (0..31 for
// the mask test); the rest belongs to the sender, which puts its first
// pointer at byte 8.
union MP_Event {
    uint8_t type;
    struct {
        uint8_t type;
        uint8_t unused[7];
        void* data1;
        void* data2;
    } user;
    uint8_t bytes[24];
};
static_assert(sizeof(MP_Event) == 24, "an event is 24 bytes");

// MP_PeepEvents actions; any value but MP_ADDEVENT and MP_GETEVENT peeks.
enum MP_eventaction {
    MP_ADDEVENT = 0,
    MP_PEEKEVENT = 1,
    MP_GETEVENT = 2,
};

// Mask bits of MP_PeepEvents: bit n matches events of type n.
constexpr uint32_t MP_EVENTMASK(unsigned type) { return type < 32 ? (1u << type) : 0u; }
constexpr uint32_t MP_ALLEVENTS = 0xFFFFFFFFu;

enum { MP_MAXEVENTS = 20 };  // ring slots; one stays free, so 19 events are held

// The one event queue. `lock` guards head, tail and event[]; it is made by
// the first MP_Init and lives until the process ends, and it is also the
// lock of the display half's picture hand-off. `active` only goes 0 -> 1.
struct MP_EventQueue {
    MP_mutex* lock;
    std::atomic<int> active;
    int head;  // slot of the oldest event
    int tail;  // slot for the next event; empty when head == tail
    MP_Event event[MP_MAXEVENTS];
};

extern "C" {

extern MP_EventQueue MP_EventQ;

// The dormant standalone entry's started flag: set by the entry, read by
// its per-frame poll, cleared by MP_Quit, from the player's threads too.
extern std::atomic<int> m_video_started;

// Makes the event queue's lock on the first call; every call marks the
// queue active and empties it. `flags` is not used. 0, or -1 when the lock
// cannot be made.
[[nodiscard]] int MP_Init(uint32_t flags);
// Clears m_video_started; the event queue stays active.
void MP_Quit(void);
// Always an empty text: the layer keeps no error text.
const char* MP_GetError(void);

// A new mutex or condition (see above), or null when out of memory.
[[nodiscard]] MP_mutex* MP_CreateMutex(void);
[[nodiscard]] MP_cond* MP_CreateCond(void);
// Called with `mutex` held; waits on `cond` until signalled or `ms`
// milliseconds have passed on the monotonic clock, and returns with it held
// again. Returns the timed wait's result: 0 when woken, ETIMEDOUT when the
// time ran out, another error number otherwise. No retry.
int MP_CondWaitTimeout(MP_cond* cond, MP_mutex* mutex, uint32_t ms);

// Starts a thread running fn(data); null when it cannot be started. The
// thread is never detached: every handle must be joined with MP_WaitThread
// (the decoders' abort and the standalone stream's close do) before what
// fn uses goes away.
[[nodiscard]] MP_Thread* MP_CreateThread(int (*fn)(void*), void* data);
// Joins the thread; nothing for null. Nothing is written through status.
// The caller frees the handle afterwards.
void MP_WaitThread(MP_Thread* thread, int* status);
// Sleeps `ms` milliseconds.
void MP_Delay(uint32_t ms);

// Adds (MP_ADDEVENT), peeks or gets (MP_GETEVENT) up to `numevents` events
// whose type bit is set in `mask`, oldest first; matching events taken by a
// get leave the others in order. With null `events` it only tells whether
// one matching event exists (a peek, whatever the action). Returns the
// number stored or copied, or -1 before MP_Init or when the lock fails.
int MP_PeepEvents(MP_Event* events, int numevents, int action, uint32_t mask);
// Adds one event: 0 when stored, -1 when the queue is full or not active.
int MP_PushEvent(MP_Event* event);
// Nothing: events need no pumping.
void MP_PumpEvents(void);

}  // extern "C"

// The absolute CLOCK_MONOTONIC deadline `ms` milliseconds after `now`, with
// whole seconds carried out of the nanoseconds.
struct timespec MP_DeadlineAfter(struct timespec now, uint32_t ms);
