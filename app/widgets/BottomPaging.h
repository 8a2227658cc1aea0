// BottomPaging: a row of page dots ("icon_paging.png"), one per page,
// centred as a group in square cells of the row's height; the current
// page's dot is bright, the others grey at opacity 180. Pages count from 1.
//
// Main thread only. create gives null when the layout base cannot be set up.
#pragma once

#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"

#include <vector>

class BottomPaging : public tess::ui::Layout {
public:
    static constexpr uint8_t kDimOpacity = 180;

    // An autoreleased row of count dots with current highlighted, or null.
    [[nodiscard]] static BottomPaging* create(tess::Size size, int count, int current);

    bool init() override;
    void loadLayout(tess::Size size, int count, int current);
    // Highlights page (1-based) and greys every other dot; a page outside
    // the dots greys them all.
    void changePage(int page);

    const std::vector<tess::ui::ImageView*>& getDots() const { return m_dots; }

protected:
    BottomPaging() = default;
    ~BottomPaging() override = default;

private:
    std::vector<tess::ui::ImageView*> m_dots; // children of the row, not retained
};
