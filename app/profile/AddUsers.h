// AddUsers: the administrator's form to add a user: first and last name,
// phone, mobile, e-mail, user name, password and a generated authorisation
// code that cannot be edited. "Done" checks the form and sends 20 with the
// account's camera key protected under the code; on success the code is
// kept for the new user (the secret store) and the user list opens. Back
// opens the user list without sending anything.
//
// An add whose answer was lost (the connection it went out on left, or no
// answer in time) may have been carried out: once signed in again the page
// reads the user list (27) and that user's record (26); a user of that name
// whose key on the server opens with the form's code was made by it (a key
// that is empty or another's was not): the code is kept for it and the list
// opens, as on the answer; otherwise "Oops! Please Try Again.", the form and
// its code kept to be sent again.
//
// Main thread only. create gives an autoreleased page, or null.
#pragma once

#include "app/profile/ProfilePage.h"

#include <string>

class AddUsers : public profile::ProfilePage {
public:
    [[nodiscard]] static AddUsers* create(tess::Size size);

    ~AddUsers() override = default;
    virtual bool init(tess::Size size);
    void loadView();
    void backCallback(tess::Ref* sender) override;
    void onServerFrameEvent(const netlink::Reply& reply) override;
    // "Done": the checks, then 20.
    void addContactInfoCallback(tess::Ref* sender);

    UIEditInfoCellLayout* getFirstNameCell() const { return firstNameCell; }
    UIEditInfoCellLayout* getUsernameCell() const { return usernameCell; }
    UIEditInfoCellLayout* getPasswordCell() const { return passwordCell; }
    UIEditInfoCellLayout* getEmailCell() const { return emailCell; }
    UIEditInfoCellLayout* getAuthCodeCell() const { return authCodeCell; }

protected:
    AddUsers() = default;

private:
    // After an add whose answer went with a connection the link left, once
    // signed in again: the user list says whether it was made.
    void findAddedUser(const std::string& username, const std::string& code);

    UIEditInfoCellLayout* firstNameCell = nullptr; // rows of the list
    UIEditInfoCellLayout* lastNameCell = nullptr;
    UIEditInfoCellLayout* phoneCell = nullptr;
    UIEditInfoCellLayout* mobileCell = nullptr;
    UIEditInfoCellLayout* emailCell = nullptr;
    UIEditInfoCellLayout* usernameCell = nullptr;
    UIEditInfoCellLayout* passwordCell = nullptr;
    UIEditInfoCellLayout* authCodeCell = nullptr;
};
