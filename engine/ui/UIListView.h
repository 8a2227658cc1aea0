// tess::ui::ListView: the scroll view behind nearly every list.
//
// It keeps its content as an ordered list of item widgets, lines them up
// one after another along the scroll direction with a fixed gap (the items
// margin), aligns them across it by a gravity, sizes the inner container to
// exactly fit them (at least the view's size, so short lists start at the
// top) and reports which item a tap began and ended on. The placing is the
// inner container's linear layout: the list gives each item a linear
// layout parameter and its index as z-order, and sizes the container.
//
// Changes through the item operations mark the list; the next visit (or
// refreshView / forceDoLayout at once) reorders, re-parameterises and
// re-sizes. Every widget child of the list is an item.
//
// Selections: a touch that begins on (a widget inside) an item sends
// SELECTION_BEGAN and, when it is lifted or cancelled while the item is
// still highlighted (not dragged), SELECTION_ENDED; getCurSelectedIndex is
// that item's index. Listeners: the older target-and-member-function one,
// the function callback, the widget's int callback, in that order. The
// list's selection callback and the scroll view's scroll-event callback
// are separate and may both be set.
//
// Main thread only. A null item or parameter is a programming error
// ("Assert failed: %s"); out-of-range indices answer null or do nothing.
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/ui/UIScrollView.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tess {
namespace ui {

// The values passed to the older target-and-member-function listener.
enum class ListViewEventType : int { ONSELECTEDITEM_START = 0, ONSELECTEDITEM_END = 1 };
using SEL_ListViewEvent = void (Ref::*)(Ref*, ListViewEventType);
#define TESS_LISTVIEW_SELECTOR(member) static_cast<::tess::ui::SEL_ListViewEvent>(&member)

class ListView : public ScrollView {
public:
    enum class Gravity : int32_t {
        LEFT = 0,
        RIGHT = 1,
        CENTER_HORIZONTAL = 2,
        TOP = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
    };
    enum class EventType : int32_t { SELECTION_BEGAN = 0, SELECTION_ENDED = 1 };
    using ccListViewCallback = std::function<void(Ref*, EventType)>;
    // Which linear gravity a list gravity gives an item.
    struct GravityMapping {
        Gravity list;
        LinearLayoutParameter::LinearGravity linear;
    };

    // Autoreleased, or null when the init fails.
    static ListView* create();
    static Ref* createInstance();

    ListView();
    ~ListView() override;

    // ---- overrides ----
    std::string getDescription() const override;
    // Widgets added become the last item (without a new layout parameter
    // and without marking the list).
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    bool init() override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;
    void forceDoLayout() override;
    void doLayout() override;
    // VERTICAL and HORIZONTAL also set the matching linear layout type;
    // values above BOTH are ignored.
    void setDirection(Direction dir) override;

    // ---- items ----
    // The template of the default-item operations (retained); null is
    // refused with a log line.
    void setItemModel(Widget* model);
    void pushBackDefaultItem();
    void insertDefaultItem(ssize_t index);
    void pushBackCustomItem(Widget* item);
    // Inserts before the item at index (0 <= index <= count).
    void insertCustomItem(Widget* item, ssize_t index);
    void removeLastItem();
    void removeItem(ssize_t index);
    void removeAllItems();
    Widget* getItem(ssize_t index) const;
    Vector<Widget*>& getItems() { return _items; }
    // The item's position in the list, -1 for null or an absent widget.
    ssize_t getIndex(Widget* item) const;

    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }

    // Marks the list for its next visit.
    void requestRefreshView() {
        _refreshViewDirty = true;
        FrameDirty::mark();
    }
    // Orders and re-parameterises the items and sizes the inner container
    // at once (the items are placed at the inner container's next pass).
    void refreshView();
    bool isRefreshViewDirty() const { return _refreshViewDirty; }

    // ---- events ----
    using ScrollView::addEventListener;
    void addEventListener(const ccListViewCallback& callback);
    void addEventListenerListView(Ref* target, SEL_ListViewEvent selector);
    ssize_t getCurSelectedIndex() const { return _curSelectedIndex; }

protected:
    void updateInnerContainerSize();
    void remedyLayoutParameter(Widget* item);
    // The same for the item at a known index (a refresh walks them in order).
    void remedyLayoutParameter(Widget* item, ssize_t index);
    void remedyVerticalLayoutParameter(LinearLayoutParameter* layoutParameter, ssize_t itemIndex);
    void remedyHorizontalLayoutParameter(LinearLayoutParameter* layoutParameter, ssize_t itemIndex);
    void remedyParameter(LinearLayoutParameter* layoutParameter, const GravityMapping (&mapping)[3], const Margin& gap,
                         ssize_t itemIndex) const;
    void selectedItemEvent(TouchEventType event);

    Widget* _itemModel = nullptr;
    Vector<Widget*> _items;
    Gravity _gravity = Gravity::CENTER_VERTICAL;
    float _itemsMargin = 0.0f;
    ssize_t _curSelectedIndex = -1;
    bool _refreshViewDirty = true;
    Ref* _listViewEventTarget = nullptr;
    SEL_ListViewEvent _listViewEventSelector = nullptr;
    ccListViewCallback _eventCallback;
};

} // namespace ui
} // namespace tess
