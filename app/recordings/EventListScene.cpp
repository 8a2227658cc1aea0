#include "app/recordings/EventListScene.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/recordings/DayListRow.h"
#include "app/recordings/DayListRules.h"
#include "app/shell/GlobalMethod.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/ui/UILayout.h"

#include <new>

namespace {
constexpr float kEventRowHeight = 130;
} // namespace

EventListScene* EventListScene::createLayout(tess::Size size) {
    return tess::initAutoreleased(new (std::nothrow) EventListScene(), size);
}

EventListScene::~EventListScene() = default;

bool EventListScene::init(tess::Size size) {
    if (!BaseLayout::init()) {
        return false;
    }
    subscribeToEvents();
    return initFrame(size, kTextEventsTitle);
}

void EventListScene::subscribeToEvents() {
    subscribe(FRAME_CMD_EVENT_GET_LIST, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); });
}

void EventListScene::backCallback(tess::Ref* /*sender*/) {
    GotoMainView();
}

void EventListScene::queryShownDay() {
    getEventsByDay(shownDayText(), 0);
}

void EventListScene::queryNextPage() {
    getEventsByDay(shownDayText(),
                   m_eventDataList.empty() ? 0 : static_cast<int>(m_eventDataList.back().eventId));
}

void EventListScene::getEventsByDay(std::string date, int eventId) {
    if (date.empty()) {
        tess::log("getEventsByDay: the date must not be empty");
        return;
    }
    netlink::Request request;
    request.cmd = FRAME_CMD_EVENT_GET_LIST;
    request.payload = daylist::eventDayPayload(date, eventId, false, 0);
    request.road = netlink::Request::Road::Send; // the link may refuse it
    query(request);
}

bool EventListScene::isDayReply(const netlink::Reply& reply) const {
    return reply.cmd == FRAME_CMD_EVENT_GET_LIST && reply.json.isMember("eventList") &&
           reply.json["date"].asString() == shownDayText();
}

void EventListScene::onServerFrameEvent(const netlink::Reply& reply) {
    if (!isDayReply(reply) || !acceptReply()) {
        return;
    }
    const MYJson::Value& events = reply.json["eventList"];
    for (MYJson::ArrayIndex index = 0; index < events.size(); ++index) {
        m_eventDataList.push_back(eventRecord(events[index]));
        // Each row as its record comes, for the page asked for; a reply
        // longer than that leaves the rest to the batches of the frames
        // after, so that its length cannot hold the window.
        if (batchEachRecord() && index < static_cast<MYJson::ArrayIndex>(daylist::kEventPageLimit)) {
            buildPendingRows();
        }
    }
    if (!batchEachRecord() || events.size() > static_cast<MYJson::ArrayIndex>(daylist::kEventPageLimit)) {
        buildPendingRows();
    }
}

EventListScene::EventData EventListScene::eventRecord(const MYJson::Value& event) const {
    const std::string name = event["name"].asString();
    const daylist::EventKind kind = daylist::accountEventKind(event["type"].asString(), name, event["extra"].asString());
    return eventFields(event, kind);
}

EventListScene::EventData EventListScene::eventFields(const MYJson::Value& event, const daylist::EventKind& kind) {
    EventData record;
    record.objectId = static_cast<int32_t>(event["object_id"].asInt64());
    record.eventId = event["id"].asInt64();
    record.title = " " + event["name"].asString();
    record.timeStamp = event["unixTimeStamp"].asInt64();
    record.icon = kind.icon;
    record.hasRecording = kind.hasRecording;
    record.expiredTime = kind.expiredTime;
    return record;
}

float EventListScene::rowHeight() const { return kEventRowHeight; }

tess::Node* EventListScene::createRow(size_t index) {
    const EventData& record = m_eventDataList[index];
    return createItem(record.title, record.timeStamp, record.icon, record.hasRecording, record.objectId);
}

tess::ui::Layout* EventListScene::createItem(std::string title, long long timeStamp, std::string icon,
                                             bool hasRecording, int objectId) {
    EventData record;
    record.title = std::move(title);
    record.timeStamp = timeStamp;
    record.icon = std::move(icon);
    record.hasRecording = hasRecording;
    record.objectId = objectId;
    return eventRow(record, "", getStringByInt(timeStamp), false);
}

tess::ui::Layout* EventListScene::eventRow(const EventData& record, const std::string& detailSuffix,
                                           const std::string& name, bool shortMonth) {
    SGTime moment;
    moment.init(getStringByInt(static_cast<long long>(record.timeStamp)));
    const std::string month = shortMonth ? getMonthDefault(moment.getMonth()) : moment.getEnglishMonthString();
    DayListRowSpec spec;
    spec.width = getContentSize().width;
    spec.height = kEventRowHeight;
    spec.icon = record.icon;
    spec.title = QelUtils::trim(record.title);
    spec.titleSize = app_size_small + 4;
    spec.titleColour = AppFontColor4B;
    spec.detail = daylist::clockText(moment.getHour(), moment.getMinute()) + ", " + month + " " +
                  moment.getDayString() + detailSuffix;
    spec.clickable = record.hasRecording;
    spec.tag = record.objectId;
    spec.name = name;
    return buildDayListRow(spec, [this](tess::Ref* row) { videoplayCallback(row); });
}
