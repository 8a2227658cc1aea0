// The cloud storage screen: its frame, the list page, the way back and the
// storage replies. The editors' pages are built in their own files.
#include "app/plans/CloudStorage.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/plans/StorageRules.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UIUtils.h"
#include "engine/2d/Scene.h"
#include "engine/base/Clock.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"

#include <new>

namespace plans_screen {

// The commands whose every answer the screen handles.
constexpr uint8_t kAnsweredCommands[] = {FRAME_CMD_STORAGE_SPACES,  FRAME_CMD_STORAGE_BIND,  FRAME_CMD_STORAGE_CANCEL,
                                         FRAME_CMD_PAY_NONCE,       FRAME_CMD_STORE_PURCHASE, FRAME_CMD_PLAN_PAY,
                                         FRAME_CMD_PAY_CLIENT_TOKEN, FRAME_CMD_CAMERA_EDIT};

// How long the overlay may stay up while startCardPayment waits for the client token.
constexpr int kCardBusySeconds = 10;
constexpr int kValueFontSize = 24;
constexpr float kValueWidth = 175;
// The plan whose successful payment is confirmed in a box before the list is asked for again; see
// showPaid.
constexpr const char* kGoogleStoragePlan = "google_storage";

using plans::text;

std::string cameraValue(const strTag_Camera_Info& camera) {
    return UIUtils::cutStrByLength(camera.name, FONT_Regular, kValueFontSize, kValueWidth);
}

// A row's name as it fits between the row's left margin and its value: a
// name with room is shown whole; a longer one has its "History" shortened,
// and what still does not fit is cut with dots.
constexpr float kTitleGap = 20;
// With a row of 720, a margin of 24 and a value 100 wide, the right edge is at 660 and the name
// gets 660 - 100 - 24 - 20 = 516. The two font sizes must match those makeSpaceRow sets on the
// row, or the measured widths no longer fit what is drawn.
std::string fittedTitle(const std::string& title, const std::string& value, float rowWidth) {
    const int nameSize = static_cast<int>(app_size_large - 2);
    const float margin = static_cast<float>(UI_MARGIN);
    const float valueRight = rowWidth - 2.5f * margin; // where the row puts its value's right edge
    const float room =
        valueRight - UIUtils::textWidth(value, FONT_Regular, static_cast<int>(app_size_large - 8)) - margin - kTitleGap;
    if (UIUtils::textWidth(title, FONT_Regular, nameSize) <= room) {
        return title;
    }
    return UIUtils::cutStrByLength(plans::shortenTitle(title), FONT_Regular, nameSize, room);
}

// A reply whose message is missing or not a string yields an empty text.
void errorBox(const MYJson::Value& reply) {
    const MYJson::Value& message = reply["message"];
    showMessageBox(message.isString() ? message.asString() : std::string(), "", nullptr);
}

} // namespace plans_screen

using namespace plans_screen;

// The id -1 means that no space is selected; the store's lookups give the same id when they find
// nothing.
CloudStorage::CloudStorage() { m_selectedSpace.id = -1; }

CloudStorage* CloudStorage::create(tess::Size size) {
    return tess::initAutoreleased(new (std::nothrow) CloudStorage(), size);
}

bool CloudStorage::init(tess::Size size) {
    if (!BaseLayout::init()) {
        return false;
    }
    setContentSize(size);
    if (tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround)) {
        background->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        background->setPosition(tess::Vec2(WINSIZE.width / 2, WINSIZE.height / 2));
        addChild(background, -1);
    }
    widgets::PageFrame frame(text(kTextCloudStorageTitle), backToCallback());
    frame.list = true;
    m_listView = addPageFrame(frame).list;
    // These subscriptions take the answers that come while no ask for the command is open. Both
    // routes end in onServerFrameEvent, and the test of awaits keeps an answer from being handled
    // twice.
    for (const uint8_t cmd : kAnsweredCommands) {
        subscribe(cmd, FRAME_CMD_RES, [this](const netlink::Reply& reply) {
            // An answer one of the screen's asks waits for comes through the ask.
            if (!awaits(reply.cmd)) {
                onServerFrameEvent(reply);
            }
        });
    }
    return true;
}

void CloudStorage::setBackView(tess::Node* node) {
    // A null node keeps the view set earlier.
    if (node != nullptr) {
        m_backView = node;
    }
}

// ---------------------------------------------------------------------------
// Entry, exit and the list request

void CloudStorage::onEnter() {
    BaseLayout::onEnter();
    tess::log("CloudStorage: shown");
    // The list is asked for on each entry; its answer builds the page through loadLayout.
    showStorageList();
}

void CloudStorage::onExit() {
    if (m_waitingOauth) {
        endOauthWait(); // nobody listens once the screen has gone
    }
    BaseLayout::onExit();
}

void CloudStorage::showStorageList() { sendWithBusy(FRAME_CMD_STORAGE_SPACES, "{}"); }

// The result tells only whether the request was queued. startCardPayment puts up its overlay on
// that result, so a refused request leaves none behind.
bool CloudStorage::send(uint8_t cmd, const std::string& payload, bool refusalBox) {
    AskStyle style;
    style.overlay = false; // each sender puts up its own, which the answer's handling takes down
    style.refusalBox = refusalBox;
    const bool queued = ask(cmd, payload, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); }, style);
    tess::log("CloudStorage: request %d %s", cmd, queued ? "sent" : "refused, the link is down");
    return queued;
}

void CloudStorage::sendWithBusy(uint8_t cmd, const std::string& payload) {
    // The ask's own overlay, so that a load gone with the connection takes
    // it down with it and is asked again, under it, once signed in.
    AskStyle style = AskStyle::loading();
    style.seconds = kBusySeconds;
    style.hideOnAnswer = false; // the answer's handling takes the overlay down
    const bool queued = ask(cmd, payload, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); }, style);
    tess::log("CloudStorage: request %d %s", cmd, queued ? "sent" : "refused, the link is down");
}

// For requests that alter something on the server. Unlike send, the style carries the change
// itself, so that when no answer comes the storage or camera list can be read to learn whether it
// took effect.
bool CloudStorage::sendChange(uint8_t cmd, const std::string& payload, const Change& change) {
    const bool queued =
        ask(cmd, payload, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); }, changingStyle(change));
    tess::log("CloudStorage: change %d %s", cmd, queued ? "sent" : "not sent");
    return queued;
}

// Covers the ways a change can end without its answer: readBack looks for it on the server when
// the outcome is unknown, and onUnanswered settles it and tells the user when it was not sent on.
// The change is captured by value because these callbacks run after the sender has returned.
AskStyle CloudStorage::changingStyle(const Change& change) {
    AskStyle style = AskStyle::changing([this, change] { readBack(change); });
    style.seconds = kBusySeconds;
    style.hideOnAnswer = false; // the answer's handling takes the overlay down (or keeps it)
    // Not sent on (its queued frame dropped): the server never got it.
    style.onUnanswered = [settled = change.settled](netlink::Unanswered) {
        if (settled) {
            settled();
        }
        showMessageBox(text(kTextCannotConnect), "", nullptr);
    };
    return style;
}

// Finds out from a fresh list whether a change took effect. It reuses changingStyle, so the read
// carries the same handling for a missing answer as the change did.
void CloudStorage::readBack(const Change& change) {
    AskStyle reading = changingStyle(change);
    // This answer does not pass through onServerFrameEvent, which would take the overlay down, so
    // the ask has to do it.
    reading.hideOnAnswer = true;
    (void)ask(
        change.list, "{}",
        [this, change](const netlink::Reply& reply) {
            const MYJson::Value& list = reply.json["list"];
            // Without a list the outcome stays unknown, so settled is not called. For a purchase
            // this keeps m_spacesBeforePurchase, and the next attempt has to read the list before
            // it pays.
            if (!reply.ok() || !list.isArray()) {
                readBackTellsNothing(); // no list to look in
                return;
            }
            AccountData* account = AccountData::getInstance();
            // Stored before made runs, because made may redraw the page from AccountData without
            // another request.
            if (change.list == FRAME_CMD_STORAGE_SPACES) {
                account->setStorageSpaceData(reply.payload);
            } else {
                account->setCameraList(reply.payload);
            }
            const bool made = change.held(list);
            // Returning here skips settled on purpose: for a purchase, the list noted before the
            // first attempt must remain the one later lists are compared with.
            if (!made && sendPressedChange()) {
                // The change pressed meanwhile goes once the read-back is
                // over: its outcome is unknown until it is answered.
                return;
            }
            // Runs whether the change was made or not, since both outcomes are now known.
            if (change.settled) {
                change.settled();
            }
            if (made) {
                tess::log("CloudStorage: the server holds the change whose answer was lost");
                change.made();
                return;
            }
            tellChangeNotMade();
        },
        reading);
}

// Ties a storage space to a camera; camera id 0 releases the space, as releaseEditedCamerasSpace
// uses it. If the answer is lost, the change counts as made when the space read back holds this
// camera id.
bool CloudStorage::sendBind(int billingId, uint32_t cameraId) {
    MYJson::Value request(MYJson::objectValue);
    request["billingId"] = billingId;
    request["cameraId"] = static_cast<MYJson::UInt>(cameraId);
    Change change;
    change.list = FRAME_CMD_STORAGE_SPACES;
    change.held = [billingId, cameraId](const MYJson::Value& spaces) {
        return plans::spaceHoldsCamera(spaces, billingId, cameraId);
    };
    // readBack has already stored the new list, so drawing it is enough.
    change.made = [this] { loadLayout(); };
    return sendChange(FRAME_CMD_STORAGE_BIND, QelUtils::getFastString(request), change);
}

// Sends a purchase without paying twice for one whose outcome is unknown. m_spacesBeforePurchase
// is set from the moment a purchase is queued until its outcome is known. While it is set, a new
// purchase is refused if an answer is still due, goes through readBeforePaying if none is, or is
// handed to sendChange if the screen already waits for a change's outcome. A true result can
// therefore mean that only the list was asked for so far.
bool CloudStorage::sendPurchase(uint8_t cmd, const std::string& payload, const std::string& planId) {
    if (m_spacesBeforePurchase && !awaitsChangeOutcome()) {
        if (purchaseAnswerAwaited()) {
            // What tells of the earlier one comes within its time: its
            // answer, or at its time-out the read-back.
            tess::log("CloudStorage: a purchase waits for its answer; another is not sent meanwhile");
            return false;
        }
        readBeforePaying(cmd, payload, planId);
        return true;
    }
    // What the store listed before the purchase whose outcome is unknown (a
    // space new since is its earlier twin's), else now. With one unknown the
    // screen's wait for its outcome reads this purchase's own read-back
    // before it goes.
    const std::vector<StorageSpaceData> before =
        m_spacesBeforePurchase ? *m_spacesBeforePurchase : AccountData::getInstance()->getStorageSpaceData();
    Change change;
    change.list = FRAME_CMD_STORAGE_SPACES;
    // If before holds spaces 4 and 7 and the list read back holds 4, 7 and 9, with 9 on this plan,
    // then 9 is the purchase.
    change.held = [before, planId](const MYJson::Value& spaces) {
        return plans::listHoldsNewSpaceOf(before, spaces, planId);
    };
    change.made = [this, cmd] { purchaseMade(cmd); };
    change.settled = [this] { m_spacesBeforePurchase.reset(); };
    const bool sent = sendChange(cmd, payload, change);
    // Noted only once the request is queued: a refused one leaves no outcome to find out, and
    // noting it would force a needless read before the next attempt.
    if (sent) {
        m_spacesBeforePurchase = before;
    }
    return sent;
}

// The storage list counts as well, because it may be the read that decides an earlier purchase. A
// second press during readBeforePaying is refused for that reason.
bool CloudStorage::purchaseAnswerAwaited() const {
    return awaits(FRAME_CMD_PLAN_PAY) || awaits(FRAME_CMD_PAY_NONCE) || awaits(FRAME_CMD_STORAGE_SPACES);
}

// Settles an earlier purchase before a new one may go. No list means that nothing is sent and the
// outcome stays unknown; a new space of this plan means that the earlier purchase succeeded and is
// shown as paid; otherwise the new purchase is sent. The caller must have checked that
// m_spacesBeforePurchase is set, as it is dereferenced here.
void CloudStorage::readBeforePaying(uint8_t cmd, const std::string& payload, const std::string& planId) {
    tess::log("CloudStorage: a purchase's outcome is unknown; the storage list is read before another goes");
    const std::vector<StorageSpaceData> before = *m_spacesBeforePurchase;
    AskStyle style; // a request of the press: its overlay, and "Cannot connect" when the link refuses it
    style.seconds = kBusySeconds;
    (void)ask(
        FRAME_CMD_STORAGE_SPACES, "{}",
        [this, cmd, payload, planId, before](const netlink::Reply& reply) {
            const MYJson::Value& list = reply.json["list"];
            if (!reply.ok() || !list.isArray()) {
                // Nothing was sent, so the person may simply try again.
                showMessageBox(text(kTextOopsTryAgain), "", nullptr);
                return;
            }
            // Stored first, because sendPurchase below takes its new comparison list from
            // AccountData.
            AccountData::getInstance()->setStorageSpaceData(reply.payload);
            // Has to be cleared before sendPurchase runs again, which would otherwise still see an
            // unknown outcome and not send the payment. The comparison below uses the captured
            // copy.
            m_spacesBeforePurchase.reset(); // the list tells
            if (plans::listHoldsNewSpaceOf(before, list, planId)) {
                tess::log("CloudStorage: the server holds the purchase whose outcome was unknown; not sent again");
                purchaseMade(cmd);
                return;
            }
            (void)sendPurchase(cmd, payload, planId);
        },
        style);
}

// Reached only after a list has been read and stored, hence the true passed to showPaid and the
// plain redraw for the other command.
void CloudStorage::purchaseMade(uint8_t cmd) {
    if (cmd == FRAME_CMD_PLAN_PAY) {
        showPaid(true);
    } else {
        loadLayout();
    }
}

// listRead tells whether AccountData already holds a list that includes the purchase. If it does,
// the page is drawn from it; after a direct answer to the payment the list must be asked for
// first.
void CloudStorage::showPaid(bool listRead) {
    if (m_selectedSpace.plan == kGoogleStoragePlan) {
        showOKCancelBox(text(kTextPaymentSuccess), "", nullptr, nullptr,
                        [this](tess::Ref*, PopListView::ButtonType) { showStorageList(); });
    } else if (listRead) {
        loadLayout();
    } else {
        showStorageList();
    }
}

void CloudStorage::updateState() {
    const std::string nonce = AccountData::getInstance()->getPaymentNonce();
    const std::string type = AccountData::getInstance()->getPaymentType();
    // Both values are needed for the request, so a nonce without its type, or the reverse, sends
    // nothing.
    if (!nonce.empty() && !type.empty()) {
        payputNoce(0); // under its request's overlay
    }
}

// ---------------------------------------------------------------------------
// Pages

void CloudStorage::clearPage(int pageState) {
    m_pageState = pageState;
    m_cameraCell = nullptr;
    m_planCell = nullptr;
    m_billingCycleCell = nullptr;
    m_priceCell = nullptr;
    m_totalAmountCell = nullptr;
    m_rows.clear();
    if (m_listView == nullptr) {
        return;
    }
    m_listView->removeAllItems();
    const tess::Size size = getContentSize();
    // The list gets the height left under the top bar and the status bar.
    m_listView->setContentSize(tess::Size(size.width, size.height - fTopBarHeight - STATUS_BAR_HEIGHT));
}

void CloudStorage::addRow(tess::Node* row) {
    // The cast gives null for a null row and for a node that is not a widget, so a row that could
    // not be created is left out.
    auto* widget = dynamic_cast<tess::ui::Widget*>(row);
    if (widget != nullptr && m_listView != nullptr) {
        m_listView->pushBackCustomItem(widget);
    }
}

void CloudStorage::addSpacer(float height) {
    if (m_listView != nullptr) {
        addRow(UIUtils::createLayout(tess::Size(m_listView->getContentSize().width, height)));
    }
}

// Draws the list page from what AccountData holds and sends nothing; callers that need newer data
// use showStorageList. Storage spaces come first, then the cameras with encrypted storage.
void CloudStorage::loadLayout() {
    clearPage(kListPage);
    if (m_topBar != nullptr) {
        m_topBar->setRightButtonVisiable(false);
        m_topBar->setTitle(text(kTextCloudStorageTitle));
    }
    AccountData* account = AccountData::getInstance();
    // Cleared after clearPage has emptied m_rows, whose row maker reads this vector by index.
    m_spaceRows.clear();
    auto makeRow = [this](const std::string& title, const std::string& value, int tag, const std::string& name) {
        m_spaceRows.push_back(SpaceRow{title, value, tag, name});
    };
    int spaces = 0;
    for (const StorageSpaceData& space : account->getStorageSpaceData()) {
        std::string value = text(kTextNone);
        // Camera id 0 means that the space is free. A camera the account no longer lists comes
        // back with id 0 too, so that row also shows the "none" text.
        if (space.camera_id != 0) {
            const strTag_Camera_Info camera = account->getCameraInfoByID(space.camera_id);
            if (camera.id != 0) {
                value = cameraValue(camera);
            }
        }
        std::string title = space.plan_label;
        // Label "Plan" with number 2 gives "Plan2"; number 0 adds nothing.
        if (space.label_number != 0) {
            title += QelUtils::itoa(space.label_number, 0);
        }
        makeRow(title, value, space.id, space.plan_label);
        ++spaces;
    }
    const uint64_t now = static_cast<uint64_t>(tess::Clock::wallNow().seconds);
    int devices = 0;
    for (const E2EEStorageSpaceData& record : account->getE2EEStorageSpaceList()) {
        const strTag_Camera_Info camera = account->getCameraInfoByID(record.DID);
        // Records of cameras that are not in the account, or have encrypted storage switched off,
        // get no row.
        if (camera.id == 0 || !plans::e2eeStorageOn(camera.parameters)) {
            continue;
        }
        std::string title;
        // The title stays empty when no plan is in force at this time or the account does not know
        // the plan.
        const std::string planId = plans::e2eePlanInForce(record, now);
        if (!planId.empty()) {
            const strTag_Plan_Info plan = account->getPlanInfoById(planId);
            if (!plan.planId.empty()) {
                title = plan.planName;
            }
        }
        // These rows share one tag, so the device id travels in the row's name, where
        // storageSpaceCallback picks it up.
        makeRow(title, cameraValue(camera), kE2EERowTag, record.DID);
        ++devices;
    }
    if (m_listView != nullptr) {
        // The maker reads m_spaceRows when it is called, not a copy, so the vector has to stay as
        // it is while the rows are in use.
        m_rows.fill(
            m_listView, m_spaceRows.size(), [](size_t) { return kRowHeight; },
            [this](size_t index) { return makeSpaceRow(index); });
    }
    addSpacer(kSpacerHeight);
    addSpacer(kSpacerHeight);
    tess::log("CloudStorage: the list shows %d storage spaces and %d encrypted devices", spaces, devices);
}

tess::ui::Widget* CloudStorage::makeSpaceRow(size_t index) {
    // A null result for an index past the end, or for a row that could not be created, is the
    // maker's way of giving no row.
    if (index >= m_spaceRows.size()) {
        return nullptr;
    }
    const SpaceRow& space = m_spaceRows[index];
    const float width = getContentSize().width;
    UIEditCellButton* row =
        UIEditCellButton::create3(tess::Size(width, kRowHeight), plans_screen::fittedTitle(space.title, space.value, width),
                                  space.value, nullptr, true);
    if (row == nullptr) {
        return nullptr;
    }
    row->setTextNameSize(static_cast<int>(app_size_large - 2));
    row->setTextValueSize(static_cast<int>(app_size_large - 8));
    row->setTag(space.tag);
    row->setName(space.name);
    row->setTextValueOpacity(255);
    row->addButtonCallback([this](tess::Ref* sender) { storageSpaceCallback(sender); });
    return row;
}

// Tells the two kinds of row apart by tag: 1 and above is a storage space id, kE2EERowTag marks an
// encrypted device. Other tags do nothing.
void CloudStorage::storageSpaceCallback(tess::Ref* sender) {
    auto* row = dynamic_cast<tess::Node*>(sender);
    if (row == nullptr) {
        return;
    }
    const int tag = row->getTag();
    if (tag >= 1) {
        // Looked up again at the press, because the stored list may have changed since the row was
        // drawn.
        m_selectedSpace = AccountData::getInstance()->getStorageSpaceDataById(tag);
        if (m_selectedSpace.id == -1) {
            tess::log("CloudStorage: storage space %d is gone from the store", tag);
            return;
        }
        // The group id picks the editor: a space without one opens the plain editor, a space with
        // one opens the other.
        if (m_selectedSpace.group_id.empty()) {
            showEditStorageSpaceLayout(m_selectedSpace.plan);
        } else {
            showIosEditStorageSpaceLayout(m_selectedSpace.plan);
        }
    } else if (tag == kE2EERowTag) {
        showE2EEEditStorageSpaceLayout("", row->getName());
    }
}

// The purchase and editor pages lead back to the list, drawn again from stored data. From the list
// the way out is the view given to setBackView, or the main view if none was set.
void CloudStorage::backCallback(tess::Ref*) {
    if (m_pageState == kPurchasePage || m_pageState == kEditorPage) {
        loadLayout();
        return;
    }
    if (m_backView != nullptr) {
        tess::Scene* scene = tess::Scene::create();
        if (scene != nullptr) {
            // Taken from its old parent first, so that it belongs to the new scene alone.
            m_backView->removeFromParent();
            scene->addChild(m_backView.get());
            tess::Director::getInstance()->replaceScene(scene);
        }
        return;
    }
    GotoMainView();
}

// ---------------------------------------------------------------------------
// Replies

void CloudStorage::onServerFrameEvent(const netlink::Reply& answer) {
    const MYJson::Value& reply = answer.json;
    // A reply without a numeric status counts as failed even if the link reports it as good.
    const bool ok = reply["status"].isNumeric() && answer.ok();
    switch (answer.cmd) {
    case FRAME_CMD_STORAGE_SPACES:
        HideLoading();
        if (ok) {
            AccountData::getInstance()->setStorageSpaceData(answer.payload);
            loadLayout();
        } else {
            errorBox(reply);
        }
        return;
    case FRAME_CMD_STORAGE_BIND:
        // The overlay stays up here; the store purchase's answer takes it down, clears the flag
        // and then shows the list or the error.
        if (m_storePurchasePending) {
            tess::log("CloudStorage: a store purchase is pending, the bind reply waits for its result");
            return;
        }
        [[fallthrough]];
    case FRAME_CMD_STORAGE_CANCEL:
    case FRAME_CMD_PAY_NONCE:
        if (answer.cmd == FRAME_CMD_PAY_NONCE) {
            // An answer of either kind settles the purchase, so the next one needs no list read
            // first. The bind and cancel replies sharing this branch say nothing about a purchase
            // and leave the note alone.
            m_spacesBeforePurchase.reset();
        }
        HideLoading();
        if (ok) {
            showStorageList();
        } else {
            errorBox(reply);
        }
        return;
    case FRAME_CMD_STORE_PURCHASE:
        HideLoading();
        m_storePurchasePending = false;
        if (ok) {
            showStorageList();
        } else {
            errorBox(reply);
        }
        return;
    case FRAME_CMD_PLAN_PAY:
        // Cleared on failure as well: the server has answered, so the card payment that may follow
        // starts with no outcome open.
        m_spacesBeforePurchase.reset();
        HideLoading();
        if (ok) {
            showPaid(false);
        } else {
            // A refused plan payment shows no error box; it moves on to paying by card.
            startCardPayment();
        }
        return;
    case FRAME_CMD_PAY_CLIENT_TOKEN:
        if (ok) {
            const MYJson::Value& token = reply["client_token"];
            AccountData::getInstance()->setPayToken(token.isString() ? token.asString() : std::string());
            // The token is stored in either case, but the drop-in is called only if
            // startCardPayment has asked for it.
            if (m_showDropInOnToken) {
                // The drop-in does nothing here: the card payment ends, and
                // its overlay with it.
                tess::log("CloudStorage: the card drop-in is not available on this platform");
                Utils::tappedToShowDropIn(AccountData::getInstance()->getPayToken());
                HideLoading();
            }
        } else {
            errorBox(reply);
        }
        return;
    case FRAME_CMD_CAMERA_EDIT:
        HideLoading();
        if (ok) {
            // The edit is the first of two steps: the camera's storage space is released next, and
            // the overlay for that comes with the bind request.
            releaseEditedCamerasSpace();
        } else {
            errorBox(reply);
        }
        return;
    default:
        return;
    }
}

// Frees the storage space of the camera picked in the editor. Nothing happens if the page has no
// camera cell or nothing is picked.
void CloudStorage::releaseEditedCamerasSpace() {
    if (m_cameraCell == nullptr || m_cameraCell->getPopItemData().key == plans::kNothingPicked) {
        return;
    }
    // The cell's key is the camera id as decimal text.
    const uint32_t cameraId = static_cast<uint32_t>(std::strtoul(m_cameraCell->getPopItemData().key.c_str(), nullptr, 10));
    const StorageSpaceData space = AccountData::getInstance()->getStorageSpaceDataByCameraId(cameraId);
    // The camera has no space to free, so the list is simply read again.
    if (space.id == -1) {
        showStorageList();
        return;
    }
    (void)sendBind(space.id, 0);
}

// ---------------------------------------------------------------------------
// Card payment: a failed plan payment asks for a client token for the card
// drop-in, whose nonce would then be sent.

void CloudStorage::startCardPayment() {
    if (m_chosenPlanId.empty()) {
        tess::log("CloudStorage: no plan was chosen, no card payment");
        return;
    }
    // Set before the request goes out, as the token's answer is handled according to it.
    m_showDropInOnToken = true;
    MYJson::Value request(MYJson::objectValue);
    request["customer_id"] = "";
    request["planId"] = m_chosenPlanId;
    if (send(FRAME_CMD_PAY_CLIENT_TOKEN, QelUtils::getFastString(request))) {
        ShowLoading(true, true, kCardBusySeconds);
    }
}

// Sends the stored payment nonce for the chosen plan. It goes through sendPurchase, so the guard
// against paying twice covers this route too; the float argument is not used.
void CloudStorage::payputNoce(float) {
    if (m_chosenPlanId.empty()) {
        tess::log("CloudStorage: no plan was chosen, the payment nonce is not sent");
        return;
    }
    AccountData* account = AccountData::getInstance();
    MYJson::Value request(MYJson::objectValue);
    request["type_payment"] = account->getPaymentType();
    request["planId"] = m_chosenPlanId;
    request["payment_method_nonce"] = account->getPaymentNonce();
    (void)sendPurchase(FRAME_CMD_PAY_NONCE, QelUtils::getFastString(request), m_chosenPlanId);
}
