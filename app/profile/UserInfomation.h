// UpdateContactInfo: one user's contact page: first and last name, phone,
// mobile, contact e-mail and user name, saved with "Done" (23); rows that
// open the user's password page and signed-in devices; for the account's
// administrator also the user's authorisation code (shown and renewed with
// 124), a switch that activates or blocks the user (24) and a button that
// deletes the user (21, after a confirmation).
//
// The reply to 26 fills the rows and checks the code this computer keeps
// for the user against the user's key on the server: a code that no longer
// fits is erased (it was replaced elsewhere), on any page, administrator's
// or not.
//
// A change whose answer was lost (23, 124, 24, 21) is read back once signed
// in again: the user's record (26), or the user list (27) for a removal;
// the page goes on as on the answer when the server holds the change, else
// says it failed ("Oops! Please Try Again.") with the page as it was (a
// switch back to the server's state).
//
// Main thread only. create gives an autoreleased page, or null.
#pragma once

#include "app/profile/ProfilePage.h"

#include <string>

class ItemSwitchButtonStd;

class UpdateContactInfo : public profile::ProfilePage {
public:
    [[nodiscard]] static UpdateContactInfo* create(tess::Size size, int userId);

    ~UpdateContactInfo() override = default;
    virtual bool init(tess::Size size, int userId);
    void loadLayout();
    void onEnter() override;
    void backCallback(tess::Ref* sender) override;
    void onServerFrameEvent(const netlink::Reply& reply) override;

    // "Done": the checks, then 23; true when it was sent.
    bool checkInfo();
    void saveAccountInfoCallback(tess::Ref* sender);
    void passwordButtonCallback(tess::Ref* sender);
    void associatedButtonCallback(tess::Ref* sender);
    // Shows the authorisation-code box.
    void authorizationCodeButtonCallback(tess::Ref* sender);
    // The switch row, already toggled: 24 with its state.
    void switchUserActiveCallback(tess::Ref* sender);

    int getUserId() const { return m_userId; }
    const std::string& getAuthCodeText() const { return m_authCode; }
    ItemSwitchButtonStd* getActiveSwitch() const { return m_pActiveSwitch; }
    UIEditCellButton* getAuthCodeButton() const { return m_pAuthCodeButton; }
    UIEditInfoCellLayout* getEmailCell() const { return m_pEmailCell; }
    UIEditInfoCellLayout* getUsernameCell() const { return m_pUsernameCell; }
    UIEditInfoCellLayout* getFirstNameCell() const { return m_pFirstNameCell; }

protected:
    UpdateContactInfo() = default;

private:
    void deleteContact();
    // A removal whose answer was lost: gone from the list (27), the list
    // opens as on the answer; still listed, the box says it failed.
    void readBackRemoval();
    void resetCode();
    void fill(const netlink::Reply& reply);
    void checkKeptCode(const std::string& serverKey);

    std::string m_firstName, m_lastName, m_phone, m_mobile, m_username, m_contactEmail; // of the last 26
    UIEditInfoCellLayout* m_pFirstNameCell = nullptr; // rows of the list
    UIEditInfoCellLayout* m_pLastNameCell = nullptr;
    UIEditInfoCellLayout* m_pPhoneCell = nullptr;
    UIEditInfoCellLayout* m_pMobileCell = nullptr;
    UIEditInfoCellLayout* m_pEmailCell = nullptr;
    UIEditInfoCellLayout* m_pUsernameCell = nullptr;
    profile::ContactRows m_contactRows; // the six rows above, following the user's record
    UIEditCellButton* m_pPasswordButton = nullptr;
    UIEditCellButton* m_pAssociatedButton = nullptr;
    UIEditCellButton* m_pAuthCodeButton = nullptr; // administrators only
    ItemSwitchButtonStd* m_pActiveSwitch = nullptr; // administrators only
    std::string m_authCode;    // what the code box shows after its label
    std::string m_pendingCode; // the new code of the 124 in flight
    int m_userId = 0;
};
