// The alerts area's registrations: camera mode's detection reports and
// statuses (EventManage), the alarm overlay of the security state, the hub
// service and the pages (AlarmHelp), the news pop-up of the home page
// (PopNewsView::showNews) and the side menu's notification settings and
// system messages pages. Called once by the program's main before the
// application runs, and by the area's tests.
#pragma once

namespace alerts {

void registerAlertsArea();

} // namespace alerts
