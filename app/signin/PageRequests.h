// PageRequests: what a sign-in page that is not a BaseLayout holds on the
// server-frame bus: its asks (the one answer to a request it sent) and its
// subscriptions (the frames of a command it reacts to, whoever asked).
//
// As on a BaseLayout screen, a handler is called only while the page is on
// the stage, with the page held for the call (a handler may replace the
// scene); clear, which the page's onExit calls, ends them all, and so does
// the holder's going. ask with a style shows the busy overlay and the
// "Cannot connect" box the way BaseLayout's ask does; the quiet form leaves
// both to the page (the sign-in routine keeps its overlay up from the
// dispatch request to the sign-in reply).
//
// Main thread only.
#pragma once

#include "app/net/Reply.h"
#include "app/net/Session.h"
#include "app/widgets/BaseLayout.h"

#include <cstdint>

namespace tess {
class Node;
}

namespace signin {

class PageRequests {
public:
    // `page` is the holder (not owned): the handlers run while it is running.
    explicit PageRequests(tess::Node* page) : m_page(page) {}
    PageRequests(const PageRequests&) = delete;
    PageRequests& operator=(const PageRequests&) = delete;

    // Sends the request by its road; true when the road took it, and then
    // the handler gets its answer. Refused: the "Cannot connect" box unless
    // the style is quiet. Sent: the style's busy overlay, taken down just
    // before the handler gets the answer.
    bool ask(const netlink::Request& request, netlink::ReplyHandler onReply, const AskStyle& style);
    // Neither overlay nor box.
    bool askQuietly(const netlink::Request& request, netlink::ReplyHandler onReply) {
        return ask(request, std::move(onReply), AskStyle::quiet());
    }
    // The frames of the command (every type, or one) until clear.
    void subscribe(uint8_t cmd, netlink::ReplyHandler handler);
    void subscribe(uint8_t cmd, uint8_t type, netlink::ReplyHandler handler);
    // Ends every ask and subscription.
    void clear() { m_held.clear(); }

private:
    netlink::ReplyHandler whileOnStage(netlink::ReplyHandler handler);

    tess::Node* m_page; // not owned: the page that holds this
    netlink::Subscriptions m_held;
};

// How the sign-in routine waits: it shows and hides its own overlay
// (kept up from the dispatch request to the sign-in reply), so the ask
// shows none; a request whose frame is dropped, or whose answer is refused
// for its length, takes that overlay down and shows the sign-in's own word
// for a failed try, "Oops! Please Try Again." (text 612), as its overlay
// does at its time-out; at the time-out itself the overlay speaks.
AskStyle signInWait();

// A request of the sign-in that the session manager queues (taken even with
// the link down and sent once the server in use is ready), with the crypto byte.
netlink::Request queuedRequest(uint8_t cmd, const std::string& payload, int crypto);

} // namespace signin
