/*
 * Builds one hub's settings page and carries its edits to the hub or the server. loadLayout fills
 * the list from m_hubInfo, the page's own copy of the record, and followHubRecord keeps that copy
 * and the rows in step with AccountData. Save and Delete both go through askChange, whose answer
 * lands in onServerFrameEvent. If the answer is lost, readBack fetches the hub list and lets the
 * change's Held test judge it. A hub left with its outcome open is noted in a process-wide set,
 * which the next onEnter for that hub consults.
 */
#include "app/hub/screens/EditHubView.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/hub/ftp/CameraFtp.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/Session.h"
#include "app/net/FrameCommands.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/BGTextLayout.h"
#include "app/widgets/BottomButton.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"

#include <new>
#include <set>
#include <utility>

namespace {

constexpr int kViewerMode = 1;
constexpr int kSettingsCameraType = 1; // the service's own make: the settings page
constexpr int kFromEditHub = 1;        // tells the camera pages to come back here

constexpr unsigned char kHeaderOpacity = 200;
constexpr int kHeaderFontExtra = 4; // over app_size_small
constexpr const char* kSwitchTrack = "ListView/SwitchButton_BG.png";
constexpr const char* kSwitchKnob = "ListView/SwitchButton_Btn.png";

std::string text(int key) { return Language::GetShowStringByKey(key); }

// The parameters' "siren": 1 when missing, on unless 0.
bool sirenOn(const std::string& parameters) {
    // An empty object gives true, {"siren":0} gives false, and any other number, such as 2, gives
    // true. The rows and the save's Held test both read the flag through here, so they agree on
    // what a missing key means.
    const MYJson::Value stored = QelUtils::getJsonFromWire(parameters);
    return !stored.isMember("siren") || stored["siren"].asInt() != 0;
}

// The hubs whose page left while a change's outcome was still unknown: the
// account's hub list may not hold what the server does, so a page opened
// for one of them reads it first.
std::set<int32_t>& hubsLeftUnsettled() {
    // One set for the whole process, keyed by hub id, so a mark outlives the page that made it.
    // onExit adds marks and showHubAsHeld removes them once a list has been read.
    static std::set<int32_t> hubs;
    return hubs;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

EditHubView* EditHubView::create(tess::Size size, strTag_Hub_Info hub) {
    return tess::initAutoreleased(new (std::nothrow) EditHubView(), size, std::move(hub));
}

bool EditHubView::init(tess::Size size, strTag_Hub_Info hub) {
    if (!BaseLayout::init()) {
        return false;
    }
    setContentSize(size);
    // Must be set before loadLayout, which takes the name, the siren and the address id for the
    // camera rows from it.
    m_hubInfo = std::move(hub);

    widgets::PageFrame frame(text(kTextHubSettingsTitle), backToCallback());
    frame.list = true;
    m_listView = addPageFrame(frame).list;
    loadLayout();
    return true;
}

void EditHubView::loadLayout() {
    if (m_listView == nullptr) {
        return;
    }
    const float width = getContentSize().width;

    m_hubNameItem = ItemPopEditBox::createItem(text(kTextHubName), m_hubInfo.name, " ");
    // The field starts from the same value as the row, so followHubRecord can later tell a row the
    // user edited from one that still shows the record.
    m_nameField = widgets::RecordField<std::string>(m_hubInfo.name);
    if (m_hubNameItem != nullptr) {
        m_listView->pushBackCustomItem(m_hubNameItem);
    }
    m_sirenItem = ItemSwitchButtonStd::createItem(text(kTextSiren), nullptr, sirenOn(m_hubInfo.parameters), "YES",
                                                  "NO", kSwitchTrack, kSwitchKnob);
    m_sirenField = widgets::RecordField<bool>(sirenOn(m_hubInfo.parameters));
    if (m_sirenItem != nullptr) {
        m_listView->pushBackCustomItem(m_sirenItem);
    }
    if (BGTextLayout* header =
            BGTextLayout::create4(tess::Size(WINSIZE.width, kRowHeight), AppButtonColor, kHeaderOpacity,
                                  text(kTextCameras), static_cast<int>(app_size_small) + kHeaderFontExtra, 0)) {
        m_listView->pushBackCustomItem(header);
    }

    bool anyCamera = false;
    for (const strTag_Camera_Info& camera : AccountData::getInstance()->getCameraList()) {
        // A camera belongs to this hub when both carry the same address id; the hub's own id plays
        // no part in the match.
        if (camera.addrId != m_hubInfo.addrId) {
            continue;
        }
        UIEditCellButton* row =
            UIEditCellButton::create3(tess::Size(width, kRowHeight), camera.name, "", nullptr, true);
        if (row == nullptr) {
            continue;
        }
        // The tag carries the camera id to the tap callback. An id above 2147483647 turns negative
        // here and is restored by the cast back to uint32_t: 3000000000 is stored as -1294967296
        // and read as 3000000000 again.
        row->setTag(static_cast<int>(camera.id));
        row->addButtonCallback([this](tess::Ref* sender) {
            if (auto* tapped = dynamic_cast<tess::Node*>(sender)) {
                openCamera(static_cast<uint32_t>(tapped->getTag()));
            }
        });
        m_listView->pushBackCustomItem(row);
        anyCamera = true;
    }
    // The flag is set once a row is really in the list, so this line also appears when cameras
    // matched but none of their rows could be created.
    if (!anyCamera) {
        if (UITemplateLayout* none = UITemplateLayout::create()) {
            none->loadCenterLayout(tess::Size(width, kRowHeight), text(kTextNoCamera), 0);
            none->setCenterLabelSize(static_cast<int>(app_size_large));
            m_listView->pushBackCustomItem(none);
        }
    }

    if (tess::ui::Layout* spacer =
            UIUtils::createLayout(tess::Size(m_listView->getContentSize().width, kSpacerHeight))) {
        m_listView->pushBackCustomItem(spacer);
    }
    m_bottomBar = BottomButton::create(
        tess::Size(width, static_cast<float>(BUTTON_HIGHT)), text(kTextDelete), text(kTextSave),
        [this](tess::Ref* sender) { deleteButtonCallback(sender); },
        [this](tess::Ref* sender) { saveButtonCallback(sender); });
    if (m_bottomBar != nullptr) {
        m_listView->pushBackCustomItem(m_bottomBar);
    }
}

void EditHubView::onEnter() {
    BaseLayout::onEnter();
    scheduleUpdate();
    // Checked at each entry rather than in init, because the read is an ask and its answer is
    // delivered while the page is on the stage. The rows already show the account's copy and are
    // corrected when the answer comes.
    if (hubsLeftUnsettled().count(m_hubInfo.id) != 0) {
        showHubAsHeld();
    }
}

void EditHubView::onExit() {
    // Asked before BaseLayout::onExit, while the page still counts as being on the stage with its
    // change pending.
    if (awaitsChangeOutcome()) {
        hubsLeftUnsettled().insert(m_hubInfo.id);
    }
    unscheduleUpdate();
    BaseLayout::onExit();
}

void EditHubView::update(float /*dt*/) { followHubRecord(); }

void EditHubView::followHubRecord() {
    const strTag_Hub_Info listed = AccountData::getInstance()->getHubInfoByID(m_hubInfo.id);
    // The lookup returns a record by value, so a hub that was not found shows up as an id that
    // differs. The address id is compared too, since the camera rows were built for that address.
    if (listed.id != m_hubInfo.id || listed.addrId != m_hubInfo.addrId) {
        return; // not this page's hub (any more)
    }
    // This runs each frame, so the usual case ends here. Name and parameters alone decide: a
    // change in some other field of the record does not refresh the copy by itself.
    if (listed.name == m_hubInfo.name && listed.parameters == m_hubInfo.parameters) {
        return;
    }
    // The whole record is taken, even when the user has edited a row, because Save builds on
    // m_hubInfo.parameters. Each followCell result gets its own variable so that the second call
    // runs whatever the first returned.
    m_hubInfo = listed;
    const bool name = widgets::followCell(m_nameField, m_hubNameItem, m_hubInfo.name);
    const bool siren = widgets::followCell(m_sirenField, m_sirenItem, sirenOn(m_hubInfo.parameters));
    tess::log("EditHubView: hub %d as the account lists it now; %s", m_hubInfo.id,
              name || siren ? "its rows show it" : "its rows stand");
}

void EditHubView::showHubAsHeld() {
    AskStyle style = AskStyle::loading();
    // The user did not ask for this read, so it neither blocks the page nor reports a refusal.
    style.overlay = false;
    style.refusalBox = false;
    (void)ask(
        FRAME_CMD_HUB_LIST, "{}",
        [this](const netlink::Reply& reply) {
            const MYJson::Value& list = reply.json["list"];
            if (!reply.ok() || !list.isArray()) {
                return; // the rows stay as the account lists the hub
            }
            AccountData* account = AccountData::getInstance();
            // The account's list has to be replaced before followHubRecord, which reads the hub
            // from there. The mark is erased only after a good read, so a failed one leaves it for
            // the next time the page enters.
            account->setHubList(reply.payload);
            hubsLeftUnsettled().erase(m_hubInfo.id);
            if (!listedHub(list).isObject()) {
                tess::log("EditHubView: hub %d is no longer listed", m_hubInfo.id);
                GotoMainView();
                return;
            }
            tess::log("EditHubView: the hub as the server holds it after an unsettled change");
            followHubRecord();
        },
        style);
}

// ---------------------------------------------------------------------------
// Actions

void EditHubView::openCamera(uint32_t cameraId) {
    // The record is looked up at the tap, not kept from when the row was built, so the settings
    // page gets current values. The test for id 0 also rejects an empty record that would
    // otherwise equal a tapped id of 0.
    const strTag_Camera_Info camera = AccountData::getInstance()->getCameraInfoByID(cameraId);
    if (camera.id == 0 || camera.id != cameraId) {
        return; // gone from the account since the page was built
    }
    const shell::ShellRegistry& pages = shell::registry();
    if (camera.type == kSettingsCameraType) {
        if (pages.cameraSettingPage) {
            LoadMiddlePart(pages.cameraSettingPage(WINSIZE, camera, false, kFromEditHub), "CameraSettingView",
                           "Camera Setting", true);
        }
        return;
    }
    if (pages.updateCameraInfoPage) {
        LoadMiddlePart(pages.updateCameraInfoPage(WINSIZE, camera.id, kFromEditHub), "UpdateCameraInfo",
                       "Camera Setting", true);
    }
}

void EditHubView::askChange(const netlink::Request& request, const Held& held) {
    ask(request, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); }, changingStyle(held));
}

AskStyle EditHubView::changingStyle(const Held& held) {
    // The server (or the hub) may have carried out a change whose answer
    // was lost: sending it again would be answered for a hub that is gone,
    // or tell a failure for a change that was made.
    AskStyle style = AskStyle::changing([this, held] { readBack(held); });
    style.seconds = kBusySeconds;
    return style;
}

void EditHubView::readBack(const Held& held) {
    // The read uses the same changing style as the change itself, so if its own answer is lost,
    // readBack runs again with the same test.
    ask(
        FRAME_CMD_HUB_LIST, "{}",
        [this, held](const netlink::Reply& reply) {
            const MYJson::Value& list = reply.json["list"];
            if (!list.isArray()) {
                readBackTellsNothing(); // no list to look in
                return;
            }
            if (reply.ok()) {
                // Stored before the test, so the account's list is up to date even when the change
                // turns out not to have been made. followHubRecord then brings the rows along.
                AccountData::getInstance()->setHubList(reply.payload);
                if (held(listedHub(list))) {
                    tess::log("EditHubView: the server holds the change whose answer was lost");
                    GotoMainView();
                    return;
                }
            }
            // Not made (or not known): the page stays as it was, or sends
            // the change pressed meanwhile.
            tellChangeNotMade();
        },
        changingStyle(held));
}

MYJson::Value EditHubView::listedHub(const MYJson::Value& list) const {
    for (MYJson::ArrayIndex i = 0; i < list.size(); ++i) {
        const MYJson::Value& hub = list[i];
        // Types are checked before the conversions, so an entry with a missing or non-numeric id
        // is passed over. The match is returned as a copy and does not depend on the reply staying
        // alive.
        if (hub.isObject() && hub["id"].isIntegral() && hub["id"].asInt() == m_hubInfo.id &&
            hub["addr_id"].isIntegral() && hub["addr_id"].asUInt() == m_hubInfo.addrId) {
            return hub;
        }
    }
    // Null stands for "not listed". The delete's test takes exactly this as success, while the
    // save's test rejects it through isObject.
    return MYJson::Value();
}

void EditHubView::saveButtonCallback(tess::Ref* /*sender*/) {
    followHubRecord(); // what the user left unchanged goes as the account lists it now
    const std::string name = m_hubNameItem != nullptr ? m_hubNameItem->getText() : "";
    if (name.empty()) {
        showMessageBox(text(kTextHubNameEmpty), "", nullptr);
        return;
    }
    MYJson::Value request(MYJson::objectValue);
    request["hubId"] = m_hubInfo.id;
    request["name"] = name;
    // Starts from the stored parameters so that keys this page does not know survive:
    // {"siren":1,"x":5} with the switch off is sent as {"siren":0,"x":5}. Anything that is not an
    // object is replaced by an empty one first.
    MYJson::Value parameters = QelUtils::getJsonFromWire(m_hubInfo.parameters);
    if (!parameters.isObject()) {
        parameters = MYJson::Value(MYJson::objectValue);
    }
    const bool siren = m_sirenItem != nullptr && m_sirenItem->getState();
    parameters["siren"] = siren ? 1 : 0;
    // The parameters travel as a string of JSON inside the request, not as a nested object, which
    // is also the form the test below expects in the hub list.
    request["parameters"] = QelUtils::getFastString(parameters);
    const std::string payload = QelUtils::getFastString(request);

    netlink::Request save;
    save.cmd = FRAME_CMD_HUB_UPDATE;
    save.payload = payload;
    if (AccountData::getInstance()->getCurMode() == kViewerMode) {
        // In this mode the hub's address becomes the frame's destination. When it equals SRCADDRID
        // the box is shown and nothing is queued.
        if (m_hubInfo.addrId == SRCADDRID.load()) {
            showMessageBox(text(kTextCameraOffline), "", nullptr);
            return;
        }
        // Straight to the hub, which answers itself.
        save.crypto = kCryptoNone;
        save.destination = m_hubInfo.addrId;
    }
    // Compares the siren's meaning rather than the parameters' text, so different key order or
    // extra keys in the server's copy still count as the change having been made.
    askChange(save, [name, siren](const MYJson::Value& listed) {
        return listed.isObject() && listed["name"].isString() && listed["name"].asString() == name &&
               listed["parameters"].isString() && sirenOn(listed["parameters"].asString()) == siren;
    });
}

void EditHubView::deleteButtonCallback(tess::Ref* /*sender*/) {
    if (!AccountData::getInstance()->checkHubCanDelete(static_cast<int>(m_hubInfo.addrId))) {
        showMessageBox(text(kTextDeleteAttachedCamera), "", nullptr);
        return;
    }
    MYJson::Value request(MYJson::objectValue);
    request["hubId"] = m_hubInfo.id;
    netlink::Request remove;
    remove.cmd = FRAME_CMD_HUB_DELETE;
    remove.payload = QelUtils::getFastString(request);
    askChange(remove, [](const MYJson::Value& listed) { return listed.isNull(); });
}

void EditHubView::backCallback(tess::Ref* /*sender*/) { GotoMainView(); }

// ---------------------------------------------------------------------------
// Server replies

void EditHubView::onServerFrameEvent(const netlink::Reply& reply) {
    // Both changes share this handler and are told apart by the command. A refused delete shows
    // the reply's own message, a refused save a fixed text, and either way the page stays open
    // with the user's input.
    if (reply.cmd == FRAME_CMD_HUB_DELETE) {
        if (reply.ok()) {
            GotoMainView();
        } else {
            showMessageBox(reply.message, "", nullptr);
        }
    } else if (reply.cmd == FRAME_CMD_HUB_UPDATE) {
        if (reply.ok()) {
            GotoMainView();
        } else {
            showMessageBox(text(kTextHubOfflineNoUpdate), "", nullptr);
        }
    }
}
