// Runs a function with the process's standard output sent to a file in
// memory and returns what it wrote there (for checking exact printed lines).
// Main thread only; not nestable.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace tess::test {

// A file that lives in memory only, opened for reading and writing (where
// a test needs a FILE* or a descriptor to stand for a file); null when none
// can be made. Closing it frees it.
inline FILE* memoryFile() {
    const int fd = ::memfd_create("tess-test", MFD_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    FILE* file = ::fdopen(fd, "w+");
    if (file == nullptr) {
        ::close(fd);
    }
    return file;
}

template <typename Fn>
std::string captureStdout(Fn&& fn) {
    std::fflush(stdout);
    FILE* capture = memoryFile();
    if (capture == nullptr) {
        return {};
    }
    int saved = ::dup(fileno(stdout));
    ::dup2(fileno(capture), fileno(stdout));
    fn();
    std::fflush(stdout);
    ::dup2(saved, fileno(stdout));
    ::close(saved);
    std::string text;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;) {
        text += static_cast<char>(c);
    }
    std::fclose(capture);
    return text;
}

} // namespace tess::test
