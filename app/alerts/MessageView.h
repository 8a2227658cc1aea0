// The system messages page: the titles of the account's messages (news),
// asked for each time the page enters the stage (180 {"type":"list"}, RSA)
// and rebuilt from every successful "list" reply. A tapped title opens the
// message in the news pop-up, whose answers are reported to the server
// (14): "Later", "OK" (which then opens the message's link) or "I have
// done already!" ("done"). The rows stay as they are after an answer; the
// next list shows what the server keeps. A "latest" reply is the home
// page's and is ignored here.
//
// Main thread only. create gives the page autoreleased, or null.
#pragma once

#include "app/alerts/AlertsPage.h"
#include "app/common/MYJson.h"
#include "app/widgets/RowsOnView.h"

class MessageView : public alerts::AlertsPage {
public:
    static constexpr float kRowHeight = 100;

    [[nodiscard]] static MessageView* create();

    bool init() override;
    void onEnter() override;
    void backCallback(tess::Ref* sender) override;
    // Every answer of 180 (FRAME_CMD_NEWS) while on the stage.
    void onServerFrameEvent(const netlink::Reply& reply);

    // The rows of a reply's messages, built while they are on view (the
    // server decides how many there are).
    void updateListView(const MYJson::Value& reply);
    void buttonCallback(tess::Ref* sender, int index);

protected:
    MessageView() = default;
    ~MessageView() override = default;

private:
    tess::ui::Widget* makeRow(size_t index);

    MYJson::Value m_newsList; // the "list" of the last reply
    widgets::RowsOnView m_rows;
};
