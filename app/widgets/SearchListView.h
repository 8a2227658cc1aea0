// SearchListView: a panel with a search box over a long list of short
// texts (the settings page's time zones). A tap on a row picks it; typing
// narrows the list to the rows that begin with the typed text, or whose
// part after a "/" does (the city of "Area/City"; ASCII letters without
// case, "_" matching a space: see searchRowMatches), 0.5 s after the last
// keystroke or at once on Return. A tap that begins and ends outside the panel closes it.
//
// Rows are built 40 at a time: the first 40 at once, the rest of the first
// page one batch per frame, then the one row containing the pre-selection
// text is marked, and the rows beyond the first page go on being built a
// batch per frame, out of sight, so the filter finds them and scrolling to
// the end brings them in. All of it runs on the panel's own node timers
// on the main thread (rows are interface objects) and stops when the
// panel leaves the scene.
//
// Use (the settings page): create(size, true), pushSearchData for each
// entry, loadItemList(0), updateListView(), setSelect(current value),
// addButtonCallback(...), then add the panel to a page.
//
// Main thread only. create gives null when the layout cannot initialise.
// The panel holds one reference on every row it has built.
#pragma once

#include "engine/ui/UIEditBox.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIScrollView.h"

#include <functional>
#include <string>
#include <vector>

class SearchItem;

namespace tess {
class EventListenerTouchOneByOne;
namespace ui {
class ListView;
}
} // namespace tess

// Whether a row passes the typed filter: the row text, or any part of it
// after a "/", begins with the typed text; ASCII letters compare without
// case and "_" matches a space, so "tokyo" and "new york" find
// "Asia/Tokyo" and "America/New_York". An empty filter passes every row.
[[nodiscard]] bool searchRowMatches(const std::string& row, const std::string& typed);

class SearchListView : public tess::ui::Layout, public tess::ui::EditBoxDelegate {
public:
    struct ListItemData {
        int id = 0;       // 1-based; the tag of its row
        std::string text; // shown and matched
    };

    // Rows built at once, and per frame afterwards.
    static constexpr int kBatchRows = 40;
    static constexpr float kRowHeight = 100;
    // The filter runs this long after the last keystroke.
    static constexpr float kFilterDelaySeconds = 0.5f;

    [[nodiscard]] static SearchListView* create(tess::Size size, bool searchMode);

    ~SearchListView() override;
    using tess::ui::Layout::init;
    virtual bool init(tess::Size size, bool searchMode);
    void editBoxTextChanged(tess::ui::EditBox* editBox, const std::string& text) override;
    void editBoxReturn(tess::ui::EditBox* editBox) override;
    void onEnter() override;
    void onExit() override;

    // An entry numbered after the ones before it.
    void pushSearchData(std::string text);
    void pushSearchData(ListItemData data);
    void setSearchData(std::vector<ListItemData> data);
    // (Re)builds the rows; count limits the first page (0 or more than the
    // data: everything). Follow it with updateListView.
    void loadItemList(int count);
    // Refills the list from the shown rows and scrolls to the top.
    void updateListView();
    // The text of the row to mark once the first page is built.
    void setSelect(std::string text) { m_selectionText = std::move(text); }
    // Called with the panel when a row is tapped.
    void addButtonCallback(const std::function<void(tess::Ref*)>& callback) { m_rowCallback = callback; }
    // Called with the panel on Return when the panel does not filter.
    void addSearchCallback(const std::function<void(tess::Ref*)>& callback) { m_searchCallback = callback; }
    // The picked or pre-selected row, or null.
    SearchItem* getSearchItem() const { return m_selectedRow; }

    // Timers and handlers.
    void updateLoadItem(float dt);
    void updateSearchList(float dt);
    void filterData(float dt);
    void selectedItemEventScrollView(tess::Ref* sender, tess::ui::ScrollView::EventType type);
    void buttonCallback(tess::Ref* sender);

    tess::ui::EditBox* getEditBox() const { return m_searchBox; }
    tess::ui::ListView* getListView() const { return m_list; }
    int getBuiltCount() const { return m_builtCount; }
    int getTargetCount() const { return m_targetCount; }
    size_t getAllRowCount() const { return m_allRows.size(); }
    size_t getShownRowCount() const { return m_shownRows.size(); }
    bool isFiltering() const { return m_filtering; }

protected:
    SearchListView() = default;

private:
    void loadLayout();
    SearchItem* buildRow(const ListItemData& entry);
    // Builds the rows of entries [from, from + count); with toList they are
    // shown too.
    void buildRows(int from, int count, bool toList);
    void registerEvent();
    void removeEvent();
    bool isInside(tess::Vec2 worldPoint) const;

    tess::EventListenerTouchOneByOne* m_touchListener = nullptr;
    tess::ui::EditBox* m_searchBox = nullptr;
    tess::ui::ListView* m_list = nullptr;
    SearchItem* m_selectedRow = nullptr;
    std::vector<ListItemData> m_data;
    std::vector<SearchItem*> m_allRows;   // one reference on each
    std::vector<SearchItem*> m_shownRows; // rows of m_allRows
    std::function<void(tess::Ref*)> m_rowCallback;
    std::function<void(tess::Ref*)> m_searchCallback;
    bool m_searchMode = false;
    int m_builtCount = 0;
    int m_targetCount = 0;
    std::string m_selectionText;
    bool m_filtering = false;
};
