/*
 * Shows the account's messages as a list of titles and passes the user's answer to a tapped one
 * back to the server. Entering the stage sends the list request; the reply arrives through the
 * subscription made in init, replaces m_newsList and has the rows filled from it. A row carries no
 * message of its own, only an index into m_newsList, so the array and the rows have to change
 * together.
 */
#include "app/alerts/MessageView.h"

#include "app/alerts/NewsAnswers.h"
#include "app/alerts/PopNewsView.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/ui/UIListView.h"

#include <new>

MessageView* MessageView::create() { return tess::initAutoreleased(new (std::nothrow) MessageView()); }

bool MessageView::init() {
    if (!initFrame(WINSIZE, kTextSystemMessages, true)) {
        return false;
    }
    // Subscribed once here and not in onEnter, so a page that enters the stage again does not
    // handle each answer twice.
    subscribe(FRAME_CMD_NEWS, FRAME_CMD_RES, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); });
    return true;
}

void MessageView::onEnter() {
    // The base class enters first: answers are heard only while the page is on the stage, and the
    // request below counts on hearing one.
    AlertsPage::onEnter();
    MYJson::Value body(MYJson::objectValue);
    body["type"] = "list";
    tess::log("MessageView: asking for the system messages");
    (void)request(FRAME_CMD_NEWS, QelUtils::getFastString(body), kCryptoRSA);
}

void MessageView::backCallback(tess::Ref* /*sender*/) { GotoMainView(); }

void MessageView::onServerFrameEvent(const netlink::Reply& reply) {
    const std::string type = reply.json["type"].asString();
    tess::log("\n ================> ");
    tess::log("\n%s = [%s]\n", type.c_str(), reply.payload.c_str());
    tess::log("\n <================ ");
    if (!reply.ok() || type != "list") {
        return; // a failure waits for the busy overlay's time-out; "latest" is the home page's
    }
    HideLoading();
    updateListView(reply.json);
}

void MessageView::updateListView(const MYJson::Value& reply) {
    if (m_listView == nullptr) {
        return;
    }
    // The old rows go before the array they index is replaced; otherwise a tap on an old title
    // could open a message of the new list.
    m_rows.clear();
    m_listView->removeAllItems();
    m_newsList = reply["list"];
    // Checked again here because the method is public and can be called without
    // onServerFrameEvent. A refused reply leaves the page empty, as the old rows are already gone.
    if (reply["status"].asInt() != 1 || reply["type"].asString() != "list" || !m_newsList.isArray()) {
        return;
    }
    m_rows.fill(
        m_listView, m_newsList.size(), [](size_t) { return kRowHeight; },
        [this](size_t index) { return makeRow(index); });
    m_listView->requestRefreshView();
}

tess::ui::Widget* MessageView::makeRow(size_t index) {
    // Rows are built on demand, later than the fill call, so the index is checked against the
    // array as it is now.
    if (!m_newsList.isArray() || index >= m_newsList.size()) {
        return nullptr;
    }
    const MYJson::ArrayIndex at = static_cast<MYJson::ArrayIndex>(index);
    // The title may take 80% of the window's width: in a window 1000 wide it is cut at 800.
    const std::string title = UIUtils::cutStrByLength(m_newsList[at]["title"].asString(), FONT_Regular,
                                                      static_cast<int>(app_size_large), WINSIZE.width * 0.8f);
    UIEditCellButton* row =
        UIEditCellButton::create3(tess::Size(getContentSize().width, kRowHeight), title, "", nullptr, true);
    if (row == nullptr) {
        return nullptr;
    }
    const int tapped = static_cast<int>(index);
    row->addButtonCallback([this, tapped](tess::Ref* sender) { buttonCallback(sender, tapped); });
    return row;
}

void MessageView::buttonCallback(tess::Ref* /*sender*/, int index) {
    // The sign is tested before the cast, which would turn -1 into a huge unsigned index.
    if (!m_newsList.isArray() || index < 0 || static_cast<MYJson::ArrayIndex>(index) >= m_newsList.size()) {
        return;
    }
    const MYJson::Value& item = m_newsList[static_cast<MYJson::ArrayIndex>(index)];
    const int id = item["id"].asInt();
    const std::string url = item["url"].asString();
    // Each action holds its own copies: the page may be gone when it runs.
    PopNewsView::showNews(
        item["title"].asString(), item["content"].asString(), [id] { alerts::sendNewsAnswer(id, "later"); },
        [id, url] {
            alerts::sendNewsAnswer(id, "ok");
            (void)alerts::openNewsLink(url);
        },
        [id] { alerts::sendNewsAnswer(id, "done"); });
}
