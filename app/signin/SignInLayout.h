// Small pieces the sign-in pages share: relative placement of a child, the
// size of a sign-in field, the image button with a title, the title-only
// button and the way back to the sign-in screen. Main thread only; every
// widget comes back autoreleased.
#pragma once

#include "engine/math/Geometry.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILayoutParameter.h"

#include <string>

namespace signin {

// The size of "login_input_box.png", the width of every sign-in field; a
// field of 480 by 80 while the picture is missing.
tess::Size loginFieldSize();

// Gives the widget a relative layout parameter: alignment, margins (left,
// top, right, bottom), its own name and the sibling it is placed against.
void placeRelative(tess::ui::Widget* widget, tess::ui::RelativeLayoutParameter::RelativeAlign align,
                   const tess::ui::Margin& margin, const std::string& name = "",
                   const std::string& relativeTo = "");

// A button of one local image with a title in FONT_Regular.
tess::ui::Button* imageButton(const std::string& image, const std::string& title, float fontSize);
// A button without images whose title is all there is.
tess::ui::Button* titleButton(const std::string& title, float fontSize);

// Signs out over the link and replaces the running scene with the sign-in
// screen.
void signOutToSignInScreen();

// The device-authorisation pages (the code typed, the code made) hear the
// server's error notice: code 3 has signed the account out of the server
// and taken the link back to the registration server, where nothing the
// page asks can be answered and no sign-in of this page's comes; the page
// ends as its back button's sign-out does, but with no sign-out sent (the
// server has ended the session itself), and the sign-in screen says to
// sign in again. `page` names the page in the log. Other codes: nothing.
void leaveOnServerSignOut(const char* page, int code);

} // namespace signin
