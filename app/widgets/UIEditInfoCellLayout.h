// UIEditInfoCellLayout: one row of an edit form: an optional name label and
// a one-line edit box with its placeholder, in seven arrangements (the
// factories create to create7). Some add a red mark a screen shows when a
// required value was left empty (hidden again as soon as text is typed),
// an icon, or an asterisk for a required field. The cell is the box's
// delegate: the Return key runs the owner's return callback with the cell.
//
// The stored record (setText/getText) is separate from what the user types
// (getEditBoxText). setDisable takes the enabled state and in any case
// stops typing for good (setEditBoxText still changes the text). Typed
// text is never logged. Operations on a part the arrangement lacks do
// nothing, or return "". Factories return an autoreleased cell, or null
// when the layout cannot be initialised. Main thread only.
#pragma once

#include "app/widgets/UITemplateLayout.h"
#include "engine/2d/Sprite.h"
#include "engine/ui/UIEditBox.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <functional>
#include <string>

class UIEditInfoCellLayout : public tess::ui::Layout, public tess::ui::EditBoxDelegate {
public:
    [[nodiscard]] static UIEditInfoCellLayout* create();
    [[nodiscard]] static UIEditInfoCellLayout* create(tess::Size size, const std::string& placeholder,
                                                      std::string name, std::string text, bool withSwitch,
                                                      std::string background);
    [[nodiscard]] static UIEditInfoCellLayout* create2(tess::Size size, const std::string& placeholder,
                                                       std::string name, std::string text, bool withSwitch,
                                                       std::string background);
    [[nodiscard]] static UIEditInfoCellLayout* create3(tess::Size size, const std::string& placeholder,
                                                       std::string name, std::string text, bool withSwitch,
                                                       std::string background);
    [[nodiscard]] static UIEditInfoCellLayout* create4(tess::Size size, const std::string& placeholder,
                                                       std::string name, std::string text, std::string background);
    [[nodiscard]] static UIEditInfoCellLayout* create5(tess::Size size, const std::string& placeholder,
                                                       std::string text, std::string background);
    [[nodiscard]] static UIEditInfoCellLayout* create6(tess::Size size, const std::string& placeholder,
                                                       std::string name, std::string text, std::string background);
    [[nodiscard]] static UIEditInfoCellLayout* create7(tess::Size size, std::string icon,
                                                       const std::string& placeholder, std::string text,
                                                       bool required);

    ~UIEditInfoCellLayout() override;
    bool init() override;

    void loadEditCellLayout(tess::Size size, const std::string& placeholder, std::string name, std::string text,
                            bool withSwitch, std::string background);
    void loadEditCellLayout2(tess::Size size, const std::string& placeholder, std::string name, std::string text,
                             bool withSwitch, std::string background);
    void loadEditCellLayout3(tess::Size size, const std::string& placeholder, std::string name, std::string text,
                             bool withSwitch, std::string background);
    void loadEditCellLayout4(tess::Size size, const std::string& placeholder, std::string name, std::string text,
                             std::string background);
    void loadEditCellLayout5(tess::Size size, const std::string& placeholder, std::string text,
                             std::string background);
    void loadEditCellLayout6(tess::Size size, const std::string& placeholder, std::string name, std::string text,
                             std::string background);
    void loadEditCellLayout7(tess::Size size, std::string icon, const std::string& placeholder, std::string text,
                             bool required);

    std::string getEditBoxText();
    void setEditBoxText(std::string text);
    void setTextName(std::string name);
    std::string getTextName();
    void setText(UITemplateData record);
    void setText(std::string name, std::string value);
    UITemplateData getText() { return m_record; }
    void setInputFlag(tess::ui::EditBox::InputFlag flag);
    void setTextColor(tess::Color4B color);
    void setEditTextColor(const tess::Color3B& color);
    bool checkTextEmpty();
    void showRedMark();
    void hideRedMark();
    void setDisable(bool enabled);
    void addEditBoxReturnCallback(const std::function<void(tess::Ref*)>& callback) { m_returnCallback = callback; }

    void editBoxEditingDidBegin(tess::ui::EditBox* box) override;
    void editBoxEditingDidEnd(tess::ui::EditBox* box) override;
    void editBoxTextChanged(tess::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(tess::ui::EditBox* box) override;

    tess::ui::Text* getNameLabel() const { return m_nameLabel; }
    tess::ui::EditBox* getEditBox() const { return m_editBox; }
    tess::Sprite* getRedMark() const { return m_redMark; }

protected:
    UIEditInfoCellLayout() = default;

    struct BoxLook {
        tess::Size size;
        std::string background;
        bool anchorRight = false; // (1, 0.5) instead of the box's default centre
        tess::Vec2 position;
        bool large = false; // the interface colour at the large size, else white at the small size
    };
    void startLayout(tess::Size size);
    void addName(const std::string& name, bool large, const tess::Vec2& position);
    void addBox(const BoxLook& look, const std::string& placeholder, const std::string& text);
    void addRedMark(float x, float y);
    void loadMarkedLayout(tess::Size size, const std::string& placeholder, const std::string& name,
                          const std::string& text, bool withSwitch, const std::string& background, float nameY);

    tess::ui::Text* m_nameLabel = nullptr;   // non-owning
    tess::ui::EditBox* m_editBox = nullptr;  // non-owning
    UITemplateData m_record;
    tess::Sprite* m_redMark = nullptr;       // non-owning
    std::function<void(tess::Ref*)> m_returnCallback;
};
