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
// The forms: the camera settings page, the camera information editor, the
// account page, a contact's page, the Z-Wave device form and the viewer's
// hub page.
#include "app/account/AccountData.h"
#include "app/camerasettings/CameraInfoArea.h"
#include "app/camerasettings/CameraSettingView.h"
#include "app/camerasettings/CameraSettingsArea.h"
#include "app/camerasettings/UpdateCameraInfo.h"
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
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditInfoCellLayout.h"
#include "app/zwave/devices/ZWaveDeviceSettings.h"
#include "engine/ui/UILayout.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/NodeTexts.h"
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
constexpr uint32_t kCamera = 107;        // edited in the camera information editor
constexpr uint32_t kSettingsCamera = 2001; // of the service's own make: the camera settings page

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

// A camera of the account, its address the record's second field.
std::string cameraAddressOf(const Record& record) { return record.other == "1" ? "127.0.0.40" : "127.0.0.41"; }

MYJson::Value cameraObject(const Record& record) {
    MYJson::Value parameters(MYJson::objectValue);
    parameters["cameraIP"] = cameraAddressOf(record);
    parameters["cameraPort"] = 8554;
    parameters["video_protocol"] = "rtsp";
    parameters["videoAddress"] = "/live";
    parameters["alarm_mode"] = 4;
    parameters["room"] = "porch";
    MYJson::Value camera(MYJson::objectValue);
    camera["id"] = kCamera;
    camera["name"] = record.name;
    camera["username"] = "admin";
    camera["password"] = "p4ss";
    camera["parameters"] = QelUtils::getFastString(parameters);
    camera["addr_id"] = 2003;
    camera["hub_id"] = -1;
    camera["ip_address"] = "192.168.1.20";
    camera["rtsp_port"] = 554;
    camera["type"] = 0;
    return camera;
}

// A camera of the service's own make, its audio the record's second field.
MYJson::Value settingsCameraObject(const Record& record) {
    MYJson::Value parameters(MYJson::objectValue);
    parameters["video_size"] = "1280:720";
    parameters["video_bitrate"] = 1;
    parameters["video_framerate"] = 9;
    parameters["serial_number"] = "ABC-123456";
    parameters["firmware"] = "002.002.030";
    parameters["is_live"] = 1;
    parameters["motion_sensitivity"] = 4;
    parameters["has_audio"] = record.other == "1" ? 1 : 0;
    parameters["room"] = "porch";
    MYJson::Value camera(MYJson::objectValue);
    camera["id"] = kSettingsCamera;
    camera["name"] = record.name;
    camera["parameters"] = QelUtils::getFastString(parameters);
    camera["addr_id"] = kSettingsCamera;
    camera["hub_id"] = 0;
    camera["ip_address"] = "10.0.0.5";
    camera["type"] = 1;
    return camera;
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
    reply["modeInfo"]["cameraList"].append(cameraObject(record));
    reply["modeInfo"]["cameraList"].append(settingsCameraObject(record));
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
        camerasettings::registerCameraInfoArea();
        camerasettings::registerCameraSettingsArea();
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
        AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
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
    // A click on the node, as a person's.
    void tap(Node* node) { clickOn(node); }
    // The camera information editor of the camera, its opening requests
    // answered: the plans, the camera's record (as the server holds it
    // now) and the account's devices.
    void openCameraEditor() {
        show(shell::registry().updateCameraInfoPage(WINSIZE, kCamera, UpdateCameraInfo::kOpenedFromCameraView),
             "UpdateCameraInfo");
        MYJson::Value record(MYJson::objectValue);
        record["status"] = 1;
        record["info"] = cameraObject(kOpened);
        seam.push(FRAME_CMD_STORAGE_SPACES, R"({"status":1,"list":[]})", FRAME_CMD_RES);
        seam.push(FRAME_CMD_CAMERA_GET, QelUtils::getFastString(record), FRAME_CMD_RES);
        seam.push(FRAME_CMD_HUB_LIST, R"({"status":1,"list":[]})", FRAME_CMD_RES);
        frames(3);
    }
    // The camera settings page of the camera of the service's own make, its
    // opening requests answered: the plans and the camera's record.
    void openCameraSettings() {
        show(CameraSettingView::createLayout(WINSIZE, AccountData::getInstance()->getCameraInfoByID(kSettingsCamera),
                                             false, 0),
             "CameraSettingView");
        MYJson::Value record(MYJson::objectValue);
        record["status"] = 1;
        record["info"] = settingsCameraObject(kOpened);
        seam.push(FRAME_CMD_STORAGE_SPACES, R"({"status":1,"list":[]})", FRAME_CMD_RES);
        seam.push(FRAME_CMD_CAMERA_GET, QelUtils::getFastString(record), FRAME_CMD_RES);
        frames(3);
    }
    // Done on the camera settings page: the camera's mode asked first, then the save.
    void saveCameraSettings() {
        ASSERT_NE(barOfPage(), nullptr);
        tap(barOfPage()->getRightButton());
        frames(2);
        seam.push(4, R"({"status":1,"mode":2})", FRAME_CMD_RES);
        frames(3);
    }
    // The top bar of the page in the middle pane.
    TopBar* barOfPage() const {
        Node* shown = control() != nullptr ? control()->getMiddlePart()->getPage() : nullptr;
        for (Node* child : shown != nullptr ? shown->getChildren() : Vector<Node*>()) {
            if (auto* found = dynamic_cast<TopBar*>(child)) {
                return found;
            }
        }
        return nullptr;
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

    // ----- The camera information editor -----
    const auto cameraType = [](T& t) { t.page<UpdateCameraInfo>()->getCameraNameRow()->setText(kTyped); };
    const auto cameraShown = [](T& t) {
        auto* editor = t.page<UpdateCameraInfo>();
        return Record{editor->getCameraNameRow()->getText(),
                      editor->getCameraIPRow()->getText() == cameraAddressOf(kOpened) ? "1" : "0"};
    };
    const auto cameraSave = [](T& t) {
        ASSERT_NE(t.barOfPage(), nullptr);
        t.tap(t.barOfPage()->getRightButton());
    };
    const auto cameraSent = [](T& t) -> std::optional<Record> {
        const MYJson::Value body = t.saved(FRAME_CMD_CAMERA_EDIT);
        if (!body.isObject()) {
            return std::nullopt;
        }
        const MYJson::Value parameters = QelUtils::getJsonFromString(body["parameters"].asString());
        EXPECT_EQ(parameters["room"].asString(), "porch");
        return Record{body["name"].asString(), parameters["cameraIP"].asString() == cameraAddressOf(kOpened) ? "1" : "0"};
    };
    const auto openCamera = [](T& t) { t.openCameraEditor(); };
    // ----- The camera settings page -----
    const auto settingsOf = [](T& t) { return t.page<CameraSettingView>(); };
    const auto settingsNameRow = [settingsOf](T& t) {
        return findInTree<ItemPopEditBox>(settingsOf(t)->getListView(), [](ItemPopEditBox* row) {
            return row->getTitleText() != nullptr && row->getTitleText()->getString() == "Camera Name";
        });
    };
    const auto settingsAudioRow = [settingsOf](T& t) {
        return findInTree<ItemSwitchButtonStd>(settingsOf(t)->getListView(),
                                               [](ItemSwitchButtonStd* row) { return nodeShows(row, "Audio"); });
    };
    const auto settingsType = [settingsNameRow](T& t) { settingsNameRow(t)->setString(kTyped); };
    const auto settingsShown = [settingsNameRow, settingsAudioRow](T& t) {
        return Record{settingsNameRow(t)->getString(), settingsAudioRow(t)->getState() ? "1" : "0"};
    };
    const auto settingsSent = [](T& t) -> std::optional<Record> {
        const MYJson::Value body = t.saved(FRAME_CMD_CAMERA_EDIT);
        if (!body.isObject()) {
            return std::nullopt;
        }
        const MYJson::Value parameters = QelUtils::getJsonFromString(body["parameters"].asString());
        EXPECT_EQ(parameters["room"].asString(), "porch");
        return Record{body["name"].asString(), std::to_string(parameters["has_audio"].asInt())};
    };
    const auto openSettings = [](T& t) { t.openCameraSettings(); };
    const auto settingsSave = [](T& t) { t.saveCameraSettings(); };

    return {
        {"the camera settings page", "a sign-in", openSettings, settingsType, [](T& t) { t.signIn(kElsewhere); },
         settingsShown, settingsSave, settingsSent},
        {"the camera settings page", "the camera edit notice", openSettings, settingsType,
         [](T&) { AccountData::getInstance()->updateCameraData(settingsCameraObject(kElsewhere)); }, settingsShown,
         settingsSave, settingsSent},
        {"the camera information editor", "a sign-in", openCamera, cameraType, [](T& t) { t.signIn(kElsewhere); },
         cameraShown, cameraSave, cameraSent},
        {"the camera information editor", "the camera edit notice", openCamera, cameraType,
         [](T&) { AccountData::getInstance()->updateCameraData(cameraObject(kElsewhere)); }, cameraShown, cameraSave,
         cameraSent},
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
