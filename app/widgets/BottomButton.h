// BottomButton: a bar for the foot of a form with up to two text buttons
// at its right-hand end: a wide action button ("buttonbg.png", nine-slice,
// 200 wide when it has a text) whose right edge sits at 95 % of the bar's
// width, and a plain text button 20 units to its left (or in its place
// when the right text is empty). A click runs the matching callback with
// the bar itself as the sender.
//
// Main thread only. create gives null when the layout base cannot be set up.
#pragma once

#include "engine/ui/UIButton.h"
#include "engine/ui/UILayout.h"

#include <functional>
#include <string>

class BottomButton : public tess::ui::Layout {
public:
    using Callback = std::function<void(tess::Ref*)>;

    static constexpr float kRightButtonWidth = 200.0f;
    static constexpr float kButtonGap = 20.0f;
    static constexpr float kRightEdge = 0.95f;

    // An autoreleased bar of size, or null.
    [[nodiscard]] static BottomButton* create(tess::Size size, std::string leftText, std::string rightText,
                                              const Callback& leftCallback, const Callback& rightCallback);

    bool init() override;
    void addRightButtonCallback(const Callback& callback) { m_rightCallback = callback; }
    void addLeftButtonCallback(const Callback& callback) { m_leftCallback = callback; }
    void loadTwoButton(tess::Size size, std::string leftText, std::string rightText);

    // The click handlers: the stored callback with the bar, when set.
    void rightBtnEvent(tess::Ref* sender);
    void leftBtnEvent(tess::Ref* sender);

    // Enables (and brightens) or disables the right button.
    void setRightEnable(bool enable);

    tess::ui::Button* getRightButton() const { return m_rightButton; }
    tess::ui::Button* getLeftButton() const { return m_leftButton; }

protected:
    BottomButton() = default;
    ~BottomButton() override = default;

private:
    Callback m_rightCallback;
    Callback m_leftCallback;
    tess::ui::Button* m_rightButton = nullptr; // children of the bar
    tess::ui::Button* m_leftButton = nullptr;
};
