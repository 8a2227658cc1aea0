/*
 * Implements a tickable row that can block other rows of the same list. One of the two loadItem
 * overloads stores the flags and callback, binds plainClick or mutexClick and has buildRow create
 * the children. In mutex mode the rows find each other through their common parent: a row's tag is
 * its index, which selects its mutex list and matches the position of its id in the item ids.
 * Ticked and blocked flags live in the rows themselves, and a click writes directly into the
 * partners.
 */
#include "app/widgets/ItemForSelectList.h"

#include "app/common/Globals.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

#include <new>

const char* const ItemForSelectList::kSingleTicked = "Tools/Tools-selected.png";
const char* const ItemForSelectList::kSingleUnticked = "Tools/Tools-unselected.png";
const char* const ItemForSelectList::kMultiTicked = "Tools/Tools-selected-mutil.png";
const char* const ItemForSelectList::kMultiUnticked = "Tools/Tools-unselected-mutil.png";
const char* const ItemForSelectList::kMultiBlocked = "Tools/Tools-selected-mutil-mutex.png";

namespace {

const char kRowNormalImage[] = "ListView/ListView_Item_B_h100_N.png";
const char kRowPressedImage[] = "ListView/ListView_Item_B_h100_S.png";
const char kBoxName[] = "box";
constexpr float kRowHeight = 100;
constexpr float kRowWidthShare = 0.8f;
const tess::Vec2 kBoxCentre(50, 50);
const tess::Vec2 kTitlePlace(100, 50);

} // namespace

ItemForSelectList* ItemForSelectList::create() {
    return tess::initAutoreleased(new (std::nothrow) ItemForSelectList());
}

ItemForSelectList* ItemForSelectList::createItem(const std::string& title, bool isSelected,
                                                 const RowCallback& callback, bool isSingle) {
    ItemForSelectList* row = create();
    if (row) {
        row->loadItem(title, isSelected, callback, isSingle);
    }
    return row;
}

ItemForSelectList* ItemForSelectList::createItem(const std::string& title, bool isSelected,
                                                 const std::vector<ItemForSelectList*>& rowsBefore,
                                                 const std::vector<std::vector<unsigned int>>& mutexLists,
                                                 const std::vector<unsigned int>& itemIds,
                                                 const RowCallback& callback, bool isSingle) {
    ItemForSelectList* row = create();
    if (row) {
        row->loadItem(title, isSelected, rowsBefore, mutexLists, itemIds, callback, isSingle);
    }
    return row;
}

ItemForSelectList::~ItemForSelectList() = default;

bool ItemForSelectList::init() {
    if (!tess::ui::Button::init()) {
        return false;
    }
    m_isSingle = true;
    m_isSelected = false;
    m_itemCallback = nullptr;
    m_box = nullptr;
    return true;
}

// Knows only ticked and unticked; the blocked picture is loaded by mutexClick alone.
const char* ItemForSelectList::stateImage() const {
    if (m_isSingle) {
        return m_isSelected ? kSingleTicked : kSingleUnticked;
    }
    return m_isSelected ? kMultiTicked : kMultiUnticked;
}

void ItemForSelectList::loadBoxImage(const char* image) {
    // There is no box before buildRow, and the recorded name then stays as it was.
    if (!m_box) {
        return;
    }
    m_boxImage = image;
    m_box->loadTexture(image, TextureResType::LOCAL);
}

// The single and selected flags must be set before this call, because the first box picture is
// chosen from them.
void ItemForSelectList::buildRow(const std::string& title, bool mutexMode) {
    loadTextureNormal(kRowNormalImage, TextureResType::LOCAL);
    loadTexturePressed(kRowPressedImage, TextureResType::LOCAL);
    setScale9Enabled(true);
    // With a WIN_WIDTH of 750 the row is 600 wide; nine-slice mode, turned on above, lets the
    // background take that size.
    setContentSize(tess::Size(kRowWidthShare * WIN_WIDTH, kRowHeight));

    m_box = tess::ui::ImageView::create();
    loadBoxImage(stateImage());
    m_box->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    m_box->setPosition(kBoxCentre);
    if (mutexMode) {
        m_box->setName(kBoxName);
    }
    addChild(m_box);

    tess::ui::Text* text = tess::ui::Text::create(title, FONT_Regular, app_size_small);
    text->setTextColor(tess::Color4B::BLACK);
    text->setAnchorPoint(tess::Vec2(0, 0.5f));
    text->setPosition(kTitlePlace);
    addChild(text);
}

void ItemForSelectList::loadItem(const std::string& title, bool isSelected, const RowCallback& callback,
                                 bool isSingle) {
    m_isSingle = isSingle;
    m_isSelected = isSelected;
    m_itemCallback = callback;
    addClickEventListener([this](tess::Ref*) { plainClick(); });
    buildRow(title, false);
}

void ItemForSelectList::loadItem(const std::string& title, bool isSelected,
                                 const std::vector<ItemForSelectList*>& rowsBefore,
                                 const std::vector<std::vector<unsigned int>>& mutexLists,
                                 const std::vector<unsigned int>& itemIds, const RowCallback& callback,
                                 bool isSingle) {
    m_isSingle = isSingle;
    m_isSelected = isSelected;
    m_itemCallback = callback;
    // The row keeps its own copies because it reads them at click time, when the caller's vectors
    // may be gone.
    m_mutexLists = mutexLists;
    m_itemIds = itemIds;
    addClickEventListener([this](tess::Ref*) { mutexClick(); });
    buildRow(title, true);
    // Only the count of rowsBefore is used: after two rows the tag is 2. The tag has to match the
    // row's place in itemIds and mutexLists, and no other child of the parent may use a tag from
    // that range.
    setTag(static_cast<int>(rowsBefore.size()));
}

void ItemForSelectList::plainClick() {
    // Flipped before the callback, which therefore reads the new state. No other row is touched,
    // in single mode either.
    m_isSelected = !m_isSelected;
    loadBoxImage(stateImage());
    if (m_itemCallback) {
        m_itemCallback(this);
    }
}

void ItemForSelectList::mutexClick() {
    // The flip is provisional: the branch for a blocked row takes it back.
    m_isSelected = !m_isSelected;
    if (m_isSingle) {
        loadBoxImage(stateImage());
    } else {
        std::vector<ItemForSelectList*> partners;
        const int own = getTag();
        tess::Node* parent = getParent();
        // A row without a mutex list or a parent ends up with no partners and simply toggles.
        if (own >= 0 && own < static_cast<int>(m_mutexLists.size()) && parent) {
            // With item ids 7, 8, 9 and the list {9} for row 0, a click on row 0 finds id 9 at
            // index 2 and so takes the child with tag 2 as partner. The search goes on after a
            // match, so an id listed twice yields both rows.
            for (unsigned int id : m_mutexLists[own]) {
                for (size_t j = 0; j < m_itemIds.size(); ++j) {
                    if (m_itemIds[j] != id) {
                        continue;
                    }
                    // The cast skips an index without a child and a child of another type.
                    if (auto* partner = dynamic_cast<ItemForSelectList*>(parent->getChildByTag(static_cast<int>(j)))) {
                        partners.push_back(partner);
                    }
                }
            }
        }
        if (partners.empty()) {
            loadBoxImage(stateImage());
        } else if (!m_isSelected) {
            loadBoxImage(kMultiUnticked);
            for (ItemForSelectList* partner : partners) {
                partner->m_isMutex = false;
                partner->loadBoxImage(kMultiUnticked);
            }
        } else if (m_isMutex) {
            m_isSelected = false; // a blocked row cannot be ticked
        } else {
            loadBoxImage(kMultiTicked);
            // The partners' own callbacks are not run for this change; a receiver that tracks the
            // selection has to read the partners through getIsSelected.
            for (ItemForSelectList* partner : partners) {
                partner->m_isSelected = false;
                partner->m_isMutex = true;
                partner->loadBoxImage(kMultiBlocked);
            }
        }
    }
    // Called once flags and pictures are final, and also after a refused click, where
    // getIsSelected gives false.
    if (m_itemCallback) {
        m_itemCallback(this);
    }
}
