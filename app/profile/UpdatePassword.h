// UpdatePassword: a user changes their own password, sets a first one, or
// the administrator sets another user's. With an old password to give
// (the signed-in user's own page, a password already set) the server first
// checks it (125) and only then gets the new one (25); otherwise the new one
// goes at once. After a change the page returns to where it came from; the
// table of ways back depends on the signed-in user's role.
//
// A new password whose answer went with a connection the link left may
// have been taken: once signed in again the page asks the server (the own
// password checked against the new one, another user's set once more) and
// goes on as the answer would have had it, never saying that a change
// made failed.
//
// Main thread only. create gives an autoreleased page, or null.
#pragma once

#include "app/profile/ProfilePage.h"

#include <string>

class UpdatePassword : public profile::ProfilePage {
public:
    // userId -1: the signed-in user.
    [[nodiscard]] static UpdatePassword* create(tess::Size size, int userId);

    ~UpdatePassword() override = default;
    virtual bool init(tess::Size size, int userId);
    void loadUI();
    void updateView() {}
    void backCallback(tess::Ref* sender) override;
    void onServerFrameEvent(const netlink::Reply& reply) override;
    void submitCallback(tess::Ref* sender);

    int getUserId() const { return m_userId; }
    // The old, new and confirm rows (the old one null when not shown).
    UIEditInfoCellLayout* getEditCell(int index) const { return index >= 0 && index < 3 ? m_pEditCells[index] : nullptr; }

protected:
    UpdatePassword() = default;

private:
    // The checks, then 25 with the body the roles choose; quiet from a reply.
    void sendNewPassword(bool quiet);
    // After an answer lost with the connection, once signed in again: what
    // the server holds decides as its answer would have.
    void recheckNewPassword(bool otherUser, const std::string& body, const std::string& newPassword);
    void leave(bool changed);

    UIEditInfoCellLayout* m_pEditCells[3] = {nullptr, nullptr, nullptr}; // rows of the list
    int m_userId = 0;
};
