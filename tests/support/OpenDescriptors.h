// The number of descriptors this process holds open, read from
// /proc/self/fd, for tests that check nothing is left behind.
#pragma once

#include <dirent.h>

namespace tess::test {

inline int openDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) {
            ++count;
        }
        closedir(dir);
    }
    return count;
}

} // namespace tess::test
