// The alerts area in the shell's window: the base scene with its home page,
// the area registered, every send recorded by the session seam's double
// (which also puts the server's replies onto the program's server-frame
// bus, as received frames), and the account store's security link played by a
// recorder of the mode requests it is asked for.
#pragma once

#include "app/account/AccountData.h"
#include "app/account/AccountLinks.h"
#include "app/alerts/AlertsArea.h"
#include "app/common/Globals.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/PopListView.h"
#include "engine/ui/UIListView.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/RecordingSession.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tess::test {

// The mode requests the security link was asked for, process-wide: the
// account store makes its link once per program.
inline std::vector<std::string>& securityRequests() {
    static std::vector<std::string> requests;
    return requests;
}

class RecordingSecurityLink : public account::SecurityDataLink {
public:
    void sendFrameByMappings(const std::string& mode) override { securityRequests().push_back(mode); }
};

class AlertsWindowTest : public ShellWindowTest {
protected:
    AlertsWindowTest() {
        // Read when the account store is made, once per program.
        account::registry().securityData = [] { return std::make_unique<RecordingSecurityLink>(); };
    }
    void SetUp() override {
        ShellWindowTest::SetUp();
        qel::EventCustonListenerManager::setDefaultScheduler(director->getScheduler());
        alerts::registerAlertsArea();
        securityRequests().clear();
        AccountData::getInstance()->setCurMode(1);
        AccountData::getInstance()->setCameraController(nullptr);
        run(Scene::create());
        GotoBaseSence();
        frames(4);
    }
    void TearDown() override {
        AccountData::getInstance()->setCameraController(nullptr);
        qel::EventCustonListenerManager::setDefaultScheduler(nullptr);
        ShellWindowTest::TearDown();
        EXPECT_FALSE(SHOW_ALERM) << "every overlay has left with its scene";
    }

    // A reply of the server onto the bus, handed out at its next drain.
    void pushReply(uint8_t cmd, const std::string& payload) { seam.push(cmd, payload, FRAME_CMD_RES); }
    // The bus drains every 0.1 s: a few frames hand a reply out.
    void settle() { frames(3); }

    BaseSceneControl* control() const { return GlobalMethod::getInstance()->getBaseSceneControl(); }
    template <class Page>
    Page* page() const {
        return control() != nullptr ? dynamic_cast<Page*>(control()->getMiddlePart()->getPage()) : nullptr;
    }
    Node* sceneChild(const std::string& name) const { return director->getRunningScene()->getChildByName(name); }
    int sceneChildren(const std::string& name) const {
        int count = 0;
        for (Node* child : director->getRunningScene()->getChildren()) {
            count += child->getName() == name ? 1 : 0;
        }
        return count;
    }
    PopListView* box() const { return dynamic_cast<PopListView*>(sceneChild("PopListView")); }
    bool boxShows(const std::string& text) const { return nodeShows(sceneChild("PopListView"), text); }
    static std::vector<std::string> itemNames(ui::ListView* list) {
        std::vector<std::string> names;
        for (ui::Widget* item : list->getItems()) {
            names.push_back(item->getName());
        }
        return names;
    }

    RecordingSession seam;
};

} // namespace tess::test
