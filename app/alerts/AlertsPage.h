// The frame the notification settings and the system messages pages share:
// a full screen (BaseLayout) with its title bar (back button at the left,
// bound to backCallback) and a vertical list filling the rest; the page
// listens on the server-frame bus while it is on the stage (onEnter to
// onExit), so replies that arrive while it is away never reach it.
//
// request sends one request by the pages' rule: queued through the
// session seam (the page shows the busy overlay, 120 s, which shows "Oops!
// Please Try Again." when no reply removes it first), or refused while the
// link is down (the box "Cannot connect to server. Please try again
// Later!").
//
// Main thread only.
#pragma once

#include "app/net/EventCustonServerFrame.h"
#include "app/widgets/BaseLayout.h"

#include <cstdint>
#include <string>

namespace tess::ui {
class ListView;
}

namespace alerts {

class AlertsPage : public BaseLayout, public qel::EventCustomDelegate {
public:
    static constexpr int kLoadingSeconds = 120;
    static constexpr int kCannotConnectText = 611;

    void onEnter() override;
    void onExit() override;

    tess::ui::ListView* getListView() const { return m_listView; }
    TopBar* getTopBar() const { return m_topBar; }

protected:
    AlertsPage() = default;
    ~AlertsPage() override;

    // Content size, the background image (when asked), the title bar with
    // its back button and the list. False only when the screen base fails.
    [[nodiscard]] bool initFrame(tess::Size size, int titleText, bool withBackground);
    bool request(uint8_t cmd, const std::string& body, int crypto);

    tess::ui::ListView* m_listView = nullptr; // child of the page
};

std::string text(int key);

} // namespace alerts
