// TriggerListLayout: the account's triggers as the server keeps them, each
// with an edit and a delete button, and an add button in the title bar.
// The side menu's "Trigger" opens it; the trigger editor returns to it.
// A delete goes at once, without a question.
//
// On entry it asks for the trigger list (106 "{}"). A trigger whose
// condition names a device the Z-Wave model no longer holds is not listed
// and is deleted on the server, but only once the model's device list has
// arrived: before that every trigger is listed and none deleted.
//
// Its 106 ask takes only an answer with "triggerList" (or a refusal), so
// the trigger editor's information passes it by. It hears the answers that
// can bring the model a device list, and the answers to deletions the
// screen it replaced asked for, while it is on the stage. A deletion whose
// answer is lost is not sent again: the list read once signed in again
// tells whether the server made it.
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

class TriggerListLayout : public BaseLayout {
public:
    struct t_TriggerListInfo {
        std::string name;
        uint32_t id = 0;
    };

    [[nodiscard]] static TriggerListLayout* create(tess::Size size);

    void onEnter() override;
    void backCallback(tess::Ref* sender) override;
    using BaseLayout::init;
    virtual bool init(tess::Size size);
    virtual void loadLayout();

    tess::ui::Layout* getEditItem(std::string name, std::function<void(tess::Ref*)> onEdit,
                                  std::function<void(tess::Ref*)> onDelete);
    void editTrigger(unsigned int triggerId);
    void deleteTrigger(unsigned int triggerId);

    // ----- Read by tests -----------------------------------------------------
    const std::vector<t_TriggerListInfo>& getTriggers() const { return m_triggers; }
    tess::ui::ListView* getListView() const { return m_list; }

protected:
    TriggerListLayout() = default;

private:
    struct StoredTrigger {
        t_TriggerListInfo info;
        uint32_t deviceId = 0;
        MYJson::Value record; // as the list carried it
    };
    // The editor of the trigger (0: a new one) under that part name, told
    // which triggers the server held.
    void openEditor(uint32_t triggerId, const char* part);
    void listReply(const netlink::Reply& reply);
    // A deletion's answer: reloaded when it went. When the answer is lost,
    // the trigger list read back settles it: shown as the server holds it;
    // the trigger still there, a delete pressed again meanwhile goes now,
    // else the "Oops! Please Try Again." box.
    void deleteReply(const netlink::Reply& reply);
    [[nodiscard]] AskStyle deletingStyle(uint32_t triggerId);
    void readBackDelete(uint32_t triggerId);
    void keepListed();
    void removeWhatCannotRun();
    // The row of m_triggers[index].
    tess::ui::Widget* makeRow(size_t index);

    tess::ui::ListView* m_list = nullptr; // child
    std::vector<t_TriggerListInfo> m_triggers;
    std::vector<StoredTrigger> m_received;
    bool m_haveTriggers = false;
    bool m_removalDone = false;
    widgets::RowsOnView m_rows;
};
