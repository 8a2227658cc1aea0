#include "app/schedules/ScheduleListView.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/schedules/EditScheduleView.h"
#include "app/schedules/ScheduleEditItem.h"
#include "app/schedules/ScheduleRules.h"
#include "app/schedules/ScheduleScreens.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/SceneSwap.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"

#include <new>

namespace {

constexpr float kRowHeight = 100;
constexpr float kSpacerHeight = 20;
constexpr int kSettingsCameraType = 1;

} // namespace

SchedulesList* SchedulesList::create(tess::Size size, unsigned int cameraId) {
    auto* list = new (std::nothrow) SchedulesList();
    if (list != nullptr && list->init(size, cameraId)) {
        list->autorelease();
        return list;
    }
    delete list;
    return nullptr;
}

bool SchedulesList::init(tess::Size size, unsigned int cameraId) {
    if (!BaseLayout::init()) {
        return false;
    }
    m_cameraId = cameraId;
    setContentSize(size);
    subscribe(FRAME_CMD_SCHEDULE_LIST, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); });
    return true;
}

void SchedulesList::setBackView(tess::Node* node) {
    if (node != nullptr) {
        m_backView = node;
    }
}

// ---------------------------------------------------------------------------
// Entry

void SchedulesList::onEnter() {
    BaseLayout::onEnter();
    loadLayer();
    schedules::logRequest(FRAME_CMD_STORAGE_SPACES,
                          askQuietly(FRAME_CMD_STORAGE_SPACES, "{}",
                                     [this](const netlink::Reply& reply) { onServerFrameEvent(reply); }));
    if (schedules::inViewerMode()) {
        return;
    }
    if (!askForSchedules()) {
        // The box goes on the running scene, which is not running yet while
        // its pages enter: it is shown at the next frame.
        scheduleOnce([](float) { showMessageBox(schedules::text(kTextCannotConnect), "", nullptr); }, 0,
                     kRefusedKey);
    }
}

bool SchedulesList::askForSchedules() {
    // The answer goes to the subscription, which hears the server's own
    // sends of the schedules too: the ask only sends and ends.
    AskStyle style = AskStyle::loading();
    style.overlay = false;    // shown a moment later (showLoading)
    style.refusalBox = false; // told by the caller
    style.onUnanswered = [this](netlink::Unanswered why) {
        if (why == netlink::Unanswered::TimedOut) {
            return; // the overlay's own time-out tells it
        }
        // Gone with the connection: the overlay goes with it, and the list
        // is asked again by this step once signed in.
        unschedule(kBusyKey);
        HideLoading();
        showMessageBox(schedules::text(kTextCannotConnect), "", nullptr);
    };
    // Every accepted sign-in asks for the account's schedules itself, and
    // the list hears that answer: asked again here they would go twice. The
    // list waits for it under its overlay, as for its own.
    style.askAgain = [this] { scheduleOnce([this](float dt) { showLoading(dt); }, kBusyDelay, kBusyKey); };
    const bool sent = ask(FRAME_CMD_SCHEDULE_LIST, "{}", [](const netlink::Reply&) {}, style);
    schedules::logRequest(FRAME_CMD_SCHEDULE_LIST, sent);
    if (sent) {
        scheduleOnce([this](float dt) { showLoading(dt); }, kBusyDelay, kBusyKey);
    }
    return sent;
}

void SchedulesList::showLoading(float) { ShowLoading(false, true, schedules::kBusySeconds); }

void SchedulesList::updateState() { loadLayer(); }

// ---------------------------------------------------------------------------
// The screen, always built from nothing

void SchedulesList::loadLayer() {
    m_rows.clear();
    removeAllChildren();
    m_topBar = nullptr;
    m_listView = nullptr;
    m_shown.clear();
    schedules::addModeBackground(this);
    const tess::Size size = getContentSize();
    widgets::PageFrame frame(schedules::text(kTextScheduleTitle), backToCallback());
    frame.right =
        widgets::barImageButton("schedule-add-icon.png", [this](tess::Ref* sender) { addScheduleCallback(sender); });
    frame.list = true;
    m_listView = addPageFrame(frame).list;
    if (m_listView == nullptr) {
        return;
    }
    // Rows narrower than the list (a wide window) stand in its middle.
    m_listView->setGravity(tess::ui::ListView::Gravity::CENTER_HORIZONTAL);

    for (const CameraScheduleData& schedule : AccountData::getInstance()->getCameraScheduleList()) {
        if (schedule.camera_id == m_cameraId) {
            m_shown.push_back(schedule);
        }
    }
    if (!m_shown.empty()) {
        // The server decides how many schedules there are: the rows are
        // built while on view, the list's items in the store's order.
        m_rows.fill(
            m_listView, m_shown.size(), [](size_t) { return kRowHeight; },
            [this](size_t index) { return makeRow(index); });
        if (tess::ui::Layout* spacer = UIUtils::createLayout(tess::Size(size.width, kSpacerHeight))) {
            m_listView->pushBackCustomItem(spacer);
        }
    } else if (UITemplateLayout* none = UITemplateLayout::create()) {
        none->loadCenterLayout(tess::Size(size.width, kRowHeight), schedules::text(kText24Hours7Days), 0);
        none->setCenterLabelSize(static_cast<int>(app_size_large));
        m_listView->pushBackCustomItem(none);
    }
    if (tess::ui::Layout* spacer = UIUtils::createLayout(tess::Size(size.width, kSpacerHeight))) {
        m_listView->pushBackCustomItem(spacer);
    }
    tess::log("SchedulesList: camera %u shows %zu schedules", m_cameraId, m_shown.size());
}

tess::ui::Widget* SchedulesList::makeRow(size_t index) {
    if (index >= m_shown.size()) {
        return nullptr;
    }
    const CameraScheduleData& schedule = m_shown[index];
    const float width = getContentSize().width;
    const float rowWidth = WINSIZE.width > WINSIZE.height ? width / 2 : width;
    ScheduleEditItem* row =
        ScheduleEditItem::create(tess::Size(rowWidth, kRowHeight), schedules::localiseDayTokens(schedule.name), "");
    if (row == nullptr) {
        return nullptr;
    }
    row->setTag(schedule.id);
    row->setTouchEnabled(true);
    row->addClickEventListener([this](tess::Ref* sender) { activeCallback(sender); });
    return row;
}

// ---------------------------------------------------------------------------
// Replies

void SchedulesList::onServerFrameEvent(const netlink::Reply& reply) {
    if (reply.cmd == FRAME_CMD_SCHEDULE_LIST) {
        // A reply before the overlay's delay ran out takes the waiting
        // overlay away too: shown after it, nothing would hide it.
        unschedule(kBusyKey);
        HideLoading();
        if (reply.json.isObject() && reply.json.isMember("data") && reply.ok()) {
            AccountData::getInstance()->setCameraScheduleData(reply.payload);
            loadLayer();
        }
        return;
    }
    if (reply.cmd == FRAME_CMD_STORAGE_SPACES && reply.ok()) {
        AccountData::getInstance()->setStorageSpaceData(reply.payload);
    }
}

// ---------------------------------------------------------------------------
// The editor and the way back

void SchedulesList::addScheduleCallback(tess::Ref*) { openEditor(schedules::newSchedule(), false); }

void SchedulesList::activeCallback(tess::Ref* row) {
    auto* node = dynamic_cast<tess::Node*>(row);
    if (node == nullptr) {
        return;
    }
    const CameraScheduleData schedule = AccountData::getInstance()->getCameraScheduleData(node->getTag());
    if (schedule.id == -1) {
        return; // gone from the store since the list was built
    }
    openEditor(schedule, true);
}

void SchedulesList::openEditor(const CameraScheduleData& schedule, bool edit) {
    CameraScheduleData record = schedule;
    EditScheduleView* editor = EditScheduleView::create(WINSIZE, record, edit, m_cameraId);
    if (editor == nullptr) {
        return;
    }
    if (schedules::inViewerMode()) {
        LoadMiddlePart(editor, schedules::kPartType, "Schedules", true);
        return;
    }
    editor->setBackView(this);
    shell::showAloneInNewScene(editor);
}

void SchedulesList::backCallback(tess::Ref*) {
    if (!schedules::inViewerMode()) {
        if (m_backView != nullptr) {
            shell::showAloneInNewScene(m_backView.get());
        } else {
            schedules::showModeHome();
        }
        return;
    }
    const strTag_Camera_Info camera = AccountData::getInstance()->getCameraInfoByID(m_cameraId);
    if (camera.id == 0) {
        tess::log("SchedulesList: camera %u is no longer in the account", m_cameraId);
        GotoMainView();
        return;
    }
    const shell::ShellRegistry& pages = shell::registry();
    if (camera.type == kSettingsCameraType) {
        LoadMiddlePart(pages.cameraSettingPage ? pages.cameraSettingPage(WINSIZE, camera, false, 0) : nullptr,
                       "CameraSettingView", "Camera Setting", true);
        return;
    }
    LoadMiddlePart(pages.updateCameraInfoPage ? pages.updateCameraInfoPage(WINSIZE, camera.id, 0) : nullptr,
                   "UpdateCameraInfo", "Camera Setting", true);
}

tess::Node* schedules::makeScheduleList(float width, float height, unsigned int cameraId) {
    return SchedulesList::create(tess::Size(width, height), cameraId);
}
