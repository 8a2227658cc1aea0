// KeyBoard: an on-screen telephone keypad for typing a four-digit PIN:
// four masked places above twelve keys ("1" to "9", "*", "0", "#"), each
// with a smaller second label as on a telephone ("*" is "Clear", "#"
// "Enter"). Digit keys fill the places (each shows "*", never the digit);
// "*" takes the last digit back; "#" with four digits, or a fifth digit,
// hands the PIN to the host's callback. Handing it over empties nothing:
// the host calls clearAllPin for a new entry.
//
// The keypad lets touches it does not take reach the nodes behind it,
// unless the host calls registerEvent after adding it (and removeEvent
// before taking it away).
//
// Main thread only; create gives an autoreleased keypad, or null.
#pragma once

#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <functional>
#include <string>

class KeyBoard : public tess::ui::Layout {
public:
    using PinCallback = std::function<void(const std::string& pin)>;
    static constexpr size_t kPinLength = 4;

    [[nodiscard]] static KeyBoard* create(tess::Size size, const PinCallback& callback);

    ~KeyBoard() override = default;
    void setName(const std::string& name) override { tess::Node::setName(name); }
    void onEnter() override { tess::ui::Layout::onEnter(); }
    void onExit() override { tess::ui::Layout::onExit(); }
    virtual bool init(tess::Size size, const PinCallback& callback);

    void loadLayout(const PinCallback& callback);
    void updateText();
    void clearText();
    void clearAllPin();
    void registerEvent();
    void removeEvent();

    // The key of that main label ("0" to "9", "*", "#"), or null.
    tess::Node* getKey(const std::string& label) const;
    tess::ui::Text* getPlace(int index) const { return index >= 0 && index < 4 ? m_places[index] : nullptr; }
    size_t typedLength() const { return m_strPin.size(); }

protected:
    KeyBoard() = default;
    using tess::ui::Layout::init;

private:
    void digitKey(const std::string& digit);
    void enterKey();
    void deleteKey();

    std::string m_strPin;
    tess::ui::Text* m_places[4] = {nullptr, nullptr, nullptr, nullptr}; // children of the background
    tess::Node* m_background = nullptr;
    PinCallback m_pinCallback;
};
