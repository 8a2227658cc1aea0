// Shared by the image codecs: the size limits every decoder applies before
// it allocates and the writers' atomic file. The codecs read their
// little- and big-endian fields through engine/base/ByteOrder.h. Internal
// to engine/renderer.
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
