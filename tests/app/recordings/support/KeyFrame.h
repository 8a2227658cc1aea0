// One H.264 key frame as a camera's motion thumbnail carries it, made at
// test time by gst-launch-1.0 (videotestsrc, one buffer, x264enc, Annex B
// byte stream), and its reference picture: the same bytes decoded by bare
// libavcodec and turned into RGBA by a bilinear swscale conversion.
#pragma once

#include <string>

namespace tess::test {

// Writes the key frame of a width x height test picture to path; false when
// gst-launch-1.0 failed.
bool makeKeyFrame(int width, int height, const std::string& path);

// The file's bytes ("" when unreadable).
std::string readFileBytes(const std::string& path);

// The RGBA picture of an Annex B key frame (rows top to bottom, exactly
// width x 4 bytes); false when it does not decode.
bool referenceRgba(const std::string& keyFrame, std::string* rgba, int* width, int* height);

} // namespace tess::test
