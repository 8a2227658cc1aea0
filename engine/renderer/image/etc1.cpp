#include "engine/renderer/image/etc1.h"

#include "engine/base/ByteOrder.h"

#include <cstring>

namespace {

constexpr int kModifierTable[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                      {18, 60}, {24, 80}, {33, 106}, {47, 183}};
// The same rows in the order the 2-bit pixel indices select: +a, +b, -a, -b.
constexpr int kModifierChoices[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183}};
constexpr int kDifferentialDelta[8] = {0, 1, 2, 3, -4, -3, -2, -1};
constexpr uint8_t kPkmMagic[6] = {'P', 'K', 'M', ' ', '1', '0'};
constexpr uint32_t kPkmFormatEtc1 = 0;
constexpr uint32_t kPkmFormatOffset = 6;
constexpr uint32_t kPkmEncodedWidthOffset = 8;
constexpr uint32_t kPkmEncodedHeightOffset = 10;
constexpr uint32_t kPkmWidthOffset = 12;
constexpr uint32_t kPkmHeightOffset = 14;

inline uint8_t clamp(int value) {
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}
inline int convert4To8(int b) { return (b & 0xF) * 17; }
inline int convert5To8(int b) {
    int c = b & 0x1F;
    return (c << 3) | (c >> 2);
}
inline int convert6To8(int b) {
    int c = b & 0x3F;
    return ((c << 2) & 0xFF) | ((c >> 4) & 3);
}
inline int divideBy255(int d) { return (d + 128 + (d >> 8)) >> 8; }
inline int convert8To4(int b) { return divideBy255((b & 0xFF) * 15); }
inline int convert8To5(int b) { return divideBy255((b & 0xFF) * 31); }

inline uint32_t readBE16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
inline void writeBE16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// Decodes the half-block whose pixels satisfy the layout (left/right
// columns, or top/bottom rows when flipped).
struct EtcCompressed {
    uint32_t high;
    uint32_t low;
    uint32_t score; // smaller is better
};

inline int square(int x) { return x * x; }

void takeBest(EtcCompressed* a, const EtcCompressed* b) {
    if (a->score > b->score) {
        *a = *b;
    }
}

// Visits the eight pixels (x, y) of one half-block: the left or right two
// columns, or with the flip flag the top or bottom two rows.
template <typename Visit>
void forEachHalfBlockPixel(bool flipped, bool second, Visit visit) {
    const int firstColumn = !flipped && second ? 2 : 0;
    const int firstRow = flipped && second ? 2 : 0;
    const int columns = flipped ? 4 : 2;
    const int rows = flipped ? 2 : 4;
    for (int y = firstRow; y < firstRow + rows; ++y) {
        for (int x = firstColumn; x < firstColumn + columns; ++x) {
            visit(x, y);
        }
    }
}

void decodeSubblock(uint8_t* pOut, int r, int g, int b, const int* table, uint32_t low,
                    bool second, bool flipped) {
    forEachHalfBlockPixel(flipped, second, [&](int x, int y) {
        const int k = y + x * 4;
        const int offset = int(((low >> k) & 1) | ((low >> (k + 15)) & 2));
        int delta = table[offset & 1];
        if (offset & 2) {
            delta = -delta;
        }
        uint8_t* q = pOut + 3 * (x + 4 * y);
        q[0] = clamp(r + delta);
        q[1] = clamp(g + delta);
        q[2] = clamp(b + delta);
    });
}

void averageColorsSubblock(const uint8_t* pIn, uint32_t inMask, uint8_t* pColors, bool flipped,
                           bool second) {
    int r = 0;
    int g = 0;
    int b = 0;
    forEachHalfBlockPixel(flipped, second, [&](int x, int y) {
        const int i = x + 4 * y;
        if (inMask & (1u << i)) {
            const uint8_t* p = pIn + i * 3;
            r += p[0];
            g += p[1];
            b += p[2];
        }
    });
    pColors[0] = uint8_t((r + 4) >> 3);
    pColors[1] = uint8_t((g + 4) >> 3);
    pColors[2] = uint8_t((b + 4) >> 3);
}

uint32_t chooseModifier(const uint8_t* pBaseColors, const uint8_t* pIn, uint32_t* pLow, int bitIndex,
                        const int* pModifierTable) {
    uint32_t bestScore = ~0u;
    int bestIndex = 0;
    int pixelR = pIn[0];
    int pixelG = pIn[1];
    int pixelB = pIn[2];
    int r = pBaseColors[0];
    int g = pBaseColors[1];
    int b = pBaseColors[2];
    for (int i = 0; i < 4; ++i) {
        int modifier = pModifierTable[i];
        int decodedG = clamp(g + modifier);
        uint32_t score = uint32_t(6 * square(decodedG - pixelG));
        if (score >= bestScore) {
            continue;
        }
        int decodedR = clamp(r + modifier);
        score += uint32_t(3 * square(decodedR - pixelR));
        if (score >= bestScore) {
            continue;
        }
        int decodedB = clamp(b + modifier);
        score += uint32_t(square(decodedB - pixelB));
        if (score < bestScore) {
            bestScore = score;
            bestIndex = i;
        }
    }
    uint32_t lowMask = (((uint32_t(bestIndex) >> 1) << 16) | (uint32_t(bestIndex) & 1))
                       << bitIndex;
    *pLow |= lowMask;
    return bestScore;
}

void encodeSubblockHelper(const uint8_t* pIn, uint32_t inMask, EtcCompressed* pCompressed,
                          bool flipped, bool second, const uint8_t* pBaseColors,
                          const int* pModifierTable) {
    uint32_t score = pCompressed->score;
    forEachHalfBlockPixel(flipped, second, [&](int x, int y) {
        const int i = x + 4 * y;
        if (inMask & (1u << i)) {
            score += chooseModifier(pBaseColors, pIn + i * 3, &pCompressed->low, y + x * 4,
                                    pModifierTable);
        }
    });
    pCompressed->score = score;
}

bool inRange4bitSigned(int color) { return color >= -4 && color <= 3; }

void etcEncodeBaseColors(uint8_t* pBaseColors, const uint8_t* pColors,
                         EtcCompressed* pCompressed) {
    int r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
    bool differential;
    {
        int r51 = convert8To5(pColors[0]);
        int g51 = convert8To5(pColors[1]);
        int b51 = convert8To5(pColors[2]);
        int r52 = convert8To5(pColors[3]);
        int g52 = convert8To5(pColors[4]);
        int b52 = convert8To5(pColors[5]);
        r1 = convert5To8(r51);
        g1 = convert5To8(g51);
        b1 = convert5To8(b51);
        int dr = r52 - r51;
        int dg = g52 - g51;
        int db = b52 - b51;
        differential = inRange4bitSigned(dr) && inRange4bitSigned(dg) && inRange4bitSigned(db);
        if (differential) {
            r2 = convert5To8(r51 + dr);
            g2 = convert5To8(g51 + dg);
            b2 = convert5To8(b51 + db);
            pCompressed->high |= uint32_t(r51) << 27 | uint32_t(dr & 7) << 24 |
                                 uint32_t(g51) << 19 | uint32_t(dg & 7) << 16 |
                                 uint32_t(b51) << 11 | uint32_t(db & 7) << 8 | 2;
        }
    }
    if (!differential) {
        int r41 = convert8To4(pColors[0]);
        int g41 = convert8To4(pColors[1]);
        int b41 = convert8To4(pColors[2]);
        int r42 = convert8To4(pColors[3]);
        int g42 = convert8To4(pColors[4]);
        int b42 = convert8To4(pColors[5]);
        r1 = convert4To8(r41);
        g1 = convert4To8(g41);
        b1 = convert4To8(b41);
        r2 = convert4To8(r42);
        g2 = convert4To8(g42);
        b2 = convert4To8(b42);
        pCompressed->high |= uint32_t(r41) << 28 | uint32_t(r42) << 24 | uint32_t(g41) << 20 |
                             uint32_t(g42) << 16 | uint32_t(b41) << 12 | uint32_t(b42) << 8;
    }
    pBaseColors[0] = uint8_t(r1);
    pBaseColors[1] = uint8_t(g1);
    pBaseColors[2] = uint8_t(b1);
    pBaseColors[3] = uint8_t(r2);
    pBaseColors[4] = uint8_t(g2);
    pBaseColors[5] = uint8_t(b2);
}

void etcEncodeBlockHelper(const uint8_t* pIn, uint32_t inMask, const uint8_t* pColors,
                          EtcCompressed* pCompressed, bool flipped) {
    pCompressed->score = ~0u;
    pCompressed->high = flipped ? 1 : 0;
    pCompressed->low = 0;

    uint8_t pBaseColors[6];
    etcEncodeBaseColors(pBaseColors, pColors, pCompressed);

    const uint32_t originalHigh = pCompressed->high;
    for (uint32_t i = 0; i < 8; ++i) {
        EtcCompressed temp;
        temp.score = 0;
        temp.high = originalHigh | (i << 5);
        temp.low = 0;
        encodeSubblockHelper(pIn, inMask, &temp, flipped, false, pBaseColors,
                             kModifierChoices[i]);
        takeBest(pCompressed, &temp);
    }
    EtcCompressed firstHalf = *pCompressed;
    for (uint32_t i = 0; i < 8; ++i) {
        EtcCompressed temp;
        temp.score = firstHalf.score;
        temp.high = firstHalf.high | (i << 2);
        temp.low = firstHalf.low;
        encodeSubblockHelper(pIn, inMask, &temp, flipped, true, pBaseColors + 3,
                             kModifierChoices[i]);
        if (i == 0) {
            *pCompressed = temp;
        } else {
            takeBest(pCompressed, &temp);
        }
    }
}

} // namespace

extern "C" {

void etc1_decode_block(const uint8_t* pIn, uint8_t* pOut) {
    const uint32_t high = tess::bytes::loadU32BE(pIn);
    const uint32_t low = tess::bytes::loadU32BE(pIn + 4);
    int r1, r2, g1, g2, b1, b2;
    if (high & 2) {
        int rBase = int(high >> 27);
        int gBase = int(high >> 19);
        int bBase = int(high >> 11);
        r1 = convert5To8(rBase);
        r2 = convert5To8(rBase + kDifferentialDelta[(high >> 24) & 7]);
        g1 = convert5To8(gBase);
        g2 = convert5To8(gBase + kDifferentialDelta[(high >> 16) & 7]);
        b1 = convert5To8(bBase);
        b2 = convert5To8(bBase + kDifferentialDelta[(high >> 8) & 7]);
    } else {
        r1 = convert4To8(int(high >> 28));
        r2 = convert4To8(int(high >> 24));
        g1 = convert4To8(int(high >> 20));
        g2 = convert4To8(int(high >> 16));
        b1 = convert4To8(int(high >> 12));
        b2 = convert4To8(int(high >> 8));
    }
    const int tableIndexA = int((high >> 5) & 7);
    const int tableIndexB = int((high >> 2) & 7);
    const bool flipped = (high & 1) != 0;
    decodeSubblock(pOut, r1, g1, b1, kModifierTable[tableIndexA], low, false, flipped);
    decodeSubblock(pOut, r2, g2, b2, kModifierTable[tableIndexB], low, true, flipped);
}

void etc1_encode_block(const uint8_t* pIn, uint32_t inMask, uint8_t* pOut) {
    uint8_t colors[6];
    uint8_t flippedColors[6];
    averageColorsSubblock(pIn, inMask, colors, false, false);
    averageColorsSubblock(pIn, inMask, colors + 3, false, true);
    averageColorsSubblock(pIn, inMask, flippedColors, true, false);
    averageColorsSubblock(pIn, inMask, flippedColors + 3, true, true);

    EtcCompressed a;
    EtcCompressed b;
    etcEncodeBlockHelper(pIn, inMask, colors, &a, false);
    etcEncodeBlockHelper(pIn, inMask, flippedColors, &b, true);
    takeBest(&a, &b);
    tess::bytes::storeU32BE(pOut, a.high);
    tess::bytes::storeU32BE(pOut + 4, a.low);
}

int etc1_encode_image(const uint8_t* pIn, uint32_t width, uint32_t height, uint32_t pixelSize,
                      uint32_t stride, uint8_t* pOut) {
    if (pixelSize < 2 || pixelSize > 3) {
        return -1;
    }
    static const unsigned short kYMask[5] = {0x0, 0xf, 0xff, 0xfff, 0xffff};
    static const unsigned short kXMask[5] = {0x0, 0x1111, 0x3333, 0x7777, 0xffff};
    uint8_t block[ETC1_DECODED_BLOCK_SIZE];
    uint8_t encoded[ETC1_ENCODED_BLOCK_SIZE];
    const uint32_t encodedWidth = (width + 3) & ~3u;
    const uint32_t encodedHeight = (height + 3) & ~3u;
    for (uint32_t y = 0; y < encodedHeight; y += 4) {
        uint32_t yEnd = height - y < 4 ? height - y : 4;
        for (uint32_t x = 0; x < encodedWidth; x += 4) {
            uint32_t xEnd = width - x < 4 ? width - x : 4;
            uint32_t mask = kXMask[xEnd] & kYMask[yEnd];
            memset(block, 0, sizeof(block));
            for (uint32_t cy = 0; cy < yEnd; ++cy) {
                uint8_t* q = block + (cy * 4) * 3;
                const uint8_t* p = pIn + pixelSize * x + stride * (y + cy);
                if (pixelSize == 3) {
                    memcpy(q, p, xEnd * 3);
                } else {
                    for (uint32_t cx = 0; cx < xEnd; ++cx) {
                        int pixel = (p[1] << 8) | p[0];
                        *q++ = uint8_t(convert5To8(pixel >> 11));
                        *q++ = uint8_t(convert6To8(pixel >> 5));
                        *q++ = uint8_t(convert5To8(pixel));
                        p += pixelSize;
                    }
                }
            }
            etc1_encode_block(block, mask, encoded);
            memcpy(pOut, encoded, sizeof(encoded));
            pOut += sizeof(encoded);
        }
    }
    return 0;
}

int etc1_decode_image(const uint8_t* pIn, uint8_t* pOut, uint32_t width, uint32_t height,
                      uint32_t pixelSize, uint32_t stride) {
    if (pixelSize < 2 || pixelSize > 3) {
        return -1;
    }
    uint8_t block[ETC1_DECODED_BLOCK_SIZE];
    const uint32_t encodedWidth = (width + 3) & ~3u;
    const uint32_t encodedHeight = (height + 3) & ~3u;
    for (uint32_t y = 0; y < encodedHeight; y += 4) {
        uint32_t yEnd = height - y < 4 ? height - y : 4;
        for (uint32_t x = 0; x < encodedWidth; x += 4) {
            uint32_t xEnd = width - x < 4 ? width - x : 4;
            etc1_decode_block(pIn, block);
            pIn += ETC1_ENCODED_BLOCK_SIZE;
            for (uint32_t cy = 0; cy < yEnd; ++cy) {
                const uint8_t* q = block + (cy * 4) * 3;
                uint8_t* p = pOut + pixelSize * x + stride * (y + cy);
                if (pixelSize == 3) {
                    memcpy(p, q, xEnd * 3);
                } else {
                    for (uint32_t cx = 0; cx < xEnd; ++cx) {
                        uint8_t r = *q++;
                        uint8_t g = *q++;
                        uint8_t b = *q++;
                        uint32_t pixel = uint32_t((r >> 3) << 11) | uint32_t((g >> 2) << 5) |
                                         uint32_t(b >> 3);
                        *p++ = uint8_t(pixel);
                        *p++ = uint8_t(pixel >> 8);
                    }
                }
            }
        }
    }
    return 0;
}

uint32_t etc1_get_encoded_data_size(uint32_t width, uint32_t height) {
    return (((width + 3) & ~3u) * ((height + 3) & ~3u)) >> 1;
}

void etc1_pkm_format_header(uint8_t* pHeader, uint32_t width, uint32_t height) {
    memcpy(pHeader, kPkmMagic, sizeof(kPkmMagic));
    writeBE16(pHeader + kPkmFormatOffset, kPkmFormatEtc1);
    writeBE16(pHeader + kPkmEncodedWidthOffset, (width + 3) & ~3u);
    writeBE16(pHeader + kPkmEncodedHeightOffset, (height + 3) & ~3u);
    writeBE16(pHeader + kPkmWidthOffset, width);
    writeBE16(pHeader + kPkmHeightOffset, height);
}

int etc1_pkm_is_valid(const uint8_t* pHeader) {
    if (memcmp(pHeader, kPkmMagic, sizeof(kPkmMagic)) != 0) {
        return 0;
    }
    uint32_t format = readBE16(pHeader + kPkmFormatOffset);
    uint32_t encodedWidth = readBE16(pHeader + kPkmEncodedWidthOffset);
    uint32_t encodedHeight = readBE16(pHeader + kPkmEncodedHeightOffset);
    uint32_t width = readBE16(pHeader + kPkmWidthOffset);
    uint32_t height = readBE16(pHeader + kPkmHeightOffset);
    return format == kPkmFormatEtc1 && encodedWidth >= width && encodedWidth - width < 4 &&
           encodedHeight >= height && encodedHeight - height < 4;
}

uint32_t etc1_pkm_get_width(const uint8_t* pHeader) { return readBE16(pHeader + kPkmWidthOffset); }

uint32_t etc1_pkm_get_height(const uint8_t* pHeader) {
    return readBE16(pHeader + kPkmHeightOffset);
}
}
