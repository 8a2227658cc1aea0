/*
 * Shows the user's scenes in two modes, one to run them and one to edit, add or delete them, and
 * removes scenes that can no longer run. On entering, it asks the server for the scene list and
 * the trigger list, whose answers may come in either order. The scenes as received stay in
 * m_received; m_scenes is the runnable part of them, and the rows are built from it. The automatic
 * removal waits until scenes, triggers and the device list are all known. An accepted deletion
 * replaces the whole screen with a new one in the same mode, which asks for both lists again.
 */
#include "app/zwave/scenes/SceneListLayout.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/zwave/ZWavePages.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/scenes/SceneEditLayout.h"
#include "app/zwave/scenes/SceneRules.h"
#include "app/zwave/scenes/SceneScreens.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Log.h"
#include "engine/ui/UIListView.h"

#include <algorithm>
#include <new>
#include <unordered_set>

namespace {

constexpr const char* kScreen = "SceneListLayout";

} // namespace

SceneListLayout* SceneListLayout::create(tess::Size size, Mode mode) {
    return tess::initAutoreleased(new (std::nothrow) SceneListLayout(), size, mode);
}

tess::Node* zwave::pages::sceneEditingList(const tess::Size& size) {
    return SceneListLayout::create(size, SceneListLayout::EDIT);
}

bool SceneListLayout::init(tess::Size size, Mode mode) {
    if (!BaseLayout::init()) {
        return false;
    }
    m_mode = mode;
    const scenes::Page page = scenes::addPage(this, size, kTextSceneListTitle, [](tess::Ref*) { GotoMainView(); });
    m_topBar = page.bar;
    m_list = page.list;
    // The model has taken the frame first: a device list may have come.
    for (const uint8_t cmd : scenes::kDeviceListCommands) {
        subscribe(cmd, [this](const netlink::Reply&) { removeWhatCannotRun(); });
    }
    // The screen this one replaced may have left deletions unanswered
    // (several go out while a list loads): their answers are heard here.
    subscribe(FRAME_CMD_SCENE_DELETE, FRAME_CMD_RES, [this](const netlink::Reply& reply) {
        // While a deletion of this screen's own is out, its ask handles the answer; handling it
        // here too would replace the screen twice. Otherwise the overlay is hidden here, as no ask
        // of this screen stands behind the answer.
        if (!awaits(FRAME_CMD_SCENE_DELETE)) {
            HideLoading();
            deleteReply(reply);
        }
    });
    return true;
}

void SceneListLayout::onEnter() {
    BaseLayout::onEnter();
    tess::log("%s: shown in mode %d", kScreen, static_cast<int>(m_mode));
    // Each answer goes to its own handler, and neither handler relies on the other having run:
    // removeWhatCannotRun, called by both, does its work only after the later one.
    askList(FRAME_CMD_SCENE_LIST, "{}", "sceneList", [this](const netlink::Reply& reply) {
        tess::log("sceneList ==>[%s]\n", reply.payload.c_str());
        sceneListReply(reply.json, reply.ok());
    });
    askList(FRAME_CMD_TRIGGER_LIST, "{}", "triggerList",
            [this](const netlink::Reply& reply) { triggerListReply(reply.json, reply.ok()); });
}

void SceneListLayout::askList(uint8_t cmd, const std::string& payload, const char* member,
                             netlink::ReplyHandler onReply) {
    // The test on member ties a reply to its question: only one that carries the expected list
    // counts as the answer.
    const bool sent = BaseLayout::askFor(
        scenes::request(cmd, payload), [member](const netlink::Reply& reply) { return scenes::carries(reply, member); },
        std::move(onReply), AskStyle::loading());
    scenes::logAsk(kScreen, cmd, payload, sent);
}

void SceneListLayout::sendDelete(uint32_t sceneId) {
    const std::string payload = scenes::scenePayload(sceneId);
    // Read before asking, so the log gets the state this deletion met and not the one the ask
    // itself brings about.
    const bool waited = awaitsChangeOutcome();
    const bool asked = ask(scenes::request(FRAME_CMD_SCENE_DELETE, payload),
                           [this](const netlink::Reply& reply) { deleteReply(reply); }, deletingStyle(sceneId));
    scenes::logChange(kScreen, FRAME_CMD_SCENE_DELETE, payload, asked, waited);
}

AskStyle SceneListLayout::deletingStyle(uint32_t sceneId) {
    // The server may have deleted it though the answer was lost: deleting
    // it again would be refused for a scene that is gone.
    return AskStyle::changing([this, sceneId] { readBackDelete(sceneId); });
}

void SceneListLayout::readBackDelete(uint32_t sceneId) {
    // Asks for the scene list to learn whether the deletion took effect. The read-back uses
    // deletingStyle too, so if its own answer is lost, the same check is made again.
    const bool sent = askFor(
        scenes::request(FRAME_CMD_SCENE_LIST, "{}"),
        [](const netlink::Reply& reply) { return scenes::carries(reply, "sceneList"); },
        [this, sceneId](const netlink::Reply& reply) {
            tess::log("sceneList ==>[%s]\n", reply.payload.c_str());
            // Depending on the list, either the received list is taken over as a normal answer or
            // the pressed deletion is sent. A false result means the reply settled nothing.
            if (!scenes::settleLostDelete(kScreen, "scene", reply, "sceneList", sceneId,
                                          [this](const netlink::Reply& list) { sceneListReply(list.json, true); },
                                          [this, sceneId] {
                                              return scenes::logPressedSent(sendPressedChange(), kScreen,
                                                                            FRAME_CMD_SCENE_DELETE,
                                                                            scenes::scenePayload(sceneId));
                                          })) {
                readBackTellsNothing();
            }
        },
        deletingStyle(sceneId));
    scenes::logAsk(kScreen, FRAME_CMD_SCENE_LIST, "{}", sent);
}

// Escape goes where the bar's back button goes: the editing list back to the
// run list, the run list home.
void SceneListLayout::backCallback(tess::Ref*) {
    if (m_mode == EDIT) {
        loadLayout(RUN);
        return;
    }
    GotoMainView();
}

// ---------------------------------------------------------------------------
// Rows

void SceneListLayout::loadLayout(Mode mode) {
    // Set before the check for a list, and before the rows are filled, because makeRow chooses the
    // kind of row by m_mode.
    m_mode = mode;
    if (m_list == nullptr) {
        return;
    }
    if (mode == EDIT) {
        // The left button leaves editing and the right one adds a scene: id 0 stands for a scene
        // that does not exist yet.
        scenes::setBarButtons(
            m_topBar, [this](tess::Ref*) { loadLayout(RUN); }, "zwave_device_bt_add.png",
            [this](tess::Ref*) { editScene(0); });
    } else {
        scenes::setBarButtons(
            m_topBar, [](tess::Ref*) { GotoMainView(); }, "zwave_device_bt_settings1.png",
            [this](tess::Ref*) { loadLayout(EDIT); });
    }
    // The server decides how many scenes there are: the rows are built
    // while on view.
    m_rows.fill(
        m_list, m_scenes.size(), [](size_t) { return scenes::kRowHeight; },
        [this](size_t index) { return makeRow(index); });
    tess::log("%s: %zu scenes in mode %d", kScreen, m_scenes.size(), static_cast<int>(mode));
}

tess::ui::Widget* SceneListLayout::makeRow(size_t index) {
    // Rows are made later than the fill call, so the index is checked against the scenes present
    // now.
    if (index >= m_scenes.size()) {
        return nullptr;
    }
    const t_SceneListInfo& scene = m_scenes[index];
    tess::ui::Widget* row = nullptr;
    if (m_mode == EDIT) {
        row = getEditItem(scene.name, scenes::withRowTag([this](uint32_t id) { editScene(id); }),
                          scenes::withRowTag([this](uint32_t id) { deleteScene(id); }));
    } else {
        UIEditCellButton* cell = UIEditCellButton::create3(tess::Size(getContentSize().width, scenes::kRowHeight),
                                                           scene.name, scenes::text(kTextAction), nullptr, true);
        if (cell != nullptr) {
            cell->addButtonCallback([this](tess::Ref* sender) {
                if (auto* node = dynamic_cast<tess::Node*>(sender)) {
                    // The tag holds the scene id set in makeRow, so the callback needs no index,
                    // which would go stale when the list changes.
                    actionScene(static_cast<uint32_t>(node->getTag()));
                }
            });
        }
        row = cell;
    }
    if (row != nullptr) {
        // The id passes through a signed tag and is cast back when read: 3000000000 is held as
        // -1294967296 and becomes 3000000000 again.
        row->setTag(static_cast<int>(scene.id));
    }
    return row;
}

tess::ui::Layout* SceneListLayout::getEditItem(std::string name, std::function<void(tess::Ref*)> onEdit,
                                               std::function<void(tess::Ref*)> onDelete) {
    return scenes::editRow(getContentSize().width, name, onEdit, onDelete);
}

// ---------------------------------------------------------------------------
// Run, edit, delete

void SceneListLayout::actionScene(unsigned int sceneId) {
    tess::log("action==>[%d]\n", sceneId);
    const std::string payload = scenes::scenePayload(sceneId);
    const bool sent = ask(scenes::request(FRAME_CMD_SCENE_RUN, payload), [](const netlink::Reply& reply) {
        if (scenes::accepted(reply)) {
            tess::log("%s: the scene ran", kScreen);
            scenes::showBox(kTextSceneExecuted);
        }
    });
    scenes::logAsk(kScreen, FRAME_CMD_SCENE_RUN, payload, sent);
}

void SceneListLayout::editScene(unsigned int sceneId) {
    tess::log("edit==>[%d]\n", sceneId);
    SceneEditLayout* editor = SceneEditLayout::create(WINSIZE, sceneId);
    if (editor != nullptr) {
        // The editor gets the records of all received scenes, including those that keepListed left
        // out of the rows.
        editor->setListedBefore(scenes::recordsOf(m_received));
    }
    LoadMiddlePart(editor, "Scene Edit", "Scene Edit", true);
}

void SceneListLayout::deleteScene(unsigned int sceneId) {
    tess::log("delete==>[%d]\n", sceneId);
    // A scene that no known trigger uses is deleted without a question; one in use needs the
    // user's consent first.
    if (std::find(m_usedSceneIds.begin(), m_usedSceneIds.end(), sceneId) == m_usedSceneIds.end()) {
        sendDelete(sceneId);
        return;
    }
    // The box may outlive the screen's place on the stage (an answer can
    // reload the list under it): it holds the screen for its answer.
    const tess::RefPtr<SceneListLayout> self(this);
    showOKCancelBox(
        scenes::text(kTextSceneInUse), "", nullptr,
        [self, sceneId](tess::Ref*, PopListView::ButtonType) { self->sendDelete(sceneId); }, nullptr);
}

// ---------------------------------------------------------------------------
// Replies

void SceneListLayout::deleteReply(const netlink::Reply& reply) {
    if (!scenes::accepted(reply)) {
        return;
    }
    tess::log("%s: the scene was deleted", kScreen);
    // Its own list asks, if still out, end with it: their overlays go too.
    for (const uint8_t cmd : {FRAME_CMD_SCENE_LIST, FRAME_CMD_TRIGGER_LIST}) {
        if (awaits(cmd)) {
            HideLoading();
        }
    }
    LoadMiddlePart(SceneListLayout::create(WINSIZE, m_mode), "SceneList", "SceneList", true);
}

void SceneListLayout::sceneListReply(const MYJson::Value& reply, bool ok) {
    if (!ok) {
        scenes::showBox(kTextSomethingWentWrong);
        return;
    }
    // Replaces the former list. A reply whose "sceneList" is not an array leaves it empty, which
    // counts as having no scenes.
    m_received.clear();
    const MYJson::Value& list = reply["sceneList"];
    for (MYJson::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        StoredScene scene;
        scene.info.name = list[i]["name"].asString();
        scene.info.id = list[i]["id"].asUInt();
        scene.parameters = list[i]["parameters"].asString();
        scene.record = list[i];
        tess::log("parameters ==>%s\n", scene.parameters.c_str());
        m_received.push_back(scene);
    }
    m_haveScenes = true;
    // A new scene list may bring new scenes that cannot run, so the removal is allowed once more.
    // The order below matters: keepListed refreshes m_scenes, loadLayout draws from it, and the
    // removal then compares it with m_received.
    m_removalDone = false;
    keepListed();
    loadLayout(m_mode);
    removeWhatCannotRun();
}

void SceneListLayout::triggerListReply(const MYJson::Value& reply, bool ok) {
    if (!ok) {
        scenes::showBox(kTextSomethingWentWrong);
        return;
    }
    // One id per trigger, so a scene used by two triggers appears twice; deleteScene only asks
    // whether the id occurs.
    m_usedSceneIds.clear();
    const MYJson::Value& list = reply["triggerList"];
    for (MYJson::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        m_usedSceneIds.push_back(list[i]["scene_id"].asUInt());
    }
    m_haveTriggers = true;
    removeWhatCannotRun();
}

void SceneListLayout::keepListed() {
    const ZWaveData* model = ZWaveData::getInstance();
    // Without a device list every device would look missing, and the rows would vanish until it
    // came. A scene on device 7 is therefore listed at first and dropped only once the list is
    // known and lacks 7.
    const bool devicesKnown = model->hasDeviceList();
    m_scenes.clear();
    for (const StoredScene& scene : m_received) {
        // Until the device list is known, a device counts as there.
        if (scenes::isRunnable(scene.parameters,
                               [&](uint32_t id) { return !devicesKnown || model->getIsDevice(id); })) {
            m_scenes.push_back(scene.info);
        }
    }
}

void SceneListLayout::removeWhatCannotRun() {
    // Called after each of the three lists arrives, so the last one to come sets off the work. The
    // triggers are needed as well because deleteScene consults them to decide whether to ask the
    // user.
    if (m_removalDone || !m_haveScenes || !m_haveTriggers || !ZWaveData::getInstance()->hasDeviceList()) {
        return;
    }
    // Set before any deletion goes out, so that a further device list does not send the same
    // deletions again. Only a new scene list resets it.
    m_removalDone = true;
    const size_t listed = m_scenes.size();
    // The rows may date from before the device list was known. If five scenes were listed and two
    // need a missing device, three remain and the rows are rebuilt.
    keepListed();
    if (m_scenes.size() != listed) {
        loadLayout(m_mode);
    }
    std::unordered_set<uint32_t> kept;
    for (const t_SceneListInfo& listedScene : m_scenes) {
        kept.insert(listedScene.id);
    }
    for (const StoredScene& scene : m_received) {
        // What was received but not kept is deleted: with 1, 2 and 3 received and 1 and 3 kept,
        // scene 2 goes. If a trigger uses it, the user is still asked.
        if (kept.count(scene.info.id) == 0) {
            tess::log("%s: removes scene %u on its own, it can no longer run", kScreen, scene.info.id);
            deleteScene(scene.info.id);
        }
    }
}
