// A confirmed account mode switch (the reply to command 19 with "status" 1),
// as the settings page and the mode chooser take it: the account model
// takes the reply's "mode", the "Mode" setting keeps it unless it is 0, and
// the mode's start screen replaces the running scene:
//   1  the reply's "modeInfo" lists, when present, then the home page;
//   2  "modeInfo" as the own camera's and the own hub's record, then camera
//      mode;
//   3  "modeInfo" as the own hub's record, then the hub screen in a scene of
//      its own.
// Leaving for camera or hub mode lets the viewer's frame go. Any other mode
// is logged as "error:mode error" and nothing opens. Main thread only.
#pragma once

#include "app/common/MYJson.h"

namespace shell {

// `screen` names the caller in the line logged when a mode's screen is not
// in this build. False when nothing was opened.
bool openConfirmedMode(const MYJson::Value& reply, const char* screen);

} // namespace shell
