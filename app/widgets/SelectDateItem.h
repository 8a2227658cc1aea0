// SelectDateItem: one hour button of the date strip picker, a black
// centred label (such as "7:00") on a touch area the picker listens to.
//
// Main thread only. createItem gives null when the layout cannot
// initialise.
#pragma once

#include "engine/ui/UILayout.h"

#include <string>

namespace tess::ui {
class Text;
}

class SelectDateItem : public tess::ui::Layout {
public:
    [[nodiscard]] static SelectDateItem* createItem(tess::Size size, std::string text);

    using tess::ui::Layout::init;
    virtual bool init(tess::Size size, std::string text);

    tess::ui::Text* getLabel() const { return m_label; }

protected:
    SelectDateItem() = default;

private:
    tess::ui::Text* m_label = nullptr;
};
