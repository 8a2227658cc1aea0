// The page the silent re-login and the social sign-in show while they wait:
// the background, the logo, the "Loading" status text and the hidden Try
// Again button; and their busy and Try Again views. Main thread only.
#pragma once

#include "app/signin/RetryMachine.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <functional>

namespace signin {

struct WaitPageParts {
    tess::ui::Text* statusText = nullptr;      // child of the page
    tess::ui::Button* tryAgainButton = nullptr; // child of the page
};

// Builds the page on the layout (window size, relative layout); the button
// calls onTryAgain.
WaitPageParts buildWaitPage(tess::ui::Layout* page, const std::function<void()>& onTryAgain);

// The busy overlay that never shows its own box, with the status text.
void showBusyView(const WaitPageParts& parts);
// The overlay gone, the status hidden, the button shown and enabled.
void showTryAgainView(const WaitPageParts& parts);

// The retry machine's watch of that name as a per-frame timer of the page.
void scheduleRetryWatch(tess::Node* page, RetryMachine& machine, const char* key);

} // namespace signin
