// UserNameListItem: a user row of the user list: the user's name, an on/off
// switch for the user's activation and a delete button in a fixed part of
// WIN_WIDTH by 100, with a request area beneath that holds one request row
// (AuthItem) per pending device-authorisation request of the user.
//
// The row talks to no server: the switch and the delete button hand the row
// itself to the callbacks its owner installed, and the owner reads the row's
// tag (the user id) and switch. The row keeps itself alive while a callback
// runs. Laying out stacks the children from the top: the fixed part, then
// the request area, whose rows stack in the order they were pushed; a size
// change makes the enclosing list lay out again.
//
// Main thread only. create gives an autoreleased row, or null.
#pragma once

#include "app/widgets/ItemLayoutStd.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"

#include <functional>
#include <string>

class SwitchButton;

class UserNameListItem : public ItemLayoutStd {
public:
    using Callback = std::function<void(tess::Ref*)>;

    [[nodiscard]] static UserNameListItem* create(const std::string& name, bool state);

    ~UserNameListItem() override = default;
    bool init() override;
    virtual bool init(const std::string& name, bool state);
    void loadLayout(bool state);

    void setString(const std::string& name);
    std::string getString() const;
    // Sets the switch without calling back.
    void setStatus(bool state);
    bool getStatus() const;

    void addsetClickCallback(const Callback& callback) { setClickCallback = callback; }
    void adddeleteClickCallback(const Callback& callback) { deleteClickCallback = callback; }
    void setbuttonCallback(tess::Ref* sender);
    void deletebuttonCallback(tess::Ref* sender);

    // Adds a request row to the area; nothing is laid out again.
    void pushAuthItem(tess::ui::Widget* item);
    // Remove request rows, then lay out the area and the row (shown or not).
    void removeItem(tess::ui::Widget* item);
    void removeAllItem();
    // Shows the area (laid out under the fixed part); nothing when shown.
    void showMessage();
    // Empties and collapses the area; nothing when hidden.
    void hideMessage();
    bool getIsShowAuthLayout() const { return isShowAuthLayout; }

    tess::ui::Layout* getAuthLayout() const { return authLayout; }
    tess::ui::Layout* getItemLayout() const { return itemLayout; }

protected:
    UserNameListItem() = default;

private:
    void layOut();

    std::string wholeName;                    // as given; the row shows it cut
    tess::ui::Text* nameText = nullptr;       // children of itemLayout
    SwitchButton* statusSwitch = nullptr;
    tess::ui::Button* deleteButton = nullptr;
    tess::ui::Layout* itemLayout = nullptr;   // children of the row
    tess::ui::Layout* authLayout = nullptr;
    bool isShowAuthLayout = false;
    Callback setClickCallback;
    Callback deleteClickCallback;
};
