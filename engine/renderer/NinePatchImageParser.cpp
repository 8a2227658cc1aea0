/*
 * Finds nine-patch stretch marks by watching the alpha byte along two border lines.
 * setSpriteFrameInfo() decides whether there is an image to work on; parseCapInset() then checks
 * the buffer, runs one horizontal and one vertical scan, and combines them. Each scan gets its
 * first pixel from getPixelOriginOffset(), is shortened to the image's edge, and shares
 * scanMargin(), which differs between the two only in stride. Rotation affects the frame's sides,
 * the start of the vertical scan and the final assembly.
 */
#include "engine/renderer/NinePatchImageParser.h"

#include "engine/base/Log.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"

#include <cmath>

namespace tess {

namespace {

constexpr char kNinePatchSuffix[] = ".9.png";
// sizeof counts the terminating zero, so one is taken off: 7 - 1 = 6 characters.
constexpr size_t kNinePatchSuffixLength = sizeof(kNinePatchSuffix) - 1;
constexpr int64_t kBytesPerPixel = 4;
constexpr int kAlphaByte = 3;
// Beyond any image side; keeps float-to-int truncation defined for damaged
// or absurd frame rectangles.
constexpr float kPixelCoordinateLimit = 1073741824.0f; // 2^30

// Converting NaN or an out-of-range float to int is undefined in C++, so both are handled before
// the cast. Fractions drop toward zero: 12.9 gives 12 and -0.5 gives 0.
int truncateToPixels(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= kPixelCoordinateLimit) {
        return int(kPixelCoordinateLimit);
    }
    if (value <= -kPixelCoordinateLimit) {
        return -int(kPixelCoordinateLimit);
    }
    return int(value);
}

bool isRGBA8888(const Image* image) {
    return image != nullptr && image->getRenderFormat() == PixelFormat::RGBA8888;
}

} // namespace

bool NinePatchImageParser::isNinePatchImage(const std::string& filepath) {
    // The size test comes first because the subtraction is unsigned and would wrap for a shorter
    // path. The comparison is case-sensitive.
    return filepath.size() > kNinePatchSuffixLength &&
           filepath.compare(filepath.size() - kNinePatchSuffixLength, kNinePatchSuffixLength,
                            kNinePatchSuffix) == 0;
}

NinePatchImageParser::NinePatchImageParser() = default;

NinePatchImageParser::NinePatchImageParser(Image* image) {
    Rect whole = image != nullptr
                     ? Rect(0.0f, 0.0f, float(image->getWidth()), float(image->getHeight()))
                     : Rect::ZERO;
    setSpriteFrameInfo(image, whole, false);
}

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated) {
    setSpriteFrameInfo(image, frameRect, rotated);
}

NinePatchImageParser::~NinePatchImageParser() = default;

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated) {
    // Cleared before the check, so that a refused image does not leave the previous one in use
    // with the new frame.
    _image = nullptr;
    _imageFrame = frameRect;
    _isRotated = rotated;
    TESS_CHECK(isRGBA8888(image), "unsupported format, currently only supports rgba8888");
    _image = image;
}

// The frame keeps its unrotated size, so the stored area swaps the sides: a rotated 30 x 50 frame
// lies 50 wide and 30 high in the image.
int NinePatchImageParser::getFrameWidth() const {
    return truncateToPixels(_isRotated ? _imageFrame.size.height : _imageFrame.size.width);
}

int NinePatchImageParser::getFrameHeight() const {
    return truncateToPixels(_isRotated ? _imageFrame.size.width : _imageFrame.size.height);
}

int64_t NinePatchImageParser::getPixelOriginOffset(Direction direction) const {
    int64_t x = truncateToPixels(_imageFrame.origin.x);
    const int64_t y = truncateToPixels(_imageFrame.origin.y);
    if (direction == Direction::VERTICAL && _isRotated) {
        // The last stored column. With x = 10 and a stored width of 50 it is column 59; in row 2
        // of a 100-pixel-wide image the offset is (2 * 100 + 59) * 4 = 1036.
        x += int64_t(getFrameWidth()) - 1;
    }
    const int64_t width = _image->getWidth();
    if (x < 0 || y < 0 || x >= width || y >= _image->getHeight()) {
        return -1;
    }
    return (y * width + x) * kBytesPerPixel;
}

// Reports where alpha first becomes non-zero and where it returns to zero, the end being
// exclusive: alphas 0, 0, 255, 255, 0 give (2, 4). A line without any change gives (0, 0).
Vec2 NinePatchImageParser::scanMargin(int64_t origin, int64_t stride, int count) const {
    Vec2 margin(0.0f, 0.0f);
    if (origin < 0 || count <= 0) {
        return margin;
    }
    const unsigned char* alpha = _image->getData() + origin + kAlphaByte;
    // Seeded with the first pixel, so position 0 never counts as a change; a mark that starts
    // there keeps the start value 0.
    unsigned char previous = alpha[0];
    for (int position = 0; position < count; ++position) {
        const unsigned char current = alpha[int64_t(position) * stride];
        if (current != previous) {
            if (current != 0) {
                margin.x = float(position);
            } else {
                margin.y = float(position);
                // Stopping at the first end means later marks on the line are ignored.
                break;
            }
        }
        previous = current;
    }
    return margin;
}

Vec2 NinePatchImageParser::parseHorizontalMargin() const {
    const int64_t origin = getPixelOriginOffset(Direction::HORIZONTAL);
    if (origin < 0) {
        return Vec2(0.0f, 0.0f);
    }
    // Pixels left in the row after the origin bound the scan.
    const int64_t firstColumn = (origin / kBytesPerPixel) % _image->getWidth();
    // A frame may reach past the image's right edge: from column 40 of a 64-pixel row, 24 pixels
    // are scanned even if the frame is 50 wide.
    const int64_t inImage = _image->getWidth() - firstColumn;
    const int count = int(std::min<int64_t>(getFrameWidth(), inImage));
    return scanMargin(origin, kBytesPerPixel, count);
}

Vec2 NinePatchImageParser::parseVerticalMargin() const {
    const int64_t origin = getPixelOriginOffset(Direction::VERTICAL);
    if (origin < 0) {
        return Vec2(0.0f, 0.0f);
    }
    const int64_t rowBytes = int64_t(_image->getWidth()) * kBytesPerPixel;
    const int64_t firstRow = origin / rowBytes;
    const int64_t inImage = _image->getHeight() - firstRow;
    const int count = int(std::min<int64_t>(getFrameHeight(), inImage));
    return scanMargin(origin, rowBytes, count);
}

Rect NinePatchImageParser::parseCapInset() const {
    if (_image == nullptr || _image->getData() == nullptr) {
        return Rect::ZERO;
    }
    // A pixel buffer shorter than its stated size would be read past its end.
    const int64_t stated =
        int64_t(_image->getWidth()) * _image->getHeight() * kBytesPerPixel;
    if (_image->getWidth() <= 0 || _image->getHeight() <= 0 || _image->getDataLen() < stated) {
        return Rect::ZERO;
    }
    const Vec2 horizontal = parseHorizontalMargin();
    const Vec2 vertical = parseVerticalMargin();
    Rect capInsets;
    // After a clockwise quarter turn the picture's top edge runs down the stored right column, so
    // the vertical scan supplies x. Its left edge runs along the stored top row from bottom to
    // top, so y is counted back from the height: marks (10, 30) in a height of 50 give y = 20 and
    // a band 20 high.
    if (_isRotated) {
        capInsets = Rect(vertical.x, _imageFrame.size.height - horizontal.y,
                         vertical.y - vertical.x, horizontal.y - horizontal.x);
    } else {
        capInsets = Rect(horizontal.x, vertical.x, horizontal.y - horizontal.x,
                         vertical.y - vertical.x);
    }
    // The scans count pixels; with a scale factor of 2, an inset at pixel 20 becomes 10 points.
    const float scale = Texture2D::getContentScaleFactor();
    return Rect(capInsets.origin.x / scale, capInsets.origin.y / scale,
                capInsets.size.width / scale, capInsets.size.height / scale);
}

} // namespace tess
