/*
 * Changes the pick list so that a tap flips a row's tick instead of finishing the choice. No
 * separate list of choices is kept: getSelItemList collects the ticked rows afresh each time, and
 * removeLayout asks it whether closing is allowed.
 */
#include "app/widgets/MultiselectPopListView.h"

#include "app/widgets/PopListItem.h"
#include "engine/base/Log.h"

MultiselectPopListView* MultiselectPopListView::create(PopListType type, bool haveTitle, std::string title) {
    auto* view = new MultiselectPopListView();
    if (!view->init(type, haveTitle)) {
        delete view;
        return nullptr;
    }
    if (haveTitle) {
        view->setTitleText(title);
    }
    view->autorelease();
    return view;
}

bool MultiselectPopListView::init() {
    return PopListView::init();
}

bool MultiselectPopListView::init(PopListType type, bool haveTitle) {
    return PopListView::init(type, haveTitle, false);
}

void MultiselectPopListView::listTouchEvent(tess::Ref*, tess::ui::ListView::EventType type) {
    // Acts on the end of a selection only, so one tap flips the tick once.
    if (type != tess::ui::ListView::EventType::SELECTION_ENDED || !m_listView) {
        return;
    }
    const ssize_t index = m_listView->getCurSelectedIndex();
    tess::log("select child end index = %ld", static_cast<long>(index));
    auto* item = dynamic_cast<PopListItem*>(m_listView->getItem(index));
    if (item) {
        item->setSelStatus(!item->getSelStatus());
    }
}

std::vector<tess::ui::Widget*> MultiselectPopListView::getSelItemList() const {
    std::vector<tess::ui::Widget*> ticked;
    for (tess::ui::Widget* widget : m_itemList) {
        // Widgets in the list that are not PopListItem rows give null here and are left out.
        auto* item = dynamic_cast<PopListItem*>(widget);
        if (item && item->getSelStatus()) {
            ticked.push_back(widget);
        }
    }
    return ticked;
}

// Refuses silently while nothing is ticked: after ticking a row and unticking it again, the view
// stays open.
void MultiselectPopListView::removeLayout() {
    if (!getSelItemList().empty()) {
        PopListView::removeLayout();
    }
}
