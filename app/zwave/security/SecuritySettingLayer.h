// SecuritySettingLayer: the alarm system's exit and entry delays: each
// switched on or off and given a length from 0 to 120 (the server's unit).
// On entering, the page asks the server for the account's "parameters"
// settings group (53) and builds its rows from the reply: a switch row, a
// header band and a slider row with the value for each delay, and a
// "Security PIN" row that opens the PIN keypad and keeps the four digits
// it returns in the secret store (SecurityData::setDefaultPin). "Done" in
// the title bar writes the switches and sliders back (54, sent at once, no
// answer awaited) and returns to the security screen; back returns without
// writing. A Done whose 54 the link refuses returns all the same, without
// a word.
//
// Shown in the middle pane as part type and name "SecuritySettingLayer".
// It hears the answer to its ask while on the stage. Main thread only;
// createLayout gives an autoreleased page, or null.
#pragma once

#include "app/widgets/BaseLayout.h"
#include "engine/ui/UISlider.h"

#include <string>

class ItemButtonStd;
class ItemSwitchButtonStd;
class KeyBoard;
class TopBar;
namespace tess::ui {
class ListView;
class Text;
} // namespace tess::ui

class SecuritySettingLayer : public BaseLayout {
public:
    static constexpr int kMaxDelay = 120;
    static constexpr const char* kKeyBoardName = "SecurityKeyBoard";

    // The delay settings record as the server keeps it.
    struct DelaySettings {
        int exitDelay = 0;
        int exitDelayTime = 0;
        int entryDelay = 0;
        int entryDelayTime = 0;
    };
    // The record of a settings text, read leniently: a member that is
    // missing, text, an array, an object or outside the 32-bit range reads
    // 0, true 1, a fraction cut toward zero; a text that is no JSON object
    // gives four zeros.
    static DelaySettings readSettings(const std::string& text);
    // The 54 request of a record (switches as 0/1, times clamped to 0-120)
    // with the push type and tokens of this install.
    static std::string saveRequest(const DelaySettings& settings);

    [[nodiscard]] static SecuritySettingLayer* createLayout(tess::Size size);

    void onEnter() override;
    void backCallback(tess::Ref* sender) override;
    virtual bool init(tess::Size size);

    void loadLayout(const std::string& settings);
    void loadParameters(const std::string& settings);
    void saveConfig(tess::Ref* sender);
    void actionChangeCallback(tess::Ref* sender, tess::ui::Slider::EventType type);
    void actionCallback(tess::Ref* sender);
    // The keypad of the PIN row, over the rows; closed by back or by a PIN.
    void showPinKeyBoard();
    // A PIN handed over by the keypad: the first typing waits for the
    // second; two alike become the PIN, two unlike start over.
    void pinTyped(const std::string& pin);
    void hidePinKeyBoard();

    TopBar* getTopBar() const { return m_topBar; }
    tess::ui::ListView* getListView() const { return m_pListView; }
    ItemSwitchButtonStd* getExitDelaySwitch() const { return m_pExitDelaySwitch; }
    ItemSwitchButtonStd* getEntryDelaySwitch() const { return m_pEntryDelaySwitch; }
    tess::ui::Slider* getExitDelaySlider() const { return m_pExitDelaySlider; }
    tess::ui::Slider* getEntryDelaySlider() const { return m_pEntryDelaySlider; }
    tess::ui::Text* getExitDelayText() const { return m_pExitDelayText; }
    tess::ui::Text* getEntryDelayText() const { return m_pEntryDelayText; }
    ItemButtonStd* getPinRow() const { return m_pPinRow; }
    KeyBoard* getKeyBoard() const { return m_pKeyBoard; }

protected:
    SecuritySettingLayer() = default;
    using BaseLayout::init;

private:
    // A delay time row (value text, slider, "120", separator) into the list.
    void addDelayTimeRow(const char* sliderName, int value, tess::ui::Slider** slider, tess::ui::Text** shown);
    void leave();

    tess::ui::ListView* m_pListView = nullptr; // every pointer: a child node of the page
    ItemSwitchButtonStd* m_pExitDelaySwitch = nullptr;
    ItemSwitchButtonStd* m_pEntryDelaySwitch = nullptr;
    tess::ui::Slider* m_pExitDelaySlider = nullptr;
    tess::ui::Text* m_pExitDelayText = nullptr;
    tess::ui::Slider* m_pEntryDelaySlider = nullptr;
    tess::ui::Text* m_pEntryDelayText = nullptr;
    ItemButtonStd* m_pPinRow = nullptr;
    KeyBoard* m_pKeyBoard = nullptr;
    std::string m_pendingPin; // the first of the two typings; never logged
};
