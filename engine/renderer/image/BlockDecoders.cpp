/*
 * Expands compressed blocks into 32-bit pixels through one path shared by both families.
 * decodeBlocks walks the whole blocks row by row, decodeBlock unpacks one into a local 4 x 4
 * array, and its rows are then copied into the picture. A function pointer supplies the family's
 * table of four colours; the alpha layouts and the 2-bit colour indices are handled in common.
 * Buffer sizes are not checked here.
 */
#include "engine/renderer/image/BlockDecoders.h"

#include "engine/base/ByteOrder.h"
#include "engine/renderer/image/ImageCodec.h"

#include <cstring>

namespace tess {

namespace {

// Bytes 0 and 2 of a pixel are worked on together in one word and green in another, which leaves
// spare bits above each channel for sums; the masks then drop the fraction bits.
constexpr uint32_t kRedBlueMask = 0x00FF00FF;
constexpr uint32_t kGreenMask = 0xFF00;

// The three alpha layouts shared by both families (flag values 1, 3, 5).
enum class AlphaKind { None = 1, Explicit = 3, Interpolated = 5 };

// Four colours of a block, before alpha.
using ColourTable = uint32_t[4];
using ColourDecoder = void (*)(const uint8_t* block, uint32_t alphaByte, ColourTable colours,
                               AlphaKind kind);

// 21/64 stands in for one third: channel values 248 and 0 give 496 * 21 >> 6 = 162. The largest
// product, 3 * 255 * 21 = 16065, fits in 16 bits, so the two channels sharing a word stay apart.
uint32_t mixTwoThirds(uint32_t rbA, uint32_t gA, uint32_t rbB, uint32_t gB) {
    return (((2 * rbA + rbB) * 21) >> 6 & kRedBlueMask) | (((2 * gA + gB) * 21) >> 6 & kGreenMask);
}

void s3tcColours(const uint8_t* block, uint32_t alpha, ColourTable colours, AlphaKind kind) {
    const uint32_t c0 = bytes::loadU16LE(block);
    const uint32_t c1 = bytes::loadU16LE(block + 2);
    auto unpack = [](uint32_t c, uint32_t* rb, uint32_t* g) {
        const uint32_t red = ((c >> 11) & 0x1F) << 3;
        const uint32_t blue = (c & 0x1F) << 3;
        uint32_t green = ((c >> 5) & 0x3F) << 2;
        green |= green >> 6;
        *rb = red | blue << 16;
        *g = green << 8;
    };
    uint32_t rb0, g0, rb1, g1;
    unpack(c0, &rb0, &g0);
    unpack(c1, &rb1, &g1);
    colours[0] = rb0 | g0 | alpha;
    colours[1] = rb1 | g1 | alpha;
    // Without alpha the order of the endpoints picks the mode: c0 above c1 gives two blends,
    // otherwise one average and a fully transparent entry. Blocks with their own alpha use the two
    // blends in either order.
    if (c0 > c1 || kind != AlphaKind::None) {
        colours[2] = mixTwoThirds(rb0, g0, rb1, g1) | alpha;
        colours[3] = mixTwoThirds(rb1, g1, rb0, g0) | alpha;
    } else {
        colours[2] = ((rb0 + rb1) >> 1 & kRedBlueMask) | ((g0 + g1) >> 1 & kGreenMask) | alpha;
        colours[3] = 0;
    }
}

void atcColours(const uint8_t* block, uint32_t alpha, ColourTable colours, AlphaKind) {
    const uint32_t c0 = bytes::loadU16LE(block);
    const uint32_t c1 = bytes::loadU16LE(block + 2);
    uint32_t rb0 = ((c0 << 3) | (c0 << 9)) & 0x00F800F8;
    uint32_t g0 = (c0 << 6) & 0xFC00;
    uint32_t rb1 = ((c1 << 3) | (c1 << 8)) & 0x00F800F8;
    uint32_t g1 = (c1 << 5) & 0xFC00;
    g0 += (g0 >> 6) & 0x300;
    g1 += (g1 >> 6) & 0x300;
    // The top bit of c0 picks the mode, so the alpha kind is not consulted. When it is clear the
    // endpoints sit at entries 0 and 3 with the blends between them, unlike s3tcColours, which has
    // them at 0 and 1.
    if ((c0 & 0x8000) == 0) {
        colours[0] = rb0 | g0 | alpha;
        colours[1] = mixTwoThirds(rb0, g0, rb1, g1) | alpha;
        colours[2] = mixTwoThirds(rb1, g1, rb0, g0) | alpha;
        colours[3] = rb1 | g1 | alpha;
    } else {
        colours[0] = 0;
        colours[1] = ((rb0 - (rb1 >> 2)) & kRedBlueMask) | ((g0 - (g1 >> 2)) & kGreenMask) | alpha;
        colours[2] = rb0 | g0 | alpha;
        colours[3] = rb1 | g1 | alpha;
    }
}

void decodeBlock(uint32_t* out, int stride, const uint8_t* block, AlphaKind kind,
                 ColourDecoder decodeColours) {
    uint64_t alphaBits = 0;
    if (kind != AlphaKind::None) {
        alphaBits = uint64_t(bytes::loadU32LE(block + 4)) << 32 |
                    bytes::loadU32LE(block);
        block += 8;
    }
    // Blocks with alpha start from a zero alpha byte, because the explicit case adds its value to
    // it and must not carry out of the byte.
    const uint32_t alphaByte = kind == AlphaKind::None ? 0xFF000000u : 0;
    ColourTable colours;
    decodeColours(block, alphaByte, colours, kind);
    uint32_t indices = bytes::loadU32LE(block + 4);

    uint32_t alphaTable[8] = {};
    if (kind == AlphaKind::Interpolated) {
        const uint32_t a0 = uint32_t(alphaBits & 0xFF);
        const uint32_t a1 = uint32_t((alphaBits >> 8) & 0xFF);
        alphaTable[0] = a0;
        alphaTable[1] = a1;
        if (a0 >= a1) {
            // a0 = 210 and a1 = 0 give 180, 150, 120, 90, 60 and 30 in entries 2 to 7.
            for (uint32_t i = 1; i <= 6; ++i) {
                alphaTable[i + 1] = ((7 - i) * a0 + i * a1) / 7;
            }
        } else {
            // a0 = 0 and a1 = 200 give 40, 80, 120 and 160 in entries 2 to 5; the last two entries
            // are then exactly 0 and 255.
            for (uint32_t i = 1; i <= 4; ++i) {
                alphaTable[i + 1] = ((5 - i) * a0 + i * a1) / 5;
            }
            alphaTable[6] = 0;
            alphaTable[7] = 255;
        }
        // Drops the two endpoint bytes; the 48 bits left are sixteen 3-bit indices.
        alphaBits >>= 16;
    }
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            uint32_t pixel = colours[indices & 3];
            indices >>= 2;
            if (kind == AlphaKind::Interpolated) {
                pixel = (pixel & 0x00FFFFFF) | alphaTable[alphaBits & 7] << 24;
                alphaBits >>= 3;
            } else {
                // Multiplying by 0x11 spreads 4 bits over 0 to 255: 8 gives 136 and 15 gives 255.
                // Without alpha alphaBits is zero, so the alpha from the colour table stays.
                pixel += uint32_t(alphaBits & 0xF) * 0x11 << 24;
                alphaBits >>= 4;
            }
            out[y * stride + x] = pixel;
        }
    }
}

void decodeBlocks(const uint8_t* encoded, uint8_t* decoded, int width, int height,
                  AlphaKind kind, ColourDecoder decodeColours) {
    const int blockBytes = kind == AlphaKind::None ? kBlockBytesNoAlpha : kBlockBytesWithAlpha;
    const int blocksAcross = width / 4;
    const int blocksDown = height / 4;
    uint32_t block[16];
    for (int by = 0; by < blocksDown; ++by) {
        for (int bx = 0; bx < blocksAcross; ++bx) {
            decodeBlock(block, 4, encoded, kind, decodeColours);
            encoded += blockBytes;
            for (int y = 0; y < 4; ++y) {
                memcpy(decoded + ((int64_t(by) * 4 + y) * width + int64_t(bx) * 4) * 4,
                       block + y * 4, 16);
            }
        }
    }
}

} // namespace

void s3tc_decode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth,
                 int pixelsHeight, S3TCDecodeFlag decodeFlag) {
    // The cast relies on AlphaKind and the flag enum using the same values 1, 3 and 5.
    decodeBlocks(encodeData, decodeData, pixelsWidth, pixelsHeight,
                 static_cast<AlphaKind>(decodeFlag), s3tcColours);
}

void atitc_decode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth,
                  int pixelsHeight, ATITCDecodeFlag decodeFlag) {
    decodeBlocks(encodeData, decodeData, pixelsWidth, pixelsHeight,
                 static_cast<AlphaKind>(decodeFlag), atcColours);
}

} // namespace tess
