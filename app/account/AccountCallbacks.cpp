// Delayed named callbacks: queued from any thread, counted down and run by
// the tick on the main thread.
#include "app/account/AccountData.h"

#include "app/account/AccountLists.h"

#include "app/common/Globals.h"

#include <vector>

void AccountData::pushSchedule(std::string name, std::function<void()> callback, float delay) {
    Schedule_Data entry;
    entry.name = std::move(name);
    entry.callback = std::move(callback);
    entry.delay = delay;
    AutoLinuxLock lock(&m_scheduleDataLock);
    m_scheduleDataList.push_back(std::move(entry));
}

void AccountData::removeSchedule(std::string name) {
    AutoLinuxLock lock(&m_scheduleDataLock);
    account::lists::eraseFirst(m_scheduleDataList, [&name](const Schedule_Data& entry) { return entry.name == name; });
}

void AccountData::runDueCallbacks(float dt) {
    // Due entries leave the list under the lock and run after it is
    // released, so a callback may queue or cancel entries itself.
    std::vector<std::function<void()>> due;
    {
        AutoLinuxLock lock(&m_scheduleDataLock);
        for (auto it = m_scheduleDataList.begin(); it != m_scheduleDataList.end();) {
            it->delay -= dt;
            if (it->delay < 0.0f) {
                due.push_back(std::move(it->callback));
                it = m_scheduleDataList.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const std::function<void()>& callback : due) {
        if (callback) {
            callback();
        }
    }
}

void AccountData::androidstartRingView(unsigned int cameraId) {
    SHOW_DOORBELL = true;
    CAMERAID = static_cast<int>(cameraId);
    pushSchedule("androidstartRingView", [this] {
        if (getContactNbr() > 0) {
            account::openCameraPlayView();
        }
    }, 0.1f);
}
