// The display half of the media layer: overlays of every size with their
// NV12 planes, the contiguous copy the hand-off makes of a shown picture in
// each layout, only the newest picture being taken, and the hand-off
// between a displaying and a polling thread.
#include "app/video/MediaDisplay.h"
#include "app/video/PlayerQueues.h"
#include "app/video/TvPlayEntry.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Taken {
    int got = 0;
    std::string bytes;
    int width = 0;
    int height = 0;
    int format = -1;
    double pts = 0;
};

// One poll of the entry; the copy is freed here.
Taken poll() {
    Taken taken;
    uint8_t* data = nullptr;
    uint64_t size = 0;
    tvPlayUIUpdate(&data, &size, &taken.width, &taken.height, &taken.got, &taken.pts, &taken.format);
    if (taken.got) {
        taken.bytes.assign(reinterpret_cast<const char*>(data), size);
        std::free(data);
    }
    return taken;
}

// Every byte of a plane set from its row and column, so a copy that takes
// the wrong rows, line sizes or planes shows.
uint8_t patternByte(int plane, int row, int column) { return static_cast<uint8_t>(plane * 71 + row * 7 + column); }

void paintPlane(uint8_t* data, int lineSize, int plane, int rowBytes, int rows) {
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < rowBytes; ++column) {
            data[row * lineSize + column] = patternByte(plane, row, column);
        }
    }
}

// The hand-off's layout of a painted picture.
std::string expectedCopy(bool threePlanes, int width, int height) {
    std::string out;
    auto addPlane = [&](int plane, int rowBytes, int rows) {
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < rowBytes; ++column) {
                out += static_cast<char>(patternByte(plane, row, column));
            }
        }
    };
    addPlane(0, width, height);
    if (threePlanes) {
        addPlane(1, width / 2, height / 2);
        addPlane(2, width / 2, height / 2);
    } else {
        addPlane(1, width, height / 2);
    }
    out.resize(static_cast<size_t>(width) * height * 3 / 2, '\0');
    return out;
}

// A started entry over an initialised layer, with no hooks and no picture
// waiting; stopped again afterwards.
class HandOff : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MP_Init(0), 0);
        setTvPlayHooks(TvPlayHooks{});
        tvPlayVideo("/local/play.fm", nullptr);
    }
    void TearDown() override {
        MP_Quit();
        for (MP_Overlay* overlay : overlays) {
            MP_FreeYUVOverlay(overlay);
        }
    }
    MP_Overlay* overlay(int width, int height) {
        MP_Overlay* made = MP_CreateYUVOverlay(width, height, 0, nullptr);
        overlays.push_back(made);
        return made;
    }
    std::vector<MP_Overlay*> overlays;
};

TEST(MediaDisplayOverlay, OverlaysOfEverySizeHoldPackedNv12Planes) {
    const struct {
        int width, height;
    } sizes[] = {{640, 480}, {721, 405}, {1, 1}, {3, 5}, {2, 2}, {1920, 1081}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        MP_Overlay* overlay = MP_CreateYUVOverlay(size.width, size.height, 0x32315659 /* YV12 */, nullptr);
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->format, static_cast<uint32_t>(AV_PIX_FMT_NV12));
        EXPECT_EQ(overlay->w, size.width);
        EXPECT_EQ(overlay->h, size.height);
        ASSERT_NE(overlay->pict, nullptr);
        EXPECT_EQ(overlay->pixels, overlay->pict->data);
        EXPECT_EQ(overlay->pict->format, AV_PIX_FMT_NV12);

        int chromaRow = 2 * ((size.width + 1) / 2);
        int chromaRows = (size.height + 1) / 2;
        EXPECT_EQ(overlay->pict->linesize[0], size.width);
        EXPECT_EQ(overlay->pict->linesize[1], chromaRow);
        EXPECT_EQ(overlay->pixels[0], overlay->buffer);
        EXPECT_EQ(overlay->pixels[1] - overlay->pixels[0], size.width * size.height);
        EXPECT_EQ(overlay->pixels[2], nullptr);
        int bufferSize = av_image_get_buffer_size(AV_PIX_FMT_NV12, size.width, size.height, 1);
        EXPECT_EQ(bufferSize, size.width * size.height + chromaRow * chromaRows);
        // The whole buffer is the overlay's own: writing its last byte is
        // in bounds (ASan would say otherwise).
        overlay->pixels[1][chromaRow * chromaRows - 1] = 0x5A;
        MP_FreeYUVOverlay(overlay);
    }
}

TEST(MediaDisplayOverlay, SidesThatAreNotPositiveGiveNoOverlay) {
    EXPECT_EQ(MP_CreateYUVOverlay(0, 480, 0, nullptr), nullptr);
    EXPECT_EQ(MP_CreateYUVOverlay(640, -2, 0, nullptr), nullptr);
    MP_FreeYUVOverlay(nullptr);
}

TEST(MediaDisplayOverlay, FreeingReleasesAFrameMovedIn) {
    MP_Overlay* overlay = MP_CreateYUVOverlay(64, 48, 0, nullptr);
    ASSERT_NE(overlay, nullptr);
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = 64;
    frame->height = 48;
    ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
    av_frame_unref(overlay->pict);
    av_frame_move_ref(overlay->pict, frame);
    av_frame_free(&frame);
    // LeakSanitizer reports the frame's buffers if this keeps them.
    MP_FreeYUVOverlay(overlay);
}

TEST(MediaDisplayOverlay, APictureSlotReleasesItsOverlayThroughThisLayer) {
    QueuedFrame slot{};
    slot.bmp = MP_CreateYUVOverlay(721, 405, 0, nullptr);
    ASSERT_NE(slot.bmp, nullptr);
    free_picture(&slot);
    EXPECT_EQ(slot.bmp, nullptr);  // and LeakSanitizer finds the overlay freed
}

TEST(MediaDisplayWindow, SurfaceAndScreenRecords) {
    MP_Surface* surface = MP_SetVideoMode(721, 405, 0, 0);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->flags, 0u);
    EXPECT_EQ(surface->clip.x, 0);
    EXPECT_EQ(surface->clip.y, 0);
    EXPECT_EQ(surface->clip.w, 721);
    EXPECT_EQ(surface->clip.h, 405);
    av_free(surface);

    MP_VideoInfo* info = MP_GetVideoInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->current_w, 320);
    EXPECT_EQ(info->current_h, 480);
    av_free(info);

    MP_Rect rect{0, 0, 10, 10};
    EXPECT_EQ(MP_FillRect(nullptr, &rect, 0xFFFFFFFFu), 0);
    EXPECT_EQ(MP_MapRGB(nullptr, 1, 2, 3), 0u);
    EXPECT_EQ(MP_ShowCursor(0), 0);
    MP_UpdateRect(nullptr, 0, 0, 10, 10);
    MP_WM_SetCaption("tvplay", "tvplay");
}

TEST_F(HandOff, Nv12PictureOf640By480GivesLumaThenInterleavedChroma) {
    MP_Overlay* shown = overlay(640, 480);
    ASSERT_NE(shown, nullptr);
    paintPlane(shown->pixels[0], shown->pict->linesize[0], 0, 640, 480);
    paintPlane(shown->pixels[1], shown->pict->linesize[1], 1, 640, 240);
    EXPECT_EQ(MP_DisplayYUVOverlay(shown, nullptr, 2.5), 0);

    Taken taken = poll();
    ASSERT_EQ(taken.got, 1);
    EXPECT_EQ(taken.bytes.size(), 460800u);
    EXPECT_EQ(taken.bytes, expectedCopy(false, 640, 480));
    EXPECT_EQ(taken.width, 640);
    EXPECT_EQ(taken.height, 480);
    EXPECT_EQ(taken.format, AV_PIX_FMT_NV12);
    EXPECT_EQ(taken.pts, 2.5);
}

// Pictures the player moved into the overlay, in the decoder's own planes
// (padded line sizes), of even and odd sides.
TEST_F(HandOff, MovedInPicturesAreCopiedRowByRowInTheirLayout) {
    const struct {
        AVPixelFormat format;
        bool threePlanes;
        int width, height;
    } cases[] = {
        {AV_PIX_FMT_YUV420P, true, 640, 480},  {AV_PIX_FMT_YUVJ420P, true, 320, 240},
        {AV_PIX_FMT_YUV420P, true, 721, 405},  {AV_PIX_FMT_NV12, false, 721, 405},
        {AV_PIX_FMT_NV21, false, 100, 50},     {AV_PIX_FMT_YUV444P, false, 721, 405},
        {AV_PIX_FMT_YUV420P, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(av_get_pix_fmt_name(c.format)) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        MP_Overlay* shown = overlay(c.width, c.height);
        ASSERT_NE(shown, nullptr);
        AVFrame* frame = av_frame_alloc();
        frame->format = c.format;
        frame->width = c.width;
        frame->height = c.height;
        ASSERT_EQ(av_frame_get_buffer(frame, 64), 0);
        ASSERT_GT(frame->linesize[0], c.width == 1 ? 1 : c.width - 1);
        paintPlane(frame->data[0], frame->linesize[0], 0, c.width, c.height);
        if (c.threePlanes) {
            paintPlane(frame->data[1], frame->linesize[1], 1, c.width / 2, c.height / 2);
            paintPlane(frame->data[2], frame->linesize[2], 2, c.width / 2, c.height / 2);
        } else {
            paintPlane(frame->data[1], frame->linesize[1], 1, c.width, c.height / 2);
        }
        ASSERT_EQ(MP_LockYUVOverlay(shown), 0);
        av_frame_unref(shown->pict);
        av_frame_move_ref(shown->pict, frame);
        MP_UnlockYUVOverlay(shown);
        av_frame_free(&frame);

        EXPECT_EQ(MP_DisplayYUVOverlay(shown, nullptr, 0.04), 0);
        Taken taken = poll();
        ASSERT_EQ(taken.got, 1);
        EXPECT_EQ(taken.bytes.size(), static_cast<size_t>(c.width) * c.height * 3 / 2);
        EXPECT_EQ(taken.bytes, expectedCopy(c.threePlanes, c.width, c.height));
        EXPECT_EQ(taken.format, c.format);
        EXPECT_EQ(taken.width, c.width);
        EXPECT_EQ(taken.height, c.height);
    }
}

TEST_F(HandOff, OnlyTheNewestOfTwoDisplaysIsTakenAndOnlyOnce) {
    MP_Overlay* first = overlay(64, 32);
    MP_Overlay* second = overlay(32, 16);
    std::memset(first->buffer, 0x11, 64 * 32 * 3 / 2);
    std::memset(second->buffer, 0x22, 32 * 16 * 3 / 2);
    MP_DisplayYUVOverlay(first, nullptr, 1.0);
    MP_DisplayYUVOverlay(second, nullptr, 2.0);

    Taken taken = poll();
    ASSERT_EQ(taken.got, 1);
    EXPECT_EQ(taken.width, 32);
    EXPECT_EQ(taken.height, 16);
    EXPECT_EQ(taken.pts, 2.0);
    EXPECT_EQ(taken.bytes, std::string(32 * 16 * 3 / 2, '\x22'));
    EXPECT_EQ(poll().got, 0);
}

TEST_F(HandOff, APictureWithoutItsChromaPlanesIsRefused) {
    tess::test::LogCapture log;
    MP_Overlay* shown = overlay(16, 16);
    // Claims three planes while holding the overlay's two.
    shown->pict->format = AV_PIX_FMT_YUV420P;
    EXPECT_EQ(MP_DisplayYUVOverlay(shown, nullptr, 1.0), 0);
    EXPECT_TRUE(log.contains("Assert failed: MP_DisplayYUVOverlay: the picture lacks the planes of its format"));
    EXPECT_EQ(poll().got, 0);
}

TEST_F(HandOff, StoppingTheEntryHandsOutNoMorePictures) {
    MP_Overlay* shown = overlay(16, 16);
    MP_DisplayYUVOverlay(shown, nullptr, 1.0);
    MP_Quit();
    EXPECT_EQ(poll().got, 0);
    // A new start forgets the picture shown before it.
    tvPlayVideo("/local/play.fm", nullptr);
    EXPECT_EQ(poll().got, 0);
}

// One thread shows numbered pictures as fast as it can while another
// polls: every picture taken is whole (one number throughout, never two
// half-written ones) and the numbers only grow.
TEST_F(HandOff, PicturesCrossFromADisplayingToAPollingThreadWhole) {
    constexpr int kPictures = 400;
    constexpr int kWidth = 33;
    constexpr int kHeight = 17;
    const size_t bytes = static_cast<size_t>(kWidth) * kHeight * 3 / 2;
    MP_Overlay* shown = overlay(kWidth, kHeight);
    ASSERT_NE(shown, nullptr);
    std::atomic<bool> done{false};

    std::thread display([&] {
        for (int number = 1; number <= kPictures; ++number) {
            ASSERT_EQ(MP_LockYUVOverlay(shown), 0);
            std::memset(shown->buffer, number & 0xFF, static_cast<size_t>(
                av_image_get_buffer_size(AV_PIX_FMT_NV12, kWidth, kHeight, 1)));
            MP_UnlockYUVOverlay(shown);
            MP_DisplayYUVOverlay(shown, nullptr, number);
        }
        done.store(true);
    });

    std::vector<int> seen;
    std::thread player([&] {
        for (;;) {
            bool last = done.load();
            Taken taken = poll();
            if (taken.got) {
                ASSERT_EQ(taken.bytes.size(), bytes);
                int number = static_cast<int>(taken.pts);
                // The tail beyond the planes of an odd-sided picture is zero.
                std::string whole(bytes, static_cast<char>(number & 0xFF));
                size_t planes = static_cast<size_t>(kWidth) * kHeight + kWidth * (kHeight / 2);
                std::fill(whole.begin() + static_cast<long>(planes), whole.end(), '\0');
                ASSERT_EQ(taken.bytes, whole) << "picture " << number;
                seen.push_back(number);
            }
            if (last && !taken.got) {
                return;
            }
        }
    });
    display.join();
    player.join();

    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), kPictures);
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_LT(seen[i - 1], seen[i]);
    }
}

}  // namespace
