// zlib and gzip streams in memory, and the same bytes as a gzip file.
#include "engine/base/ZipUtils.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

// Both inflaters' return values are ignored, so no inflate result is checked here; each output
// buffer is released with free.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> copy(data, data + size);
    unsigned char* out = nullptr;
    (void)tess::ZipUtils::inflateMemory(copy.data(), static_cast<ssize_t>(copy.size()), &out);
    std::free(out);

    int fd = ::memfd_create("gzip-input", 0);
    if (fd < 0) {
        return 0;
    }
    if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
        // Opening this path gives a new file offset at 0, though the write left fd's own at the
        // end.
        std::string path = "/proc/self/fd/" + std::to_string(fd);
        // Without this reset, a call that leaves out untouched would make the next free release
        // the first buffer twice.
        out = nullptr;
        (void)tess::ZipUtils::inflateGZipFile(path.c_str(), &out);
        std::free(out);
    }
    ::close(fd);
    return 0;
}
