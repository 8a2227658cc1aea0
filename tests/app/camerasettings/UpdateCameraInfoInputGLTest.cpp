// The camera information editor in the real window, inside the base
// scene's middle pane: its opening replies in every order, the form it
// builds, saving, deleting, the plan pick, page 2 and the ways out, the
// router mapping's checks, and the home page's add tile. The page runs on
// the process's own link (the router mapping needs it), so server replies
// are put on the bus as the link's receive thread puts them; what it sends
// shows in the session layer's log.
#include "app/account/AccountData.h"
#include "app/camerasettings/CameraInfoArea.h"
#include "app/camerasettings/UpdateCameraInfo.h"
#include "app/common/QelUtils.h"
#include "app/common/ShownText.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/Session.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/Main.h"
#include "app/shell/MainIcon.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopEditBox.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UIEditInfoCellLayout.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"
#include "tests/app/account/CameraListRoads.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/fakeserver/FakeBackend.h"
#include "tests/support/fakeserver/FakeWire.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LostAnswer.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/TempHome.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace tess::test {
namespace {

// The fixtures lean on this number outside the constant: kPlans binds space 7 to camera 107 in its
// text, and the FTP user name expected on page 2 is "52-107". Changing it here means changing
// those literals with it.
constexpr uint32_t kCameraId = 107;

std::string text(int key) { return Language::GetShowStringByKey(key); }

// A camera-record reply for camera id of the given type and parameters.
std::string cameraReply(uint32_t id, int type, int hubId, const std::string& parameters) {
    // The parameters go in as one string that itself holds JSON, so serialising the reply escapes
    // them a second time; a reader has to parse the payload and then the "parameters" member
    // again, as the save checks further down do.
    MYJson::Value info(MYJson::objectValue);
    info["id"] = id;
    info["name"] = "Porch";
    info["username"] = "admin";
    info["password"] = "p4ss";
    info["parameters"] = parameters;
    info["addr_id"] = 2003;
    info["hub_id"] = hubId;
    info["ip_address"] = "192.168.1.20";
    info["rtsp_port"] = 554;
    info["type"] = type;
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["info"] = info;
    return QelUtils::getFastString(reply);
}

// Values chosen for their edges: alarm_mode 4 matches no choice of its cell and reads back as key
// "-1", snapshot_port 0 turns into "80" on the form, and cameraHubId 5 names the first entry of
// kDevices. Changing one of them takes the matching check out of the type 0 form test.
const std::string kTypeZeroParameters =
    R"({"cameraIP":"127.0.0.40","cameraPort":8554,"cameraPublicIP":"203.0.113.7","cameraPublicPort":18554,)"
    R"("video_protocol":"rtsp","videoAddress":"/live","alarm_mode":4,"sensor_type":1,"snapshot_port":0,)"
    R"("IsOvertrunCamera":true,"cameraHubId":5,"detect_zone":[1,2]})";
// Two devices of different type; the one with id 5 is what cameraHubId 5 in kTypeZeroParameters
// resolves to, and its id is what a save then sends as hub_id.
const std::string kDevices =
    R"({"status":1,"list":[{"type":1,"id":5,"addr_id":501,"name":"Laptop","parameters":"{\"ftpUrl\":\"10.1.1.1:2121\"}"},)"
    R"({"type":2,"id":6,"addr_id":601,"name":"Hub","parameters":"{}"}]})";
const std::string kNoDevices = R"({"status":1,"list":[]})";
// One space for each kind of binding: 7 is bound to camera 107, 8 to no camera, 9 to a different
// camera. Camera 107 is therefore offered 7 and 8, a new camera 8 alone, and 9 appears in neither
// list; the key "0" that follows them is the entry leading to cloud storage.
const std::string kPlans =
    R"({"status":1,"list":[{"id":7,"camera_id":107,"plan":"p24_const","type":"Pro"},)"
    R"({"id":8,"camera_id":0,"plan":"basic","type":"General"},{"id":9,"camera_id":300,"plan":"x","type":"Pro"}]})";

// Runs the editor inside the real base scene while the pages it can lead to are replaced by empty
// layouts that note their argument. A test opens the editor, feeds it server replies through
// deliver, and then reads its rows, the scene's children, the log or these notes. The account data
// is a process-wide singleton, so what a test sets there outlives it unless it is put back.
class UpdateCameraInfoInputGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        camerasettings::registerCameraInfoArea();
        // The replacements are installed before the base scene is entered. They capture this
        // fixture, so they may be called only while the test object lives.
        shell::registry().videoPlayView = [this](const Size&, const strTag_Camera_Info& camera, bool, long long,
                                                 bool) -> Node* {
            openedViews.push_back(camera.id);
            return ui::Layout::create();
        };
        shell::registry().editHubPage = [this](const Size&, const strTag_Hub_Info& hub) -> Node* {
            openedHubs.push_back(hub.id);
            return ui::Layout::create();
        };
        shell::registry().cloudStoragePage = [this](const Size&, Node*) -> Node* {
            ++cloudPages;
            return ui::Layout::create();
        };
        shell::registry().schedulesListPage = [this](const Size&, uint32_t camera, Node*) -> Node* {
            scheduleLists.push_back(camera);
            return ui::Layout::create();
        };
        // The mode decides where a successful save leads: in viewer mode to the home page, in mode
        // 3 to the back view set on the editor. A test that switches it has to switch it back.
        AccountData::getInstance()->setCurMode(UpdateCameraInfo::kViewerMode);
        run(Scene::create());
        GotoBaseSence();
        frames(4);
    }
    void TearDown() override {
        // The storage spaces delivered by a test stay in the account singleton; emptying them
        // keeps the next test from being offered this one's plans. It comes before the base class
        // takes the window's state down.
        AccountData::getInstance()->setStorageSpaceData("{}");
        ShellWindowTest::TearDown();
    }

    BaseSceneControl* control() const { return GlobalMethod::getInstance()->getBaseSceneControl(); }
    Node* page() const { return control() ? control()->getMiddlePart()->getPage() : nullptr; }
    // Null as soon as another page fills the middle part, which is how the tests tell that the
    // editor stayed or left. A pointer kept from an earlier call says nothing about that.
    UpdateCameraInfo* editor() const { return dynamic_cast<UpdateCameraInfo*>(page()); }
    Node* sceneChild(const std::string& name) const { return director->getRunningScene()->getChildByName(name); }
    bool boxShows(const std::string& shown) const { return nodeShows(sceneChild("PopListView"), shown); }

    UpdateCameraInfo* open(uint32_t cameraId, int openedFrom) {
        // The page is made through the registry, as the rest of the program makes it, and the
        // result is looked up again in the middle part. A null return thus means the editor did
        // not become the current page, not merely that it could not be created.
        LoadMiddlePart(shell::registry().updateCameraInfoPage(WINSIZE, cameraId, openedFrom), "UpdateCameraInfo",
                       "CameraInfo", true);
        frames(2);
        return editor();
    }
    // A frame from the server (an answer by default) to the open editor,
    // delivered by the bus's drain.
    void deliver(uint8_t cmd, const std::string& payload, uint8_t type = FRAME_CMD_RES) {
        // A fatal assertion in a helper returns from the helper alone, so the calling test runs on
        // after it. Callers that go on to dereference editor() rely on its being there.
        ASSERT_NE(editor(), nullptr);
        serverSends(cmd, payload, type);
    }
    // Opens camera id and answers its three requests.
    UpdateCameraInfo* openFilled(uint32_t id, const std::string& camera, const std::string& devices = kDevices) {
        // The replies go in one fixed order here; the permutation test below shows that the order
        // does not matter. The returned editor may still have no form, for example when the record
        // is for another camera, so tests check getLayout1() before using its rows.
        open(id, UpdateCameraInfo::kOpenedFromCameraView);
        deliver(FRAME_CMD_STORAGE_SPACES, kPlans);
        deliver(FRAME_CMD_CAMERA_GET, camera);
        deliver(FRAME_CMD_HUB_LIST, devices);
        frame();
        return editor();
    }
    TopBar* bar() const {
        // Needs an open editor, since editor() is dereferenced without a check. The bar is found
        // by type among the direct children, so its place among them is free.
        for (Node* child : editor()->getChildren()) {
            if (auto* found = dynamic_cast<TopBar*>(child)) {
                return found;
            }
        }
        return nullptr;
    }
    // The session layer's log lines of requests queued, in order.
    static std::vector<std::string> requests(const LogCapture& log) {
        std::vector<std::string> queued;
        for (std::string line : log.lines()) {
            // The captured lines may end in a newline, which would make them unequal to the
            // literals they are compared with; it is stripped before the prefix is tested.
            while (!line.empty() && line.back() == '\n') {
                line.pop_back();
            }
            if (line.rfind("sendFrame[cmd=", 0) == 0) {
                queued.push_back(line);
            }
        }
        return queued;
    }
    // How often the log shows a request of cmd.
    static size_t sends(const LogCapture& log, int cmd) {
        const std::vector<std::string> queued = requests(log);
        // The whole line is compared, closing bracket included, so counting command 33 cannot pick
        // up 133, and type=0 limits the count to requests. The literal has to follow the session
        // layer's log format exactly.
        return std::count(queued.begin(), queued.end(), "sendFrame[cmd=" + std::to_string(cmd) + ",type=0]");
    }
    // Scrolls the form to its end, where node is, then clicks it.
    void clickAtTheEnd(Node* node) {
        ASSERT_NE(node, nullptr);
        // The jump moves the rows, and the frame after it brings them to their new places before
        // the click is aimed at the node.
        editor()->getListView()->jumpToBottom();
        frame();
        clickOn(node);
    }

    std::vector<uint32_t> openedViews;
    std::vector<int> openedHubs;
    std::vector<uint32_t> scheduleLists;
    int cloudPages = 0;
};

// First the opening requests are checked, then the form is awaited under 12 combinations: the 6
// orders of three replies, with a device list and with an empty one. Before each reply there must
// be no form, after the third there must be one, and the busy overlay must be gone.
TEST_F(UpdateCameraInfoInputGLTest, OpeningRequestsGoOutInOrderAndTheFormWaitsForAllThreeReplies) {
    {
        LogCapture log;
        ASSERT_NE(open(kCameraId, 0), nullptr);
        EXPECT_EQ(requests(log), (std::vector<std::string>{"sendFrame[cmd=131,type=0]", "sendFrame[cmd=35,type=0]",
                                                      "sendFrame[cmd=116,type=0]"}));
        EXPECT_NE(sceneChild("loading"), nullptr) << "the camera request shows the busy overlay";
        EXPECT_EQ(editor()->getPendingReplies(), 3);
    }
    // Every order of the three replies, with and without mobile cameras.
    const std::string camera = cameraReply(kCameraId, 0, -1, kTypeZeroParameters);
    struct Reply {
        uint8_t cmd;
        const std::string* payload;
    };
    for (const std::string* devices : {&kDevices, &kNoDevices}) {
        // The order has to start sorted: next_permutation steps upwards and returns false after
        // the last arrangement, so starting from 2,1,0 would end the loop after a single round.
        std::vector<int> order = {0, 1, 2};
        do {
            open(kCameraId, 0);
            const Reply replies[] = {{FRAME_CMD_STORAGE_SPACES, &kPlans},
                                     {FRAME_CMD_CAMERA_GET, &camera},
                                     {FRAME_CMD_HUB_LIST, devices}};
            std::string what = devices == &kDevices ? "devices:" : "no devices:";
            for (size_t i = 0; i < order.size(); ++i) {
                EXPECT_EQ(editor()->getLayout1(), nullptr) << what << " before reply " << i;
                deliver(replies[order[i]].cmd, *replies[order[i]].payload);
                // The text collects the commands delivered so far, so a failed expectation names
                // the order that led to it. to_string promotes the uint8_t to int and writes a
                // number, not a character.
                what += " " + std::to_string(replies[order[i]].cmd);
            }
            EXPECT_NE(editor()->getLayout1(), nullptr) << what;
            EXPECT_EQ(editor()->getCurPage(), 1) << what;
            EXPECT_EQ(sceneChild("loading"), nullptr) << what;
            // The expectations above do not stop the test. If a round did leave the overlay up,
            // taking it away here keeps that failure from spreading into the following orders.
            HideLoading();
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// Separates counting replies from accepting them. A refused or mismatched record still counts as
// one of the three, so the overlay goes, but for an existing camera no form is built without its
// own record. For camera 0 the refusal is expected, and an empty form is built instead.
TEST_F(UpdateCameraInfoInputGLTest, FailedRepliesAndAnotherCamerasRecordBuildNoForm) {
    open(kCameraId, 0);
    deliver(FRAME_CMD_CAMERA_GET, R"({"status":0,"message":"No such camera"})");
    EXPECT_TRUE(boxShows("No such camera"));
    hideMessageBox();
    deliver(FRAME_CMD_STORAGE_SPACES, kPlans);
    deliver(FRAME_CMD_HUB_LIST, kDevices);
    EXPECT_EQ(editor()->getLayout1(), nullptr) << "the record never came";
    EXPECT_EQ(sceneChild("loading"), nullptr) << "the overlay goes with the last reply";

    open(kCameraId, 0);
    // The reply is well formed and successful but carries id 300 while the editor was opened for
    // 107. Building a form from it would let Done write one camera's values onto another.
    deliver(FRAME_CMD_CAMERA_GET, cameraReply(300, 0, -1, "{}"));
    deliver(FRAME_CMD_STORAGE_SPACES, kPlans);
    deliver(FRAME_CMD_HUB_LIST, kDevices);
    EXPECT_EQ(editor()->getLayout1(), nullptr) << "a record of another camera is not edited";

    // A request frame with a reply's command is not a reply.
    open(0, UpdateCameraInfo::kOpenedFromHome);
    deliver(FRAME_CMD_CAMERA_GET, "{}", FRAME_CMD_REQ);
    // The count is still 3 because the frame came as a request. Had it been taken for the record
    // reply, the real one delivered next would have been surplus and the form would have come one
    // reply early.
    EXPECT_EQ(editor()->getPendingReplies(), 3);
    // A new camera whose record request fails still gets its empty form.
    deliver(FRAME_CMD_CAMERA_GET, R"({"status":0,"message":""})");
    EXPECT_TRUE(boxShows("Error")) << "an empty message shows as Error";
    hideMessageBox();
    deliver(FRAME_CMD_HUB_LIST, kNoDevices);
    deliver(FRAME_CMD_STORAGE_SPACES, kPlans);
    ASSERT_NE(editor()->getLayout1(), nullptr);
    EXPECT_EQ(editor()->getCameraNameRow()->getText(), "");
    EXPECT_EQ(editor()->getCameraPortRow()->getText(), "0");
    EXPECT_NE(editor()->getPublicIPRow(), nullptr) << "an empty record is a camera without a hub";
}

// Follows one record through to the form, including values that are changed on the way: alarm mode
// 4 to an empty cell, snapshot port 0 to 80, plan p24_const to continuous recording. The public
// address rows and the mobile camera choice belong to cameras without a hub.
TEST_F(UpdateCameraInfoInputGLTest, TypeZeroFormShowsItsParametersAndTheRouterSection) {
    UpdateCameraInfo* screen = openFilled(kCameraId, cameraReply(kCameraId, 0, -1, kTypeZeroParameters));
    ASSERT_NE(screen->getLayout1(), nullptr);
    EXPECT_EQ(screen->getCameraNameRow()->getText(), "Porch");
    EXPECT_EQ(screen->getCameraIPRow()->getText(), "127.0.0.40");
    EXPECT_EQ(screen->getCameraPortRow()->getText(), "8554");
    EXPECT_EQ(screen->getProtocolCell()->getTextValue(), "RTSP");
    EXPECT_EQ(screen->getAlarmModeCell()->getTextValue(), "") << "alarm mode 4 is no choice of the cell";
    EXPECT_EQ(screen->getSensorTypeCell()->getTextValue(), text(kTextInteriorCamera));
    ASSERT_NE(screen->getPublicIPRow(), nullptr);
    EXPECT_EQ(screen->getPublicIPRow()->getText(), "203.0.113.7");
    EXPECT_EQ(screen->getPublicPortRow()->getText(), "18554");
    EXPECT_EQ(screen->getMobileCamera().id, 5) << "the mobile camera named by cameraHubId";
    EXPECT_EQ(screen->getPlan().id, 7);
    EXPECT_EQ(screen->getRecordingTypeCell()->getTextValue(), text(kTextContinuous));
    EXPECT_NE(screen->getLayout1()->getChildByName("Select Mobile Camera"), nullptr);
    std::vector<std::string> plans;
    for (const PopItemData& item : screen->getPlanCell()->getPopItems()) {
        plans.push_back(item.key);
    }
    // The bound space comes first, then the unbound one, then "0", which is no storage space but
    // the entry that opens the cloud storage page. Space 9 is left out because camera 300 holds
    // it.
    EXPECT_EQ(plans, (std::vector<std::string>{"7", "8", "0"}));
    const camerainfo::SaveForm form = screen->readForm();
    EXPECT_EQ(form.snapshotPort, "80") << "a snapshot port of 0 shows as 80";
    EXPECT_TRUE(form.flip);
    EXPECT_TRUE(form.continuousRecording);
    EXPECT_EQ(form.alarmModeKey, "-1");
    screenshot("camerainfo-type0-form");
    screen->getListView()->jumpToBottom();
    frame();
    screenshot("camerainfo-type0-form-end");
}

TEST_F(UpdateCameraInfoInputGLTest, TheFakeBackendsPorchOpensWithTheAddressItPlaysFrom) {
    // The default account's camera reached without a hub, as its record is
    // sent: the form shows where it plays from, and Done finds nothing missing.
    Json::Value porch;
    // If no default camera has this name, porch stays a null value and the isObject assertion
    // stops the test before its fields are used. The type is asserted as well, because the address
    // rows of a hub camera are filled from different fields.
    for (const Json::Value& record : fakeserver::Account::defaultCameras()) {
        if (record["name"].asString() == "Porch") {
            porch = record;
        }
    }
    ASSERT_TRUE(porch.isObject());
    ASSERT_EQ(porch["type"].asInt(), 0);
    Json::Value reply(Json::objectValue);
    reply["status"] = 1;
    reply["info"] = porch;
    const uint32_t id = porch["id"].asUInt();
    UpdateCameraInfo* screen = openFilled(id, fakeserver::compactJson(reply));
    ASSERT_NE(screen->getLayout1(), nullptr);
    EXPECT_EQ(screen->getCameraIPRow()->getText(), porch["ip_address"].asString());
    EXPECT_EQ(screen->getCameraPortRow()->getText(), std::to_string(porch["rtsp_port"].asInt()));
    EXPECT_EQ(screen->getProtocolCell()->getTextValue(), "RTSP");
    // missingFieldText returns the key of the message to show, and 0 when nothing is missing, so
    // this is the check Done would otherwise stop at.
    EXPECT_EQ(camerainfo::missingFieldText(screen->readForm()), 0);
    screenshot("camerainfo-fake-porch-form");
}

TEST_F(UpdateCameraInfoInputGLTest, HubCameraShowsTheRecordsAddressAndNoRouterSection) {
    UpdateCameraInfo* screen = openFilled(kCameraId, cameraReply(kCameraId, 3, 12, kTypeZeroParameters));
    ASSERT_NE(screen->getLayout1(), nullptr);
    EXPECT_EQ(screen->getCameraInfo().type, 2);
    EXPECT_EQ(screen->getCameraIPRow()->getText(), "192.168.1.20");
    EXPECT_EQ(screen->getCameraPortRow()->getText(), "554");
    EXPECT_EQ(screen->getPublicIPRow(), nullptr);
    EXPECT_EQ(screen->getLayout1()->getChildByName("UPnP"), nullptr);
    Node* formBefore = screen->getLayout1();
    const size_t rows = formBefore->getChildrenCount();
    // A second call must leave the form as it is. Comparing the pointer alone would miss rows
    // appended twice to the same layout, so the number of children is compared too.
    screen->loadLayout();
    EXPECT_EQ(screen->getLayout1(), formBefore);
    EXPECT_EQ(formBefore->getChildrenCount(), rows) << "the form is built once";
    screenshot("camerainfo-hub-camera-form");
}

// Walks Done through its outcomes in turn: no form yet, a missing address, a refusal by the
// server, and success. The first two must send nothing; the last two are told apart by the status
// of the edit reply.
TEST_F(UpdateCameraInfoInputGLTest, DoneChecksTheFormSendsTheEditAndLeavesHomeOnSuccess) {
    open(kCameraId, 0);
    {
        LogCapture log;
        editor()->saveCameraInfoCallback(nullptr);
        EXPECT_EQ(sends(log, 34), 0u) << "Done before the form exists does nothing";
        EXPECT_EQ(sceneChild("PopListView"), nullptr);
    }
    deliver(FRAME_CMD_STORAGE_SPACES, kPlans);
    deliver(FRAME_CMD_CAMERA_GET, cameraReply(kCameraId, 0, -1, kTypeZeroParameters));
    deliver(FRAME_CMD_HUB_LIST, kDevices);
    // The button is kept across the steps because the editor, and so its title bar, survives a
    // failed check and a refusal. After the successful reply the page is replaced, and the pointer
    // must not be used again.
    ui::Widget* done = bar()->getRightButton();
    ASSERT_NE(done, nullptr);
    editor()->getCameraIPRow()->setText("");
    {
        LogCapture log;
        clickOn(done);
        EXPECT_TRUE(boxShows(text(kTextInputVideoIPAddress)));
        EXPECT_EQ(sends(log, 34), 0u);
    }
    hideMessageBox();
    editor()->getCameraIPRow()->setText("127.0.0.40");
    {
        LogCapture log;
        clickOn(done);
        EXPECT_EQ(sends(log, 34), 1u);
        EXPECT_NE(sceneChild("loading"), nullptr);
    }
    deliver(FRAME_CMD_CAMERA_EDIT, R"({"status":0,"message":"Name taken"})");
    EXPECT_EQ(sceneChild("loading"), nullptr);
    EXPECT_TRUE(boxShows("Name taken"));
    EXPECT_NE(editor(), nullptr) << "the editor stays after a refusal";
    screenshot("camerainfo-save-refused");
    hideMessageBox();
    clickOn(done);
    deliver(FRAME_CMD_CAMERA_EDIT, R"({"status":1})");
    frames(2);
    EXPECT_NE(dynamic_cast<Main*>(page()), nullptr) << "a saved camera leads home";
    EXPECT_EQ(sceneChild("loading"), nullptr);
}

// The camera "Porch" renamed "Garage" and its address, motion alert and
// flip changed on another device of the account while its editor is open
// here: a sign-in's camera list, a camera list read, the server's "camera
// edit" notice or a record read brings the record to the account. The
// rows the person has not changed show it, and Done sends the person's
// own changes over it, never a value of the record the editor opened with.
class UpdateCameraInfoFollowInputGLTest : public UpdateCameraInfoInputGLTest {
protected:
    void SetUp() override {
        UpdateCameraInfoInputGLTest::SetUp();
        // The hook parses each edit request as it is sent, so a test can compare the fields that
        // went out instead of the log line, which shows just the command. No answer is given, so
        // the busy overlay stays until the test hides it.
        session.onFrame([this](const RecordingSession::Frame& frame) {
            if (frame.cmd == FRAME_CMD_CAMERA_EDIT) {
                saves.push_back(QelUtils::getJsonFromString(frame.payload));
            }
        });
    }
    void TearDown() override {
        // The camera list sits in the account singleton; an empty array keeps the renamed camera
        // out of the next test.
        AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
        UpdateCameraInfoInputGLTest::TearDown();
    }
    // The camera as the account lists it, with a name and parameters.
    static MYJson::Value listed(const std::string& name, const std::string& parameters) {
        // Taking the info object out of a full reply gives the listed camera the same fields as
        // the record the editor opened with. A difference seen after the change then comes from
        // the name or the parameters, not from a field that one source lacks.
        MYJson::Value camera = QelUtils::getJsonFromString(cameraReply(kCameraId, 0, -1, parameters))["info"];
        camera["name"] = name;
        return camera;
    }
    static MYJson::Value list(const MYJson::Value& camera) {
        MYJson::Value cameras(MYJson::arrayValue);
        cameras.append(camera);
        return cameras;
    }
    ItemSwitchButtonStd* flipRow() const {
        // The condition accepts whatever switch the search meets first, so this relies on Flip
        // Vertically being that one. A switch that the search reaches earlier in the form would be
        // clicked in its place, and a condition on the row would then be needed.
        return findInTree<ItemSwitchButtonStd>(editor()->getLayout1(), [](ItemSwitchButtonStd*) { return true; });
    }

    RecordingSession session;
    std::vector<MYJson::Value> saves;
};

// Runs 4 ways for the change to arrive against 3 states of the form, 12 rounds. Rows left alone
// must take the new record's value, a typed row must keep the person's, and the save must be the
// new record with the person's changes laid over it.
TEST_F(UpdateCameraInfoFollowInputGLTest, ARecordChangedElsewhereShowsInTheRowsLeftAndDoneSendsNoStaleField) {
    MYJson::Value elsewhere = QelUtils::getJsonFromString(kTypeZeroParameters);
    elsewhere["cameraIP"] = "127.0.0.41";
    elsewhere["alarm_mode"] = 3;
    elsewhere["IsOvertrunCamera"] = false;
    // The form has no row for this key and the record the editor opened with did not hold it. It
    // can reach the save only if the save is built upon the newest record.
    elsewhere["room"] = "garage";
    const MYJson::Value renamed = listed("Garage", QelUtils::getFastString(elsewhere));
    struct Road {
        const char* name;
        std::function<void(const MYJson::Value& camera)> change;
    };
    const std::vector<Road> roads = {
        {cameraroads::kSignIn.name, cameraroads::kSignIn.change},
        {cameraroads::kListRead.name, cameraroads::kListRead.change},
        {cameraroads::kEditNotice.name, cameraroads::kEditNotice.change},
        {"the camera's record read",
         [this](const MYJson::Value& camera) {
             MYJson::Value reply(MYJson::objectValue);
             reply["status"] = 1;
             reply["info"] = camera;
             deliver(FRAME_CMD_CAMERA_GET, QelUtils::getFastString(reply));
         }},
    };
    struct Case {
        const char* name;
        std::function<void()> edit; // the person's, before the change
        const char* nameShown;                                          // after the change, and sent
        bool flipShown;
    };
    // The flip case shows that a change is judged by value, not by clicks: off and on again ends
    // at the true the record opened with, so the row counts as untouched and follows the new
    // record to false.
    const std::vector<Case> cases = {
        {"nothing changed", [] {}, "Garage", false},
        {"the name typed",
         [this] { editor()->getCameraNameRow()->setText("Back door"); },
         "Back door", false},
        {"Flip Vertically kept on by switching it off and on",
         [this] {
             clickOn(flipRow()->getSwitch());
             clickOn(flipRow()->getSwitch());
         },
         "Garage", false},
    };
    for (const Road& road : roads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road.name) + ", " + c.name);
            // The previous round left the renamed camera in the account. Putting "Porch" back
            // before the editor opens makes the change a real one in every round.
            AccountData::getInstance()->setCameraList(list(listed("Porch", kTypeZeroParameters)));
            UpdateCameraInfo* screen = openFilled(kCameraId, cameraReply(kCameraId, 0, -1, kTypeZeroParameters));
            ASSERT_NE(screen, nullptr);
            ASSERT_NE(screen->getLayout1(), nullptr);
            ASSERT_TRUE(flipRow()->getState());
            c.edit();
            frames(2);

            road.change(renamed);
            frames(2);
            EXPECT_EQ(screen->getCameraNameRow()->getText(), c.nameShown);
            EXPECT_EQ(screen->getCameraIPRow()->getText(), "127.0.0.41");
            EXPECT_EQ(screen->getAlarmModeCell()->getTextValue(), text(kTextMotionAndSound));
            EXPECT_EQ(flipRow()->getState(), c.flipShown);
            EXPECT_EQ(screen->getCameraPortRow()->getText(), "8554") << "as it was";
            // Comparing addresses works because both loops go by reference; it limits the picture
            // to the first way and the first case, so later rounds do not take it again.
            if (&road == &roads[0] && &c == &cases[0]) {
                screenshot("camerainfo-renamed-elsewhere");
            }

            saves.clear();
            clickOn(bar()->getRightButton());
            ASSERT_EQ(saves.size(), 1u);
            const MYJson::Value& save = saves[0];
            EXPECT_EQ(save["name"].asString(), c.nameShown);
            // The record's own hub_id is -1. The 5 comes from cameraHubId in the parameters,
            // through the mobile camera chosen on the form.
            EXPECT_EQ(save["hub_id"].asInt(), 5);
            const MYJson::Value parameters = QelUtils::getJsonFromString(save["parameters"].asString());
            EXPECT_EQ(parameters["cameraIP"].asString(), "127.0.0.41");
            EXPECT_EQ(parameters["alarm_mode"].asInt(), 3);
            EXPECT_EQ(parameters["IsOvertrunCamera"].asBool(), c.flipShown);
            EXPECT_EQ(parameters["room"].asString(), "garage") << "a key only the record holds now";
            // The save is left unanswered, so its busy overlay is still up and takes the touches.
            // Without hiding it, the clicks of the next round would not reach the form.
            HideLoading();
            frames(2);
        }
    }
}

// The person picked the motion alert and typed the port; the record
// changes both elsewhere: the person's values stand on the form and in
// the save, the record's hub follows.
TEST_F(UpdateCameraInfoFollowInputGLTest, ThePersonsPickAndTypedPortStandOverTheRecordsNewValues) {
    AccountData::getInstance()->setCameraList(list(listed("Porch", kTypeZeroParameters)));
    UpdateCameraInfo* screen = openFilled(kCameraId, cameraReply(kCameraId, 0, -1, kTypeZeroParameters));
    ASSERT_NE(screen->getLayout1(), nullptr);
    // The pick goes through the real list, unlike the port below, which is set directly. The key
    // is asserted to be "0" before the record changes, so a missed click shows up here and not as
    // a wrong merge later.
    clickOn(screen->getAlarmModeCell());
    frames(2);
    Node* pickList = sceneChild(UIEditCellButton::kListName);
    ASSERT_NE(pickList, nullptr);
    auto* none = findInTree<PopListItem>(pickList, [](PopListItem* row) { return nodeShows(row, "None"); });
    ASSERT_NE(none, nullptr);
    clickOn(none);
    frames(3);
    ASSERT_EQ(screen->getAlarmModeCell()->getPopItemData().key, "0");
    screen->getCameraPortRow()->setText("9554");

    MYJson::Value elsewhere = QelUtils::getJsonFromString(kTypeZeroParameters);
    elsewhere["alarm_mode"] = 3;
    elsewhere["cameraPort"] = 7554;
    // A cameraHubId of 0 names no device: the mobile camera falls back to id -1, and that -1 is
    // what the save sends as hub_id. The person did not touch this choice, so it follows the
    // record while the alarm mode 0 and the port 9554 stay.
    elsewhere["cameraHubId"] = 0;
    AccountData::getInstance()->updateCameraData(listed("Porch", QelUtils::getFastString(elsewhere)));
    frames(2);
    EXPECT_EQ(screen->getAlarmModeCell()->getPopItemData().key, "0");
    EXPECT_EQ(screen->getCameraPortRow()->getText(), "9554");
    EXPECT_EQ(screen->getMobileCamera().id, -1) << "the hub the record names: none";

    saves.clear();
    clickOn(bar()->getRightButton());
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["hub_id"].asInt(), -1);
    const MYJson::Value parameters = QelUtils::getJsonFromString(saves[0]["parameters"].asString());
    EXPECT_EQ(parameters["alarm_mode"].asInt(), 0);
    EXPECT_EQ(parameters["cameraPort"].asInt(), 9554);
    HideLoading();
}

// Cancel must send nothing and OK exactly one delete request. A new log capture for each half
// keeps their counts apart.
TEST_F(UpdateCameraInfoInputGLTest, DeleteAsksFirstAndLeavesHomeWhenTheServerAgrees) {
    openFilled(kCameraId, cameraReply(kCameraId, 2, 12, "{}"));
    Node* remove = editor()->getLayout1()->getChildByName("DeleteCamera");
    // The button may be a direct child of the form or sit one level down inside a row, so both
    // places are searched; a deeper nesting would not be found.
    if (remove == nullptr) {
        for (Node* row : editor()->getLayout1()->getChildren()) {
            if (Node* found = row->getChildByName("DeleteCamera")) {
                remove = found;
            }
        }
    }
    ASSERT_NE(remove, nullptr);
    {
        LogCapture log;
        clickAtTheEnd(remove);
        auto* question = dynamic_cast<PopListView*>(sceneChild("PopListView"));
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(boxShows(text(kTextSureToDeleteCamera)));
        screenshot("camerainfo-delete-question");
        clickOn(question->getRightButton()); // Cancel
        frame();
        EXPECT_EQ(sends(log, 33), 0u);
    }
    {
        LogCapture log;
        clickAtTheEnd(remove);
        auto* question = dynamic_cast<PopListView*>(sceneChild("PopListView"));
        ASSERT_NE(question, nullptr);
        clickOn(question->getLeftButton()); // OK
        frame();
        EXPECT_EQ(sends(log, 33), 1u);
    }
    deliver(FRAME_CMD_CAMERA_DELETE, R"({"status":0,"message":"Busy"})");
    EXPECT_TRUE(boxShows("Busy"));
    hideMessageBox();
    // This answer comes without another click, so the editor must act on the reply itself even
    // after an earlier refusal. From here on its nodes are gone with the page, and remove must not
    // be used.
    deliver(FRAME_CMD_CAMERA_DELETE, R"({"status":1})");
    frames(2);
    EXPECT_NE(dynamic_cast<Main*>(page()), nullptr);
}

// The callback is called by hand, as when the pick list closes. Traced by request 133: closing on
// bound space 7 sends none, picking 8 sends one, closing on 8 again or passing a different cell
// leaves the count at one.
TEST_F(UpdateCameraInfoInputGLTest, PlanPickBindsAtOnceAndMoreOpensCloudStorage) {
    UpdateCameraInfo* screen = openFilled(kCameraId, cameraReply(kCameraId, 0, -1, kTypeZeroParameters));
    UIEditCellButton* plan = screen->getPlanCell();
    ASSERT_NE(plan, nullptr);
    {
        LogCapture log;
        screen->selectModelCallback(plan); // closed on the bound plan: nothing to send
        EXPECT_EQ(sends(log, 133), 0u);
        plan->setSelectPopItem("8");
        screen->selectModelCallback(plan);
        EXPECT_EQ(sends(log, 133), 1u);
        // The new plan is held before any reply to the bind request has come. That is why closing
        // on the same plan again finds nothing to send.
        EXPECT_EQ(screen->getPlan().id, 8);
        EXPECT_EQ(screen->getRecordingTypeCell()->getTextValue(), text(kTextMotionAlert)) << "plan 8 records on motion";
        screen->selectModelCallback(plan);
        EXPECT_EQ(sends(log, 133), 1u) << "the same plan again sends nothing";
        screen->selectModelCallback(screen->getProtocolCell());
        EXPECT_EQ(sends(log, 133), 1u);
        EXPECT_FALSE(screen->readForm().continuousRecording);
    }
    plan->setSelectPopItem("0");
    screen->selectModelCallback(plan);
    frames(2);
    EXPECT_EQ(cloudPages, 1);
}

TEST_F(UpdateCameraInfoInputGLTest, AlarmTriggerPageShowsTheFtpValuesMaskedPasswordAndAdminLink) {
    // The account id, the password and the server's address live outside the editor, and page 2 is
    // built once from them. They therefore have to be set before that page is first opened; a
    // later change would not be proved by this test.
    AccountData::getInstance()->setAccountId(52);
    AccountData::getInstance()->setFtpPassword("ftp-Secret-9");
    FTPSERVERIP = "ftp.example.com";
    FTPSERVERPORT = 2121;
    UpdateCameraInfo* screen = openFilled(kCameraId, cameraReply(kCameraId, 0, -1, "{\"cameraIP\":\"127.0.0.40\"}"),
                                          kNoDevices);
    ASSERT_NE(screen->getLayout1(), nullptr);
    screen->ftpsettingCallback(nullptr);
    frame();
    EXPECT_EQ(screen->getCurPage(), 2);
    EXPECT_EQ(bar()->getTitleText()->getString(), text(kTextAlarmTriggerSetupTitle));
    EXPECT_FALSE(bar()->getRightButton()->isVisible()) << "no Done on page 2";
    ui::Layout* alarmPage = screen->getLayout2();
    ASSERT_NE(alarmPage, nullptr);
    std::vector<std::string> values;
    UIEditInfoCellLayout* password = nullptr;
    for (Node* child : alarmPage->getChildren()) {
        if (auto* cell = dynamic_cast<UIEditInfoCellLayout*>(child)) {
            values.push_back(cell->getEditBox()->getText());
            if (cell->getName() == "FtpPassword") {
                password = cell;
            }
        }
    }
    // The cells are read in the order they were added to the page: server, port, user, password.
    // The user name joins the account id and the camera id, 52 and 107, with a dash.
    EXPECT_EQ(values, (std::vector<std::string>{"ftp.example.com", "2121", "52-107", "ftp-Secret-9"}));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->getEditBox()->getInputFlag(), ui::EditBox::InputFlag::PASSWORD) << "masked at first";
    EXPECT_FALSE(nodeShows(alarmPage, "ftp-Secret-9")) << "the page draws no clear password";
    screenshot("camerainfo-alarm-page-masked");
    Node* reveal = nullptr;
    for (Node* row : alarmPage->getChildren()) {
        // Keeps the first match and skips the lookup once there is one. The control sits inside a
        // row, one level below the page.
        reveal = reveal != nullptr ? reveal : row->getChildByName("ShowFtpPassword");
    }
    auto* shown = dynamic_cast<ui::Text*>(password->getChildByName("FtpPasswordShown"));
    ASSERT_NE(shown, nullptr);
    clickOn(reveal);
    EXPECT_TRUE(shown->isVisible()) << "revealed on request";
    EXPECT_EQ(shown->getString(), "ftp-Secret-9");
    EXPECT_FALSE(password->getEditBox()->isVisible()) << "in the masked field's place";
    screenshot("camerainfo-alarm-page-revealed");
    clickOn(reveal);
    EXPECT_FALSE(shown->isVisible()) << "and masked again";
    EXPECT_EQ(shown->getString(), "");
    EXPECT_TRUE(password->getEditBox()->isVisible());
    EXPECT_FALSE(nodeShows(alarmPage, "ftp-Secret-9"));

    // The admin link opens the camera's page through the desktop's opener.
    TempHome home;
    const std::string bin = home.file("bin");
    ::mkdir(bin.c_str(), 0700);
    const std::string record = home.file("opened.txt");
    {
        std::ofstream script(bin + "/xdg-open");
        // The stub writes its argument to a side file and then renames it within the same
        // directory. The loop below can thus find either no file or a complete one, but not a
        // half-written address.
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record << ".part' && mv '" << record << ".part' '"
               << record << "'\n";
    }
    ::chmod((bin + "/xdg-open").c_str(), 0700);
    // PATH has to be set, because a std::string cannot be built from null. The value is copied
    // since the later setenv may invalidate the pointer getenv returned; the stub's directory goes
    // in front so that it is found before a real xdg-open.
    const std::string oldPath = std::getenv("PATH");
    ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    Node* admin = alarmPage->getChildByName("AdminLink");
    ASSERT_NE(admin, nullptr);
    EXPECT_TRUE(nodeShows(admin, "http://127.0.0.40")) << "this computer is in the camera's network";
    clickOn(admin);
    std::string opened;
    // Waits up to about 5 seconds, 500 tries of 10 ms, and ends at the first line read. A missing
    // file leaves the string empty, which counts as not yet opened.
    for (int i = 0; i < 500 && opened.empty(); ++i) {
        std::ifstream in(record);
        std::getline(in, opened);
        if (opened.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // the opener is another process
        }
    }
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(opened, "http://127.0.0.40");

    // On page 2 Back leads to page 1 and does not leave the editor; the title and the Done button
    // have to return with it, since both pages share one title bar.
    screen->backCallback(nullptr);
    EXPECT_EQ(screen->getCurPage(), 1);
    EXPECT_TRUE(bar()->getRightButton()->isVisible());
    EXPECT_EQ(bar()->getTitleText()->getString(), text(kTextCameraSettingsTitle));
    ui::Layout* first = screen->getLayout2();
    screen->ftpsettingCallback(nullptr);
    EXPECT_EQ(screen->getLayout2(), first) << "page 2 is built once";
    EXPECT_FALSE(bar()->getRightButton()->isVisible());
    screen->backCallback(nullptr);
}

TEST_F(UpdateCameraInfoInputGLTest, ARevealedFtpPasswordOfAnyLengthIsShownCutAndKeptWhole) {
    // Long enough that no field could draw it whole, so the cut must happen. The full value has to
    // stay in the edit box, as the shown text is a shortened copy.
    const std::string huge(200000, 'p');
    AccountData::getInstance()->setAccountId(52);
    AccountData::getInstance()->setFtpPassword(huge);
    UpdateCameraInfo* screen = openFilled(kCameraId, cameraReply(kCameraId, 0, -1, "{\"cameraIP\":\"127.0.0.40\"}"),
                                          kNoDevices);
    screen->ftpsettingCallback(nullptr);
    frame();
    ui::Layout* alarmPage = screen->getLayout2();
    ASSERT_NE(alarmPage, nullptr);
    UIEditInfoCellLayout* password = nullptr;
    Node* reveal = nullptr;
    for (Node* child : alarmPage->getChildren()) {
        if (auto* cell = dynamic_cast<UIEditInfoCellLayout*>(child); cell != nullptr && cell->getName() == "FtpPassword") {
            password = cell;
        }
        reveal = reveal != nullptr ? reveal : child->getChildByName("ShowFtpPassword");
    }
    ASSERT_NE(password, nullptr);
    ASSERT_NE(reveal, nullptr);
    auto* shown = dynamic_cast<ui::Text*>(password->getChildByName("FtpPasswordShown"));
    ASSERT_NE(shown, nullptr);
    clickOn(reveal);
    EXPECT_TRUE(shown->isVisible());
    // Cut with "..." to the field it stands over.
    const std::string text = shown->getString();
    // The expected text is rebuilt from the length that was shown: 23 characters would have to be
    // 20 letters and the three dots. This checks the form of the cut without fixing a width that
    // depends on the font.
    EXPECT_EQ(text, std::string(text.size() - 3, 'p') + shown::kEllipsis);
    EXPECT_GT(text.size(), 10u);
    const Rect field = password->getEditBox()->getBoundingBox();
    // Compares right edges, taking the text to be anchored at its left, so the revealed password
    // may not run past the field it covers.
    EXPECT_LE(shown->getPositionX() + shown->getContentSize().width, field.getMaxX());
    EXPECT_EQ(password->getEditBox()->getText(), huge) << "what the field holds stays whole";
}

TEST_F(UpdateCameraInfoInputGLTest, BackLeadsWhereTheEditorWasOpenedFrom) {
    MYJson::Value hubs(MYJson::arrayValue);
    MYJson::Value hub(MYJson::objectValue);
    hub["id"] = 12;
    hub["name"] = "Hall hub";
    hubs.append(hub);
    AccountData::getInstance()->setHubList(hubs);
    struct Case {
        int openedFrom;
        int hubId;
        const char* partName;
    };
    // The third case differs from the second only in the hub: 99 is not in the account's list,
    // which holds 12 alone, so there is no hub page to go back to and the home page is used.
    // Opened from place 2, even the known hub is ignored.
    const Case cases[] = {{0, 12, "Video"}, {1, 12, "EditHub"}, {1, 99, "Home"}, {2, 12, "Home"}};
    for (const Case& c : cases) {
        open(kCameraId, c.openedFrom);
        deliver(FRAME_CMD_STORAGE_SPACES, kPlans);
        deliver(FRAME_CMD_CAMERA_GET, cameraReply(kCameraId, 2, c.hubId, "{}"));
        deliver(FRAME_CMD_HUB_LIST, kNoDevices);
        clickOn(bar()->getLeftButton());
        frames(2);
        EXPECT_EQ(control()->getCurPartName(), c.partName) << c.openedFrom << " hub " << c.hubId;
    }
    // The notes run over all four cases, so comparing the whole vectors also proves that the other
    // cases opened neither a camera view nor a hub page.
    EXPECT_EQ(openedViews, std::vector<uint32_t>{kCameraId});
    EXPECT_EQ(openedHubs, std::vector<int>{12});

    // Before the form exists Back still leaves (once the busy overlay,
    // which takes every touch, has gone).
    open(kCameraId, UpdateCameraInfo::kOpenedFromHome);
    HideLoading();
    clickOn(bar()->getLeftButton());
    frames(2);
    EXPECT_EQ(control()->getCurPartName(), "Home");
}

TEST_F(UpdateCameraInfoInputGLTest, RouterMappingChecksTheNetworkAndTheValuesBeforeSending) {
    ASSERT_TRUE(waitForLink(true)) << "this computer's address is the one on the server link";
    const std::string host = LinuxNetMgr::getInstance()->getHostIP();
    ASSERT_EQ(host.rfind("127.0.0.", 0), 0u) << host;

    UpdateCameraInfo* screen =
        openFilled(kCameraId, cameraReply(kCameraId, 0, -1, R"({"cameraIP":"192.168.1.30","cameraPublicPort":80})"));
    ASSERT_NE(screen->getLayout1(), nullptr);
    screen->upnpsettingCallback(nullptr);
    EXPECT_TRUE(boxShows(text(kTextConfirmSameNetwork) + "192.168.1.0")) << "another /24: the network is named";
    EXPECT_FALSE(screen->mappingRunning()) << "nothing is sent";
    screenshot("camerainfo-upnp-other-network");
    hideMessageBox();

    screen = openFilled(kCameraId, cameraReply(kCameraId, 0, -1, R"({"cameraIP":"127.0.0.40","cameraPublicPort":80})"));
    // The text still passes the network check, so the mapping starts, but its angle brackets make
    // it unfit for the XML request. The run therefore ends in an error without depending on a
    // router being present.
    screen->getCameraIPRow()->setText("127.0.0.40<x/>");
    screen->upnpsettingCallback(nullptr);
    EXPECT_TRUE(screen->mappingRunning());
    EXPECT_NE(sceneChild("loading"), nullptr) << "the mapping runs behind the busy overlay";
    // The frame inside the loop is needed: the outcome is handed to the main thread and is taken
    // up there, so sleeping alone would wait in vain. The limit is 400 rounds with at least 5 ms
    // each, some 2 seconds.
    for (int i = 0; i < 400 && screen->mappingRunning(); ++i) {
        frame(); // the outcome arrives through the main-thread queue
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(screen->mappingRunning());
    EXPECT_EQ(sceneChild("loading"), nullptr);
    EXPECT_TRUE(boxShows(text(kTextUpnpSettingError))) << "a value with XML characters is refused as the router would";
    EXPECT_EQ(screen->getPublicIPRow()->getText(), "") << "no router was asked for its address";
}

// Opens the editor by the person's way, the tile, and so checks what the tile passes on: camera id
// 0 and the home page as the place to return to.
TEST_F(UpdateCameraInfoInputGLTest, HomePagesAddTileOpensTheEditorForANewCamera) {
    // The account is emptied before the home page is built, so the page shows an account with
    // neither cameras nor hubs, and its tile for adding a camera is there to be found.
    AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
    AccountData::getInstance()->setHubList(MYJson::Value(MYJson::arrayValue));
    GotoMainView();
    frames(3);
    auto* home = dynamic_cast<Main*>(page());
    ASSERT_NE(home, nullptr);
    Node* tile = nullptr;
    // A std::function, because a lambda has no name by which to call itself. It walks the whole
    // tree and asks for the tag and the type together, since a tag is a plain number that a node
    // of a different type could also carry.
    std::function<void(Node*)> find = [&](Node* node) {
        if (node->getTag() == Main::kAddCameraTag && dynamic_cast<MainIcon*>(node) != nullptr) {
            tile = node;
        }
        for (Node* child : node->getChildren()) {
            find(child);
        }
    };
    find(home);
    ASSERT_NE(tile, nullptr);
    clickOn(tile);
    frames(2);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->getCameraId(), 0u);
    EXPECT_EQ(editor()->getOpenedFrom(), UpdateCameraInfo::kOpenedFromHome);
    deliver(FRAME_CMD_STORAGE_SPACES, kPlans);
    deliver(FRAME_CMD_CAMERA_GET, R"({"status":0,"message":"No camera 0"})");
    hideMessageBox();
    deliver(FRAME_CMD_HUB_LIST, kDevices);
    ASSERT_NE(editor()->getLayout1(), nullptr);
    std::vector<std::string> plans;
    for (const PopItemData& item : editor()->getPlanCell()->getPopItems()) {
        plans.push_back(item.key);
    }
    EXPECT_EQ(plans, (std::vector<std::string>{"8", "0"})) << "a new camera is offered the general plan only";
    screenshot("camerainfo-new-camera");
}

} // namespace
} // namespace tess::test

namespace tess::test {
namespace {

// The input page of the running scene, or null.
PopEditBox* inputPage() {
    // A closing page remains a child of the scene until its close delay has passed, so a non-null
    // result means up or still closing, and null means gone.
    for (Node* child : Director::getInstance()->getRunningScene()->getChildren()) {
        if (auto* page = dynamic_cast<PopEditBox*>(child)) {
            return page;
        }
    }
    return nullptr;
}

class NewCameraNameTest : public UpdateCameraInfoInputGLTest {
protected:
    // The editor of a new camera, its name typed on the name's input page
    // and Return pressed; the page is still closing.
    void typeName(const std::string& name) {
        open(0, UpdateCameraInfo::kOpenedFromHome);
        deliver(FRAME_CMD_STORAGE_SPACES, kPlans);
        deliver(FRAME_CMD_CAMERA_GET, R"({"status":0,"message":"No camera 0"})");
        deliver(FRAME_CMD_HUB_LIST, kNoDevices);
        hideMessageBox();
        frame();
        clickOn(editor()->getCameraNameRow());
        ASSERT_NE(inputPage(), nullptr) << "the name's input page is up";
        runFor(0.1f);
        for (const char letter : name) {
            // The characters go through the window's own callback, as typed keys do. They are
            // passed one char at a time, so the name must be plain ASCII; a UTF-8 letter of
            // several bytes would arrive as several wrong characters.
            GLFWEventHandler::onGLFWCharCallback(view->getWindow(), static_cast<unsigned int>(letter));
        }
        // No frame is run after the key, so the helper returns while the input page is still in
        // the scene. A test wanting it closed has to run the clock itself, as the first one below
        // does for half a second.
        GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), GLFW_KEY_ENTER, 0, GLFW_PRESS, 0);
        GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), GLFW_KEY_ENTER, 0, GLFW_RELEASE, 0);
    }
};

TEST_F(NewCameraNameTest, DoneAnswersAfterAFieldWasEditedOnItsInputPage) {
    ASSERT_NO_FATAL_FAILURE(typeName("Garden"));
    runFor(0.5f);
    EXPECT_EQ(editor()->getCameraNameRow()->getText(), "Garden");
    clickOn(bar()->getRightButton());
    // Being asked for the address shows more than that the click arrived: the name is no longer
    // the missing field, so the typed text has reached the row.
    EXPECT_TRUE(boxShows(text(kTextInputVideoIPAddress))) << "Done reads the typed name and asks for the address";
}

TEST_F(NewCameraNameTest, DoneRightAfterReturnReachesTheFormWhileTheInputPageCloses) {
    ASSERT_NO_FATAL_FAILURE(typeName("Garden"));
    // The click comes at once: the input page is still up for its close delay.
    ASSERT_NE(inputPage(), nullptr);
    clickOn(bar()->getRightButton());
    EXPECT_TRUE(boxShows(text(kTextInputVideoIPAddress))) << "the click reached Done, not the closing page";
    runFor(0.5f);
    EXPECT_EQ(inputPage(), nullptr) << "the input page closed";
}

} // namespace
} // namespace tess::test

namespace tess::test {
namespace {

// Two parts with one node: first the reference counting of the back view on an editor outside any
// scene, then the way back to that view after a save in mode 3.
TEST_F(UpdateCameraInfoInputGLTest, BackViewIsHeldOnceAndOutsideViewerModeLeadsBackToIt) {
    Node* back = Node::create();
    back->retain();
    frame(); // its autorelease is spent: the test's hold is the only one
    {
        UpdateCameraInfo* screen = UpdateCameraInfo::create(WINSIZE, kCameraId, 0);
        ASSERT_NE(screen, nullptr);
        screen->retain();
        // The count is taken before the view is set. Setting it twice may add one hold and not
        // two, and passing null afterwards must neither clear the view nor drop the hold.
        const unsigned int alone = back->getReferenceCount();
        screen->setBackView(back);
        screen->setBackView(back);
        screen->setBackView(nullptr);
        EXPECT_EQ(screen->getBackView(), back);
        EXPECT_EQ(back->getReferenceCount(), alone + 1) << "held once";
        EXPECT_EQ(screen->getCameraInfo().id, 0u);
        EXPECT_EQ(screen->getMobileCamera().id, -1);
        EXPECT_EQ(screen->getMobileCamera().addr_id, 0);
        EXPECT_EQ(screen->getVendor().id, -1);
        EXPECT_EQ(screen->getHandler().id, -1);
        EXPECT_EQ(screen->getPlan().id, -1);
        // Gives up the test's own hold; the one from creation is still pending in the autorelease
        // pool, so the screen is destroyed at the end of the next frame and not here.
        screen->release();
        frame(); // the frame's end empties the autorelease pool: the screen goes
        EXPECT_EQ(back->getReferenceCount(), alone) << "the screen's hold goes with it";
    }

    // In hub mode a successful save replaces the scene with the back view.
    AccountData::getInstance()->setCurMode(3);
    open(kCameraId, 0);
    editor()->setBackView(back);
    deliver(FRAME_CMD_STORAGE_SPACES, kPlans);
    deliver(FRAME_CMD_CAMERA_GET, cameraReply(kCameraId, 2, 12, "{}"));
    deliver(FRAME_CMD_HUB_LIST, kNoDevices);
    editor()->saveCameraInfoCallback(nullptr);
    deliver(FRAME_CMD_CAMERA_EDIT, R"({"status":1})");
    frames(3);
    EXPECT_EQ(back->getParent(), director->getRunningScene()) << "the back view is the new scene's content";
    AccountData::getInstance()->setCurMode(UpdateCameraInfo::kViewerMode);
    // The scene holds the view as its child, so it is detached first and the test's hold is given
    // up after it. The mode was put back just before, because it too lives in the singleton.
    back->removeFromParent();
    back->release();
}

// A delete or a save whose answer is lost may have been carried out: once
// signed in again the editor reads the camera list and leaves as the
// confirmation would when the list shows the change (the camera no longer
// listed, or listed bearing every field sent); only otherwise does it say
// the change failed, the editor staying. The change goes once. (A suite of
// its own: its waits on the stepped clock take a while.)
class UpdateCameraInfoLostAnswerInputGLTest : public UpdateCameraInfoInputGLTest {
protected:
    void TearDown() override {
        // The reply function captures this test object and reads its cameras member, so it is
        // taken off before the rest is torn down, and no frame sent during teardown can call it.
        session.replyWith(nullptr); // the server below goes with the test
        AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
        UpdateCameraInfoInputGLTest::TearDown();
    }

    struct Change {
        uint8_t cmd;
        uint32_t cameraId;                                          // the camera edited, 0 for a new one
        std::string record;                                         // the answer to its record's request (35)
        std::string listed;                                         // the server's camera list at first
        std::function<void()> press;                                // on the filled form, up to the change sent
        std::function<void(const MYJson::Value& request)> carryOut; // on the server's list
    };
    // One round for each case of losing the answer. The editor is opened and filled by the pretend
    // server, the change is pressed, its answer is withheld, and after the new sign-in the camera
    // list is asked for. Whether the server had carried the change out decides if the editor must
    // leave for home or stay with a message.
    void runTable(const Change& change) {
        for (const lostanswer::Case& c : lostanswer::kCases) {
            SCOPED_TRACE(c.name);
            cameras = QelUtils::getJsonFromString(change.listed);
            AccountData::getInstance()->setCameraList(cameras); // the account's cameras as the editor opens
            asked.clear();
            // The case and the change are captured by value, so the function does not depend on
            // the loop's variables. The camera list is reached through this on purpose: an answer
            // must show the list as it stands when asked, including what carryOut has done to it.
            session.replyWith([this, c, change](const RecordingSession::Frame& frame) -> std::optional<std::string> {
                asked.push_back(frame.cmd);
                switch (frame.cmd) {
                case FRAME_CMD_STORAGE_SPACES:
                    return kPlans;
                case FRAME_CMD_CAMERA_GET:
                    return change.record;
                case FRAME_CMD_HUB_LIST:
                    return kDevices;
                case FRAME_CMD_CAMERA_LIST: {
                    MYJson::Value answer(MYJson::objectValue);
                    answer["status"] = 1;
                    answer["list"] = cameras;
                    return QelUtils::getFastString(answer);
                }
                default:
                    // The change is applied when its request arrives, although no answer follows.
                    // In the other cases the list stays as it was, so the later read tells the two
                    // apart.
                    if (frame.cmd == change.cmd && c.carriedOut) {
                        change.carryOut(QelUtils::getJsonFromString(frame.payload));
                    }
                    return std::nullopt; // the change's answer goes with the connection, or never comes
                }
            });
            lostanswer::enterNewConnection(session);
            open(change.cameraId, change.cameraId != 0 ? UpdateCameraInfo::kOpenedFromCameraView
                                                       : UpdateCameraInfo::kOpenedFromHome);
            // Replies are queued and reach the editor when drained, and a frame lets it act on
            // them; a few rounds leave time for the three opening answers and the building of the
            // form.
            for (int round = 0; round < 3; ++round) {
                session.drain();
                frame();
            }
            ASSERT_NE(editor(), nullptr);
            ASSERT_NE(editor()->getLayout1(), nullptr) << "the form is built";
            // Cleared after the opening requests, so the first entry is the change itself and the
            // second the request that follows it. The checks on asked[0] and asked[1] depend on
            // this.
            asked.clear();
            // Assertions inside press return from that lambda alone; this wrapper makes such a
            // failure end the round here instead of waiting for the answer to a change that was
            // not sent.
            ASSERT_NO_FATAL_FAILURE(change.press());
            frame();
            ASSERT_EQ(asked, std::vector<uint8_t>{change.cmd});
            ASSERT_NE(sceneChild("loading"), nullptr);

            lostanswer::loseTheAnswer(c, session,
                                      lostanswer::onTheRunningScene(
                                          session, [this](double seconds) { idle(seconds); }, [this] { frame(); }));

            ASSERT_GE(asked.size(), 2u);
            EXPECT_EQ(asked[1], FRAME_CMD_CAMERA_LIST) << "the camera list read back";
            EXPECT_EQ(std::count(asked.begin(), asked.end(), change.cmd), 1) << "nothing sent again";
            if (c.carriedOut) {
                EXPECT_NE(dynamic_cast<Main*>(page()), nullptr) << "as a confirmation";
                EXPECT_EQ(sceneChild("PopListView"), nullptr);
            } else {
                EXPECT_NE(editor(), nullptr) << "the editor stays";
                EXPECT_TRUE(boxShows(text(kTextOopsTryAgain))) << "the server has just answered";
                hideMessageBox();
                frame();
            }
        }
    }

    RecordingSession session;
    MYJson::Value cameras;      // the server's camera list
    std::vector<uint8_t> asked; // the commands sent after the change, in order
};

TEST_F(UpdateCameraInfoLostAnswerInputGLTest, ADeleteWhoseAnswerWasLostIsReadBackFromTheCameraList) {
    runTable({FRAME_CMD_CAMERA_DELETE, kCameraId, cameraReply(kCameraId, 2, 12, "{}"),
              R"([{"id":107,"name":"Porch","addr_id":2003,"type":2},{"id":108,"name":"Garage","addr_id":2004,"type":2}])",
              [this] {
                  Node* remove = nullptr;
                  for (Node* row : editor()->getLayout1()->getChildren()) {
                      if (Node* found = row->getChildByName("DeleteCamera")) {
                          remove = found;
                      }
                  }
                  ASSERT_NE(remove, nullptr);
                  clickAtTheEnd(remove);
                  auto* question = dynamic_cast<PopListView*>(sceneChild("PopListView"));
                  ASSERT_NE(question, nullptr);
                  clickOn(question->getLeftButton()); // OK
              },
              [this](const MYJson::Value& request) {
                  MYJson::Value kept(MYJson::arrayValue);
                  for (const MYJson::Value& camera : cameras) {
                      // The list is rebuilt without the id in the request: 107 goes and 108 stays.
                      // The editor must therefore look for its own camera, as the list is not
                      // empty in either outcome.
                      if (camera["id"].asUInt() != request["cameraId"].asUInt()) {
                          kept.append(camera);
                      }
                  }
                  cameras = kept;
              }});
}

TEST_F(UpdateCameraInfoLostAnswerInputGLTest, ASaveWhoseAnswerWasLostIsReadBackFromTheCameraList) {
    const std::string record = cameraReply(kCameraId, 0, -1, kTypeZeroParameters);
    MYJson::Value listed(MYJson::arrayValue);
    listed.append(QelUtils::getJsonFromString(record)["info"]);
    runTable({FRAME_CMD_CAMERA_EDIT, kCameraId, record, QelUtils::getFastString(listed),
              [this] {
                  ASSERT_NE(editor()->getCameraIPRow(), nullptr);
                  editor()->getCameraIPRow()->setText("127.0.0.41");
                  clickOn(bar()->getRightButton()); // Done
              },
              [this](const MYJson::Value& request) { // the record takes the fields sent, as the server keeps them
                  for (const std::string& key : request.getMemberNames()) {
                      // These two members of the request are not copied into the listed camera.
                      // The editor must recognise its save without finding them in the list.
                      if (key != "cameraId" && key != "mac_address") {
                          cameras[0][key] = request[key];
                      }
                  }
              }});
}

// A new camera's save adds it: held by a camera the account did not list
// before, bearing the fields sent.
TEST_F(UpdateCameraInfoLostAnswerInputGLTest, ANewCamerasSaveWhoseAnswerWasLostIsReadBackFromTheCameraList) {
    runTable({FRAME_CMD_CAMERA_EDIT, 0, R"({"status":0,"message":"No camera 0"})",
              R"([{"id":107,"name":"Porch","addr_id":2003,"type":2,"parameters":"{}"}])",
              [this] {
                  hideMessageBox(); // the new camera has no record
                  frame();
                  editor()->getCameraNameRow()->setText("Gate");
                  editor()->getCameraIPRow()->setText("10.0.0.9");
                  // The empty form opens with port "0". A name, an address and a port are filled
                  // in so that Done sends the save and is not held up by a missing field.
                  editor()->getCameraPortRow()->setText("554");
                  clickOn(bar()->getRightButton()); // Done
              },
              [this](const MYJson::Value& request) { // added under the next free id
                  MYJson::Value added = request;
                  added.removeMember("cameraId");
                  // An id the account has not listed before, which marks the camera as added. If
                  // the save was not carried out the list holds just 107, known from the start,
                  // and the editor has to report the failure.
                  added["id"] = 5000;
                  cameras.append(added);
              }});
}

} // namespace
} // namespace tess::test
