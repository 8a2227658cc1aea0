// The mode chooser's and the edit-hub screen's part of the hub area's
// registration (HubArea.h calls it), kept apart from the screens so they
// need not include the unit that names them to the shell.
//
// Main thread, at start-up.
#pragma once

namespace hub {

// Fills the shell registry's changeModeScene (ChangeMode::createScene),
// changeModePage (ChangeMode::create(size)) and editHubPage
// (EditHubView::create).
void registerModeScreens();

} // namespace hub
