// SelectItem: a two-state picture toggle. An invisible tap area lies under
// a normal icon and a selected icon (drawn over it), optionally followed by
// a one-line text. The item only shows its state: a tap reports the item to
// the owner's callback, and the owner decides the new state (setSelStatus).
// With hide-background on, the normal icon is hidden while selected. The
// greyed look (setDisable) only tints the normal icon; taps still report.
//
// The widget pointers are non-owning (children of the item); operations on
// a widget the chosen builder did not make do nothing. Factories return an
// autoreleased item, or null when the layout cannot be initialised. Main
// thread only.
#pragma once

#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <functional>
#include <string>

class SelectItem : public tess::ui::Layout {
public:
    [[nodiscard]] static SelectItem* create(const std::string& text, bool flushLeft, const std::string& normalIcon,
                                            const std::string& selIcon);
    [[nodiscard]] static SelectItem* create(tess::Size size, const std::string& text, bool flushLeft,
                                            const std::string& normalIcon, const std::string& selIcon);
    [[nodiscard]] static SelectItem* create2(tess::Size size, const std::string& text, const std::string& normalIcon,
                                             const std::string& selIcon);
    [[nodiscard]] static SelectItem* createNoText(tess::Size size, const std::string& normalIcon,
                                                  const std::string& selIcon);

    ~SelectItem() override = default;
    bool init() override;

    void loadLayout(bool flushLeft, const std::string& normalIcon, const std::string& selIcon);
    void loadLayout2(tess::Size size, const std::string& normalIcon, const std::string& selIcon);
    void loadNoTextLayout(tess::Size size, const std::string& normalIcon, const std::string& selIcon);

    // ---- state ----
    void setSelStatus(bool selected);
    bool getSelStatus() const { return m_selStatus; }
    // Takes effect at the next change of state.
    void setHideBg(bool hideBg) { m_hideBg = hideBg; }

    // ---- look ----
    void setDisable();
    void setEnable();
    void setNomalIcon(const std::string& file);
    void setSelIcon(const std::string& file);

    // ---- text ----
    void setString(const std::string& text);
    std::string getString();
    void setTextSize(int size);

    // ---- size and touch ----
    void setItemSize(tess::Size size);
    // Switches the tap area's touch off and on again (a new listener).
    void setEnableTouch();

    void addButtonCallback(const std::function<void(tess::Ref*)>& callback) { m_buttonCallback = callback; }
    void buttonTouchEvent(tess::Ref* sender);
    void updateLayout();

    tess::ui::Button* getButton() const { return m_button; }
    tess::ui::ImageView* getNormalIcon() const { return m_normalIcon; }
    tess::ui::ImageView* getSelIcon() const { return m_selIcon; }
    tess::ui::Text* getText() const { return m_text; }

protected:
    SelectItem() = default;

    void makeButton(const tess::Vec2& anchor, const tess::Vec2& position);
    void makeIcons(const std::string& normalIcon, const std::string& selIcon, const tess::Vec2& anchor,
                   const tess::Vec2& position);

    tess::ui::Button* m_button = nullptr;        // non-owning
    tess::ui::ImageView* m_normalIcon = nullptr; // non-owning
    tess::ui::ImageView* m_selIcon = nullptr;    // non-owning
    tess::ui::Text* m_text = nullptr;            // non-owning
    bool m_selStatus = false;
    std::function<void(tess::Ref*)> m_buttonCallback;
    bool m_hideBg = false;
};
