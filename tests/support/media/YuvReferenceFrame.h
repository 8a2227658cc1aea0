// The frame the YUV programs should draw for a picture, computed apart from
// the player by python3: per pixel the programs' matrix (R = Y + 1.13983 V,
// G = Y - 0.39465 U - 0.58060 V, B = Y + 2.03211 U, luma as it stands) on
// the luma texel and on the chroma planes sampled as GL_LINEAR samples
// them (texel centres at half steps, clamped at the edges).
#pragma once

#include <cstdint>
#include <string>

namespace tess::test::media {

// The RGB bytes (3 per pixel, bottom row first, as glReadPixels gives
// them) for the picture bytes in the file at `yuvPath`, of w x h, laid out
// as `kind` says: "i420" (planar 4:2:0, chroma w/2 x h/2), "nv12" (luma,
// then w/2 x h/2 U,V pairs) or "444" (three full planes). `workPath` is
// where python writes them. Empty when python fails.
std::string expectedYuvFrame(const std::string& yuvPath, int width, int height, const std::string& kind,
                             const std::string& workPath);

} // namespace tess::test::media
