// ItemSwitchButtonStd: the standard settings row for an on/off setting: a
// title at the left and a switch picture (a SelectItem showing one of two
// icons) at the right. A tap on the picture flips it and then runs the
// owner's callback with the row; setSelStatus sets the state without
// calling back. The four trailing texts of the factory are accepted and
// neither shown nor kept.
//
// createItem returns an autoreleased row, or null when the layout cannot
// be initialised. Main thread only.
#pragma once

#include "app/widgets/SelectItem.h"
#include "engine/ui/UILayout.h"

#include <functional>
#include <string>

class ItemSwitchButtonStd : public tess::ui::Layout {
public:
    [[nodiscard]] static ItemSwitchButtonStd* createItem(std::string title, std::function<void(tess::Ref*)> callback,
                                                         bool state, std::string text1, std::string text2,
                                                         std::string text3, std::string text4);
    [[nodiscard]] static ItemSwitchButtonStd* create();

    ~ItemSwitchButtonStd() override = default;
    bool init() override;

    void loadItem(std::string title, std::function<void(tess::Ref*)> callback, bool state, std::string text1,
                  std::string text2, std::string text3, std::string text4);
    bool getState() const;
    void setSelStatus(bool state);

    SelectItem* getSwitch() const { return m_selectItem; }

protected:
    ItemSwitchButtonStd() = default;

    void onSwitchTapped();

    SelectItem* m_selectItem = nullptr; // non-owning
    std::function<void(tess::Ref*)> m_callback;
};
