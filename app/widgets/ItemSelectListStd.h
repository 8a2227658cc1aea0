// ItemSelectListStd: the standard settings row for one choice out of a
// list of texts: the title at the left, the current choice in grey at the
// right and an arrow. A tap opens the application's pick list of all
// choices (rows named "0", "1", ...) with the current one ticked, on the
// running scene at z-order 10 under the name the pick cells use; when the
// list closes with a row the person picked, the row takes it, shows it and
// runs the owner's callback with the row (also for the same choice again).
// A list left without a pick (a tap beside it, Escape, its page leaving)
// changes nothing and calls nothing. setSelect moves the choice without
// calling back, and moves the open list's tick with it until the person
// picks; indexes are clamped to the choices. A row built with no choices shows its title only and takes
// no taps; setSelect on a row without choices changes nothing.
//
// The open list keeps the row alive. createItem returns an autoreleased
// row, or null when the layout cannot be initialised. Main thread only.
#pragma once

#include "app/widgets/OnStage.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <functional>
#include <string>
#include <vector>

class PopListView;

class ItemSelectListStd : public tess::ui::Layout {
public:
    [[nodiscard]] static ItemSelectListStd* createItem(std::string title, std::function<void(tess::Ref*)> callback,
                                                       std::vector<std::string> choices, int startIndex,
                                                       bool bottomLine);
    [[nodiscard]] static ItemSelectListStd* create();

    ~ItemSelectListStd() override = default;
    bool init() override;

    void loadItem(std::string title, std::function<void(tess::Ref*)> callback, std::vector<std::string> choices,
                  int startIndex);
    void setSelect(int index);
    void setList(std::vector<std::string> choices) { m_list = choices; }
    std::string getText();
    int getState() const { return m_selectIndex; }

    tess::ui::Text* getValueText() const { return m_valueText; }
    tess::ui::Button* getArrowButton() const { return m_arrowButton; }
    // The pick list the row opened, while it is on the stage; else null.
    PopListView* getOpenList() const { return m_openList.get(); }

protected:
    ItemSelectListStd() = default;

    int clamped(int index) const;
    void openList();
    void listClosed(tess::Ref* list);

    int m_selectIndex = -1;
    tess::ui::Button* m_arrowButton = nullptr; // non-owning
    tess::ui::Text* m_valueText = nullptr;     // non-owning
    std::vector<std::string> m_list;
    std::function<void(tess::Ref*)> m_callback;
    widgets::OnStage<PopListView> m_openList;
};
