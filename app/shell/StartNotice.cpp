#include "app/shell/StartNotice.h"

#include "app/widgets/PopListView.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"

#include <memory>

namespace shell {

namespace {

constexpr const char* kBoxName = "PopListView";
constexpr const char* kTickKey = "StartNotice";

class StartNotice {
public:
    explicit StartNotice(std::string text) : m_text(std::move(text)) {}

    // Called each frame; true once the notice is done.
    bool tick() {
        if (*m_closed) {
            return true;
        }
        tess::Scene* running = tess::Director::getInstance()->getRunningScene();
        if (running == nullptr) {
            return false;
        }
        if (m_box != nullptr) {
            if (m_box->getParent() == running) {
                return false; // still shown
            }
            if (running == m_scene.get()) {
                return true; // another message took its place
            }
        }
        std::shared_ptr<bool> closed = m_closed;
        // The flag is the notice's own, not its page's: kept whatever page
        // the box was opened over.
        const PopListView::CloseWorkForNextBox work([closed](bool read) {
            if (read) {
                *closed = true;
                tess::log("Start notice closed");
            }
        });
        showMessageBox(m_text, "", nullptr);
        m_scene = running;
        m_box = running->getChildByName(kBoxName);
        if (m_box == nullptr) {
            return true; // nothing can be shown
        }
        tess::log("Start notice shown");
        return false;
    }

private:
    std::string m_text;
    std::shared_ptr<bool> m_closed = std::make_shared<bool>(false);
    tess::RefPtr<tess::Scene> m_scene; // the scene the box was put on
    tess::RefPtr<tess::Node> m_box;
};

} // namespace

void showStartNotice(const std::string& text) {
    tess::log("Start notice \"%s\"", text.c_str());
    tess::Scheduler* scheduler = tess::Director::getInstance()->getScheduler();
    auto notice = std::make_shared<StartNotice>(text);
    // The timer's target is the notice itself; it unschedules itself when done.
    void* target = notice.get();
    scheduler->schedule(
        [notice, target](float) {
            if (notice->tick()) {
                tess::Director::getInstance()->getScheduler()->unschedule(kTickKey, target);
            }
        },
        target, 0.0f, false, kTickKey);
}

} // namespace shell
