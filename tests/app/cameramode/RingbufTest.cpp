#include "app/cameramode/ringbuf.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A queue that frees itself.
struct Queue {
    explicit Queue(size_t capacity) : rb(ringbuf_new(capacity)) {}
    ~Queue() { ringbuf_free(&rb); }
    ringbuf_t rb;
};

std::string take(ringbuf_t rb, size_t count) {
    std::string out(count, '\0');
    EXPECT_NE(ringbuf_memcpy_from(out.data(), rb, count), nullptr);
    return out;
}

void put(ringbuf_t rb, const std::string& bytes) {
    ringbuf_memcpy_into(rb, bytes.data(), bytes.size());
}

TEST(Ringbuf, KeepsOneByteFreeAndCountsItsBytesAcrossTheWrap) {
    struct Case {
        size_t capacity;
        size_t firstIn;  // bytes put in
        size_t firstOut; // then taken out
        size_t secondIn; // then put in, crossing the end
        size_t used;
        bool full;
        bool empty;
    };
    const Case cases[] = {
        {8, 0, 0, 0, 0, false, true},  {8, 8, 0, 0, 8, true, false},
        {8, 5, 5, 8, 8, true, false},  {8, 5, 3, 4, 6, false, false},
        {8, 8, 8, 0, 0, false, true},  {1, 1, 1, 1, 1, true, false},
    };
    for (const Case& c : cases) {
        Queue queue(c.capacity);
        ASSERT_NE(queue.rb, nullptr);
        EXPECT_EQ(ringbuf_buffer_size(queue.rb), c.capacity + 1);
        EXPECT_EQ(ringbuf_capacity(queue.rb), c.capacity);
        put(queue.rb, std::string(c.firstIn, 'a'));
        take(queue.rb, c.firstOut);
        std::string second;
        for (size_t index = 0; index < c.secondIn; ++index) {
            second += static_cast<char>('0' + index);
        }
        put(queue.rb, second);
        EXPECT_EQ(ringbuf_bytes_used(queue.rb), c.used) << c.capacity << "/" << c.firstIn;
        EXPECT_EQ(ringbuf_bytes_free(queue.rb), c.capacity - c.used);
        EXPECT_EQ(ringbuf_is_full(queue.rb), c.full);
        EXPECT_EQ(ringbuf_is_empty(queue.rb), c.empty);
        const std::string expected = std::string(c.firstIn - c.firstOut, 'a') + second;
        EXPECT_EQ(take(queue.rb, c.used), expected);
    }
}

TEST(Ringbuf, AnOverlongWriteKeepsTheNewestBytesWithTheTailAfterTheHead) {
    Queue queue(8);
    put(queue.rb, "0123456789AB"); // 12 into 8
    EXPECT_TRUE(ringbuf_is_full(queue.rb));
    EXPECT_EQ(ringbuf_tail(queue.rb), ringbuf_nextp(queue.rb, static_cast<const uint8_t*>(ringbuf_head(queue.rb))));
    EXPECT_EQ(take(queue.rb, 8), "456789AB");

    // ringbuf_memset: capped at the storage size, overwriting the same way.
    EXPECT_EQ(ringbuf_memset(queue.rb, 'z', 100), 9u);
    EXPECT_TRUE(ringbuf_is_full(queue.rb));
    EXPECT_EQ(take(queue.rb, 8), "zzzzzzzz");
}

TEST(Ringbuf, ACopyEndingAtTheEndOfTheStorageLeavesTheHeadAtItsStart) {
    Queue queue(8);
    const void* start = ringbuf_head(queue.rb);
    put(queue.rb, "abcd");
    take(queue.rb, 4);
    void* head = ringbuf_memcpy_into(queue.rb, "efghi", 5); // positions 4..8
    EXPECT_EQ(head, start);
    EXPECT_EQ(ringbuf_head(queue.rb), start);
    EXPECT_EQ(take(queue.rb, 5), "efghi");
}

TEST(Ringbuf, ReadersMoveNothingWhenFewerBytesAreStored) {
    Queue queue(8);
    put(queue.rb, "abc");
    const void* tail = ringbuf_tail(queue.rb);
    char out[8] = {};
    EXPECT_EQ(ringbuf_memcpy_from(out, queue.rb, 4), nullptr);
    EXPECT_EQ(ringbuf_clear_from_tail(queue.rb, 4), nullptr);
    Queue other(8);
    EXPECT_EQ(ringbuf_copy(other.rb, queue.rb, 4), nullptr);
    EXPECT_EQ(ringbuf_write(STDOUT_FILENO, queue.rb, 4), 0);
    EXPECT_EQ(ringbuf_tail(queue.rb), tail);
    EXPECT_EQ(ringbuf_bytes_used(queue.rb), 3u);
    EXPECT_TRUE(ringbuf_is_empty(other.rb));

    EXPECT_NE(ringbuf_clear_from_tail(queue.rb, 1), nullptr);
    EXPECT_EQ(take(queue.rb, 2), "bc");
}

TEST(Ringbuf, FindsAByteAtItsLogicalOffsetAcrossTheWrap) {
    Queue queue(8);
    put(queue.rb, "xxxxxx");
    take(queue.rb, 6);
    put(queue.rb, "abcdeQg"); // a..c before the end, d.. after it
    struct Case {
        char c;
        size_t offset;
        size_t found;
    };
    const Case cases[] = {{'a', 0, 0}, {'c', 0, 2}, {'d', 0, 3}, {'Q', 0, 5}, {'Q', 5, 5},
                          {'Q', 6, 7}, {'n', 0, 7}, {'a', 7, 7}, {'a', 20, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(ringbuf_findchr(queue.rb, c.c, c.offset), c.found) << c.c << " from " << c.offset;
    }
}

TEST(Ringbuf, MovesBytesBetweenQueuesAndFileDescriptors) {
    Queue source(8);
    Queue destination(6);
    put(destination.rb, "1234");
    take(destination.rb, 4); // its head near the end
    put(source.rb, "abcdef");
    take(source.rb, 5);
    put(source.rb, "ghijk"); // source holds f..k across its end
    EXPECT_NE(ringbuf_copy(destination.rb, source.rb, 6), nullptr);
    EXPECT_TRUE(ringbuf_is_empty(source.rb));
    EXPECT_EQ(take(destination.rb, 6), "fghijk");

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    put(source.rb, "hello!!");
    // One write call: the contiguous stretch from the tail only.
    const ssize_t written = ringbuf_write(pipeEnds[1], source.rb, 7);
    ASSERT_GT(written, 0);
    const size_t rest = 7 - static_cast<size_t>(written);
    if (rest > 0) {
        EXPECT_EQ(ringbuf_write(pipeEnds[1], source.rb, rest), static_cast<ssize_t>(rest));
    }
    EXPECT_TRUE(ringbuf_is_empty(source.rb));
    Queue sink(16);
    size_t got = 0;
    while (got < 7) {
        const ssize_t read = ringbuf_read(pipeEnds[0], sink.rb, 7 - got);
        ASSERT_GT(read, 0);
        got += static_cast<size_t>(read);
    }
    EXPECT_EQ(take(sink.rb, 7), "hello!!");
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

TEST(Ringbuf, CapacityZeroIsAtOnceFullAndEmpty) {
    Queue queue(0);
    ASSERT_NE(queue.rb, nullptr);
    EXPECT_EQ(ringbuf_buffer_size(queue.rb), 1u);
    EXPECT_TRUE(ringbuf_is_full(queue.rb));
    EXPECT_TRUE(ringbuf_is_empty(queue.rb));
    put(queue.rb, "a");
    EXPECT_EQ(ringbuf_bytes_used(queue.rb), 0u);
    ringbuf_t handle = queue.rb;
    ringbuf_free(&handle);
    EXPECT_EQ(handle, nullptr);
    queue.rb = nullptr;
}

} // namespace
