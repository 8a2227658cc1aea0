#include "app/recordings/DayListFrame.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr const char* kExpiredRow = "0";
constexpr const char* kArrowImage = "video-setting-arrow-icon.png";
constexpr unsigned char kDayBarOpacity = 100;
constexpr float kLastButtonWidth = 100;
constexpr float kNextButtonWidth = 120;
} // namespace

DayListFrame::~DayListFrame() = default;

bool DayListFrame::initFrame(tess::Size size, int titleTag) {
    setContentSize(size);
    const float width = size.width;
    const float height = size.height;

    addPageFrame(widgets::PageFrame(Language::GetShowStringByKey(titleTag), backToCallback()));
    const float barHeight = m_topBar != nullptr ? m_topBar->getContentSize().height : 0;

    m_pDayLayout = tess::ui::Layout::create();
    if (m_pDayLayout != nullptr) {
        m_pDayLayout->setContentSize(tess::Size(width, kDayBarHeight));
        m_pDayLayout->setPosition(tess::Vec2(0, height - kDayBarHeight - barHeight - STATUS_BAR_HEIGHT));
        m_pDayLayout->setBackGroundColorType(tess::ui::Layout::BackGroundColorType::SOLID);
        m_pDayLayout->setBackGroundColor(AppButtonColor);
        m_pDayLayout->setBackGroundColorOpacity(kDayBarOpacity);
        addChild(m_pDayLayout);
    }

    m_pCurDay.reset(SGTime::create());
    if (m_pCurDay != nullptr) {
        m_pCurDay->setHour(0);
        m_pCurDay->setMinute(0);
        m_pCurDay->setSec(0);
    }

    if (m_pDayLayout != nullptr) {
        m_pDayText = tess::ui::Text::create("", FONT_Regular, app_size_large);
        if (m_pDayText != nullptr) {
            m_pDayText->setTextColor(AppLineColor4B);
            m_pDayText->setPosition(tess::Vec2(width / 2, kDayBarHeight / 2));
            m_pDayLayout->addChild(m_pDayText);
        }
        setDayText();

        m_pLastDayButton = tess::ui::Button::create();
        if (m_pLastDayButton != nullptr) {
            m_pLastDayButton->setScale9Enabled(true);
            m_pLastDayButton->setContentSize(tess::Size(kLastButtonWidth, kDayBarHeight));
            m_pLastDayButton->setPosition(tess::Vec2(kLastButtonWidth / 2, kDayBarHeight / 2));
            if (tess::ui::ImageView* arrow = tess::ui::ImageView::create(kArrowImage)) {
                arrow->setRotation(180);
                arrow->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
                arrow->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN) + arrow->getContentSize().width / 2,
                                              kDayBarHeight / 2));
                m_pLastDayButton->addChild(arrow);
            }
            m_pLastDayButton->addClickEventListener([this](tess::Ref* sender) { lastDayEvents(sender); });
            m_pDayLayout->addChild(m_pLastDayButton);
        }

        m_pNextDayButton = tess::ui::Button::create();
        if (m_pNextDayButton != nullptr) {
            m_pNextDayButton->setScale9Enabled(true);
            m_pNextDayButton->setContentSize(tess::Size(kNextButtonWidth, kDayBarHeight));
            m_pNextDayButton->setPosition(tess::Vec2(width - kNextButtonWidth / 2, kDayBarHeight / 2));
            if (tess::ui::ImageView* arrow = tess::ui::ImageView::create(kArrowImage)) {
                arrow->setAnchorPoint(tess::Vec2(1, 0.5f));
                arrow->setPosition(tess::Vec2(kNextButtonWidth - static_cast<float>(UI_MARGIN), kDayBarHeight / 2));
                m_pNextDayButton->addChild(arrow);
            }
            m_pNextDayButton->addClickEventListener([this](tess::Ref* sender) { nextDayEvents(sender); });
            m_pDayLayout->addChild(m_pNextDayButton);
            m_pNextDayButton->setVisible(false);
        }
    }

    m_pListView = tess::ui::ListView::create();
    if (m_pListView != nullptr) {
        m_pListView->setContentSize(tess::Size(width, height - kDayBarHeight - barHeight - STATUS_BAR_HEIGHT));
        m_pListView->setDirection(tess::ui::ScrollView::Direction::VERTICAL);
        m_pListView->setPosition(tess::Vec2(0, 0));
        m_pListView->addEventListener([this](tess::Ref* sender, tess::ui::ScrollView::EventType type) {
            selectedItemEventScrollView(sender, type);
        });
        addChild(m_pListView);
        startRows();
    }
    return true;
}

void DayListFrame::startRows() {
    m_rowRecords.clear();
    m_rows.fill(m_pListView, 0, nullptr, [this](size_t row) -> tess::ui::Widget* {
        return row < m_rowRecords.size() ? dynamic_cast<tess::ui::Widget*>(createRow(m_rowRecords[row])) : nullptr;
    });
}

void DayListFrame::setDayText() {
    if (m_pDayText != nullptr && m_pCurDay != nullptr) {
        m_pDayText->setString(m_pCurDay->getEnglishMonthString() + "  " + m_pCurDay->getDayString());
    }
}

std::string DayListFrame::shownDayText() const {
    return m_pCurDay != nullptr ? m_pCurDay->getString() : std::string();
}

void DayListFrame::onEnter() {
    BaseLayout::onEnter();
    queryShownDay();
}

void DayListFrame::onExit() {
    BaseLayout::onExit();
}

void DayListFrame::startNewDay() {
    setDayText();
    updateLayout();
    clearRecords();
    m_itemIndex = 0;
    if (m_isBatching) {
        unschedule(TESS_SCHEDULE_SELECTOR(DayListFrame::updateItem));
        m_isBatching = false;
    }
    if (m_pListView != nullptr) {
        m_pListView->refreshView();
    }
}

void DayListFrame::lastDayEvents(tess::Ref* /*sender*/) {
    if (m_pCurDay == nullptr) {
        return;
    }
    m_pCurDay->movedbackDay(1, true);
    // A fresh list first, so a reply for the new day fills it.
    startNewDay();
    queryShownDay();
    if (m_pNextDayButton != nullptr) {
        m_pNextDayButton->setVisible(true);
    }
}

void DayListFrame::nextDayEvents(tess::Ref* /*sender*/) {
    std::unique_ptr<SGTime> today(SGTime::create());
    if (m_pCurDay == nullptr || today == nullptr || compareTime(m_pCurDay.get(), today.get()) != 1) {
        return;
    }
    m_pCurDay->moveForwarDay(1, true);
    startNewDay();
    queryShownDay();
    if (m_pNextDayButton != nullptr && compareTime(m_pCurDay.get(), today.get()) != 1) {
        m_pNextDayButton->setVisible(false);
    }
}

void DayListFrame::selectedItemEventScrollView(tess::Ref* /*sender*/, tess::ui::ScrollView::EventType type) {
    if (m_isLoading) {
        return;
    }
    if (type == tess::ui::ScrollView::EventType::REACHED_BOTTOM) {
        tess::log("SCROLL_TO_BOTTOM");
        queryNextPage();
    } else if (type == tess::ui::ScrollView::EventType::REACHED_TOP) {
        tess::log("SCROLL_TO_TOP");
    }
}

bool DayListFrame::query(const netlink::Request& request) {
    AskStyle style = AskStyle::loading();
    style.overlay = false; // the one overlay of startLoading, which any accepted reply takes down
    // A list gone with the connection is asked again once signed in by this
    // step, a request with its own 22 s, while its day is still the one shown.
    style.askAgain = [this, request, day = shownDayText()] {
        if (day != shownDayText()) {
            return;
        }
        (void)query(request);
    };
    if (!ask(request, [](const netlink::Reply&) {}, style)) {
        return false;
    }
    startLoading();
    return true;
}

void DayListFrame::startLoading() {
    // One overlay at a time: a quick second query replaces the first's.
    HideLoading();
    ShowLoading(true, true, kOverlaySeconds);
    m_isLoading = true;
    // Each query has its own 22 s: an earlier query's end still pending
    // would otherwise keep its time (a timer scheduled again only takes the
    // new interval) and refuse this one's answer.
    unschedule(TESS_SCHEDULE_SELECTOR(DayListFrame::removeLoading));
    scheduleOnce(TESS_SCHEDULE_SELECTOR(DayListFrame::removeLoading), kLoadingSeconds);
}

void DayListFrame::removeLoading(float /*dt*/) {
    m_isLoading = false;
}

bool DayListFrame::acceptReply() {
    HideLoading();
    if (!m_isLoading) {
        return false;
    }
    m_isLoading = false;
    return true;
}

void DayListFrame::buildRows(size_t count) {
    const size_t total = recordCount();
    size_t built = 0;
    size_t rows = 0;
    for (size_t index = static_cast<size_t>(m_itemIndex); index < total && built < count; ++index, ++built) {
        if (hasRow(index)) {
            m_rowRecords.push_back(index);
            ++rows;
        }
    }
    m_itemIndex += static_cast<int>(built);
    // The batch's rows join the list; those on view are made now.
    m_rows.append(rows, [this](size_t) { return rowHeight(); });
    if (m_pListView != nullptr) {
        m_pListView->refreshView();
    }
    tess::log("DayListFrame: %d rows built", m_itemIndex);
}

void DayListFrame::buildPendingRows() {
    const size_t pending = recordCount() - static_cast<size_t>(m_itemIndex);
    if (pending <= static_cast<size_t>(kFirstBatch)) {
        buildRows(pending);
        return;
    }
    buildRows(kFirstBatch);
    if (!m_isBatching) {
        m_isBatching = true;
        schedule(TESS_SCHEDULE_SELECTOR(DayListFrame::updateItem));
    }
}

void DayListFrame::updateItem(float /*dt*/) {
    if (static_cast<size_t>(m_itemIndex) >= recordCount()) {
        unschedule(TESS_SCHEDULE_SELECTOR(DayListFrame::updateItem));
        m_isBatching = false;
        return;
    }
    buildRows(kFrameBatch);
}

void DayListFrame::updateLayout() {
    if (m_pListView != nullptr) {
        m_rows.clear();
        m_pListView->removeAllChildren();
        startRows();
    }
}

void DayListFrame::videoplayCallback(tess::Ref* sender) {
    auto* row = dynamic_cast<tess::Node*>(sender);
    if (row == nullptr) {
        return;
    }
    const strTag_Camera_Info camera =
        AccountData::getInstance()->getCameraInfoByID(static_cast<uint32_t>(row->getTag()));
    if (camera.id == 0) {
        showMessageBox(Language::GetShowStringByKey(kTextCameraNotFound), "", nullptr);
        return;
    }
    if (row->getName() == kExpiredRow) {
        showOKCancelBox(
            Language::GetShowStringByKey(kTextVideoExpiredAddStorage), "", nullptr,
            [](tess::Ref*, PopListView::ButtonType) {
                const auto& plans = shell::registry().cloudStoragePage;
                tess::Node* page = plans ? plans(WINSIZE, nullptr) : nullptr;
                if (page != nullptr) {
                    LoadMiddlePart(page, "CloudStorage", "Cloud Storage", true);
                } else {
                    tess::log("DayListFrame: the storage plans page is not available");
                }
            },
            [](tess::Ref*, PopListView::ButtonType) {});
        return;
    }
    const long long moment = std::strtoll(row->getName().c_str(), nullptr, 10);
    const auto& makeView = shell::registry().videoPlayView;
    tess::Node* view = makeView ? makeView(WINSIZE, camera, true, playStartMs(moment), false) : nullptr;
    if (view != nullptr) {
        LoadMiddlePart(view, "VideoPlayView", "Video", true);
    }
}

void DayListFrame::backToCamera(unsigned int cameraId) {
    const strTag_Camera_Info camera = AccountData::getInstance()->getCameraInfoByID(cameraId);
    const auto& makeView = shell::registry().videoPlayView;
    tess::Node* view = camera.id != 0 && makeView ? makeView(WINSIZE, camera, false, 0, false) : nullptr;
    if (view != nullptr) {
        LoadMiddlePart(view, "VideoPlayView", "Video", true);
        return;
    }
    GotoMainView();
}
