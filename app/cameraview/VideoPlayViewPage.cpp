// The camera view's page: init and the node tree it builds (the video area
// with its zoom layer, the touch layer, the timeline, the two pairs of bars
// with every control, the call-mode controls, the connection label and the
// video background). The positions are those before the first orientation
// layout, which moves the controls into the portrait bars.
#include "app/cameraview/VideoPlayView.h"

#include "app/account/AccountData.h"
#include "app/cameraview/CameraViewRules.h"
#include "app/cameraview/TouchLayout.h"
#include "app/common/Globals.h"
#include "app/common/SGTime.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/recordings/NetCameraEventsV3.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/SelectItem.h"
#include "app/widgets/SliderLayout.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerAcceleration.h"
#include "engine/base/Scheduler.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

namespace {

constexpr float kVideoAspect = 1.7777777777777777f; // 16:9
constexpr int kVideoAreaZOrder = 40;
constexpr int kTouchLayerZOrder = 10;
constexpr int kBarZOrder = 50;
constexpr int kConnectTextZOrder = 100;
constexpr int kBackgroundZOrder = -1;
constexpr int kBackgroundTag = 100;
constexpr uint8_t kLandscapeBarOpacity = 100;
constexpr uint8_t kPortraitBarOpacity = 120;
constexpr uint8_t kBackgroundOpacity = 200;
constexpr float kNoSdCardScale = 0.7f;
constexpr int kSdLoadingSeconds = 120;
const char* const kAskOldestFile = "{\"command\":10}";

// The bar height, side margin and control scale of the platform.
struct PageMetrics {
    float bar = 80;
    float margin = 70;
    float scale = 1.0f;
};

PageMetrics pageMetrics() {
    PageMetrics metrics;
    if (PLATFORM_TYPE == "ipad") {
        metrics.bar = 40;
        metrics.margin = 40;
        metrics.scale = 0.7f;
    }
    return metrics;
}

tess::ui::Layout* makeBar(tess::Size size, uint8_t opacity) {
    auto* bar = tess::ui::Layout::create();
    bar->setContentSize(size);
    bar->setBackGroundColorType(tess::ui::Layout::BackGroundColorType::SOLID);
    bar->setBackGroundColor(tess::Color3B::BLACK);
    bar->setBackGroundColorOpacity(opacity);
    bar->setTouchEnabled(true);
    return bar;
}

} // namespace

bool VideoPlayView::init(tess::Size size, strTag_Camera_Info cameraInfo, bool history, long long startTime,
                         bool callMode) {
    if (!BaseLayout::init()) {
        return false;
    }
    startTime = cameraview::startTimeInMs(startTime);
    lastSeqNum = 0;
    m_isPlayHistory = history;
    m_playTime = startTime;
    m_cameraInfo = cameraInfo;
    m_isCallMode = callMode;

    // Laid out sideways: the window's long side is the page's width.
    setContentSize(tess::Size(size.height, size.width));
    setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    setPosition(tess::Vec2(size.width / 2, size.height / 2));

    readCameraOptions();
    buildVideoArea();

    m_newDirection = 4;
    m_curDirection = 4;
    m_isLandscape = false;
    setRotation(90);

    auto* listener = tess::EventListenerAcceleration::create(
        [this](tess::Acceleration* acceleration, tess::Event* event) { onAcceleration(acceleration, event); });
    tess::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    m_sgTime = SGTime::create();

    buildTouchLayer();
    buildTimeline();
    buildTitleBars();
    buildControlBars();
    buildCallMode();
    buildConnectText();

    if (m_isPlayHistory) {
        m_curRecordIndex = 0;
        if (m_sliderLayout != nullptr) {
            m_sliderLayout->setPercent(0);
        }
        m_isRealTime = true;
        setIsRealTime(false);
    } else {
        setIsRealTime(true);
    }
    showOrientationLayout();
    scheduleUpdate();
    if (tess::Scheduler* scheduler = getScheduler()) {
        scheduler->setUpdateIdleWhen(this, [this] { return waitsIdleForPicture(); });
    }
    AccountData::getInstance()->setPopMessage(false);
    m_netCameraEvents = NetCameraEventsV3::getInstance();
    m_layoutScale = 1.0f;
    return true;
}

void VideoPlayView::readCameraOptions() {
    const cameraview::CameraOptions options = cameraview::cameraOptions(m_cameraInfo.type, m_cameraInfo.parameters);
    m_isCanPanTilt = options.canPanTilt;
    m_isFullDuplexTalk = options.fullDuplexTalk;
    m_isPanTiltModel = options.panTiltModel;
    m_firmware = options.firmware;
    if (options.savesLocally) {
        // The reply says whether the camera has a card and when its oldest
        // file starts; with the link down there is no reply to wait for.
        // Only the card's answer (or a refusal) takes the overlay down
        // (onDeviceCommandReply).
        AskStyle style;
        style.noPopView = true;
        style.seconds = kSdLoadingSeconds;
        style.refusalBox = false;
        style.hideOnAnswer = false;
        (void)ask(cameraview::cameraRequest(FRAME_CMD_CAMERA_COMMAND, kAskOldestFile, m_cameraInfo.addrId),
                  [this](const netlink::Reply& reply) { onDeviceCommandReply(reply.json); }, style);
    }
}

void VideoPlayView::buildVideoArea() {
    const tess::Size page = getContentSize();
    m_videoLayout = tess::ui::Layout::create();
    m_videoLayout->setContentSize(tess::Size(page.width, page.width / kVideoAspect));
    m_videoLayout->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    m_videoLayout->setPosition(tess::Vec2(page.width / 2, page.height / 2));
    m_videoLayout->setClippingEnabled(true);
    addChild(m_videoLayout, kVideoAreaZOrder);

    const tess::Size area = m_videoLayout->getContentSize();
    m_videoLayer = tess::ui::Layout::create();
    m_videoLayer->setContentSize(area);
    m_videoLayer->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    m_videoLayer->setPosition(tess::Vec2(area.width / 2, area.height / 2));
    m_videoLayout->addChild(m_videoLayer);
}

void VideoPlayView::buildTouchLayer() {
    m_touchLayout = TouchLayout::create();
    if (m_touchLayout == nullptr) {
        return;
    }
    m_touchLayout->setContentSize(getContentSize());
    m_touchLayout->setPosition(tess::Vec2(0, 0));
    m_touchLayout->setVideoPlayView(this);
    addChild(m_touchLayout, kTouchLayerZOrder);
}

void VideoPlayView::buildTitleBars() {
    const PageMetrics metrics = pageMetrics();
    const tess::Size page = getContentSize();
    const float s = metrics.scale;

    m_landTopBarLayout = makeBar(tess::Size(page.width, metrics.bar), kLandscapeBarOpacity);
    m_landTopBarLayout->setPosition(tess::Vec2(0, page.height - metrics.bar));
    addChild(m_landTopBarLayout, kBarZOrder);

    m_topBarLayout = makeBar(tess::Size(page.height, metrics.margin + STATUS_BAR_HEIGHT), kPortraitBarOpacity);
    m_topBarLayout->setPosition(tess::Vec2(metrics.margin + STATUS_BAR_HEIGHT, 0));
    m_topBarLayout->setRotation(-90);
    m_topBarLayout->setVisible(false);
    addChild(m_topBarLayout, kBarZOrder);

    const tess::Size bar = m_landTopBarLayout->getContentSize();
    const float midY = bar.height / 2;

    m_saveVideoButton = tess::ui::Button::create("record_start_bt.png");
    m_saveVideoButton->setScale(s);
    m_saveVideoButton->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    m_saveVideoButton->setPosition(tess::Vec2(0.2f * bar.width, midY));
    m_saveVideoButton->addClickEventListener([this](tess::Ref* sender) { saveVideoButtonCallback(sender); });
    m_landTopBarLayout->addChild(m_saveVideoButton.get(), kBarZOrder);

    m_backButton = tess::ui::Button::create("pub_back.png");
    m_backButton->setScale(s);
    m_backButton->setAnchorPoint(tess::Vec2(0, 0.5f));
    m_backButton->setPosition(tess::Vec2(UI_MARGIN + 12, midY));
    m_backButton->addClickEventListener([this](tess::Ref* sender) { backCallback(sender); });
    m_landTopBarLayout->addChild(m_backButton.get());

    m_curTimeText = tess::ui::Text::create("...", FONT_Regular, app_size_small);
    m_curTimeText->setScale(s);
    m_curTimeText->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    m_curTimeText->setPosition(tess::Vec2(bar.width / 2, midY));
    m_landTopBarLayout->addChild(m_curTimeText.get());

    // Placed by the orientation layouts, shown once the camera reports no card.
    m_noSdCardText =
        tess::ui::Text::create(Language::GetShowStringByKey(kTextNoSDCardFound), FONT_Regular, app_size_small);
    m_noSdCardText->setScale(kNoSdCardScale);
    m_noSdCardText->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    m_noSdCardText->setPosition(tess::Vec2(bar.width / 2, midY));
    m_noSdCardText->setVisible(false);

    m_settingButton = tess::ui::Button::create("video-setting-icon.png");
    m_settingButton->setScale(s);
    m_settingButton->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    const float settingWidth = m_settingButton->getContentSize().width;
    m_settingButton->setPosition(tess::Vec2(bar.width - UI_MARGIN + 5 - settingWidth / 2, midY));
    m_settingButton->addClickEventListener([this](tess::Ref* sender) { settingButtonCallback(sender); });
    m_landTopBarLayout->addChild(m_settingButton.get());

    m_eventButton = tess::ui::Button::create("video-event-alarms-icon.png");
    m_eventButton->setScale(s);
    m_eventButton->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    m_eventButton->setPosition(tess::Vec2(m_settingButton->getPositionX() - settingWidth / 2 -
                                              m_eventButton->getContentSize().width / 2,
                                          midY));
    m_eventButton->addClickEventListener([this](tess::Ref* sender) { eventButtonCallback(sender); });
    m_landTopBarLayout->addChild(m_eventButton.get());

    if (m_cameraInfo.type == 1) {
        m_videoOnOffItem = SelectItem::createNoText(tess::Size(110, 64), "setting-switch-off-icon1.png",
                                                         "setting-switch-on-icon1.png");
        m_videoOnOffItem->setScale(s);
        m_videoOnOffItem->setHideBg(true);
        m_videoOnOffItem->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        m_videoOnOffItem->setPosition(tess::Vec2(UI_MARGIN + 5 + m_backButton->getContentSize().width +
                                                     m_videoOnOffItem->getContentSize().width / 2,
                                                 midY));
        m_videoOnOffItem->addButtonCallback([this](tess::Ref* sender) { videoOnOffButtonCallback(sender); });
        m_landTopBarLayout->addChild(m_videoOnOffItem.get());
    }
}

void VideoPlayView::buildControlBars() {
    const PageMetrics metrics = pageMetrics();
    const tess::Size page = getContentSize();
    const float s = metrics.scale;

    m_landBottomBarLayout = makeBar(tess::Size(page.width, metrics.bar), kLandscapeBarOpacity);
    m_landBottomBarLayout->setPosition(tess::Vec2(0, 0));
    m_landBottomBarLayout->setCascadeColorEnabled(false);
    addChild(m_landBottomBarLayout, kBarZOrder);

    m_bottomBarLayout = makeBar(tess::Size(page.height, metrics.margin), kPortraitBarOpacity);
    m_bottomBarLayout->setAnchorPoint(tess::Vec2(0, 0));
    m_bottomBarLayout->setPosition(tess::Vec2(page.width, 0));
    m_bottomBarLayout->setRotation(-90);
    m_bottomBarLayout->setVisible(false);
    m_bottomBarLayout->setCascadeColorEnabled(false);
    addChild(m_bottomBarLayout, kBarZOrder);

    const tess::Size bar = m_landBottomBarLayout->getContentSize();
    const float midY = bar.height / 2;

    m_sliderLayout = SliderLayout::create(tess::Size(page.width, 8), "video-slider-track-icon.png",
                                               "pub_bu_white.png", s);
    if (m_sliderLayout != nullptr) {
        m_sliderLayout->setAnchorPoint(tess::Vec2(0, 0));
        m_sliderLayout->setPosition(tess::Vec2(0, bar.height + 19 * s));
        m_sliderLayout->addSliderCallback([this](tess::Ref* sender) { actionCallback(sender); });
        m_sliderLayout->addSliderValueChangeCallback([this](tess::Ref* sender) { actionChangeCallback(sender); });
        m_sliderLayout->setPercent(100);
        if (m_sgTime != nullptr) {
            m_sliderLayout->setStartTimeText(m_sgTime->getAllTimeString4());
            m_sliderLayout->setEndTimeText(m_sgTime->getAllTimeString4());
        }
        m_landBottomBarLayout->addChild(m_sliderLayout.get());
    }

    auto addItem = [&](SelectItem* item, float x, const std::function<void(tess::Ref*)>& callback) {
        item->setScale(s);
        item->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        item->setPosition(tess::Vec2(x, midY));
        item->addButtonCallback(callback);
        m_landBottomBarLayout->addChild(item);
        return item;
    };

    m_soundItem = SelectItem::createNoText(tess::Size(64, 64), "video-sound-icon.png", "video-sound-red-icon.png");
    addItem(m_soundItem.get(), UI_MARGIN + m_soundItem->getContentSize().width / 2,
            [this](tess::Ref* sender) { soundButtonCallback(sender); });
    // The page starts muted: toggled once, the red image shows.
    soundButtonCallback(m_soundItem.get());

    const tess::Size stepSize(80, 64);
    m_left1Item = SelectItem::createNoText(stepSize, "video-next-left-icon.png", "video-next-left-icon.png");
    m_left1Item->setHideBg(true);
    addItem(m_left1Item.get(), 0.2f * bar.width, [this](tess::Ref* sender) { left1Callback(sender); });

    m_left2Item = SelectItem::createNoText(stepSize, "video-speed-left-icon.png", "video-speed-left-icon.png");
    m_left2Item->setHideBg(true);
    addItem(m_left2Item.get(), 0.35f * bar.width, [this](tess::Ref* sender) { left2Callback(sender); });

    m_speedItem = SelectItem::createNoText(stepSize, "video-speedx2-icon.png", "video-nomal-play-icon.png");
    m_speedItem->setHideBg(true);
    addItem(m_speedItem.get(), 0.5f * bar.width, [this](tess::Ref* sender) { speedPlay(sender); });
    m_speedItem->setDisable();

    m_right2Item =
        SelectItem::createNoText(stepSize, "video-speed-right-icon.png", "video-speed-right-icon.png");
    m_right2Item->setHideBg(true);
    addItem(m_right2Item.get(), 0.65f * bar.width, [this](tess::Ref* sender) { right2Callback(sender); });
    m_right2Item->setDisable();

    m_right1Item = SelectItem::createNoText(stepSize, "video-next-right-icon.png", "video-next-right-icon.png");
    m_right1Item->setHideBg(true);
    addItem(m_right1Item.get(), 0.8f * bar.width, [this](tess::Ref* sender) { right1Callback(sender); });
    m_right1Item->setDisable();

    m_microphoneLayout = tess::ui::Layout::create();
    m_microphoneLayout->setContentSize(stepSize);
    m_microphoneLayout->setTouchEnabled(true);
    m_microphoneLayout->setScale(s);
    m_microphoneLayout->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    m_microphoneLayout->setPosition(tess::Vec2(bar.width - stepSize.width / 2 - UI_MARGIN + 5, midY));
    m_microphoneLayout->addClickEventListener([this](tess::Ref* sender) { microphoneButtonCallback(sender); });
    m_microphoneImage = tess::ui::ImageView::create("video-mic-icon.png");
    m_microphoneImage->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    m_microphoneImage->setPosition(tess::Vec2(stepSize.width / 2, stepSize.height / 2));
    m_microphoneLayout->addChild(m_microphoneImage);
    if (m_cameraInfo.type != 1) {
        m_microphoneLayout->setTouchEnabled(false);
        m_microphoneImage->setColor(tess::Color3B::GRAY);
    }
    m_landBottomBarLayout->addChild(m_microphoneLayout.get());
}

void VideoPlayView::buildCallMode() {
    if (!m_isCallMode) {
        return;
    }
    const tess::Size page = getContentSize();
    m_landTopBarLayout->setVisible(false);
    m_topBarLayout->setVisible(false);
    m_landBottomBarLayout->setVisible(false);
    m_bottomBarLayout->setVisible(false);

    m_hangupButton = tess::ui::Button::create("hangup.png");
    m_hangupButton->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    m_hangupButton->setPosition(tess::Vec2(page.width / 2, 100));
    m_hangupButton->setScale(0.3f);
    m_hangupButton->addClickEventListener([this](tess::Ref* sender) { backCallback(sender); });
    addChild(m_hangupButton, 0);

    m_microphoneLayout->removeFromParentAndCleanup(false);
    m_microphoneLayout->setPosition(tess::Vec2(page.width - 100, 100));
    m_microphoneImage->setScale(2.0f);
    addChild(m_microphoneLayout.get(), 0);
}

void VideoPlayView::buildConnectText() {
    const tess::Size area = m_videoLayout->getContentSize();
    m_connectText = tess::ui::Text::create("", FONT_Regular, app_size_large);
    // Dark-edged: the text stands over the white play icon.
    m_connectText->enableOutline(tess::Color4B::BLACK, VideoPlayer::kTextOutline);
    m_connectText->setPosition(tess::Vec2(area.width / 2, area.height / 2));
    m_videoLayout->addChild(m_connectText, kConnectTextZOrder);

    auto* background = tess::ui::ImageView::create(VideoPlayer::kPlaceholderImage);
    background->setOpacity(kBackgroundOpacity);
    background->setScale(2);
    background->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    const tess::Size layer = m_videoLayer->getContentSize();
    background->setPosition(tess::Vec2(layer.width / 2, layer.height / 2));
    background->setTag(kBackgroundTag);
    m_videoLayer->addChild(background, kBackgroundZOrder);
}
