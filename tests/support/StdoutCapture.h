// Runs a function with the process's standard output sent to a temporary
// file and returns what it wrote there (for checking exact printed lines).
// Main thread only; not nestable.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

namespace tess::test {

template <typename Fn>
std::string captureStdout(Fn&& fn) {
    std::fflush(stdout);
    FILE* capture = std::tmpfile();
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
