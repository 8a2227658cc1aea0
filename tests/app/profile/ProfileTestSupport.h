// The profile pages in the shell's window against the fake back end's
// account side in process: every request a page sends through the session
// seam (the recording double) is answered by a FakeAccountService as the
// service's server answers it; the double puts the answer onto the
// program's server-frame bus, which the Director's scheduler drains to the
// pages on the main thread.
//
// The account store is put in a signed-in state: user 42 of account 9,
// a camera key, the role the test chooses and a password set.
#pragma once

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "app/profile/ProfileArea.h"
#include "app/shell/BaseSceneControl.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "engine/ui/UIListView.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/fakeserver/FakeAccountService.h"
#include "tests/support/fakeserver/FakeBackend.h"

#include <json/json.h>

#include <memory>
#include <optional>
#include <string>

namespace tess::test {

constexpr int kSignedInUser = 42;
constexpr int kAccountId = 9;
constexpr uint32_t kOwnAddress = 1001;
inline const std::string kProfileCameraKey = "fedcba9876543210";

// [user A, admin B (the signed-in user), user C, admin D] and their devices.
inline const char* const kProfileScript = R"({
  "users": [
    {"id": 50, "first_name": "Ann", "last_name": "Able", "role": "user", "username": "ann",
     "contact_email": "ann@example.com", "phone": "0800", "mobile": "555", "is_activated": 1},
    {"id": 42, "first_name": "Bob", "last_name": "Boss", "role": "admin", "username": "bob",
     "email": "bob@example.com", "is_activated": 1},
    {"id": 51, "first_name": "", "last_name": "", "role": "", "username": "",
     "contact_email": "cy@example.com", "is_activated": 0},
    {"id": 52, "first_name": "Dee", "last_name": "Duo", "role": "admin", "username": "dee", "is_activated": 1}],
  "loggedInDevices": [
    {"user_id": 42, "addr_id": 1001, "is_activated": 1, "last_login": 1700000000,
     "last_ip": "::ffff:192.168.1.5", "name": "This computer"},
    {"user_id": 42, "addr_id": 3001, "is_activated": 1, "last_login": 1699990000,
     "last_ip": "10.0.0.9", "name": "Phone"},
    {"user_id": 50, "addr_id": 3002, "is_activated": 1, "name": ""}]
})";

class ProfileWindowTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        // The program's bus drains on the Director's scheduler, as the
        // delegate's start-up sets it.
        qel::EventCustonListenerManager::setDefaultScheduler(director->getScheduler());
        profile::registerProfileArea();
        account.userId = kSignedInUser;
        Json::Value script;
        Json::Reader().parse(kProfileScript, script);
        ASSERT_TRUE(service.loadUsers(script));
        seam.replyWith([this](const RecordingSession::Frame& frame) { return answer(frame); });
        signInAs("admin");
        SRCADDRID = kOwnAddress;
        run(Scene::create());
        GotoBaseSence();
        frames(4);
    }
    void TearDown() override {
        SRCADDRID = 0;
        qel::EventCustonListenerManager::setDefaultScheduler(nullptr);
        ShellWindowTest::TearDown();
    }

    // The account store as a sign-in with that role leaves it.
    void signInAs(const std::string& role) {
        AccountData* store = AccountData::getInstance();
        store->setUserId(kSignedInUser);
        store->setContactNbr(kSignedInUser);
        store->setAccountId(kAccountId);
        store->setCameraKey(kProfileCameraKey);
        strUser_Data_REQ user;
        user.id = kSignedInUser;
        user.role = role;
        user.have_password = true;
        store->setUserInfo(user);
        service.setRole(role);
    }

    // The server's answer to a request sent to it (none while not answering,
    // or for a command the service does not know).
    std::optional<std::string> answer(const RecordingSession::Frame& frame) {
        if (!answering) {
            return std::nullopt;
        }
        Json::Value request;
        Json::Reader().parse(frame.payload, request);
        Json::Value reply;
        if (!service.answer(frame.cmd, account, request, &reply)) {
            return std::nullopt;
        }
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        return Json::writeString(writer, reply);
    }
    // A reply nobody of these pages asked for (another screen's), onto the bus.
    void pushReply(uint8_t cmd, const std::string& payload) { seam.push(cmd, payload, FRAME_CMD_RES); }

    BaseSceneControl* control() const { return GlobalMethod::getInstance()->getBaseSceneControl(); }
    template <class Page>
    Page* page() const {
        return control() != nullptr ? dynamic_cast<Page*>(control()->getMiddlePart()->getPage()) : nullptr;
    }
    Node* sceneChild(const std::string& name) const { return director->getRunningScene()->getChildByName(name); }
    bool boxShows(const std::string& text) const { return nodeShows(sceneChild("PopListView"), text); }
    void closeBox() {
        hideMessageBox();
        frame();
    }
    // The replies go round the bus (drained every 0.1 s) and the overlay away.
    void settle() { frames(3); }
    Json::Value fakeUser(int id) const {
        for (const Json::Value& user : service.users()) {
            if (user["id"].asInt() == id) {
                return user;
            }
        }
        return Json::Value();
    }
    static std::vector<std::string> itemNames(ui::ListView* list) {
        std::vector<std::string> names;
        for (ui::Widget* item : list->getItems()) {
            names.push_back(item->getName());
        }
        return names;
    }

    fakeserver::FakeAccountService service;
    fakeserver::Account account;
    RecordingSession seam;
    bool answering = true;
};

} // namespace tess::test
