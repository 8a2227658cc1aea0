// PNG reading (from memory) and writing, on libpng.
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/image/ImageCodec.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace tess {

namespace {

constexpr size_t kPngSignatureLength = 8;
constexpr int kPngPaletteEntries = 256;

// Read cursor over the caller's buffer, which it does not own. offset stays between 0 and size,
// and pngReadCallback relies on that when it subtracts them as a size.
struct tImageSource {
    const unsigned char* data;
    int64_t size;
    int64_t offset;
};

void pngReadCallback(png_structp png, png_bytep data, png_size_t length) {
    auto* source = static_cast<tImageSource*>(png_get_io_ptr(png));
    if (length > static_cast<png_size_t>(source->size - source->offset)) {
        // png_error does not return: it jumps to the setjmp branch in initWithPngData, so the copy
        // below never runs past the buffer.
        png_error(png, "pngReaderCallback failed");
    }
    memcpy(data, source->data + source->offset, length);
    source->offset += static_cast<int64_t>(length);
}

} // namespace

bool Image::initWithPngData(const unsigned char* data, ssize_t dataLen) {
    if (dataLen < static_cast<ssize_t>(kPngSignatureLength)) {
        return false;
    }
    png_byte header[kPngSignatureLength];
    memcpy(header, data, kPngSignatureLength);
    // Works on a copy of the signature and leaves the source at offset 0, because libpng reads and
    // checks those eight bytes again itself.
    if (png_sig_cmp(header, 0, kPngSignatureLength) != 0) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // The header is refused by libpng itself above our limits, before any
    // row is read.
    png_set_user_limits(png, static_cast<png_uint_32>(imagecodec::kMaxImageSide),
                        static_cast<png_uint_32>(imagecodec::kMaxImageSide));
    // Volatile because it is assigned after setjmp and read in the error branch; while still null,
    // the free there does nothing.
    png_bytep* volatile rowPointers = nullptr;
    // From here on any libpng error resumes in this branch. The members may already hold the size,
    // format or buffer of the failed image, so a false result says nothing about their contents.
    if (setjmp(png_jmpbuf(png)) != 0) {
        free(rowPointers);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    // libpng keeps only the address of this local, so reading has to finish before the method
    // returns.
    tImageSource source{data, static_cast<int64_t>(dataLen), 0};
    png_set_read_fn(png, &source, pngReadCallback);
    png_read_info(png, info);

    _width = static_cast<int>(png_get_image_width(png, info));
    _height = static_cast<int>(png_get_image_height(png, info));
    png_byte bitDepth = png_get_bit_depth(png, info);
    png_uint_32 colorType = png_get_color_type(png, info);

    // The transformations requested from here to png_read_update_info bring each file to 8 bits a
    // channel with no palette, which is what the format switch below expects.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        // The local depth is raised together with the request so that the packing test below does
        // not also apply to expanded gray.
        bitDepth = 8;
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        // Transparency stored in a separate chunk becomes a real alpha channel, so an RGB file can
        // come out as RGBA.
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    if (bitDepth < 8) {
        png_set_packing(png);
    }
    // Interlaced files are read whole; this keeps libpng from warning.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The colour type is read again because the updated info describes the output rows, not the
    // file. A palette file now reports RGB, or RGBA if it had transparency.
    colorType = png_get_color_type(png, info);

    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: _renderFormat = PixelFormat::I8; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: _renderFormat = PixelFormat::AI88; break;
    case PNG_COLOR_TYPE_RGB: _renderFormat = PixelFormat::RGB888; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: _renderFormat = PixelFormat::RGBA8888; break;
    default: break;
    }

    // Taken after the update, so it is the size of a converted row: a 100 pixel wide palette image
    // with transparency gives 400 bytes. The byte limit is then checked with this real size in
    // 64-bit arithmetic.
    const int64_t rowBytes = static_cast<int64_t>(png_get_rowbytes(png, info));
    if (!imagecodec::sizeAllowed(_width, _height, 1) || rowBytes <= 0 ||
        rowBytes * _height > imagecodec::kMaxImageBytes ||
        _renderFormat == PixelFormat::NONE) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    rowPointers = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * size_t(_height)));
    if (rowPointers == nullptr || !allocateData(rowBytes * _height)) {
        free(rowPointers);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    for (int i = 0; i < _height; ++i) {
        // Rows point straight into _data, so libpng decodes in place and no copy is needed
        // afterwards.
        rowPointers[i] = _data + int64_t(i) * rowBytes;
    }
    // Fills all rows, running every pass of an interlaced file. An error here or in png_read_end
    // still fails the load, although _data is already allocated.
    png_read_image(png, rowPointers);
    png_read_end(png, nullptr);

    // Uses the converted colour type, so images that gained alpha from a palette or a transparency
    // chunk are included. Gray with alpha is not; it is marked as not premultiplied.
    if (colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
        premultipliedAlpha();
    } else {
        _hasPremultipliedAlpha = false;
    }
    free(rowPointers);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool Image::saveImageToPNG(const std::string& filePath, bool isToRGB) {
    imagecodec::AtomicFile out(FileUtils::getInstance()->getSuitableFOpen(filePath));
    if (out.file() == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // These three are volatile because they change after setjmp. At any moment each holds either
    // null or memory still to be freed, which is what lets the error branch release them blindly.
    png_bytep* volatile rowPointers = nullptr;
    unsigned char* volatile rgbCopy = nullptr;
    png_colorp volatile palette = nullptr;
    if (setjmp(png_jmpbuf(png)) != 0) {
        free(rowPointers);
        free(rgbCopy);
        if (palette != nullptr) {
            // Allocated with png_malloc, so it goes back through png_free, and that needs the png
            // struct to be still alive.
            png_free(png, palette);
        }
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out.file());

    // Decides the colour type in the header, and the row layouts built below must agree with it: 4
    // bytes a pixel when true, 3 when false.
    const bool withAlpha = !isToRGB && hasAlpha();
    png_set_IHDR(png, info, static_cast<png_uint_32>(_width), static_cast<png_uint_32>(_height),
                 8, withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    palette = static_cast<png_colorp>(
        png_malloc(png, kPngPaletteEntries * sizeof(png_color)));
    memset(palette, 0, kPngPaletteEntries * sizeof(png_color));
    png_set_PLTE(png, info, palette, kPngPaletteEntries);
    png_write_info(png, info);
    png_set_packing(png);

    rowPointers = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * size_t(_height)));
    if (rowPointers == nullptr) {
        png_free(png, palette);
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const int64_t pixels = int64_t(_width) * _height;
    // Three cases: pixels without alpha are written from _data at 3 bytes each, alpha that is to
    // be dropped goes through a packed copy, and the rest is written from _data at 4 bytes each.
    // Only the middle case allocates pixels.
    if (!hasAlpha()) {
        for (int i = 0; i < _height; ++i) {
            rowPointers[i] = _data + int64_t(i) * _width * 3;
        }
    } else if (isToRGB) {
        rgbCopy = static_cast<unsigned char*>(malloc(size_t(pixels) * 3));
        if (rgbCopy == nullptr) {
            free(rowPointers);
            png_free(png, palette);
            png_destroy_write_struct(&png, &info);
            return false;
        }
        for (int64_t i = 0; i < pixels; ++i) {
            memcpy(rgbCopy + i * 3, _data + i * 4, 3);
        }
        for (int i = 0; i < _height; ++i) {
            rowPointers[i] = rgbCopy + int64_t(i) * _width * 3;
        }
    } else {
        for (int i = 0; i < _height; ++i) {
            rowPointers[i] = _data + int64_t(i) * _width * 4;
        }
    }
    png_write_image(png, rowPointers);
    free(rowPointers);
    // Cleared after the free because png_write_end can still raise an error, and the error branch
    // would otherwise free the same memory twice. The same holds for rgbCopy.
    rowPointers = nullptr;
    free(rgbCopy);
    rgbCopy = nullptr;
    png_write_end(png, info);
    png_free(png, palette);
    palette = nullptr;
    png_destroy_write_struct(&png, &info);
    // Reached only after the final chunk is written; the earlier exits return without committing.
    return out.commit();
}

} // namespace tess
