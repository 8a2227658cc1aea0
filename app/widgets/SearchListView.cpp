/*
 * Turns text entries into rows in batches and shows a filtered part of them in a list. Entries in
 * m_data become rows in m_allRows, m_shownRows picks from those, and the list is filled from the
 * start of m_shownRows. loadItemList begins the build, updateLoadItem finishes the first page and
 * hands over to updateSearchList for the rest, with m_builtCount marking how far they have come.
 * Typing leads to filterData, which remakes m_shownRows and refills the list through
 * updateListView, while scrolling to the end adds further rows.
 */
#include "app/widgets/SearchListView.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/widgets/SearchItem.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Log.h"
#include "engine/base/Touch.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"

#include <algorithm>
#include <new>

namespace {

const char kSearchBarImage[] = "Edit_box.png";
const char kSearchBoxImage[] = "res/pub_bu_white.png";
constexpr float kSearchBarHeight = 100;
constexpr float kSearchBoxHeight = 96;
// The box is a child of the bar, so this counts from the bar's bottom: 2 below, 96 of box and 2
// above make up the bar's 100.
constexpr float kSearchBoxBottom = 2;

} // namespace

SearchListView* SearchListView::create(tess::Size size, bool searchMode) {
    return tess::initAutoreleased(new (std::nothrow) SearchListView(), size, searchMode);
}

SearchListView::~SearchListView() {
    if (m_searchBox) {
        m_searchBox->setDelegate(nullptr); // the box may outlive the panel's own parts
    }
    // Gives back the reference buildRow took on each row; m_shownRows and m_selectedRow hold none
    // of their own.
    for (SearchItem* row : m_allRows) {
        row->release();
    }
}

bool SearchListView::init(tess::Size size, bool searchMode) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    setContentSize(size);
    m_searchMode = searchMode;
    loadLayout();
    return true;
}

void SearchListView::loadLayout() {
    const tess::Size size = getContentSize();
    tess::ui::ImageView* bar = tess::ui::ImageView::create(kSearchBarImage, TextureResType::LOCAL);
    bar->setScale9Enabled(true);
    bar->setContentSize(tess::Size(size.width, kSearchBarHeight));
    bar->setAnchorPoint(tess::Vec2(0, 1));
    bar->setPosition(tess::Vec2(0, size.height));
    addChild(bar);

    m_searchBox = tess::ui::EditBox::create(tess::Size(size.width - 2 * UI_MARGIN, kSearchBoxHeight),
                                            kSearchBoxImage, TextureResType::LOCAL);
    // The panel also works without a box: filterData then filters by an empty text.
    if (m_searchBox) {
        m_searchBox->setAnchorPoint(tess::Vec2(0, 0));
        m_searchBox->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), kSearchBoxBottom));
        m_searchBox->setPlaceHolder(Language::GetShowStringByKey(kTextSearch));
        m_searchBox->setPlaceholderFont(FONT_Regular, static_cast<int>(app_size_large));
        m_searchBox->setPlaceholderFontColor(tess::Color3B::BLACK);
        m_searchBox->setFontSize(static_cast<int>(app_size_large));
        m_searchBox->setFontColor(tess::Color3B::BLACK);
        m_searchBox->setInputFlag(tess::ui::EditBox::InputFlag::SENSITIVE);
        m_searchBox->setDelegate(this);
        bar->addChild(m_searchBox);
    }

    m_list = tess::ui::ListView::create();
    m_list->setContentSize(tess::Size(size.width, size.height - kSearchBoxHeight));
    m_list->setPosition(tess::Vec2(0, 0));
    m_list->setBackGroundColorType(BackGroundColorType::SOLID);
    m_list->setBackGroundColor(tess::Color3B::WHITE);
    // The qualified name picks ScrollView's listener, whose events tell when the list reaches its
    // end; that is what brings in more rows.
    m_list->tess::ui::ScrollView::addEventListener(
        [this](tess::Ref* sender, tess::ui::ScrollView::EventType type) {
            selectedItemEventScrollView(sender, type);
        });
    addChild(m_list);
}

void SearchListView::pushSearchData(std::string text) {
    ListItemData entry;
    // Numbers by position: with three entries present the next gets 4. The overload taking a
    // ListItemData keeps the id it is given.
    entry.id = static_cast<int>(m_data.size()) + 1;
    entry.text = std::move(text);
    m_data.push_back(std::move(entry));
}

void SearchListView::pushSearchData(ListItemData data) {
    m_data.push_back(std::move(data));
}

void SearchListView::setSearchData(std::vector<ListItemData> data) {
    m_data = std::move(data);
}

SearchItem* SearchListView::buildRow(const ListItemData& entry) {
    SearchItem* row = SearchItem::create(tess::Size(getContentSize().width, kRowHeight), entry.text);
    if (!row) {
        return nullptr;
    }
    row->setTag(entry.id);
    row->addButtonCallback([this](tess::Ref* sender) { buttonCallback(sender); });
    // The filter takes rows out of the list and puts them back later; this reference keeps them
    // alive in between.
    row->retain(); // for m_allRows
    m_allRows.push_back(row);
    return row;
}

void SearchListView::buildRows(int from, int count, bool toList) {
    // The range is cut at the end of the data: from 80 with count 40 and 95 entries, rows 80 to 94
    // are built. An entry whose row cannot be made is left out of both vectors, yet the callers
    // still advance m_builtCount past it, so that counter is an index into m_data and not the
    // number of rows.
    for (int i = from; i < from + count && i < static_cast<int>(m_data.size()); ++i) {
        SearchItem* row = buildRow(m_data[i]);
        if (row && toList) {
            m_list->pushBackCustomItem(row);
            m_shownRows.push_back(row);
        }
    }
}

void SearchListView::loadItemList(int count) {
    // This drops the panel's references alone. The list keeps its old items until updateListView
    // empties it, which is why that call has to follow.
    for (SearchItem* row : m_allRows) {
        row->release();
    }
    m_allRows.clear();
    m_shownRows.clear();
    m_selectedRow = nullptr; // it went with the rows it belonged to
    const int dataSize = static_cast<int>(m_data.size());
    m_targetCount = (count != 0 && count <= dataSize) ? count : dataSize;
    if (m_targetCount <= kBatchRows) {
        m_builtCount = m_targetCount;
    } else {
        schedule(TESS_SCHEDULE_SELECTOR(SearchListView::updateLoadItem));
        m_builtCount = kBatchRows;
    }
    buildRows(0, m_builtCount, true);
    m_list->refreshView();
}

// With 100 entries and no limit, loadItemList builds rows 0 to 39, and the first two calls here
// build 40 to 79 and 80 to 99. The third finds the page complete, marks the pre-selected row and
// switches timers.
void SearchListView::updateLoadItem(float) {
    if (m_builtCount < m_targetCount) {
        const int count = std::min(kBatchRows, m_targetCount - m_builtCount);
        buildRows(m_builtCount, count, true);
        m_builtCount += count;
        m_list->refreshView();
        return;
    }
    // Runs after the last batch so that the whole first page can be searched, and stops at the
    // first match. The row is marked directly and not through buttonCallback, so the page's pick
    // callback is not called.
    for (SearchItem* row : m_allRows) {
        if (QelUtils::matchingParameter(row->getString(), m_selectionText)) {
            m_selectedRow = row;
            row->setSelStatus(true);
            break;
        }
    }
    unschedule(TESS_SCHEDULE_SELECTOR(SearchListView::updateLoadItem));
    schedule(TESS_SCHEDULE_SELECTOR(SearchListView::updateSearchList));
}

void SearchListView::updateSearchList(float) {
    // The size is read again at each call, so entries pushed while this timer runs get rows too.
    const int dataSize = static_cast<int>(m_data.size());
    if (m_builtCount >= dataSize) {
        unschedule(TESS_SCHEDULE_SELECTOR(SearchListView::updateSearchList));
        return;
    }
    const int count = std::min(kBatchRows, dataSize - m_builtCount);
    // These rows go into m_allRows alone; the scroll handler or the filter moves them to
    // m_shownRows.
    buildRows(m_builtCount, count, false);
    m_builtCount += count;
}

void SearchListView::selectedItemEventScrollView(tess::Ref*, tess::ui::ScrollView::EventType type) {
    if (type == tess::ui::ScrollView::EventType::SCROLL_TO_TOP) {
        tess::log("SCROLL_TO_TOP");
        return;
    }
    if (type != tess::ui::ScrollView::EventType::SCROLL_TO_BOTTOM) {
        return;
    }
    tess::log("SCROLL_TO_BOTTOM");
    if (!m_filtering) {
        // Lifts the first page's limit, so that a later updateListView may list every shown row.
        m_targetCount = static_cast<int>(m_data.size());
        if (m_shownRows.size() < m_allRows.size()) {
            // Going on from this index relies on m_shownRows being the leading part of m_allRows,
            // in the same order.
            const size_t from = m_shownRows.size();
            const size_t count = std::min<size_t>(kBatchRows, m_allRows.size() - from);
            m_shownRows.insert(m_shownRows.end(), m_allRows.begin() + from, m_allRows.begin() + from + count);
        }
    }
    // The list's length serves as the index of the next row to add: with 95 shown and 40 listed,
    // this adds 40 to 79 and the next arrival at the end adds 80 to 94. It runs while filtering
    // too, for matches that updateListView held back.
    const size_t listed = m_list->getItems().size();
    if (listed < m_shownRows.size()) {
        const size_t count = std::min<size_t>(kBatchRows, m_shownRows.size() - listed);
        for (size_t i = listed; i < listed + count; ++i) {
            m_list->pushBackCustomItem(m_shownRows[i]);
        }
        m_list->refreshView();
    }
}

void SearchListView::editBoxTextChanged(tess::ui::EditBox*, const std::string& text) {
    if (!m_searchMode) {
        return;
    }
    // Set at once and not when the timer fires, so that scrolling to the end during the delay does
    // not add unfiltered rows.
    m_filtering = !text.empty();
    // Dropping the pending call restarts the delay, so a burst of keystrokes ends in one filter
    // run.
    unschedule(TESS_SCHEDULE_SELECTOR(SearchListView::filterData));
    scheduleOnce(TESS_SCHEDULE_SELECTOR(SearchListView::filterData), kFilterDelaySeconds);
}

void SearchListView::editBoxReturn(tess::ui::EditBox*) {
    if (m_searchMode) {
        // Without this a pending run would filter again after Return and throw the list back to
        // the top.
        unschedule(TESS_SCHEDULE_SELECTOR(SearchListView::filterData));
        filterData(0);
        return;
    }
    // The callback may remove the panel, which must last until the function held in its member has
    // returned.
    retain();
    if (m_searchCallback) {
        m_searchCallback(this);
    }
    release();
}

namespace {
std::string searchKey(std::string text) {
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}
} // namespace

// For the row "America/New_York" and the typed "new_y", the key is "new y". The whole text does
// not begin with it, but the part after the slash, "New York", does. With several slashes each
// later part is tried in turn, and a slash at the very end gives an empty part, which substr
// allows.
bool searchRowMatches(const std::string& row, const std::string& typed) {
    const std::string key = searchKey(typed);
    const std::string text = searchKey(row);
    if (QelUtils::matchingParameter2(text, key)) {
        return true;
    }
    for (size_t slash = text.find('/'); slash != std::string::npos; slash = text.find('/', slash + 1)) {
        if (QelUtils::matchingParameter2(text.substr(slash + 1), key)) {
            return true;
        }
    }
    return false;
}

void SearchListView::filterData(float) {
    m_shownRows.clear();
    const std::string typed = m_searchBox ? m_searchBox->getText() : "";
    // Walks the rows built so far, in their order, so the matches keep the order of the data.
    for (SearchItem* row : m_allRows) {
        if (searchRowMatches(row->getString(), typed)) {
            m_shownRows.push_back(row);
        }
    }
    updateListView();
}

void SearchListView::updateListView() {
    m_list->removeAllItems();
    // With a first page of 60 and 95 rows passing, 60 are listed and the scroll handler adds the
    // others. The max comes before the cast because a negative int would turn into a huge size_t.
    const size_t count = std::min<size_t>(static_cast<size_t>(std::max(m_targetCount, 0)), m_shownRows.size());
    for (size_t i = 0; i < count; ++i) {
        m_list->pushBackCustomItem(m_shownRows[i]);
    }
    m_list->refreshView();
    m_list->scrollToTop(0, false);
}

void SearchListView::buttonCallback(tess::Ref* sender) {
    auto* row = dynamic_cast<SearchItem*>(sender);
    TESS_CHECK(row, "a pick needs its row");
    // The old row is cleared before the new one is marked, so tapping the selected row again
    // leaves it selected. m_selectedRow is set before the callback, which can therefore read the
    // pick through getSearchItem.
    if (m_selectedRow) {
        m_selectedRow->setSelStatus(false);
    }
    m_selectedRow = row;
    row->setSelStatus(true);
    retain();
    if (m_rowCallback) {
        m_rowCallback(this);
    }
    release();
}

void SearchListView::onEnter() {
    tess::ui::Layout::onEnter();
    registerEvent();
}

void SearchListView::onExit() {
    tess::ui::Layout::onExit();
    removeEvent();
}

bool SearchListView::isInside(tess::Vec2 worldPoint) const {
    // The point is taken into the panel's own coordinates, where the panel spans from (0, 0) to
    // its content size; the edges count as inside.
    const tess::Vec2 point = convertToNodeSpace(worldPoint);
    const tess::Size& size = getContentSize();
    return point.x >= 0 && point.x <= size.width && point.y >= 0 && point.y <= size.height;
}

void SearchListView::registerEvent() {
    m_touchListener = tess::EventListenerTouchOneByOne::create();
    m_touchListener->setSwallowTouches(true);
    m_touchListener->onTouchBegan = [this](tess::Touch* touch, tess::Event*) {
        // Claims touches that begin outside, and swallowing keeps those from what lies beneath. A
        // touch that begins inside is refused here and left to the rows and the box. The end
        // handler thus sees outside touches alone, and one dragged into the panel before release
        // does not close it.
        return !isInside(touch->getLocation());
    };
    m_touchListener->onTouchMoved = [](tess::Touch*, tess::Event*) {};
    m_touchListener->onTouchEnded = [this](tess::Touch* touch, tess::Event*) {
        if (!isInside(touch->getLocation())) {
            removeFromParent();
        }
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_touchListener, this);
}

void SearchListView::removeEvent() {
    getEventDispatcher()->removeEventListenersForTarget(this, false);
    // onEnter registers a new listener each time, so the old one must go on exit and its bare
    // pointer with it.
    m_touchListener = nullptr;
}
