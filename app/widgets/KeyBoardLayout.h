// KeyBoardLayout: a phone-style keypad panel for typing a four-digit code.
//
// Twelve keys in four rows on a nine-slice background: the digits, "*"
// (backspace, labelled "Clear") and "#" (enter, labelled "Enter"). The
// digits typed so far show as up to four "*" places. With four digits
// typed, the enter key or any further digit hands a copy of the code to
// the callback; the panel neither clears the code nor closes itself.
//
// The panel blocks the touches that land on it only when its holder calls
// registerEvent. Main thread only. create gives null when the layout base
// cannot be set up.
#pragma once

#include "engine/ui/UIButton.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <functional>
#include <string>

class KeyBoardLayout : public tess::ui::Layout {
public:
    using Callback = std::function<void(std::string)>;

    static constexpr size_t kCodeLength = 4;

    // An autoreleased panel of size, or null.
    [[nodiscard]] static KeyBoardLayout* create(tess::Size size, Callback callback);

    void setName(const std::string& name) override;
    void onEnter() override;
    void onExit() override;
    virtual bool init(tess::Size size, Callback callback);

    void loadLayout(Callback callback);
    // Mask refresh after a digit was added, and after one was removed.
    void updateText();
    void clearText();
    // A swallowing listener that takes every touch on the panel, and its
    // removal (the panel's own listeners only).
    void registerEvent();
    void removeEvent();

    const std::string& getInputText() const { return m_inputText; }
    tess::ui::Text* getMaskText(int place) const; // 1 to 4

protected:
    KeyBoardLayout() = default;
    ~KeyBoardLayout() override = default;

private:
    using Layout::init;
    tess::ui::Button* makeKey(const std::string& label, const std::string& small, int row, int column,
                              tess::Size keySize);
    void digitPressed(tess::Ref* sender);
    void enterPressed(tess::Ref* sender);
    void backspacePressed(tess::Ref* sender);

    std::string m_inputText;
    tess::ui::Text* m_maskText1 = nullptr; // children of the background
    tess::ui::Text* m_maskText2 = nullptr;
    tess::ui::Text* m_maskText3 = nullptr;
    tess::ui::Text* m_maskText4 = nullptr;
    Callback m_callback;
};
