// The media layer: the 20-slot event ring with its mask peek and get,
// timed waits on the monotonic clock, threads, and the layer's start and
// stop calls.
#include "app/video/MediaLayer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <set>
#include <thread>
#include <vector>

namespace {

MP_Event eventOf(uint8_t type, intptr_t id = 0) {
    MP_Event event{};
    event.type = type;
    event.user.data1 = reinterpret_cast<void*>(id);
    return event;
}

intptr_t idOf(const MP_Event& event) { return reinterpret_cast<intptr_t>(event.user.data1); }

// Everything still queued, oldest first, as (type, id) pairs; the queue is
// left as it was.
std::vector<std::pair<int, intptr_t>> queued() {
    MP_Event events[MP_MAXEVENTS];
    int n = MP_PeepEvents(events, MP_MAXEVENTS, MP_PEEKEVENT, MP_ALLEVENTS);
    std::vector<std::pair<int, intptr_t>> out;
    for (int i = 0; i < n; ++i) {
        out.emplace_back(events[i].type, idOf(events[i]));
    }
    return out;
}

// A fresh, active event queue for each test.
class EventQueue : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(MP_Init(0), 0); }

    void push(uint8_t type, intptr_t id) {
        MP_Event event = eventOf(type, id);
        ASSERT_EQ(MP_PushEvent(&event), 0);
    }
};

double monotonicSeconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

TEST(MediaLayerStart, EventsBeforeTheFirstInitAreRefused) {
    // A process of its own, so that no earlier test has run MP_Init.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MP_Event event = eventOf(1);
            bool refused = MP_PushEvent(&event) == -1 &&
                           MP_PeepEvents(&event, 1, MP_GETEVENT, MP_ALLEVENTS) == -1 &&
                           MP_PeepEvents(nullptr, 1, MP_PEEKEVENT, MP_ALLEVENTS) == -1 &&
                           MP_EventQ.lock == nullptr;
            std::exit(refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(EventQueue, NineteenPushesFitAndTheTwentiethIsRefused) {
    for (int i = 0; i < MP_MAXEVENTS - 1; ++i) {
        push(static_cast<uint8_t>(i % 32), i);
    }
    MP_Event extra = eventOf(5, 99);
    EXPECT_EQ(MP_PushEvent(&extra), -1);
    EXPECT_EQ(MP_PeepEvents(&extra, 1, MP_ADDEVENT, 0), 0);  // counts only what it stored

    auto held = queued();
    ASSERT_EQ(held.size(), 19u);
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(held[i].second, i);
    }
}

TEST_F(EventQueue, AddOfSeveralStoresWhatFitsInOrder) {
    for (int i = 0; i < 17; ++i) {
        push(1, i);
    }
    MP_Event more[4] = {eventOf(2, 17), eventOf(2, 18), eventOf(2, 19), eventOf(2, 20)};
    EXPECT_EQ(MP_PeepEvents(more, 4, MP_ADDEVENT, 0), 2);
    auto held = queued();
    ASSERT_EQ(held.size(), 19u);
    EXPECT_EQ(held.back().second, 18);
}

TEST_F(EventQueue, PeekWithoutAnArrayOnlyTellsWhetherOneMatches) {
    push(24, 1);
    push(12, 2);
    for (int action : {int(MP_PEEKEVENT), int(MP_GETEVENT)}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(MP_PeepEvents(nullptr, 5, action, MP_EVENTMASK(12)), 1);
        EXPECT_EQ(MP_PeepEvents(nullptr, 5, action, MP_EVENTMASK(24) | MP_EVENTMASK(12)), 1);
        EXPECT_EQ(MP_PeepEvents(nullptr, 5, action, MP_EVENTMASK(17)), 0);
    }
    EXPECT_EQ(queued(), (std::vector<std::pair<int, intptr_t>>{{24, 1}, {12, 2}}));
}

TEST_F(EventQueue, GetByMaskTakesTheMatchingEventAndLeavesTheOthersInOrder) {
    push(24, 1);
    push(12, 2);
    push(24, 3);
    MP_Event got[3];
    ASSERT_EQ(MP_PeepEvents(got, 1, MP_GETEVENT, MP_EVENTMASK(12)), 1);
    EXPECT_EQ(got[0].type, 12);
    EXPECT_EQ(idOf(got[0]), 2);
    EXPECT_EQ(queued(), (std::vector<std::pair<int, intptr_t>>{{24, 1}, {24, 3}}));

    EXPECT_EQ(MP_PeepEvents(got, 3, MP_GETEVENT, MP_ALLEVENTS), 2);
    EXPECT_EQ(idOf(got[0]), 1);
    EXPECT_EQ(idOf(got[1]), 3);
    EXPECT_EQ(MP_PeepEvents(nullptr, 1, MP_PEEKEVENT, MP_ALLEVENTS), 0);
}

TEST_F(EventQueue, TypesAboveThirtyOneNeverMatchAMask) {
    push(40, 1);
    EXPECT_EQ(MP_PeepEvents(nullptr, 1, MP_PEEKEVENT, MP_ALLEVENTS), 0);
    EXPECT_EQ(queued().size(), 0u);  // held, but no mask reaches it
}

// Removal from every place of a ring that has wrapped: head, the slot
// before tail, and the middle; the rest keep their order.
TEST_F(EventQueue, GetFromAnyPlaceOfAWrappedRingKeepsTheOrder) {
    struct Case {
        const char* name;
        intptr_t taken;  // id of the one event of type 7
    };
    const Case cases[] = {{"head", 0}, {"before tail", 18}, {"middle", 9}, {"wrap point", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(MP_Init(0), 0);
        // Move head to slot 15 so the 19 events below wrap past slot 19.
        for (int i = 0; i < 15; ++i) {
            push(1, -1);
        }
        MP_Event drain[15];
        ASSERT_EQ(MP_PeepEvents(drain, 15, MP_GETEVENT, MP_ALLEVENTS), 15);

        std::vector<std::pair<int, intptr_t>> expected;
        for (intptr_t id = 0; id < 19; ++id) {
            push(id == c.taken ? 7 : 1, id);
            if (id != c.taken) {
                expected.emplace_back(1, id);
            }
        }
        MP_Event got;
        ASSERT_EQ(MP_PeepEvents(&got, 1, MP_GETEVENT, MP_EVENTMASK(7)), 1);
        EXPECT_EQ(idOf(got), c.taken);
        EXPECT_EQ(queued(), expected);

        // The freed place is usable again, after the others.
        push(3, 100);
        expected.emplace_back(3, 100);
        EXPECT_EQ(queued(), expected);
    }
}

TEST_F(EventQueue, InitEmptiesPendingEventsAndKeepsTheSameLock) {
    push(12, 1);
    push(24, 2);
    MP_mutex* lock = MP_EventQ.lock;
    ASSERT_NE(lock, nullptr);
    ASSERT_EQ(MP_Init(0), 0);
    EXPECT_EQ(MP_EventQ.lock, lock);
    EXPECT_EQ(MP_PeepEvents(nullptr, 1, MP_PEEKEVENT, MP_ALLEVENTS), 0);
}

// Several sender threads and one event loop: every event arrives exactly
// once, and a sender that finds the queue full tries again.
TEST_F(EventQueue, SendersAndAGetterOnTheirOwnThreadsLoseNothing) {
    constexpr int kSenders = 3;
    constexpr int kEach = 400;
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([s] {
            for (int i = 0; i < kEach; ++i) {
                MP_Event event = eventOf(static_cast<uint8_t>(s), s * kEach + i);
                while (MP_PushEvent(&event) != 0) {
                    std::this_thread::yield();
                }
            }
        });
    }
    std::set<intptr_t> seen;
    std::vector<intptr_t> lastOfSender(kSenders, -1);
    while (static_cast<int>(seen.size()) < kSenders * kEach) {
        MP_Event got[4];
        int n = MP_PeepEvents(got, 4, MP_GETEVENT, MP_ALLEVENTS);
        ASSERT_GE(n, 0);
        for (int i = 0; i < n; ++i) {
            intptr_t id = idOf(got[i]);
            EXPECT_TRUE(seen.insert(id).second) << id;
            EXPECT_GT(id, lastOfSender[got[i].type]);  // each sender's events in order
            lastOfSender[got[i].type] = id;
        }
        if (n == 0) {
            std::this_thread::yield();
        }
    }
    for (std::thread& sender : senders) {
        sender.join();
    }
    EXPECT_EQ(MP_PeepEvents(nullptr, 1, MP_PEEKEVENT, MP_ALLEVENTS), 0);
}

// ---- timed waits ----

// Deadlines carry whole seconds out of the nanoseconds.
TEST(MediaLayerWait, DeadlinesCarryWholeSeconds) {
    struct Case {
        struct timespec now;
        uint32_t ms;
        struct timespec deadline;
    };
    const Case cases[] = {
        {{10, 0}, 0, {10, 0}},
        {{10, 0}, 1500, {11, 500000000}},
        {{10, 500000000}, 1500, {12, 0}},
        {{5, 999999999}, 1, {6, 999999}},
        {{0, 400000000}, 999, {1, 399000000}},
        {{0, 0}, UINT32_MAX, {4294967, 295000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        struct timespec got = MP_DeadlineAfter(c.now, c.ms);
        EXPECT_EQ(got.tv_sec, c.deadline.tv_sec);
        EXPECT_EQ(got.tv_nsec, c.deadline.tv_nsec);
    }
}

struct WaitFixture {
    WaitFixture() : mutex(MP_CreateMutex()), cond(MP_CreateCond()) {}
    ~WaitFixture() {
        pthread_mutex_destroy(mutex);
        pthread_cond_destroy(cond);
        std::free(mutex);
        std::free(cond);
    }
    MP_mutex* mutex;
    MP_cond* cond;
};

TEST(MediaLayerWait, AnUnsignalledWaitTimesOutNoEarlierThanAsked) {
    WaitFixture w;
    ASSERT_NE(w.mutex, nullptr);
    ASSERT_NE(w.cond, nullptr);
    // 999 ms puts most start times over a second boundary, where a deadline
    // without the carry would be refused as invalid.
    for (uint32_t ms : {0u, 30u, 999u}) {
        SCOPED_TRACE(ms);
        pthread_mutex_lock(w.mutex);
        double start = monotonicSeconds();
        int result;
        do {
            result = MP_CondWaitTimeout(w.cond, w.mutex, ms);  // a spurious wake-up waits again
        } while (result == 0);
        double waited = monotonicSeconds() - start;
        pthread_mutex_unlock(w.mutex);
        EXPECT_EQ(result, ETIMEDOUT);
        EXPECT_GE(waited, ms / 1000.0);
    }
}

// The layer's conditions read deadlines on the monotonic clock: a deadline
// 30 ms ahead of the monotonic time is waited for in full. (On the wall
// clock that time lies decades back, and the wait would end at once.)
TEST(MediaLayerWait, ConditionsMeasureDeadlinesOnTheMonotonicClock) {
    WaitFixture w;
    pthread_mutex_lock(w.mutex);
    double start = monotonicSeconds();
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    struct timespec deadline = MP_DeadlineAfter(now, 30);
    int result;
    do {
        result = pthread_cond_timedwait(w.cond, w.mutex, &deadline);
    } while (result == 0);
    double waited = monotonicSeconds() - start;
    pthread_mutex_unlock(w.mutex);
    EXPECT_EQ(result, ETIMEDOUT);
    EXPECT_GE(waited, 0.030);
}

TEST(MediaLayerWait, ASignalledWaitReturnsZeroWithTheMutexHeld) {
    WaitFixture w;
    bool ready = false;
    pthread_mutex_lock(w.mutex);
    std::thread signaller([&] {
        pthread_mutex_lock(w.mutex);  // only once the waiter has released it
        ready = true;
        pthread_cond_signal(w.cond);
        pthread_mutex_unlock(w.mutex);
    });
    int result = 0;
    while (!ready && result == 0) {
        result = MP_CondWaitTimeout(w.cond, w.mutex, 60000);
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ready);
    EXPECT_EQ(pthread_mutex_trylock(w.mutex), EBUSY);  // still ours
    pthread_mutex_unlock(w.mutex);
    signaller.join();
}

TEST(MediaLayerWait, DelaySleepsAtLeastAsLongAsAsked) {
    double start = monotonicSeconds();
    MP_Delay(20);
    EXPECT_GE(monotonicSeconds() - start, 0.020);
}

// ---- threads and the rest ----

int storeArgument(void* data) {
    *static_cast<int*>(data) = 42;
    return 7;
}

TEST(MediaLayerThreads, AThreadRunsItsFunctionAndIsJoined) {
    int value = 0;
    MP_Thread* thread = MP_CreateThread(storeArgument, &value);
    ASSERT_NE(thread, nullptr);
    int status = -5;
    MP_WaitThread(thread, &status);
    std::free(thread);
    EXPECT_EQ(value, 42);  // written before the join returned
    EXPECT_EQ(status, -5);  // nothing written through status
    MP_WaitThread(nullptr, nullptr);
}

TEST(MediaLayerThreads, ManyThreadsEachGetTheirOwnArgument) {
    constexpr int kThreads = 8;
    int values[kThreads] = {};
    MP_Thread* threads[kThreads];
    for (int i = 0; i < kThreads; ++i) {
        threads[i] = MP_CreateThread(storeArgument, &values[i]);
        ASSERT_NE(threads[i], nullptr);
    }
    for (MP_Thread* thread : threads) {
        MP_WaitThread(thread, nullptr);
        std::free(thread);
    }
    for (int value : values) {
        EXPECT_EQ(value, 42);
    }
}

TEST(MediaLayerStart, QuitClearsTheStartedFlagAndLeavesTheQueueActive) {
    ASSERT_EQ(MP_Init(0), 0);
    m_video_started = 1;
    MP_Quit();
    EXPECT_EQ(m_video_started.load(), 0);
    MP_Event event = eventOf(12);
    EXPECT_EQ(MP_PushEvent(&event), 0);
    EXPECT_STREQ(MP_GetError(), "");
}

}  // namespace
