// ListViewForSelectList: the select-list overlay. It dims the whole window
// and shows, in a box near the top, a scrolling list of rows with a check
// image and a title, for picking one or several of a list of strings; the
// result goes back as row indexes.
//   - Single choice: a tap on a row reports {its index} and closes.
//   - Multiple choice: taps toggle rows; "Done" reports the ticked indexes
//     (in ascending order once the user changed them) and closes.
//   - Mutex mode: multiple choice where every row also has an option id
//     and a mutex list of option ids it excludes; ticking a row blocks the
//     rows carrying those ids, unticking frees them, and rows excluded by
//     a row ticked at opening start blocked.
// A tap outside the list and the button closes without reporting. The
// callback is called at most once per opening, just before the overlay
// removes itself.
//
// The entry points add the overlay to the target at z-order 1; the target
// then owns it. The box's place follows the window metrics (WIN_WIDTH,
// WIN_HEIGHT, WINSIZE), not the target. In the mutex mode the names, mutex
// lists and ids must be parallel (callers build them together).
//
// Main thread only. create gives null when the layout cannot initialise.
#pragma once

#include "engine/ui/UILayout.h"

#include <functional>
#include <string>
#include <vector>

class ItemForSelectList;

namespace tess::ui {
class ListView;
}

class ListViewForSelectList : public tess::ui::Layout {
public:
    using SelectCallback = std::function<void(std::vector<int>)>;

    static ListViewForSelectList* addListViewOnTarget(tess::Node* target, const std::vector<std::string>& names,
                                                      int selectedIndex, const SelectCallback& callback);
    static ListViewForSelectList* addListViewOnTarget(tess::Node* target, const std::vector<std::string>& names,
                                                      const std::vector<int>& selectedIndexes,
                                                      const SelectCallback& callback);
    static ListViewForSelectList* addListViewOnTarget(tess::Node* target, const std::vector<std::string>& names,
                                                      const std::vector<std::vector<unsigned int>>& mutexLists,
                                                      const std::vector<unsigned int>& itemIds,
                                                      const std::vector<int>& selectedIndexes,
                                                      const SelectCallback& callback);
    [[nodiscard]] static ListViewForSelectList* create();

    ~ListViewForSelectList() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

    void loadList(const std::vector<std::string>& names, const std::vector<int>& selectedIndexes,
                  const SelectCallback& callback, bool isSingle);
    void loadList(const std::vector<std::string>& names, const std::vector<std::vector<unsigned int>>& mutexLists,
                  const std::vector<unsigned int>& itemIds, const std::vector<int>& selectedIndexes,
                  const SelectCallback& callback, bool isSingle);

    void registerEvent();
    void removeEvent();

    const std::vector<int>& getSelectedIndexes() const { return selectedIndexes; }
    tess::ui::ListView* getListView() const { return listView; }
    // The box behind the list and the Done button (null in single choice).
    tess::Node* getBox() const { return box; }
    tess::Node* getDoneButton() const { return doneButton; }

protected:
    ListViewForSelectList() = default;

private:
    void buildLayout();
    void onRowClicked(ItemForSelectList* row);
    void onDone();
    void reportAndClose();

    bool isSingle = true;
    std::vector<int> selectedIndexes;
    std::vector<std::string> nameList;
    std::vector<std::vector<unsigned int>> mutexLists;
    std::vector<unsigned int> itemIds;
    std::vector<int> mutexIds;
    std::vector<int> mutexIndexes;
    std::vector<ItemForSelectList*> itemList; // not owning: the list view holds the rows
    tess::ui::ListView* listView = nullptr;
    SelectCallback selectCallback;
    tess::Node* box = nullptr;
    tess::Node* doneButton = nullptr;
};
