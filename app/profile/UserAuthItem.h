// AuthItem: a request row under a user row (UserNameListItem): a text, an
// "Agree" button and a delete (ignore) button, with a separator line at the
// top and the bottom (half the row's width, centred, in a window wider than
// high). The buttons hand the row itself to the callbacks its owner
// installed; the row keeps itself alive while one runs.
//
// Main thread only. create gives an autoreleased row, or null.
#pragma once

#include "engine/ui/UIButton.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <functional>
#include <string>

class AuthItem : public tess::ui::Layout {
public:
    using Callback = std::function<void(tess::Ref*)>;

    [[nodiscard]] static AuthItem* create(tess::Size size, const std::string& text);

    ~AuthItem() override = default;
    virtual bool init(tess::Size size, const std::string& text);
    void loadLayout();

    // An empty text shows "Unknow".
    void setString(const std::string& text);
    std::string getString() const;

    void addsetClickCallback(const Callback& callback) { setClickCallback = callback; }
    void adddeleteClickCallback(const Callback& callback) { deleteClickCallback = callback; }
    void setbuttonCallback(tess::Ref* sender);
    void deletebuttonCallback(tess::Ref* sender);

    tess::ui::Button* getAgreeButton() const { return agreeButton; }
    tess::ui::Button* getDeleteButton() const { return deleteButton; }

protected:
    AuthItem() = default;

private:
    tess::ui::Text* nameText = nullptr; // children of the row
    std::string wholeName;              // the name given, whole
    tess::ui::Button* agreeButton = nullptr;
    tess::ui::Button* deleteButton = nullptr;
    Callback setClickCallback;
    Callback deleteClickCallback;
};
