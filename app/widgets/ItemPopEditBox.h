// ItemPopEditBox: the standard settings row for a text edited on a page of
// its own: the title at the left, the value in grey at the right (cut to
// the room left, or one "●" per byte in password mode), an arrow and a
// bottom line. A tap opens the one-field input page with the value; the
// text the person typed there becomes the value when the editing ends. A
// page left without typing changes nothing. While the page is open and the
// person has not typed, it shows the row's value as the row follows it
// (a record changed elsewhere). Every new value (a typed edit, setString,
// setText, setPasswordMode) runs the owner's callback with it before the
// redraw, also when it equals the old one. The full value is kept apart
// from what is shown and is never logged.
//
// With touch off the row is read-only and shows no arrow. The open page
// keeps the row alive. createItem returns an autoreleased row, or null
// when the layout cannot be initialised. Main thread only.
#pragma once

#include "app/widgets/OnStage.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <functional>
#include <string>

class PopEditBox;

class ItemPopEditBox : public tess::ui::Layout {
public:
    using Callback = std::function<void(std::string)>;

    [[nodiscard]] static ItemPopEditBox* createItem(std::string title, std::string value, std::string note);
    [[nodiscard]] static ItemPopEditBox* create();

    ~ItemPopEditBox() override = default;
    bool init() override;
    void setTouchEnabled(bool enabled) override;

    void loadItem(std::string title, std::string value, std::string note);
    void setCallback(Callback callback) { m_callback = callback; }
    void setString(std::string value);
    void setText(std::string value) { setString(value); }
    std::string getString() const { return m_value; }
    std::string getText() const { return m_value; }
    void setPasswordMode(bool password);
    void setPasswordShow(bool show) { m_passwordShow = show; }
    void setIsShowPassword(bool show) { m_isShowPassword = show; }
    void setTitle(std::string /*title*/) {}

    tess::ui::Text* getTitleText() const { return m_title; }
    tess::ui::Text* getValueText() const { return m_valueText; }
    tess::ui::Button* getArrowButton() const { return m_arrowButton; }
    // The input page the row opened, while it is on the stage; else null.
    PopEditBox* getOpenPage() const { return m_openPage.get(); }

protected:
    ItemPopEditBox() = default;

    float valueRoom() const;
    void openPage(const std::string& title, const std::string& note);

    Callback m_callback;
    tess::ui::Button* m_arrowButton = nullptr; // non-owning
    tess::ui::Text* m_title = nullptr;         // non-owning
    tess::ui::Text* m_valueText = nullptr;     // non-owning
    bool m_isPassword = false;
    bool m_passwordShow = false;
    bool m_isShowPassword = false;
    std::string m_value;
    widgets::OnStage<PopEditBox> m_openPage;
};
