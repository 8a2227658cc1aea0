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

namespace {
// The list a node stands for: a list view itself, or a list view's inner
// container (the parent the list gives its items).
tess::ui::ListView* listOf(tess::Node* node) {
    if (node == nullptr) {
        return nullptr;
    }
    if (auto* list = dynamic_cast<tess::ui::ListView*>(node)) {
        return list;
    }
    auto* list = dynamic_cast<tess::ui::ListView*>(node->getParent());
    return list != nullptr && list->getInnerContainer() == node ? list : nullptr;
}
} // namespace

void ItemLayoutStd::setContentSize(const tess::Size& size) {
    const bool changed = !size.equals(getContentSize());
    tess::ui::Layout::setContentSize(size);
    // Laying the list out sets every item's size again: only a real change
    // refreshes it, and never from inside that refresh.
    tess::Node* parent = getParent();
    if (!changed || m_refreshingList || parent == nullptr) {
        return;
    }
    tess::ui::ListView* list = listOf(parent);
    if (list == nullptr) {
        list = listOf(parent->getParent());
    }
    if (list != nullptr) {
        m_refreshingList = true;
        list->refreshView();
        m_refreshingList = false;
    }
}
