/*
 * Builds a dimming layer with a box of rows and turns taps on the rows into a list of chosen
 * indexes. Each entry point creates the overlay, fills it through loadList and then attaches it to
 * the target, in that order, because entering the scene already reads the choice mode. loadList
 * stores its arguments, has buildLayout size the box for them and creates the rows, whose taps
 * come back to onRowClicked. That method keeps selectedIndexes current, and reportAndClose hands
 * this vector to the callback before the overlay leaves its parent. A touch claimed by the
 * overlay's own listener removes it with no report.
 */
#include "app/widgets/ListViewForSelectList.h"

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/widgets/ItemForSelectList.h"
#include "engine/2d/Sprite.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"

#include <algorithm>
#include <new>

namespace {

const char kTopBarImage[] = "ListView/TopBar_BG.png";
const char kBoxImage[] = "Tools/Tools-popBoxBG.png";
const char kDoneNormalImage[] = "ListView/ListView_Item_B_h100_N.png";
const char kDonePressedImage[] = "ListView/ListView_Item_B_h100_S.png";
// Shared by onEnter, which schedules the opening scroll under this key, and onExit, which cancels
// it.
const char kScrollKey[] = "listPos";
// Height counted for a row and for the Done button. The box is sized from this number and not from
// the rows themselves, so rows of another height would no longer fit it exactly.
constexpr int kRowHeight = 100;
constexpr uint8_t kDimOpacity = 100;
constexpr int kOverlayZOrder = 1;

bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

ListViewForSelectList* ListViewForSelectList::create() {
    return tess::initAutoreleased(new (std::nothrow) ListViewForSelectList());
}

// Single choice: the one index is wrapped in a vector so that all modes share selectedIndexes.
// With a null target the overlay is returned without a parent, and the caller must attach or
// retain it before the autorelease takes effect.
ListViewForSelectList* ListViewForSelectList::addListViewOnTarget(tess::Node* target,
                                                                  const std::vector<std::string>& names,
                                                                  int selectedIndex, const SelectCallback& callback) {
    ListViewForSelectList* overlay = create();
    if (!overlay) {
        return nullptr;
    }
    // Must come before addChild: a running target makes the overlay enter at once, and onEnter
    // reads isSingle.
    overlay->loadList(names, std::vector<int>{selectedIndex}, callback, true);
    if (target) {
        target->addChild(overlay, kOverlayZOrder);
    }
    return overlay;
}

ListViewForSelectList* ListViewForSelectList::addListViewOnTarget(tess::Node* target,
                                                                  const std::vector<std::string>& names,
                                                                  const std::vector<int>& selectedIndexes,
                                                                  const SelectCallback& callback) {
    ListViewForSelectList* overlay = create();
    if (!overlay) {
        return nullptr;
    }
    overlay->loadList(names, selectedIndexes, callback, false);
    if (target) {
        target->addChild(overlay, kOverlayZOrder);
    }
    return overlay;
}

// Mutex mode: names, mutexLists and itemIds are matched by position, while the entries inside a
// mutex list are option ids, not row indexes.
ListViewForSelectList* ListViewForSelectList::addListViewOnTarget(
    tess::Node* target, const std::vector<std::string>& names,
    const std::vector<std::vector<unsigned int>>& mutexLists, const std::vector<unsigned int>& itemIds,
    const std::vector<int>& selectedIndexes, const SelectCallback& callback) {
    ListViewForSelectList* overlay = create();
    if (!overlay) {
        return nullptr;
    }
    overlay->loadList(names, mutexLists, itemIds, selectedIndexes, callback, false);
    if (target) {
        target->addChild(overlay, kOverlayZOrder);
    }
    return overlay;
}

ListViewForSelectList::~ListViewForSelectList() = default;

// Leaves a full-window black layer at opacity 100 of 255, about 39 percent, with no list in it
// yet. The list, box and button appear with loadList, so listView stays null until then.
bool ListViewForSelectList::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    selectedIndexes.clear();
    nameList.clear();
    isSingle = true;
    listView = nullptr;
    selectCallback = nullptr;
    setBackGroundColorType(BackGroundColorType::SOLID);
    setBackGroundColor(tess::Color3B::BLACK);
    setBackGroundColorOpacity(kDimOpacity);
    setContentSize(WINSIZE);
    setPosition(tess::Vec2(0, 0));
    return true;
}

// Sizes the box from isSingle and nameList, so both must be set first. It adds new children on
// each call and takes none away, hence one loadList per overlay.
void ListViewForSelectList::buildLayout() {
    const double width = WIN_WIDTH;
    float topBarHeight = 0;
    // The sprite is created only to measure the bar and is not added to the overlay; if the image
    // cannot be loaded, the height counts as 0.
    if (tess::Sprite* topBar = tess::Sprite::create(kTopBarImage)) {
        topBarHeight = topBar->getContentSize().height;
    }
    const double height = WIN_HEIGHT - topBarHeight;
    const int doneHeight = isSingle ? 0 : kRowHeight;
    const double room = 0.8 * height - doneHeight;
    const int count = static_cast<int>(nameList.size());
    // Uses the full height if all rows fit, otherwise rounds down to whole rows so that none is
    // cut at the bottom edge. With a height of 1060 in multiple choice, room is 848 - 100 = 748:
    // five rows give 500, ten rows give 700 and scroll.
    const int listHeight = room > count * kRowHeight ? count * kRowHeight
                                                     : static_cast<int>(room) / kRowHeight * kRowHeight;
    const float boxWidth = static_cast<float>(0.8 * width);
    const tess::Vec2 topLeft(static_cast<float>(0.1 * width), static_cast<float>(0.9 * height));

    tess::ui::ImageView* boxImage = tess::ui::ImageView::create(kBoxImage, TextureResType::LOCAL);
    boxImage->setScale9Enabled(true);
    boxImage->setContentSize(tess::Size(boxWidth, static_cast<float>(listHeight + doneHeight)));
    // With the anchor at the top left corner, box and list both hang down from topLeft, so the
    // list covers the box from its top and leaves doneHeight free below.
    boxImage->setAnchorPoint(tess::Vec2(0, 1));
    boxImage->setPosition(topLeft);
    addChild(boxImage, 0);
    box = boxImage;

    listView = tess::ui::ListView::create();
    listView->setDirection(tess::ui::ScrollView::Direction::VERTICAL);
    listView->setGravity(tess::ui::ListView::Gravity::CENTER_HORIZONTAL);
    listView->setClippingEnabled(true);
    listView->setClippingType(ClippingType::STENCIL);
    listView->setItemsMargin(0);
    listView->setContentSize(tess::Size(boxWidth, static_cast<float>(listHeight)));
    listView->setAnchorPoint(tess::Vec2(0, 1));
    listView->setPosition(topLeft);
    addChild(listView, 0);

    if (!isSingle) {
        tess::ui::Button* done = tess::ui::Button::create(kDoneNormalImage, kDonePressedImage, "",
                                                          TextureResType::LOCAL);
        done->setScale9Enabled(true);
        done->setTitleText(Language::GetShowStringByKey(kTextDone));
        done->setTitleColor(tess::Color3B::BLACK);
        done->setTitleFontName(FONT_Regular);
        done->setTitleFontSize(app_size_large);
        done->setContentSize(tess::Size(boxWidth, static_cast<float>(kRowHeight)));
        done->setAnchorPoint(tess::Vec2(0, 1));
        // Directly under the list, in the strip of kRowHeight that the box has spare in multiple
        // choice.
        done->setPosition(topLeft - tess::Vec2(0, static_cast<float>(listHeight)));
        done->addClickEventListener([this](tess::Ref*) { onDone(); });
        addChild(done, 0);
        doneButton = done;
    }
}

void ListViewForSelectList::loadList(const std::vector<std::string>& names, const std::vector<int>& selected,
                                     const SelectCallback& callback, bool single) {
    isSingle = single;
    nameList = names;
    selectedIndexes = selected;
    selectCallback = callback;
    // Clamps the preselected index into the list, as the ticking below and the jump in onEnter
    // read element 0: with five names, -1 becomes 0 and 9 becomes 4. With no names it ends at -1,
    // and no row is built to compare with it.
    if (isSingle) {
        if (selectedIndexes.empty()) {
            selectedIndexes.push_back(-1);
        }
        if (selectedIndexes[0] < 0) {
            selectedIndexes[0] = 0;
        }
        if (selectedIndexes[0] >= static_cast<int>(nameList.size())) {
            selectedIndexes[0] = static_cast<int>(nameList.size()) - 1;
        }
    }
    buildLayout();
    auto onRow = [this](ItemForSelectList* row) { onRowClicked(row); };
    for (size_t i = 0; i < nameList.size(); ++i) {
        const bool ticked = isSingle ? selectedIndexes[0] == static_cast<int>(i)
                                     : contains(selectedIndexes, static_cast<int>(i));
        ItemForSelectList* row = ItemForSelectList::createItem(nameList[i], ticked, onRow, isSingle);
        if (row) {
            listView->pushBackCustomItem(row);
        }
    }
    listView->refreshView();
}

// Builds the rows as the plain overload does, but also collects which row indexes the ticked rows
// exclude and blocks those rows while the list grows.
void ListViewForSelectList::loadList(const std::vector<std::string>& names,
                                     const std::vector<std::vector<unsigned int>>& mutexes,
                                     const std::vector<unsigned int>& ids, const std::vector<int>& selected,
                                     const SelectCallback& callback, bool single) {
    isSingle = single;
    nameList = names;
    mutexLists = mutexes;
    itemIds = ids;
    selectedIndexes = selected;
    selectCallback = callback;
    buildLayout();
    mutexIds.clear();
    mutexIndexes.clear();
    auto onRow = [this](ItemForSelectList* row) { onRowClicked(row); };
    for (size_t i = 0; i < nameList.size(); ++i) {
        const bool ticked = contains(selectedIndexes, static_cast<int>(i));
        // Translates the ids excluded by a ticked row into row indexes. Ids that no row carries
        // are dropped, and the bounds test lets a row without a mutex list exclude nothing.
        if (ticked && i < mutexLists.size()) {
            for (unsigned int id : mutexLists[i]) {
                for (size_t j = 0; j < itemIds.size(); ++j) {
                    if (itemIds[j] == id) {
                        mutexIds.push_back(static_cast<int>(itemIds[j]));
                        mutexIndexes.push_back(static_cast<int>(j));
                    }
                }
            }
        }
        ItemForSelectList* row =
            ItemForSelectList::createItem(nameList[i], ticked, itemList, mutexLists, itemIds, onRow, isSingle);
        if (!row) {
            continue;
        }
        listView->pushBackCustomItem(row);
        itemList.push_back(row);
        // Repeated after each new row because an excluded row may stand before or after the ticked
        // one. With ids 10, 11, 12 and row 1 ticked excluding 10 and 12, mutexIndexes is {0, 2}:
        // row 0 is blocked once row 1 exists, row 2 as soon as it is added.
        if (!mutexIds.empty()) {
            for (size_t k = 0; k < itemList.size(); ++k) {
                if (contains(mutexIndexes, static_cast<int>(k))) {
                    itemList[k]->setMutex(true);
                    itemList[k]->loadBoxImage(ItemForSelectList::kMultiBlocked);
                }
            }
        }
    }
    listView->refreshView();
}

// Expects the row to hold its new tick state already, since getIsSelected decides between adding
// and removing the index. Only selectedIndexes changes here, not the blocking of other rows.
void ListViewForSelectList::onRowClicked(ItemForSelectList* row) {
    const int index = static_cast<int>(listView->getIndex(row));
    if (isSingle) {
        selectedIndexes = {index};
        reportAndClose();
        return;
    }
    std::vector<int> updated;
    if (row->getIsSelected()) {
        bool inserted = false;
        // Inserts the index before the first larger entry, so an ascending list stays ascending:
        // {1, 4} with 3 becomes {1, 3, 4}. An index already present is skipped while copying and
        // so appears once.
        for (int entry : selectedIndexes) {
            if (!inserted && entry > index) {
                updated.push_back(index);
                inserted = true;
            }
            if (entry != index) {
                updated.push_back(entry);
            }
        }
        if (!inserted) {
            updated.push_back(index);
        }
    } else {
        for (int entry : selectedIndexes) {
            if (entry != index) {
                updated.push_back(entry);
            }
        }
    }
    selectedIndexes = updated;
}

// The callback runs while the overlay is still attached, and the extra reference keeps the object
// valid until the last line even if the callback drops the others.
void ListViewForSelectList::reportAndClose() {
    retain(); // the removal drops the parent's reference
    if (selectCallback) {
        selectCallback(selectedIndexes);
    }
    // The callback may have removed the overlay itself, in which case there is no parent left to
    // leave.
    if (getParent()) {
        removeFromParentAndCleanup(true);
    }
    release();
}

void ListViewForSelectList::onDone() {
    reportAndClose();
}

void ListViewForSelectList::onEnter() {
    tess::ui::Layout::onEnter();
    if (isSingle) {
        // Deferred by a zero delay instead of run inside onEnter. The percentage places the first
        // row at 0 and the last at 100: index 3 of 5 gives 75. The count test avoids dividing by
        // zero for one row and reading element 0 when nothing was loaded.
        scheduleOnce(
            [this](float) {
                const int count = static_cast<int>(nameList.size());
                if (count >= 2 && listView) {
                    listView->jumpToPercentVertical(100.0f * selectedIndexes[0] / (count - 1));
                }
            },
            0, kScrollKey);
    }
    registerEvent();
}

// Cancels a jump that has not run yet, as its lambda captures this, and drops the listener so that
// entering again does not register a second one.
void ListViewForSelectList::onExit() {
    removeEvent();
    unschedule(kScrollKey);
    tess::ui::Layout::onExit();
}

void ListViewForSelectList::registerEvent() {
    auto* listener = tess::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Claiming each touch that arrives here, together with swallowing, keeps it from the nodes
    // beneath the overlay.
    listener->onTouchBegan = [](tess::Touch*, tess::Event*) { return true; };
    listener->onTouchMoved = [](tess::Touch*, tess::Event*) {};
    listener->onTouchEnded = [this](tess::Touch*, tess::Event*) {
        // Removal leads through onExit to removeEvent while this handler is still running, so the
        // reference must outlast it.
        retain();
        removeFromParentAndCleanup(true);
        release();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void ListViewForSelectList::removeEvent() {
    getEventDispatcher()->removeEventListenersForTarget(this, false);
}
