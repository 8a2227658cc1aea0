/*
 * Puts a maker in the shell registry; a list is built only when that maker is called, and a failed
 * build comes back as null.
 */
#include "app/schedules/SchedulesArea.h"

#include "app/schedules/ScheduleListView.h"
#include "app/shell/ShellRegistry.h"

namespace schedules {

void registerSchedulesArea() {
    shell::registry().schedulesListPage = [](const tess::Size& size, uint32_t cameraId,
                                             tess::Node* backView) -> tess::Node* {
        SchedulesList* list = SchedulesList::create(size, cameraId);
        if (list != nullptr) {
            list->setBackView(backView);
        }
        return list;
    };
}

} // namespace schedules
