// Reads the one-pixel border of a nine-patch picture (a name ending in
// ".9.png") and turns its stretch marks into one cap-inset rectangle in
// points: marks along the top row give the horizontal band, marks down the
// left column the vertical band. Runs over a whole image or over one frame
// of a sprite sheet, possibly stored a quarter turn clockwise.
//
// Needs: a decoded RGBA8888 image, not owned (the caller keeps it alive while
// parsing), and the content scale factor (Texture2D::getContentScaleFactor).
// Any thread may parse its own parser; it only reads the image.
//
// The frame rectangle comes from sprite-sheet files, so it is never trusted:
// a scan reads only pixels inside the image, and a scan whose line starts
// outside the image reads nothing and yields (0, 0). Nothing is allocated.
#pragma once

#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"

#include <string>

namespace tess {

class Image;

class NinePatchImageParser {
public:
    enum class Direction : int {
        HORIZONTAL = 0, // along the stored area's top row
        VERTICAL = 1,   // down its left column (right-hand column when rotated)
    };

    // True when the path is longer than ".9.png" and ends in exactly it.
    static bool isNinePatchImage(const std::string& filepath);

    NinePatchImageParser();
    // The whole image, not rotated. A non-RGBA8888 image is refused (logged).
    explicit NinePatchImageParser(Image* image);
    NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated);
    virtual ~NinePatchImageParser();

    // Replaces image, frame and flag; refuses a non-RGBA8888 image (logged),
    // keeping no image afterwards.
    void setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated);

    // The cap insets in points, from the picture's top-left corner pixel,
    // border included; Rect::ZERO without an image.
    Rect parseCapInset() const;

private:
    int getFrameWidth() const;
    int getFrameHeight() const;
    // Byte offset of the scan's first pixel in the image data, or -1 when
    // that pixel lies outside the image.
    int64_t getPixelOriginOffset(Direction direction) const;
    // (start, end) of the first mark on the line as x and y.
    Vec2 parseHorizontalMargin() const;
    Vec2 parseVerticalMargin() const;
    // The shared scan: `count` pixels from `origin`, `stride` bytes apart.
    Vec2 scanMargin(int64_t origin, int64_t stride, int count) const;

    Image* _image = nullptr; // not owned
    Rect _imageFrame;        // pixels, y down, unrotated size
    bool _isRotated = false;
};

} // namespace tess
