// A fixed-size byte queue over one heap block: bytes go in at the head and
// come out at the tail. One byte of storage always stays empty, so a queue
// of capacity N has N + 1 bytes of storage and head == tail means empty.
//
// Writers never refuse: writing more than is free overwrites the oldest
// bytes, and the queue ends full with the newest `capacity` bytes (callers
// that store framed records check the free space first). Readers are all
// or nothing: asking for more than is stored moves nothing and gives null
// or 0. Only ringbuf_new allocates (null when memory is short).
//
// Not thread-safe: the owner serialises every call on one queue.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

struct ringbuf {
    uint8_t* buf;  // the storage (owned)
    uint8_t* head; // where the next byte is stored
    uint8_t* tail; // the oldest stored byte
    size_t size;   // bytes of storage: the capacity plus one
};
typedef ringbuf* ringbuf_t;

ringbuf_t ringbuf_new(size_t capacity);
void ringbuf_free(ringbuf_t* rb);
void ringbuf_reset(ringbuf_t rb);
size_t ringbuf_buffer_size(const ringbuf* rb);
size_t ringbuf_capacity(const ringbuf* rb);
size_t ringbuf_bytes_free(const ringbuf* rb);
size_t ringbuf_bytes_used(const ringbuf* rb);
bool ringbuf_is_full(const ringbuf* rb);
bool ringbuf_is_empty(const ringbuf* rb);
const void* ringbuf_head(const ringbuf* rb);
const void* ringbuf_tail(const ringbuf* rb);
const uint8_t* ringbuf_end(const ringbuf* rb);
uint8_t* ringbuf_nextp(ringbuf_t rb, const uint8_t* position);

// Offset from the tail of the first stored byte equal to c at or after
// offset; the used byte count when there is none.
size_t ringbuf_findchr(const ringbuf* rb, int c, size_t offset);
// Writes c count times (at most the storage size) at the head; the count
// written.
size_t ringbuf_memset(ringbuf_t rb, int c, size_t count);
// Copies count bytes in at the head; the new head.
void* ringbuf_memcpy_into(ringbuf_t rb, const void* source, size_t count);
// One read(2) of at most count bytes into the contiguous stretch at the
// head; read's result.
ssize_t ringbuf_read(int fd, ringbuf_t rb, size_t count);
// Copies count bytes out from the tail; the new tail, or null when fewer
// are stored.
void* ringbuf_memcpy_from(void* destination, ringbuf_t rb, size_t count);
// Drops count bytes at the tail; the new tail, or null when fewer are stored.
void* ringbuf_clear_from_tail(ringbuf_t rb, size_t count);
// One write(2) of the contiguous stored stretch at the tail (at most count
// bytes); 0 when fewer than count are stored, else write's result.
ssize_t ringbuf_write(int fd, ringbuf_t rb, size_t count);
// Moves count bytes from the source's tail to the destination's head; the
// destination's new head, or null when the source holds fewer.
void* ringbuf_copy(ringbuf_t destination, ringbuf_t source, size_t count);
