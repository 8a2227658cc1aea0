// The Google Drive link page.
#include "app/plans/GoogleDriveOauth.h"

#include "app/common/Globals.h"
#include "app/i18n/Texts.h"
#include "app/net/Session.h"
#include "app/plans/StorageRules.h"
#include "app/signin/OauthLogin.h"
#include "app/signin/OauthText.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "engine/2d/Scene.h"
#include "engine/base/Clock.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"

#include <new>

namespace plans_drive_page {

// Passed by onEnter to ShowLoading for the overlay that covers the wait for the browser.
constexpr int kBusySeconds = 120;

int64_t now() { return tess::Clock::wallNow().seconds; }

void oauthFailed() { showMessageBox(plans::text(kTextOauthFailed), "", [](tess::Ref*) {}); }

} // namespace plans_drive_page

using namespace plans_drive_page;

// Returns null when the scene cannot be made, and an empty scene when only the page fails. The
// address must be stored before the page joins the scene, because onEnter opens m_url.
tess::Scene* GoogleDriveOauth::createScene(std::string url) {
    tess::Scene* scene = tess::Scene::create();
    GoogleDriveOauth* page = GoogleDriveOauth::create();
    if (scene == nullptr || page == nullptr) {
        return scene;
    }
    page->m_url = std::move(url);
    page->loadLayer();
    scene->addChild(page);
    return scene;
}

GoogleDriveOauth* GoogleDriveOauth::create() {
    return tess::initAutoreleased(new (std::nothrow) GoogleDriveOauth());
}

bool GoogleDriveOauth::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_type.clear();
    m_uuid.clear();
    m_foregroundSince = 0;
    return true;
}

void GoogleDriveOauth::loadLayer() {
    // The button's callback passes true and readHandBack passes false, so the machine can tell the
    // user's retry from the first attempt.
    m_parts = signin::buildWaitPage(this, [this] { tryNetWork(true); });
}

void GoogleDriveOauth::onEnter() {
    tess::ui::Layout::onEnter();
    // A failed start is only logged: the page still opens the browser, and readHandBack still
    // looks at oauthInfo.
    if (!m_handBack.start()) {
        tess::log("GoogleDriveOauth: the browser's hand-back cannot be received");
    }
    // This timer goes on after a hand-back has been read, so a later one is taken up too. It is
    // set before the browser opens.
    schedule([this](float) { readHandBack(); }, kOauthKey);
    ShowLoading(true, false, kBusySeconds);
    m_foregroundSince = 0;
    tess::Application* application = tess::Application::getInstance();
    const bool opened = application != nullptr && application->openURL(m_url);
    tess::log("GoogleDriveOauth: the authorisation %s %s", opened ? "opens" : "cannot open", m_url.c_str());
    // With no browser to come back from, the page is back at once.
    m_browserAway = opened;
    schedule([this](float) { watchForeground(); }, kBackgroundKey);
}

void GoogleDriveOauth::onExit() {
    m_handBack.stop();
    tess::ui::Layout::onExit();
}

void GoogleDriveOauth::onServerFrameEvent(const netlink::Reply&) {}

void GoogleDriveOauth::readHandBack() {
    std::string handedBack;
    if (m_handBack.poll(&handedBack)) {
        oauthInfo = handedBack;
    }
    if (oauthInfo.empty()) {
        return;
    }
    // The foreground watch has to stop here. Left running, it could hide the overlay while the
    // retry machine is waiting for the server.
    unschedule(kBackgroundKey);
    signin::readOauthInfo(oauthInfo, &m_type, &m_uuid);
    // Clearing the shared text makes one hand-back count once; otherwise the next tick would read
    // it again and start another attempt.
    oauthInfo.clear();
    if (!m_type.empty() && !m_uuid.empty()) {
        tess::log("GoogleDriveOauth: the authorisation came back");
        tryNetWork(false);
        return;
    }
    HideLoading();
    oauthFailed();
}

void GoogleDriveOauth::watchForeground() {
    // With no focus function set, the window counts as focused.
    const bool focused = !OauthLogin::s_windowFocused || OauthLogin::s_windowFocused();
    if (!focused) {
        m_browserAway = true; // the browser has the window's focus
        m_foregroundSince = 0;
        return;
    }
    if (!m_browserAway) {
        return; // the browser has not taken the focus yet
    }
    // The first focused tick only stores the time. Losing the focus sets it back to 0, so the
    // grace is counted anew from the next return.
    if (m_foregroundSince == 0) {
        m_foregroundSince = now();
        return;
    }
    // Whole seconds are compared: with a grace of 1, a return stored at 100 still waits at 101 and
    // ends at 102.
    if (now() - m_foregroundSince <= kForegroundGraceSeconds) {
        return;
    }
    HideLoading();
    unschedule(kBackgroundKey);
    // The overlay and the watch go in either case; the message is left out when a text waits in
    // oauthInfo or a value has already been read.
    if (oauthInfo.empty() && m_type.empty() && m_uuid.empty()) {
        oauthFailed();
    }
}

void GoogleDriveOauth::tryNetWork(bool retry) {
    m_machine.tryNetWork(retry);
}

int GoogleDriveOauth::connectState() {
    return netlink::session().connectState();
}

bool GoogleDriveOauth::isRegisterServer() {
    return netlink::session().isRegisterServer();
}

void GoogleDriveOauth::changeRegisterServer() {
    netlink::session().changeRegisterServer();
}

void GoogleDriveOauth::reconnectToRegisterServer() {
    signin::reconnectToRegisterServer();
}

void GoogleDriveOauth::showBusyView() {
    signin::showBusyView(m_parts); // the entry overlay goes first: one at a time
}

void GoogleDriveOauth::showTryAgainView() {
    signin::showTryAgainView(m_parts);
}

void GoogleDriveOauth::hideLoading() {
    HideLoading();
}

void GoogleDriveOauth::showTryAgainBox() {
    showMessageBox(plans::text(kTextOopsTryAgain), "", nullptr);
}

void GoogleDriveOauth::scheduleWatch(const char* key) {
    signin::scheduleRetryWatch(this, m_machine, key);
}

void GoogleDriveOauth::unscheduleWatch(const char* key) {
    unschedule(key);
}

void GoogleDriveOauth::sendDispatch() {
    // The link stays incomplete: nothing is asked of the registration
    // server, and the sign-in watch runs out.
}
