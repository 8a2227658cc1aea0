#include "app/widgets/BaseLayout.h"

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/widgets/CalenderView.h"
#include "app/widgets/EditDateView.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopEditBox.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/SearchListView.h"
#include "app/widgets/SelectTimeView.h"
#include "app/widgets/TopBar.h"
#include "engine/2d/Scene.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/ScriptSupport.h"
#include "engine/ui/UIEditBox.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {
const char* const kBusyName = "loading";
const char* const kBoxName = "PopListView";
const char* const kPickListName = "UIEditCellButton::showCallback";
const char* const kAlarmName = "alarm";
const char* const kCheckingName = "checking";
constexpr int kKeyPriority = 1;
// An ask whose overlay ends itself waits this much longer, so the overlay's
// own time-out (and its box) comes first.
constexpr double kOverlayFirstSeconds = 1;

// The visible direct child of parent that `is` takes and that lies on top
// (highest z-order, the later of equals), or null.
tess::Node* topmostChild(tess::Node* parent, const std::function<bool(tess::Node*)>& is) {
    tess::Node* top = nullptr;
    for (tess::Node* child : parent->getChildren()) {
        if (!child->isVisible() || !is(child)) {
            continue;
        }
        if (top == nullptr || child->getLocalZOrder() > top->getLocalZOrder() ||
            (child->getLocalZOrder() == top->getLocalZOrder() &&
             child->getOrderOfArrival() >= top->getOrderOfArrival())) {
            top = child;
        }
    }
    return top;
}

// Whether a busy overlay covers the window.
bool busyOverlayUp() {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    return scene != nullptr && scene->getChildByName(kBusyName) != nullptr;
}

// Whether the link is up and signed in: what it refuses now is not for want
// of a connection.
bool linkSignedIn() {
    netlink::Session& session = netlink::session();
    return session.isLinked() && session.isLoginSuccess();
}

// The overlay an ask put up, taken down if it is still up.
void takeDown(const std::shared_ptr<tess::RefPtr<tess::Node>>& shown) {
    if (shown && *shown && (*shown)->getParent() != nullptr) {
        (*shown)->removeFromParentAndCleanup(true);
    }
}

// A box a page keeps to take it down, taken down if it is still up.
void takeDownBox(tess::RefPtr<tess::Node>& box) {
    if (box && box->getParent() != nullptr) {
        box->removeFromParentAndCleanup(true);
    }
    box.reset();
}

// The box on top of the running scene, or null.
tess::Node* topBox() {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    return scene != nullptr ? topmostChild(scene, [](tess::Node* child) { return child->getName() == kBoxName; })
                            : nullptr;
}

// The text field under node that is being edited, or null (one at most
// holds the input).
tess::ui::EditBox* editedFieldUnder(tess::Node* node) {
    for (tess::Node* child : node->getChildren()) {
        if (auto* field = dynamic_cast<tess::ui::EditBox*>(child)) {
            tess::ui::EditBoxImpl* impl = field->getEditBoxImpl();
            if (impl != nullptr && impl->isEditing()) {
                return field;
            }
        }
        if (tess::ui::EditBox* found = editedFieldUnder(child)) {
            return found;
        }
    }
    return nullptr;
}

// The screens on the stage in the order they entered it, and the one
// keyboard listener that serves them (there while the list is not empty).
std::vector<BaseLayout*> s_screensOnStage;
tess::EventListenerKeyboard* s_keyListener = nullptr;
} // namespace

// Defined here, not in the class: a virtual defined there is compiled again
// into every file defining a screen.
void BaseLayout::updateState() {}
void BaseLayout::backCallback(tess::Ref* /*sender*/) {}
void BaseLayout::showMenu() {}
std::string BaseLayout::getPartType() const { return m_partType; }
void BaseLayout::setPartType(std::string partType) { m_partType = partType; }

bool BaseLayout::init() {
    return Layout::init();
}

widgets::FrameParts BaseLayout::addPageFrame(const widgets::PageFrame& frame) {
    const widgets::FrameParts parts = widgets::addPageFrame(this, frame);
    m_topBar = parts.bar;
    return parts;
}

std::function<void(tess::Ref*)> BaseLayout::backToCallback() {
    return [this](tess::Ref* sender) { backCallback(sender); };
}

// ----- Requests and their answers -------------------------------------------------

double answerWithin(const AskStyle& style) {
    const double seconds = style.seconds > 0 ? style.seconds : netlink::kAnswerWaitSeconds;
    return style.overlayEndsItself() ? seconds + kOverlayFirstSeconds : seconds;
}

netlink::UnansweredHandler whenUnanswered(const AskStyle& style) {
    return [style](netlink::Unanswered why) {
        const bool overlayAnswered = why == netlink::Unanswered::TimedOut && style.overlayEndsItself();
        if (style.overlay && !overlayAnswered) {
            HideLoading();
        }
        if (style.onUnanswered) {
            style.onUnanswered(why);
        } else if (style.refusalBox && !overlayAnswered) {
            showMessageBox(Language::GetShowStringByKey(kTextCannotConnect), "", nullptr);
        }
    };
}

netlink::UnansweredHandler BaseLayout::whileOnStage(netlink::UnansweredHandler handler) {
    return [this, handler = std::move(handler)](netlink::Unanswered why) {
        if (!isRunning()) {
            return;
        }
        const tess::RefPtr<BaseLayout> hold(this);
        handler(why);
    };
}

netlink::ReplyHandler BaseLayout::whileOnStage(netlink::ReplyHandler handler) {
    return [this, handler = std::move(handler)](const netlink::Reply& reply) {
        if (!isRunning()) {
            return;
        }
        const tess::RefPtr<BaseLayout> hold(this);
        handler(reply);
    };
}

BaseLayout::Check BaseLayout::readBackUnderway() const { return m_check && m_check->reading > 0 ? m_check : nullptr; }

netlink::ReplyHandler BaseLayout::answeredFor(const Check& check, netlink::ReplyHandler handler, bool changing) {
    if (!check) {
        return handler;
    }
    return [this, check, handler = std::move(handler), changing](const netlink::Reply& reply) {
        --check->out;
        if (changing && !reply.ok() && m_check == check) {
            // The server could not say what it holds: that is no "not made".
            tess::log("BaseLayout: the read-back was answered with status %d, which tells nothing of the change",
                      reply.status);
            toldNothing(check);
            return;
        }
        ++check->reading; // what the handler asks is part of the read-back
        handler(reply);
        --check->reading;
        settleCheck(check);
    };
}

netlink::UnansweredHandler BaseLayout::unansweredOf(const AskStyle& style, const ShownOverlay& shown, LostLoad load,
                                                    const Check& readBack) {
    netlink::UnansweredHandler ends = whenUnanswered(style);
    if (readBack) {
        ends = [this, ends = std::move(ends), readBack, changing = static_cast<bool>(style.recheck),
                shown](netlink::Unanswered why) {
            --readBack->out;
            if (!changing) {
                ends(why);
            } else {
                // Nothing more can answer it: its overlay has no more to
                // wait for (at the time-out one that ends itself has gone).
                takeDown(shown);
            }
            if (m_check != readBack) {
                return;
            }
            // Not asked again now: a read-back that goes unanswered while
            // the connection holds would be asked again at every time-out,
            // its overlay keeping the page covered.
            tess::log("BaseLayout: the read-back went unanswered; it is asked again at the next sign-in");
            if (why == netlink::Unanswered::ConnectionLeft || why == netlink::Unanswered::Dropped) {
                dropPressed(readBack, false);
                recheckWhenSignedIn(readBack, nullptr); // the link is down: the page still waits
            } else {
                toldNothing(readBack);
            }
        };
    } else if (style.recheck) {
        ends = [this, ends = std::move(ends), recheck = style.recheck, shown](netlink::Unanswered why) {
            if (why != netlink::Unanswered::ConnectionLeft && why != netlink::Unanswered::TimedOut) {
                ends(why); // never sent on: the server has not got it
                return;
            }
            const Check check = beginCheck(recheck);
            netlink::Session& session = netlink::session();
            if (why == netlink::Unanswered::TimedOut && session.isLinked() && session.isLoginSuccess()) {
                tess::log("BaseLayout: no answer in time; what the server holds is read now");
                recheckNow(check, shown);
                return;
            }
            tess::log("BaseLayout: the answer went with the connection; what the server holds is read once signed "
                      "in again");
            recheckWhenSignedIn(check, shown);
        };
    } else if (load.askAgain) {
        ends = [this, ends = std::move(ends), load = std::move(load)](netlink::Unanswered why) {
            tess::Node* before = topBox();
            ends(why);
            if (tess::Node* told = topBox(); told != before) {
                m_lostLoadBox.reset(told); // it goes once the load asked again is answered
            }
            if (why == netlink::Unanswered::ConnectionLeft || why == netlink::Unanswered::Dropped) {
                tess::log("BaseLayout: the page's load went with the connection; it is asked again once signed in");
                askAgainWhenSignedIn(load);
            }
        };
    }
    return whileOnStage(std::move(ends));
}

BaseLayout::Check BaseLayout::beginCheck(std::function<void()> readBack) {
    if (m_check) {
        // Two changes lost together: both are read back.
        std::function<void()> first = std::move(m_check->readBack);
        m_check->readBack = [first = std::move(first), readBack = std::move(readBack)] {
            first();
            readBack();
        };
        return m_check;
    }
    m_check = std::make_shared<ChangeCheck>();
    m_check->readBack = std::move(readBack);
    showCheckingSign();
    return m_check;
}

void BaseLayout::recheckNow(const Check& check, const ShownOverlay& shown) {
    takeDown(shown);
    check->toldNothing = false; // its presses wait for this read-back's answer again
    ++check->reading;
    const std::function<void()> read = check->readBack; // held for the call
    read();
    --check->reading;
    settleCheck(check);
}

void BaseLayout::recheckWhenSignedIn(const Check& check, ShownOverlay shown) {
    m_recheck = netlink::session().bus().subscribe(
        FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES,
        whileOnStage([this, check, shown = std::move(shown)](const netlink::Reply& reply) {
            if (!reply.ok()) {
                return;
            }
            // Held for the call: the wait ends here, whatever the read does.
            BaseLayout* const page = this;
            const Check waiting = check;
            const ShownOverlay overlay = shown;
            page->m_recheck.reset();
            if (page->m_check == waiting) {
                page->recheckNow(waiting, overlay);
            }
        }));
}

void BaseLayout::settleCheck(const Check& check) {
    if (m_check == check && check->out <= 0 && check->reading == 0 && !m_recheck.active()) {
        // Held for the call: the wait ends before the change goes, so it goes
        // as any change does.
        const std::function<void()> send = check->pressedNotMade ? check->pressed : nullptr;
        endCheck();
        if (send) {
            tess::log("BaseLayout: the server does not hold the change pressed meanwhile; it is sent now");
            send();
        }
    }
}

void BaseLayout::freshReadSettlesChange() {
    if (m_check && m_check->out <= 0 && m_check->reading == 0) {
        tess::log("BaseLayout: a fresh read of what the change touched settles the wait for its outcome");
        endCheck();
    }
}

void BaseLayout::endCheck() {
    m_check.reset();
    m_recheck.reset();
    removeChildByName(kCheckingName, true);
    takeDownBox(m_refusalBox);
}

void BaseLayout::dropPressed(const Check& check, bool linkHolds) {
    if (!check->pressed) {
        return;
    }
    check->pressed = nullptr;
    check->pressedNotMade = false;
    // Not sent: nothing of it was made, so the person may simply try again.
    tess::log("BaseLayout: the read-back before the change pressed told nothing; the change is not sent");
    showMessageBox(Language::GetShowStringByKey(linkHolds ? kTextOopsTryAgain : kTextCannotConnect), "", nullptr);
}

bool BaseLayout::readingBack() const { return m_check && (m_check->out > 0 || m_check->reading > 0); }

bool BaseLayout::readBackBeforeSending(const AskStyle& style, std::function<void()> send) {
    // Only once a read-back has told nothing with the connection kept: while
    // one is out it decides first, and while the link is to sign in again
    // nothing can be read.
    if (!m_check->toldNothing || readingBack() || !linkSignedIn()) {
        return false;
    }
    tess::log("BaseLayout: a change waits to be told whether the last one was made; what the server holds is read "
              "first");
    // This change's own read-back tells whether what it asks for is made
    // already (its earlier twin, say): it settles the wait.
    m_check->readBack = style.recheck;
    m_check->pressed = std::move(send);
    m_check->pressedNotMade = false;
    m_check->viewLeft = false; // the view that makes a change is the one shown
    m_recheck.reset();         // read now, not at the next sign-in
    recheckNow(m_check, nullptr);
    return true;
}

bool BaseLayout::sendPressedChange() {
    const Check check = readBackUnderway();
    if (!check || !check->pressed) {
        return false;
    }
    check->pressedNotMade = true;
    return true;
}

void BaseLayout::tellChangeNotMade() {
    if (!sendPressedChange()) {
        showMessageBox(Language::GetShowStringByKey(kTextOopsTryAgain), "", nullptr);
    }
}

void BaseLayout::toldNothing(const Check& check) {
    dropPressed(check, linkSignedIn());
    if (linkSignedIn()) {
        // Nothing out can answer now, and the connection holds: no press
        // waits for a sign-in that may not come for long.
        check->toldNothing = true;
        takeDownBox(m_refusalBox);
    }
    recheckWhenSignedIn(check, nullptr);
}

void BaseLayout::readBackTellsNothing() {
    if (const Check check = readBackUnderway()) {
        tess::log("BaseLayout: what the read-back read cannot be read; it is asked again at the next sign-in");
        toldNothing(check);
    }
}

void BaseLayout::changedViewLeft() {
    if (m_check) {
        m_check->viewLeft = true;
        takeDownBox(m_refusalBox);
    }
}

bool BaseLayout::refusesPresses() const {
    return m_check && !m_check->viewLeft && (!m_check->toldNothing || m_check->out > 0 || m_check->reading > 0);
}

void BaseLayout::tellRefused(tess::RefPtr<tess::Node>* keep) {
    tess::Node* before = topBox();
    showMessageBox(Language::GetShowStringByKey(kTextCannotConnect), "", nullptr);
    tess::Node* shown = topBox();
    if (keep != nullptr && shown != before) {
        keep->reset(shown);
    }
}

void BaseLayout::showCheckingSign() {
    if (getChildByName(kCheckingName) != nullptr) {
        return;
    }
    LoadingLayer* sign = LoadingLayer::create();
    if (sign == nullptr) {
        return;
    }
    // The camera view's kind of spinner: touches pass, no time-out.
    sign->setDisable(false);
    sign->setNoPopView();
    sign->setTimeout(false);
    sign->setName(kCheckingName);
    const tess::Size size = getContentSize();
    sign->setContentSize(size.width > 0 && size.height > 0 ? size : WINSIZE);
    // One spinner at a time: the busy overlay's, while one covers the window.
    // Shown while presses wait for the outcome.
    const auto follow = [this, sign](float) { sign->setVisible(!busyOverlayUp() && refusesPresses()); };
    follow(0);
    sign->schedule(follow, kCheckingName);
    addChild(sign, LoadingLayer::kLocalZOrder);
}

bool BaseLayout::isBackButton(const tess::ui::Widget* widget) const {
    const tess::Node* back = m_topBar != nullptr ? m_topBar->getLeftButton() : nullptr;
    for (const tess::Node* node = widget; back != nullptr && node != nullptr; node = node->getParent()) {
        if (node == back) {
            return true;
        }
    }
    return false;
}

bool BaseLayout::pressReaches(tess::ui::Widget* widget) {
    for (tess::Node* node = widget; node != nullptr; node = node->getParent()) {
        if (dynamic_cast<PopListView*>(node) != nullptr) {
            return true; // a box the page put on itself: the answer to its question
        }
        auto* page = dynamic_cast<BaseLayout*>(node);
        if (page == nullptr || !page->refusesPresses() || !page->isRunning()) {
            continue;
        }
        if (page->isBackButton(widget)) {
            return true;
        }
        tess::log("BaseLayout: the page waits to read whether its change was made; the press is refused");
        if (!page->readingBack()) {
            page->tellRefused(&page->m_refusalBox); // the link is to sign in again first
        } // else its read-back is out, on a live link: the checking sign shows the page waits
        return false;
    }
    return true;
}

void BaseLayout::askAgainWhenSignedIn(LostLoad load) {
    const auto same = [&load](const LostLoad& lost) {
        return lost.request.cmd == load.request.cmd && lost.request.payload == load.request.payload &&
               lost.request.destination == load.request.destination;
    };
    m_lostLoads.erase(std::remove_if(m_lostLoads.begin(), m_lostLoads.end(), same), m_lostLoads.end());
    m_lostLoads.push_back(std::move(load));
    if (m_loadsAtSignIn.active()) {
        return;
    }
    m_loadsAtSignIn = netlink::session().bus().subscribe(
        FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, whileOnStage([this](const netlink::Reply& reply) {
            if (!reply.ok()) {
                return;
            }
            BaseLayout* const page = this; // the wait ends here
            std::vector<LostLoad> loads;
            loads.swap(page->m_lostLoads);
            page->m_loadsAtSignIn.reset();
            for (const LostLoad& lost : loads) {
                lost.askAgain();
            }
        }));
}

bool BaseLayout::sendAsk(const netlink::Request& request, netlink::ReplyHandler handler, const AskStyle& style,
                         netlink::UnansweredHandler unanswered, const ShownOverlay& shown, const Check& readBack) {
    m_asks.erase(std::remove_if(m_asks.begin(), m_asks.end(), [](const Waiting& waiting) { return !waiting.token.active(); }),
                 m_asks.end());
    netlink::Subscription token;
    if (style.recheck && m_check && !readBack) {
        // A change pressed while the last one's outcome is unknown goes only
        // once a read of what the server holds finds it not made.
        if (readBackBeforeSending(style, [this, request, handler, style, unanswered, shown] {
                (void)sendAsk(request, handler, style, unanswered, shown, nullptr);
            })) {
            return true;
        }
        tess::log("BaseLayout: a change waits to be told whether the last one was made; not sent");
        if (readingBack()) {
            return false; // the read-back is out, on a live link: the checking sign tells the page waits
        }
    } else {
        netlink::Request timed = request;
        timed.answerWithin = answerWithin(style);
        token = netlink::session().ask(timed, whileOnStage(std::move(handler)), std::move(unanswered));
    }
    if (!token.active()) {
        if (style.refusalBox) {
            // A load's box goes once the load asked again is answered; a
            // refusal for the wait for a change's outcome once that is over.
            tellRefused(style.load && !readBack ? &m_lostLoadBox : m_check ? &m_refusalBox : nullptr);
        }
        if (readBack && m_check == readBack) {
            tess::log("BaseLayout: the read-back cannot go; it is asked at the next sign-in");
            dropPressed(readBack, false);
            recheckWhenSignedIn(readBack, nullptr);
        }
        return false;
    }
    if (readBack) {
        ++readBack->out;
    }
    m_asks.push_back(Waiting{request.cmd, std::move(token)});
    if (style.onSent) {
        style.onSent();
    }
    if (style.overlay) {
        // A change that may have been made is not told as failed when its
        // overlay's time runs out: the overlay goes without a word.
        const bool quiet = style.noPopView || static_cast<bool>(style.recheck);
        ShowLoading(quiet, style.noPopView ? style.removeOnTimeout : true, style.seconds);
        if (shown) {
            if (tess::Scene* scene = tess::Director::getInstance()->getRunningScene()) {
                shown->reset(topmostChild(scene, [](tess::Node* child) { return child->getName() == kBusyName; }));
            }
        }
    }
    return true;
}

AskStyle BaseLayout::underCheckingSign(const AskStyle& style, const Check& readBack) {
    AskStyle own = style;
    if (readBack) {
        // The change's own overlay has had its time: the read-back runs under
        // the page's checking sign alone.
        own.overlay = false;
    }
    return own;
}

bool BaseLayout::ask(const netlink::Request& request, netlink::ReplyHandler onReply, const AskStyle& given) {
    const Check readBack = readBackUnderway();
    const AskStyle style = underCheckingSign(given, readBack);
    LostLoad load{request, nullptr};
    if (style.load && !readBack) {
        load.askAgain = style.askAgain ? style.askAgain
                                       : [this, request, onReply, style] { (void)ask(request, onReply, style); };
    }
    netlink::ReplyHandler handler = answeredFor(readBack, std::move(onReply), static_cast<bool>(style.recheck));
    if (style.load) {
        handler = loadAnswered(std::move(handler));
    }
    if (style.overlay && style.hideOnAnswer) {
        handler = [handler = std::move(handler)](const netlink::Reply& reply) {
            HideLoading();
            handler(reply);
        };
    }
    const ShownOverlay shown = std::make_shared<tess::RefPtr<tess::Node>>();
    return sentOrLater(sendAsk(request, std::move(handler), style, unansweredOf(style, shown, load, readBack), shown,
                               readBack),
                       load);
}

netlink::ReplyHandler BaseLayout::loadAnswered(netlink::ReplyHandler handler) {
    return [this, handler = std::move(handler)](const netlink::Reply& reply) {
        takeDownBox(m_lostLoadBox); // the page shows what it lacked
        handler(reply);
    };
}

bool BaseLayout::sentOrLater(bool sent, const LostLoad& load) {
    if (!sent && load.askAgain) {
        tess::log("BaseLayout: the page's load cannot go; it is asked once signed in");
        askAgainWhenSignedIn(load);
    }
    return sent;
}

bool BaseLayout::ask(uint8_t cmd, const std::string& payload, netlink::ReplyHandler onReply, const AskStyle& style) {
    netlink::Request request;
    request.cmd = cmd;
    request.payload = payload;
    return ask(request, std::move(onReply), style);
}

bool BaseLayout::awaits(uint8_t cmd) const {
    return std::any_of(m_asks.begin(), m_asks.end(),
                       [&](const Waiting& waiting) { return waiting.cmd == cmd && waiting.token.active(); });
}

bool BaseLayout::askFor(const netlink::Request& request, std::function<bool(const netlink::Reply&)> fits,
                        netlink::ReplyHandler onReply, const AskStyle& given) {
    // The answer first seen goes through fits here, not in the handler
    // given to ask: one turned down must leave the overlay up.
    const uint8_t cmd = request.cmd;
    const Check readBack = readBackUnderway();
    const AskStyle style = underCheckingSign(given, readBack);
    LostLoad load{request, nullptr};
    if (style.load && !readBack) {
        load.askAgain = style.askAgain ? style.askAgain : [this, request, fits, onReply, style] {
            (void)askFor(request, fits, onReply, style);
        };
    }
    onReply = answeredFor(readBack, std::move(onReply), static_cast<bool>(style.recheck));
    if (style.load) {
        onReply = loadAnswered(std::move(onReply));
    }
    const ShownOverlay shown = std::make_shared<tess::RefPtr<tess::Node>>();
    const netlink::UnansweredHandler unanswered = unansweredOf(style, shown, load, readBack);
    const double deadline = tess::Clock::monotonicSeconds() + answerWithin(style);
    auto take = std::make_shared<netlink::ReplyHandler>();
    *take = [this, cmd, fits = std::move(fits), onReply = std::move(onReply), overlay = style.overlay, unanswered,
             deadline, self = std::weak_ptr<netlink::ReplyHandler>(take)](const netlink::Reply& reply) {
        if (!fits(reply)) {
            if (const std::shared_ptr<netlink::ReplyHandler> again = self.lock()) {
                waitForFitting(cmd, again, unanswered, deadline);
            }
            return;
        }
        if (overlay) {
            HideLoading();
        }
        onReply(reply);
    };
    return sentOrLater(
        sendAsk(request, [take](const netlink::Reply& reply) { (*take)(reply); }, style, unanswered, shown, readBack),
        load);
}

void BaseLayout::waitForFitting(uint8_t cmd, std::shared_ptr<netlink::ReplyHandler> take,
                                const netlink::UnansweredHandler& unanswered, double deadline) {
    // The rest of the first wait's time; a wait already past it ends at
    // the next drain.
    const double left = std::max(deadline - tess::Clock::monotonicSeconds(), 0.001);
    qel::EventCustonListenerManager& bus = netlink::session().bus();
    netlink::Subscription wait =
        bus.expect(cmd, whileOnStage([take](const netlink::Reply& reply) { (*take)(reply); }), -1, unanswered, left);
    // Its request is out, on the connection in use now.
    bus.askWentOut(wait.id());
    m_asks.push_back(Waiting{cmd, std::move(wait)});
}

void BaseLayout::subscribe(uint8_t cmd, netlink::ReplyHandler handler) {
    m_subscriptions.add(netlink::session().bus().subscribe(cmd, whileOnStage(std::move(handler))));
}

void BaseLayout::subscribe(uint8_t cmd, uint8_t type, netlink::ReplyHandler handler) {
    m_subscriptions.add(netlink::session().bus().subscribe(cmd, type, whileOnStage(std::move(handler))));
}

// ----- The stage ------------------------------------------------------------------

void BaseLayout::onEnter() {
    Layout::onEnter();
    if (!s_keyListener) {
        s_keyListener = tess::EventListenerKeyboard::create();
        s_keyListener->onKeyPressed = [](tess::EventKeyboard::KeyCode key, tess::Event* event) {
            // Whatever a screen makes of Escape, what covers every screen
            // takes it first.
            if (key == tess::EventKeyboard::KeyCode::KEY_ESCAPE && windowOverlayTakesBack()) {
                return;
            }
            if (BaseLayout* screen = keyReceiver()) {
                const tess::RefPtr<BaseLayout> hold(screen);
                screen->onKeyPressed(key, event);
            }
        };
        s_keyListener->onKeyReleased = [](tess::EventKeyboard::KeyCode key, tess::Event* event) {
            if (BaseLayout* screen = keyReceiver()) {
                const tess::RefPtr<BaseLayout> hold(screen);
                screen->onKeyReleased(key, event);
            }
        };
        tess::ui::Widget::setPressRule(&BaseLayout::pressReaches);
        s_keyListener->retain();
        tess::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(s_keyListener,
                                                                                              kKeyPriority);
    }
    s_screensOnStage.push_back(this);
}

void BaseLayout::onExit() {
    // A page that left reads nothing back and asks nothing again.
    endCheck();
    m_lostLoads.clear();
    m_loadsAtSignIn.reset();
    m_lostLoadBox.reset(); // a box over the page that follows is no longer this page's
    PopListView::pageLeftStage(this); // nor is it reached by a box opened for it
    s_screensOnStage.erase(std::remove(s_screensOnStage.begin(), s_screensOnStage.end(), this),
                           s_screensOnStage.end());
    if (s_screensOnStage.empty() && s_keyListener) {
        tess::Director::getInstance()->getEventDispatcher()->removeEventListener(s_keyListener);
        s_keyListener->release();
        s_keyListener = nullptr;
    }
    Layout::onExit();
}

BaseLayout* BaseLayout::keyReceiver() {
    for (auto it = s_screensOnStage.rbegin(); it != s_screensOnStage.rend(); ++it) {
        if ((*it)->isShown()) {
            return *it;
        }
    }
    return nullptr;
}

bool BaseLayout::isShown() const {
    for (const tess::Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    // A page slid out of the window is not shown either.
    const tess::Size size = getContentSize();
    const tess::Vec2 a = convertToWorldSpace(tess::Vec2::ZERO);
    const tess::Vec2 b = convertToWorldSpace(tess::Vec2(size.width, size.height));
    const tess::Size window = tess::Director::getInstance()->getWinSize();
    if (size.width <= 0 || size.height <= 0) {
        // A screen that never took a size: its origin tells where it is.
        return a.x >= 0 && a.x < window.width && a.y >= 0 && a.y < window.height;
    }
    const float overlapWidth = std::min(std::max(a.x, b.x), window.width) - std::max(std::min(a.x, b.x), 0.0f);
    const float overlapHeight = std::min(std::max(a.y, b.y), window.height) - std::max(std::min(a.y, b.y), 0.0f);
    return overlapWidth > 0 && overlapHeight > 0;
}

bool BaseLayout::overlayTakesBack() {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    if (!scene) {
        return true;
    }
    if (windowOverlayTakesBack()) {
        return true;
    }
    // As a tap beside it or its OK: the box's close action runs (a
    // follow-on step, such as the sign-in after "Registration successful",
    // must not be lost).
    if (closeMessageBoxAsTapped()) {
        return true;
    }
    if (scene->getChildByName(kPickListName)) {
        scene->removeChildByName(kPickListName, true);
        return true;
    }
    // Any other pick list or box on the scene, whatever its name: the one
    // on top goes, as a tap beside it would, but without a pick. It must go
    // before the page under it: its handlers hold that page.
    tess::Node* top = topmostChild(scene, [](tess::Node* child) { return dynamic_cast<PopListView*>(child) != nullptr; });
    if (top != nullptr) {
        tess::log("BaseLayout: Escape closes the list \"%s\"", top->getName().c_str());
        top->removeFromParentAndCleanup(true);
        return true;
    }
    return false;
}

bool BaseLayout::windowOverlayTakesBack() {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    if (!scene) {
        return false;
    }
    if (scene->getChildByName(kBusyName)) {
        return true;
    }
    // The alarm covers the window until a person answers it or the alarm
    // ends: Escape neither dismisses it nor moves the page under it.
    if (scene->getChildByName(kAlarmName)) {
        return true;
    }
    // The input page on top goes as its back button would. It must go
    // before the page under it: its callback holds that page's row.
    tess::Node* top = topmostChild(scene, [](tess::Node* child) {
        return dynamic_cast<PopListView*>(child) != nullptr || dynamic_cast<PopEditBox*>(child) != nullptr;
    });
    if (auto* page = dynamic_cast<PopEditBox*>(top)) {
        tess::log("BaseLayout: Escape closes the input page");
        page->closeAsBack();
        return true;
    }
    return false;
}

bool BaseLayout::closeOwnPopUp() {
    // The pop-ups a screen puts on itself, each of which a tap beside it
    // closes: the top one goes the same way.
    tess::Node* top = topmostChild(this, [](tess::Node* child) {
        return dynamic_cast<PopListView*>(child) != nullptr || dynamic_cast<CalenderView*>(child) != nullptr ||
               dynamic_cast<SearchListView*>(child) != nullptr || dynamic_cast<SelectTimeView*>(child) != nullptr ||
               dynamic_cast<EditDateView*>(child) != nullptr;
    });
    if (top == nullptr) {
        return false;
    }
    tess::log("BaseLayout: Escape closes the screen's pop-up \"%s\"", top->getName().c_str());
    top->removeFromParentAndCleanup(true);
    return true;
}

void BaseLayout::backView() {
    if (overlayTakesBack() || closeOwnPopUp()) {
        return;
    }
    // A click on the back button ends a field's editing before the button
    // acts (the field's owner takes the text, with its checks): Escape
    // leaves the same way.
    if (const tess::RefPtr<tess::ui::EditBox> field{editedFieldUnder(this)}) {
        field->getEditBoxImpl()->closeKeyboard();
    }
    backCallback(nullptr);
}

void BaseLayout::onKeyPressed(tess::EventKeyboard::KeyCode key, tess::Event*) {
    switch (key) {
    case tess::EventKeyboard::KeyCode::KEY_ESCAPE:
        backView();
        break;
    case tess::EventKeyboard::KeyCode::KEY_MENU:
        showMenu();
        break;
    default:
        break;
    }
}

void BaseLayout::onKeyReleased(tess::EventKeyboard::KeyCode key, tess::Event*) {
    if (_scriptType == tess::kScriptTypeNone) {
        return;
    }
    tess::ScriptEngineProtocol* engine = tess::ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine) {
        return;
    }
    tess::KeypadScriptData data(static_cast<int>(key), this);
    tess::ScriptEvent event(tess::kKeypadEvent, &data);
    engine->sendEvent(&event);
}
