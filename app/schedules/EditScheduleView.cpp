#include "app/schedules/EditScheduleView.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/SGTime.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/schedules/ScheduleScreens.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/SceneSwap.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/BGTextLayout.h"
#include "app/widgets/EditDateView.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/SelectItem.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/Log.h"
#include "engine/base/StdoutLog.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

#include <new>

namespace {

constexpr float kSummaryHeight = 100;
constexpr float kTimeCellHeight = 90;
constexpr float kHeaderHeight = 80;
constexpr unsigned char kHeaderOpacity = 200;
constexpr float kDayHeight = 60;
constexpr float kSaveGap = 15;
constexpr float kSaveWidth = 200;
constexpr unsigned char kLineOpacity = 100;
constexpr const char* kCellLabelEnd = ":  ";

} // namespace

EditScheduleView* EditScheduleView::create(tess::Size size, CameraScheduleData& schedule, bool edit,
                                           unsigned int cameraId) {
    auto* editor = new (std::nothrow) EditScheduleView();
    if (editor != nullptr && editor->init(size, schedule, edit, cameraId)) {
        editor->autorelease();
        return editor;
    }
    delete editor;
    return nullptr;
}

bool EditScheduleView::init(tess::Size size, CameraScheduleData& schedule, bool edit, unsigned int cameraId) {
    if (!BaseLayout::init()) {
        return false;
    }
    setContentSize(size);
    m_isEdit = edit;
    m_scheduleData = schedule;
    m_scheduleData.from = schedules::formTime(schedule.from);
    m_scheduleData.to = schedules::formTime(schedule.to);
    m_record = m_scheduleData;
    m_fromField = widgets::RecordField<std::string>(m_record.from);
    m_toField = widgets::RecordField<std::string>(m_record.to);
    for (int day = 1; day <= schedules::kDayCount; ++day) {
        m_dayFields[static_cast<size_t>(day - 1)] = widgets::RecordField<bool>(schedules::hasDay(m_record, day));
    }
    m_cameraId = cameraId;
    m_scheduleName = edit ? schedule.name
                          : schedules::generatedName(schedule.from, schedule.to, schedule.schedule_mask);
    subscribe(FRAME_CMD_SCHEDULE_DELETE, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); });
    schedules::addModeBackground(this);
    widgets::PageFrame frame(schedules::text(kTextScheduleTitle), backToCallback());
    if (m_isEdit) {
        frame.right =
            widgets::barImageButton("Tools-delete.png", [this](tess::Ref* sender) { deleteCallback(sender); });
    }
    frame.list = true;
    m_listView = addPageFrame(frame).list;
    return true;
}

void EditScheduleView::setBackView(tess::Node* node) {
    if (node != nullptr) {
        m_backView = node;
    }
}

// ---------------------------------------------------------------------------
// Entry and the form

void EditScheduleView::onEnter() {
    BaseLayout::onEnter();
    loadLayout();
    followSchedule(); // changed while the editor was away
    scheduleUpdate();
}

void EditScheduleView::onExit() {
    unscheduleUpdate();
    BaseLayout::onExit();
}

void EditScheduleView::update(float /*dt*/) { followSchedule(); }

void EditScheduleView::followSchedule() {
    if (!m_isEdit) {
        return;
    }
    CameraScheduleData held = AccountData::getInstance()->getCameraScheduleData(m_record.id);
    if (held.id != m_record.id) {
        return; // no longer stored: its Save or delete is the server's to answer
    }
    held.from = schedules::formTime(held.from);
    held.to = schedules::formTime(held.to);
    if (held.from == m_record.from && held.to == m_record.to && held.schedule_mask == m_record.schedule_mask &&
        held.name == m_record.name && held.camera_id == m_record.camera_id) {
        return;
    }
    CameraScheduleData shown = held;
    shown.from = m_fromField.follow(m_scheduleData.from, held.from);
    shown.to = m_toField.follow(m_scheduleData.to, held.to);
    bool daysChanged = false;
    for (int day = 1; day <= schedules::kDayCount; ++day) {
        widgets::RecordField<bool>& field = m_dayFields[static_cast<size_t>(day - 1)];
        const bool on = field.follow(schedules::hasDay(m_scheduleData, day), schedules::hasDay(held, day));
        if (on != schedules::hasDay(shown, day)) {
            schedules::toggleDay(shown, day);
        }
        daysChanged = daysChanged || field.edited(on);
    }
    // The name is never typed: the record's, with the person's own times
    // and days written into it.
    std::string name = held.name;
    if (m_fromField.edited(shown.from)) {
        name = schedules::nameWithStart(name, shown);
    }
    if (m_toField.edited(shown.to)) {
        name = schedules::nameWithEnd(name, shown);
    }
    if (daysChanged) {
        name = schedules::nameWithDays(name, shown);
    }
    m_scheduleData = shown;
    m_scheduleName = name;
    m_record = held;
    showFields();
    tess::log("EditScheduleView: schedule %d as the account holds it now", m_record.id);
}

void EditScheduleView::showFields() {
    if (m_contentLayout == nullptr) {
        return; // built from the fields on entry
    }
    if (m_startTimeCell != nullptr) {
        m_startTimeCell->setTextValue(schedules::shownTime(m_scheduleData.from));
    }
    if (m_endTimeCell != nullptr) {
        m_endTimeCell->setTextValue(schedules::shownTime(m_scheduleData.to));
    }
    for (int day = 1; day <= schedules::kDayCount; ++day) {
        if (SelectItem* item = m_dayItems[static_cast<size_t>(day - 1)]) {
            item->setSelStatus(schedules::hasDay(m_scheduleData, day));
        }
    }
    showName();
    // An open picker the person has not turned shows the time as it stands.
    for (const bool end : {false, true}) {
        if (auto* picker = dynamic_cast<EditDateView*>(getChildByName(end ? kEndCellName : kStartCellName))) {
            const std::string& time = end ? m_scheduleData.to : m_scheduleData.from;
            SGTime shownTime;
            shownTime.init();
            shownTime.setHour(static_cast<unsigned short>(schedules::timePart(time, 0)));
            shownTime.setMinute(static_cast<unsigned short>(schedules::timePart(time, 2)));
            picker->followTime(&shownTime);
        }
    }
}

void EditScheduleView::loadLayout() {
    if (m_contentLayout == nullptr) {
        buildForm();
    }
    showLayout(m_contentLayout.get());
    tess::log("EditScheduleView: %s schedule %d of camera %u shown", m_isEdit ? "existing" : "new",
              m_scheduleData.id, m_cameraId);
}

void EditScheduleView::showLayout(tess::ui::Layout* layout) {
    if (m_listView == nullptr || layout == nullptr) {
        return;
    }
    m_listView->removeAllChildren();
    UIUtils::checkLayoutContextSize(layout);
    m_listView->pushBackCustomItem(layout);
    m_listView->refreshView();
}

void EditScheduleView::addSeparator() {
    if (UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(getContentSize().width, 1), AppLineColor,
                                                              kLineOpacity, UI_MARGIN)) {
        m_contentLayout->addChild(line);
    }
}

UIEditCellButton* EditScheduleView::addTimeCell(const char* name, int title, const std::string& time) {
    UIEditCellButton* cell =
        UIEditCellButton::create2(tess::Size(getContentSize().width, kTimeCellHeight), "schedule-recording-icon.png",
                                  schedules::text(title) + kCellLabelEnd, schedules::shownTime(time), nullptr);
    if (cell != nullptr) {
        cell->setName(name);
        cell->addButtonCallback([this](tess::Ref* sender) { buttonCallback(sender); });
        m_contentLayout->addChild(cell);
    }
    return cell;
}

void EditScheduleView::buildForm() {
    m_contentLayout = UIUtils::createLayout(tess::Size(getContentSize().width, 0));
    if (m_contentLayout == nullptr) {
        return;
    }
    const float width = getContentSize().width;

    m_itemScheduleLayout = UIUtils::createLayout(tess::Size(width, kSummaryHeight));
    if (m_itemScheduleLayout != nullptr) {
        m_itemScheduleLayout->setName("itemScheduleLayout");
        m_nameText = tess::ui::Text::create("", FONT_Regular, app_size_large);
        if (m_nameText != nullptr) {
            m_nameText->setName("pNameSchedule");
            m_nameText->setTextColor(AppFontColor4B);
            m_nameText->setAnchorPoint(tess::Vec2(0, 0.5f));
            m_nameText->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), kSummaryHeight / 2));
            m_itemScheduleLayout->addChild(m_nameText);
        }
        if (UITemplateLayout* line =
                UITemplateLayout::CreateLine(tess::Size(width, 1), AppLineColor, kLineOpacity, UI_MARGIN)) {
            m_itemScheduleLayout->addChild(line);
        }
        m_contentLayout->addChild(m_itemScheduleLayout);
    }
    showName();
    addSeparator();
    m_startTimeCell = addTimeCell(kStartCellName, kTextFromTime, m_scheduleData.from);
    addSeparator();
    m_endTimeCell = addTimeCell(kEndCellName, kTextToTime, m_scheduleData.to);
    if (BGTextLayout* header = BGTextLayout::create4(tess::Size(WINSIZE.width, kHeaderHeight), AppButtonColor,
                                                     kHeaderOpacity, schedules::text(kTextRepeat),
                                                     static_cast<int>(app_size_small), 0)) {
        m_contentLayout->addChild(header);
    }
    for (int day = 1; day <= schedules::kDayCount; ++day) {
        SelectItem* item = SelectItem::create(tess::Size(WINSIZE.width / 2, kDayHeight),
                                              schedules::text(kTextMonCaps + day - 1), false,
                                              "schedule-unselect-icon.png", "schedule-select-icon.png");
        m_dayItems[day - 1] = item;
        if (item == nullptr) {
            continue;
        }
        item->setTag(day);
        item->setSelStatus(schedules::hasDay(m_scheduleData, day));
        item->addButtonCallback([this](tess::Ref* sender) { selItemCallback(sender); });
        m_contentLayout->addChild(item);
        if (day < schedules::kDayCount) {
            addSeparator();
        }
    }
    if (tess::ui::Layout* gap = UIUtils::createLayout(tess::Size(width, kSaveGap))) {
        m_contentLayout->addChild(gap);
    }
    if (tess::ui::Button* save = tess::ui::Button::create(AppButtonBG, "", "")) {
        save->setName("NextButton");
        save->setScale9Enabled(true);
        save->setAnchorPoint(tess::Vec2(0.5f, 0));
        save->setContentSize(tess::Size(kSaveWidth, static_cast<float>(BUTTON_HIGHT)));
        save->setTitleText(schedules::text(kTextSave));
        save->setTitleColor(tess::Color3B::WHITE);
        save->setTitleFontName(FONT_Regular);
        save->setTitleFontSize(app_size_large);
        save->setPositionX(width / 2);
        save->addClickEventListener([this](tess::Ref* sender) { saveScheduleCallback(sender); });
        m_contentLayout->addChild(save);
    }
}

void EditScheduleView::showName() {
    if (m_nameText != nullptr) {
        // The summary stands on its row between the margins.
        UIUtils::showFitted(m_nameText, schedules::localiseDayTokens(m_scheduleName),
                            getContentSize().width - 2.0f * static_cast<float>(UI_MARGIN));
    }
}

// ---------------------------------------------------------------------------
// Times and days

void EditScheduleView::buttonCallback(tess::Ref* sender) {
    auto* cell = dynamic_cast<UIEditCellButton*>(sender);
    const bool end = cell != nullptr && cell->getName() == kEndCellName;
    EditDateView* picker = EditDateView::create(end);
    if (picker == nullptr) {
        return;
    }
    picker->setName(end ? kEndCellName : kStartCellName);
    picker->addmonitorRemoveEvent([this](tess::Ref* closing) { selectTimeCallback(closing); });
    const std::string& time = end ? m_scheduleData.to : m_scheduleData.from;
    SGTime shown;
    shown.init();
    shown.setHour(static_cast<unsigned short>(schedules::timePart(time, 0)));
    shown.setMinute(static_cast<unsigned short>(schedules::timePart(time, 2)));
    picker->setTime(&shown);
    picker->updateLayout();
    addChild(picker);
    tess::log("EditScheduleView: the %s picker is shown", picker->getName().c_str());
}

void EditScheduleView::selectTimeCallback(tess::Ref* sender) {
    auto* picker = dynamic_cast<EditDateView*>(sender);
    if (picker == nullptr || picker->getTime() == nullptr) {
        return;
    }
    SGTime* picked = picker->getTime();
    const std::string time = picked->getHourString() + picked->getMinuteString();
    if (picker->getName() == kStartCellName) {
        m_scheduleData.from = time;
        if (m_startTimeCell != nullptr) {
            m_startTimeCell->setTextValue(picked->getDayTime());
        }
        m_scheduleName = schedules::nameWithStart(m_scheduleName, m_scheduleData);
    } else if (picker->getName() == kEndCellName) {
        m_scheduleData.to = time;
        if (m_endTimeCell != nullptr) {
            m_endTimeCell->setTextValue(picked->getDayTime());
        }
        m_scheduleName = schedules::nameWithEnd(m_scheduleName, m_scheduleData);
    } else {
        return;
    }
    showName();
    tess::log("EditScheduleView: %s %s", picker->getName().c_str(), time.c_str());
}

void EditScheduleView::selItemCallback(tess::Ref* sender) {
    auto* item = dynamic_cast<SelectItem*>(sender);
    if (item == nullptr) {
        return;
    }
    const int day = item->getTag();
    schedules::toggleDay(m_scheduleData, day);
    item->setSelStatus(schedules::hasDay(m_scheduleData, day));
    tess::logToStdout("tempHour_Minute = %s", m_scheduleName.substr(0, schedules::kNameHeadLength).c_str());
    m_scheduleName = schedules::nameWithDays(m_scheduleName, m_scheduleData);
    showName();
}

// ---------------------------------------------------------------------------
// Save, delete and the replies

void EditScheduleView::saveScheduleCallback(tess::Ref*) {
    followSchedule(); // what the person left goes as the account holds it now
    if (!schedules::timesInOrder(m_scheduleData.from, m_scheduleData.to)) {
        showMessageBox(schedules::text(kTextEndTimeMustBeLater), "", nullptr);
        return;
    }
    m_scheduleData.schedule_mask = static_cast<uint16_t>(m_scheduleData.schedule_mask | schedules::kSavedBit);
    sendAndWait(m_isEdit ? FRAME_CMD_SCHEDULE_EDIT : FRAME_CMD_SCHEDULE_ADD,
                schedules::saveRequest(m_scheduleData, m_cameraId, m_scheduleName, m_isEdit),
                [this](const netlink::Reply& reply) { onServerFrameEvent(reply); });
}

void EditScheduleView::deleteCallback(tess::Ref*) {
    tess::log("EditScheduleView: asks whether to delete schedule %d", m_scheduleData.id);
    showOKCancelBox(schedules::text(kTextSureToDeleteSchedule), "", nullptr,
                    [this](tess::Ref*, PopListView::ButtonType) { sendDelete(); }, nullptr);
}

void EditScheduleView::sendDelete() {
    // Its answer, as any 100, reaches the subscription.
    sendAndWait(FRAME_CMD_SCHEDULE_DELETE, schedules::deleteRequest(m_scheduleData), [](const netlink::Reply&) {});
}

void EditScheduleView::sendAndWait(uint8_t cmd, const std::string& payload, netlink::ReplyHandler onReply) {
    const std::list<CameraScheduleData> before = AccountData::getInstance()->getCameraScheduleList();
    schedules::logRequest(cmd, ask(cmd, payload, std::move(onReply), readBackStyle(cmd, before)));
}

AskStyle EditScheduleView::readBackStyle(uint8_t cmd, const std::list<CameraScheduleData>& before) {
    // The server may have stored a change whose answer was lost: saving it
    // again would store it twice.
    AskStyle style = AskStyle::changing([this, cmd, before] { readBack(cmd, before); });
    style.seconds = schedules::kBusySeconds;
    return style;
}

void EditScheduleView::readBack(uint8_t cmd, const std::list<CameraScheduleData>& before) {
    const schedules::ScheduleChange change = cmd == FRAME_CMD_SCHEDULE_ADD    ? schedules::ScheduleChange::Add
                                             : cmd == FRAME_CMD_SCHEDULE_EDIT ? schedules::ScheduleChange::Edit
                                                                              : schedules::ScheduleChange::Delete;
    const bool asked = ask(
        FRAME_CMD_SCHEDULE_LIST, "{}",
        [this, change, before](const netlink::Reply& reply) {
            if (!reply.json["data"].isArray()) {
                readBackTellsNothing(); // no list to look in
                return;
            }
            AccountData* account = AccountData::getInstance();
            if (reply.ok() && reply.json["data"].isArray()) {
                account->setCameraScheduleData(reply.payload);
                if (schedules::holdsChange(account->getCameraScheduleList(), before, change, m_scheduleData, m_cameraId,
                                           m_scheduleName)) {
                    tess::log("EditScheduleView: the server holds the change whose answer was lost");
                    returnToList();
                    return;
                }
            }
            // Not made (or not known): the edits stay for another save, or
            // the save pressed meanwhile goes.
            tellChangeNotMade();
        },
        readBackStyle(cmd, before));
    schedules::logRequest(FRAME_CMD_SCHEDULE_LIST, asked);
}

void EditScheduleView::onServerFrameEvent(const netlink::Reply& reply) {
    HideLoading();
    const bool accepted = reply.ok();
    tess::log("EditScheduleView: reply %d %s", reply.cmd, accepted ? "accepted" : "refused");
    if (accepted) {
        returnToList();
        return;
    }
    showMessageBox(reply.message, "", nullptr);
}

// ---------------------------------------------------------------------------
// Leaving

void EditScheduleView::returnToList() {
    if (!schedules::inViewerMode()) {
        if (m_backView != nullptr) {
            shell::showAloneInNewScene(m_backView.get());
        } else {
            schedules::showModeHome();
        }
        return;
    }
    cancelCallback(nullptr);
}

void EditScheduleView::cancelCallback(tess::Ref*) {
    LoadMiddlePart(schedules::makeScheduleList(WINSIZE.width, WINSIZE.height, m_cameraId), schedules::kPartType,
                   "Schedules", true);
}

void EditScheduleView::backCallback(tess::Ref*) {
    if (!schedules::inViewerMode() || m_isEdit || m_scheduleData.camera_id == 0 || m_scheduleData.id != 0) {
        returnToList();
        return;
    }
    const strTag_Camera_Info camera = AccountData::getInstance()->getCameraInfoByID(m_scheduleData.camera_id);
    if (camera.id == 0) {
        showMessageBox(schedules::text(kTextCameraNotFound), "", nullptr);
        return;
    }
    const shell::ShellRegistry& pages = shell::registry();
    LoadMiddlePart(pages.videoPlayView ? pages.videoPlayView(WINSIZE, camera, false, 0, false) : nullptr,
                   "VideoPlayView", "Video", true);
}
