#include "app/alerts/EventManage.h"

#include "app/account/AccountData.h"
#include "app/account/AccountLinks.h"
#include "app/hub/service/HubContral.h"
#include "app/hub/service/HubServiceArea.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "engine/base/StringUtils.h"

EventManage* EventManage::getInstance() {
    // A function-local static: its first construction is thread-safe, so
    // the detector threads and the main thread may all ask first.
    static EventManage instance;
    return &instance;
}

bool EventManage::getMotionStatus() {
    std::lock_guard<std::mutex> hold(m_motionMutex);
    return m_motionStatus;
}

bool EventManage::getSoundStatus() {
    std::lock_guard<std::mutex> hold(m_soundMutex);
    return m_soundStatus;
}

void EventManage::updateMotionStatus(bool detected) { update(Kind::Motion, detected); }

void EventManage::updatePeopleStatus(bool detected) { update(Kind::People, detected); }

void EventManage::updateSoundStatus(bool detected) { update(Kind::Sound, detected); }

void EventManage::resetForTest() {
    {
        std::lock_guard<std::mutex> hold(m_motionMutex);
        m_motionStatus = false;
    }
    std::lock_guard<std::mutex> hold(m_soundMutex);
    m_soundStatus = false;
}

void EventManage::update(Kind kind, bool detected) {
    const bool sound = kind == Kind::Sound;
    std::mutex& mutex = sound ? m_soundMutex : m_motionMutex;
    bool& status = sound ? m_soundStatus : m_motionStatus;
    if (!(sound ? m_soundDetect : m_motionDetect).load()) {
        std::lock_guard<std::mutex> hold(mutex);
        status = false;
        return;
    }
    account::CameraData* own = AccountData::getInstance()->getCameraData();
    if (own == nullptr) {
        return;
    }
    const strTag_Camera_Info camera = own->getCameraInfo();
    if (!camera.isLive) {
        return; // the status keeps whatever it had
    }
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (!(sound ? camera.soundDetect : camera.motionDetect)) {
            status = false;
            return;
        }
        // Compared and stored in one step: of two threads reporting one
        // rise at once, only the first sees a change.
        if (status == detected) {
            return;
        }
        status = detected;
    }
    if (detected) {
        reportRise(kind, camera.id);
    }
}

void EventManage::reportRise(Kind kind, unsigned int cameraId) {
    hub::pushCameraAlarmToService(cameraId);
    HubContral::onRunning([kind](HubContral& service) {
        switch (kind) {
        case Kind::Motion:
            service.motionEvent();
            break;
        case Kind::People:
            service.peopleEvent();
            break;
        case Kind::Sound:
            service.soundEvent();
            break;
        }
    });
    const int type = kind == Kind::Motion ? kMotionEvent : kind == Kind::People ? kPeopleEvent : kSoundEvent;
    const std::string payload = tess::StringUtils::format("{\"type\":%d}", type);
    // The report is not awaited: the status stays on whatever became of it.
    (void)netlink::session().sendFrame(FRAME_CMD_EVENT_PRODUCE, FRAME_CMD_REQ, payload, kCryptoAES,
                                       netlink::kServerAddress);
}
