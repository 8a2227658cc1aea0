// The hub screen's settings page: the hub's name and siren switch, the hub
// record the page asks for on opening (115), and the save (114), which
// changes the local hub record and the title only once the server has
// confirmed it. A save whose answer went with the connection (or never
// came) may have been carried out: once signed in again the page reads the
// hub record (115) and takes the save as made when the server's record
// bears the name and siren sent; only otherwise does it say the save failed.
// A save pressed again while that is not known reads the record first and
// goes only when the server does not hold it; a reopened page's record
// settles the wait.
//
// The local record may change while the page is open by a road of its own
// (a sign-in that renamed the hub elsewhere, the hub service taking a
// viewer's settings): the page follows it as it follows the record read,
// in the rows the user has not changed, and the title with it. So a save
// sends the user's changes and otherwise what the server holds, never the
// name the page was opened with.
#include "app/account/AccountData.h"
#include "app/cameramode/HubData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/hub/ftp/CameraFtp.h"
#include "app/hub/screens/HubLayout.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/Session.h"
#include "app/net/FrameCommands.h"
#include "app/widgets/BottomButton.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/Log.h"
#include "engine/ui/UIListView.h"

namespace {

std::string text(int tag) { return Language::GetShowStringByKey(tag); }

HubData* ownHub() { return dynamic_cast<HubData*>(AccountData::getInstance()->getHubData()); }

strTag_Hub_Info ownHubRecord() {
    HubData* holder = ownHub();
    return holder != nullptr ? holder->getHubInfo2() : strTag_Hub_Info();
}

// A record's parameters text as an object (an unreadable text gives an
// empty one).
MYJson::Value parametersOf(const std::string& stored) {
    MYJson::Value parameters = QelUtils::getJsonFromWire(stored);
    if (!parameters.isObject()) {
        parameters = MYJson::Value(MYJson::objectValue);
    }
    return parameters;
}

// The siren a record's parameters text sets: the "siren" member, on when
// missing and unless 0 (as the page shows it).
bool sirenOf(const std::string& parameters) {
    const MYJson::Value read = parametersOf(parameters);
    return !read.isMember("siren") || read["siren"].asInt() != 0;
}

// The hub's own record (115), asked on the link of its own server.
netlink::Request hubRecordRequest(int hubId) {
    MYJson::Value request(MYJson::objectValue);
    request["hubId"] = hubId;
    netlink::Request ask;
    ask.cmd = FRAME_CMD_HUB_RECORD;
    ask.payload = QelUtils::getFastString(request);
    ask.road = netlink::Request::Road::Send;
    return ask;
}

} // namespace

void HubLayout::askOwnHubRecord() {
    const netlink::Request recordAsk = hubRecordRequest(ownHubRecord().id);
    AskStyle style = AskStyle::loading();
    style.seconds = kBusySeconds;
    style.refusalBox = false; // a record the link cannot ask for now shows nothing
    // Gone with the connection, it is asked again once signed in while
    // the settings page is still the one shown.
    style.askAgain = [this] {
        if (m_pageType == kPageSettings) {
            askOwnHubRecord();
        }
    };
    (void)ask(
        recordAsk,
        [this](const netlink::Reply& reply) {
            if (reply.ok() && reply.json["info"].isObject()) {
                // The page shows the record as the server holds it: a save
                // whose outcome was not known needs no more reading.
                freshReadSettlesChange();
            }
            onServerFrameEvent(reply);
        },
        style);
}

void HubLayout::loadHubSettingLayout() {
    followHubRecord(); // from the main page: the record the rows start from is the one seen
    const strTag_Hub_Info record = ownHubRecord();
    askOwnHubRecord();

    m_listView->removeAllChildren();
    m_cameraLayout = nullptr;
    m_itemList.clear();
    m_pageType = kPageSettings;
    if (m_topBar != nullptr) {
        m_topBar->setLeftButtonVisiable(true);
        m_topBar->setRightButtonVisiable(false);
    }

    m_hubNameItem = ItemPopEditBox::createItem(text(kTextHubName), record.name, "");
    m_hubNameField = widgets::RecordField<std::string>(record.name);
    if (m_hubNameItem != nullptr) {
        m_listView->pushBackCustomItem(m_hubNameItem);
    }
    m_sirenItem = ItemSwitchButtonStd::createItem(text(kTextSiren), nullptr, sirenOf(record.parameters), "YES", "NO",
                                                  "ListView/SwitchButton_BG.png", "ListView/SwitchButton_Btn.png");
    m_sirenField = widgets::RecordField<bool>(sirenOf(record.parameters));
    if (m_sirenItem != nullptr) {
        m_listView->pushBackCustomItem(m_sirenItem);
    }
    const float width = getContentSize().width;
    if (tess::ui::Layout* spacer = UIUtils::createLayout(tess::Size(width, kSettingsGap))) {
        m_listView->pushBackCustomItem(spacer);
    }
    if (BottomButton* save = BottomButton::create(tess::Size(width, static_cast<float>(BUTTON_HIGHT)), "",
                                                  text(kTextSave), nullptr,
                                                  [this](tess::Ref* sender) { saveButtonCallback(sender); })) {
        m_listView->pushBackCustomItem(save);
    }
    m_listView->refreshView();
}

void HubLayout::saveButtonCallback(tess::Ref* /*sender*/) {
    if (m_pageType != kPageSettings || m_hubNameItem == nullptr) {
        return;
    }
    followHubRecord(); // what the user left unchanged goes as the record has it now
    const std::string name = m_hubNameItem->getString();
    if (name.empty()) {
        showMessageBox(text(kTextHubNameEmpty), "", nullptr);
        return;
    }
    const strTag_Hub_Info record = ownHubRecord();
    MYJson::Value parameters = parametersOf(record.parameters);
    const bool siren = m_sirenItem != nullptr && m_sirenItem->getState();
    parameters["siren"] = siren ? 1 : 0;
    MYJson::Value update(MYJson::objectValue);
    update["hubId"] = record.id;
    update["name"] = name;
    update["parameters"] = QelUtils::getFastString(parameters);
    netlink::Request save;
    save.cmd = FRAME_CMD_HUB_UPDATE;
    save.payload = QelUtils::getFastString(update);
    save.road = netlink::Request::Road::Queue;
    (void)askFor(save, savingStyle(name, siren));
}

AskStyle HubLayout::savingStyle(const std::string& name, bool siren) {
    AskStyle style = AskStyle::changing([this, name, siren] { readBackHubSettings(name, siren); });
    style.seconds = kBusySeconds;
    return style;
}

void HubLayout::readBackHubSettings(const std::string& name, bool siren) {
    (void)ask(hubRecordRequest(ownHubRecord().id), [this, name, siren](const netlink::Reply& reply) { hubSettingsReadBack(reply, name, siren); },
              savingStyle(name, siren));
}

void HubLayout::hubSettingsReadBack(const netlink::Reply& reply, const std::string& name, bool siren) {
    const MYJson::Value& record = reply.json["info"];
    if (!record.isObject()) {
        readBackTellsNothing(); // no record to look at
        return;
    }
    const bool read = reply.ok();
    HubData* holder = ownHub();
    if (read && holder != nullptr) {
        holder->setHubInfo2(reply.payload);
    }
    const bool held = read && record["name"].isString() && record["name"].asString() == name &&
                      record["parameters"].isString() && sirenOf(record["parameters"].asString()) == siren;
    if (!held) {
        // Not made (or not known): the page keeps what was typed for
        // another save, or sends the save pressed meanwhile.
        tellChangeNotMade();
        return;
    }
    tess::log("HubLayout: the server holds the hub settings whose answer was lost");
    followHubRecord();
    if (m_pageType == kPageSettings) {
        backCallback(nullptr);
    }
}

void HubLayout::followHubRecord(bool told) {
    HubData* holder = ownHub();
    if (holder == nullptr) {
        return;
    }
    HubSeen now;
    now.name = holder->getHubName();
    now.siren = holder->getSirenStatus();
    now.parameters = holder->getHubInfo2().parameters;
    if (m_topBar != nullptr && now.name != m_titleName) {
        m_titleName = now.name;
        m_topBar->setTitle(now.name);
        tess::log("HubLayout: the title shows the hub's name as held now");
    }
    const bool changed = !(now == m_hubSeen);
    m_hubSeen = now;
    if (m_pageType != kPageSettings || (!changed && !told)) {
        return;
    }
    const bool name = widgets::followCell(m_hubNameField, m_hubNameItem, now.name);
    const bool siren = widgets::followCell(m_sirenField, m_sirenItem, now.siren);
    if (name || siren) {
        tess::log("HubLayout: the settings page shows the hub's record as held now");
    }
}

void HubLayout::hubRecordReceived(const std::string& payload) {
    HideLoading();
    HubData* holder = ownHub();
    if (holder == nullptr) {
        return;
    }
    holder->setHubInfo2(payload);
    followHubRecord(true);
}

void HubLayout::hubUpdateReply(const netlink::Reply& reply) {
    HideLoading();
    if (!reply.ok()) {
        showMessageBox(reply.message, "", nullptr);
        return;
    }
    // The hub service's own 114 (its FTP address) is answered the same way:
    // a confirmation that reaches the main page leaves it alone.
    if (m_pageType != kPageSettings) {
        return;
    }
    if (HubData* holder = ownHub()) {
        if (m_hubNameItem != nullptr) {
            holder->setHubName(m_hubNameItem->getString());
        }
        if (m_sirenItem != nullptr) {
            holder->setSirenStatus(m_sirenItem->getState());
        }
        followHubRecord();
    }
    backCallback(nullptr);
}
