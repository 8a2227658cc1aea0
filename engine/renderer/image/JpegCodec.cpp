// JPEG reading (from memory) and writing, on libjpeg. Library errors jump
// back to the caller and are logged; neither direction ever exits.
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/image/ImageCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace tess {

namespace {

constexpr int kJpegQuality = 90;

// pub has to stay the first member: libjpeg hands back only cinfo->err, and myErrorExit casts that
// pointer to the whole struct to reach the jump buffer.
struct MyErrorMgr {
    struct jpeg_error_mgr pub;
    jmp_buf setjmpBuffer;
};

// libjpeg expects error_exit never to return, so this leaves through longjmp and resumes at the
// setjmp of the method that installed it. Only fatal errors arrive here; warnings keep the default
// handlers.
void myErrorExit(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<MyErrorMgr*>(cinfo->err);
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
    tess::log("jpeg error: %s", buffer);
    longjmp(manager->setjmpBuffer, 1);
}

} // namespace

bool Image::initWithJpgData(const unsigned char* data, ssize_t dataLen) {
    struct jpeg_decompress_struct cinfo;
    MyErrorMgr jerr;
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = myErrorExit;
    if (setjmp(jerr.setjmpBuffer) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(dataLen));
    jpeg_read_header(&cinfo, TRUE);

    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        _renderFormat = PixelFormat::I8;
    } else {
        // Has to sit between jpeg_read_header, which fills in the default output space, and
        // jpeg_start_decompress, which acts on it. A conversion libjpeg cannot do ends in
        // myErrorExit.
        cinfo.out_color_space = JCS_RGB;
        _renderFormat = PixelFormat::RGB888;
    }
    // Refuse a hostile size before libjpeg allocates its row buffers.
    if (!imagecodec::sizeAllowed(cinfo.image_width, cinfo.image_height,
                                 _renderFormat == PixelFormat::I8 ? 1 : 3)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);

    _width = static_cast<int>(cinfo.output_width);
    _height = static_cast<int>(cinfo.output_height);
    _hasPremultipliedAlpha = false;
    // output_width and output_components are valid only after jpeg_start_decompress. Rows are
    // packed without padding: 100 x 50 in RGB gives a stride of 300 and 15000 bytes.
    const int64_t rowStride = int64_t(cinfo.output_width) * cinfo.output_components;
    if (!allocateData(rowStride * cinfo.output_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    int64_t offset = 0;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = _data + offset;
        // Each call advances output_scanline, which ends the loop. Zero rows would leave it
        // unchanged and spin forever, so that counts as failure.
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
        offset += rowStride;
    }
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool Image::saveImageToJPG(const std::string& filePath) {
    imagecodec::AtomicFile out(FileUtils::getInstance()->getSuitableFOpen(filePath));
    if (out.file() == nullptr) {
        return false;
    }
    struct jpeg_compress_struct cinfo;
    MyErrorMgr jerr;
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = myErrorExit;
    // The pointer itself is volatile because it changes after setjmp; an ordinary local would be
    // indeterminate in the error branch that frees it.
    unsigned char* volatile rgbCopy = nullptr;
    if (setjmp(jerr.setjmpBuffer) != 0) {
        jpeg_destroy_compress(&cinfo);
        free(rgbCopy);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out.file());
    cinfo.image_width = static_cast<JDIMENSION>(_width);
    cinfo.image_height = static_cast<JDIMENSION>(_height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first, and they reset the quantisation
    // tables, so the quality comes after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kJpegQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    const int64_t rowStride = int64_t(_width) * 3;
    unsigned char* rows = _data;
    if (hasAlpha()) {
        const int64_t pixels = int64_t(_width) * _height;
        rgbCopy = static_cast<unsigned char*>(malloc(size_t(pixels) * 3));
        if (rgbCopy == nullptr) {
            jpeg_destroy_compress(&cinfo);
            return false;
        }
        for (int64_t i = 0; i < pixels; ++i) {
            // Drops the fourth byte of each pixel: pixel 2 is read from bytes 8 to 10 and written
            // to bytes 6 to 8.
            memcpy(rgbCopy + i * 3, _data + i * 4, 3);
        }
        rows = rgbCopy;
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = rows + int64_t(cinfo.next_scanline) * rowStride;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Flushes the last compressed bytes to the file, so it must precede commit(). The error paths
    // return without committing.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    free(rgbCopy);
    return out.commit();
}

} // namespace tess
