// ItemForSelectList: one row of the select-list overlay, a button with a
// check image at its left and a title. A click toggles the row; in the
// mutex mode ticking a row also unticks and blocks its partners (the rows
// whose option ids its mutex list names), a blocked row refuses to be
// ticked, and unticking a row frees its partners. After every click the
// row callback receives the row.
//
// Main thread only. create gives null when the button cannot initialise.
#pragma once

#include "engine/ui/UIButton.h"

#include <functional>
#include <string>
#include <vector>

namespace tess::ui {
class ImageView;
}

class ItemForSelectList : public tess::ui::Button {
public:
    using RowCallback = std::function<void(ItemForSelectList*)>;

    [[nodiscard]] static ItemForSelectList* createItem(const std::string& title, bool isSelected, const RowCallback& callback,
                                         bool isSingle);
    // A mutex-mode row; its index is the number of rows built before it.
    [[nodiscard]] static ItemForSelectList* createItem(const std::string& title, bool isSelected,
                                         const std::vector<ItemForSelectList*>& rowsBefore,
                                         const std::vector<std::vector<unsigned int>>& mutexLists,
                                         const std::vector<unsigned int>& itemIds, const RowCallback& callback,
                                         bool isSingle);
    [[nodiscard]] static ItemForSelectList* create();

    ~ItemForSelectList() override;
    bool init() override;

    void loadItem(const std::string& title, bool isSelected, const RowCallback& callback, bool isSingle);
    void loadItem(const std::string& title, bool isSelected, const std::vector<ItemForSelectList*>& rowsBefore,
                  const std::vector<std::vector<unsigned int>>& mutexLists,
                  const std::vector<unsigned int>& itemIds, const RowCallback& callback, bool isSingle);

    void setMutex(bool isMutex) { m_isMutex = isMutex; }
    bool getIsMutex() const { return m_isMutex; }
    bool getIsSelected() const { return m_isSelected; }
    tess::ui::ImageView* getBox() const { return m_box; }
    // Loads a check picture into the row's "box"; the one shown now.
    void loadBoxImage(const char* image);
    const std::string& getBoxImage() const { return m_boxImage; }

    // The check pictures of the three states.
    static const char* const kSingleTicked;
    static const char* const kSingleUnticked;
    static const char* const kMultiTicked;
    static const char* const kMultiUnticked;
    static const char* const kMultiBlocked;

protected:
    ItemForSelectList() = default;

private:
    void buildRow(const std::string& title, bool mutexMode);
    // The picture of the ticked flag, single or multiple column.
    const char* stateImage() const;
    void plainClick();
    void mutexClick();

    bool m_isSelected = false;
    bool m_isSingle = true;
    bool m_isMutex = false;
    RowCallback m_itemCallback;
    tess::ui::ImageView* m_box = nullptr;
    std::string m_boxImage;
    std::vector<std::vector<unsigned int>> m_mutexLists; // mutex mode: the list's copies
    std::vector<unsigned int> m_itemIds;
};
