// UserInfoList: the administrator's list of the account's users.
//
// On entering it asks for the list (27) and shows one name cell per user,
// administrators first; a cell opens the account information page (the
// signed-in user's own) or that user's contact page; the title bar's add
// button opens the add-user page, back the home page. It also keeps the
// pending device-authorisation requests (AppleData) and answers them: agree
// hands over the account's camera key under the request's RSA public key,
// ignore declines (both 30). Delete (21) and activate (24) serve user rows
// of the UserNameListItem kind.
//
// Requests enter through pushAppleData; no reply this page handles adds
// any. The answers to the page's own requests reach onServerFrameEvent
// (ProfilePage.h). While on the stage the page also listens to the whole
// server-frame bus, only to log every frame it hears (masked), answers and
// pushes of any command alike.
//
// Main thread only. create gives an autoreleased page, or null.
#pragma once

#include "app/profile/ProfileCommands.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/profile/ProfilePage.h"
#include "app/widgets/RowsOnView.h"

#include <vector>

class UserNameListItem;

class UserInfoList : public profile::ProfilePage, public qel::EventCustomDelegate {
public:
    using UserData = profile::UserData;
    using AppleData = profile::AppleData;

    [[nodiscard]] static UserInfoList* create(tess::Size size);

    ~UserInfoList() override;
    virtual bool init(tess::Size size);
    void loadView();
    void onEnter() override;
    void onExit() override;
    void backCallback(tess::Ref* sender) override;
    // Every frame of the bus while on the stage: logged, masked.
    void onServerFrameEvent(EventCustonServerFrame* frame) override;
    // The answers to 27, 21, 24 and 30.
    void onServerFrameEvent(const netlink::Reply& reply) override;

    // Rebuilds the cells from userDataList: a cell and its separator line per
    // user, built while they are on view (the server may list thousands).
    void updateView();
    // The tapped cell (its tag is the user id).
    void authCallback(tess::Ref* sender);
    // A widget whose tag is a user id: 21 for that user.
    void deleteUserCallback(tess::Ref* sender);
    // A UserNameListItem whose tag is a user id: 24 with its switch.
    void switchUserActiveCallback(tess::Ref* sender);
    // An AuthItem whose tag is a user id: answers that user's first request.
    void agreeCallback(tess::Ref* sender);
    void ignoreCallback(tess::Ref* sender);

    // The first request of the user; userId -1 when there is none.
    AppleData getUserDataBy(int userId) const;
    // Erases the first request with both ids.
    void removeAppleData(int userId, int addrId);
    // The user row tagged with the id among the list's items, or null.
    UserNameListItem* getUserItem(int userId) const;
    // A pending device-authorisation request.
    void pushAppleData(const AppleData& request) { appleDataList.push_back(request); }

    const std::vector<UserData>& getUserDataList() const { return userDataList; }
    const std::vector<AppleData>& getAppleDataList() const { return appleDataList; }
    const AppleData& getCurrentApple() const { return currentApple; }

protected:
    UserInfoList() = default;

private:
    void answerRequest(tess::Ref* sender, bool agree);
    void rebuildRequestRows(const AppleData& answered);
    // Row `index` of the list: the cell of user index / 2, then its line.
    tess::ui::Widget* makeRow(size_t index);

    tess::Size viewSize;
    std::vector<UserData> userDataList;
    std::vector<AppleData> appleDataList;
    AppleData currentApple;
    // The page on the bus as a whole, while it is on the stage (its log).
    netlink::Subscription m_hearing;
    widgets::RowsOnView m_rows;
};
