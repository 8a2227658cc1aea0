#include "app/recordings/VideoEventListScene.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/recordings/DayListRules.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "engine/base/Clock.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

#include <new>

namespace {
} // namespace

VideoEventListScene* VideoEventListScene::createLayout(tess::Size size, unsigned int cameraId, int cameraType) {
    return tess::initAutoreleased(new (std::nothrow) VideoEventListScene(), size, cameraId, cameraType);
}

bool VideoEventListScene::init(tess::Size size, unsigned int cameraId, int cameraType) {
    if (!BaseLayout::init()) {
        return false;
    }
    m_cameraId = cameraId;
    m_cameraType = cameraType;
    subscribeToEvents();
    return initFrame(size, kTextEventsTitle);
}

void VideoEventListScene::getEventsByDay(std::string date, int eventId) {
    if (date.empty()) {
        tess::log("getEventsByDay: the date must not be empty");
        return;
    }
    netlink::Request request;
    request.cmd = FRAME_CMD_EVENT_GET_LIST;
    request.payload = daylist::eventDayPayload(date, eventId, true, m_cameraId);
    request.road = netlink::Request::Road::Queue; // taken even with the link down
    query(request);
}

EventListScene::EventData VideoEventListScene::eventRecord(const MYJson::Value& event) const {
    return eventFields(event, daylist::cameraEventKind(event["type"].asString(), event["name"].asString(),
                                                       event["extra"].asString()));
}

tess::Node* VideoEventListScene::createRow(size_t index) {
    const EventData& record = m_eventDataList[index];
    return createItem(record.title, record.timeStamp, static_cast<long long>(record.expiredTime), record.icon,
                      record.hasRecording, record.objectId);
}

tess::ui::Layout* VideoEventListScene::createItem(std::string title, long long timeStamp, long long expiredTime,
                                                  std::string icon, bool hasRecording, int objectId) {
    bool expired = false;
    const std::string left =
        daylist::remainingStorageText(expiredTime, tess::Clock::wallNow().seconds, "", &expired);
    EventData record;
    record.title = std::move(title);
    record.timeStamp = timeStamp;
    record.icon = std::move(icon);
    record.hasRecording = hasRecording;
    record.objectId = objectId;
    return eventRow(record, left, expired ? "0" : getStringByInt(timeStamp), true);
}

void VideoEventListScene::backCallback(tess::Ref* /*sender*/) {
    backToCamera(m_cameraId);
}
