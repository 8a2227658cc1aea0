// The frame the notification settings and the system messages pages share:
// a full screen (BaseLayout) with its title bar (back button at the left,
// bound to backCallback) and a vertical list filling the rest. Each page
// subscribes to the answers of its one command (BaseLayout::subscribe) and
// acts on every one of them, its own request's and any later one; they are
// heard only while it is on the stage, so replies that arrive while it is
// away never reach it.
//
// request sends one request by the pages' rule (BaseLayout::ask): queued
// through the session seam (the page shows the busy overlay, 120 s, which
// shows "Oops! Please Try Again." when no reply removes it first), or
// refused while the link is down (the box "Cannot connect to server. Please
// try again Later!"). The overlay is the page's to take down: the messages
// page keeps it over a failed answer, until its time-out.
//
// Main thread only.
#pragma once

#include "app/widgets/BaseLayout.h"

#include <cstdint>
#include <string>

namespace tess::ui {
class ListView;
}

namespace alerts {

class AlertsPage : public BaseLayout {
public:
    static constexpr int kLoadingSeconds = 120;

    tess::ui::ListView* getListView() const { return m_listView; }
    TopBar* getTopBar() const { return m_topBar; }

protected:
    AlertsPage() = default;
    ~AlertsPage() override = default;

    // Content size, the background image (when asked), the title bar with
    // its back button and the list. False only when the screen base fails.
    [[nodiscard]] bool initFrame(tess::Size size, int titleText, bool withBackground);
    bool request(uint8_t cmd, const std::string& body, int crypto);

    tess::ui::ListView* m_listView = nullptr; // child of the page
};

std::string text(int key);

} // namespace alerts
