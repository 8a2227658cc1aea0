/*
 * Computes a reference RGB frame by handing a picture file to an embedded Python script and
 * reading back the file it writes. The arguments go over in the order the script unpacks from
 * sys.argv, so both sides must change together.
 */
#include "tests/support/media/YuvReferenceFrame.h"

#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

namespace tess::test::media {

namespace {

// Output starts with the picture's last row (r = h - 1 - py). For w = 4 the chroma is 2 wide: px =
// 1 gives s = 0.375 and x = 0.25, so the sample is 0.75 of texel 0 plus 0.25 of texel 1. At px =
// 0, x is -0.25 and clamping makes both neighbours texel 0.
const char* const kExpectedFrameScript = R"(
import math, sys
path, w, h, kind, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
d = open(path, 'rb').read()
lum = w * h
if kind == '444':
    cw, ch = w, h
    def U(x, y): return d[lum + y * w + x]
    def V(x, y): return d[2 * lum + y * w + x]
elif kind == 'nv12':
    cw, ch = w // 2, h // 2
    def U(x, y): return d[lum + 2 * (y * cw + x)]
    def V(x, y): return d[lum + 2 * (y * cw + x) + 1]
else:
    cw, ch = w // 2, h // 2
    def U(x, y): return d[lum + y * cw + x]
    def V(x, y): return d[lum + cw * ch + y * cw + x]
def linear(plane, s, t):
    x = s * cw - 0.5
    y = t * ch - 0.5
    x0 = math.floor(x); y0 = math.floor(y)
    fx = x - x0; fy = y - y0
    def at(i, j):
        return plane(min(max(i, 0), cw - 1), min(max(j, 0), ch - 1))
    top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx
    bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx
    return (top * (1 - fy) + bottom * fy) / 255.0
def byte(value):
    return int(round(min(max(value, 0.0), 1.0) * 255))
rows = []
for py in range(h):
    r = h - 1 - py
    t = (r + 0.5) / h
    line = bytearray()
    for px in range(w):
        s = (px + 0.5) / w
        y = d[r * w + px] / 255.0
        u = linear(U, s, t) - 0.5
        v = linear(V, s, t) - 0.5
        line += bytes((byte(y + 1.13983 * v), byte(y - 0.39465 * u - 0.58060 * v), byte(y + 2.03211 * u)))
    rows.append(bytes(line))
open(out, 'wb').write(b''.join(rows))
)";

} // namespace

std::string expectedYuvFrame(const std::string& yuvPath, int width, int height, const std::string& kind,
                             const std::string& workPath) {
    const RunResult python = runPython(kExpectedFrameScript, {yuvPath, std::to_string(width),
                                                              std::to_string(height), kind, workPath});
    // Checked before reading, so a file left at workPath by an earlier run is not returned as this
    // result.
    if (python.exitCode != 0) {
        return std::string();
    }
    return readFile(workPath);
}

} // namespace tess::test::media
