#include "app/recordings/RecordingListView.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/recordings/DayListRow.h"
#include "app/recordings/DayListRules.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/PopListView.h"
#include "engine/base/Clock.h"
#include "engine/base/CreateAutoreleased.h"

#include <new>

namespace {
constexpr float kRecordingRowHeight = 110;
constexpr const char* kRecordingIcon = "events-alarm-video-icon.png";
} // namespace

RecordingListView* RecordingListView::createLayout(tess::Size size, unsigned int cameraId, int cameraType) {
    return tess::initAutoreleased(new (std::nothrow) RecordingListView(), size, cameraId, cameraType);
}

RecordingListView::~RecordingListView() = default;

bool RecordingListView::init(tess::Size size, unsigned int cameraId, int cameraType) {
    if (!BaseLayout::init()) {
        return false;
    }
    m_cameraId = cameraId;
    m_cameraType = cameraType;
    subscribe(FRAME_CMD_ARCHIVE, FRAME_CMD_RES, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); });
    return initFrame(size, kTextRecordingTitle);
}

int64_t RecordingListView::dayStartMs() const {
    SGTime* day = getCurDay();
    return day != nullptr ? daylist::localMidnightMs(day->getYear(), day->getMonth(), day->getDay()) : 0;
}

int64_t RecordingListView::dayEndMs() const {
    SGTime* day = getCurDay();
    if (day == nullptr) {
        return 0;
    }
    SGTime next;
    SGTime::copyTime(&next, day);
    next.moveForwarDay(1, false);
    return daylist::localMidnightMs(next.getYear(), next.getMonth(), next.getDay());
}

void RecordingListView::queryShownDay() {
    getArchive(dayStartMs(), dayEndMs(), false);
}

void RecordingListView::queryNextPage() {
    if (m_eventDataList.empty()) {
        queryShownDay();
        return;
    }
    getArchive(dayStartMs(), m_eventDataList.back().startTime - 1, false);
}

void RecordingListView::getArchive(int64_t startMs, int64_t endMs, bool forward) {
    netlink::Request request;
    request.cmd = FRAME_CMD_ARCHIVE;
    request.payload = daylist::archivePayload(m_cameraId, startMs, endMs, forward);
    request.road = netlink::Request::Road::Queue; // taken even with the link down
    query(request);
}

void RecordingListView::onServerFrameEvent(const netlink::Reply& answer) {
    if (answer.cmd != FRAME_CMD_ARCHIVE || !answer.isAnswer()) {
        return;
    }
    const MYJson::Value& reply = answer.json;
    if (!reply.isMember("status") || reply["tag"].asString() != daylist::kArchiveTag ||
        reply["start"].asUInt64() != static_cast<uint64_t>(dayStartMs())) {
        return;
    }
    if (!acceptReply()) {
        return;
    }
    if (!answer.ok()) {
        showMessageBox(answer.message, "", nullptr);
        return;
    }
    const MYJson::Value& items = reply["data"]["Items"];
    const MYJson::ArrayIndex count = items.size();
    if (count == 0) {
        return;
    }
    // Nothing older than what is shown: the reply repeats it.
    const bool overlaps = !m_eventDataList.empty() &&
                          items[count - 1]["start_time"].asInt64() >= m_eventDataList.back().startTime;
    if (!overlaps) {
        const bool forward = reply["ScanIndexForward"].asBool();
        for (MYJson::ArrayIndex step = 0; step < count; ++step) {
            const MYJson::ArrayIndex index = forward ? count - 1 - step : step;
            m_eventDataList.push_back(daylist::recordingFromItem(items[index]));
        }
    }
    buildPendingRows();
}

bool RecordingListView::hasRow(size_t index) const {
    return index < m_eventDataList.size() &&
           daylist::recordingSeconds(m_eventDataList[index]) >= daylist::kShortestRecordingSeconds;
}

float RecordingListView::rowHeight() const { return kRecordingRowHeight; }

tess::Node* RecordingListView::createRow(size_t index) {
    const VideoRecordData& record = m_eventDataList[index];
    const int seconds = daylist::recordingSeconds(record);
    if (seconds < daylist::kShortestRecordingSeconds) {
        return nullptr;
    }
    return createItem(record.url, record.startTime, seconds, record.expiredTime, tess::Color3B::BLUE,
                      kRecordingIcon, true, static_cast<int>(m_cameraId));
}

tess::ui::Layout* RecordingListView::createItem(std::string /*fileName*/, int64_t startMs, int durationSeconds,
                                                int64_t expiryMs, tess::Color3B /*colour*/, std::string icon,
                                                bool clickable, int cameraId) {
    if (durationSeconds < daylist::kShortestRecordingSeconds) {
        return nullptr;
    }
    bool expired = false;
    std::string left;
    if (expiryMs != -1) {
        left = daylist::remainingStorageText(expiryMs, tess::Clock::wallNow().seconds, " TTL:expired", &expired);
    }
    SGTime start;
    start.init(getStringByInt(static_cast<long long>(startMs)));
    DayListRowSpec spec;
    spec.width = getContentSize().width;
    spec.height = kRecordingRowHeight;
    spec.icon = std::move(icon);
    spec.title = start.getDayTime2();
    spec.titleSize = app_size_small + 4;
    spec.detail = left;
    spec.centreWithoutDetail = true;
    spec.clickable = clickable;
    spec.tag = cameraId;
    spec.name = expired ? "0" : getStringByInt(static_cast<long long>(startMs));
    return buildDayListRow(spec, [this](tess::Ref* row) { videoplayCallback(row); });
}

void RecordingListView::backCallback(tess::Ref* /*sender*/) {
    backToCamera(m_cameraId);
}
