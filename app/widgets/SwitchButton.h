// SwitchButton: an on/off switch drawn as a track with a sliding knob that
// carries the label of the current state. On puts the knob at the left end,
// off at the right end. A tap anywhere on the switch flips it; a drag moves
// the knob with each move step longer than 10 units, and on release the
// direction of the last such step decides (right: off, left: on). Every
// release after a drag or a tap runs the owner's callback with the switch,
// before the knob snaps to its end; a cancelled touch, or a release the
// widgets' press rule turns down, snaps back and calls nothing. setState never calls back. The click listener of the button base
// never fires: owners use the callback.
//
// The knob and label pointers are non-owning (children of the switch).
// create returns an autoreleased switch, or null when the button cannot be
// initialised. Main thread only.
#pragma once

#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

#include <functional>
#include <string>

class SwitchButton : public tess::ui::Button {
public:
    [[nodiscard]] static SwitchButton* create(std::function<void(tess::Ref*)> callback, bool state,
                                              std::string onText, std::string offText, std::string trackImage,
                                              std::string knobImage);
    [[nodiscard]] static SwitchButton* create();

    ~SwitchButton() override = default;
    bool init() override;
    bool onTouchBegan(tess::Touch* touch, tess::Event* event) override;
    void onTouchMoved(tess::Touch* touch, tess::Event* event) override;
    void onTouchEnded(tess::Touch* touch, tess::Event* event) override;
    void onTouchCancelled(tess::Touch* touch, tess::Event* event) override;

    void loadButton(std::function<void(tess::Ref*)> callback, bool state, std::string onText, std::string offText,
                    std::string trackImage, std::string knobImage);
    void setState(bool state);
    bool getState() const { return m_state; }
    void updatePos();

    tess::ui::ImageView* getKnob() const { return m_knob; }
    tess::ui::Text* getOnText() const { return m_onText; }
    tess::ui::Text* getOffText() const { return m_offText; }

protected:
    SwitchButton() = default;
    using tess::ui::Button::init;

    enum MoveDirection { kNone = -1, kRight = 1, kLeft = 2 };

    bool m_state = false;
    bool m_isMoved = false;
    int m_moveDirection = kNone;
    std::function<void(tess::Ref*)> m_callback;
    tess::ui::ImageView* m_knob = nullptr; // non-owning
    tess::ui::Text* m_onText = nullptr;    // non-owning
    tess::ui::Text* m_offText = nullptr;   // non-owning
};
