// UIEditCellButton: the form row that shows what a setting is called and
// what it is set to, and lets the user change it by picking from a list.
//
// The cell holds the entries that can be picked (PopItemData: a key and a
// shown text) and the selected entry (key "-1" while nothing is selected);
// its value text shows the selected entry's text. A tap on the row runs the
// owner's tap callback when one is set; otherwise, with no entries it shows
// "No Scene can be selected", and with entries it opens a modal pick list
// on the running scene (z-order 10, name "UIEditCellButton::showCallback")
// with the selected entry ticked. Lists of more than 50 entries get 20 rows
// at once and 20 more each frame, given to the list as data: it builds the
// rows on view and a screen around them, so a list of any length scrolls
// at the cost of what it shows. When the list closes, a picked row
// becomes the selection and the value text, and then the click callback
// runs with the cell, picked or not (a list left without a pick leaves the
// selection as it is). While the list is open and nothing is picked, its
// tick follows the selection set from code (a record changed elsewhere).
// The open list keeps the cell alive.
//
// Factories build the looks of the settings, edit and account screens (see
// the builders); setters and getters of a text the look lacks do nothing
// or return "". setDisable takes the enabled state. Main thread only.
// Factories return an autoreleased cell, or null when the layout cannot be
// initialised.
#pragma once

#include "app/widgets/PopListView.h"
#include "app/widgets/UIUtils.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <functional>
#include <string>
#include <vector>

struct PopItemData {
    std::string key;
    std::string text;
};

class UIEditCellButton : public tess::ui::Layout {
public:
    using Callback = std::function<void(tess::Ref*)>;

    static constexpr const char* kListName = "UIEditCellButton::showCallback";
    static constexpr int kListZOrder = 10;
    static constexpr size_t kWholeListLimit = 50; // built at once up to this many entries
    static constexpr size_t kSliceRows = 20;      // rows per slice of a longer list

    [[nodiscard]] static UIEditCellButton* create3(tess::Size size, std::string name, std::string value,
                                                   const Callback& callback, bool showArrow);
    [[nodiscard]] static UIEditCellButton* create11(tess::Size size, std::string name, std::string value,
                                                    const Callback& callback, bool showArrow);
    [[nodiscard]] static UIEditCellButton* create7(tess::Size size, std::string name, std::string value,
                                                   const Callback& callback);
    [[nodiscard]] static UIEditCellButton* create2(tess::Size size, std::string icon, std::string name,
                                                   std::string value, const Callback& callback);
    [[nodiscard]] static UIEditCellButton* create4(tess::Size size, std::string icon, std::string label,
                                                   std::string extra, const Callback& callback, bool required);
    [[nodiscard]] static UIEditCellButton* create6(tess::Size size, std::string icon, std::string label,
                                                   std::string extra, const Callback& callback);
    [[nodiscard]] static UIEditCellButton* create5(tess::Size size, std::string icon, std::string label,
                                                   std::string extra, const Callback& callback);
    [[nodiscard]] static UIEditCellButton* create(tess::Size size, std::string name, std::string value,
                                                  const Callback& callback, bool narrow);
    [[nodiscard]] static UIEditCellButton* create(tess::Size size, std::string name, std::string value, bool narrow);
    [[nodiscard]] static UIEditCellButton* create();

    ~UIEditCellButton() override;
    bool init() override;

    // ---- builders ----
    void loadLayout3(tess::Size size, std::string name, std::string value, const Callback& callback, bool showArrow);
    void loadLayout11(tess::Size size, std::string name, std::string value, const Callback& callback,
                      bool showArrow);
    void loadLayout7(tess::Size size, std::string name, std::string value, const Callback& callback);
    void loadLayout2(tess::Size size, std::string icon, std::string name, std::string value,
                     const Callback& callback);
    void loadLayout4(tess::Size size, std::string icon, std::string label, std::string extra,
                     const Callback& callback, bool required);
    void loadLayout6(tess::Size size, std::string icon, std::string label, std::string extra,
                     const Callback& callback);
    void loadLayout5(tess::Size size, std::string icon, std::string label, std::string extra,
                     const Callback& callback);
    void loadLayout(tess::Size size, std::string name, std::string value, const Callback& callback, bool narrow);
    void loadLayout(tess::Size size, std::string name, std::string value, bool narrow);

    // ---- callbacks ----
    void addClickCallback(const Callback& callback) { m_clickCallback = callback; }
    void addButtonCallback(const Callback& callback) { m_buttonCallback = callback; }

    // ---- texts ----
    void setTextName(std::string text);
    void setTextNameSize(int size);
    std::string getTextName();
    void setTextValue(std::string text);
    void setTextValueSize(int size);
    std::string getTextValue();
    void setTextValueColor(const tess::Color4B& color);
    void setTextValueOpacity(unsigned char opacity);

    // ---- entries and selection ----
    void setPopItemData(std::vector<PopItemData>& entries);
    void setSelectPopItem(std::string key);
    void setSelectPopItemData(PopItemData entry);
    PopItemData getPopItemData() { return m_selectPopItem; }
    const std::vector<PopItemData>& getPopItems() const { return m_popItemData; }

    // true: the row reacts to taps (and a named arrow shows); false: it ignores them.
    void setDisable(bool enabled);

    // ---- the pick list ----
    void showCallback(tess::Ref* sender);
    void updateData(float dt);
    void removeCallback(tess::Ref* list);

    tess::ui::Button* getButton() const { return m_button; }
    tess::ui::Text* getNameText() const { return m_textName; }
    tess::ui::Text* getValueText() const { return m_textValue; }
    int getLoadIndex() const { return m_loadIndex; }
    // The pick list the cell opened, while it is on the stage; else null.
    PopListView* getOpenList() const { return m_openList.get(); }

protected:
    UIEditCellButton() = default;

    void startLayout(tess::Size size);
    // The name and grey value over the row button, optional arrow and line.
    void loadValueRow(tess::Size size, const std::string& name, const std::string& value, const Callback& callback,
                      bool showArrow, bool bottomLine);
    void makeRowButton(tess::Size size);
    // A text from outside, cut with "..." to room, the width its place
    // leaves it beside the row's other parts.
    tess::ui::Text* addText(tess::Node* parent, const std::string& text, float fontSize, const tess::Vec2& position,
                            const tess::Vec2& anchor, float room);
    tess::ui::ImageView* addImage(tess::Node* parent, const std::string& file, const tess::Vec2& anchor,
                                  const tess::Vec2& position);
    void addBottomLine(tess::Size size);
    void addRows(PopListView* list, size_t from, size_t to);
    // The entries [from, to) as the list's data rows: the text shown, the key as the row's name.
    std::vector<PopListView::Row> rowsOf(size_t from, size_t to) const;
    // Shows the whole name and value again, fitted between m_fitLeft and
    // m_fitRight, on the looks that set them.
    void fitTexts();
    // Records the texts whole and where they may stand, and fits them.
    void keepWithin(const std::string& name, const std::string& value, float left, float right);
    // end, or short of the arrow when there is one and it starts before.
    [[nodiscard]] static float shortOfArrow(float end, const tess::ui::ImageView* arrow);

    tess::ui::Text* m_textName = nullptr;  // non-owning
    tess::ui::Text* m_textValue = nullptr; // non-owning
    tess::ui::Button* m_button = nullptr;  // non-owning
    Callback m_clickCallback;
    Callback m_buttonCallback;
    std::vector<PopItemData> m_popItemData;
    PopItemData m_selectPopItem{"-1", ""};
    int m_loadIndex = 0;
    // What the texts were given, whole: a shown text is cut to its room.
    std::string m_nameWhole;
    std::string m_valueWhole;
    float m_fitLeft = 0.0f;   // where the name starts, on the row button
    float m_fitRight = -1.0f; // where the value (or the name) must end; < 0: not fitted
    float m_valueRoom = UIUtils::kAnyWidth; // the value's own room on the looks that fit it alone
    widgets::OnStage<PopListView> m_openList;
};
