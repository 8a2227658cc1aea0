// Zip archives in memory: the entry table, every entry read whole, the walk.
#include "engine/base/ZipUtils.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<tess::ZipFile> zip(tess::ZipFile::createWithBuffer(data, size));
    if (!zip) {
        return 0;
    }
    int entries = 0;
    for (std::string name = zip->getFirstFilename(); !name.empty() && entries < 1000;
         name = zip->getNextFilename(), ++entries) {
        ssize_t length = 0;
        unsigned char* bytes = zip->getFileData(name, &length);
        std::free(bytes);
    }
    return 0;
}
