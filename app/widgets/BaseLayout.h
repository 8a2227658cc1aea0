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
// the stage is dropped, as a page off the stage hears nothing.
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
    // ask does not end as above: once the link is signed in (at once when
    // it is at the time-out, else at the next accepted sign-in), the
    // overlay is taken down if it is still up and this is called to read
    // what the server holds now (an ask of its own), and the page shows
    // that, or says the change failed when the server does not hold it.
    // The wait has no deadline; it ends when the page leaves the stage.
    // While it lasts, another ask with a recheck is refused as the link
    // refuses one (the "Cannot connect" box), so a change is never sent
    // twice before the page knows whether the first was made.
    // Null: the ask ends as above.
    std::function<void()> recheck;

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
    // What an ask of the style does when it ends unanswered (whenUnanswered,
    // or the recheck of a change whose answer was lost), held to the stage.
    netlink::UnansweredHandler unansweredOf(const AskStyle& style, const ShownOverlay& shown);
    // Calls recheck at the next accepted sign-in while the screen is on the
    // stage, the ask's overlay taken down first if it is still up.
    void recheckWhenSignedIn(std::function<void()> recheck, ShownOverlay shown);
    // The recheck now: the overlay down if still up, then recheck.
    static void recheckNow(const std::function<void()>& recheck, const ShownOverlay& shown);

    struct Waiting {
        uint8_t cmd;
        netlink::Subscription token;
    };
    std::vector<Waiting> m_asks;
    // Sends an ask with the style's wait and its end when unanswered, keeps
    // its wait (dropping those that are over) and shows the style's overlay;
    // false, with the refusal box where the style has it, when nothing went.
    bool sendAsk(const netlink::Request& request, netlink::ReplyHandler handler, const AskStyle& style,
                 netlink::UnansweredHandler unanswered, const ShownOverlay& shown);
    netlink::Subscriptions m_subscriptions;
    // The wait for the sign-in after which a change's outcome is read again
    // (one at a time: no second change goes while it lasts).
    netlink::Subscription m_recheck;

    // Whether this screen and every ancestor is visible and part of it lies
    // inside the window.
    bool isShown() const;
    // The screen that takes a key now, or null.
    static BaseLayout* keyReceiver();
};
