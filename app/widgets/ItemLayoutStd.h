// ItemLayoutStd: the base of the standard list rows: a layout of WIN_WIDTH
// by 100 on the nine-slice row background. When its size changes, the list
// view that holds it (as its item, or as the item of one wrapping
// container) lays its items out again; setting the size it already has
// refreshes nothing. It has no factory of its own: classes derive from it
// and build their content.
//
// Main thread only.
#pragma once

#include "engine/ui/UILayout.h"

class ItemLayoutStd : public tess::ui::Layout {
public:
    ~ItemLayoutStd() override = default;
    void setContentSize(const tess::Size& size) override;
    bool init() override;

protected:
    ItemLayoutStd() = default;

private:
    bool m_refreshingList = false;
};
