// Whole files: reading one, and replacing one without ever leaving it
// half-written: the bytes
// go to a temporary file in the same folder, are synced, and the temporary
// file is renamed over the target. Readers see the old or the new file.
//
// Any thread; two writers of one path race only for who wins.
#pragma once

#include <cstddef>
#include <string>

namespace tess {

enum class FileAccess {
    // A new file gets 0644; an existing file keeps its permission bits.
    Default,
    // Readable and writable by the owner alone (0600), whatever was there.
    OwnerOnly,
};

// False (the target unchanged, nothing left behind) when any step fails:
// the folder is missing or not writable, a write is short, the sync, close
// or rename fails.
// Reads a whole file; false when it does not open or a read fails.
[[nodiscard]] bool readWholeFile(const std::string& path, std::string* bytes);

[[nodiscard]] bool writeFileAtomically(const std::string& path, const void* bytes, size_t size,
                                       FileAccess access = FileAccess::Default);

} // namespace tess
