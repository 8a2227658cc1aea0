// Image's front end, its PNG, JPEG, TIFF and WebP decoders and its writers,
// against files made by ImageMagick at run time.
#include "engine/renderer/Image.h"

#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <dirent.h>
#include <functional>

namespace tess::test {
namespace {

// GoogleTest builds a new fixture for each test, so a test may edit the picture freely. Both the
// encoder input and the expected bytes come from that same picture, so an edit has to be made
// before encode is called.
class ImageTest : public ::testing::Test {
protected:
    TempHome home;
    KnownPicture picture;

    // Writes the picture as it stands at the call, over any earlier source.pam.
    std::string writeSource() {
        std::string path = home.file("source.pam");
        EXPECT_TRUE(writeFile(path, picture.pam()));
        return path;
    }
    // Encodes the known picture with convert's options into `name`.
    std::string encode(const std::vector<std::string>& options, const std::string& name) {
        // Input, options, output is the order convert needs, since its options act on the image
        // already read. A failed run ends only runConvert, not this method, so the path is
        // returned even when no file was written.
        std::vector<std::string> arguments = {writeSource()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(home.file(name));
        runConvert(arguments);
        return home.file(name);
    }
    // Goes through the in-memory entry point rather than the file loader. The string dies on
    // return, so an image that kept a pointer into it would be reported by ASan when its pixels
    // are read later.
    static bool decode(Image* image, const std::string& path) {
        std::string bytes = readFile(path);
        return image->initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        ssize_t(bytes.size()));
    }
    // Per pixel of the known picture, the bytes a format should hold.
    std::vector<uint8_t> expected(const std::function<void(const uint8_t*, std::vector<uint8_t>&)>& f) {
        // The callback appends as many bytes as its format needs, so the same walk over 15 pixels
        // gives 15 bytes for I8 and 60 for RGBA8888.
        std::vector<uint8_t> out;
        for (size_t i = 0; i < picture.rgba.size(); i += 4) {
            f(&picture.rgba[i], out);
        }
        return out;
    }
};

uint8_t premultiply(uint8_t channel, uint8_t alpha) {
    // Adding one to alpha makes both ends exact: 255 multiplies by 256 and returns the channel
    // unchanged, and 0 gives 0. In between it rounds down: channel 210 at alpha 128 is 210 * 129
    // >> 8 = 105.
    return uint8_t((channel * (alpha + 1u)) >> 8);
}

// One channel is enough, because the grey cases set R, G and B equal before encoding.
uint8_t grey(const uint8_t* p) { return p[0]; }

TEST_F(ImageTest, FreshImageIsEmptyAndPremultiplied) {
    ImageHolder image;
    EXPECT_EQ(image->getData(), nullptr);
    EXPECT_EQ(image->getDataLen(), 0);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::NONE);
    EXPECT_EQ(image->getFileType(), Image::UNKNOWN);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_EQ(image->getNumberOfMipmaps(), 0);
}

// One PNG colour type, with the pixel format and alpha state its decode must report.
struct PngCase {
    const char* name;
    std::vector<std::string> options;
    bool greySource;
    PixelFormat format;
    // True in the RGBA8888 rows alone. Grey with alpha stays straight, so AI88 expects false.
    bool premultiplied;
};

TEST_F(ImageTest, PngColourTypesDecodeToTheirPixelFormats) {
    // A grey source for the grey colour types: R = G = B, alpha kept.
    const std::vector<PngCase> cases = {
        {"rgb", {"-define", "png:color-type=2"}, false, PixelFormat::RGB888, false},
        {"rgba", {"-define", "png:color-type=6"}, false, PixelFormat::RGBA8888, true},
        {"rgb16", {"-depth", "16", "-define", "png:color-type=2"}, false, PixelFormat::RGB888, false},
        {"rgba16", {"-depth", "16", "-define", "png:color-type=6"}, false, PixelFormat::RGBA8888, true},
        {"interlaced", {"-interlace", "PNG", "-define", "png:color-type=2"}, false, PixelFormat::RGB888, false},
        {"palette", {"-define", "png:color-type=3"}, false, PixelFormat::RGB888, false},
        {"grey", {"-define", "png:color-type=0"}, true, PixelFormat::I8, false},
        {"greyalpha", {"-define", "png:color-type=4"}, true, PixelFormat::AI88, false},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop below edits the picture for one case, and the copy is put back at the end of
        // the pass. Without that, the opaque alpha set for the first case would leave the RGBA
        // case with no transparency to check.
        KnownPicture original = picture;
        const bool withAlpha = c.format == PixelFormat::RGBA8888 || c.format == PixelFormat::AI88;
        for (size_t i = 0; i < picture.rgba.size(); i += 4) {
            if (c.greySource) {
                picture.rgba[i + 1] = picture.rgba[i + 2] = picture.rgba[i];
            }
            // A format without alpha needs an opaque source. Leftover transparency could be stored
            // as a tRNS chunk, which changes the decoded format, as the next test shows.
            if (!withAlpha) {
                picture.rgba[i + 3] = 255;
            }
        }
        std::string path = encode(c.options, std::string(c.name) + ".png");
        ImageHolder image;
        ASSERT_TRUE(decode(image.image, path));
        EXPECT_EQ(image->getFileType(), Image::PNG);
        EXPECT_EQ(image->getRenderFormat(), c.format);
        EXPECT_EQ(image->hasPremultipliedAlpha(), c.premultiplied);
        EXPECT_EQ(image->getWidth(), picture.width);
        EXPECT_EQ(image->getHeight(), picture.height);
        std::vector<uint8_t> want = expected([&](const uint8_t* p, std::vector<uint8_t>& out) {
            switch (c.format) {
            case PixelFormat::RGB888: out.insert(out.end(), p, p + 3); break;
            case PixelFormat::RGBA8888:
                // Colour is scaled by alpha and alpha itself is kept: the middle column has red
                // 110 and alpha 128, so 110 * 129 >> 8 = 55 is expected.
                for (int k = 0; k < 3; ++k) {
                    out.push_back(premultiply(p[k], p[3]));
                }
                out.push_back(p[3]);
                break;
            case PixelFormat::I8: out.push_back(grey(p)); break;
            case PixelFormat::AI88: out.push_back(grey(p)); out.push_back(p[3]); break;
            default: break;
            }
        });
        EXPECT_EQ(pixelsOf(image.image), want);
        picture = original;
    }
}

TEST_F(ImageTest, PngTransparencyChunksBecomeAlpha) {
    // Binary alpha: the palette and grey files carry it as a tRNS chunk.
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        // Even pixels are opaque and odd ones transparent, giving 8 and 7 of the 15.
        picture.rgba[i + 3] = (i / 4) % 2 == 0 ? 255 : 0;
    }
    {
        SCOPED_TRACE("palette with tRNS");
        // The PNG8: prefix forces a palette file. It must stand directly before the output path,
        // so encode, which appends a bare path, can't be used here.
        runConvert({writeSource(), "PNG8:" + home.file("p8.png")});
        ImageHolder image;
        ASSERT_TRUE(decode(image.image, home.file("p8.png")));
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_TRUE(image->hasPremultipliedAlpha());
        std::vector<uint8_t> want = expected([](const uint8_t* p, std::vector<uint8_t>& out) {
            for (int k = 0; k < 3; ++k) {
                // With alpha at 0 or 255, premultiplying comes down to two outcomes: black or the
                // colour unchanged.
                out.push_back(p[3] == 0 ? 0 : p[k]);
            }
            out.push_back(p[3]);
        });
        EXPECT_EQ(pixelsOf(image.image), want);
    }
    {
        SCOPED_TRACE("grey with tRNS");
        // One transparent grey value, so that no opaque pixel shares it.
        for (size_t i = 0; i < picture.rgba.size(); i += 4) {
            // The index steps by 4 up to 56, so opaque greys run from 100 to 156, fit in a byte
            // and never meet the transparent value 7.
            uint8_t g = picture.rgba[i + 3] == 0 ? 7 : uint8_t(100 + i);
            picture.rgba[i] = picture.rgba[i + 1] = picture.rgba[i + 2] = g;
        }
        // This rewrites source.pam from the greyed picture; the palette block has finished its
        // comparison by now.
        encode({"-define", "png:color-type=0"}, "greytrns.png");
        ImageHolder image;
        ASSERT_TRUE(decode(image.image, home.file("greytrns.png")));
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::AI88);
        EXPECT_FALSE(image->hasPremultipliedAlpha());
        std::vector<uint8_t> want = expected([](const uint8_t* p, std::vector<uint8_t>& out) {
            out.push_back(p[0]);
            out.push_back(p[3]);
        });
        EXPECT_EQ(pixelsOf(image.image), want);
    }
}

TEST_F(ImageTest, OneBitGreyPngExpandsToZeroAnd255) {
    std::string path = home.file("bits.pbm");
    ASSERT_TRUE(writeFile(path, std::string("P1\n4 2\n1 0 1 0\n0 0 1 1\n")));
    // Four one-bit pixels fill half a byte, so the decoder must stop at the width and not turn the
    // padding bits into pixels. The depth is set explicitly so that the file really stores one bit
    // per pixel.
    runConvert({path, "-define", "png:bit-depth=1", "-define", "png:color-type=0",
                home.file("bits.png")});
    ImageHolder image;
    ASSERT_TRUE(decode(image.image, home.file("bits.png")));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::I8);
    // PBM 1 is black.
    EXPECT_EQ(pixelsOf(image.image), (std::vector<uint8_t>{0, 255, 0, 255, 255, 255, 0, 0}));
}

// JPEG is lossy, so the known picture can't be the reference. Both sides decode the same file
// instead, and only the decoders are compared.
TEST_F(ImageTest, JpegColourAndGreyMatchTheLibraryDecode) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        PixelFormat format;
        // Channel layout requested from ImageMagick. It must have as many bytes per pixel as the
        // format, or the size check fails.
        const char* map;
    };
    const std::vector<Case> cases = {
        {"colour.jpg", {"-alpha", "off", "-quality", "95"}, PixelFormat::RGB888, "rgb"},
        {"grey.jpg", {"-alpha", "off", "-colorspace", "Gray", "-type", "Grayscale"}, PixelFormat::I8, "gray"},
        {"progressive.jpg", {"-alpha", "off", "-interlace", "JPEG"}, PixelFormat::RGB888, "rgb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = encode(c.options, c.name);
        ImageHolder image;
        ASSERT_TRUE(decode(image.image, path));
        EXPECT_EQ(image->getFileType(), Image::JPG);
        EXPECT_EQ(image->getRenderFormat(), c.format);
        EXPECT_FALSE(image->hasPremultipliedAlpha());
        std::vector<uint8_t> reference = magickPixels(path, c.map);
        std::vector<uint8_t> ours = pixelsOf(image.image);
        // Has to be fatal, because the loop indexes the reference by our own length.
        ASSERT_EQ(ours.size(), reference.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            // Two decoders may round the transform and colour conversion differently, so a
            // difference of up to 2 per byte is accepted.
            ASSERT_NEAR(ours[i], reference[i], 2) << "byte " << i;
        }
    }
}

TEST_F(ImageTest, TiffDecodesToPremultipliedRgbaTopRowFirst) {
    // Full alpha makes premultiplying an identity, so the decoded bytes can be compared with the
    // picture directly.
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i + 3] = 255;
    }
    {
        std::string path = encode({"-alpha", "off", "-compress", "lzw"}, "plain.tif");
        ImageHolder image;
        ASSERT_TRUE(decode(image.image, path));
        EXPECT_EQ(image->getFileType(), Image::TIFF);
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
        // The flag is set for an opaque file as well.
        EXPECT_TRUE(image->hasPremultipliedAlpha());
        EXPECT_EQ(pixelsOf(image.image), picture.rgba);
    }
    {
        // Stored bottom row first: the oriented read turns it upright.
        std::string path = encode({"-alpha", "off", "-orient", "BottomLeft"}, "bottomleft.tif");
        ImageHolder image;
        ASSERT_TRUE(decode(image.image, path));
        std::vector<uint8_t> flipped;
        const size_t row = size_t(picture.width) * 4;
        // The orient option changes the tag and leaves the stored rows in place, so the first
        // stored row belongs at the bottom. Rows are 20 bytes long, and the expected picture
        // starts with row 2, bytes 40 to 59.
        for (int y = picture.height - 1; y >= 0; --y) {
            flipped.insert(flipped.end(), picture.rgba.begin() + y * row,
                           picture.rgba.begin() + (y + 1) * row);
        }
        EXPECT_EQ(pixelsOf(image.image), flipped);
    }
}

TEST_F(ImageTest, WebpDecodesToStraightRgba) {
    {
        std::string path = encode({"-define", "webp:lossless=true", "-define", "webp:exact=true"},
                                  "alpha.webp");
        ImageHolder image;
        ASSERT_TRUE(decode(image.image, path));
        EXPECT_EQ(image->getFileType(), Image::WEBP);
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
        // WebP keeps straight alpha, unlike the PNG and TIFF paths to the same pixel format. A
        // caller must read the flag and not infer it from RGBA8888.
        EXPECT_FALSE(image->hasPremultipliedAlpha());
        // The encoder may drop the colour of fully transparent pixels.
        std::vector<uint8_t> ours = pixelsOf(image.image);
        ASSERT_EQ(ours.size(), picture.rgba.size());
        for (size_t i = 0; i < ours.size(); i += 4) {
            EXPECT_EQ(ours[i + 3], picture.rgba[i + 3]) << "pixel " << i / 4;
            // Alpha 1 is still compared in full, and it is the sharpest check for straight colour:
            // the last column's red 210 would become 1 if it were premultiplied.
            if (picture.rgba[i + 3] != 0) {
                EXPECT_EQ(std::vector<uint8_t>(ours.begin() + i, ours.begin() + i + 3),
                          std::vector<uint8_t>(picture.rgba.begin() + i, picture.rgba.begin() + i + 3))
                    << "pixel " << i / 4;
            }
        }
    }
    {
        std::string path = encode({"-alpha", "off", "-define", "webp:lossless=true"}, "opaque.webp");
        ImageHolder image;
        ASSERT_TRUE(decode(image.image, path));
        // A file without alpha still gets four bytes per pixel, with alpha filled in as 255.
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
        std::vector<uint8_t> want = expected([](const uint8_t* p, std::vector<uint8_t>& out) {
            out.insert(out.end(), p, p + 3);
            out.push_back(255);
        });
        EXPECT_EQ(pixelsOf(image.image), want);
    }
}

TEST_F(ImageTest, DetectionNeedsMoreThanThePngSignature) {
    test::LogCapture::expectBrokenPrecondition("unsupport image format!");
    // The eight signature bytes plus one more. Eight bytes fail detection itself; with nine the
    // data is taken for a PNG and fails later, as no header chunk follows. Both calls return
    // false, so the log is what tells the two apart.
    const unsigned char signature[9] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0};
    LogCapture log;
    ImageHolder eight;
    EXPECT_FALSE(eight->initWithImageData(signature, 8));
    EXPECT_TRUE(log.contains("tess: can't detect image format"));
    // Drops the message of the first attempt, which would otherwise fail the last check.
    log.clear();
    ImageHolder nine;
    EXPECT_FALSE(nine->initWithImageData(signature, 9));
    EXPECT_FALSE(log.contains("tess: can't detect image format"));
}

TEST_F(ImageTest, UnknownBytesAreRefusedWithBothMessages) {
    test::LogCapture::expectBrokenPrecondition("unsupport image format!");
    const std::vector<uint8_t> zeros(20, 0);
    LogCapture log;
    ImageHolder image;
    EXPECT_FALSE(image->initWithImageData(zeros.data(), ssize_t(zeros.size())));
    // Compares the whole log, so the order of the two messages matters and an extra line fails.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"tess: can't detect image format",
                                                     "Assert failed: unsupport image format!"}));
    EXPECT_EQ(image->getData(), nullptr);
}

TEST_F(ImageTest, NullOrEmptyInputChangesNothing) {
    LogCapture log;
    ImageHolder image;
    const unsigned char byte = 0;
    // Null, zero and negative lengths are refused before detection, which is why nothing is
    // logged, unlike for unknown bytes.
    EXPECT_FALSE(image->initWithImageData(nullptr, 10));
    EXPECT_FALSE(image->initWithImageData(&byte, 0));
    EXPECT_FALSE(image->initWithImageData(&byte, -1));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::NONE);
}

TEST_F(ImageTest, GzipPackedPngIsInflatedAndDecoded) {
    std::string path = encode({"-define", "png:color-type=6"}, "packed.png");
    // gzip replaces the file with one ending in .gz, so the plain path no longer exists
    // afterwards.
    ASSERT_EQ(runProgram({"gzip", "-n", "-f", path}).exitCode, 0);
    ImageHolder image;
    ASSERT_TRUE(decode(image.image, path + ".gz"));
    // The type reported is that of the unpacked content, not of the gzip wrapper.
    EXPECT_EQ(image->getFileType(), Image::PNG);
    EXPECT_EQ(image->getWidth(), picture.width);
}

TEST_F(ImageTest, LoadingTwiceReplacesThePicture) {
    // Under the leak checker this also proves the first picture was freed.
    std::string big = encode({"-define", "png:color-type=6"}, "first.png");
    std::string small = home.file("one.pgm");
    ASSERT_TRUE(writeFile(small, std::string("P5\n1 1\n255\n\x42")));
    runConvert({small, home.file("one.png")});
    ImageHolder image;
    // The order matters: a premultiplied RGBA picture goes first and a straight grey one second,
    // so width, format and alpha flag must all change. State left over from the first load would
    // show in one of the checks.
    ASSERT_TRUE(decode(image.image, big));
    ASSERT_TRUE(decode(image.image, home.file("one.png")));
    EXPECT_EQ(image->getWidth(), 1);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::I8);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    EXPECT_EQ(pixelsOf(image.image), std::vector<uint8_t>{0x42});
}

TEST_F(ImageTest, FileLoadRecordsTheResolvedPath) {
    std::string path = encode({"-define", "png:color-type=2"}, "file.png");
    ImageHolder image;
    ASSERT_TRUE(image->initWithImageFile(path));
    // The path given already names the file, so resolving it leaves it as it was.
    EXPECT_EQ(image->getFilePath(), path);
    ImageHolder missing;
    EXPECT_FALSE(missing->initWithImageFile(home.file("absent.png")));
}

// Every prefix of a valid file, and the file with bytes flipped, is either
// refused or decoded; none may read outside the buffer (ASan).
void expectSurvivesDamage(const std::string& bytes) {
    // The stride keeps the run short: at most 97 prefixes are tried, beginning with the empty one.
    // A 970-byte file is cut at 0, 11, 22 and so on, and files under 97 bytes are cut at every
    // length.
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 97) {
        ImageHolder image;
        (void)image->initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                       ssize_t(cut));
    }
    for (size_t at = 0; at < bytes.size(); at += 1 + bytes.size() / 61) {
        // A fresh copy each time, so that exactly one byte differs from the valid file.
        std::string damaged = bytes;
        // Inverting all eight bits guarantees that the byte changes, whatever its value was.
        damaged[at] = char(~damaged[at]);
        ImageHolder image;
        (void)image->initWithImageData(reinterpret_cast<const unsigned char*>(damaged.data()),
                                       ssize_t(damaged.size()));
    }
}

TEST_F(ImageTest, TruncatedAndDamagedFilesAreRefusedSafely) {
    test::LogCapture::expectBrokenPrecondition("unsupport image format!");
    // Each row reaches a different decoder or a different path in one, such as palette PNG beside
    // RGBA and lossless WebP beside the default lossy encoding.
    const std::vector<std::pair<std::vector<std::string>, std::string>> files = {
        {{"-define", "png:color-type=6"}, "damage.png"},
        {{"-define", "png:color-type=3"}, "damage8.png"},
        {{"-alpha", "off"}, "damage.jpg"},
        {{"-compress", "lzw"}, "damage.tif"},
        {{"-define", "webp:lossless=true"}, "damage.webp"},
        {{}, "damagelossy.webp"},
    };
    for (const auto& [options, name] : files) {
        SCOPED_TRACE(name);
        expectSurvivesDamage(readFile(encode(options, name)));
    }
}

TEST_F(ImageTest, PngCutInsideItsImageDataFails) {
    std::string bytes = readFile(encode({"-define", "png:color-type=6"}, "cut.png"));
    // The match is the chunk's type field. Cutting 10 bytes after its start keeps the complete
    // header and 6 bytes of compressed data, so decoding starts and then runs out of input.
    size_t idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    ImageHolder image;
    EXPECT_FALSE(image->initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          ssize_t(idat + 10)));
    // A decode that fails halfway must not leave a partly filled buffer on the image.
    EXPECT_EQ(image->getData(), nullptr);
}

// A PNG whose header claims `width` x `height`, with a correct CRC.
std::string pngWithSize(uint32_t width, uint32_t height) {
    // PNG stores integers with the high byte first, and each cast keeps the low 8 bits: 100000
    // becomes 00 01 86 A0.
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The explicit length is needed because the literal contains zero bytes, where a plain C
    // string would end.
    std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5);
    // A chunk's CRC covers its type and data but not its length field. It has to be right, or the
    // file could be refused for the checksum and the size never be examined.
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), uInt(ihdr.size())));
    std::string idat = "IDAT" + std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    uint32_t idatCrc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(idat.data()), uInt(idat.size())));
    // Length fields count the data alone, without the four type bytes: 13 for the header and 8 for
    // the image data. IEND has no data, so its CRC is a constant.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc) + be32(8) + idat +
           be32(idatCrc) + be32(0) + "IEND" + be32(0xAE426082);
}

TEST_F(ImageTest, HugeDimensionsAreRefusedBeforeAllocating) {
    // Each size is extreme in its own way: one very long row, 268,435,456 pixels with neither side
    // above 16384, and the largest signed 32-bit height.
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{100000, 1}, {16384, 16384}, {1, 0x7FFFFFFF}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::string png = pngWithSize(w, h);
        ImageHolder image;
        EXPECT_FALSE(image->initWithImageData(reinterpret_cast<const unsigned char*>(png.data()),
                                              ssize_t(png.size())));
    }
    // A JPEG frame header patched to 65000 x 65000.
    std::string jpeg = readFile(encode({"-alpha", "off"}, "huge.jpg"));
    // Finds the baseline frame header. After the marker come two length bytes and one precision
    // byte, so height sits at offsets 5 and 6 and width at 7 and 8, high byte first. 0xFDE8 is
    // 65000.
    size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    jpeg[sof + 5] = char(0xFD);
    jpeg[sof + 6] = char(0xE8);
    jpeg[sof + 7] = char(0xFD);
    jpeg[sof + 8] = char(0xE8);
    ImageHolder image;
    EXPECT_FALSE(image->initWithImageData(reinterpret_cast<const unsigned char*>(jpeg.data()),
                                          ssize_t(jpeg.size())));
}

TEST_F(ImageTest, RawDataIsCopiedAsRgba) {
    ImageHolder image;
    ASSERT_TRUE(image->initWithRawData(picture.rgba.data(), ssize_t(picture.rgba.size()),
                                       picture.width, picture.height, 8, true));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_EQ(pixelsOf(image.image), picture.rgba);
}

TEST_F(ImageTest, RawDataRefusesZeroNegativeAndShortInput) {
    ImageHolder image;
    // The refusal must come before any member is assigned: the format stays NONE and the alpha
    // flag stays true although false was passed.
    EXPECT_FALSE(image->initWithRawData(picture.rgba.data(), 60, 0, 3, 8, false));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::NONE);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_FALSE(image->initWithRawData(picture.rgba.data(), 60, -5, 3, 8, false));
    // One byte short of the 5 * 3 * 4 = 60 that this size needs.
    EXPECT_FALSE(image->initWithRawData(picture.rgba.data(), 59, 5, 3, 8, false));
    // The byte count would be 40,000,000,000, which doesn't fit in 32 bits, so a wrapped product
    // must not let this through.
    EXPECT_FALSE(image->initWithRawData(picture.rgba.data(), 60, 100000, 100000, 8, false));
}

// Adds an image already loaded with the known picture, so each writer test starts at the save.
class ImageWriterTest : public ImageTest {
protected:
    // Loaded as straight alpha, so saved colours can be compared with the picture without undoing
    // a multiplication. A fatal failure here makes GoogleTest skip the test body.
    void SetUp() override {
        ASSERT_TRUE(image->initWithRawData(picture.rgba.data(), ssize_t(picture.rgba.size()),
                                           picture.width, picture.height, 8, false));
    }
    std::string identify(const std::string& format, const std::string& path) {
        return runProgram({"identify", "-format", format, path}).output;
    }
    // readdir gives no fixed order, so the result suits comparison with an empty list or a single
    // name, as the tests below use it.
    std::vector<std::string> folderEntries() {
        std::vector<std::string> names;
        DIR* dir = opendir(home.path().c_str());
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            // Names that begin with a dot are left out, hidden files included.
            if (name != "." && name != ".." && name.rfind(".", 0) != 0) {
                names.push_back(name);
            }
        }
        closedir(dir);
        return names;
    }
    ImageHolder image;
};

TEST_F(ImageWriterTest, PngIsRgbByDefaultAndRgbaOnRequest) {
    // By default alpha is dropped and the colours are written as they are, even for fully
    // transparent pixels.
    ASSERT_TRUE(image->saveToFile(home.file("rgb.png")));
    EXPECT_EQ(identify("%m %[channels]", home.file("rgb.png")), "PNG srgb");
    std::vector<uint8_t> rgb = expected([](const uint8_t* p, std::vector<uint8_t>& out) {
        out.insert(out.end(), p, p + 3);
    });
    EXPECT_EQ(magickPixels(home.file("rgb.png"), "rgb"), rgb);

    // Passing false keeps the alpha channel in the file.
    ASSERT_TRUE(image->saveToFile(home.file("rgba.png"), false));
    EXPECT_EQ(identify("%m %[channels]", home.file("rgba.png")), "PNG srgba");
    EXPECT_EQ(magickPixels(home.file("rgba.png"), "rgba"), picture.rgba);
}

TEST_F(ImageWriterTest, UpperCaseExtensionWritesPng) {
    ASSERT_TRUE(image->saveToFile(home.file("shot.PNG")));
    EXPECT_EQ(identify("%m", home.file("shot.PNG")), "PNG");
}

TEST_F(ImageWriterTest, JpegReadsBackWithinTolerance) {
    // A smooth picture, so quality 90 keeps every byte close.
    std::vector<uint8_t> smooth;
    // Both ramps rise by 8 per pixel up to 248. JPEG handles such gradual change with little
    // error, where the small known picture has hard steps.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            smooth.insert(smooth.end(), {uint8_t(x * 8), uint8_t(y * 8), 128, 255});
        }
    }
    // Replaces the picture that SetUp loaded.
    ASSERT_TRUE(image->initWithRawData(smooth.data(), ssize_t(smooth.size()), 32, 32, 8, false));
    ASSERT_TRUE(image->saveToFile(home.file("smooth.jpg")));
    EXPECT_EQ(identify("%m %wx%h", home.file("smooth.jpg")), "JPEG 32x32");
    std::vector<uint8_t> back = magickPixels(home.file("smooth.jpg"), "rgb");
    ASSERT_EQ(back.size(), size_t(32 * 32 * 3));
    for (size_t i = 0; i < 32 * 32; ++i) {
        for (int k = 0; k < 3; ++k) {
            // The two buffers have different strides: three bytes per pixel read back and four in
            // the source, whose alpha is skipped.
            ASSERT_NEAR(back[i * 3 + k], smooth[i * 4 + k], 12) << "pixel " << i;
        }
    }
}

TEST_F(ImageWriterTest, OtherExtensionsAreRefusedWithTheirMessage) {
    LogCapture log;
    // Even .jpeg is refused, since .jpg is the one accepted spelling.
    const std::string path = home.file("shot.jpeg");
    EXPECT_FALSE(image->saveToFile(path));
    EXPECT_TRUE(log.contains(
        "tess: Image: saveToFile no support file extension(only .png or .jpg) for file: " + path));
    // The extension is checked before any file is created.
    EXPECT_TRUE(folderEntries().empty());
}

TEST_F(ImageWriterTest, OnlyRgbAndRgbaPicturesAreSaved) {
    std::string grey = home.file("g.pgm");
    ASSERT_TRUE(writeFile(grey, std::string("P5\n1 1\n255\n\x42")));
    runConvert({grey, home.file("g.png")});
    // A grey PNG decodes to I8, which neither writer accepts, so the save fails although the
    // extension is fine.
    ImageHolder greyImage;
    ASSERT_TRUE(greyImage->initWithImageFile(home.file("g.png")));
    LogCapture log;
    EXPECT_FALSE(greyImage->saveToFile(home.file("out.png")));
    EXPECT_TRUE(log.contains("tess: Image: saveToFile is only support for "
                             "Texture2D::PixelFormat::RGB888 or Texture2D::PixelFormat::RGBA8888 "
                             "uncompressed data for now"));
}

TEST_F(ImageWriterTest, FailedSaveLeavesNoFileAndKeepsTheOldOne) {
    // The writer doesn't create missing folders. The listing at the end confirms that too, as a
    // new folder would appear in it.
    EXPECT_FALSE(image->saveToFile(home.file("missing/dir/shot.png")));
    EXPECT_FALSE(image->saveToFile(home.file("missing/dir/shot.jpg")));
    ASSERT_TRUE(writeFile(home.file("keep.png"), "old"));
    // Saving over an existing file succeeds, and identify then finds a real PNG where the text
    // was.
    ASSERT_TRUE(image->saveToFile(home.file("keep.png")));
    EXPECT_EQ(identify("%m", home.file("keep.png")), "PNG");
    // No temporary is left beside the written files.
    std::vector<std::string> names = folderEntries();
    EXPECT_EQ(names, std::vector<std::string>{"keep.png"});
}

} // namespace
} // namespace tess::test
