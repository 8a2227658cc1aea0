// The timelapse player's program texts, exactly as its drawing needs them,
// and the picture packing its stream thread publishes with: decoded frames
// with padded rows in each carried format, odd sides included, and other
// formats through the I420 converter.
#include "app/video/TimelapsePlayer.h"
#include "app/video/YuvFrames.h"
#include "tests/app/video/VideoTestFrames.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
}

#include <string>

namespace {

using tess::test::FramePtr;
using tess::test::paddedFrame;

TEST(TimelapsePlayerTest, TheProgramTextsAreTheOnesTheDrawingIsSpecifiedWith) {
    EXPECT_STREQ(VideoSpeedPlay::vertexShader(),
                 "attribute vec4 a_position;attribute vec2 a_texCoord;\n#ifdef GL_ES\nvarying mediump vec2 "
                 "v_texCoord;\n#else\nvarying vec2 v_texCoord;\n#endif\nvoid main(void){gl_Position = TS_PMatrix * "
                 "a_position;v_texCoord = a_texCoord;}");
    // The other two expected texts are built from this one. GLSL fills a mat3 column by column, so
    // the product gives red = y + 1.13983 v, green = y - 0.39465 u - 0.58060 v and blue = y +
    // 2.03211 u; with u at 0.1 and v at 0, blue is y + 0.203.
    const std::string nv12 =
        "uniform sampler2D y_texture;uniform sampler2D u_texture;\n#ifdef GL_ES\nvarying mediump vec2 "
        "v_texCoord;\n#else\nvarying vec2 v_texCoord;\n#endif\nvoid main(void){\n#ifdef GL_ES\nmediump vec3 "
        "yuv;lowp vec3 rgb;\n#else\nvec3 yuv;vec3 rgb;\n#endif\nyuv.x = texture2D(y_texture, v_texCoord).r;yuv.y = "
        "texture2D(u_texture, v_texCoord).r - 0.5;yuv.z = texture2D(u_texture, v_texCoord).a - 0.5;rgb = mat3( 1,   "
        "    1,         1,0,       -0.39465,  2.03211,1.13983, -0.58060,  0) * yuv;gl_FragColor = vec4(rgb, 1);}";
    EXPECT_EQ(VideoSpeedPlay::fragmentShader(YuvProgramKind::Nv12), nv12);

    // The others differ only in where U and V are read.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        // A piece that is not found gives an empty string, not the unchanged text, so an edit to
        // the base that breaks a replacement fails the comparison below.
        const size_t at = text.find(from);
        return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
    };
    const std::string u = "yuv.y = texture2D(u_texture, v_texCoord).r";
    const std::string v = "yuv.z = texture2D(u_texture, v_texCoord).a";
    // U and V swap channels. The pieces stop before the " - 0.5", so the centring stays in place,
    // and the first replacement cannot create a match for the second.
    const std::string nv21 = replaced(replaced(nv12, u, "yuv.y = texture2D(u_texture, v_texCoord).a"), v,
                                      "yuv.z = texture2D(u_texture, v_texCoord).r");
    EXPECT_EQ(VideoSpeedPlay::fragmentShader(YuvProgramKind::Nv21), nv21);
    const std::string threePlane =
        replaced(replaced(nv12, v, "yuv.z = texture2D(v_texture, v_texCoord).r"), "uniform sampler2D u_texture;",
                 "uniform sampler2D u_texture;uniform sampler2D v_texture;");
    EXPECT_EQ(VideoSpeedPlay::fragmentShader(YuvProgramKind::ThreePlane), threePlane);
}

// A frame with rows padded to 64 bytes; byte (plane p, row r, column c) is
// p * 100 + r * 10 + c (mod 256), and the padding is 0xEE.
FramePtr numberedFrame(int format, int width, int height) {
    FramePtr frame = paddedFrame(format, width, height);
    if (!frame) {
        return nullptr;
    }
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    const int planes = av_pix_fmt_count_planes(static_cast<AVPixelFormat>(format));
    for (int p = 0; p < planes; ++p) {
        // Chroma rows round up: height 5 with a shift of 1 gives -5 >> 1 = -3, hence 3 rows. A
        // format with full-height chroma has a shift of 0 and gets all rows.
        const int rows = p == 0 ? height : -((-height) >> descriptor->log2_chroma_h);
        for (int r = 0; r < rows; ++r) {
            // The loop runs to linesize, so the numbering goes on into the padding. In an 8 wide
            // frame byte 8 of row 0 is 8, while row 1 starts at 10, so a copy that ran past the
            // width would not match.
            for (int c = 0; c < frame->linesize[p]; ++c) {
                frame->data[p][r * frame->linesize[p] + c] = uint8_t(p * 100 + r * 10 + c);
            }
        }
    }
    return frame;
}

TEST(TimelapsePlayerTest, FramesArePackedRowByRowWithEachChromaRowFromItsOwnRow) {
    struct Case {
        int format, width, height;
        uint64_t used;
    };
    // Odd sides halve downward in the packed picture: 7x5 in I420 takes 35 luma bytes and two
    // planes of 2 rows by 3 bytes, 47 in all, and the frame's third chroma row is left out. A 1x1
    // picture has no chroma and takes 1 byte.
    const Case cases[] = {
        {AV_PIX_FMT_YUV420P, 8, 4, 8 * 4 + 2 * 4 * 2},
        {AV_PIX_FMT_YUVJ420P, 7, 5, 7 * 5 + 2 * 3 * 2},
        {AV_PIX_FMT_NV12, 7, 5, 7 * 5 + 3 * 2 * 2}, // three whole pairs per row
        {AV_PIX_FMT_NV12, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        FramePtr frame = numberedFrame(c.format, c.width, c.height);
        ASSERT_TRUE(frame);
        const YuvPictureLayout layout = yuvPictureLayout(c.width, c.height, c.format);
        ASSERT_EQ(layout.usedBytes, c.used);
        // The fill exposes bytes the copy leaves alone, in the picture as well as in the tail.
        std::string out(layout.recordSize, '\x55');
        auto* bytes = reinterpret_cast<uint8_t*>(out.data());
        ASSERT_TRUE(copyYuvFrame(frame.get(), bytes, out.size()));
        std::string expected;
        for (int r = 0; r < c.height; ++r) {
            for (int x = 0; x < c.width; ++x) expected += char(uint8_t(r * 10 + x));
        }
        const int chromaRows = c.height / 2;
        // NV12 keeps U and V side by side in one plane, so a row of width 7 gives 2 * 3 = 6 bytes.
        const int chromaBytes = c.format == AV_PIX_FMT_NV12 ? 2 * (c.width / 2) : c.width / 2;
        for (int p = 1; p <= (c.format == AV_PIX_FMT_NV12 ? 1 : 2); ++p) {
            for (int r = 0; r < chromaRows; ++r) {
                for (int x = 0; x < chromaBytes; ++x) expected += char(uint8_t(p * 100 + r * 10 + x));
            }
        }
        expected.append(layout.recordSize - layout.usedBytes, '\0'); // the tail is cleared
        EXPECT_EQ(out, expected);
        // An output short of the layout takes nothing.
        std::string small(layout.usedBytes - 1, '\x55');
        // One byte short of the used size must be refused before anything is written, which the
        // untouched fill shows. For the 1x1 case this buffer has size 0.
        EXPECT_FALSE(copyYuvFrame(frame.get(), reinterpret_cast<uint8_t*>(small.data()), small.size()));
        EXPECT_EQ(small, std::string(layout.usedBytes - 1, '\x55'));
    }
}

TEST(TimelapsePlayerTest, OnlyTheThreeCarriedFormatsAreCopiedAndTheRestConvertToI420) {
    struct Case {
        int format;
        bool carried;
    };
    // NV21 counts as not carried although a program text exists for it, so its frames go through
    // the converter.
    const Case cases[] = {{AV_PIX_FMT_YUV420P, true}, {AV_PIX_FMT_YUVJ420P, true}, {AV_PIX_FMT_NV12, true},
                          {AV_PIX_FMT_NV21, false},   {AV_PIX_FMT_YUV444P, false}, {AV_PIX_FMT_YUV422P, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(isCarriedYuvFormat(c.format), c.carried);
        EXPECT_EQ(carriedYuvFormat(c.format), c.carried ? c.format : int(AV_PIX_FMT_YUV420P));
        FramePtr frame = numberedFrame(c.format, 9, 7);
        ASSERT_TRUE(frame);
        YuvFrameConverter converter;
        const AVFrame* carried = converter.carried(frame.get());
        ASSERT_NE(carried, nullptr);
        // A carried format comes back as the same frame, without a copy; another format comes back
        // as a different frame. Nothing here frees the pointer, and the converter stays in scope
        // while it is read.
        EXPECT_EQ(carried == frame.get(), c.carried);
        EXPECT_EQ(carried->format, carriedYuvFormat(c.format));
        EXPECT_EQ(carried->width, 9);
        EXPECT_EQ(carried->height, 7);
        if (!c.carried) {
            std::string out(yuvPictureLayout(9, 7, carried->format).recordSize, '\0');
            // The next call succeeds with this same buffer, so the refusal is about the format,
            // not the room.
            EXPECT_FALSE(copyYuvFrame(frame.get(), reinterpret_cast<uint8_t*>(out.data()), out.size()));
            EXPECT_TRUE(copyYuvFrame(carried, reinterpret_cast<uint8_t*>(out.data()), out.size()));
        }
    }
    // Luma survives the conversion of a 4:4:4 frame as it is.
    FramePtr full = numberedFrame(AV_PIX_FMT_YUV444P, 16, 8);
    YuvFrameConverter converter;
    const AVFrame* converted = converter.carried(full.get());
    ASSERT_NE(converted, nullptr);
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(converted->data[0] + r * converted->linesize[0]), 16),
                  std::string(reinterpret_cast<const char*>(full->data[0] + r * full->linesize[0]), 16));
    }
    // Nothing to convert in an empty frame.
    FramePtr empty(av_frame_alloc());
    // The converter has just converted a frame, so null here also shows that it does not hand back
    // its previous result.
    EXPECT_EQ(converter.carried(empty.get()), nullptr);
    uint8_t byte = 0;
    EXPECT_FALSE(copyYuvFrame(empty.get(), &byte, 1));
}

} // namespace
