// The sign-in pages' asks and subscriptions.
#include "app/signin/PageRequests.h"

#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"

#include "engine/2d/Node.h"
#include "engine/base/RefPtr.h"

namespace signin {

namespace {
} // namespace

// Sends a page's requests, listens for server frames, and lets a handler run only if the page is
// running at that moment. An ask wraps its handlers, hands them to the session and keeps the token
// in m_held, where subscriptions go too, so one clear ends both. signInWait and queuedRequest
// supply the style and the request of a sign-in ask.
AskStyle signInWait() {
    AskStyle style = AskStyle::quiet();
    style.onUnanswered = [](netlink::Unanswered why) {
        if (why == netlink::Unanswered::TimedOut) {
            return;
        }
        HideLoading();
        showMessageBox(Language::GetShowStringByKey(kTextOopsTryAgain), "", nullptr);
    };
    return style;
}

netlink::Request queuedRequest(uint8_t cmd, const std::string& payload, int crypto) {
    return netlink::requestOn(netlink::Request::Road::Queue, cmd, payload, crypto);
}

// The page is tested when a frame arrives, not when the handler is registered, so a frame for a
// page off the stage is dropped without a word.
netlink::ReplyHandler PageRequests::whileOnStage(netlink::ReplyHandler handler) {
    tess::Node* page = m_page;
    return [page, handler = std::move(handler)](const netlink::Reply& reply) {
        if (page == nullptr || !page->isRunning()) {
            return;
        }
        const tess::RefPtr<tess::Node> hold(page);
        handler(reply);
    };
}

bool PageRequests::ask(const netlink::Request& request, netlink::ReplyHandler onReply, const AskStyle& style) {
    m_held.prune();
    netlink::ReplyHandler handler = std::move(onReply);
    if (style.overlay) {
        // The overlay goes before the handler runs, so an overlay the handler puts up itself is
        // not taken down again.
        handler = [handler = std::move(handler)](const netlink::Reply& reply) {
            HideLoading();
            handler(reply);
        };
    }
    // The caller's request is const, so the style's answer time is set on a copy.
    netlink::Request timed = request;
    timed.answerWithin = answerWithin(style);
    netlink::UnansweredHandler unanswered = whenUnanswered(style);
    tess::Node* page = m_page;
    netlink::Subscription token = netlink::session().ask(
        timed, whileOnStage(std::move(handler)), [page, unanswered = std::move(unanswered)](netlink::Unanswered why) {
            if (page == nullptr || !page->isRunning()) {
                return;
            }
            const tess::RefPtr<tess::Node> hold(page);
            unanswered(why);
        });
    // An inactive token means the request was refused. The overlay is shown only further down, so
    // there is none to take away here.
    if (!token.active()) {
        if (style.refusalBox) {
            showMessageBox(Language::GetShowStringByKey(kTextCannotConnect), "", nullptr);
        }
        return false;
    }
    // The token has to be kept: it is what ties the ask to this holder until clear.
    m_held.add(std::move(token));
    if (style.overlay) {
        ShowLoading(style.noPopView, style.removeOnTimeout, style.seconds);
    }
    return true;
}

void PageRequests::subscribe(uint8_t cmd, netlink::ReplyHandler handler) {
    m_held.add(netlink::session().bus().subscribe(cmd, whileOnStage(std::move(handler))));
}

void PageRequests::subscribe(uint8_t cmd, uint8_t type, netlink::ReplyHandler handler) {
    m_held.add(netlink::session().bus().subscribe(cmd, type, whileOnStage(std::move(handler))));
}

} // namespace signin
