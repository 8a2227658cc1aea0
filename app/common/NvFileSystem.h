// Small file helpers straight on the POSIX file system, beside the engine's
// file utilities: make a folder, test for a path, rename, remove, write a
// text, read a stretch of a file, run a program and take its output, and
// list a folder's regular files with their sizes, ordered by time or size.
//
// Paths are plain operating-system paths (absolute, or relative to the
// working directory). A path that holds a NUL byte or a ".." component is
// refused (the call fails as for a missing file), so a name put together
// from outside data cannot climb out of the folder it was meant for.
// Callers own everything returned. Any thread may call; nothing is shared.
// Failures are the results named below; nothing throws.
#pragma once

#include <sys/stat.h>

#include <list>
#include <string>
#include <vector>

namespace Nv {

// One listed file.
struct NvFile {
    std::string fullPath; // the listing's path (ending in "/") and the name
    std::string name;     // as the folder gives it
    struct stat info {};  // stat of fullPath: st_mtime, st_size
};

// One listing. A default listing is empty, exists false, ascending true.
struct NvDir {
    std::string path;      // the listed folder, always ending in "/"
    bool exists = false;   // whether anything was at the path
    int orderBy = 0;       // 0 at construction; listDir leaves it so
    bool ascending = true; // true at construction; listDir leaves it so
    long long totalSize = 0; // sum of the listed files' sizes in bytes
    std::list<NvFile> files;
};

// Creates one folder, owner-only (0700); no parents; failure is ignored.
void makeDir(std::string path);
// True when anything (file, folder, other) is at the path.
[[nodiscard]] bool checkIsFileExsit(std::string path);
// rename(2), replacing an existing target: 0 on success, -1 on failure.
[[nodiscard]] int renameFile(std::string from, std::string to);
// Removes a file or an empty folder; true on success.
bool removeFile(std::string path);
// Replaces the file's content (creating it); false for an empty content or
// path, a file that cannot be opened, or a write that did not complete.
bool writeStringToFile(std::string content, std::string path, bool update);
// Replaces the whole content of a file that exists (the position is not
// used: the file is cut and written from the start); false when nothing is
// at the path, for an empty content, or when the write did not complete.
bool replaceFileString(std::string content, std::string path, long position);
// Up to size bytes from offset (size 0: to the end), byte for byte; the
// file's length through fileSize when it could be opened. Empty when the
// path is not a regular file that opens, the range is empty or the offset
// is negative.
[[nodiscard]] std::string readStringFromFile(std::string path, long offset, long size,
                                             long* fileSize);
// Runs arguments[0] (looked up in PATH) with the whole vector as its
// arguments, no shell between, and returns everything it wrote to its
// standard output, line ends included. Standard error is left alone and
// the exit status is not reported; empty when it cannot be started.
[[nodiscard]] std::string getValueBySystemCommand(std::vector<std::string> arguments);
// The regular files directly inside the folder (no folders, links,
// devices), with their sizes summed. orderBy 1: by modification second,
// 2: by size; ascending puts the smallest key first; equal keys keep the
// folder's order; any other orderBy keeps the folder's order. A missing
// path gives exists false; an unreadable one no entries; an empty path is
// refused (an empty listing).
[[nodiscard]] NvDir listDir(std::string path, int orderBy, bool ascending);

} // namespace Nv
