// The cloud storage screen's Google Drive authorisation, which no screen
// offers: the web server's authorisation address opened in the browser,
// then a wait of 15 seconds for the browser's hand-back (forwarded by a
// second start of the program over this user's local socket), polled every
// frame while the wait is armed. The link stays incomplete: once "type"
// and "uuid" have come, the wait ends and nothing carries them on.
#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/plans/CloudStorage.h"
#include "app/plans/StorageRules.h"
#include "app/signin/OauthText.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"

namespace plans_drive {

constexpr float kOauthWaitSeconds = 15;
constexpr const char* kOauthKey = "oauth";

} // namespace plans_drive

using namespace plans_drive;

void CloudStorage::googleDriveOauth() {
    m_waitingOauth = true;
    m_oauthTimeLeft = kOauthWaitSeconds;
    if (!m_handBack.start()) {
        tess::log("CloudStorage: the browser's hand-back cannot be received; the wait runs out");
    }
    schedule([this](float dt) { update(dt); }, kOauthKey);
    const std::string address =
        WEBSERVERIP + "/auth/google?state=" + QelUtils::itoa(AccountData::getInstance()->getAccountId(), 0);
    tess::log("CloudStorage: the Drive authorisation opens %s", address.c_str());
    if (tess::Application* application = tess::Application::getInstance()) {
        (void)application->openURL(address);
    }
}

void CloudStorage::endOauthWait() {
    m_waitingOauth = false;
    m_handBack.stop();
    unschedule(kOauthKey);
}

void CloudStorage::update(float dt) {
    if (!m_waitingOauth || isBackgroud) {
        return;
    }
    m_oauthTimeLeft -= dt;
    if (m_oauthTimeLeft < 0) {
        endOauthWait();
        showMessageBox(plans::text(kTextOauthFailed), "", nullptr);
        return;
    }
    std::string handedBack;
    if (m_handBack.poll(&handedBack)) {
        oauthInfo = handedBack;
    }
    if (oauthInfo.empty()) {
        return;
    }
    std::string type;
    std::string uuid;
    signin::readOauthInfo(oauthInfo, &type, &uuid);
    oauthInfo.clear();
    endOauthWait();
    if (type.empty() || uuid.empty()) {
        HideLoading();
        showMessageBox(plans::text(kTextOauthFailed), "", nullptr);
        return;
    }
    tess::log("CloudStorage: the Drive authorisation came back");
}
