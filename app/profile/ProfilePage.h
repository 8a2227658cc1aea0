// The frame every profile page shares, and the ways between the pages.
//
// ProfilePage: a full screen (BaseLayout) with its title bar (back button at
// the left, an optional "Done" button at the right) and a vertical list
// filling the rest. Its requests are the screen's asks (BaseLayout::ask) by
// the send rule: a queued request shows the busy overlay (120 s), a refused
// one the "Cannot connect" box; each answer goes to the page's
// onServerFrameEvent while the page is on the stage.
//
// A page acts only on the answers to its own requests: the numbers of this
// area are also sent by other screens (the sign-in screens send 26, 30 and
// 124, the Z-Wave settings 125) with other bodies, and a reply matched by
// number alone would be taken for the page's own. An ask takes the first
// answer of its number that no earlier ask took.
//
// The row makers put the form rows of these pages into a list; the openers
// put a new page into the middle pane of the base scene.
//
// Main thread only. Pages are made by their create functions (autoreleased,
// null when their init fails).
#pragma once

#include "app/net/Reply.h"
#include "app/widgets/BaseLayout.h"
#include "app/widgets/RecordField.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class PopListView;
class UIEditCellButton;
class UIEditInfoCellLayout;
namespace tess::ui {
class ListView;
}

namespace profile {

struct UserInfo;

class ProfilePage : public BaseLayout {
public:
    // The page's one entry for the answers to its requests (type 1 of a
    // number it asked), by command.
    virtual void onServerFrameEvent(const netlink::Reply& reply) = 0;

    tess::ui::ListView* getListView() const { return m_listView; }
    TopBar* getTopBar() const { return m_topBar; }

protected:
    ProfilePage() = default;
    ~ProfilePage() override = default;

    // Content size, title bar (text number) with the back button bound to
    // backCallback and, when done is set, a "Done" button calling it; the
    // list below the bar. False only when the screen base fails.
    [[nodiscard]] bool initFrame(tess::Size size, int titleText, const std::function<void()>& done);

    // What the page's asks hand their answers to: onServerFrameEvent.
    [[nodiscard]] netlink::ReplyHandler toPage();

    // ----- A change whose answer was lost ------------------------------------
    // The style of a request that changes what the server keeps: its lost
    // answer is settled by readBack, once signed in (AskStyle::recheck).
    [[nodiscard]] static AskStyle change(std::function<void()> readBack);
    // Reads the user's record (26 with that body): made() when the server
    // holds the change (holds), else notMade() (may be null) and "Oops!
    // Please Try Again.", the page as it was for a retry. A read whose
    // answer is lost too is read again at the next sign-in.
    void readBackUser(const std::string& infoBody, std::function<bool(const UserInfo&)> holds,
                      std::function<void()> made, std::function<void()> notMade = nullptr);

    tess::ui::ListView* m_listView = nullptr; // child of the page
};

// ----- The contact rows of a user's record ------------------------------------------

// The six contact texts of a user's record, in the rows' order.
struct ContactRecord {
    std::string firstName, lastName, phone, mobile, email, username;
};

// The six contact rows of a user's page, each following the user's record
// until the person types in it (widgets::RecordField): a read of the record
// (26) or a sign-in that brings it again sets only the rows the person has
// left as the page last showed them, so Done sends the person's own
// changes over the record as the server now holds it, and a typed text is
// never overwritten by a record that comes after it.
class ContactRows {
public:
    enum Row : size_t { kFirstName, kLastName, kPhone, kMobile, kEmail, kUsername, kRows };
    // The rows as the list now holds them (any may be null), each showing
    // what it holds as the record's: rows made empty before the record is
    // read, or filled from it (show).
    void take(const std::array<UIEditInfoCellLayout*, kRows>& rows);
    // The rows made anew, showing the record.
    void show(const std::array<UIEditInfoCellLayout*, kRows>& rows, const ContactRecord& record);
    // The record as the server holds it now; false when no row changed.
    bool follow(const ContactRecord& record);
    // The rows went with the list.
    void forget() { take({}); }

private:
    std::array<UIEditInfoCellLayout*, kRows> m_rows{};
    std::array<widgets::RecordField<std::string>, kRows> m_fields;
};

// ----- Texts and boxes ------------------------------------------------------------

std::string text(int key);
// The message box without a title ("" shows "Error").
void showBox(const std::string& message);
// Whether the signed-in user is the account's administrator (role "admin").
bool signedInIsAdmin();

// ----- Rows --------------------------------------------------------------------------

// The pictures of the phone and mobile rows, the same on every form.
constexpr const char* kPhoneIcon = "account-phone-icon.png";
constexpr const char* kMobileIcon = "account-mobile-icon.png";

// An edit row of width × 100 (icon, placeholder text number, required mark).
UIEditInfoCellLayout* pushEditRow(tess::ui::ListView* list, float width, const std::string& icon, int placeholder,
                                  bool required);
// A button row of width × 100 with the required mark, calling back on a tap.
UIEditCellButton* pushButtonRow(tess::ui::ListView* list, float width, const std::string& icon, int label,
                                const std::function<void(tess::Ref*)>& callback);
// The separator line (width × 1, the line colour, indented).
void pushLine(tess::ui::ListView* list, float width);
// The grey band without text between the contact and the login rows.
void pushBand(tess::ui::ListView* list);

// The authorisation-code box on the page (named "PopListView", z-order
// 1000): the label text number, ":" and the shown text; "Reset" runs reset,
// "OK" only closes it. The box, or null.
PopListView* showCodeBox(tess::Node* page, int label, const std::string& shown, const std::function<void()>& reset);

// ----- Ways between the pages ----------------------------------------------------------

void openUserList();
void openAddUser();
void openAccountInfo();
void openContactInfo(int userId);
// userId -1: the signed-in user.
void openPassword(int userId);
void openDevices(int userId);

} // namespace profile
