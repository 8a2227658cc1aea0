// ItemMutilSelectOneListStd: the standard settings row for choosing several
// options where some exclude others: the title at the left, the fixed grey
// word "Advanced" at the right and an arrow. A tap opens the multi-select
// overlay on the running scene with the options, their exclusion groups
// and codes and the current selection; its "Done" stores the ticked
// indexes and runs the owner's callback with the row. With no options a
// tap shows "Cannot connect to Model. Please try again Later!" instead.
// The row passes groups and codes through unchecked.
//
// createItem returns an autoreleased row, or null when the layout cannot
// be initialised. Main thread only.
#pragma once

#include "engine/ui/UILayout.h"

#include <functional>
#include <string>
#include <vector>

class ItemMutilSelectOneListStd : public tess::ui::Layout {
public:

    [[nodiscard]] static ItemMutilSelectOneListStd* createItem(std::string title,
                                                               std::function<void(tess::Ref*)> callback,
                                                               std::vector<std::string> options,
                                                               std::vector<std::vector<unsigned int>> mutexGroups,
                                                               std::vector<unsigned int> optionCodes,
                                                               std::vector<int> selectedIndexes);
    [[nodiscard]] static ItemMutilSelectOneListStd* create();
    // A layout listing the chosen options, 40 high each, the first on top.
    [[nodiscard]] static tess::ui::Layout* getLayoutForList(const std::vector<std::string>& options,
                                                            const std::vector<int>& selectedIndexes);

    ~ItemMutilSelectOneListStd() override = default;
    bool init() override;

    void loadItem(std::string title, std::function<void(tess::Ref*)> callback, std::vector<std::string> options,
                  std::vector<std::vector<unsigned int>> mutexGroups, std::vector<unsigned int> optionCodes,
                  std::vector<int> selectedIndexes);
    void updateLayout() {}

    const std::vector<int>& getSelectedIndexes() const { return m_selectedIndexes; }

protected:
    ItemMutilSelectOneListStd() = default;

    void openOverlay();
    void selectionDone(std::vector<int> indexes);

    std::vector<int> m_selectedIndexes;
    std::vector<std::string> m_options;
    std::vector<std::vector<unsigned int>> m_mutexGroups;
    std::vector<unsigned int> m_optionCodes;
    std::function<void(tess::Ref*)> m_callback;
};

// The shared look and list of both multi-select rows.
namespace MultiSelectRow {
// Title, grey word, arrow and bottom line, then touch on.
void build(tess::ui::Layout* row, const std::string& title, const std::string& word);
tess::ui::Layout* listOfChosen(const std::vector<std::string>& options, const std::vector<int>& selectedIndexes);
} // namespace MultiSelectRow
