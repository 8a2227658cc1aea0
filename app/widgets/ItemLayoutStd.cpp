#include "app/widgets/ItemLayoutStd.h"

#include "app/common/Globals.h"
#include "engine/ui/UIListView.h"

namespace {
const char* const kRowBackground = "ListView/ListView_Item_h100_N.png";
constexpr float kRowHeight = 100;
} // namespace

bool ItemLayoutStd::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    setBackGroundImageScale9Enabled(true);
    setBackGroundImage(kRowBackground, TextureResType::LOCAL);
    setContentSize(tess::Size(WIN_WIDTH, kRowHeight));
    return true;
}

void ItemLayoutStd::setContentSize(const tess::Size& size) {
    tess::ui::Layout::setContentSize(size);
    tess::Node* parent = getParent();
    if (parent == nullptr) {
        return;
    }
    if (auto* list = dynamic_cast<tess::ui::ListView*>(parent)) {
        list->refreshView();
        return;
    }
    if (auto* list = dynamic_cast<tess::ui::ListView*>(parent->getParent())) {
        list->refreshView();
    }
}
