/*
 * Turns PVRTC blocks into RGBA8888 one pixel at a time. Each pixel lies between the centres of
 * four neighbouring blocks, whose positions in the data come from interleaving the bits of their
 * grid coordinates. Those four blocks are unpacked into two sets of corner colours and one shared
 * modulation area, which are kept until a pixel needs a different four. For each pixel the two
 * colour sets are interpolated separately, then mixed by a modulation weight from 0 to 8. The
 * order of the four blocks (origin, right, below, diagonal) must be the same in the indices, the
 * area offsets and the interpolation arguments.
 */
#include "engine/renderer/image/PVRTDecompress.h"

#include "engine/base/ByteOrder.h"
#include "engine/renderer/image/ImageCodec.h"

#include <cstdint>
#include <cstring>

namespace tess {

namespace {

constexpr int kBlockHeight = 4;
constexpr int kBlockWidth2Bit = 8;
constexpr int kBlockWidth4Bit = 4;
constexpr int kBlockBytes = 8;
constexpr int kAreaRows = 8;
constexpr int kAreaColumns = 16;
// Weights are in eighths of the way from colour A to colour B, indexed by the stored two-bit
// value.
constexpr int kRepresentativeWeights[4] = {0, 3, 5, 8};
constexpr int kPunchThroughWeights[4] = {0, 4, 4, 8};

struct Colour {
    int r, g, b, a;
};

struct Block {
    uint32_t modulation;
    uint32_t colours;
};

// Working area of the four neighbouring blocks' modulation.
struct ModulationArea {
    int values[kAreaRows][kAreaColumns];
    int modes[kAreaRows][kAreaColumns];
};

// The modulation word comes first, then the colour word, both little-endian. Widening the index
// before the multiplication keeps large byte offsets from wrapping.
Block readBlock(const uint8_t* level, uint32_t index) {
    const uint8_t* p = level + size_t(index) * kBlockBytes;
    return {bytes::loadU32LE(p), bytes::loadU32LE(p + 4)};
}

// Interleaves the coordinate bits, y in the lower bit of each pair, up to the shorter side; the
// leftover high bits of the longer coordinate go on top. With ySize 4, xSize 8, y 1 and x 6, the
// loop gives 1 + 8 = 9, then x >> 2 = 1 is added at bit 4, giving 25. Both sizes must be powers of
// two.
uint32_t TwiddleUV(uint32_t ySize, uint32_t xSize, uint32_t yPos, uint32_t xPos) {
    const uint32_t minDimension = xSize < ySize ? xSize : ySize;
    uint32_t twiddled = 0;
    uint32_t sourceBit = 1;
    uint32_t destinationBit = 1;
    int shiftCount = 0;
    while (sourceBit < minDimension) {
        if (yPos & sourceBit) {
            twiddled |= destinationBit;
        }
        if (xPos & sourceBit) {
            twiddled |= destinationBit << 1;
        }
        sourceBit <<= 1;
        destinationBit <<= 2;
        ++shiftCount;
    }
    uint32_t longerSide = ySize < xSize ? xPos : yPos;
    longerSide >>= shiftCount;
    twiddled |= longerSide << (2 * shiftCount);
    return twiddled;
}

void Unpack5554Colour(const Block& block, Colour colours[2]) {
    // Bit 0 of the word is the modulation mode read by UnpackModulations, so it is masked out of
    // the first colour, which therefore has one blue bit fewer than the second.
    const uint32_t raw[2] = {block.colours & 0xFFFE, block.colours >> 16};
    for (int i = 0; i < 2; ++i) {
        const uint32_t bits = raw[i];
        Colour& c = colours[i];
        // The top bit marks an opaque colour. Both branches bring red, green and blue to 5 bits
        // and alpha to 4, the ranges InterpolateColours expects.
        if (bits & 0x8000) {
            c.r = int((bits >> 10) & 0x1F);
            c.g = int((bits >> 5) & 0x1F);
            c.b = int(bits & 0x1F);
            if (i == 0) {
                c.b |= c.b >> 4;
            }
            c.a = 0xF;
        } else {
            c.r = int((bits >> 7) & 0x1E);
            c.g = int((bits >> 3) & 0x1E);
            c.r |= c.r >> 4;
            c.g |= c.g >> 4;
            c.b = int((bits & 0xF) << 1);
            // Copies the high bits into the empty low ones so full intensity stays full. For the
            // first colour, blue bits 1110 shift to 28, and 28 | 3 gives 31.
            c.b |= i == 0 ? c.b >> 3 : c.b >> 4;
            c.a = int((bits >> 11) & 0xE);
        }
    }
}

void UnpackModulations(const Block& block, int offsetX, int offsetY, ModulationArea& area,
                       bool twoBit) {
    const int mode = int(block.colours & 1);
    uint32_t bits = block.modulation;
    if (twoBit) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < kBlockWidth2Bit; ++x) {
                area.modes[y + offsetY][x + offsetX] = mode;
                if (mode != 0) {
                    // Only cells with even x + y take two bits, so 16 cells use up the 32 bits.
                    // The others keep stale values, which GetModulationValue does not read: it
                    // averages their four neighbours instead. Block offsets are even, so parity is
                    // the same in block and area coordinates.
                    if (((x ^ y) & 1) == 0) {
                        area.values[y + offsetY][x + offsetX] = int(bits & 3);
                        bits >>= 2;
                    }
                } else {
                    area.values[y + offsetY][x + offsetX] = (bits & 1) ? 3 : 0;
                    bits >>= 1;
                }
            }
        }
    } else {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < kBlockWidth4Bit; ++x) {
                area.modes[y + offsetY][x + offsetX] = mode;
                area.values[y + offsetY][x + offsetX] = int(bits & 3);
                bits >>= 2;
            }
        }
    }
}

// Bilinear blend whose result is scaled by 16 for 4-bit data and by 32 for 2-bit data. u and v are
// area coordinates, and subtracting half a block gives the distance from the origin block's
// centre.
Colour InterpolateColours(const Colour& p, const Colour& q, const Colour& r, const Colour& s,
                          int u, int v, bool twoBit) {
    const int scale = twoBit ? 8 : 4;
    const int du = twoBit ? u - 4 : u - 2;
    const int dv = v - 2;
    auto channel = [&](int cp, int cq, int cr, int cs) {
        const int top = cp * scale + du * (cq - cp);
        const int bottom = cr * scale + du * (cs - cr);
        return top * 4 + dv * (bottom - top);
    };
    Colour c{channel(p.r, q.r, r.r, s.r), channel(p.g, q.g, r.g, s.g),
             channel(p.b, q.b, r.b, s.b), channel(p.a, q.a, r.a, s.a)};
    // The shifts remove the scale only partly, leaving colour at 248 and alpha at 240 at most;
    // adding the top bits then stretches both to 255. For 4-bit data a red of 31 becomes 496, then
    // 248, then 248 + 7 = 255. Alpha at 4 bits is already 15 * 16 = 240, so it needs no shift.
    if (twoBit) {
        c.r >>= 2;
        c.g >>= 2;
        c.b >>= 2;
        c.a >>= 1;
    } else {
        c.r >>= 1;
        c.g >>= 1;
        c.b >>= 1;
    }
    c.r += c.r >> 5;
    c.g += c.g >> 5;
    c.b += c.b >> 5;
    c.a += c.a >> 4;
    return c;
}

int GetModulationValue(const ModulationArea& area, int u, int v, bool twoBit,
                       bool* punchThrough) {
    const int mode = area.modes[v][u];
    *punchThrough = false;
    if (mode == 0) {
        return kRepresentativeWeights[area.values[v][u]];
    }
    if (!twoBit) {
        // Values 1 and 2 both mean an even mix, but 2 also forces the pixel's alpha to zero.
        const int index = area.values[v][u];
        *punchThrough = index == 2;
        return kPunchThroughWeights[index];
    }
    if (((u ^ v) & 1) == 0) {
        return kRepresentativeWeights[area.values[v][u]];
    }
    // Neighbours are always inside the area, since u runs from 4 to 11 and v from 2 to 5 here. The
    // added 2 rounds to nearest.
    return (kRepresentativeWeights[area.values[v - 1][u]] +
            kRepresentativeWeights[area.values[v + 1][u]] +
            kRepresentativeWeights[area.values[v][u - 1]] +
            kRepresentativeWeights[area.values[v][u + 1]] + 2) /
           4;
}

} // namespace

bool util_number_is_power_2(unsigned int value) { return value != 0 && (value & (value - 1)) == 0; }

bool PVRTDecompressPVRTC(const void* compressedData, int width, int height, void* outputData,
                         bool do2bitMode) {
    if (compressedData == nullptr || outputData == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    const int blockWidth = do2bitMode ? kBlockWidth2Bit : kBlockWidth4Bit;
    const int blocksAcross = width / blockWidth < 2 ? 2 : width / blockWidth;
    const int blocksDown = height / kBlockHeight < 2 ? 2 : height / kBlockHeight;
    if (!util_number_is_power_2(unsigned(blocksAcross)) ||
        !util_number_is_power_2(unsigned(blocksDown))) {
        return false;
    }
    const auto* level = static_cast<const uint8_t*>(compressedData);
    auto* out = static_cast<uint8_t*>(outputData);

    ModulationArea area;
    memset(&area, 0, sizeof(area));
    Colour colourA[4];
    Colour colourB[4];
    // No real index is negative, so the first pixel always loads its blocks.
    int previous[4] = {-1, -1, -1, -1};

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Masks keep a size that is not itself a power of two on the grid.
            const int bx = (((x - blockWidth / 2) & (width - 1)) / blockWidth) & (blocksAcross - 1);
            const int by = (((y - kBlockHeight / 2) & (height - 1)) / kBlockHeight) &
                           (blocksDown - 1);
            // Neighbours wrap round the grid, so the right and bottom edges blend with the
            // opposite side.
            const int bx1 = (bx + 1) & (blocksAcross - 1);
            const int by1 = (by + 1) & (blocksDown - 1);
            const int indices[4] = {
                int(TwiddleUV(uint32_t(blocksDown), uint32_t(blocksAcross), uint32_t(by), uint32_t(bx))),
                int(TwiddleUV(uint32_t(blocksDown), uint32_t(blocksAcross), uint32_t(by), uint32_t(bx1))),
                int(TwiddleUV(uint32_t(blocksDown), uint32_t(blocksAcross), uint32_t(by1), uint32_t(bx))),
                int(TwiddleUV(uint32_t(blocksDown), uint32_t(blocksAcross), uint32_t(by1), uint32_t(bx1)))};
            if (memcmp(indices, previous, sizeof(indices)) != 0) {
                const int offsets[4][2] = {{0, 0}, {blockWidth, 0}, {0, 4}, {blockWidth, 4}};
                for (int i = 0; i < 4; ++i) {
                    const Block block = readBlock(level, uint32_t(indices[i]));
                    Colour pair[2];
                    Unpack5554Colour(block, pair);
                    colourA[i] = pair[0];
                    colourB[i] = pair[1];
                    UnpackModulations(block, offsets[i][0], offsets[i][1], area, do2bitMode);
                }
                memcpy(previous, indices, sizeof(indices));
            }
            // Maps the pixel into the middle of the area, between the block centres. For 4-bit
            // data x & 3 of 0, 1, 2, 3 gives u 4, 5, 2, 3: the first half of a block lies in the
            // right-hand block of the pair.
            const int u = do2bitMode ? (x & 7) | ((~x & 4) << 1) : (x & 3) | ((~x & 2) << 1);
            const int v = (y & 3) | ((~y & 2) << 1);
            const Colour a = InterpolateColours(colourA[0], colourA[1], colourA[2], colourA[3],
                                                u, v, do2bitMode);
            const Colour b = InterpolateColours(colourB[0], colourB[1], colourB[2], colourB[3],
                                                u, v, do2bitMode);
            bool punchThrough = false;
            const int m = GetModulationValue(area, u, v, do2bitMode, &punchThrough);
            uint8_t* pixel = out + (int64_t(x) + int64_t(y) * width) * 4;
            // Mixes in eighths: a 100, b 200 and m 3 give (800 + 300) >> 3 = 137.
            pixel[0] = uint8_t((a.r * 8 + m * (b.r - a.r)) >> 3);
            pixel[1] = uint8_t((a.g * 8 + m * (b.g - a.g)) >> 3);
            pixel[2] = uint8_t((a.b * 8 + m * (b.b - a.b)) >> 3);
            pixel[3] = punchThrough ? 0 : uint8_t((a.a * 8 + m * (b.a - a.a)) >> 3);
        }
    }
    return true;
}

} // namespace tess
