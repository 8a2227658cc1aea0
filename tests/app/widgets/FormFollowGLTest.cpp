// Every form of a server record, in the program's window, over every road
// that brings a change of its record while it is open (a sign-in's lists,
// a read of the record, a notice, a device list reply): the rows the
// person left show the record as it is now, the row the person typed in
// keeps the typing, and Done or Save sends the person's own change over
// the record as it is at the press, never a value the server no longer
// holds.
//
// One row of the table per form and road; each runs twice, with a field
// typed and with nothing changed. A form's two fields are read as texts:
// the one the person types in (a name) and one changed elsewhere only.
#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/hub/screens/EditHubView.h"
#include "app/hub/screens/ModeScreensArea.h"
#include "app/net/FrameCommands.h"
#include "app/profile/ProfileArea.h"
#include "app/profile/UpdateAccountInfo.h"
#include "app/profile/UserInfomation.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSelectListStd.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/UIEditInfoCellLayout.h"
#include "app/zwave/devices/ZWaveDeviceSettings.h"
#include "engine/ui/UILayout.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/RecordingSession.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tess::test {
namespace {

constexpr int kSignedInUser = 42;
constexpr int kContact = 50;
constexpr uint32_t kOwnAddress = 4242;
constexpr uint32_t kHubAddress = 7700;
constexpr int kHubId = 7;
constexpr uint32_t kZWaveHub = 3001;
constexpr uint32_t kSensor = 7010;

// What the server holds of each form's record: the field the person
// types in and one changed only elsewhere, as texts.
struct Record {
    std::string name;  // a user's first name, a device's or a hub's name
    std::string other; // a user's last name, a device's alarm type, a hub's siren ("1" on, "0" off)
};
const Record kOpened{"Opened", "1"};
const Record kElsewhere{"Elsewhere", "0"};
const char* const kTyped = "Typed";

// A user's last name from the record's second field.
std::string lastNameOf(const Record& record) { return record.other == "1" ? "Able" : "Baker"; }

MYJson::Value userObject(int id, const Record& record) {
    MYJson::Value user(MYJson::objectValue);
    user["id"] = id;
    user["first_name"] = record.name;
    user["last_name"] = lastNameOf(record);
    user["username"] = id == kSignedInUser ? "bob" : "ann";
    user["email"] = id == kSignedInUser ? "bob@example.com" : "";
    user["contact_email"] = id == kSignedInUser ? "" : "ann@example.com";
    user["is_activated"] = 1;
    user["role"] = id == kSignedInUser ? "admin" : "user";
    return user;
}

MYJson::Value hubObject(const Record& record) {
    MYJson::Value hub(MYJson::objectValue);
    hub["id"] = kHubId;
    hub["type"] = 1;
    hub["name"] = record.name;
    hub["addr_id"] = kHubAddress;
    hub["parameters"] = std::string(R"({"siren":)") + record.other + R"(,"volume":9})";
    return hub;
}

MYJson::Value sensorObject(const Record& record) {
    MYJson::Value parameters(MYJson::objectValue);
    parameters["generic"] = 33; // a sensor: the form has its alarm type row
    parameters["manufacturerId"] = "0086";
    parameters["productType"] = "0002";
    parameters["productId"] = "0064";
    parameters["classes"]["1"]["112"]["48"] = zwavetest::valueNode(1, 0, "P");
    MYJson::Value device = zwavetest::deviceObject(kSensor, 9, parameters);
    device["name"] = record.name;
    device["custom_config"] =
        std::string(R"({"icon":1,"models":[1],"room":"cellar","sensor_type":)") + record.other + "}";
    return device;
}

// The sign-in reply of the account holding these records: the signed-in
// user's own, the hub list and the Z-Wave lists.
std::string signInReply(const Record& record) {
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["mode"] = 1;
    reply["userId"] = kSignedInUser;
    reply["userInfo"] = userObject(kSignedInUser, record);
    reply["userInfo"]["password"] = 1;
    reply["modeInfo"]["hubList"].append(hubObject(record));
    reply["zwaveControllerList"].append(zwavetest::controllerObject(9001, kZWaveHub, 0xC0FFEE, "Hall hub"));
    reply["zwaveDeviceList"].append(sensorObject(record));
    return QelUtils::getFastString(reply);
}

class FormFollowGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        qel::EventCustonListenerManager::setDefaultScheduler(director->getScheduler());
        profile::registerProfileArea();
        hub::registerModeScreens();
        seam.replyWith([this](const RecordingSession::Frame& frame) { return answer(frame); });
        savedAddress = SRCADDRID.load();
        SRCADDRID = kOwnAddress;
        AccountData::getInstance()->setCurMode(1);
        signIn(kOpened);
        run(Scene::create());
        GotoBaseSence();
        frames(4);
    }
    void TearDown() override {
        HideLoading();
        SRCADDRID = savedAddress;
        AccountData::getInstance()->setHubList(MYJson::Value(MYJson::arrayValue));
        AccountData::getInstance()->setUserInfo(strUser_Data_REQ());
        qel::EventCustonListenerManager::setDefaultScheduler(nullptr);
        ShellWindowTest::TearDown();
    }

public: // what the table's rows do
    // A sign-in, as the link takes its reply: into the account store, then
    // onto the bus for every view that hears it (the Z-Wave model).
    void signIn(const Record& record) {
        const std::string reply = signInReply(record);
        AccountData::getInstance()->saveLoginInfo(reply);
        seam.push(FRAME_CMD_USER_RELOGIN, reply, FRAME_CMD_RES);
        seam.drain();
    }
    // The server's answer to a user's record read (26): the record it holds
    // now, unless the test holds the reads back.
    std::optional<std::string> answer(const RecordingSession::Frame& frame) {
        if (frame.cmd != FRAME_CMD_USER_GET_INFO || !answerReads) {
            return std::nullopt;
        }
        return userReply(frame.payload);
    }
    std::string userReply(const std::string& request) const {
        const MYJson::Value asked = QelUtils::getJsonFromString(request);
        const int id = asked["userId"].isIntegral() ? asked["userId"].asInt() : kSignedInUser;
        MYJson::Value reply(MYJson::objectValue);
        reply["status"] = 1;
        reply["userInfo"] = userObject(id, held);
        return QelUtils::getFastString(reply);
    }
    // The server's record changed elsewhere, and the read's answer that
    // brings it (the page's load answered late).
    void answerTheRead(uint8_t cmd, const std::string& request) {
        held = kElsewhere;
        seam.push(cmd, userReply(request), FRAME_CMD_RES);
    }

    BaseSceneControl* control() const { return GlobalMethod::getInstance()->getBaseSceneControl(); }
    template <class Page>
    Page* page() const {
        return control() != nullptr ? dynamic_cast<Page*>(control()->getMiddlePart()->getPage()) : nullptr;
    }
    void show(Node* page, const std::string& name) {
        ASSERT_NE(page, nullptr);
        LoadMiddlePart(page, name, name, true);
        frames(3);
    }
    // The last save of that command, as the server would read it.
    MYJson::Value saved(uint8_t cmd) const {
        const std::vector<RecordingSession::Frame> sent = seam.frames(cmd);
        return sent.empty() ? MYJson::Value() : QelUtils::getJsonFromString(sent.back().payload);
    }

    Record held = kOpened; // the users' records as the server holds them
    bool answerReads = true;
    uint32_t savedAddress = 0;
    zwavetest::ScopedModel scoped{qel::EventCustonListenerManager::getInstance()};
    RecordingSession seam; // last: its replies use the above
};

// One form on one road: its page opened on the record kOpened, the
// person's typing, the road bringing kElsewhere, the two fields as the
// rows show them, the save, and the two fields as it sent them.
struct Row {
    const char* form;
    const char* road;
    std::function<void(FormFollowGLTest&)> open;
    std::function<void(FormFollowGLTest&)> type;
    std::function<void(FormFollowGLTest&)> bring;
    std::function<Record(FormFollowGLTest&)> shown;
    std::function<void(FormFollowGLTest&)> save;
    std::function<std::optional<Record>(FormFollowGLTest&)> sent;
};

std::vector<Row> formRows() {
    using T = FormFollowGLTest;
    // ----- The account page (the signed-in user's own record) -----
    const auto accountShown = [](T& t) {
        auto* page = t.page<UpdateAccountInfo>();
        auto* last = page != nullptr ? dynamic_cast<UIEditInfoCellLayout*>(
                                           page->getListView()->getChildByName("Last Name"))
                                     : nullptr;
        return Record{page != nullptr ? page->getFirstNameRow()->getEditBoxText() : "?",
                      last != nullptr && last->getEditBoxText() == "Able" ? "1" : "0"};
    };
    const auto accountType = [](T& t) { t.page<UpdateAccountInfo>()->getFirstNameRow()->setEditBoxText(kTyped); };
    const auto accountSave = [](T& t) { EXPECT_TRUE(t.page<UpdateAccountInfo>()->checkInfo()); };
    const auto userSent = [](T& t) -> std::optional<Record> {
        const MYJson::Value body = t.saved(FRAME_CMD_USER_SET_INFO);
        if (!body.isObject()) {
            return std::nullopt;
        }
        return Record{body["firstName"].asString(), body["lastName"].asString() == "Able" ? "1" : "0"};
    };
    const auto openAccount = [](T& t) { t.show(UpdateAccountInfo::create(WINSIZE), "UpdateAccountInfo"); };
    const auto openAccountUnread = [](T& t) {
        t.answerReads = false;
        t.show(UpdateAccountInfo::create(WINSIZE), "UpdateAccountInfo");
    };
    // ----- The contact page (another user's record) -----
    const auto contactShown = [](T& t) {
        auto* page = t.page<UpdateContactInfo>();
        auto* last = page != nullptr ? dynamic_cast<UIEditInfoCellLayout*>(
                                           page->getListView()->getChildByName("Last Name"))
                                     : nullptr;
        return Record{page != nullptr ? page->getFirstNameCell()->getEditBoxText() : "?",
                      last != nullptr && last->getEditBoxText() == "Able" ? "1" : "0"};
    };
    // ----- The device form -----
    const auto openDevice = [](T& t) {
        t.show(ZWaveDeviceSettings::create(WINSIZE, kSensor), "ZWaveDeviceSettings");
    };
    const auto deviceShown = [](T& t) {
        auto* form = t.page<ZWaveDeviceSettings>();
        return Record{form->getNameItem()->getString(), std::to_string(form->getAlarmTypeItem()->getState())};
    };
    const auto deviceSent = [](T& t) -> std::optional<Record> {
        const MYJson::Value body = t.saved(FRAME_CMD_ZWAVE_DEVICE_SAVE);
        if (!body.isObject()) {
            return std::nullopt;
        }
        const MYJson::Value config = QelUtils::getJsonFromString(body["customConfig"].asString());
        EXPECT_EQ(config["room"].asString(), "cellar");
        return Record{body["name"].asString(), std::to_string(config["sensor_type"].asInt())};
    };
    // ----- The viewer's hub page -----
    const auto openHub = [](T& t) {
        t.show(EditHubView::create(WINSIZE, AccountData::getInstance()->getHubInfoByID(kHubId)), "EditHubView");
    };
    const auto hubShown = [](T& t) {
        auto* page = t.page<EditHubView>();
        return Record{page->getHubNameItem()->getText(), page->getSirenItem()->getState() ? "1" : "0"};
    };
    const auto hubSent = [](T& t) -> std::optional<Record> {
        const MYJson::Value body = t.saved(FRAME_CMD_HUB_UPDATE);
        if (!body.isObject()) {
            return std::nullopt;
        }
        const MYJson::Value parameters = QelUtils::getJsonFromString(body["parameters"].asString());
        EXPECT_EQ(parameters["volume"].asInt(), 9);
        return Record{body["name"].asString(), std::to_string(parameters["siren"].asInt())};
    };

    return {
        {"the account page", "its read answered after the typing", openAccountUnread, accountType,
         [](T& t) { t.answerTheRead(FRAME_CMD_USER_GET_INFO, "{}"); }, accountShown, accountSave, userSent},
        {"the account page", "a sign-in", openAccount, accountType, [](T& t) { t.signIn(kElsewhere); },
         accountShown, accountSave, userSent},
        {"a contact's page", "its read answered after the typing",
         [](T& t) {
             t.answerReads = false;
             t.show(UpdateContactInfo::create(WINSIZE, kContact), "UpdateContactInfo");
         },
         [](T& t) { t.page<UpdateContactInfo>()->getFirstNameCell()->setEditBoxText(kTyped); },
         [](T& t) { t.answerTheRead(FRAME_CMD_USER_GET_INFO, R"({"userId":50})"); }, contactShown,
         [](T& t) { EXPECT_TRUE(t.page<UpdateContactInfo>()->checkInfo()); }, userSent},
        {"the device form", "a sign-in", openDevice,
         [](T& t) { t.page<ZWaveDeviceSettings>()->getNameItem()->setString(kTyped); },
         [](T& t) { t.signIn(kElsewhere); }, deviceShown,
         [](T& t) { t.page<ZWaveDeviceSettings>()->doneCallback(nullptr); }, deviceSent},
        {"the device form", "the device list read", openDevice,
         [](T& t) { t.page<ZWaveDeviceSettings>()->getNameItem()->setString(kTyped); },
         [](T& t) {
             MYJson::Value reply(MYJson::objectValue);
             reply["status"] = 1;
             reply["accountDeviceList"] = true;
             reply["deviceList"].append(sensorObject(kElsewhere));
             t.seam.push(FRAME_CMD_ZWAVE_DEVICES, QelUtils::getFastString(reply), FRAME_CMD_RES);
         },
         deviceShown, [](T& t) { t.page<ZWaveDeviceSettings>()->doneCallback(nullptr); }, deviceSent},
        {"the viewer's hub page", "a sign-in", openHub,
         [](T& t) { t.page<EditHubView>()->getHubNameItem()->setString(kTyped); },
         [](T& t) { t.signIn(kElsewhere); }, hubShown,
         [](T& t) { t.page<EditHubView>()->saveButtonCallback(nullptr); }, hubSent},
        {"the viewer's hub page", "the hub edit notice", openHub,
         [](T& t) { t.page<EditHubView>()->getHubNameItem()->setString(kTyped); },
         [](T&) { AccountData::getInstance()->updateHubData(hubObject(kElsewhere)); }, hubShown,
         [](T& t) { t.page<EditHubView>()->saveButtonCallback(nullptr); }, hubSent},
    };
}

TEST_F(FormFollowGLTest, EveryFormFollowsItsRecordOnEveryRoadAndSavesOnlyThePersonsChange) {
    for (const Row& row : formRows()) {
        for (const bool typed : {true, false}) {
            SCOPED_TRACE(std::string(row.form) + ", " + row.road + (typed ? ", a name typed" : ", nothing changed"));
            held = kOpened;
            answerReads = true;
            signIn(kOpened);
            frames(2);
            row.open(*this);
            if (typed) {
                row.type(*this);
            }
            row.bring(*this);
            frames(3);
            const Record want{typed ? kTyped : kElsewhere.name, kElsewhere.other};
            const Record shown = row.shown(*this);
            EXPECT_EQ(shown.name, want.name);
            EXPECT_EQ(shown.other, want.other);

            seam.clear();
            row.save(*this);
            frames(2);
            const std::optional<Record> sent = row.sent(*this);
            ASSERT_TRUE(sent.has_value()) << "nothing saved";
            EXPECT_EQ(sent->name, want.name);
            EXPECT_EQ(sent->other, want.other) << "a value the server no longer holds";
            HideLoading();
            show(ui::Layout::create(), "Blank");
        }
    }
}

} // namespace
} // namespace tess::test
