#include "app/cameramode/ringbuf.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// After a write of `written` bytes into a queue that had `freeBefore`
// free: when the oldest bytes were overwritten, the tail follows the head.
void applyOverwrite(ringbuf_t rb, size_t written, size_t freeBefore) {
    if (written > freeBefore) {
        rb->tail = ringbuf_nextp(rb, rb->head);
    }
}

uint8_t* advance(ringbuf_t rb, uint8_t* position, size_t count) {
    position += count;
    if (position == ringbuf_end(rb)) {
        position = rb->buf;
    }
    return position;
}

} // namespace

ringbuf_t ringbuf_new(size_t capacity) {
    auto* rb = static_cast<ringbuf*>(std::malloc(sizeof(ringbuf)));
    if (rb == nullptr) {
        return nullptr;
    }
    rb->size = capacity + 1;
    rb->buf = static_cast<uint8_t*>(std::malloc(rb->size));
    if (rb->buf == nullptr) {
        std::free(rb);
        return nullptr;
    }
    ringbuf_reset(rb);
    return rb;
}

void ringbuf_free(ringbuf_t* rb) {
    if (rb == nullptr || *rb == nullptr) {
        return;
    }
    std::free((*rb)->buf);
    std::free(*rb);
    *rb = nullptr;
}

void ringbuf_reset(ringbuf_t rb) {
    rb->head = rb->tail = rb->buf;
}

size_t ringbuf_buffer_size(const ringbuf* rb) {
    return rb->size;
}

size_t ringbuf_capacity(const ringbuf* rb) {
    return rb->size - 1;
}

const uint8_t* ringbuf_end(const ringbuf* rb) {
    return rb->buf + rb->size;
}

size_t ringbuf_bytes_free(const ringbuf* rb) {
    if (rb->head >= rb->tail) {
        return ringbuf_capacity(rb) - static_cast<size_t>(rb->head - rb->tail);
    }
    return static_cast<size_t>(rb->tail - rb->head) - 1;
}

size_t ringbuf_bytes_used(const ringbuf* rb) {
    return ringbuf_capacity(rb) - ringbuf_bytes_free(rb);
}

bool ringbuf_is_full(const ringbuf* rb) {
    return ringbuf_bytes_free(rb) == 0;
}

bool ringbuf_is_empty(const ringbuf* rb) {
    return ringbuf_bytes_free(rb) == ringbuf_capacity(rb);
}

const void* ringbuf_head(const ringbuf* rb) {
    return rb->head;
}

const void* ringbuf_tail(const ringbuf* rb) {
    return rb->tail;
}

uint8_t* ringbuf_nextp(ringbuf_t rb, const uint8_t* position) {
    const size_t index = static_cast<size_t>(position - rb->buf);
    return rb->buf + (index + 1) % rb->size;
}

size_t ringbuf_findchr(const ringbuf* rb, int c, size_t offset) {
    const size_t used = ringbuf_bytes_used(rb);
    while (offset < used) {
        const uint8_t* start =
            rb->buf + (static_cast<size_t>(rb->tail - rb->buf) + offset) % rb->size;
        const size_t stretch = std::min(static_cast<size_t>(ringbuf_end(rb) - start), used - offset);
        const void* found = std::memchr(start, c, stretch);
        if (found != nullptr) {
            return offset + static_cast<size_t>(static_cast<const uint8_t*>(found) - start);
        }
        offset += stretch;
    }
    return used;
}

size_t ringbuf_memset(ringbuf_t rb, int c, size_t count) {
    const size_t freeBefore = ringbuf_bytes_free(rb);
    const size_t total = std::min(count, rb->size);
    size_t written = 0;
    while (written < total) {
        const size_t piece = std::min(static_cast<size_t>(ringbuf_end(rb) - rb->head), total - written);
        std::memset(rb->head, c, piece);
        rb->head = advance(rb, rb->head, piece);
        written += piece;
    }
    applyOverwrite(rb, written, freeBefore);
    return written;
}

void* ringbuf_memcpy_into(ringbuf_t rb, const void* source, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(source);
    const size_t freeBefore = ringbuf_bytes_free(rb);
    size_t written = 0;
    while (written < count) {
        const size_t piece = std::min(static_cast<size_t>(ringbuf_end(rb) - rb->head), count - written);
        std::memcpy(rb->head, bytes + written, piece);
        rb->head = advance(rb, rb->head, piece);
        written += piece;
    }
    applyOverwrite(rb, count, freeBefore);
    return rb->head;
}

ssize_t ringbuf_read(int fd, ringbuf_t rb, size_t count) {
    const size_t freeBefore = ringbuf_bytes_free(rb);
    const size_t stretch = std::min(static_cast<size_t>(ringbuf_end(rb) - rb->head), count);
    const ssize_t got = ::read(fd, rb->head, stretch);
    if (got > 0) {
        rb->head = advance(rb, rb->head, static_cast<size_t>(got));
        applyOverwrite(rb, static_cast<size_t>(got), freeBefore);
    }
    return got;
}

void* ringbuf_memcpy_from(void* destination, ringbuf_t rb, size_t count) {
    if (count > ringbuf_bytes_used(rb)) {
        return nullptr;
    }
    auto* bytes = static_cast<uint8_t*>(destination);
    size_t copied = 0;
    while (copied < count) {
        const size_t piece = std::min(static_cast<size_t>(ringbuf_end(rb) - rb->tail), count - copied);
        std::memcpy(bytes + copied, rb->tail, piece);
        rb->tail = advance(rb, rb->tail, piece);
        copied += piece;
    }
    return rb->tail;
}

void* ringbuf_clear_from_tail(ringbuf_t rb, size_t count) {
    if (count > ringbuf_bytes_used(rb)) {
        return nullptr;
    }
    size_t dropped = 0;
    while (dropped < count) {
        const size_t piece = std::min(static_cast<size_t>(ringbuf_end(rb) - rb->tail), count - dropped);
        rb->tail = advance(rb, rb->tail, piece);
        dropped += piece;
    }
    return rb->tail;
}

ssize_t ringbuf_write(int fd, ringbuf_t rb, size_t count) {
    if (count > ringbuf_bytes_used(rb)) {
        return 0;
    }
    const size_t stretch = std::min(static_cast<size_t>(ringbuf_end(rb) - rb->tail), count);
    const ssize_t written = ::write(fd, rb->tail, stretch);
    if (written > 0) {
        rb->tail = advance(rb, rb->tail, static_cast<size_t>(written));
    }
    return written;
}

void* ringbuf_copy(ringbuf_t destination, ringbuf_t source, size_t count) {
    if (count > ringbuf_bytes_used(source)) {
        return nullptr;
    }
    const size_t freeBefore = ringbuf_bytes_free(destination);
    size_t moved = 0;
    while (moved < count) {
        const size_t piece =
            std::min({static_cast<size_t>(ringbuf_end(source) - source->tail),
                      static_cast<size_t>(ringbuf_end(destination) - destination->head), count - moved});
        std::memcpy(destination->head, source->tail, piece);
        source->tail = advance(source, source->tail, piece);
        destination->head = advance(destination, destination->head, piece);
        moved += piece;
    }
    applyOverwrite(destination, count, freeBefore);
    return destination->head;
}
