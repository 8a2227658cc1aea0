// SceneListLayout: the account's scenes as the server keeps them, in two
// modes on one screen. The run list (mode 0, what the side menu opens)
// shows one row per scene; a tap asks the server to run it (97). The
// editing list (mode 1, from the run list's settings button or back from
// the editor) shows each scene with an edit and a delete button and offers
// an add button; deleting a scene a trigger uses asks first.
//
// On entry it asks for the scene list (98 "{}") and the trigger list
// (106 "{}"), the latter only for the scene ids the triggers use. A scene
// with no operation that could still run (no security operation, no
// operation on a Z-Wave device the model holds) is not listed and is
// deleted on the server, but only once the scene list, the trigger list
// and the model's device list have all arrived: before that nothing is
// deleted, and a scene with a Z-Wave operation is listed.
//
// Its asks take answers by their content: 98 only with "sceneList", 106
// only with "triggerList" (or a refusal), so the editors' answers to the
// same commands pass it by. It hears the answers that can bring the model
// a device list, and the answers to deletions the screen it replaced
// asked for, while it is on the stage. A deletion whose answer is lost is
// not sent again: the list read once signed in again tells whether the
// server made it.
//
// Main thread only.
#pragma once

#include "app/common/MYJson.h"
#include "app/net/Reply.h"
#include "app/widgets/BaseLayout.h"
#include "app/widgets/RowsOnView.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tess::ui {
class ListView;
}

class SceneListLayout : public BaseLayout {
public:
    enum Mode : int32_t { RUN = 0, EDIT = 1 };
    struct t_SceneListInfo {
        std::string name;
        uint32_t id = 0;
    };

    [[nodiscard]] static SceneListLayout* create(tess::Size size, Mode mode);

    void onEnter() override;
    void backCallback(tess::Ref* sender) override;
    using BaseLayout::init;
    virtual bool init(tess::Size size, Mode mode);
    virtual void loadLayout(Mode mode);

    tess::ui::Layout* getEditItem(std::string name, std::function<void(tess::Ref*)> onEdit,
                                  std::function<void(tess::Ref*)> onDelete);
    void actionScene(unsigned int sceneId);
    void editScene(unsigned int sceneId);
    void deleteScene(unsigned int sceneId);

    // ----- Read by tests -----------------------------------------------------
    Mode getMode() const { return m_mode; }
    const std::vector<t_SceneListInfo>& getScenes() const { return m_scenes; }
    const std::vector<uint32_t>& getUsedSceneIds() const { return m_usedSceneIds; }
    tess::ui::ListView* getListView() const { return m_list; }

protected:
    SceneListLayout() = default;

private:
    struct StoredScene {
        t_SceneListInfo info;
        std::string parameters;
        MYJson::Value record; // as the list carried it
    };
    // An ask of a list: the busy overlay, the answer that carries `member`.
    void askList(uint8_t cmd, const std::string& payload, const char* member, netlink::ReplyHandler onReply);
    // The deletion (104) of a scene, and its answer: reloaded when it went.
    // When the answer is lost, the scene list read back settles it: shown
    // as the server holds it; the scene still there, a delete pressed again
    // meanwhile goes now, else the "Oops! Please Try Again." box.
    void sendDelete(uint32_t sceneId);
    [[nodiscard]] AskStyle deletingStyle(uint32_t sceneId);
    void readBackDelete(uint32_t sceneId);
    void deleteReply(const netlink::Reply& reply);
    void sceneListReply(const MYJson::Value& reply, bool ok);
    void triggerListReply(const MYJson::Value& reply, bool ok);
    // The stored scenes that are listed now.
    void keepListed();
    // The row of m_scenes[index] in the mode shown.
    tess::ui::Widget* makeRow(size_t index);
    // Deletes what can no longer run once every list is known (once).
    void removeWhatCannotRun();

    tess::ui::ListView* m_list = nullptr; // child
    Mode m_mode = RUN;
    std::vector<t_SceneListInfo> m_scenes;
    std::vector<uint32_t> m_usedSceneIds;
    std::vector<StoredScene> m_received; // the last scene list, whole
    bool m_haveScenes = false;
    bool m_haveTriggers = false;
    bool m_removalDone = false;
    widgets::RowsOnView m_rows;
};
