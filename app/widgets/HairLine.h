// A separator line that always shows on the window.
//
// At a window scale below one a line one design unit thick is thinner than
// a pixel, and the rasteriser fills a pixel only when the pixel's centre
// lies inside the shape: depending on where the line lands (rows of a list,
// content scrolled by fractions of a pixel), it covers one pixel row or
// none. A HairLine thinner than kFitBelowPixels on the window is drawn as
// exactly the one pixel row (or column, when the line is turned upright)
// that holds its middle, found each frame from where it is drawn; thicker
// lines are drawn as they are. Its own size and place stay as the caller
// set them, so the rows around it are laid out as before.
//
// The line is drawn by its solid background colour (create) or by a
// picture stretched over it (createWithPicture). Main thread only.
#pragma once

#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"

#include <string>

class HairLine : public tess::ui::Layout {
public:
    static constexpr float kFitBelowPixels = 1.5f;

    // A line drawn by the background colour the caller sets.
    static HairLine* create();
    // A line of the given width, as high as the picture, drawn by the
    // picture stretched to it; null when the line cannot be made.
    static HairLine* createWithPicture(const std::string& picture, float width);

    void visit(tess::Renderer* renderer, const tess::Mat4& parentTransform, uint32_t parentFlags) override;

    // The picture that draws the line, or null for a coloured line.
    tess::ui::ImageView* getPicture() const { return _picture; }

protected:
    HairLine() = default;

private:
    // The span of the line's height to draw, in its own units: all of it,
    // or the one pixel row (column) holding its middle.
    void drawnSpan(const tess::Mat4& world, float* bottom, float* height) const;

    tess::ui::ImageView* _picture = nullptr; // a child
};
