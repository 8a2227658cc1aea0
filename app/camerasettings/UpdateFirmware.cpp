/*
 * Shows a waiting page with a turning picture and a keep-powered warning while a camera takes a
 * firmware update, then leaves it according to the camera's answer. createLayout builds the page
 * through init, which stores the camera, lays out the content and subscribes to camera-command
 * replies. From then on onServerFrameEvent drives it: a successful upgrade answer leads to the
 * main view, a failed one to a message that opens the camera's settings. The page only listens; it
 * does not send the upgrade command itself.
 */
#include "app/camerasettings/UpdateFirmware.h"

#include "app/account/AccountData.h"
#include "app/camerasettings/CameraSettingCommands.h"
#include "app/camerasettings/CameraSettingFrame.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/2d/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"

#include <new>

namespace {

constexpr float kGapShare = 0.15f;
constexpr float kTurnSeconds = 1.0f;
constexpr int kSpinnerTag = 10;
constexpr float kWarningHeight = 100;

std::string text(int tag) { return Language::GetShowStringByKey(tag); }

} // namespace

// Returns null when allocation or init fails. A page that failed init is deleted here, before
// autorelease has been called on it; a good one is handed over autoreleased, so the caller has to
// attach or retain it.
UpdateFirmware* UpdateFirmware::createLayout(tess::Size size, strTag_Camera_Info camera) {
    auto* page = new (std::nothrow) UpdateFirmware();
    if (page != nullptr && page->init(size, std::move(camera))) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

bool UpdateFirmware::init(tess::Size size, strTag_Camera_Info camera) {
    if (!BaseLayout::init()) {
        return false;
    }
    // The camera is stored before subscribing because the reply handler compares each sender with
    // its addrId. Likewise the size is set before loadLayout, which reads it back.
    m_cameraInfo = std::move(camera);
    setContentSize(size);
    loadLayout();
    subscribe(FRAME_CMD_CAMERA_COMMAND, FRAME_CMD_RES,
              [this](const netlink::Reply& reply) { onServerFrameEvent(reply); });
    return true;
}

void UpdateFirmware::loadLayout() {
    const tess::Size size = getContentSize();
    camerasettings::addModeBackground(this);
    addPageFrame(widgets::PageFrame(text(kTextUpdateFirmwareTitle), backToCallback()));
    if (m_topBar != nullptr) {
        m_topBar->setTitle(text(kTextUpdateFirmwareTitle));
    }
    tess::ui::Layout* container = createProgressContent(size, size.width);
    if (container == nullptr) {
        return;
    }
    // Lines the container's top edge up with the page's, with y counted from the bottom: a
    // 400-high container on a 1000-high page goes to y 600.
    container->setPosition(tess::Vec2(0, size.height - container->getContentSize().height));
    addChild(container);
}

tess::ui::Layout* UpdateFirmware::createProgressContent(tess::Size page, float warningWidth) {
    // Starts with no height; loadLayout uses the height found after checkLayoutContextSize has run
    // on the filled container, so that call must come after the last child is added.
    tess::ui::Layout* container = UIUtils::createLayout(tess::Size(page.width, 0));
    if (container == nullptr) {
        return nullptr;
    }
    // On a page 1000 high this gap is 150. A second one of the same height follows the picture.
    if (tess::ui::Layout* gap = UIUtils::createLayout(tess::Size(page.width, kGapShare * page.height))) {
        container->addChild(gap);
    }
    if (tess::ui::ImageView* picture = tess::ui::ImageView::create("camera_loading.png")) {
        picture->setAnchorPoint(tess::Vec2(0.5f, 0));
        picture->setPosition(tess::Vec2(page.width / 2, 0));
        if (tess::ui::ImageView* spinner = tess::ui::ImageView::create("camera_loading_imperfect.png")) {
            const tess::Size pictureSize = picture->getContentSize();
            // The centred anchor makes the spinner turn about its own middle, which the next line
            // places on the middle of the picture.
            spinner->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
            spinner->setPosition(tess::Vec2(pictureSize.width / 2, pictureSize.height / 2));
            // Each round is a full 360 degrees, so the repeat starts from the angle it ended on
            // and the motion shows no jump.
            spinner->runAction(
                tess::RepeatForever::create(tess::Sequence::create(tess::RotateBy::create(kTurnSeconds, 360), nullptr)));
            picture->addChild(spinner, kSpinnerTag, kSpinnerTag);
        }
        container->addChild(picture);
    }
    if (tess::ui::Layout* gap = UIUtils::createLayout(tess::Size(page.width, kGapShare * page.height))) {
        container->addChild(gap);
    }
    if (UITemplateLayout* warning = UITemplateLayout::create()) {
        warning->loadCenterLayout(tess::Size(warningWidth, kWarningHeight), text(kTextKeepCameraPowered), 0);
        warning->setCenterLabelSize(static_cast<int>(app_size_small + 2));
        container->addChild(warning);
    }
    UIUtils::checkLayoutContextSize(container);
    return container;
}

// Leaves the page without issuing any command to the camera here.
void UpdateFirmware::backCallback(tess::Ref*) { GotoMainView(); }

void UpdateFirmware::onServerFrameEvent(const netlink::Reply& reply) {
    if (reply.cmd != FRAME_CMD_CAMERA_COMMAND || !reply.isAnswer()) {
        return;
    }
    // Another camera's answer is not this install's.
    if (reply.source != m_cameraInfo.addrId) {
        tess::log("UpdateFirmware: answer from %u ignored", reply.source);
        return;
    }
    // Done only after the sender check, so another camera's answer does not take the loading
    // display away.
    HideLoading();
    if (reply.ok()) {
        // A successful answer to some other command of this camera ends the loading display but
        // keeps the page open.
        if (reply.json["command"].asInt() == camerasettings::kDeviceUpgrade) {
            showMessageBox(text(kTextUpdateFirmwareSuccess), "", nullptr);
            tess::log("UpdateFirmware: camera %u upgraded", m_cameraInfo.id);
            GotoMainView();
        }
        return;
    }
    // A local copy is captured instead of the page itself, so the callback still has its camera if
    // the page is gone by the time the message is dismissed.
    const strTag_Camera_Info camera = m_cameraInfo;
    tess::log("UpdateFirmware: camera %u offline", m_cameraInfo.id);
    showMessageBox(text(kTextDeviceOffline), "", [camera](tess::Ref*) {
        // Looked up when the callback runs, not when the message is shown. If no cameraSettingPage
        // is registered, a null page is passed on.
        const shell::ShellRegistry& pages = shell::registry();
        LoadMiddlePart(pages.cameraSettingPage ? pages.cameraSettingPage(WINSIZE, camera, false, -1) : nullptr,
                       "CameraSettingView", "Camera Setting", true);
    });
}
