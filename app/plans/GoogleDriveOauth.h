// GoogleDriveOauth: the full-window Google Drive link page, which no screen
// opens. It opens the given address in the browser and waits for the
// browser's hand-back ("type=...&uuid=...", forwarded by a second start of
// the program over this user's socket into oauthInfo). With both values it
// points the server link at the registration server and has it reconnect
// (the social sign-in's wait-and-retry machine, "login" and "net" watches);
// nothing carries the values on, so that wait ends after 30 seconds in
// "Oops! Please Try Again." and the "Try Again" button. Back in the window
// for more than a second with nothing handed back: "Oauth Failed".
//
// The browser's leaving and return are told by the window's input focus
// (the program has no background on the desktop); a browser that cannot
// be started counts as returned at once. One busy overlay at a time: a
// switch replaces the overlay shown on entry.
//
// Main thread only; the page reacts to no server frame (it subscribes to
// none). Timers on the node scheduler, seconds
// from tess::Clock's wall time.
#pragma once

#include "app/net/Reply.h"
#include "app/signin/OauthHandBack.h"
#include "app/signin/RetryMachine.h"
#include "app/signin/WaitPage.h"
#include "engine/ui/UILayout.h"

#include <cstdint>
#include <string>

namespace tess {
class Scene;
}

class GoogleDriveOauth : public tess::ui::Layout, public signin::RetryHost {
public:
    static constexpr int64_t kForegroundGraceSeconds = 1; // then "Oauth Failed" without a result

    static tess::Scene* createScene(std::string url);
    static GoogleDriveOauth* create();
    bool init() override;
    void loadLayer();
    void onEnter() override;
    void onExit() override;
    // Does nothing: no frame is meant for this page.
    void onServerFrameEvent(const netlink::Reply& reply);
    void tryNetWork(bool retry);

    // The wait-and-retry machine's view of the page.
    int connectState() override;
    bool isRegisterServer() override;
    void changeRegisterServer() override;
    void reconnectToRegisterServer() override;
    void showBusyView() override;
    void showTryAgainView() override;
    void hideLoading() override;
    void showTryAgainBox() override;
    void scheduleWatch(const char* key) override;
    void unscheduleWatch(const char* key) override;
    void sendDispatch() override;

    // ----- Read by tests -----------------------------------------------------
    const std::string& url() const { return m_url; }
    const std::string& type() const { return m_type; }
    const std::string& uuid() const { return m_uuid; }
    bool isListening() const { return m_handBack.isListening(); }
    bool watchesForeground() { return isScheduled(kBackgroundKey); }
    const signin::RetryMachine& machine() const { return m_machine; }
    tess::ui::Button* tryAgainButton() const { return m_parts.tryAgainButton; }
    tess::ui::Text* loadingText() const { return m_parts.statusText; }

protected:
    GoogleDriveOauth() = default;
    ~GoogleDriveOauth() override = default;

private:
    static constexpr const char* kOauthKey = "oauth";
    static constexpr const char* kBackgroundKey = "background";

    void readHandBack();
    void watchForeground();

    std::string m_url;
    std::string m_type;
    std::string m_uuid;
    int64_t m_foregroundSince = 0; // 0: not back in the window yet
    bool m_browserAway = false;    // the browser has taken the window's focus
    signin::WaitPageParts m_parts;
    signin::OauthHandBack m_handBack;
    signin::RetryMachine m_machine{signin::RetryMachine::Variant::Oauth, this, "GoogleDriveOauth"};
};
