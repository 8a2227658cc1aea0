// ListItemLayout: a pick-list row: at the left an icon (first variant) or a
// title, then a value text, an optional arrow image at the right and a
// separator line at the bottom. Its grey background stays transparent
// until the row is marked selected. An empty value shows "Unknow".
//
// States: NORMAL (touch on, background opacity 0), DISABLED (touch off),
// SELECTED (touch on, background opacity 70); a state equal to the current
// one changes nothing. The arrow's click listener runs the right-button
// callback with the row, but nothing switches the arrow's touch on.
//
// The widget pointers are non-owning; operations on a widget the variant
// did not make do nothing. Factories return an autoreleased row, or null
// when the layout cannot be initialised. Main thread only.
#pragma once

#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <functional>
#include <string>

class ListItemLayout : public tess::ui::Layout {
public:
    enum ItemType : int { NORMAL = 0, DISABLED = 1, SELECTED = 2 };

    [[nodiscard]] static ListItemLayout* create(tess::Size size, const std::string& icon, const std::string& text);
    [[nodiscard]] static ListItemLayout* create2(tess::Size size, const std::string& title, const std::string& value);
    [[nodiscard]] static ListItemLayout* create3(tess::Size size, const std::string& title, const std::string& value);
    [[nodiscard]] static ListItemLayout* create4(tess::Size size, const std::string& title, const std::string& value);

    ~ListItemLayout() override = default;
    virtual bool init(tess::Size size, const std::string& first, const std::string& second);
    virtual bool init2(tess::Size size, const std::string& first, const std::string& second);
    virtual bool init3(tess::Size size, const std::string& first, const std::string& second);
    virtual bool init4(tess::Size size, const std::string& first, const std::string& second);

    void loadLayout(const std::string& icon);
    void loadLayout2(const std::string& title);
    void loadLayout3(const std::string& title);
    void loadLayout4(const std::string& title);

    // The value, cut with "..." to what the row leaves it (a text from
    // outside); getString gives it back whole.
    void setString(const std::string& text);
    std::string getString();
    void loadIcon(const std::string& path);
    void addRightButtonClickCallback(const std::function<void(tess::Ref*)>& callback) {
        m_rightButtonCallback = callback;
    }
    void rightButtonCallback(tess::Ref* sender);
    void setItemType(ItemType type);
    ItemType getItemType() const { return m_itemType; }
    void unSelectItem();

    tess::ui::ImageView* getIcon() const { return m_icon; }
    tess::ui::Text* getText() const { return m_text; }
    tess::ui::Widget* getRightButton() const { return m_rightButton; }

protected:
    // Shows the title and the value whole again, each cut to its room.
    void fitTexts();

    ListItemLayout() = default;
    using tess::ui::Layout::init;

    static ListItemLayout* finish(ListItemLayout* row, bool initialised);
    enum class Variant { Icon, TitleArrow, Title, TwoLines };
    bool initVariant(Variant variant, tess::Size size, const std::string& first, const std::string& second);
    void addTitle(const std::string& title, float fontSize, bool coloured, float y);
    void addValueText(float y);
    void addArrow();
    void addSeparator(const tess::Color3B& color);

    tess::ui::ImageView* m_icon = nullptr;      // non-owning
    tess::ui::Text* m_text = nullptr;           // non-owning
    tess::ui::Widget* m_rightButton = nullptr;  // non-owning
    tess::ui::Text* m_title = nullptr;          // non-owning; the title variants'
    std::string m_titleWhole;                   // what the texts were given, whole
    std::string m_valueWhole;
    bool m_titleAbove = false;                  // the title over the value, not beside it
    std::function<void(tess::Ref*)> m_rightButtonCallback;
    ItemType m_itemType = NORMAL;
};
