/*
 * Lays out a centred row of dots and recolours them as the page changes. loadLayout creates the
 * dots and records them in m_dots in page order, and changePage relies on that order to turn an
 * index into a page number.
 */
#include "app/widgets/BottomPaging.h"

#include "app/common/Globals.h"

using tess::ui::ImageView;
using tess::ui::Widget;

BottomPaging* BottomPaging::create(tess::Size size, int count, int current) {
    auto* row = new BottomPaging();
    if (!row->init()) {
        delete row;
        return nullptr;
    }
    row->autorelease();
    row->loadLayout(size, count, current);
    return row;
}

bool BottomPaging::init() {
    if (!Layout::init()) {
        return false;
    }
    m_dots.clear();
    return true;
}

void BottomPaging::loadLayout(tess::Size size, int count, int current) {
    setContentSize(size);
    // The cell side drops any fraction of the height. For a row of 300 by 30 with 4 dots, startX
    // is (300 - 120) / 2 = 90 and the centres are at 105, 135, 165 and 195.
    const int cell = static_cast<int>(size.height);
    const float startX = (size.width - static_cast<float>(count * cell)) / 2;
    for (int i = 0; i < count; ++i) {
        ImageView* dot = ImageView::create("icon_paging.png", Widget::TextureResType::LOCAL);
        if (!dot) {
            continue;
        }
        dot->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
        dot->setPosition(tess::Vec2(startX + static_cast<float>(i * cell) + static_cast<float>(cell / 2),
                                    static_cast<float>(cell / 2)));
        // The current dot keeps the image's own colour here, while changePage tints it with
        // AppFontColor.
        if (i + 1 != current) {
            dot->setColor(tess::Color3B::GRAY);
            dot->setOpacity(kDimOpacity);
        }
        addChild(dot);
        m_dots.push_back(dot);
    }
}

void BottomPaging::changePage(int page) {
    for (size_t i = 0; i < m_dots.size(); ++i) {
        // Index 2 is page 3. Every dot is set on each call, so the previously highlighted page
        // needs no record.
        if (page == static_cast<int>(i) + 1) {
            m_dots[i]->setColor(AppFontColor);
            m_dots[i]->setOpacity(255);
        } else {
            m_dots[i]->setColor(tess::Color3B::GRAY);
            m_dots[i]->setOpacity(kDimOpacity);
        }
    }
}
