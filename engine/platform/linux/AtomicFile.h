// Whole files: reading one, and replacing one without ever leaving it
// half-written: the bytes
// go to a temporary file in the same folder, are synced, and the temporary
// file is renamed over the target. Readers see the old or the new file.
//
// Any thread; two writers of one path race only for who wins, also in two
// processes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace tess {

enum class FileAccess {
    // A new file gets 0644; an existing file keeps its permission bits.
    Default,
    // Readable and writable by the owner alone (0600), whatever was there.
    OwnerOnly,
};

// What reading a whole file found.
enum class FileRead {
    Read,       // the bytes are in *bytes
    Missing,    // nothing at the path
    Unreadable, // something there that does not open or read, or is no regular file
};

// Opens a regular file for reading, never blocking: a FIFO or a device in
// its place is not waited on. -1 when it does not open (errno set) or is
// not a regular file (errno EINVAL); the caller closes what it gets.
[[nodiscard]] int openRegularFileForReading(const std::string& path, bool followLinks = true);

// The same as a stream for reading (a mode such as "rb" or "rt"); null when
// it does not open. Any other mode opens as fopen does.
[[nodiscard]] std::FILE* openRegularFileStream(const std::string& path, const char* mode);

// Why the open above failed, for a log line: "not a regular file" or the
// system's text for the error.
std::string openFailureReason(int error);

// Reads a whole regular file (opened as above). On anything but Read,
// *reason (when given) says why, for one log line.
[[nodiscard]] FileRead readRegularFile(const std::string& path, std::string* bytes,
                                       std::string* reason = nullptr, bool followLinks = true);

// Reads the rest of an open file; false when a read fails (errno set).
[[nodiscard]] bool readToEnd(int fd, std::string* bytes);

// readRegularFile is Read.
[[nodiscard]] bool readWholeFile(const std::string& path, std::string* bytes);

// False (the target unchanged, nothing left behind) when any step fails:
// the folder is missing or not writable, a write is short, the sync, close
// or rename fails. The temporary file is `path` + ".tmp-" and six letters
// or digits; the writer holds a lock on it until the rename.
[[nodiscard]] bool writeFileAtomically(const std::string& path, const void* bytes, size_t size,
                                       FileAccess access = FileAccess::Default);

// Deletes the temporary files of `path` that a save cut short (the process
// killed before its rename) left in the folder: each is a whole copy of a
// save, so a settings or secret file would otherwise stay copied there for
// good. A temporary file whose writer still runs (it holds its lock) is
// left alone. Call before the first read of `path`; the number deleted.
size_t removeAbandonedTemporaries(const std::string& path);

} // namespace tess
