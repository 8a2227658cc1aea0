/*
 * Shows the account's triggers and deletes those whose device has left the Z-Wave model. listReply
 * keeps the whole answer in m_received, keepListed derives the visible m_triggers from it, and
 * loadLayout draws that. The trigger list and the device list may come in either order, so both
 * arrivals lead to removeWhatCannotRun, which acts once both are there. An accepted deletion
 * replaces the screen with a new one that asks for the list again, while a lost answer is settled
 * by readBackDelete.
 */
#include "app/zwave/triggers/TriggerListLayout.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/TopBar.h"
#include "app/zwave/ZWavePages.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/scenes/SceneScreens.h"
#include "app/zwave/triggers/TriggerEditLayout.h"
#include "app/zwave/triggers/TriggerRules.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/ui/UIListView.h"

#include <algorithm>
#include <new>

namespace {

constexpr const char* kScreen = "TriggerListLayout";

} // namespace

TriggerListLayout* TriggerListLayout::create(tess::Size size) {
    return tess::initAutoreleased(new (std::nothrow) TriggerListLayout(), size);
}

// Lets other screens open the list as a plain node without knowing this class; the trigger editor
// returns here through it.
tess::Node* zwave::pages::triggerList(const tess::Size& size) { return TriggerListLayout::create(size); }

bool TriggerListLayout::init(tess::Size size) {
    if (!BaseLayout::init()) {
        return false;
    }
    const scenes::Page page = scenes::addPage(this, size, kTextTriggerListTitle, [](tess::Ref*) { GotoMainView(); });
    m_topBar = page.bar;
    m_list = page.list;
    // The model has taken the frame first: a device list may have come.
    for (const uint8_t cmd : scenes::kDeviceListCommands) {
        // The reply itself is not read: it only signals that the model may now have a device list,
        // and removeWhatCannotRun asks the model.
        subscribe(cmd, [this](const netlink::Reply&) { removeWhatCannotRun(); });
    }
    // The screen this one replaced may have left deletions unanswered
    // (several go out while a list loads): their answers are heard here.
    subscribe(FRAME_CMD_TRIGGER_DELETE, FRAME_CMD_RES, [this](const netlink::Reply& reply) {
        // While this screen waits for a deletion of its own, the callback given to ask handles the
        // answer. Without this test the same answer would run deleteReply twice and load the
        // screen twice.
        if (!awaits(FRAME_CMD_TRIGGER_DELETE)) {
            HideLoading();
            deleteReply(reply);
        }
    });
    return true;
}

// Draws nothing itself: the rows and the add button come with the first accepted list, through
// listReply.
void TriggerListLayout::onEnter() {
    BaseLayout::onEnter();
    tess::log("%s: shown", kScreen);
    // The editor's trigger information is not the list.
    const bool sent = askFor(
        scenes::request(FRAME_CMD_TRIGGER_LIST, "{}"),
        [](const netlink::Reply& reply) { return scenes::carries(reply, "triggerList"); },
        [this](const netlink::Reply& reply) { listReply(reply); }, AskStyle::loading());
    scenes::logAsk(kScreen, FRAME_CMD_TRIGGER_LIST, "{}", sent);
}

void TriggerListLayout::backCallback(tess::Ref*) { GotoMainView(); }

void TriggerListLayout::loadLayout() {
    if (m_list == nullptr) {
        return;
    }
    scenes::setBarButtons(
        m_topBar, [](tess::Ref*) { GotoMainView(); }, "zwave_device_bt_add.png",
        [this](tess::Ref*) { openEditor(0, "TriggerAdd"); });
    // The server decides how many triggers there are: the rows are built
    // while on view.
    m_rows.fill(
        m_list, m_triggers.size(), [](size_t) { return scenes::kRowHeight; },
        [this](size_t index) { return makeRow(index); });
    tess::log("%s: %zu triggers", kScreen, m_triggers.size());
}

tess::ui::Widget* TriggerListLayout::makeRow(size_t index) {
    // Rows are made after fill has returned, so the index is checked against the list as it is at
    // that moment. With 3 triggers, 0 to 2 give a row and 3 gives null.
    if (index >= m_triggers.size()) {
        return nullptr;
    }
    const t_TriggerListInfo& trigger = m_triggers[index];
    tess::ui::Layout* row = getEditItem(trigger.name, scenes::withRowTag([this](uint32_t id) { editTrigger(id); }),
                                        scenes::withRowTag([this](uint32_t id) { deleteTrigger(id); }));
    if (row != nullptr) {
        // The buttons' callbacks read the trigger's id from this tag, so the row of trigger 42
        // edits or deletes 42 wherever it stands in the list.
        row->setTag(static_cast<int>(trigger.id));
    }
    return row;
}

tess::ui::Layout* TriggerListLayout::getEditItem(std::string name, std::function<void(tess::Ref*)> onEdit,
                                                 std::function<void(tess::Ref*)> onDelete) {
    return scenes::editRow(getContentSize().width, name, onEdit, onDelete);
}

void TriggerListLayout::editTrigger(unsigned int triggerId) { openEditor(triggerId, "TriggerEdit"); }

void TriggerListLayout::openEditor(uint32_t triggerId, const char* part) {
    TriggerEditLayout* editor = TriggerEditLayout::create(WINSIZE, triggerId);
    if (editor != nullptr) {
        // Taken from m_received, not m_triggers, so triggers hidden for want of their device count
        // as known too. Otherwise the editor could take one of them for the trigger it has just
        // added.
        editor->setListedBefore(scenes::recordsOf(m_received));
    }
    LoadMiddlePart(editor, part, part, true);
}

void TriggerListLayout::deleteTrigger(unsigned int triggerId) {
    const std::string payload = triggers::triggerPayload(triggerId);
    // Read before ask, so the log tells what was outstanding before this request.
    const bool waited = awaitsChangeOutcome();
    const bool asked = ask(scenes::request(FRAME_CMD_TRIGGER_DELETE, payload),
                           [this](const netlink::Reply& reply) { deleteReply(reply); }, deletingStyle(triggerId));
    scenes::logChange(kScreen, FRAME_CMD_TRIGGER_DELETE, payload, asked, waited);
}

AskStyle TriggerListLayout::deletingStyle(uint32_t triggerId) {
    // The server may have deleted it though the answer was lost: deleting
    // it again would be refused for a trigger that is gone.
    return AskStyle::changing([this, triggerId] { readBackDelete(triggerId); });
}

void TriggerListLayout::readBackDelete(uint32_t triggerId) {
    // The read uses the same style as the deletion, so if its own answer is lost as well, the list
    // is read once more.
    const bool sent = askFor(
        scenes::request(FRAME_CMD_TRIGGER_LIST, "{}"),
        [](const netlink::Reply& reply) { return scenes::carries(reply, "triggerList"); },
        [this, triggerId](const netlink::Reply& reply) {
            // The first callback shows the list as read; the second sends a deletion pressed in
            // the meantime. A false result means the reply did not settle the matter.
            if (!scenes::settleLostDelete(kScreen, "trigger", reply, "triggerList", triggerId,
                                          [this](const netlink::Reply& list) { listReply(list); },
                                          [this, triggerId] {
                                              return scenes::logPressedSent(sendPressedChange(), kScreen,
                                                                            FRAME_CMD_TRIGGER_DELETE,
                                                                            triggers::triggerPayload(triggerId));
                                          })) {
                readBackTellsNothing();
            }
        },
        deletingStyle(triggerId));
    scenes::logAsk(kScreen, FRAME_CMD_TRIGGER_LIST, "{}", sent);
}

void TriggerListLayout::deleteReply(const netlink::Reply& reply) {
    // A refused deletion leaves the list as it is.
    if (!scenes::accepted(reply)) {
        return;
    }
    tess::log("%s: the trigger was deleted", kScreen);
    // Its own list ask, if still out, ends with it: the overlay goes too.
    if (awaits(FRAME_CMD_TRIGGER_LIST)) {
        HideLoading();
    }
    // This screen is replaced here, so nothing may follow. If several deletions are out, the first
    // accepted answer gets here and the later ones are heard by the new screen, through the
    // subscription made in init.
    LoadMiddlePart(TriggerListLayout::create(WINSIZE), "TriggerList", "TriggerList", true);
}

void TriggerListLayout::listReply(const netlink::Reply& reply) {
    tess::log("triggerList ==> : ## %s ## \n", reply.payload.c_str());
    if (!scenes::accepted(reply)) {
        return;
    }
    // Cleared only after the reply was accepted, so a refusal keeps the list already on show.
    m_received.clear();
    const MYJson::Value& list = reply.json["triggerList"];
    for (MYJson::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        StoredTrigger trigger;
        trigger.info.name = list[i]["name"].asString();
        trigger.info.id = list[i]["id"].asUInt();
        // The full record is kept because openEditor hands the records on to the editor.
        trigger.record = list[i];
        const std::string parameters = list[i]["parameters"].asString();
        tess::log("parameters ==>%s\n", parameters.c_str());
        // The condition is JSON text within the record. Its device id is taken out once here, so
        // the later checks need not parse it again.
        trigger.deviceId = triggers::member(QelUtils::getJsonFromWire(parameters), "deviceId").asUInt();
        m_received.push_back(trigger);
    }
    m_haveTriggers = true;
    // A new list may hold other triggers without a device, so the removal is allowed to run again.
    // The list is drawn before removeWhatCannotRun, which may then shorten it.
    m_removalDone = false;
    keepListed();
    loadLayout();
    removeWhatCannotRun();
}

void TriggerListLayout::keepListed() {
    const ZWaveData* model = ZWaveData::getInstance();
    const bool devicesKnown = model->hasDeviceList();
    m_triggers.clear();
    for (const StoredTrigger& trigger : m_received) {
        const bool exists = model->getIsDevice(trigger.deviceId);
        if (devicesKnown) {
            tess::log("isExistence  = %d\n", exists ? 1 : 0);
        }
        // Take triggers on devices 5 and 9 when the model holds only 5. Before the device list is
        // known both are kept; afterwards only the first is. An unknown list must not read as an
        // empty one, or every trigger would vanish.
        if (!devicesKnown || exists) {
            m_triggers.push_back(trigger.info);
        }
    }
}

void TriggerListLayout::removeWhatCannotRun() {
    // Needs both lists, and runs once for each trigger list received.
    if (m_removalDone || !m_haveTriggers || !ZWaveData::getInstance()->hasDeviceList()) {
        return;
    }
    // Set before the deletions go out, so that another device list arriving before their answers
    // does not send them again.
    m_removalDone = true;
    const size_t listed = m_triggers.size();
    keepListed();
    // Comparing counts is enough: both come from the same m_received, and the earlier one either
    // held every trigger or was filtered by the same devices. If 4 were shown and 3 remain, the
    // rows are rebuilt.
    if (m_triggers.size() != listed) {
        loadLayout();
    }
    // Walks m_received because the triggers to delete have just been filtered out of m_triggers.
    for (const StoredTrigger& trigger : m_received) {
        if (!ZWaveData::getInstance()->getIsDevice(trigger.deviceId)) {
            tess::log("%s: removes trigger %u on its own, device %u is gone", kScreen, trigger.info.id,
                      trigger.deviceId);
            deleteTrigger(trigger.info.id);
        }
    }
}
