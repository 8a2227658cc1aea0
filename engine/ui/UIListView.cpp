/*
 * Keeps the widget children of a scroll view as an ordered item list and turns that order into
 * z-orders, linear layout parameters and an inner container size. Most item operations only change
 * the list and set _refreshViewDirty; doLayout() or forceDoLayout() later runs refreshView(),
 * which walks the items by index and then sizes the container. _items has to match the widgets in
 * the container, so the add and remove overrides update both. Touches on items come in through
 * interceptTouchEvent(), which stores the selected index before the listeners hear of the touch.
 */
#include "engine/ui/UIListView.h"

#include "engine/base/FrameDirty.h"

#include "engine/base/Log.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/RefPtr.h"

#include <new>

namespace tess {
namespace ui {

namespace {

const ObjectFactory::TInfo s_listViewType("ListView", &ListView::createInstance);

using LinearGravity = LinearLayoutParameter::LinearGravity;

// The list gravities that mean something along each direction; the others
// leave an item's own gravity alone.
const ListView::GravityMapping kVerticalGravities[3] = {
    {ListView::Gravity::LEFT, LinearGravity::LEFT},
    {ListView::Gravity::RIGHT, LinearGravity::RIGHT},
    {ListView::Gravity::CENTER_HORIZONTAL, LinearGravity::CENTER_HORIZONTAL},
};
const ListView::GravityMapping kHorizontalGravities[3] = {
    {ListView::Gravity::TOP, LinearGravity::TOP},
    {ListView::Gravity::BOTTOM, LinearGravity::BOTTOM},
    {ListView::Gravity::CENTER_VERTICAL, LinearGravity::CENTER_VERTICAL},
};

} // namespace

ListView* ListView::create() {
    auto* view = new (std::nothrow) ListView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    // Reached with null after a failed allocation, which delete accepts, or with an object whose
    // init failed.
    delete view;
    return nullptr;
}

Ref* ListView::createInstance() { return create(); }

ListView::ListView() { setTouchEnabled(true); }

ListView::~ListView() {
    _listViewEventTarget = nullptr;
    _listViewEventSelector = nullptr;
    _items.clear();
    // Gives back the reference that setItemModel() took.
    if (_itemModel) {
        _itemModel->release();
        _itemModel = nullptr;
    }
}

std::string ListView::getDescription() const { return "ListView"; }

bool ListView::init() {
    if (!ScrollView::init()) {
        return false;
    }
    setLayoutType(Type::VERTICAL);
    return true;
}

// ---- items ----

void ListView::setItemModel(Widget* model) {
    if (!model) {
        tess::log("Can't set a nullptr to item model!");
        return;
    }
    // Retaining the new model before releasing the old one keeps the object alive when the same
    // model is set again and this list holds its last reference.
    model->retain();
    if (_itemModel) {
        _itemModel->release();
    }
    _itemModel = model;
}

void ListView::pushBackDefaultItem() {
    if (!_itemModel) {
        return;
    }
    // The clone is added, not the model, so one model can serve for many items. A failed clone
    // adds nothing.
    if (Widget* item = _itemModel->clone()) {
        pushBackCustomItem(item);
    }
}

void ListView::insertDefaultItem(ssize_t index) {
    if (!_itemModel) {
        return;
    }
    if (Widget* item = _itemModel->clone()) {
        insertCustomItem(item, index);
    }
}

void ListView::pushBackCustomItem(Widget* item) {
    TESS_CHECK(item, "ListView Item can't be nullptr!");
    // The item is not in the container yet, so its index counts as -1 and it gets the gap margin
    // even when it is the first. The refresh requested below sets the first item's margin back to
    // zero.
    remedyLayoutParameter(item);
    addChild(item);
    _refreshViewDirty = true;
    FrameDirty::mark();
}

void ListView::insertCustomItem(Widget* item, ssize_t index) {
    TESS_CHECK(item, "ListView Item can't be nullptr!");
    TESS_CHECK(index >= 0 && index <= _items.size(), "ListView insert index out of range!");
    // Keeps the selection on the same item. With item 3 selected, an insert at 1 or at 3 makes the
    // selected index 4, while an insert at 4 leaves it at 3.
    if (_curSelectedIndex != -1 && index <= _curSelectedIndex) {
        ++_curSelectedIndex;
    }
    _items.insert(index, item);
    // The qualified call passes by the override in this class, which would append the item to
    // _items a second time, after its insertion at index above.
    ScrollView::addChild(item);
    // Unlike in pushBackCustomItem(), the item is already in the list and the container, so its
    // real index is found and an insert at 0 gets no gap. The item it pushed back gets its gap at
    // the next refresh.
    remedyLayoutParameter(item);
    _refreshViewDirty = true;
    FrameDirty::mark();
}

void ListView::removeItem(ssize_t index) {
    Widget* item = getItem(index);
    if (!item) {
        return;
    }
    // The override of removeChild() also takes the item out of _items and corrects the selected
    // index.
    removeChild(item, true);
    _refreshViewDirty = true;
    FrameDirty::mark();
}

// On an empty list the index is -1, for which getItem() answers null, so nothing is removed.
void ListView::removeLastItem() { FrameDirty::mark(); removeItem(_items.size() - 1); }

void ListView::removeAllItems() { FrameDirty::mark(); removeAllChildren(); }

Widget* ListView::getItem(ssize_t index) const {
    if (index < 0 || index >= _items.size()) {
        return nullptr;
    }
    return _items.at(index);
}

ssize_t ListView::getIndex(Widget* item) const {
    if (!item) {
        return -1;
    }
    return _items.getIndex(item);
}

void ListView::setGravity(Gravity gravity) {
    // An unchanged value causes no refresh.
    if (_gravity == gravity) {
        return;
    }
    _gravity = gravity;
    _refreshViewDirty = true;
    FrameDirty::mark();
}

void ListView::setItemsMargin(float margin) {
    if (_itemsMargin == margin) {
        return;
    }
    _itemsMargin = margin;
    _refreshViewDirty = true;
    FrameDirty::mark();
}

void ListView::setDirection(Direction dir) {
    FrameDirty::mark();
    switch (dir) {
    case Direction::VERTICAL:
        setLayoutType(Type::VERTICAL);
        break;
    case Direction::HORIZONTAL:
        setLayoutType(Type::HORIZONTAL);
        break;
    // These two keep the linear layout chosen before, but still reach the scroll view.
    case Direction::NONE:
    case Direction::BOTH:
        break;
    default:
        return;
    }
    ScrollView::setDirection(dir);
}

// ---- layout ----

void ListView::remedyLayoutParameter(Widget* item) {
    TESS_CHECK(item, "ListView Item can't be nullptr!");
    // An item not in the container is not among the items: no search.
    remedyLayoutParameter(item, item->getParent() == _innerContainer ? getIndex(item) : -1);
}

// Edits the item's linear parameter in place, or makes one if it has none. In a vertical or
// horizontal list this overwrites a margin the item brought along, since the container's size is
// computed from one common gap. If no parameter can be allocated, the item stays as it was.
void ListView::remedyLayoutParameter(Widget* item, ssize_t index) {
    TESS_CHECK(item, "ListView Item can't be nullptr!");
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter(LayoutParameter::Type::LINEAR));
    bool created = false;
    if (!parameter) {
        parameter = LinearLayoutParameter::create();
        if (!parameter) {
            return;
        }
        created = true;
    }
    switch (_direction) {
    case Direction::VERTICAL:
        remedyVerticalLayoutParameter(parameter, index);
        break;
    case Direction::HORIZONTAL:
        remedyHorizontalLayoutParameter(parameter, index);
        break;
    default:
        break;
    }
    // A new parameter is attached only after it has been filled in, so the item never carries a
    // half-set one.
    if (created) {
        item->setLayoutParameter(parameter);
    }
}

void ListView::remedyVerticalLayoutParameter(LinearLayoutParameter* layoutParameter, ssize_t itemIndex) {
    TESS_CHECK(layoutParameter, "Layout parameter can't be nullptr!");
    // The vertical layout stacks downwards, so the gap goes on top of an item, between it and the
    // one before.
    remedyParameter(layoutParameter, kVerticalGravities, Margin(0.0f, _itemsMargin, 0.0f, 0.0f), itemIndex);
}

void ListView::remedyHorizontalLayoutParameter(LinearLayoutParameter* layoutParameter, ssize_t itemIndex) {
    TESS_CHECK(layoutParameter, "Layout parameter can't be nullptr!");
    // Items run left to right here, so the gap goes on the left.
    remedyParameter(layoutParameter, kHorizontalGravities, Margin(_itemsMargin, 0.0f, 0.0f, 0.0f), itemIndex);
}

// Gravity is changed only if the table has an entry for the list's gravity. The default
// CENTER_VERTICAL, for instance, is absent from the vertical table, so items of a vertical list
// keep their own gravity until another one is set. An index of -1 counts as a later item and gets
// the gap.
void ListView::remedyParameter(LinearLayoutParameter* layoutParameter, const GravityMapping (&mapping)[3],
                               const Margin& gap, ssize_t itemIndex) const {
    for (const GravityMapping& entry : mapping) {
        if (entry.list == _gravity) {
            layoutParameter->setGravity(entry.linear);
            break;
        }
    }
    // The first item sits at the start; every later one keeps the gap before it.
    layoutParameter->setMargin(itemIndex == 0 ? Margin::ZERO : gap);
}

void ListView::refreshView() {
    const ssize_t count = _items.size();
    for (ssize_t i = 0; i < count; ++i) {
        Widget* item = _items.at(i);
        // An inserted item joined the container last; the index as z-order brings it to its place
        // in _items. Handing the same index on spares a search through the list for each item.
        item->setLocalZOrder(static_cast<int>(i));
        remedyLayoutParameter(item, i);
    }
    updateInnerContainerSize();
}

void ListView::updateInnerContainerSize() {
    FrameDirty::mark();
    const ssize_t count = _items.size();
    // There is one gap fewer than there are items. The empty list is handled apart, because -1
    // gaps would make the total negative. Three items 40 high with a margin of 10 give 2 * 10 +
    // 120 = 140.
    const float gaps = count > 0 ? static_cast<float>(count - 1) : 0.0f;
    switch (_direction) {
    case Direction::VERTICAL: {
        float total = gaps * _itemsMargin;
        for (Widget* item : _items) {
            total += item->getContentSize().height;
        }
        // Across the scroll direction the container takes the view's own size, which is why
        // onSizeChanged() has to request a refresh.
        setInnerContainerSize(Size(_contentSize.width, total));
        break;
    }
    case Direction::HORIZONTAL: {
        float total = gaps * _itemsMargin;
        for (Widget* item : _items) {
            total += item->getContentSize().width;
        }
        setInnerContainerSize(Size(total, _contentSize.height));
        break;
    }
    default:
        break;
    }
}

// The refresh comes first so that the inner container places the items from their new parameters
// and size within this same call.
void ListView::forceDoLayout() {
    if (_refreshViewDirty) {
        refreshView();
        _refreshViewDirty = false;
    }
    if (_innerContainer) {
        _innerContainer->forceDoLayout();
    }
}

// Only refreshes the parameters and the container size; unlike forceDoLayout(), it does not itself
// make the inner container place the items.
void ListView::doLayout() {
    Layout::doLayout();
    if (_refreshViewDirty) {
        refreshView();
        _refreshViewDirty = false;
    }
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    _refreshViewDirty = true;
    FrameDirty::mark();
}

// ---- children ----

void ListView::addChild(Node* child) {
    // Null goes straight to the base class, since the call below reads the child's z-order and
    // name.
    if (!child) {
        ScrollView::addChild(child);
        return;
    }
    // Both short overloads pass on to the one with a name, so the widget is appended to _items
    // just once.
    ListView::addChild(child, child->getLocalZOrder(), child->getName());
}

void ListView::addChild(Node* child, int localZOrder) {
    if (!child) {
        ScrollView::addChild(child, localZOrder);
        return;
    }
    ListView::addChild(child, localZOrder, child->getName());
}

void ListView::addChild(Node* child, int localZOrder, int tag) {
    ScrollView::addChild(child, localZOrder, tag);
    // A child that is not a widget is added to the scroll view but takes no place among the items.
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        _items.pushBack(widget);
    }
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name) {
    ScrollView::addChild(child, localZOrder, name);
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        _items.pushBack(widget);
    }
}

void ListView::removeChild(Node* child, bool cleanup) {
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        const ssize_t index = _items.getIndex(widget);
        if (index >= 0) {
            // The selected index follows its item. With item 3 selected, removing item 1 makes it
            // 2, removing item 3 makes it -1, and removing item 5 leaves it alone. The index has
            // to be looked up before the erase below.
            if (_curSelectedIndex != -1) {
                if (index < _curSelectedIndex) {
                    --_curSelectedIndex;
                } else if (index == _curSelectedIndex) {
                    _curSelectedIndex = -1;
                }
            }
            _items.eraseObject(widget);
        }
    }
    ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllChildren() { FrameDirty::mark(); removeAllChildrenWithCleanup(true); }

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
    FrameDirty::mark();
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    _items.clear();
    _curSelectedIndex = -1;
}

// ---- selection ----

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    ScrollView::interceptTouchEvent(event, sender, touch);
    // Moves are left to the scroll view; they neither change the selection nor notify anyone.
    if (!_touchEnabled || !sender || event == TouchEventType::MOVED) {
        return;
    }
    // Climbs from the touched widget to the ancestor lying directly in the inner container, which
    // is the item. For a button inside a panel, the panel's index is stored. If the climb meets a
    // parent that is not a widget, it ends and the former index stays.
    for (Widget* widget = sender; widget;) {
        Node* parent = widget->getParent();
        if (parent && parent == _innerContainer) {
            _curSelectedIndex = getIndex(widget);
            break;
        }
        widget = dynamic_cast<Widget*>(parent);
    }
    // The scroll view has handled the event by now, so a sender whose highlight a drag has taken
    // away reports no selection.
    if (sender->isHighlighted()) {
        selectedItemEvent(event);
    }
}

void ListView::selectedItemEvent(TouchEventType event) {
    const RefPtr<Ref> hold(this); // listeners may remove it from its parent
    // ENDED and CANCELED are both reported as the end of a selection.
    const bool began = event == TouchEventType::BEGAN;
    if (_listViewEventTarget && _listViewEventSelector) {
        (_listViewEventTarget->*_listViewEventSelector)(
            this, began ? ListViewEventType::ONSELECTEDITEM_START : ListViewEventType::ONSELECTEDITEM_END);
    }
    if (_eventCallback) {
        _eventCallback(this, began ? EventType::SELECTION_BEGAN : EventType::SELECTION_ENDED);
    }
    if (_intEventCallback) {
        _intEventCallback(this, began ? 0 : 1);
    }
}

void ListView::addEventListener(const ccListViewCallback& callback) { _eventCallback = callback; }

// The target is stored without a retain, so it must outlive the list or be cleared with null
// first.
void ListView::addEventListenerListView(Ref* target, SEL_ListViewEvent selector) {
    _listViewEventTarget = target;
    _listViewEventSelector = selector;
}

// ---- cloning ----

Widget* ListView::createCloneInstance() { return ListView::create(); }

void ListView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<ListView*>(widget);
    if (!model) {
        return;
    }
    ScrollView::copySpecialProperties(model);
    // The model is shared, not cloned: both lists hold a reference to the same widget.
    setItemModel(model->_itemModel);
    setItemsMargin(model->_itemsMargin);
    setGravity(model->_gravity);
    _listViewEventTarget = model->_listViewEventTarget;
    _listViewEventSelector = model->_listViewEventSelector;
    _eventCallback = model->_eventCallback;
}

void ListView::copyClonedWidgetChildren(Widget* widget) {
    auto* model = dynamic_cast<ListView*>(widget);
    if (!model) {
        return;
    }
    // Going through _items keeps the list order, and pushBackCustomItem() registers each copy as
    // an item of this list and requests a refresh.
    for (Widget* item : model->_items) {
        if (Widget* copy = item->clone()) {
            pushBackCustomItem(copy);
        }
    }
}

} // namespace ui
} // namespace tess
