/*
 * Carries the controller screens' requests to a hub and builds the frame, message boxes, timers
 * and waiting pictures they share. The three sending functions differ in what follows:
 * askController takes a reply handler and goes through the host, sendToController just sends, and
 * sendToControllerOrOwe lets the session keep a request as owed. All three first turn down
 * destination 0. A screen calls initFrame before it adds rows, because that is where m_listView is
 * set.
 */
#include "app/zwave/controllers/ZWaveControllerScreen.h"

#include "app/common/Globals.h"
#include "app/i18n/Texts.h"
#include "app/i18n/Language.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIUtils.h"
#include "engine/2d/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/UIButton.h"

namespace zwave {

namespace {

// The rest is split evenly into margins. In a list 400 wide the text is 320 wide and starts at 40.
constexpr float kStatusTextShare = 0.8f; // of the list's width
constexpr float kTurnSeconds = 1.0f;
constexpr float kTurnDegrees = 360.0f;

} // namespace

std::string controllerText(int tag) { return Language::GetShowStringByKey(tag); }

namespace {

// Address 0 stands for "no target". It is stopped here, before the session sees it, and the log
// line names the command that was held back.
bool hasDestination(uint8_t cmd, uint32_t destination) {
    if (destination == 0) {
        tess::log("ZWaveController: command %d not sent: no controller or device to send it to", cmd);
        return false;
    }
    return true;
}

} // namespace

// Builds the request without checking the destination, so callers go through hasDestination first.
netlink::Request controllerRequest(uint8_t cmd, const std::string& payload, uint32_t destination) {
    return netlink::requestOn(netlink::Request::Road::Send, cmd, payload, kCryptoAES, destination);
}

// False means that no request was made and onReply will not be called for destination 0. The box
// then appears only if the style asks for it, which lets a background request fail quietly.
bool askController(ControllerHost& host, uint8_t cmd, const std::string& payload, uint32_t destination,
                   netlink::ReplyHandler onReply, const AskStyle& style) {
    if (!hasDestination(cmd, destination)) {
        if (style.refusalBox) {
            host.showMessage(controllerText(kTextCannotConnect), nullptr);
        }
        return false;
    }
    return host.request(controllerRequest(cmd, payload, destination), std::move(onReply), style);
}

// The && stops at a zero destination, so sendFrame is not reached. No reply handler is attached; a
// screen that wants the answer has to listen for it separately.
bool sendToController(uint8_t cmd, const std::string& payload, uint32_t destination) {
    return hasDestination(cmd, destination) &&
           netlink::session().sendFrame(cmd, FRAME_CMD_REQ, payload, kCryptoAES, destination);
}

// A request without a destination is reported as Dropped and not owed, since sending it later
// would still have nowhere to go.
netlink::OwedRequest sendToControllerOrOwe(uint8_t cmd, const std::string& payload, uint32_t destination) {
    if (!hasDestination(cmd, destination)) {
        return netlink::OwedRequest::Dropped;
    }
    return netlink::session().sendOrOwe(controllerRequest(cmd, payload, destination));
}

// ----- The frame ------------------------------------------------------------------

bool ZWaveControllerScreen::initFrame(tess::Size size, const std::string& title, const std::function<void()>& back) {
    if (!BaseLayout::init()) {
        return false;
    }
    setContentSize(size);
    // The back button is there even when the screen has no back action yet.
    widgets::PageFrame frame(title, [back](tess::Ref*) {
        if (back) {
            back();
        }
    });
    frame.list = true;
    // The list is not tested here, and initFrame succeeds even if it is null. The methods that add
    // rows therefore check m_listView themselves.
    m_listView = addPageFrame(frame).list;
    return true;
}

// ----- The host ------------------------------------------------------------------

bool ZWaveControllerScreen::request(const netlink::Request& request, netlink::ReplyHandler onReply,
                                    const AskStyle& style) {
    return ask(request, std::move(onReply), style);
}

bool ZWaveControllerScreen::requestFor(const netlink::Request& request, std::function<bool(const netlink::Reply&)> fits,
                                       netlink::ReplyHandler onReply, const AskStyle& style) {
    return askFor(request, std::move(fits), std::move(onReply), style);
}

void ZWaveControllerScreen::hear(uint8_t cmd, uint8_t type, netlink::ReplyHandler handler) {
    subscribe(cmd, type, std::move(handler));
}

void ZWaveControllerScreen::showLoading() { ShowLoading(false, true, kBusySeconds); }

void ZWaveControllerScreen::hideLoading() { HideLoading(); }

void ZWaveControllerScreen::showMessage(const std::string& text, std::function<void()> closed) {
    // Without follow-up work there is nothing to guard, so the screen is not kept alive for the
    // box.
    if (!closed) {
        showMessageBox(text, "", nullptr);
        return;
    }
    // The box lives on the running scene and may outlast the screen: it
    // keeps the screen alive and acts only while the screen is shown.
    tess::RefPtr<ZWaveControllerScreen> keep(this);
    showMessageBox(text, "", [keep, closed](tess::Ref*) {
        // The reference prevents a dangling pointer, but a screen that has been replaced must not
        // act, for example by loading another page over the present one. Its closed work is then
        // skipped.
        if (keep->isRunning()) {
            closed();
        }
    });
}

void ZWaveControllerScreen::showMessageDoing(const std::string& text, std::function<void()> work,
                                             std::function<void()> closed) {
    // Must exist before showMessage makes the box, and stays in scope until that call returns, so
    // that the work goes to this box. Unlike closed, work is not tied to the screen still being
    // shown.
    const PopListView::CloseWorkForNextBox boxWork([work](bool) {
        if (work) {
            work();
        }
    });
    showMessage(text, std::move(closed));
}

// A key has at most one timer. Starting "poll" at 5 seconds and again at 2 leaves just the
// 2-second one, counted from the second call.
void ZWaveControllerScreen::startTimer(const std::string& key, float seconds, bool repeat,
                                       std::function<void()> fire) {
    if (isScheduled(key)) {
        unschedule(key);
    }
    auto run = [this, fire](float) {
        // Without this reference, fire could release the last hold on the screen while its own
        // timer callback is still running.
        tess::RefPtr<ZWaveControllerScreen> keep(this); // the action may replace the screen
        fire();
    };
    if (repeat) {
        schedule(run, seconds, key);
    } else {
        scheduleOnce(run, seconds, key);
    }
}

// Stopping a key that has no timer does nothing, so callers need not ask timerScheduled first.
void ZWaveControllerScreen::stopTimer(const std::string& key) {
    if (isScheduled(key)) {
        unschedule(key);
    }
}

bool ZWaveControllerScreen::timerScheduled(const std::string& key) { return isScheduled(key); }

// ----- Rows ----------------------------------------------------------------------

tess::ui::Text* ZWaveControllerScreen::pushStatusRow() {
    if (m_listView == nullptr) {
        return nullptr;
    }
    const float width = m_listView->getContentSize().width;
    tess::ui::Layout* row = tess::ui::Layout::create();
    tess::ui::Text* text = tess::ui::Text::create("", FONT_Regular, kStatusFontSize);
    if (row == nullptr || text == nullptr) {
        return nullptr;
    }
    row->setContentSize(tess::Size(width, kRowHeight));
    text->setAnchorPoint(tess::Vec2(0, 0.5f));
    // Turns off sizing by content. The text starts empty and is filled in later, and its box must
    // keep the width set below whatever it holds.
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(tess::Size(width * kStatusTextShare, kRowHeight));
    // The anchor is at the left edge, so half the text's own width is subtracted to centre the box
    // in the row.
    text->setPosition(tess::Vec2(width / 2 - text->getContentSize().width / 2, kRowHeight * 0.5f));
    text->setTextColor(AppFontColor4B);
    row->addChild(text);
    m_listView->pushBackCustomItem(row);
    return text;
}

// Both out-parameters may be null. *spinner is written only when the turning picture was made, so
// the caller should set it to null beforehand; *picture is written whenever the area exists, and
// is null if the picture failed.
tess::ui::Layout* ZWaveControllerScreen::makeSpinnerArea(tess::ui::ImageView** spinner,
                                                         tess::ui::ImageView** picture) {
    const tess::Size screen = getContentSize();
    tess::ui::Layout* area = tess::ui::Layout::create();
    if (area == nullptr) {
        return nullptr;
    }
    const tess::Size spacer(screen.width, screen.height * kSpacerShare);
    if (tess::ui::Layout* top = UIUtils::createLayout(spacer)) {
        area->addChild(top);
    }
    // The controller's own picture under the turning arc: the firmware
    // page's camera would say the wrong thing here.
    tess::ui::ImageView* loading = tess::ui::ImageView::create(kProgressPicture);
    if (loading != nullptr) {
        loading->setAnchorPoint(tess::Vec2(0.5f, 0));
        loading->setPositionX(screen.width / 2);
        area->addChild(loading);
        if (tess::ui::ImageView* turning = tess::ui::ImageView::create("camera_loading_imperfect.png")) {
            const tess::Size size = loading->getContentSize();
            turning->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
            turning->setPosition(tess::Vec2(size.width / 2, size.height / 2));
            // Added as a child of the picture, so it moves with it and is centred in the picture's
            // own coordinates. It can be found again by kSpinnerTag.
            loading->addChild(turning, kSpinnerTag, kSpinnerTag);
            // One full turn takes a second. Ending on 360 degrees matches the starting position,
            // so the repeat shows no jump.
            turning->runAction(tess::RepeatForever::create(
                tess::Sequence::create(tess::RotateBy::create(kTurnSeconds, kTurnDegrees), nullptr)));
            if (spinner != nullptr) {
                *spinner = turning;
            }
        }
    }
    if (picture != nullptr) {
        *picture = loading;
    }
    return area;
}

tess::ui::Layout* ZWaveControllerScreen::pushSpinnerArea(tess::ui::ImageView** spinner) {
    tess::ui::Layout* area = makeSpinnerArea(spinner, nullptr);
    if (area == nullptr || m_listView == nullptr) {
        return nullptr;
    }
    const tess::Size screen = getContentSize();
    if (tess::ui::Layout* bottom = UIUtils::createLayout(tess::Size(screen.width, screen.height * kSpacerShare))) {
        area->addChild(bottom);
    }
    // Runs after the top spacer, the picture and the bottom spacer are in place, since it works on
    // the area's contents, and before the area joins the list.
    UIUtils::checkLayoutContextSize(area);
    m_listView->addChild(area);
    return area;
}

} // namespace zwave
