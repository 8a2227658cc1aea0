// TGA parsing: uncompressed and run-length encoded true-colour and grey
// pictures into a plain record whose first pixel row is the picture's
// bottom row. Pixels of 3 or 4 bytes come out as R, G, B(, A).
//
// Any thread; each record belongs to its caller, who releases it with
// tgaDestroy. Sizes are checked against the buffer and the image limits.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace tess {

enum {
    TGA_OK = 0,
    TGA_ERROR_FILE_OPEN = 1,
    TGA_ERROR_READING_FILE = 2,
    TGA_ERROR_INDEXED_COLOR = 3,
    TGA_ERROR_MEMORY = 4,
    TGA_ERROR_COMPRESSED_FILE = 5,
};

struct sImageTGA {
    int status = 0;
    unsigned char type = 0;
    unsigned char pixelDepth = 0;
    int16_t width = 0;
    int16_t height = 0;
    unsigned char* imageData = nullptr; // malloc, owned
    int flipped = 0;
};

// A new record (null only for a null buffer); its status says what failed.
sImageTGA* tgaLoadBuffer(const unsigned char* buffer, ssize_t bufSize);
sImageTGA* tgaLoad(const char* filename);
bool tgaLoadHeader(const unsigned char* buffer, ssize_t bufSize, sImageTGA* info);
bool tgaLoadImageData(const unsigned char* buffer, ssize_t bufSize, sImageTGA* info);
void tgaFlipImage(sImageTGA* info);
void tgaRGBtogreyscale(sImageTGA* info);
void tgaDestroy(sImageTGA* info);

} // namespace tess
