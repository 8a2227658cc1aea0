// Small engine utilities, and the screen capture.
//
// The capture reads the window's frame buffer on the main thread (with the
// GL context current), writes the picture as PNG or JPEG on the first
// worker of the AsyncTaskPool, and tells its caller the outcome on the main
// thread, at the end of a later scheduler pass. One capture runs at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tess {

// The smallest power of two not below the value (a power of two is
// returned unchanged); 0 gives 0.
int tsNextPOT(int value);

namespace utils {

// The leading number of the text, read from a copy of at most 256
// characters cut 7 digits after its first '.'; 0 for a null text.
double atof(const char* text);

// The engine clock's wall time in milliseconds since the Unix epoch.
int64_t getTimeInMilliseconds();

// Called on the main thread once a capture is over: whether the file was
// written, and the path it was written to (empty when the name was refused).
using CaptureCompletion = std::function<void(bool succeed, const std::string& outputFile)>;

// Where a capture named `filename` is written: the last path component of
// the name under the writable folder. Empty for a name that is empty, "."
// or "..", ends in '/' or holds a NUL: those are refused.
std::string captureOutputPath(const std::string& filename);

// Captures what the renderer has drawn of the current frame so far: reads
// the frame buffer (the view's frame size in pixels, rows flipped so the
// top row comes first) into an Image and posts its saving to
// captureOutputPath(filename); ".png" or ".jpg" chooses the format (RGB,
// no alpha), any other extension fails the save. The completion is called
// with false at once (before return) when a capture is already under way
// ("Screen capture is already working"), when the name is refused, when
// there is no view, or when the image cannot be made ("Malloc Image memory
// failed!"); otherwise later, with the real result of the write. An empty
// completion is allowed. Main thread only, GL context current.
void onCaptureScreen(const CaptureCompletion& completion, const std::string& filename);

// Arranges onCaptureScreen to run after everything of the next frame is
// drawn (a command at the end of the Director's renderer's main queue).
// Calls made before that frame renders are all served by it, in order; the
// first one captures, the others are told a capture is already working.
// Main thread only; not while the renderer renders.
void captureScreen(const CaptureCompletion& completion, const std::string& filename);

} // namespace utils
} // namespace tess
