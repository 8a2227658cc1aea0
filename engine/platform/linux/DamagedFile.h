// Keeping a file that no longer reads: before a store starts afresh, the
// damaged file is renamed beside itself with the time in its name
// ("<name>.damaged-YYYYMMDD-HHMMSS", a counter added when that exists),
// made readable by its owner alone, and never written again. The user (or
// support) can still recover what it held.
//
// Any thread; no state.
#pragma once

#include <string>

namespace tess {

// Renames the file at `path` aside; the new path goes to *movedTo, for the
// caller's one log line. False (the file where it was, the reason logged
// under `owner`) when no free name is found or the rename fails.
[[nodiscard]] bool moveDamagedFileAside(const std::string& path, const char* owner,
                                        std::string* movedTo);

} // namespace tess
