// Shared by the image codecs: the size limits every decoder applies before
// it allocates, and bounds-checked little/big-endian readers. Internal to
// engine/renderer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <sys/types.h>

namespace tess::imagecodec {

// The largest picture any decoder accepts: 16384 pixels a side and 256 MiB
// of decoded pixels (8192 x 8192 RGBA). Camera frames and interface images
// are far below both; anything larger is taken as hostile.
constexpr int64_t kMaxImageSide = 16384;
constexpr int64_t kMaxImageBytes = int64_t(256) * 1024 * 1024;

// True when width x height pixels of `bytesPerPixel` fit the limits.
inline bool sizeAllowed(int64_t width, int64_t height, int64_t bytesPerPixel) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           bytesPerPixel > 0 && width * height * bytesPerPixel <= kMaxImageBytes;
}

// Readers that fail (false, *out untouched) when the bytes are not there.
inline bool readU32LE(const unsigned char* data, int64_t length, int64_t offset, uint32_t* out) {
    if (offset < 0 || length < 4 || offset > length - 4) {
        return false;
    }
    const unsigned char* p = data + offset;
    *out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return true;
}

inline bool readU64LE(const unsigned char* data, int64_t length, int64_t offset, uint64_t* out) {
    uint32_t low = 0;
    uint32_t high = 0;
    if (!readU32LE(data, length, offset, &low) || !readU32LE(data, length, offset + 4, &high)) {
        return false;
    }
    *out = uint64_t(high) << 32 | low;
    return true;
}

inline bool readU16BE(const unsigned char* data, int64_t length, int64_t offset, uint16_t* out) {
    if (offset < 0 || length < 2 || offset > length - 2) {
        return false;
    }
    *out = uint16_t(data[offset] << 8 | data[offset + 1]);
    return true;
}

// Unchecked forms for data whose length was already checked.
inline uint32_t loadU32LE(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t loadU16LE(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// Writers save into a temporary file beside the target and rename it over
// the target only once everything was written: a failed save leaves any
// earlier file as it was and no partial file behind.
class AtomicFile {
public:
    explicit AtomicFile(const std::string& path);
    ~AtomicFile(); // removes the temporary unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The open stream, or null when the temporary could not be made.
    FILE* file() const { return _file; }
    // Closes, flushes and renames; false (temporary removed) on any error.
    [[nodiscard]] bool commit();

private:
    std::string _path;
    std::string _temporaryPath;
    FILE* _file = nullptr;
};

} // namespace tess::imagecodec
