// The live player's arithmetic without a window: the byte layouts of the
// picture hand-off, the fitting rule, the choice of YUV program, and the
// records made from decoded frames (copied as they are, or converted to
// I420 for every other format).
#include "app/video/VideoPlayer.h"
#include "app/video/YuvFrames.h"
#include "app/video/YuvPrograms.h"
#include "tests/app/video/VideoTestFrames.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// One expected result of yuvPictureLayout. recordSize is width x height x 1.5 cut to a whole byte,
// while usedBytes is where the last plane ends, so the two part when a side is odd. uOffset also
// stands for the start of the interleaved pairs in the NV formats, whose vOffset is 0. The chroma
// sides are counted in samples, not bytes.
struct LayoutCase {
    const char* name;
    int width, height, format;
    bool planar;
    uint64_t recordSize, uOffset, vOffset, usedBytes;
    uint32_t chromaWidth, chromaHeight;
};

// Each chroma side is halved on its own and rounded down, which is why offsets cannot be derived
// from the total size. For 1366x768 the luma takes 1,049,088 bytes, one chroma plane 683 x 384 =
// 262,272, so V begins at 1,311,360. A 1x1 picture has one luma byte and no chroma at all, yet it
// is not empty.
TEST(VideoPlayerLayout, PlanesLieBackToBackWithIntegerHalves) {
    const LayoutCase cases[] = {
        {"1280x720 I420", 1280, 720, AV_PIX_FMT_YUV420P, true, 1382400, 921600, 1152000, 1382400, 640, 360},
        {"1280x720 YUVJ420P", 1280, 720, AV_PIX_FMT_YUVJ420P, true, 1382400, 921600, 1152000, 1382400, 640, 360},
        {"1280x720 NV12", 1280, 720, AV_PIX_FMT_NV12, false, 1382400, 921600, 0, 1382400, 640, 360},
        {"1280x720 NV21", 1280, 720, AV_PIX_FMT_NV21, false, 1382400, 921600, 0, 1382400, 640, 360},
        // 641 x 481 x 1.5 = 462,481.5: the record holds 462,481 bytes, of
        // which the planes fill 308,321 + 2 x 240 x 320.
        {"641x481 I420", 641, 481, AV_PIX_FMT_YUV420P, true, 462481, 308321, 385121, 461921, 320, 240},
        {"641x481 NV12", 641, 481, AV_PIX_FMT_NV12, false, 462481, 308321, 0, 461921, 320, 240},
        {"1366x768 I420", 1366, 768, AV_PIX_FMT_YUV420P, true, 1573632, 1049088, 1311360, 1573632, 683, 384},
        {"1x1 I420", 1, 1, AV_PIX_FMT_YUV420P, true, 1, 1, 1, 1, 0, 0},
        {"0x720", 0, 720, AV_PIX_FMT_YUV420P, true, 0, 0, 0, 0, 0, 0},
        {"-2x2", -2, 2, AV_PIX_FMT_NV12, true, 0, 0, 0, 0, 0, 0},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const YuvPictureLayout layout = yuvPictureLayout(c.width, c.height, c.format);
        EXPECT_EQ(layout.recordSize, c.recordSize);
        EXPECT_EQ(layout.usedBytes, c.usedBytes);
        // Must hold for any size: the planes are written into a record of recordSize bytes, so a
        // layout that used more would write past its end.
        EXPECT_LE(layout.usedBytes, layout.recordSize);
        // With a zero or negative side only the two sizes are promised to be 0. The remaining
        // columns of such rows are fillers and are not compared, so the planar flag given for -2x2
        // means nothing.
        if (c.usedBytes == 0) {
            continue;
        }
        EXPECT_EQ(layout.planar, c.planar);
        EXPECT_EQ(layout.uOffset, c.uOffset);
        EXPECT_EQ(layout.vOffset, c.vOffset);
        EXPECT_EQ(layout.chromaWidth, c.chromaWidth);
        EXPECT_EQ(layout.chromaHeight, c.chromaHeight);
    }
}

// Expected scales and centre for one node and picture. x and y are whole numbers held as floats,
// because the node's half sides are truncated.
struct FitCase {
    const char* name;
    float nodeWidth, nodeHeight, pictureWidth, pictureHeight;
    bool stretch;
    float scaleX, scaleY, x, y;
};

// The height gives the first scale, and the width replaces it only if the picture would then be
// too wide. Node 641x361 with a 1280x720 picture: 361/720 makes it about 641.8 wide, more than
// 641, so the scale becomes 641/1280. The centre is 320, 180, from 320.5 and 180.5. Stretching
// gives each axis its own ratio instead, and a picture without sides must not lead to a division
// by zero.
TEST(VideoPlayerFit, ThePictureFillsTheHeightUnlessItWouldOverflowTheWidth) {
    const FitCase cases[] = {
        // 853/720 would make it about 1516 wide: the width decides.
        {"wide picture, tall node", 640, 853, 1280, 720, false, 0.5f, 0.5f, 320, 426},
        {"the same stretched", 640, 853, 1280, 720, true, 0.5f, 853.0f / 720.0f, 320, 426},
        {"tall picture fills the height", 640, 853, 720, 1280, false, 853.0f / 1280.0f, 853.0f / 1280.0f, 320,
         426},
        {"node sides are truncated first", 640.9f, 853.7f, 1280, 720, false, 0.5f, 0.5f, 320, 426},
        {"odd node: halves truncate", 641, 361, 1280, 720, false, 641.0f / 1280.0f, 641.0f / 1280.0f, 320, 180},
        {"exact fit", 1280, 720, 1280, 720, false, 1, 1, 640, 360},
        {"an empty picture keeps scale 1", 640, 480, 0, 0, false, 1, 1, 320, 240},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureFit fit = fitPicture(c.nodeWidth, c.nodeHeight, c.pictureWidth, c.pictureHeight, c.stretch);
        EXPECT_FLOAT_EQ(fit.scaleX, c.scaleX);
        EXPECT_FLOAT_EQ(fit.scaleY, c.scaleY);
        EXPECT_FLOAT_EQ(fit.position.x, c.x);
        EXPECT_FLOAT_EQ(fit.position.y, c.y);
    }
}

// The shader sources are compared as text, with no GL context, so even a change of spacing in the
// matrix or in the sampling lines fails here.
TEST(VideoPlayerPrograms, EachFormatHasItsProgramAndTheSharedMatrix) {
    EXPECT_EQ(yuvProgramKindFor(AV_PIX_FMT_NV12), YuvProgramKind::Nv12);
    EXPECT_EQ(yuvProgramKindFor(AV_PIX_FMT_NV21), YuvProgramKind::Nv21);
    EXPECT_EQ(yuvProgramKindFor(AV_PIX_FMT_YUV420P), YuvProgramKind::ThreePlane);
    EXPECT_EQ(yuvProgramKindFor(AV_PIX_FMT_YUVJ420P), YuvProgramKind::ThreePlane);
    EXPECT_EQ(yuvProgramKindFor(AV_PIX_FMT_YUV444P), YuvProgramKind::ThreePlane);
    EXPECT_NE(std::string(yuvVertexShader()).find("TS_PMatrix * a_position"), std::string::npos);
    for (YuvProgramKind kind : {YuvProgramKind::Nv12, YuvProgramKind::Nv21, YuvProgramKind::ThreePlane}) {
        const std::string text = yuvFragmentShader(kind);
        EXPECT_NE(text.find("0.0, -0.39465, 2.03211"), std::string::npos);
        EXPECT_NE(text.find("1.13983, -0.58060, 0.0"), std::string::npos);
        // Only the three-plane program reads a third texture; the NV programs find U and V
        // together in one, so the name must be absent from them.
        EXPECT_EQ(text.find("v_texture") != std::string::npos, kind == YuvProgramKind::ThreePlane);
    }
    // NV21 reads its pairs the other way round.
    EXPECT_NE(std::string(yuvFragmentShader(YuvProgramKind::Nv12)).find("yuv.y = texture2D(u_texture, v_texCoord).r"),
              std::string::npos);
    EXPECT_NE(std::string(yuvFragmentShader(YuvProgramKind::Nv21)).find("yuv.y = texture2D(u_texture, v_texCoord).a"),
              std::string::npos);
}

// ---------------------------------------------------------------- records from frames

using tess::test::FramePtr;
// Lets unique_ptr hand a record back through the player's own release function, so that a test
// leaving early on a failed ASSERT still frees it.
struct RecordFreer {
    void operator()(VideoPlayer::VideoPlayerData* record) const { VideoPlayer::freeVideoPlayerData(record); }
};
using RecordPtr = std::unique_ptr<VideoPlayer::VideoPlayerData, RecordFreer>;

// A frame with padded rows, each byte a function of its plane, row and
// column, so that a misplaced row shows.
FramePtr makeFrame(AVPixelFormat format, int width, int height) {
    FramePtr frame = tess::test::paddedFrame(format, width, height);
    if (!frame) {
        return nullptr;
    }
    // Stops at the first missing plane, so NV12 and NV21 fill two and the planar formats three.
    for (int plane = 0; plane < 4 && frame->data[plane] != nullptr; ++plane) {
        // Chroma rows round up here, as the decoder's frames have them: 21 luma rows come with 11
        // chroma rows, although the record keeps only 10.
        const int rows = plane == 0 ? height : (format == AV_PIX_FMT_YUV444P ? height : (height + 1) / 2);
        for (int row = 0; row < rows; ++row) {
            // Runs over the whole linesize, so the padding is filled too and holds no zeros by
            // default. The value wraps at 256: plane 1, row 2, column 5 gives 64 + 6 + 35 = 105.
            for (int column = 0; column < frame->linesize[plane]; ++column) {
                frame->data[plane][row * frame->linesize[plane] + column] =
                    static_cast<uint8_t>(plane * 64 + row * 3 + column * 7);
            }
        }
    }
    return frame;
}

// The column counts bytes, not samples: in plane 1 of an NV12 frame columns 0 and 1 are the U and
// V of the same pair.
uint8_t planeByte(const AVFrame* frame, int plane, int row, int column) {
    return frame->data[plane][row * frame->linesize[plane] + column];
}

// These formats are carried unchanged, so no converter is passed. The odd 37x21 cases matter most:
// the frame has 19 x 11 chroma samples, the record 18 x 10, and the last column and row are left
// out rather than shifting what follows.
TEST(VideoPlayerRecords, PlanarAndNv12FramesAreCopiedRowByRowWithoutTheirPadding) {
    struct Case {
        AVPixelFormat format;
        int width, height;
    };
    const Case cases[] = {{AV_PIX_FMT_YUV420P, 38, 22}, {AV_PIX_FMT_YUVJ420P, 37, 21}, {AV_PIX_FMT_NV12, 37, 21},
                          {AV_PIX_FMT_NV12, 64, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(av_get_pix_fmt_name(c.format)) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        FramePtr frame = makeFrame(c.format, c.width, c.height);
        ASSERT_TRUE(frame);
        RecordPtr record(VideoPlayer::makeVideoPlayerData(frame.get(), 1.0, nullptr));
        ASSERT_TRUE(record);
        const YuvPictureLayout layout = yuvPictureLayout(c.width, c.height, c.format);
        EXPECT_EQ(record->format, c.format);
        EXPECT_EQ(record->width, c.width);
        EXPECT_EQ(record->height, c.height);
        EXPECT_EQ(record->size, layout.recordSize);
        EXPECT_DOUBLE_EQ(record->pts, 1.0);
        for (int row = 0; row < c.height; ++row) {
            for (int column = 0; column < c.width; ++column) {
                // ASSERT rather than EXPECT, here and in the chroma loops: one misplaced row would
                // otherwise report hundreds of bytes.
                ASSERT_EQ(record->data[row * c.width + column], planeByte(frame.get(), 0, row, column))
                    << "luma " << row << "," << column;
            }
        }
        // Bytes in one packed chroma row of the record. At width 37 that is 18 for a plane of its
        // own and 36 for interleaved pairs.
        const uint32_t chromaRow = layout.planar ? layout.chromaWidth : 2 * layout.chromaWidth;
        for (uint32_t row = 0; row < layout.chromaHeight; ++row) {
            for (uint32_t column = 0; column < chromaRow; ++column) {
                ASSERT_EQ(record->data[layout.uOffset + row * chromaRow + column],
                          planeByte(frame.get(), 1, int(row), int(column)))
                    << "chroma " << row << "," << column;
                if (layout.planar) {
                    ASSERT_EQ(record->data[layout.vOffset + row * chromaRow + column],
                              planeByte(frame.get(), 2, int(row), int(column)));
                }
            }
        }
        // The bytes after the last plane must be zeroed, not left as allocated. For 37x21 the
        // record has 1,165 bytes and the planes fill 777 + 2 x 180 = 1,137, which leaves 28.
        for (uint64_t i = layout.usedBytes; i < layout.recordSize; ++i) {
            EXPECT_EQ(record->data[i], 0) << "tail byte " << i;
        }
    }
}

// A frame of flat chroma over a luma ramp, in a format the hand-off does
// not carry: the record is I420 with the same luma and chroma.
TEST(VideoPlayerRecords, OtherFormatsBecomeI420WithTheirLumaAndChroma) {
    struct Case {
        AVPixelFormat format;
        int width, height;
    };
    const Case cases[] = {{AV_PIX_FMT_YUV444P, 37, 21}, {AV_PIX_FMT_YUV422P, 40, 20}, {AV_PIX_FMT_NV21, 40, 20}};
    // One converter serves all three cases on purpose: the size changes after the first and only
    // the format after the second, so whatever it keeps has to follow both.
    YuvFrameConverter converter; // its scaler is kept from frame to frame
    for (const Case& c : cases) {
        SCOPED_TRACE(av_get_pix_fmt_name(c.format));
        FramePtr frame = makeFrame(c.format, c.width, c.height);
        ASSERT_TRUE(frame);
        for (int row = 0; row < c.height; ++row) {
            for (int column = 0; column < c.width; ++column) {
                // The ramp stays within 16 to 215, inside the limited luma range, and replaces
                // makeFrame's pattern. Row 20, column 36 gives 16 + 208 % 200 = 24.
                frame->data[0][row * frame->linesize[0] + column] = static_cast<uint8_t>(16 + (row * 5 + column * 3) % 200);
            }
        }
        // YUV444P and YUV422P have as many chroma rows as luma rows; NV21 has half.
        const int chromaRows = c.format == AV_PIX_FMT_NV21 ? c.height / 2 : c.height;
        for (int row = 0; row < chromaRows; ++row) {
            if (c.format == AV_PIX_FMT_NV21) {
                // Writes whole pairs only, so an odd linesize cannot lead to a write past the row.
                for (int column = 0; column + 1 < frame->linesize[1]; column += 2) {
                    frame->data[1][row * frame->linesize[1] + column] = 200;     // V
                    frame->data[1][row * frame->linesize[1] + column + 1] = 60; // U
                }
            } else {
                // Flat planes keep their value however the scaler averages neighbours, and 60
                // against 200 makes swapped U and V show at once.
                std::memset(frame->data[1] + row * frame->linesize[1], 60, size_t(frame->linesize[1]));
                std::memset(frame->data[2] + row * frame->linesize[2], 200, size_t(frame->linesize[2]));
            }
        }
        RecordPtr record(VideoPlayer::makeVideoPlayerData(frame.get(), 0.0, &converter));
        ASSERT_TRUE(record);
        // NV21 has a layout and a program of its own, but its frames are converted here like the
        // rest.
        EXPECT_EQ(record->format, AV_PIX_FMT_YUV420P);
        const YuvPictureLayout layout = yuvPictureLayout(c.width, c.height, AV_PIX_FMT_YUV420P);
        EXPECT_EQ(record->size, layout.recordSize);
        int worstLuma = 0;
        for (int row = 0; row < c.height; ++row) {
            for (int column = 0; column < c.width; ++column) {
                worstLuma = std::max(worstLuma, std::abs(int(record->data[row * c.width + column]) -
                                                         int(planeByte(frame.get(), 0, row, column))));
            }
        }
        // Luma is not resized, so only a rounding step of 1 is allowed; a larger difference would
        // point to a range conversion or a shifted row.
        EXPECT_LE(worstLuma, 1);
        for (uint64_t i = 0; i < uint64_t(layout.chromaWidth) * layout.chromaHeight; ++i) {
            ASSERT_NEAR(record->data[layout.uOffset + i], 60, 1) << i;
            ASSERT_NEAR(record->data[layout.vOffset + i], 200, 1) << i;
        }
    }
}

// A freshly allocated AVFrame has zero sides and no planes. Both it and a null frame must give
// null rather than an empty record, and without needing a converter.
TEST(VideoPlayerRecords, EmptyFramesMakeNoRecord) {
    EXPECT_EQ(VideoPlayer::makeVideoPlayerData(nullptr, 0.0, nullptr), nullptr);
    FramePtr empty(av_frame_alloc());
    EXPECT_EQ(VideoPlayer::makeVideoPlayerData(empty.get(), 0.0, nullptr), nullptr);
    VideoPlayer::freeVideoPlayerData(nullptr); // nothing to free
}

} // namespace
