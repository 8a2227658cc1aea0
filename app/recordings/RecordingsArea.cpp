/*
 * Stores in the shell's registry a function that builds the event list layout for a given size.
 */
#include "app/recordings/RecordingsArea.h"

#include "app/recordings/EventListScene.h"
#include "app/shell/ShellRegistry.h"

namespace recordings {

void registerRecordingScreens() {
    shell::registry().eventListPage = [](const tess::Size& size) -> tess::Node* {
        return EventListScene::createLayout(size);
    };
}

} // namespace recordings
