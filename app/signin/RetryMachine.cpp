// The wait-and-retry machine of the silent re-login and social sign-in pages.
#include "app/signin/RetryMachine.h"

#include "app/common/Globals.h"
#include "app/net/ConnectState.h"
#include "app/net/Session.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#include <algorithm>

namespace signin {

RetryMachine::RetryMachine(Variant variant, RetryHost* host, const char* page)
    : m_variant(variant), m_host(host), m_page(page != nullptr ? page : "") {}

void reconnectToRegisterServer() {
    netlink::Session& session = netlink::session();
    if (!session.isRegisterServer()) {
        session.changeRegisterServer();
        return;
    }
    setServerEndpoint(REGISTER_SERVERR_DOMAIN, REGISTER_SERVERR_PORT);
    session.reconnect();
    session.waitForRegisterServer();
}

int64_t RetryMachine::now() {
    return tess::Clock::wallNow().seconds;
}

int64_t RetryMachine::roundsSince() {
    return m_variant == Variant::Relogin ? m_host->reloginRoundsSince() : 0;
}

void RetryMachine::tryNetWork(bool retry) {
    if (m_host == nullptr) {
        return;
    }
    const bool connected = m_host->connectState() == netlink::kConnected;
    if (m_variant == Variant::Oauth) {
        m_host->showBusyView();
    } else {
        m_host->holdReloginsUntilTryAgain(false); // an attempt begins
    }
    // A page opened again during the rounds does not wait afresh.
    const int64_t rounds = roundsSince();
    const int64_t start = rounds != 0 ? std::min(rounds, now()) : now();
    if (connected) {
        if (m_variant == Variant::Relogin) {
            m_host->showBusyView();
        }
        m_startTime = start;
        m_state = State::WaitingForSignIn;
        m_host->scheduleWatch(kLoginWatch);
        if (m_variant == Variant::Oauth) {
            tess::log("%s:tryNetWork", m_page);
            m_host->reconnectToRegisterServer();
        } else if (rounds != 0) {
            // The relogin goes to the server an answer named: moving the
            // link now would drop it unsent.
            tess::log("RetryMachine: a server named by the relogin's answer is tried; its sign-in is waited for");
            return;
        } else if (!m_host->isRegisterServer()) {
            // The dispatch request is the registration server's: move there
            // first; the request waits in the session queue until it is up.
            m_host->changeRegisterServer();
        }
        m_host->sendDispatch();
        return;
    }
    if (retry) {
        if (m_variant == Variant::Relogin) {
            m_host->showBusyView();
        }
        m_startTime = start;
        m_state = State::WaitingForLink;
        m_movedToRegistration = false;
        m_host->scheduleWatch(kNetWatch);
        return;
    }
    showTryAgain();
}

void RetryMachine::showTryAgain() {
    m_state = State::TryAgain;
    if (m_variant == Variant::Relogin) {
        m_host->holdReloginsUntilTryAgain(true);
    }
    m_host->showTryAgainView();
}

void RetryMachine::netWatch() {
    if (m_host == nullptr || m_state != State::WaitingForLink) {
        return;
    }
    if (m_host->connectState() == netlink::kConnected) {
        m_host->hideLoading();
        m_host->unscheduleWatch(kNetWatch);
        tryNetWork(false);
        return;
    }
    if (now() - m_startTime <= kLinkWaitSeconds) {
        return;
    }
    if (m_variant == Variant::Relogin && !m_movedToRegistration && !m_host->isRegisterServer() &&
        roundsSince() == 0) {
        // The application server the link waits for (the one saved at the
        // last sign-in, say) cannot be reached: the registration server
        // names the account's server again, as Try Again has it do.
        tess::log("RetryMachine: the application server cannot be reached; the registration server is asked");
        m_movedToRegistration = true;
        m_host->changeRegisterServer();
        m_startTime = now();
        return;
    }
    giveUp(kNetWatch);
}

void RetryMachine::loginWatch() {
    if (m_host == nullptr || m_state != State::WaitingForSignIn) {
        return;
    }
    if (now() - m_startTime > kSignInWaitSeconds) {
        giveUp(kLoginWatch);
    }
}

void RetryMachine::giveUp(const char* watch) {
    showTryAgain();
    m_host->showTryAgainBox();
    m_host->unscheduleWatch(watch);
}

void RetryMachine::tryAgain() {
    if (m_host == nullptr) {
        return;
    }
    if (m_variant == Variant::Relogin) {
        m_host->endReloginRounds();
        m_host->changeRegisterServer();
    }
    tryNetWork(true);
}

void RetryMachine::stopLoginWatch() {
    if (m_host == nullptr) {
        return;
    }
    m_host->unscheduleWatch(kLoginWatch);
    if (m_state == State::WaitingForSignIn) {
        m_state = State::Idle;
    }
}

} // namespace signin
