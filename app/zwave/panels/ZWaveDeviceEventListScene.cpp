#include "app/zwave/panels/ZWaveDeviceEventListScene.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/recordings/DayListRules.h"
#include "app/shell/GlobalMethod.h"
#include "app/zwave/ZWavePages.h"
#include "app/zwave/panels/ZWaveDeviceModelRules.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

#include <new>

ZWaveDeviceEventListScene* ZWaveDeviceEventListScene::createLayout(tess::Size size, unsigned int deviceId) {
    return tess::initAutoreleased(new (std::nothrow) ZWaveDeviceEventListScene(), size, deviceId);
}

ZWaveDeviceEventListScene::~ZWaveDeviceEventListScene() = default;

bool ZWaveDeviceEventListScene::init(tess::Size size, unsigned int deviceId) {
    m_deviceId = deviceId;
    return EventListScene::init(size);
}

void ZWaveDeviceEventListScene::backCallback(tess::Ref* /*sender*/) {
    if (tess::Node* view = zwave::pages::deviceView(WINSIZE, m_deviceId)) {
        LoadMiddlePart(view, zwave::pages::kDeviceFromTilePart, zwave::pages::kDeviceFromTilePart, true);
    }
}

std::string ZWaveDeviceEventListScene::dayRequest(const std::string& date, uint32_t deviceId, int64_t eventId) {
    MYJson::Value payload(MYJson::objectValue);
    payload["date"] = date;
    payload["zwaveDeviceId"] = static_cast<MYJson::UInt>(deviceId);
    payload["dir"] = false;
    payload["limit"] = daylist::kEventPageLimit;
    if (eventId != 0) {
        payload["eventId"] = static_cast<MYJson::Int64>(eventId);
        payload["compare"] = true;
    }
    return QelUtils::getFastString(payload);
}

void ZWaveDeviceEventListScene::getEventsByDay(std::string date, int eventId) {
    getEventsByDay(date, static_cast<int64_t>(eventId));
}

void ZWaveDeviceEventListScene::getEventsByDay(const std::string& date, int64_t eventId) {
    if (date.empty()) {
        tess::log("getEventsByDay: the date must not be empty");
        return;
    }
    tess::log("ZWaveDeviceEventListScene: device %u asks for %s after %lld", m_deviceId, date.c_str(),
              static_cast<long long>(eventId));
    // Written on the link now, or refused while it is down; asked again once
    // signed in when it could not go or went with the connection.
    const netlink::Request request =
        netlink::requestOn(netlink::Request::Road::Send, FRAME_CMD_EVENT_GET_LIST,
                           dayRequest(date, m_deviceId, eventId), kCryptoAES, netlink::kServerAddress);
    (void)query(request);
}

void ZWaveDeviceEventListScene::queryNextPage() {
    getEventsByDay(shownDayText(), m_eventDataList.empty() ? int64_t{0} : m_eventDataList.back().eventId);
}

EventListScene::EventData ZWaveDeviceEventListScene::eventRecord(const MYJson::Value& event) const {
    const zwave::DeviceEventKind kind =
        zwave::deviceEventKind(event["type"].asString(), event["name"].asString(), event["extra"].asString());
    daylist::EventKind fields;
    fields.icon = kind.icon;
    fields.hasRecording = kind.hasVideo;
    return eventFields(event, fields);
}
