// MultiselectPopListView: the pick list turned into a multiple choice. A
// tap on a row ticks or unticks it and the view stays open; the view
// closes through a button or a touch outside its list, and only while at
// least one row is ticked. The ticks are the only record of the choice:
// the caller reads them with getSelItemList from its button or remove
// callbacks.
//
// Main thread only. create gives null when the layout base cannot be set up.
#pragma once

#include "app/widgets/PopListView.h"

#include <vector>

class MultiselectPopListView : public PopListView {
public:
    [[nodiscard]] static MultiselectPopListView* create(PopListType type, bool haveTitle, std::string title);

    bool init() override;
    virtual bool init(PopListType type, bool haveTitle);
    void listTouchEvent(tess::Ref* sender, tess::ui::ListView::EventType type) override;
    // Closes only while a row is ticked.
    void removeLayout() override;

    // The ticked PopListItem rows, in list order.
    std::vector<tess::ui::Widget*> getSelItemList() const;

protected:
    MultiselectPopListView() = default;
    ~MultiselectPopListView() override = default;

private:
    using PopListView::init;
};
