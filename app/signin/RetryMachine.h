// The wait-and-retry machine of the silent re-login page and the social
// sign-in page: one attempt waits for the server link ("net", up to 15
// whole wall-clock seconds), sends the dispatch request and waits for the
// sign-in ("login", up to 30 whole seconds); when a wait runs out the page
// shows its Try Again view and the box "Oops! Please Try Again.". On the
// silent re-login page a link wait that runs out while the link is pointed
// at an application server first points it at the registration server and
// waits once more, as Try Again would.
//
// While the session's re-login rounds run (a relogin answer named a server
// to sign in on, and the session tries it), the re-login page's attempt
// neither moves the link nor sends a dispatch: it waits for that sign-in,
// and both waits count from the answer that began the rounds, however
// often the page is opened again meanwhile. The Try Again view ends the
// rounds (a page opened after it waits afresh), and Try Again starts
// afresh through the registration server.
//
// The re-login page's Try Again view ends its attempt: from then on the
// session sends no relogin of it (Host::holdReloginsUntilTryAgain) until
// the next attempt begins, at the press.
//
// The machine decides; its Host does (the busy and Try Again views, the
// page's timers, the requests, the link). Seconds come from tess::Clock's
// wall time, so tests step them. Main thread only.
#pragma once

#include <cstdint>

namespace signin {

class RetryHost {
public:
    virtual ~RetryHost() = default;
    // 1 connected, 2 disconnected, 3 connecting.
    virtual int connectState() = 0;
    virtual bool isRegisterServer() = 0;
    virtual void changeRegisterServer() = 0;
    // Points the link at the registration server and has it reconnect
    // there (the social sign-in's way).
    virtual void reconnectToRegisterServer() = 0;
    // The busy overlay with the status text; the Try Again button instead.
    virtual void showBusyView() = 0;
    virtual void showTryAgainView() = 0;
    virtual void hideLoading() = 0;
    // The box "Oops! Please Try Again.".
    virtual void showTryAgainBox() = 0;
    // Starts or stops the page's per-frame watch of that name.
    virtual void scheduleWatch(const char* key) = 0;
    virtual void unscheduleWatch(const char* key) = 0;
    virtual void sendDispatch() = 0;
    // The wall second the session's re-login rounds began (0: none run).
    virtual int64_t reloginRoundsSince() { return 0; }
    virtual void endReloginRounds() {}
    // The attempt ended at the Try Again view (true), or one begins (false).
    virtual void holdReloginsUntilTryAgain(bool /*hold*/) {}
};

class RetryMachine {
public:
    enum class Variant { Relogin, Oauth };
    enum class State { Idle, WaitingForLink, WaitingForSignIn, TryAgain };

    static constexpr int64_t kLinkWaitSeconds = 15;
    static constexpr int64_t kSignInWaitSeconds = 30;
    static constexpr const char* kNetWatch = "net";
    static constexpr const char* kLoginWatch = "login";

    // `page` names the page in the log line of a switch ("<page>:tryNetWork").
    RetryMachine(Variant variant, RetryHost* host, const char* page = "OauthLogin");

    // One attempt; retry false shows Try Again at once when the link is down.
    void tryNetWork(bool retry);
    // The per-frame watches.
    void netWatch();
    void loginWatch();
    // The Try Again button.
    void tryAgain();
    // The sign-in has been refused in a way the reply routine reported: the
    // sign-in watch is stopped.
    void stopLoginWatch();

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] int64_t startTime() const { return m_startTime; }

private:
    void giveUp(const char* watch);
    // The Try Again view, which ends the attempt.
    void showTryAgain();
    static int64_t now();
    // The re-login rounds' first second, 0 when none run (or on the social
    // sign-in page, which has none).
    int64_t roundsSince();

    Variant m_variant;
    RetryHost* m_host; // not owned
    const char* m_page; // a literal
    State m_state = State::Idle;
    int64_t m_startTime = 0;
    bool m_movedToRegistration = false; // this attempt's link wait moved there once
};

// The social sign-in's move to the registration server: the session's
// switch when the link is elsewhere; when it is there already, the link
// reconnects all the same and the session waits for the new connection
// before it lets its queue out.
void reconnectToRegisterServer();

} // namespace signin
