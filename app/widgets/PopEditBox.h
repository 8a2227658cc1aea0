// PopEditBox: the full-window page for typing one value: a title bar with
// a back button, one text field that takes the keyboard 0.01 s after the
// page is shown, in password mode optionally a "Show Password" toggle, and
// an explanatory note under them.
//
// Each time the field ends its editing (Return, a click elsewhere, ...) the
// page closes itself 0.3 s later, unless the toggle is used within that
// time: the toggle rebuilds the field masked or in clear and keeps the page
// open. The callback then receives the field's text without leading and
// trailing white space once the person has typed in the field (even back
// to the text it opened with); a page left untouched, however it is left,
// hands nothing back, so the value it opened with never comes back as the
// person's. Until the person types, the page shows what its opener gives
// it last (followText): a value that changed elsewhere while it was open. While the close is pending, a touch outside the
// page's own controls goes to the screen below (a click on its Done right
// after Return is not lost on the closing page). The back button closes the page at once without
// calling back. The field's content is never logged.
//
// The page goes directly on the running scene (z-order 0); it is not a
// screen, but the back handling of the screen under it closes it
// (closeAsBack) before anything of that screen. Main thread only. create
// gives null when the layout base cannot be set up.
#pragma once

#include "engine/ui/UIEditBox.h"
#include "engine/ui/UILayout.h"

#include "app/widgets/OnStage.h"

#include <functional>
#include <string>

class SelectItem;
namespace tess::ui {
class Button;
} // namespace tess::ui

class PopEditBox : public tess::ui::Layout, public tess::ui::EditBoxDelegate {
public:
    using Callback = std::function<void(std::string)>;

    static constexpr float kFocusDelay = 0.01f; // seconds
    static constexpr float kCloseDelay = 0.3f;  // seconds

    // Builds the page and adds it to the running scene; hide masks the text
    // when the toggle is offered in password mode. The page, or null.
    static PopEditBox* showPopEditBox(Callback callback, std::string text, std::string title, std::string note,
                               bool password, bool showToggle, bool hide);
    [[nodiscard]] static PopEditBox* createLayout(Callback callback, std::string text, std::string title,
                                                  std::string note, bool password, bool showToggle);
    [[nodiscard]] static PopEditBox* create();

    bool init() override;
    void onEnterTransitionDidFinish() override;
    // The field stops reporting to the page before it leaves the stage with
    // it, so closing the page never calls back.
    void onExit() override;
    void loadLayer(Callback callback, std::string text, std::string title, std::string note, bool password,
                   bool showToggle);
    // Rebuilds the field masked (true) or in clear (false), keeping its text
    // and placeholder, and cancels a pending close.
    void setPasswordHide(bool hide);
    void editBoxReturn(tess::ui::EditBox* editBox) override;
    void editBoxTextChanged(tess::ui::EditBox* editBox, const std::string& text) override;
    // The field shows text, as long as the person has not typed in it.
    void followText(const std::string& text);
    // Whether the person has typed in the field.
    bool typed() const { return m_typed; }
    // Dropped as the page leaves the stage.
    const widgets::StageMark& stageMark() const { return m_stageMark; }
    // Closes the page as a click on its back button does: a field still
    // being edited ends its editing first (the click beside it ends it), so
    // the callback takes what the person typed with whatever checks it
    // makes; then the page goes at once. Escape closes the page this way.
    void closeAsBack();

    tess::ui::EditBox* getEditBox() const { return m_editBox; }
    SelectItem* getShowPasswordItem() const { return m_showPasswordItem; }

    // The one-line field of the sign-in forms: the size of
    // "login_input_box.png" with that picture as background, the interface
    // font at the large size in the interface text colour, case-sensitive
    // or password input.
    [[nodiscard]] static tess::ui::EditBox* createLoginField(const std::string& placeholder, bool password);
    // A plain layout of size holding text wrapped in it, anchored
    // middle-left at its vertical centre; also the mode chooser's
    // explanation block.
    [[nodiscard]] static tess::ui::Layout* createNote(const std::string& text, tess::Size size);

protected:
    PopEditBox() = default;
    ~PopEditBox() override;

private:
    void placeField(tess::ui::EditBox* field);
    void openKeyboard();

    tess::ui::EditBox* m_editBox = nullptr; // child of the page
    // Child of the page, under everything: it holds back the touches meant
    // for the screen below.
    tess::ui::Button* m_background = nullptr;
    Callback m_callback;
    SelectItem* m_showPasswordItem = nullptr; // child of the page, or null
    bool m_password = false;
    bool m_typed = false;
    widgets::StageMark m_stageMark;
};
