// UpdateAccountInfo: the signed-in user's own account page.
//
// The info list (view state 1): first and last name, phone, mobile, e-mail
// and user name, saved with "Done" (23), and the rows that open the
// password page, the signed-in devices and the security code. The security
// code is shown only after the server has confirmed the user's password
// (125) on the password prompt (view state 2); its box can replace the code
// with a new one (124), whose protected form the server keeps while the
// code itself stays in this computer's secret store. On opening, a kept
// code that no longer fits the key the account store holds is erased.
//
// A save (23) or a new code (124) whose answer was lost is read back once
// signed in again from the user's record (26): held, the page goes on as on
// the answer (the new code kept); not held, "Oops! Please Try Again.", the
// rows and the code shown as they were.
//
// Main thread only. create gives an autoreleased page, or null.
#pragma once

#include "app/profile/ProfileCommands.h"
#include "app/profile/ProfilePage.h"

#include <string>

class UpdateAccountInfo : public profile::ProfilePage {
public:
    enum ViewState : unsigned { kNone = 0, kInfoList = 1, kPasswordPrompt = 2 };

    [[nodiscard]] static UpdateAccountInfo* create(tess::Size size);

    ~UpdateAccountInfo() override = default;
    virtual bool init(tess::Size size);
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void backCallback(tess::Ref* sender) override;
    void onServerFrameEvent(const netlink::Reply& reply) override;

    void passwordButtonCallback(tess::Ref* sender);
    void associatedButtonCallback(tess::Ref* sender);
    void recoveryCodeButtonCallback(tess::Ref* sender);
    void authCodeButtonCallback(tess::Ref* sender) { recoveryCodeButtonCallback(sender); }
    // "Done": the checks, then 23; true when it was sent.
    bool checkInfo();
    void saveAccountInfoCallback(tess::Ref* sender);
    // 20 with the six contact fields (no control is bound to it).
    void addAccountInfoCallback(tess::Ref* sender);
    void loadLayout();
    void loadPasswordView();
    // "Next" of the password prompt: 125.
    void showCodeViewCallback(tess::Ref* sender);
    void loadRecoveryCodeView();

    unsigned getViewState() const { return viewState; }
    UIEditInfoCellLayout* getPasswordField() const { return passwordField; }
    UIEditInfoCellLayout* getUsernameRow() const { return usernameRow; }
    UIEditInfoCellLayout* getEmailRow() const { return emailRow; }
    UIEditInfoCellLayout* getFirstNameRow() const { return firstNameRow; }

protected:
    UpdateAccountInfo() = default;

private:
    // The rows made anew, showing the six texts.
    void fillRows();
    // The user's record as a read or a sign-in brings it: the six texts,
    // and the rows the person left.
    void takeRecord(const profile::ContactRecord& record);
    static profile::ContactRecord signedInRecord();
    std::array<UIEditInfoCellLayout*, profile::ContactRows::kRows> rows() const;
    profile::ContactFields rowFields() const;
    void resetCode();
    // The new code the server confirmed (or holds though its answer was lost).
    void keepNewCode(const std::string& code, const std::string& key);

    std::string firstName, lastName, phone, mobile, username, email; // of the last 26
    UIEditInfoCellLayout* firstNameRow = nullptr; // rows of the list
    UIEditInfoCellLayout* lastNameRow = nullptr;
    UIEditInfoCellLayout* phoneRow = nullptr;
    UIEditInfoCellLayout* mobileRow = nullptr;
    UIEditInfoCellLayout* emailRow = nullptr;
    UIEditInfoCellLayout* usernameRow = nullptr;
    profile::ContactRows contactRows;        // the six rows above, following the user's record
    profile::ContactRecord m_signedInRecord; // the user's record as the account store held it last
    UIEditCellButton* passwordButton = nullptr;
    UIEditCellButton* devicesButton = nullptr;
    UIEditCellButton* codeButton = nullptr;
    UIEditInfoCellLayout* passwordField = nullptr;
    unsigned viewState = kNone;
    std::string codeText;   // what the code box shows after its label
    std::string pendingCode; // the new code of the 124 in flight
    std::string pendingKey;  // and its protected form
};
