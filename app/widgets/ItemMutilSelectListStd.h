// ItemMutilSelectListStd: the multi-select settings row without exclusion
// groups: the title, the fixed grey word "select" and an arrow; a tap opens
// the multi-select overlay with the options and the current selection, and
// its "Done" stores the ticked indexes and runs the owner's callback with
// the row. With no options a tap shows the no-model message instead.
//
// createItem returns an autoreleased row, or null when the layout cannot
// be initialised. Main thread only.
#pragma once

#include "engine/ui/UILayout.h"

#include <functional>
#include <string>
#include <vector>

class ItemMutilSelectListStd : public tess::ui::Layout {
public:
    [[nodiscard]] static ItemMutilSelectListStd* createItem(std::string title, std::function<void(tess::Ref*)> callback,
                                                            std::vector<std::string> options,
                                                            std::vector<int> selectedIndexes);
    [[nodiscard]] static ItemMutilSelectListStd* create();
    [[nodiscard]] static tess::ui::Layout* getLayoutForList(const std::vector<std::string>& options,
                                                            const std::vector<int>& selectedIndexes);

    ~ItemMutilSelectListStd() override = default;
    bool init() override;

    void loadItem(std::string title, std::function<void(tess::Ref*)> callback, std::vector<std::string> options,
                  std::vector<int> selectedIndexes);
    void updateLayout() {}

    const std::vector<int>& getSelectedIndexes() const { return m_selectedIndexes; }

protected:
    ItemMutilSelectListStd() = default;

    void openOverlay();
    void selectionDone(std::vector<int> indexes);

    std::vector<int> m_selectedIndexes;
    std::vector<std::string> m_options;
    std::function<void(tess::Ref*)> m_callback;
};
