// Recordings a run did not finish. The live and timelapse players write
// each recording to a file of its own in the writable folder,
// "temp-XXXXXX.mp4" (six letters or digits), which a finished recording
// leaves for the album; the file is written in fragments, so a recording
// cut short by a kill stays readable up to its last half second. While it
// is written the recording's file is locked, so another running copy of the
// program leaves it alone.
//
// At start, every kept recording goes to the album (Utils::saveToAlbum...)
// under the time it was last written, "temp 2026-12-28 07-37-16.mp4"
// (local time), and the program tells the user once; an empty file (the
// kill came before the first fragment) is deleted.
//
// Main thread for saveToAlbum; `settled` may run on an album copy's thread.
#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace keptrecordings {

// The pattern newRecordingFile fills in (mkstemps), and the length of its
// suffix after the unique part.
inline constexpr const char* kFilePattern = "temp-XXXXXX.mp4";
inline constexpr int kFilePatternSuffix = 4; // ".mp4"

// The album's name of a recording last written at `modified`.
std::string albumName(std::time_t modified);

// The kept recordings in `folder` (a path ending in "/") that no running
// program holds, by name.
std::vector<std::string> findKept(const std::string& folder);

// Saves every kept recording of `folder` into the album under its dated
// name and deletes the empty ones. `settled` runs once, after the last
// save has ended (at once when none had to be copied), with the number
// saved; it does not run when nothing was kept. The number of recordings
// being saved.
size_t saveToAlbum(const std::string& folder, std::function<void(size_t saved)> settled);

} // namespace keptrecordings
