// The profile pages' frame, send rule, rows and texts.
#include "app/profile/ProfilePage.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/profile/ProfileCommands.h"
#include "app/widgets/BGTextLayout.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UIEditInfoCellLayout.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"

namespace profile {

namespace {

// The height given to edit rows and button rows; the width comes from each caller.
constexpr float kRowHeight = 100;
constexpr float kBandHeight = 80;
constexpr unsigned char kLineOpacity = 100;
constexpr unsigned char kBandOpacity = 200;
// Taken off the window width for the rows of the code box: a window 640 wide gives rows 560 wide
// and 30 high.
constexpr float kCodeBoxInset = 80;
constexpr float kCodeRowHeight = 30;
constexpr int kCodeBoxZOrder = 1000;

} // namespace

// ----- The frame --------------------------------------------------------------------

bool ProfilePage::initFrame(tess::Size size, int titleText, const std::function<void()>& done) {
    // Nothing is built when the base fails, so m_listView is still null then.
    if (!BaseLayout::init()) {
        return false;
    }
    setContentSize(size);
    widgets::PageFrame frame(text(titleText), backToCallback());
    // The button's lambda holds its own copy of done, because the caller's function object may be
    // gone by the time of a tap. An empty done leaves the bar without a right button.
    if (done) {
        frame.right = widgets::barTextButton(text(kTextDone), static_cast<float>(BUTTON_HIGHT),
                                             [done](tess::Ref*) { done(); }, "Done");
    }
    frame.list = true;
    // The list is not tested here and the result is true either way, so a page tests m_listView
    // before filling it.
    m_listView = addPageFrame(frame).list;
    return true;
}

// The handler holds a plain pointer to the page, so it relies on ask delivering answers only while
// the page is on the stage. The call is virtual and ends in the derived page's own switch.
netlink::ReplyHandler ProfilePage::toPage() {
    return [this](const netlink::Reply& reply) { onServerFrameEvent(reply); };
}

AskStyle ProfilePage::change(std::function<void()> readBack) { return AskStyle::changing(std::move(readBack)); }

// Everything is captured by value, since the answer, or a repeat of the read, can come long after
// the caller's arguments are gone.
void ProfilePage::readBackUser(const std::string& infoBody, std::function<bool(const UserInfo&)> holds,
                               std::function<void()> made, std::function<void()> notMade) {
    // The read is sent in the style of a change whose read-back is this same call. If its answer
    // is lost as well, the read starts again with the same body and callbacks, so the outcome does
    // not stay undecided.
    const AskStyle style = change([this, infoBody, holds, made, notMade] { readBackUser(infoBody, holds, made, notMade); });
    ask(FRAME_CMD_USER_GET_INFO, infoBody,
        [this, holds, made, notMade](const netlink::Reply& reply) {
            // A reply without the record proves neither outcome, so neither made nor notMade runs.
            // Read on, it would give empty texts and could pass for a change that was not made.
            if (!reply.json["userInfo"].isObject()) {
                readBackTellsNothing(); // no record to look at
                return;
            }
            if (holds(readUserInfo(reply.json))) {
                tess::log("ProfilePage: the server holds the change whose answer was lost");
                made();
                return;
            }
            // The page first puts back its own state, such as the code it showed before, and then
            // the person is told.
            if (notMade) {
                notMade();
            }
            tellChangeNotMade(); // or the change pressed meanwhile goes
        },
        style);
}

// ----- The contact rows ---------------------------------------------------------------

namespace {

// Points into the record instead of copying it, so the record must outlive the array. The order
// must be that of ContactRows::Row, with phone at 2 and mobile at 3; ContactFields has these two
// the other way round.
std::array<const std::string*, ContactRows::kRows> textsOf(const ContactRecord& record) {
    return {&record.firstName, &record.lastName, &record.phone, &record.mobile, &record.email, &record.username};
}

} // namespace

// The present text of each row becomes its starting point, so nothing in it counts as typed. A
// missing row starts from "".
void ContactRows::take(const std::array<UIEditInfoCellLayout*, kRows>& rows) {
    m_rows = rows;
    for (size_t row = 0; row < kRows; ++row) {
        m_fields[row] = widgets::RecordField<std::string>(m_rows[row] != nullptr ? m_rows[row]->getEditBoxText() : "");
    }
}

void ContactRows::show(const std::array<UIEditInfoCellLayout*, kRows>& rows, const ContactRecord& record) {
    const auto texts = textsOf(record);
    for (size_t row = 0; row < kRows; ++row) {
        if (rows[row] != nullptr) {
            rows[row]->setEditBoxText(*texts[row]);
        }
    }
    // Must come after the texts are set, because take reads them back from the rows. Called
    // earlier, it would note the old texts and the record's own would look typed in.
    take(rows);
}

bool ContactRows::follow(const ContactRecord& record) {
    const auto texts = textsOf(record);
    bool changed = false;
    for (size_t row = 0; row < kRows; ++row) {
        // followCell stands before the || so that it runs for each row. With changed in front, the
        // first changed row would keep the later ones from following the record.
        changed = widgets::followCell(m_fields[row], m_rows[row], *texts[row]) || changed;
    }
    return changed;
}

// ----- Texts and boxes ------------------------------------------------------------

std::string text(int key) { return Language::GetShowStringByKey(key); }

void showBox(const std::string& message) { showMessageBox(message, "", nullptr); }

bool signedInIsAdmin() { return AccountData::getInstance()->getUserInfo().role == kAdminRole; }

// ----- Rows --------------------------------------------------------------------------

UIEditInfoCellLayout* pushEditRow(tess::ui::ListView* list, float width, const std::string& icon, int placeholder,
                                  bool required) {
    UIEditInfoCellLayout* row =
        UIEditInfoCellLayout::create7(tess::Size(width, kRowHeight), icon, text(placeholder), "", required);
    if (row != nullptr && list != nullptr) {
        // The row is named by its shown text, so a search by name needs the same text number.
        row->setName(text(placeholder));
        list->pushBackCustomItem(row);
    }
    return row;
}

UIEditCellButton* pushButtonRow(tess::ui::ListView* list, float width, const std::string& icon, int label,
                                const std::function<void(tess::Ref*)>& callback) {
    UIEditCellButton* row = UIEditCellButton::create4(tess::Size(width, kRowHeight), icon, text(label), "", callback,
                                                      true);
    if (row != nullptr && list != nullptr) {
        row->setName(text(label));
        row->setPosition(tess::Vec2(0, 0));
        list->pushBackCustomItem(row);
    }
    return row;
}

// A line is a list item of its own and counts in the list's indexes: first name at 0, its line at
// 1, last name at 2.
void pushLine(tess::ui::ListView* list, float width) {
    UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(width, 1), AppLineColor, kLineOpacity, UI_MARGIN);
    if (line != nullptr && list != nullptr) {
        list->pushBackCustomItem(line);
    }
}

void pushBand(tess::ui::ListView* list) {
    // Spans the window, where the other row makers use the width they are given.
    BGTextLayout* band = BGTextLayout::create6(tess::Size(WINSIZE.width, kBandHeight), AppButtonColor, kBandOpacity,
                                               "", static_cast<int>(app_size_small), 0);
    if (band != nullptr && list != nullptr) {
        list->pushBackCustomItem(band);
    }
}

PopListView* showCodeBox(tess::Node* page, int label, const std::string& shown, const std::function<void()>& reset) {
    PopListView* box = PopListView::create(POP_LIST_TYPE_OK_CANCEL, false, "", false);
    if (box == nullptr || page == nullptr) {
        return nullptr;
    }
    const tess::Size rowSize(WINSIZE.width - kCodeBoxInset, kCodeRowHeight);
    // A spacer of the code row's own size above and below keeps the text in the middle of the box.
    if (tess::ui::Layout* spacer = UIUtils::createLayout(rowSize)) {
        box->pushbackItem(spacer);
    }
    if (UITemplateLayout* row = UITemplateLayout::create()) {
        // The shown part may be a whole message in place of a code, when the page has no code to
        // show.
        row->loadCenterLayout2(rowSize, text(label) + ":" + shown, static_cast<int>(app_size_large));
        row->setCenterLabelSize(static_cast<int>(app_size_large));
        row->setCenterLabelColor(PopListView::kButtonTitleColor);
        row->setName("CodeRow");
        box->pushbackItem(row);
    }
    if (tess::ui::Layout* spacer = UIUtils::createLayout(rowSize)) {
        box->pushbackItem(spacer);
    }
    // Only the left button, "Reset", gets a callback. The box keeps its own copy of reset, which
    // may be empty.
    box->addLeftButtonCallback([reset](tess::Ref*, PopListView::ButtonType) {
        if (reset) {
            reset();
        }
    });
    box->setLayoutType(PopListView::LAYOUT_MESSAGE);
    box->setLeftButtonTitle(text(kTextResetButton));
    box->setRightButtonTitle(text(kTextOK));
    box->setButtonTextColor(PopListView::kButtonTitleColor);
    box->setButtonTextSize(static_cast<int>(app_size_large));
    box->refreshLayout();
    box->setName("PopListView");
    page->addChild(box, kCodeBoxZOrder);
    return box;
}

} // namespace profile
