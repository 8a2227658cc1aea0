// BaseLayout: the base class of every full screen.
//
// A layout with a fixed set of virtual hooks (refresh, back, menu), a part
// type text and the screen's title bar pointer (m_topBar, set by the
// derived screen; the bar is a child of the screen, the pointer does not
// own it). Its value is the contract of backView, which decides what a
// back request closes, looking first at the running scene's direct
// children (by name, then by kind), then at the screen's own:
//   "loading" (busy overlay)         -> nothing: the request is ignored;
//   "alarm" (the alarm overlay)      -> nothing, as for the busy overlay;
//   "PopListView" (message/confirm)  -> hideMessageBox;
//   "UIEditCellButton::showCallback" -> that pick list is removed;
//   any other pick list or box, or
//   the input page (PopEditBox)      -> the top one goes: a list without a
//                                       pick, the page as its back button
//                                       (the field's editing ends first);
// then a pop-up on the screen itself (a box, the calendar, a search or
// time-step panel) -> the top one is removed, as a tap beside it would;
//   otherwise                        -> the screen's own backCallback(null),
//                                       after a field of the screen still
//                                       being edited has ended its editing
//                                       (as a click on the back button
//                                       ends it first).
// Escape reaches the back handling also while a text field is edited; the
// busy overlay, the alarm and the input page take it before any screen's
// own backView.
//
// Keys: the desktop keyboard reaches the screens on the stage through one
// keyboard listener, there while at least one screen is on the stage (the
// window maps Escape to key code 6 and the Menu key to 18). Each key goes
// to one screen only: the one that entered the stage last among those
// shown (it and its ancestors visible, and some of it inside the window),
// so one Escape closes one thing.
// onKeyPressed turns Escape into backView and Menu into showMenu.
//
// Requests: ask sends a request by the pages' send rule and hands its
// answer to the handler, subscribe hears a command's frames; both are held
// by the screen and end with it, and both are heard only while the screen
// is on the stage (onEnter to onExit): an answer that comes while it is off
// the stage is dropped, as a page off the stage hears nothing. A change
// whose answer is lost is read back (AskStyle::recheck), and while the page
// waits for that its controls take no press; a load that went with the
// connection is asked again once signed in (AskStyle::load). A screen whose
// views share one node (the hub screen's main and settings pages) hands the
// wait to the view that made the change (changedViewLeft).
//
// Main thread only.
#pragma once

#include "app/net/Reply.h"
#include "app/net/Session.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/UILayout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TopBar;
namespace widgets {
struct FrameParts;
struct PageFrame;
} // namespace widgets

// How a screen waits for an answer: the busy overlay (LoadingLayer.h:
// its time-out box, what its time-out does, its seconds) and whether a
// refused request shows the "Cannot connect" box.
//
// The ask itself gives up after `seconds` too (a second later when the
// overlay acts at its own time-out, so the overlay speaks first), and ends
// when its queued frame is dropped, a frame is refused for its length or
// the link leaves the connection its request went out on.
// Then the overlay is taken down (unless it already went at its own
// time-out) and onUnanswered is called; without one, the "Cannot connect"
// box (text 611) is shown when refusalBox is set, except at a time-out
// the overlay has already answered.
struct AskStyle {
    bool overlay = true;
    bool noPopView = false;
    bool removeOnTimeout = true;
    int seconds = 120;
    bool refusalBox = true;
    // False: the overlay stays when the answer comes; the handler or a
    // later frame takes it down (HideLoading).
    bool hideOnAnswer = true;
    // The page's own word when the ask ends without its answer (may be null).
    netlink::UnansweredHandler onUnanswered;
    // For a request that changes what the server keeps, whose answer may be
    // lost though the server carried it out. Its overlay ends without a
    // word at its time-out (no "Oops! Please Try Again.": the change may
    // have been made), the page staying as it was. When the link leaves
    // the connection the request went out on, or the ask times out, the
    // ask does not end as above: the page waits for the change's outcome.
    // Once the link is signed in (at once when it is at the time-out, else
    // at the next accepted sign-in) the ask's overlay is taken down if it
    // is still up and this is called to read what the server holds now
    // (the read-back), and the page shows that, or says the change failed
    // when the server does not hold it.
    //
    // The read-back is asked once for each sign-in: every ask the page
    // makes in this call, or in the handler of a read-back's answer, is
    // part of it. One that ends without its answer ends as the change's
    // ask would at its time-out (with a recheck in its style: without a
    // word, its overlay taken down when nothing can answer it any more) or
    // as its style says otherwise, and is not asked again then: the next
    // accepted sign-in reads back again. So is one of a recheck style
    // answered with a status other than 1, or whose handler finds what it
    // read unreadable (readBackTellsNothing): it says nothing of the change.
    //
    // A read-back shows no overlay of its own (the change's has had its
    // time): it runs under the page's checking sign.
    //
    // The wait lasts from the loss until a read-back's answer has been
    // handled with no other read-back still out; it has no deadline and
    // ends when the page leaves the stage (or a fresh read of what the
    // change touched settles it, freshReadSettlesChange). While a read-back
    // can still answer, or the link is to sign in again before one can be
    // asked, the page shows the busy sign on itself (the spinner, letting
    // touches through, hidden while a busy overlay covers the window) and a
    // press let go on any control of the page but its back button (and a
    // box the page put on itself) is refused before the control acts:
    // while the link is to sign in again with the "Cannot connect" box (the
    // box goes when what it refused for is over), while a read-back is out
    // (the link is up) without a word, under the sign. Once a read-back has
    // ended without telling anything while the connection holds, the page
    // takes presses until the next sign-in reads back.
    // Another ask with a recheck made during the wait (a change pressed
    // again) is never sent before the page knows whether it is made. Once
    // a read-back has told nothing with the connection kept, the change's
    // own read-back is asked at the press and the change goes only when
    // that finds it not made (sendPressedChange), so nothing is made twice;
    // found made, the page tells so as for a lost answer; told nothing, the
    // change is not sent and "Oops! Please Try Again." says so, as it says
    // a change found not made with nothing pressed (tellChangeNotMade).
    // While a read-back is out the change is refused without a box (that
    // read-back ends within its time), while the link is to sign in again
    // with the "Cannot connect" box.
    // Escape and scrolling work as ever.
    // Null: the ask ends as above.
    std::function<void()> recheck;
    // Called when the request goes out: at once, or, for a change pressed
    // while the last one's outcome is unknown, once the read-back finds it
    // not made (never when it is not sent). What goes with the request
    // (a word in the log, a frame sent beside it) goes here. May be null.
    std::function<void()> onSent;
    // For the page's own load (what it shows once opened): when its request
    // cannot go (the link is down) or went with the connection (the link
    // left the connection it went out on, or its queued frame was dropped)
    // the ask ends as above and is made again, the same way, at the next
    // accepted sign-in while the page is on the stage; the "Cannot connect"
    // box that told of it goes when a load's answer comes. Not for a
    // read-back (which is read again itself).
    bool load = false;
    // For a load the page asks by a step of its own (an overlay or a state
    // of the page's set around the ask): that step, made instead of the
    // same ask when the load is asked again. Null: the same ask.
    std::function<void()> askAgain;

    // Whether the overlay ends itself at its time-out (removed, with or
    // without its box).
    [[nodiscard]] bool overlayEndsItself() const { return overlay && (!noPopView || removeOnTimeout); }

    // Neither overlay nor box: a request sent from an answer's handler.
    static AskStyle quiet() {
        AskStyle style;
        style.overlay = false;
        style.refusalBox = false;
        return style;
    }
    // No overlay, but the box when the request is refused.
    static AskStyle withoutOverlay() {
        AskStyle style;
        style.overlay = false;
        return style;
    }
    // The default style for a change whose outcome is read back by recheck
    // when its answer is lost (above).
    static AskStyle changing(std::function<void()> recheck) {
        AskStyle style;
        style.recheck = std::move(recheck);
        return style;
    }
    // The default style for a page's load, asked again once signed in when
    // it went with the connection (above).
    static AskStyle loading() {
        AskStyle style;
        style.load = true;
        return style;
    }
};

// The time-out the ask of that style waits for its answer, and what it
// does when it ends without one (see AskStyle). Shared by the screens'
// ask and the sign-in pages' PageRequests.
[[nodiscard]] double answerWithin(const AskStyle& style);
[[nodiscard]] netlink::UnansweredHandler whenUnanswered(const AskStyle& style);

class BaseLayout : public tess::ui::Layout {
public:

    bool init() override;
    void onEnter() override;
    // Leaving the stage also takes away what a box opened for this screen
    // could still do to it (PopListView::pageLeftStage).
    void onExit() override;
    // The screen that takes the keys now, or null: the page a box opened
    // now on the running scene is for (PopListView.h).
    [[nodiscard]] static BaseLayout* screenOnTop() { return keyReceiver(); }

    // Refresh what the screen shows (empty here).
    virtual void updateState();
    // Leave the screen (empty here); screens bind their back button to it.
    virtual void backCallback(tess::Ref* /*sender*/);
    // Handle a back request (see the class comment).
    virtual void backView();
    // Show the screen's menu (empty here).
    virtual void showMenu();
    virtual std::string getPartType() const;
    virtual void setPartType(std::string partType);
    // Escape (6) runs backView, Menu (18) showMenu, other keys nothing.
    virtual void onKeyPressed(tess::EventKeyboard::KeyCode key, tess::Event* event);
    // Hands the key to a script engine when the screen has a script type.
    virtual void onKeyReleased(tess::EventKeyboard::KeyCode key, tess::Event* event);

protected:
    BaseLayout() = default;
    ~BaseLayout() override = default;

    // The page frame (PageFrame.h) on this screen, its bar kept in m_topBar.
    widgets::FrameParts addPageFrame(const widgets::PageFrame& frame);
    // The first steps of a back request: true when an overlay of the
    // running scene takes it (busy: ignored; a box, or the pick list or
    // box on top: closed without a pick), so the screen stays.
    static bool overlayTakesBack();
    // The next step: true when a pop-up on the screen itself takes the
    // request (the top one is closed as a tap beside it would).
    virtual bool closeOwnPopUp();
    // The back action of a screen's back button: its own backCallback.
    [[nodiscard]] std::function<void(tess::Ref*)> backToCallback();

    // Sends the request (the session's ask); true when it went. Refused:
    // the "Cannot connect" box (text 611) unless the style is quiet. Sent:
    // the busy overlay of the style, removed when the answer comes, just
    // before the handler is called with it.
    bool ask(const netlink::Request& request, netlink::ReplyHandler onReply, const AskStyle& style = AskStyle());
    bool ask(uint8_t cmd, const std::string& payload, netlink::ReplyHandler onReply,
             const AskStyle& style = AskStyle());
    bool askQuietly(uint8_t cmd, const std::string& payload, netlink::ReplyHandler onReply) {
        return ask(cmd, payload, std::move(onReply), AskStyle::quiet());
    }
    // Whether an ask of that command is still waiting for its answer.
    [[nodiscard]] bool awaits(uint8_t cmd) const;
    // Ends every ask still waiting: their answers then go to later asks of
    // their commands (a page that leaves for good, so the next page's asks
    // are not answered with what this one asked for).
    void giveUpAsks() { m_asks.clear(); }
    // Said by the handler of a read-back's answer when what it read cannot
    // be read (a list that is not one): it tells nothing of the change, and
    // the read-back ends as one unanswered while the connection holds.
    void readBackTellsNothing();
    // Said by the handler of a read-back's answer that finds the change not
    // made: true when a change was pressed while the outcome was unknown;
    // it goes once the read-back is over, and the handler says no word of
    // failure. False: nothing waits to go; the handler tells as it would.
    [[nodiscard]] bool sendPressedChange();
    // Said by the handler of a read-back's answer that finds the change not
    // made, the page left as it was: the change pressed meanwhile goes
    // (sendPressedChange); with none, "Oops! Please Try Again." says the
    // change failed. The server has just answered, so the change went
    // unanswered: no "Cannot connect", which is for a link that refuses.
    void tellChangeNotMade();
    // The page has just read afresh what its change touched and shows it:
    // the wait for the change's outcome ends, unless a read-back is out.
    void freshReadSettlesChange();
    // Whether the page waits to be told whether its change was made (not
    // while a read-back's answer is being told).
    [[nodiscard]] bool awaitsChangeOutcome() const { return m_check != nullptr && m_check->reading == 0; }
    // On a screen whose views share one node: the view that made the change
    // has been replaced by another, to which the wait for its outcome does
    // not belong. Its presses are taken; the read-back goes on and its
    // outcome is told when it comes.
    void changedViewLeft();
    // Hears the frames of the command (every type, or one) while on the stage.
    void subscribe(uint8_t cmd, netlink::ReplyHandler handler);
    void subscribe(uint8_t cmd, uint8_t type, netlink::ReplyHandler handler);

    // ----- An ask that takes only its own kind of answer ---------------------
    // As ask, but an answer of the command that `fits` turns down (another
    // screen's late answer to the same command, say) is passed by: the
    // overlay stays and the wait goes on for the next answer.
    bool askFor(const netlink::Request& request, std::function<bool(const netlink::Reply&)> fits,
                netlink::ReplyHandler onReply, const AskStyle& style = AskStyle());

    std::string m_partType;
    TopBar* m_topBar = nullptr; // child of the screen, not owned

private:
    // The part of the back handling that comes before any screen's own:
    // true when the busy overlay or the alarm is up (the request is
    // ignored) or the input page lies on top (it is closed as its back
    // button would close it). The key listener asks it before it hands
    // Escape to a screen, whatever that screen's backView does.
    static bool windowOverlayTakesBack();
    // The handler, called only while the screen is on the stage, with the
    // screen held for the call (a handler may close it).
    netlink::ReplyHandler whileOnStage(netlink::ReplyHandler handler);
    // askFor's wait for the next answer of the command, held in m_asks,
    // ending unanswered as the first wait would at its deadline.
    void waitForFitting(uint8_t cmd, std::shared_ptr<netlink::ReplyHandler> take,
                        const netlink::UnansweredHandler& unanswered, double deadline);
    // The unanswered handler, called only while the screen is on the stage.
    netlink::UnansweredHandler whileOnStage(netlink::UnansweredHandler handler);
    // The busy overlay an ask put up (null until it is up, and without one),
    // so its end takes down that overlay and no other.
    using ShownOverlay = std::shared_ptr<tess::RefPtr<tess::Node>>;
    // A change whose answer was lost, while the page waits for its outcome
    // (see AskStyle::recheck).
    struct ChangeCheck {
        std::function<void()> readBack; // the style's recheck
        int out = 0;     // read-back asks waiting for their answers
        int reading = 0; // readBack, or a read-back answer's handler, running
        // The last read-back ended unanswered (or told nothing) while the
        // connection held: the page takes presses until the next one.
        bool toldNothing = false;
        bool viewLeft = false; // changedViewLeft
        // A change pressed while the outcome was unknown, sent once the
        // read-back finds it not made (sendPressedChange), else dropped.
        std::function<void()> pressed;
        bool pressedNotMade = false;
    };
    using Check = std::shared_ptr<ChangeCheck>;
    // A load's request and the same ask made again (null: not a load).
    struct LostLoad {
        netlink::Request request;
        std::function<void()> askAgain;
    };
    // The check whose read-back is being asked now (an ask made now is part
    // of it), or null.
    [[nodiscard]] Check readBackUnderway() const;
    // The handler of a read-back ask's answer: counted, and the wait ends
    // after it when nothing more is out. One of a changing style (the
    // pages' reads of what the server holds) answered with a status other
    // than 1 tells nothing: it ends as unanswered, the handler not called.
    netlink::ReplyHandler answeredFor(const Check& check, netlink::ReplyHandler handler, bool changing);
    // What an ask of the style does when it ends unanswered (whenUnanswered;
    // the wait for a change's outcome; a read-back to be read again; a load
    // asked again), held to the stage.
    netlink::UnansweredHandler unansweredOf(const AskStyle& style, const ShownOverlay& shown, LostLoad load,
                                            const Check& readBack);
    // The wait for a lost change's outcome begins (or takes in one more
    // change's read-back, when one is under way already).
    Check beginCheck(std::function<void()> readBack);
    // Reads back at the next accepted sign-in while the screen is on the
    // stage, the overlay taken down first if it is still up.
    void recheckWhenSignedIn(const Check& check, ShownOverlay shown);
    // The read-back now: the overlay down if still up, then readBack.
    void recheckNow(const Check& check, const ShownOverlay& shown);
    // Ends the wait when the read-back has been answered and nothing is out.
    void settleCheck(const Check& check);
    void endCheck();
    // A read-back that ended without telling anything: read again at the
    // next sign-in, the page's presses taken meanwhile while the
    // connection holds. A change pressed meanwhile is not sent.
    void toldNothing(const Check& check);
    // The change pressed meanwhile is not sent: the person is told to try
    // again (linkHolds) or that the link cannot be reached.
    void dropPressed(const Check& check, bool linkHolds);
    // Whether a read-back is out (or being asked) for the wait.
    [[nodiscard]] bool readingBack() const;
    // A change pressed while the wait lasts: when the last read-back told
    // nothing with the connection kept, none is out and the link is signed
    // in, its own read-back is asked now and send is held for its outcome
    // (true); otherwise false, nothing asked.
    bool readBackBeforeSending(const AskStyle& style, std::function<void()> send);
    // The style of an ask made as part of a read-back: no overlay of its own.
    static AskStyle underCheckingSign(const AskStyle& style, const Check& readBack);
    // Whether a press on the page's controls waits for a change's outcome:
    // while a read-back can still answer, or the link is to sign in again
    // before one can be asked.
    [[nodiscard]] bool refusesPresses() const;
    // The "Cannot connect" box, kept in *keep (may be null) to be taken
    // down when what it refused for is over.
    void tellRefused(tess::RefPtr<tess::Node>* keep);
    // The handler of a load's answer: the box that told of its loss goes.
    netlink::ReplyHandler loadAnswered(netlink::ReplyHandler handler);
    // The busy sign on the page while the wait lasts.
    void showCheckingSign();
    // Whether a press let go on the widget acts: not on a control of a page
    // waiting for its change's outcome, its back button aside.
    static bool pressReaches(tess::ui::Widget* widget);
    [[nodiscard]] bool isBackButton(const tess::ui::Widget* widget) const;
    // The same load asked again at the next accepted sign-in (one of each).
    void askAgainWhenSignedIn(LostLoad load);
    // What an ask returns; a load that could not go is asked again too.
    bool sentOrLater(bool sent, const LostLoad& load);

    struct Waiting {
        uint8_t cmd;
        netlink::Subscription token;
    };
    std::vector<Waiting> m_asks;
    // Sends an ask with the style's wait and its end when unanswered, keeps
    // its wait (dropping those that are over) and shows the style's overlay;
    // false, with the refusal box where the style has it, when nothing went.
    // A read-back ask that cannot go is read again at the next sign-in.
    bool sendAsk(const netlink::Request& request, netlink::ReplyHandler handler, const AskStyle& style,
                 netlink::UnansweredHandler unanswered, const ShownOverlay& shown, const Check& readBack);
    netlink::Subscriptions m_subscriptions;
    // The wait for a lost change's outcome (null: none), and for the
    // sign-in after which it is read back.
    Check m_check;
    netlink::Subscription m_recheck;
    // The refusal box told while the wait lasts, and the box that told of a
    // lost load; each taken down when what it told of is over.
    tess::RefPtr<tess::Node> m_refusalBox;
    tess::RefPtr<tess::Node> m_lostLoadBox;
    // Loads that went with the connection, asked again at the next
    // accepted sign-in.
    std::vector<LostLoad> m_lostLoads;
    netlink::Subscription m_loadsAtSignIn;

    // Whether this screen and every ancestor is visible and part of it lies
    // inside the window.
    bool isShown() const;
    // The screen that takes a key now, or null.
    static BaseLayout* keyReceiver();
};
