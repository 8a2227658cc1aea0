// The hub screen in the design window over the running hub service, with
// the screen's and the service's frames caught: the main page and its rows
// in each status, the empty list, the camera list exchange, the settings
// page with its record and save, the ways back and out, and the network
// error codes.
#include "app/account/AccountData.h"
#include "app/account/AccountLinks.h"
#include "app/account/AccountSecrets.h"
#include "app/cameramode/CameraModeHooks.h"
#include "app/cameramode/HubData.h"
#include "app/camerasettings/CameraSettingRegistry.h"
#include "app/camerasettings/CameraSettingView.h"
#include "app/camerasettings/UpdateCameraInfo.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/hub/ftp/CameraFtp.h"
#include "app/hub/HubRegistry.h"
#include "app/hub/service/HubContral.h"
#include "app/hub/service/HubOwnRecords.h"
#include "app/hub/service/HubServiceArea.h"
#include "app/hub/screens/HubLayout.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "app/net/LinuxNetMgr.h"
#include "app/p2p/P2PHooks.h"
#include "app/shell/ShellRegistry.h"
#include "app/signin/SignInServicesLive.h"
#include "app/widgets/BottomButton.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopEditBox.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/SelectItem.h"
#include "app/widgets/TopBar.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/IMEDispatcher.h"
#include "tests/support/NodeTexts.h"
#include "engine/base/UserDefault.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"
#include "tests/support/LostAnswer.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScopedRegistration.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace tess::test {
namespace {

constexpr int64_t kNowSeconds = 1700000000;
// SetUp puts this into SRCADDRID, which makes it this computer's address. A camera is listed when
// its addr_id equals it, so an entry with kOtherAddress stays in the account but gets no row.
constexpr uint32_t kOwnAddress = 3001;
constexpr uint32_t kOtherAddress = 4242;
// The hub's record and the cameras made here share this id. The record request and the save must
// carry it as hubId.
constexpr int kOwnHubId = 801;
// The own camera's id, used in the camera data SetUp stores and in the first entry of
// fiveCameras(). The two must agree, since the alarm pushed for this id is expected on the first
// row.
constexpr uint32_t kOwnCamera = 701;

// The security state's alarm flag, as the security subsystem raises it.
class AlarmFlag : public account::SecurityDataLink {
public:
    // The account store makes and owns this object through the factory the fixture registers, so a
    // test has no pointer of its own. The constructor leaves one in latest, which is how
    // ASecurityAlarmIsRaisedOnceOnTheMainPage raises the flag.
    AlarmFlag() { latest = this; }
    ~AlarmFlag() override {
        // If a newer flag was made before this one goes, latest already points to the newer one
        // and must stay. Clearing it without the check would lose the live object.
        if (latest == this) {
            latest = nullptr;
        }
    }
    bool getIsAlarm() override { return alarm; }
    void setIsAlarm(bool value) override { alarm = value; }
    // Open to the test, which raises it as an outside event would and later reads it to see that
    // the screen has taken the alarm and lowered it.
    bool alarm = false;
    static AlarmFlag* latest;
};
// Owns nothing, and is null until the account store has made its security state. A test must check
// it before use.
AlarmFlag* AlarmFlag::latest = nullptr;

// One entry of the server's camera list. The hub_id is the same for each camera made here, so
// entries differ in address and type, and a camera that drops out of the rows does so for one of
// those and not for its hub. The parameters are JSON kept inside a string, not a nested object.
MYJson::Value camera(int id, int type, uint32_t addrId, const std::string& name, const std::string& ip) {
    MYJson::Value object(MYJson::objectValue);
    object["id"] = id;
    object["type"] = type;
    object["addr_id"] = addrId;
    object["hub_id"] = kOwnHubId;
    object["name"] = name;
    object["ip_address"] = ip;
    object["username"] = "admin";
    object["password"] = "camera-secret";
    object["rtsp_port"] = 554;
    object["parameters"] = "{}";
    return object;
}

// The status matters for a reply, where 0 means refused and 1 accepted. Pushes are built with 0 on
// purpose, to show that the screen takes them without looking at it.
std::string cameraList(const std::vector<MYJson::Value>& cameras, int status = 1) {
    MYJson::Value root(MYJson::objectValue);
    root["status"] = status;
    // Made an array before the loop, so a list without cameras is written as an empty array and
    // not as a missing or null member.
    root["list"] = MYJson::Value(MYJson::arrayValue);
    for (const MYJson::Value& one : cameras) {
        root["list"].append(one);
    }
    return QelUtils::getFastString(root);
}

// The same record under the key its road uses: "hubInfo" as the account store holds it, "info" as
// the server answers a record request. A record under the wrong key would not be the message the
// receiver reads.
std::string hubObject(const std::string& key, const std::string& name, const std::string& parameters) {
    MYJson::Value hub(MYJson::objectValue);
    hub["id"] = kOwnHubId;
    hub["name"] = name;
    hub["addr_id"] = kOwnAddress;
    // A string holding JSON, as in the save frame. That is why the tests parse twice: first the
    // frame, then its parameters member.
    hub["parameters"] = parameters;
    MYJson::Value root(MYJson::objectValue);
    root[key] = hub;
    return QelUtils::getFastString(root);
}

class HubLayoutGLTest : public DesignWindowGLTest {
protected:
    // The registry holders below are members, so they are constructed before this body runs.
    // savedAccount is therefore made from the registry as it was, before the alarm flag's factory
    // goes in.
    HubLayoutGLTest() : DesignWindowGLTest(kNowSeconds, true) {
        // Made with the account store, which is made once per program.
        account::registry().securityData = [] { return std::make_unique<AlarmFlag>(); };
    }

    void SetUp() override {
        DesignWindowGLTest::SetUp();
        // The own address is a global of the whole program. The old value is kept here and put
        // back in TearDown, or later tests would run under this one's address.
        savedAddress = SRCADDRID.load();
        SRCADDRID = kOwnAddress;
        // ownHub() casts the store's hub data to HubData and would return null for another class,
        // so this factory goes in before the store is asked for its hub record.
        account::registry().hubData = [] { return std::make_unique<HubData>(); };
        AccountData* account = AccountData::getInstance();
        // The modes seen in these tests are 3 for hub mode, 2 for camera mode and 0 once a mode
        // has been left. Hub mode is the starting point: the status words and the back button
        // depend on it.
        account->setCurMode(3);
        account->setIsAlarm(false);
        account->setCameraList(MYJson::Value(MYJson::arrayValue));
        // The siren has a switch on the settings page and the volume has none. The volume is there
        // to show that a save carries along parameters the page does not display: 7 in the record
        // must come out as 7 in the save.
        account->setHubInfo(hubObject("hubInfo", "Hall hub", R"({"siren":1,"volume":7})"));
        MYJson::Value own(MYJson::objectValue);
        own["cameraInfo"] = camera(kOwnCamera, 1, kOwnAddress, "This computer", "");
        account->getCameraData()->setCameraInfo(QelUtils::getFastString(own));

        hub::registry().makeVideoServer = nullptr;
        // The screen's own requests answer as the test sets; the rest (the
        // service's, the camera settings page's) as sent.
        recordingSession.answerWith([this](const RecordingSession::Frame& frame) {
            // queueAccepts rules each queued frame, whoever queued it. sendAccepts rules just the
            // three commands isScreenSend() names, so with it false the service's own direct sends
            // still go through and the refusal is felt by the screen alone.
            if (frame.road == RecordingSession::Road::Queued) {
                return queueAccepts;
            }
            return isScreenSend(frame) ? sendAccepts : true;
        });

        shell::ShellRegistry& pages = shell::registry();
        // The shell's ways out are replaced by bare scenes with a named child. A test can then
        // tell by runningMark() where the screen went, without building the real sign-in or camera
        // pages.
        pages.cameraModeScene = [this] { return marked("camera mode"); };
        pages.loginScene = [this] { return marked("sign-in"); };
        pages.autoLoginScene = [this](int, int, const std::string&) { return marked("re-login"); };
        pages.changeModeScene = [this] { return marked("mode chooser scene"); };
        // Unlike its neighbours this one returns a page and not a scene, so the name sits on the
        // page itself. It is found all the same, because the page becomes a child of the running
        // scene.
        pages.changeModePage = [](const Size& size) -> Node* {
            ui::Layout* page = ui::Layout::create();
            page->setContentSize(size);
            page->setName("mode chooser page");
            return page;
        };
        pages.showAlarm = [this] { ++alarmsShown; };
        // The two registrations fill in the hooks by which the program reaches the service and
        // this screen, among them the shell's hubModePage and camera mode's hubPage. They come
        // after the registries were kept by the members below, which undo them at the end.
        hub::registerHubService();
        hub::registerHubScreen();
    }

    void TearDown() override {
        // The pages leave the stage first, and the frame after it lets that take effect. Only then
        // is the service destroyed, so no screen still on the stage runs its updates against a
        // service that is going away.
        if (Scene* running = director->getRunningScene()) {
            running->removeAllChildren();
        }
        frame();
        HubContral::Destory();
        // The teardown goes on after Destory() returns, so it is waited for. The address and the
        // account values below are put back after that, when the old service can no longer read
        // them.
        EXPECT_TRUE(HubContral::waitForTeardown(60));
        AccountData* account = AccountData::getInstance();
        account->setCurMode(0);
        account->setCameraList(MYJson::Value(MYJson::arrayValue));
        account->setIsAlarm(false);
        SRCADDRID = savedAddress;
        LinuxNetMgr::getInstance()->stopThreads();
        DesignWindowGLTest::TearDown();
    }

    // A scene the shell would open, marked by the name of its only child.
    Scene* marked(const std::string& name) {
        Scene* made = Scene::create();
        Node* mark = Node::create();
        mark->setName(name);
        made->addChild(mark);
        return made;
    }
    // The mark of the scene the shell opened last, or "".
    std::string runningMark() {
        Scene* running = director->getRunningScene();
        // Looks at direct children only and returns the first name that matches. The fixture's own
        // scene has no mark, so "" also means that the screen has not left it.
        for (const char* name : {"camera mode", "sign-in", "re-login", "mode chooser scene", "mode chooser page"}) {
            if (running != nullptr && running->getChildByName(name) != nullptr) {
                return name;
            }
        }
        return "";
    }

    // The back view is set before the screen goes on the stage, and the frame then lets it enter,
    // which is when it asks for the camera list. Anything that should affect that first request,
    // such as queueAccepts, must be set before the call. A failed creation is reported here and
    // returns null, so callers check the result.
    HubLayout* open(Node* backView = nullptr) {
        HubLayout* screen = HubLayout::create(WINSIZE);
        EXPECT_NE(screen, nullptr);
        if (screen != nullptr) {
            screen->setBackView(backView);
            scene->addChild(screen);
            frame();
        }
        return screen;
    }
    // The screen of a hub signed in with a saved mode, user and token, as
    // the server's sign-out finds it.
    HubLayout* openSignedIn() {
        // The saved values are chosen to show a change: mode 3 must become 0 when the sign-out box
        // is confirmed. Without a saved mode the tests could not tell a cleared value from one
        // that was never there.
        UserDefault::getInstance()->setIntegerForKey("Mode", 3);
        UserDefault::getInstance()->setIntegerForKey("UserId", 77);
        account::secrets::write("Token", "a-token");
        return open();
    }

    // A frame from the server, delivered to the screen by the bus's drain.
    void deliver(HubLayout* screen, uint8_t cmd, uint8_t type, const std::string& payload) {
        // This check leaves deliver() only, and the calling test goes on. The screen is not the
        // frame's address: the frame goes over the bus to whoever listens, so passing a screen
        // that is off the stage is a valid way to show that it hears nothing.
        ASSERT_NE(screen, nullptr);
        // push() takes the payload before the type, the other way round from deliver(). The frame
        // waits in the session until the drain below hands it out within this call, so its effects
        // can be checked right after.
        recordingSession.push(cmd, payload, type, 0xFFFFFFFF, 9);
        recordingSession.drain();
    }

    // The five cameras of the status picture, with two that are not this
    // computer's.
    static std::string fiveCameras(int status = 1) {
        // Seven entries of which five get a row. 706 fails by its address, 707 by its type
        // although the address is right, so both conditions of the choice are covered. The rows
        // expected are 701 to 705, in this order.
        return cameraList({camera(kOwnCamera, 1, kOwnAddress, "This computer", ""),
                           camera(702, 1, kOwnAddress, "Spare laptop", ""),
                           camera(703, 2, kOwnAddress, "Garage", "192.168.1.23"),
                           camera(704, 2, kOwnAddress, "A rather long name for the porch camera", "192.168.1.24"),
                           camera(705, 2, kOwnAddress, "Garden", "192.168.1.25"),
                           camera(706, 2, kOtherAddress, "Neighbour", "192.168.1.26"),
                           camera(707, 3, kOwnAddress, "Type three", "192.168.1.27")},
                          status);
    }

    // The words as displayed, in row order, so one comparison covers all rows. They change on a
    // frame, so let one pass after changing what they depend on.
    static std::vector<std::string> statuses(HubLayout* screen) {
        std::vector<std::string> words;
        for (HubListItem* row : screen->getItemList()) {
            words.push_back(row->getStatusText()->getString());
        }
        return words;
    }
    // What the screen sends now (the hub record, the mode switch, the
    // logout); the hub service and its clients send other commands.
    static bool isScreenSend(const RecordingSession::Frame& frame) {
        // The save and the camera list request are not here because the screen queues them; look
        // for those in queued(). Should the screen begin to send another command at once, it has
        // to be added, or sent() would leave it out and sendAccepts would not touch it.
        return frame.road == RecordingSession::Road::Sent &&
               (frame.cmd == FRAME_CMD_HUB_RECORD || frame.cmd == FRAME_CMD_USER_SET_MODE ||
                frame.cmd == FRAME_CMD_USER_LOGOUT);
    }
    // The frames queued for the session's tick, and those the screen sent now.
    std::vector<RecordingSession::Frame> queued() const { return picked(RecordingSession::Road::Queued); }
    std::vector<RecordingSession::Frame> sent() const { return picked(RecordingSession::Road::Sent); }
    std::vector<RecordingSession::Frame> picked(RecordingSession::Road road) const {
        std::vector<RecordingSession::Frame> found;
        for (const RecordingSession::Frame& frame : recordingSession.frames()) {
            // The filter holds for direct sends only. Queued frames come back unfiltered, with
            // whatever the service queued among them, so tests narrow them down by command with
            // sentWith().
            if (frame.road == road && (road != RecordingSession::Road::Sent || isScreenSend(frame))) {
                found.push_back(frame);
            }
        }
        return found;
    }
    // Picks by command from the frames it is given, whichever road they took; most callers pass
    // queued(). The order is kept, so the first element is the oldest.
    std::vector<RecordingSession::Frame> sentWith(const std::vector<RecordingSession::Frame>& frames,
                                                  uint8_t cmd) const {
        std::vector<RecordingSession::Frame> found;
        std::copy_if(frames.begin(), frames.end(), std::back_inserter(found),
                     [cmd](const RecordingSession::Frame& one) { return one.cmd == cmd; });
        return found;
    }
    // Sees direct children of the running scene: the loading overlay and the message box. The
    // question about leaving hub mode is a child of the screen itself, so it is not found here and
    // must be looked up on the screen.
    static bool hasChild(const std::string& name) {
        Scene* running = Director::getInstance()->getRunningScene();
        return running != nullptr && running->getChildByName(name) != nullptr;
    }
    // The running scene's child of that class, or null.
    template <typename T>
    T* onStage() {
        Scene* running = director->getRunningScene();
        if (running == nullptr) {
            return nullptr;
        }
        // Goes by class and not by name, and does not look below the scene's direct children. A
        // page nested in another one is not found.
        for (Node* child : running->getChildren()) {
            if (auto* found = dynamic_cast<T*>(child)) {
                return found;
            }
        }
        return nullptr;
    }
    // Whether node or one of its descendants is a text showing text.
    static bool shows(Node* node, const std::string& text) {
        // A missing box simply shows nothing, so callers can pass the result of getChildByName()
        // without checking it first.
        if (node == nullptr) {
            return false;
        }
        for (Node* child : node->getChildren()) {
            auto* label = dynamic_cast<ui::Text*>(child);
            // The whole string must be equal; part of a message does not match. The search goes
            // down through the children until one fits.
            if ((label != nullptr && label->getString() == text) || shows(child, text)) {
                return true;
            }
        }
        return false;
    }
    // Whether the running scene's message box shows text.
    bool boxShows(const std::string& text) {
        Scene* running = director->getRunningScene();
        return running != nullptr && shows(running->getChildByName("PopListView"), text);
    }
    // Taps the button titled title inside node.
    void pressButton(Node* node, const std::string& title) {
        ui::Button* found = nullptr;
        // Held in a std::function because the lambda calls itself. The walk runs through the whole
        // tree, but once a button is found the null check keeps the first one.
        std::function<void(Node*)> walk = [&](Node* at) {
            for (Node* child : at->getChildren()) {
                if (auto* button = dynamic_cast<ui::Button*>(child); button != nullptr && found == nullptr &&
                                                                      button->getTitleText() == title) {
                    found = button;
                }
                walk(child);
            }
        };
        walk(node);
        ASSERT_NE(found, nullptr) << title;
        // The tap comes after the walk because it may close the box and free its children, which
        // must not happen while they are being iterated. The same goes for the caller: node may be
        // gone when this returns.
        tapOn(found);
        frame();
    }
    static HubData* ownHub() { return dynamic_cast<HubData*>(AccountData::getInstance()->getHubData()); }

    // These holders are declared before recordingSession and so destroyed after it: the session
    // ends while the test's registrations are still in place, and the registries go back
    // afterwards.
    ScopedRegistration<hub::HubRegistry> savedHub{hub::registry()};
    ScopedRegistration<p2p::P2PRegistry> savedPeer{p2p::registry()};
    ScopedRegistration<shell::ShellRegistry> savedShell{shell::registry()};
    ScopedRegistration<account::AccountRegistry> savedAccount{account::registry()};
    ScopedRegistration<cameramode::CameraModeHooks> savedHooks{cameramode::hooks()};
    ScopedRegistration<camerasettings::CameraSettingRegistry> savedSettings{camerasettings::registry()};
    // Every frame of the screen, the hub service and the camera settings
    // page, with the reconnects and the switches to the registration server.
    tess::test::RecordingSession recordingSession;
    // Both are read when a frame goes out, so a test can change them midway, as
    // SavingChecksTheNameAndTheLink does between two saves.
    bool queueAccepts = true;
    bool sendAccepts = true;
    int alarmsShown = 0;
    uint32_t savedAddress = 0;
};

TEST_F(HubLayoutGLTest, EntryStartsTheServiceAndAsksForTheCameraList) {
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(HubContral::getRunningInstance(), nullptr) << "creating the screen creates the hub service";
    EXPECT_EQ(screen->getPageType(), HubLayout::kPageMain);
    EXPECT_EQ(screen->getTopBar()->getTitleText()->getString(), "Hall hub");
    EXPECT_FALSE(screen->getTopBar()->getLeftButton()->isVisible()) << "no back view, no back button";
    EXPECT_TRUE(screen->getTopBar()->getRightButton()->isVisible());
    EXPECT_EQ(screen->getTopBar()->getRightButton()->getName(), "RightButton");
    // The list request takes the queued road, while the hub record request and the mode switch are
    // sent at once. Looking in sent() would find nothing here.
    const std::vector<RecordingSession::Frame> asks = sentWith(queued(), FRAME_CMD_CAMERA_LIST);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].type, FRAME_CMD_REQ);
    EXPECT_EQ(asks[0].payload, "{}");
    EXPECT_EQ(asks[0].crypto, kCryptoAES);
    EXPECT_EQ(asks[0].destination, 0xFFFFFFFFu);
    EXPECT_TRUE(screen->getItemList().empty()) << "the rows wait for the first list";
    EXPECT_EQ(screen->getCameraLayout()->getChildrenCount(), 0);
    EXPECT_FALSE(hasChild("PopListView"));
}

TEST_F(HubLayoutGLTest, ARequestTheLinkRefusesIsReported) {
    // Set before open(), because the screen asks for its list on entering; afterwards the request
    // would already have been accepted.
    queueAccepts = false;
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(boxShows("Cannot connect to server. Please try again Later!"));
    EXPECT_TRUE(screen->getItemList().empty());
}

TEST_F(HubLayoutGLTest, TheListKeepsOnlyTheCamerasThisComputerServesInEachStatus) {
    // The own camera's alarm has two words, chosen by this hook: "Sound" while it says no motion,
    // "Motion" once it says yes. It starts at false so that the change further down can be seen.
    cameramode::hooks().getMotionStatus = [] { return false; };
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    deliver(screen, FRAME_CMD_CAMERA_LIST, FRAME_CMD_RES, fiveCameras());
    ASSERT_EQ(screen->getItemList().size(), 5u);
    EXPECT_EQ(AccountData::getInstance()->getCameraList().size(), 7u) << "the account keeps the whole list";
    const std::vector<int> ids = [&] {
        std::vector<int> tags;
        for (HubListItem* row : screen->getItemList()) {
            tags.push_back(row->getTag());
        }
        return tags;
    }();
    EXPECT_EQ(ids, (std::vector<int>{701, 702, 703, 704, 705}));

    // Types: this device, or the address right after the name, however long.
    const std::vector<HubListItem*>& rows = screen->getItemList();
    EXPECT_EQ(rows[0]->getTypeText()->getString(), "This device");
    EXPECT_EQ(rows[2]->getTypeText()->getString(), "192.168.1.23");
    for (HubListItem* row : rows) {
        ui::Text* name = row->getNameText();
        // The address starts where the drawn name ends, so it is measured against the name's real
        // width. The bound below then leaves room for the status word at the right, also for the
        // long name in row 704.
        EXPECT_FLOAT_EQ(row->getTypeText()->getPositionX(),
                        name->getPositionX() + name->getContentSize().width + HubListItem::kTypeGap)
            << row->getTag();
        EXPECT_LE(row->getTypeText()->getPositionX() + row->getTypeText()->getContentSize().width,
                  row->getContentSize().width - UI_MARGIN - HubListItem::kStatusRoom)
            << "name and type end before the status word: " << row->getTag();
    }
    // The cut depends on the width of the letters, so just the beginning and the closing dots are
    // checked, not the place of the cut.
    EXPECT_EQ(rows[3]->getNameText()->getString().substr(0, 8), "A rather");
    EXPECT_EQ(rows[3]->getNameText()->getString().substr(rows[3]->getNameText()->getString().size() - 3), "...");

    // The service holds alarms for the own camera and the garage; the porch
    // camera records; the spare laptop is a type-1 camera in hub mode.
    HubContral* service = HubContral::getRunningInstance();
    ASSERT_NE(service, nullptr);
    // Two alarms on cameras of different types: 701 is of type 1 and its word depends on the
    // motion hook, 703 is of type 2 and reads "Motion" whatever the hook says.
    service->pushCameraAlarm(kOwnCamera);
    service->pushCameraAlarm(703);
    hub::registry().cameraRecording = [](uint32_t id) { return id == 704; };
    frame();
    // Row by row: 701 has an alarm without motion, 702 is of type 1 in hub mode with nothing going
    // on, 703 has an alarm, 704 records, and 705 has none of these.
    EXPECT_EQ(statuses(screen), (std::vector<std::string>{"Sound", "Offline", "Motion", "Rec", "Idle"}));
    screenshot("hub-main-statuses.png");
    screen->getListView()->jumpToBottom();
    screenshot("hub-main-statuses-end.png"); // the last row, idle
    screen->getListView()->jumpToTop();

    // The detector reports motion: the own camera's alarm reads Motion.
    cameramode::hooks().getMotionStatus = [] { return true; };
    frame();
    EXPECT_EQ(statuses(screen)[0], "Motion");

    // Past the 3 s hold the alarms end on the service's tick.
    step(3.5);
    EXPECT_EQ(statuses(screen), (std::vector<std::string>{"Offline", "Offline", "Idle", "Rec", "Idle"}));

    // In camera mode a type-1 camera that neither alarms nor records is idle.
    AccountData::getInstance()->setCurMode(2);
    frame();
    EXPECT_EQ(statuses(screen), (std::vector<std::string>{"Idle", "Idle", "Idle", "Rec", "Idle"}));
}

TEST_F(HubLayoutGLTest, AnEmptyListShowsTheWrappedNote) {
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    // The list is not empty as sent: it has one camera, of this hub but at another address. The
    // note must therefore depend on the rows left after the choice, not on the length of the
    // server's list.
    deliver(screen, FRAME_CMD_CAMERA_LIST, FRAME_CMD_RES,
            cameraList({camera(706, 2, kOtherAddress, "Neighbour", "192.168.1.26")}));
    EXPECT_TRUE(screen->getItemList().empty());
    ui::Layout* container = screen->getCameraLayout();
    ASSERT_EQ(container->getChildrenCount(), 2) << "the spacer and the note, nothing else";
    Node* spacer = container->getChildren().at(0);
    Node* note = container->getChildren().at(1);
    EXPECT_FLOAT_EQ(spacer->getContentSize().height, HubLayout::kEmptyNoteGap);
    // More than one line's height shows that the note was laid out within the width. The
    // container's height below is the sum of the two parts, so a note that grew without its
    // container would be caught.
    EXPECT_GT(note->getContentSize().height, app_size_small + 2) << "the note wraps and grows";
    EXPECT_FLOAT_EQ(container->getContentSize().height,
                    spacer->getContentSize().height + note->getContentSize().height);
    EXPECT_GT(spacer->getPositionY(), note->getPositionY()) << "stacked from the top";
    screenshot("hub-main-empty.png");
}

TEST_F(HubLayoutGLTest, RefusedRepliesAndPushes) {
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    deliver(screen, FRAME_CMD_CAMERA_LIST, FRAME_CMD_RES, fiveCameras());
    ASSERT_EQ(screen->getItemList().size(), 5u);

    // A refused reply shows its message and changes nothing.
    MYJson::Value refused(MYJson::objectValue);
    refused["status"] = 0;
    refused["message"] = "No such account";
    deliver(screen, FRAME_CMD_CAMERA_LIST, FRAME_CMD_RES, QelUtils::getFastString(refused));
    EXPECT_EQ(screen->getItemList().size(), 5u);
    EXPECT_EQ(screen->getCameraList().size(), 5u);
    ASSERT_TRUE(boxShows("No such account"));
    // The box is taken away so that the check after the push proves that the push raised none of
    // its own.
    hideMessageBox();
    frame();

    // A push needs no status.
    deliver(screen, FRAME_CMD_CAMERA_LIST, FRAME_CMD_REQ,
            cameraList({camera(705, 2, kOwnAddress, "Garden", "192.168.1.25")}, 0));
    // The push replaces the list and does not add to it: five rows become one, although its status
    // is 0, the value that made the reply above a refusal.
    ASSERT_EQ(screen->getItemList().size(), 1u);
    EXPECT_EQ(screen->getItemList()[0]->getTag(), 705);
    EXPECT_FALSE(hasChild("PopListView"));

    // On the settings page a push updates the list only; the rows follow on
    // the way back.
    screen->loadHubSettingLayout();
    deliver(screen, FRAME_CMD_CAMERA_LIST, FRAME_CMD_REQ, fiveCameras(0));
    EXPECT_EQ(screen->getPageType(), HubLayout::kPageSettings);
    EXPECT_EQ(screen->getCameraList().size(), 5u);
    // The settings page is waiting for its record under the loading overlay, and going back does
    // nothing while that is up. The answer takes it down, so the next call can return to the main
    // page.
    deliver(screen, FRAME_CMD_HUB_RECORD, FRAME_CMD_RES, hubObject("info", "Hall hub", R"({"siren":1})"));
    screen->backCallback(nullptr);
    EXPECT_EQ(screen->getPageType(), HubLayout::kPageMain);
    EXPECT_EQ(screen->getItemList().size(), 5u);
}

TEST_F(HubLayoutGLTest, TheBusCarriesFramesOnlyWhileTheScreenIsEntered) {
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    const std::string garden = cameraList({camera(705, 2, kOwnAddress, "Garden", "192.168.1.25")}, 0);
    deliver(screen, FRAME_CMD_CAMERA_LIST, FRAME_CMD_REQ, fiveCameras(0));
    ASSERT_EQ(screen->getCameraList().size(), 5u);
    // Removing the screen from its parent would otherwise drop the last hold on it. The matching
    // release at the end comes when the scene holds it again.
    screen->retain();
    screen->removeFromParent();
    deliver(screen, FRAME_CMD_CAMERA_LIST, FRAME_CMD_REQ, garden);
    EXPECT_EQ(screen->getCameraList().size(), 5u) << "off the stage the screen hears nothing";
    EXPECT_NE(HubContral::getRunningInstance(), nullptr) << "the service it started runs on";
    scene->addChild(screen);
    frame();
    deliver(screen, FRAME_CMD_CAMERA_LIST, FRAME_CMD_REQ, garden);
    EXPECT_EQ(screen->getCameraList().size(), 1u) << "back on the stage it hears again";
    screen->release();
}

TEST_F(HubLayoutGLTest, SettingsPageShowsTheRecordAndSavesOnlyWhenConfirmed) {
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    deliver(screen, FRAME_CMD_CAMERA_LIST, FRAME_CMD_RES, fiveCameras());
    ui::Widget* settingsButton = screen->getTopBar()->getRightButton();
    tapOn(settingsButton);
    ASSERT_EQ(screen->getPageType(), HubLayout::kPageSettings);
    EXPECT_TRUE(screen->getTopBar()->getLeftButton()->isVisible());
    EXPECT_FALSE(screen->getTopBar()->getRightButton()->isVisible());
    EXPECT_EQ(screen->getTopBar()->getTitleText()->getString(), "Hall hub");

    // The record is asked for as the page opens and goes out at once, so it is in sent(), while
    // the save further down is queued. The rows do not wait for the answer: they show the record
    // already held, and the server's replaces it.
    const std::vector<RecordingSession::Frame> asks = sentWith(sent(), FRAME_CMD_HUB_RECORD);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(QelUtils::getJsonFromString(asks[0].payload)["hubId"].asInt(), kOwnHubId);
    EXPECT_EQ(asks[0].crypto, kCryptoAES);
    EXPECT_EQ(asks[0].destination, 0xFFFFFFFFu);
    EXPECT_TRUE(hasChild("loading"));
    EXPECT_EQ(screen->getHubNameItem()->getString(), "Hall hub");
    EXPECT_TRUE(screen->getSirenItem()->getState());

    // The back key does nothing while the overlay is up.
    screen->backView();
    EXPECT_EQ(screen->getPageType(), HubLayout::kPageSettings);

    // The server's record: name and siren from it; the overlay goes.
    deliver(screen, FRAME_CMD_HUB_RECORD, FRAME_CMD_RES,
            hubObject("info", "Hall hub (server)", R"({"siren":0,"volume":7})"));
    frame();
    EXPECT_FALSE(hasChild("loading"));
    EXPECT_EQ(screen->getTopBar()->getTitleText()->getString(), "Hall hub (server)");
    EXPECT_EQ(screen->getHubNameItem()->getString(), "Hall hub (server)");
    EXPECT_FALSE(screen->getSirenItem()->getState());
    screenshot("hub-settings.png");

    // The user renames and switches the siren on; Save sends, nothing
    // changes locally yet.
    screen->getHubNameItem()->setString("Attic hub");
    tapOn(screen->getSirenItem()->getSwitch());
    EXPECT_TRUE(screen->getSirenItem()->getState());
    screen->saveButtonCallback(nullptr);
    std::vector<RecordingSession::Frame> saves = sentWith(queued(), FRAME_CMD_HUB_UPDATE);
    ASSERT_EQ(saves.size(), 1u);
    const MYJson::Value save = QelUtils::getJsonFromString(saves[0].payload);
    EXPECT_EQ(save["hubId"].asInt(), kOwnHubId);
    EXPECT_EQ(save["name"].asString(), "Attic hub");
    const MYJson::Value parameters = QelUtils::getJsonFromString(save["parameters"].asString());
    EXPECT_EQ(parameters["siren"].asInt(), 1);
    EXPECT_EQ(parameters["volume"].asInt(), 7) << "other parameters survive";
    EXPECT_EQ(saves[0].crypto, kCryptoAES);
    EXPECT_EQ(saves[0].destination, 0xFFFFFFFFu);
    EXPECT_TRUE(hasChild("loading"));
    // The held record still has the server's name although the save is on its way. It changes with
    // the confirmation, so a refused save has nothing to undo.
    EXPECT_EQ(ownHub()->getHubName(), "Hall hub (server)");

    // Refused: the message, the page and the title stay.
    MYJson::Value refused(MYJson::objectValue);
    refused["status"] = 0;
    refused["message"] = "Name taken";
    deliver(screen, FRAME_CMD_HUB_UPDATE, FRAME_CMD_RES, QelUtils::getFastString(refused));
    EXPECT_FALSE(hasChild("loading"));
    EXPECT_TRUE(boxShows("Name taken"));
    EXPECT_EQ(screen->getPageType(), HubLayout::kPageSettings);
    EXPECT_EQ(screen->getTopBar()->getTitleText()->getString(), "Hall hub (server)");
    EXPECT_EQ(ownHub()->getHubName(), "Hall hub (server)");
    screen->backView(); // closes the box only
    frame();
    EXPECT_FALSE(hasChild("PopListView"));
    EXPECT_EQ(screen->getPageType(), HubLayout::kPageSettings);

    // Confirmed: the record and the title take the page's values, and the
    // main page comes back with its rows.
    screen->saveButtonCallback(nullptr);
    deliver(screen, FRAME_CMD_HUB_UPDATE, FRAME_CMD_RES, R"({"status":1})");
    EXPECT_EQ(ownHub()->getHubName(), "Attic hub");
    EXPECT_TRUE(ownHub()->getSirenStatus());
    EXPECT_EQ(screen->getTopBar()->getTitleText()->getString(), "Attic hub");
    EXPECT_EQ(screen->getPageType(), HubLayout::kPageMain);
    EXPECT_EQ(screen->getItemList().size(), 5u);
    EXPECT_FALSE(screen->getTopBar()->getLeftButton()->isVisible()) << "hub mode hides the back button";
    EXPECT_TRUE(screen->getTopBar()->getRightButton()->isVisible());

    // A confirmation reaching the main page (the service's own 114) leaves
    // the screen where it is.
    deliver(screen, FRAME_CMD_HUB_UPDATE, FRAME_CMD_RES, R"({"status":1})");
    frame();
    EXPECT_EQ(director->getRunningScene(), scene);
    EXPECT_EQ(screen->getPageType(), HubLayout::kPageMain);
}

TEST_F(HubLayoutGLTest, SavingChecksTheNameAndTheLink) {
    // A record without a siren member counts as on. The save later writes that out as siren 1, so
    // the default becomes a stored value.
    ownHub()->setHubInfo(hubObject("hubInfo", "Hall hub", R"({"volume":7})"));
    // The record request is sent at once and the save is queued, so this refuses the first and
    // leaves the second working until queueAccepts is cleared below.
    sendAccepts = false;
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    screen->loadHubSettingLayout();
    EXPECT_FALSE(hasChild("loading")) << "a record request the link refuses shows nothing";
    EXPECT_FALSE(hasChild("PopListView"));
    EXPECT_TRUE(screen->getSirenItem()->getState()) << "no siren member means on";

    // The name is checked before anything goes out: the save must not be queued at all, and the
    // message names the reason.
    screen->getHubNameItem()->setString("");
    screen->saveButtonCallback(nullptr);
    EXPECT_TRUE(sentWith(queued(), FRAME_CMD_HUB_UPDATE).empty());
    ASSERT_TRUE(boxShows("Hub Name can't be empty"));
    hideMessageBox();
    frame();

    screen->getHubNameItem()->setString("Hall hub");
    screen->saveButtonCallback(nullptr);
    const std::vector<RecordingSession::Frame> saves = sentWith(queued(), FRAME_CMD_HUB_UPDATE);
    ASSERT_EQ(saves.size(), 1u);
    const MYJson::Value save = QelUtils::getJsonFromString(saves[0].payload);
    EXPECT_EQ(QelUtils::getJsonFromString(save["parameters"].asString())["siren"].asInt(), 1);

    // No answer comes in this test, so the overlay would stay. It is removed by hand so that the
    // check after the refused save shows that this one put up none.
    HideLoading(); // the accepted save's overlay
    queueAccepts = false;
    screen->saveButtonCallback(nullptr);
    EXPECT_TRUE(boxShows("Cannot connect to server. Please try again Later!"));
    EXPECT_FALSE(hasChild("loading"));
}

// A save whose answer is lost may have been carried out: once signed in
// again (or still signed in, when the ask gives up) the page reads the hub
// record and shows what the server holds, saying the save failed only when
// the server does not hold it; the save goes once. (A suite of its own: its
// waits on the stepped clock take a while.)
class HubSettingsLostAnswerGLTest : public HubLayoutGLTest {
protected:
    // Acts as the server's memory. The reply handlers write an accepted save into it and answer
    // record requests from it, so what the page reads back is what the server really took.
    MYJson::Value held; // the server's answer to the hub record request

    lostanswer::Page waiter() {
        // The session's waits run on the fixture's stepped clock and frames. The page refers to
        // both, so it must not outlive the test that asked for it.
        return lostanswer::onTheRunningScene(
            recordingSession, [this](double seconds) { idle(seconds); }, [this] { frame(); });
    }
    // Hub mode opened on a new connection, then its settings page: null
    // when the screen did not open or the page did not come.
    HubLayout* openItsSettings() {
        // The connection comes before the screen, so the requests the screen makes belong to one
        // that the test can take away. The short wait after opening lets the camera list arrive
        // before the tap, the next one lets the settings record arrive.
        lostanswer::enterNewConnection(recordingSession);
        HubLayout* screen = open();
        if (screen == nullptr) {
            return nullptr;
        }
        const lostanswer::Page page = waiter();
        page.wait(0.25);
        tapOn(screen->getTopBar()->getRightButton());
        page.wait(0.25);
        return screen->getPageType() == HubLayout::kPageSettings ? screen : nullptr;
    }
    // The settings page's bar of Cancel and Save, or null.
    static BottomButton* saveBarOf(HubLayout* screen) {
        BottomButton* found = nullptr;
        // The bar is one of the list's rows and is searched for anew on each call, because a page
        // that is opened again has built its rows again. On the main page there is none and the
        // result is null.
        for (ui::Widget* item : screen->getListView()->getItems()) {
            if (auto* bar = dynamic_cast<BottomButton*>(item)) {
                found = bar;
            }
        }
        return found;
    }
};

TEST_F(HubSettingsLostAnswerGLTest, ASaveWhoseAnswerWasLostIsReadBackFromTheHubRecord) {
    for (const lostanswer::Case& c : lostanswer::kCases) {
        SCOPED_TRACE(c.name);
        held = QelUtils::getJsonFromString(hubObject("info", "Hall hub", R"({"siren":1,"volume":7})"));
        held["status"] = 1;
        // Both sides start from the same record in each case. A carried-out save of the case
        // before would have left "Attic hub" and the siren off, and the next save would then
        // change nothing.
        ownHub()->setHubInfo(hubObject("hubInfo", "Hall hub", R"({"siren":1,"volume":7})"));
        recordingSession.replyWith([this, c](const RecordingSession::Frame& frame) -> std::optional<std::string> {
            if (frame.cmd == FRAME_CMD_CAMERA_LIST) {
                return fiveCameras();
            }
            if (frame.cmd == FRAME_CMD_HUB_RECORD) {
                return QelUtils::getFastString(held);
            }
            // In the carried-out cases the server takes the values over and still returns no
            // answer. The page cannot tell this from a save that was never made, except by reading
            // the record.
            if (frame.cmd == FRAME_CMD_HUB_UPDATE && c.carriedOut) {
                const MYJson::Value save = QelUtils::getJsonFromString(frame.payload);
                held["info"]["name"] = save["name"];
                held["info"]["parameters"] = save["parameters"];
            }
            return std::nullopt; // the save's answer goes with the connection, or never comes
        });
        HubLayout* screen = openItsSettings();
        ASSERT_NE(screen, nullptr);
        const lostanswer::Page page = waiter();
        ASSERT_FALSE(hasChild("loading")) << "the record came";
        screen->getHubNameItem()->setString("Attic hub");
        tapOn(screen->getSirenItem()->getSwitch());
        ASSERT_FALSE(screen->getSirenItem()->getState());
        // Drops the page's own record request and the service's frames, so the counts below start
        // at the save: one save and one read-back.
        recordingSession.clear();
        BottomButton* saveBar = saveBarOf(screen);
        ASSERT_NE(saveBar, nullptr);
        tapOn(saveBar->getRightButton());
        ASSERT_EQ(recordingSession.count(FRAME_CMD_HUB_UPDATE), 1u);
        EXPECT_TRUE(hasChild("loading"));

        lostanswer::loseTheAnswer(c, recordingSession, page);

        EXPECT_EQ(recordingSession.count(FRAME_CMD_HUB_UPDATE), 1u) << "nothing sent again";
        EXPECT_EQ(recordingSession.count(FRAME_CMD_HUB_RECORD), 1u) << "read back once";
        // The read-back decides. If the server holds "Attic hub" with the siren off, the page
        // behaves as if the answer had come. If it still holds "Hall hub", the page stays with
        // what was typed, and the title and the held record keep the server's values.
        if (c.carriedOut) {
            EXPECT_FALSE(hasChild("PopListView"));
            EXPECT_EQ(screen->getPageType(), HubLayout::kPageMain) << "as a confirmed save";
            EXPECT_EQ(screen->getTopBar()->getTitleText()->getString(), "Attic hub");
            EXPECT_EQ(ownHub()->getHubName(), "Attic hub");
            EXPECT_FALSE(ownHub()->getSirenStatus());
        } else {
            EXPECT_TRUE(boxShows("Oops! Please Try Again.")) << "the server has just answered";
            EXPECT_EQ(screen->getPageType(), HubLayout::kPageSettings);
            EXPECT_EQ(screen->getHubNameItem()->getString(), "Attic hub") << "kept for another save";
            EXPECT_FALSE(screen->getSirenItem()->getState());
            EXPECT_EQ(screen->getTopBar()->getTitleText()->getString(), "Hall hub");
            EXPECT_EQ(ownHub()->getHubName(), "Hall hub");
            EXPECT_TRUE(ownHub()->getSirenStatus());
        }
        hideMessageBox();
        screen->removeFromParent();
        frame();
    }
    recordingSession.replyWith(nullptr); // the server above goes with this case
}

// Hub mode with a hub-settings save whose outcome is still unknown: the
// wait is the settings page's. While the link is to sign in again that page
// refuses its controls; once its read-back has timed out unanswered with the
// connection kept it takes them again. Back on the main page, the settings
// button, the exit question (never refused) and the camera rows take presses
// either way, and hub mode can be left.
TEST_F(HubSettingsLostAnswerGLTest, HubModeTakesPressesOnItsMainPageAndItsExitQuestionWhileASaveIsChecked) {
    struct Case {
        const char* name;
        bool connectionLeaves; // else the save and its read-back are never answered
        bool endsOnARow;       // the last press opens a camera's screen
    };
    const Case cases[] = {
        {"the save's answer gone with the connection", true, false},
        {"the save and its read-back never answered", false, true},
    };
    const std::string cannotConnect = "Cannot connect to server. Please try again Later!";
    // Replacing the running scene lets go of the old one. This hold keeps the fixture's scene
    // alive so that it can be put back at the end of each case.
    const RefPtr<Scene> fixtureScene(scene); // each case ends in another scene
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        held = QelUtils::getJsonFromString(hubObject("info", "Hall hub", R"({"siren":1,"volume":7})"));
        held["status"] = 1;
        ownHub()->setHubInfo(hubObject("hubInfo", "Hall hub", R"({"siren":1,"volume":7})"));
        bool recordAnswered = true; // the page's own record, not the read-back's
        recordingSession.replyWith([&](const RecordingSession::Frame& frame) -> std::optional<std::string> {
            if (frame.cmd == FRAME_CMD_CAMERA_LIST) {
                return fiveCameras();
            }
            if (frame.cmd == FRAME_CMD_HUB_RECORD && recordAnswered) {
                return QelUtils::getFastString(held);
            }
            return std::nullopt;
        });
        HubLayout* screen = openItsSettings();
        ASSERT_NE(screen, nullptr);
        const lostanswer::Page page = waiter();
        // From here on the server is silent about the record too. The page got its own record
        // while opening, so the one left open is the read-back of the save.
        recordAnswered = false;
        const auto saveBar = [screen] { return saveBarOf(screen); };
        ASSERT_NE(saveBar(), nullptr);
        recordingSession.clear(); // the hub service sends a 114 of its own
        tapOn(saveBar()->getRightButton());
        ASSERT_EQ(recordingSession.count(FRAME_CMD_HUB_UPDATE), 1u);
        ASSERT_EQ(recordingSession.count(FRAME_CMD_HUB_RECORD), 0u);

        if (c.connectionLeaves) {
            // A new connection without a sign-in: the link is there, but the page may not read
            // back yet, and this is the state in which it refuses its controls.
            recordingSession.bus().leaveConnection(lostanswer::connectionInUse());
            lostanswer::enterNewConnection(recordingSession);
            page.wait(lostanswer::kPastTheAsk);
        } else {
            // Two time-outs in a row. The first ends the save's ask and sets off the read-back,
            // the second ends the read-back, after which nothing is pending on the page.
            page.wait(lostanswer::kPastTheAsk); // the save's ask gives up: read back at once
            ASSERT_EQ(recordingSession.count(FRAME_CMD_HUB_RECORD), 1u);
            page.wait(lostanswer::kPastTheAsk); // and the read-back's
        }
        ASSERT_FALSE(page.busy());
        ASSERT_FALSE(page.boxShown());
        // The siren starts on, so the switch itself shows the outcome: still on when the tap was
        // refused, off when it was taken.
        tapOn(screen->getSirenItem()->getSwitch());
        frame();
        if (c.connectionLeaves) {
            EXPECT_TRUE(boxShows(cannotConnect)) << "refused until the sign-in reads back";
            EXPECT_TRUE(screen->getSirenItem()->getState());
            hideMessageBox();
            frame();
        } else {
            EXPECT_FALSE(page.boxShown()) << "the settings page is the person's again";
            EXPECT_FALSE(screen->getSirenItem()->getState());
        }

        tapOn(screen->getTopBar()->getLeftButton());
        frame();
        ASSERT_EQ(screen->getPageType(), HubLayout::kPageMain);
        // Opening the settings page again asks for its record. With that unanswered the overlay
        // would stay up and the checks after the short wait would fail for a reason that has
        // nothing to do with the save.
        recordAnswered = true; // the settings page's own record, under its overlay
        tapOn(screen->getTopBar()->getRightButton());
        page.wait(0.25);
        EXPECT_FALSE(page.boxShown());
        EXPECT_FALSE(page.busy());
        EXPECT_EQ(screen->getPageType(), HubLayout::kPageSettings) << "the settings button takes its press";
        tapOn(screen->getTopBar()->getLeftButton());
        frame();
        ASSERT_EQ(screen->getPageType(), HubLayout::kPageMain);

        EventKeyboard escape(EventKeyboard::KeyCode::KEY_ESCAPE, true);
        director->getEventDispatcher()->dispatchEvent(&escape);
        frame();
        // The question hangs on the screen and not on the scene, so it is looked up there.
        // page.boxShown() is used beside it for boxes such as the refusal, which must not appear.
        auto* question = dynamic_cast<PopListView*>(screen->getChildByName("PopListView"));
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(shows(question, "Are you sure to exit hub mode?"));
        pressButton(question, "Cancel");
        EXPECT_EQ(screen->getChildByName("PopListView"), nullptr) << "Cancel closed the question";
        EXPECT_FALSE(page.boxShown());
        EXPECT_EQ(recordingSession.count(FRAME_CMD_HUB_UPDATE), 1u) << "the save went once";
        if (c.endsOnARow) {
            page.wait(0.25);
            ASSERT_FALSE(screen->getItemList().empty());
            tapOn(screen->getItemList()[0]);
            frame();
            EXPECT_NE(onStage<CameraSettingView>(), nullptr) << "a camera row takes its press";
        } else {
            director->getEventDispatcher()->dispatchEvent(&escape);
            frame();
            question = dynamic_cast<PopListView*>(screen->getChildByName("PopListView"));
            ASSERT_NE(question, nullptr);
            pressButton(question, "OK");
            frame();
            EXPECT_EQ(runningMark(), "mode chooser page") << "hub mode left by a press";
            // Confirming the question leaves the mode at 0. The next case opens hub mode again and
            // needs 3.
            AccountData::getInstance()->setCurMode(3);
        }
        director->replaceScene(scene);
        frame();
    }
    // The handler refers to variables of the loop body, which are gone now. It is taken off before
    // TearDown lets further frames run.
    recordingSession.replyWith(nullptr);
}

// Hub mode's save and its read-back both unanswered on a live link: the
// save's overlay has its 120 s, the read-back runs under the checking sign
// alone, and then Save is never refused for long. Pressed on the same page
// it reads the hub record first and sends only what the server does not
// hold; reopened by the back arrow and the gear, the page's own record
// shows what the server holds and settles the wait, and Save sends at
// once. A read at the press left unanswered ends within its time, with
// "Oops! Please Try Again.", and the next Save reads again.
TEST_F(HubSettingsLostAnswerGLTest, ASaveAndItsReadBackUnansweredOnALiveLinkLeaveSaveToReadFirstAndSendOnce) {
    struct Case {
        const char* name;
        bool carriedOut;    // the server made the first save
        bool reopened;      // the back arrow and the gear before the second Save
        bool readAnswered;  // the read at the second Save is answered
        size_t saves;       // 114 sent in all
    };
    // The first save asks for the siren off. Made and pressed again: the read finds it off,
    // nothing is left to send, 1 save. Not made: the read finds it on, so the save goes again, 2.
    // Made and reopened: the page shows it off, the user turns it on, and that is a new save, 2.
    // Read unanswered: the second press ends in a message, the third reads and sends, 2.
    const Case cases[] = {
        {"made, pressed again", true, false, true, 1},
        {"not made, pressed again", false, false, true, 2},
        {"made, reopened", true, true, true, 2},
        {"the read at the press unanswered", false, false, false, 2},
    };
    const std::string cannotConnect = "Cannot connect to server. Please try again Later!";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        held = QelUtils::getJsonFromString(hubObject("info", "Hall hub", R"({"siren":1,"volume":7})"));
        held["status"] = 1;
        ownHub()->setHubInfo(hubObject("hubInfo", "Hall hub", R"({"siren":1,"volume":7})"));
        bool recordAnswered = true;
        bool updateAnswered = false;
        recordingSession.replyWith([&](const RecordingSession::Frame& frame) -> std::optional<std::string> {
            if (frame.cmd == FRAME_CMD_CAMERA_LIST) {
                return fiveCameras();
            }
            if (frame.cmd == FRAME_CMD_HUB_RECORD && recordAnswered) {
                return QelUtils::getFastString(held);
            }
            // Two separate things: whether the server takes the values and whether it says so. The
            // first save may be taken in silence; once updateAnswered is set, a save is both taken
            // and confirmed.
            if (frame.cmd == FRAME_CMD_HUB_UPDATE && (c.carriedOut || updateAnswered)) {
                const MYJson::Value save = QelUtils::getJsonFromString(frame.payload);
                held["info"]["name"] = save["name"];
                held["info"]["parameters"] = save["parameters"];
                if (updateAnswered) {
                    return std::string(R"({"status":1})");
                }
            }
            return std::nullopt;
        });
        HubLayout* screen = openItsSettings();
        ASSERT_NE(screen, nullptr);
        const lostanswer::Page page = waiter();
        const auto checking = [screen] {
            Node* sign = screen->getChildByName("checking");
            return sign != nullptr && sign->isVisible();
        };
        recordAnswered = false;
        tapOn(screen->getSirenItem()->getSwitch());
        ASSERT_FALSE(screen->getSirenItem()->getState());
        recordingSession.clear(); // the hub service sends a 114 of its own
        tapOn(saveBarOf(screen)->getRightButton());
        ASSERT_EQ(recordingSession.count(FRAME_CMD_HUB_UPDATE), 1u);
        // Stops half a second before the overlay's time is up, and the next wait adds that half
        // second back: together the two last kPastTheAsk, just beyond the save's time-out.
        page.wait(lostanswer::kOverlaySeconds - 0.5);
        EXPECT_TRUE(page.busy()) << "the save's own overlay";
        page.wait(lostanswer::kPastTheAsk - lostanswer::kOverlaySeconds + 0.5);
        ASSERT_EQ(recordingSession.count(FRAME_CMD_HUB_RECORD), 1u) << "read back at the save's time-out";
        EXPECT_FALSE(page.busy()) << "no second overlay";
        EXPECT_TRUE(checking());
        if (&c == &cases[0]) {
            screenshot("hub-settings-read-back-under-the-sign.png");
        }
        // Looks at the page in the middle of the read-back. The second wait is shorter by the same
        // 60 s, so the two again add up to kPastTheAsk and end the read-back.
        page.wait(60);
        EXPECT_FALSE(page.busy());
        EXPECT_FALSE(page.boxShown());
        page.wait(lostanswer::kPastTheAsk - 60);
        ASSERT_FALSE(page.busy());
        ASSERT_FALSE(page.boxShown());
        EXPECT_FALSE(checking()) << "the page is the person's again";

        // Starts at 1 for the read-back just seen and is raised with each further read that is
        // expected: to 2 by reopening or by the second Save, and to 3 when a third press is
        // needed.
        size_t reads = 1;
        if (c.reopened) {
            tapOn(screen->getTopBar()->getLeftButton());
            frame();
            ASSERT_EQ(screen->getPageType(), HubLayout::kPageMain);
            recordAnswered = true;
            tapOn(screen->getTopBar()->getRightButton());
            page.wait(0.25);
            ++reads;
            ASSERT_EQ(screen->getPageType(), HubLayout::kPageSettings);
            EXPECT_FALSE(screen->getSirenItem()->getState()) << "as the server holds it";
            // The page has just shown the siren off, as the server holds it. The user wants it on
            // again, which gives the Save below a real change to send.
            tapOn(screen->getSirenItem()->getSwitch()); // and back on
        } else {
            recordAnswered = c.readAnswered;
        }
        updateAnswered = true;
        tapOn(saveBarOf(screen)->getRightButton());
        EXPECT_FALSE(boxShows(cannotConnect)) << "not refused";
        if (!c.reopened) {
            ++reads;
            EXPECT_EQ(recordingSession.count(FRAME_CMD_HUB_RECORD), reads) << "read back at the press";
            // The count is taken before any time passes, so the answer to the read cannot have
            // arrived. A second save at this point would have gone out unchecked.
            EXPECT_EQ(recordingSession.count(FRAME_CMD_HUB_UPDATE), 1u) << "not sent before the read";
            if (!c.readAnswered) {
                screenshot("hub-settings-save-reads-first.png");
                // A tap while the read is pending. That it changes nothing shows at the end, where
                // the server must hold the siren off, as the first save asked.
                tapOn(screen->getSirenItem()->getSwitch());
                EXPECT_FALSE(page.boxShown()) << "refused under the sign, without Cannot connect";
                page.wait(lostanswer::kOverlaySeconds - 1);
                EXPECT_FALSE(page.boxShown());
                EXPECT_EQ(recordingSession.count(FRAME_CMD_HUB_UPDATE), 1u);
                // One second short of the limit and then one and a half on, so the message must
                // appear within half a second after the read's time is up.
                page.wait(1.5);
                EXPECT_TRUE(boxShows("Oops! Please Try Again.")) << "refused no longer than one read-back's time";
                hideMessageBox();
                frame();
                recordAnswered = true;
                tapOn(saveBarOf(screen)->getRightButton());
                EXPECT_EQ(recordingSession.count(FRAME_CMD_HUB_RECORD), ++reads) << "the next Save reads again";
            }
        }
        // Two rounds, since the work may take two steps: first the read's answer, which lets the
        // save go, then the save's own answer, which closes the page.
        page.wait(0.25);
        page.wait(0.25);
        EXPECT_EQ(recordingSession.count(FRAME_CMD_HUB_RECORD), reads);
        EXPECT_EQ(recordingSession.count(FRAME_CMD_HUB_UPDATE), c.saves);
        if (c.saves == 2) {
            const std::vector<RecordingSession::Frame> frames = recordingSession.frames();
            // Both searches start from the end, so a smaller distance means a later frame. The
            // frames are copied once before, because iterators from two copies could not be
            // compared.
            const auto lastRead = std::find_if(frames.rbegin(), frames.rend(), [](const RecordingSession::Frame& f) {
                return f.cmd == FRAME_CMD_HUB_RECORD;
            });
            const auto lastSave = std::find_if(frames.rbegin(), frames.rend(), [](const RecordingSession::Frame& f) {
                return f.cmd == FRAME_CMD_HUB_UPDATE;
            });
            EXPECT_LT(lastSave - frames.rbegin(), lastRead - frames.rbegin()) << "sent after a read";
        }
        EXPECT_FALSE(page.boxShown());
        EXPECT_FALSE(page.busy());
        EXPECT_EQ(screen->getPageType(), HubLayout::kPageMain) << "saved";
        const bool sirenWanted = c.reopened;
        EXPECT_EQ(QelUtils::getJsonFromString(held["info"]["parameters"].asString())["siren"].asInt(),
                  sirenWanted ? 1 : 0);
        EXPECT_EQ(ownHub()->getSirenStatus(), sirenWanted);
        screen->removeFromParent();
        frame();
    }
    recordingSession.replyWith(nullptr);
}

// The camera list, and the settings page's record, gone with the
// connection: once signed in again each is asked again while its page is
// shown and the screen shows what the server holds, asked once; a record
// lost as the settings page closes is not asked again on the main page.
TEST_F(HubLayoutGLTest, ALoadGoneWithTheConnectionIsAskedAgainOnceSignedIn) {
    // The drain and the frame after the change let the screen notice that its request is lost, so
    // the tests can check its reaction before any sign-in.
    const auto dropConnection = [this] {
        recordingSession.bus().leaveConnection(lostanswer::connectionInUse());
        lostanswer::enterNewConnection(recordingSession);
        recordingSession.drain();
        frame();
    };
    // The sign-in, then the answers to what it brought about.
    const auto signIn = [this] {
        recordingSession.push(FRAME_CMD_USER_RELOGIN, "{\"status\":1}", FRAME_CMD_RES);
        // The first drain brings the sign-in, upon which the screen asks again. The answer to that
        // waits in the session until the second drain.
        for (int drains = 0; drains < 2; ++drains) {
            recordingSession.drain();
            frame();
        }
    };
    const auto server = [](const RecordingSession::Frame& frame) -> std::optional<std::string> {
        if (frame.cmd == FRAME_CMD_CAMERA_LIST) {
            return fiveCameras();
        }
        if (frame.cmd == FRAME_CMD_HUB_RECORD) {
            return hubObject("info", "Hall hub (server)", R"({"siren":0,"volume":7})");
        }
        return std::nullopt;
    };
    const auto count = [this](uint8_t cmd) { return recordingSession.count(cmd); };

    // The request must belong to a known connection, or dropConnection() would have nothing to
    // take it away with.
    lostanswer::enterNewConnection(recordingSession);
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(count(FRAME_CMD_CAMERA_LIST), 1u);
    dropConnection();
    EXPECT_TRUE(boxShows("Cannot connect to server. Please try again Later!"));
    hideMessageBox();
    EXPECT_TRUE(screen->getItemList().empty());
    recordingSession.replyWith(server);
    signIn();
    EXPECT_EQ(count(FRAME_CMD_CAMERA_LIST), 2u) << "asked again";
    EXPECT_FALSE(screen->getItemList().empty());
    // A second sign-in with nothing lost in between. The lost request has been made good, so it
    // must not be asked a third time.
    signIn();
    EXPECT_EQ(count(FRAME_CMD_CAMERA_LIST), 2u) << "once";

    // The server falls silent again so that the record request stays open until the connection is
    // dropped.
    recordingSession.replyWith(nullptr);
    tapOn(screen->getTopBar()->getRightButton());
    ASSERT_EQ(screen->getPageType(), HubLayout::kPageSettings);
    ASSERT_EQ(count(FRAME_CMD_HUB_RECORD), 1u);
    dropConnection();
    EXPECT_FALSE(hasChild("loading"));
    EXPECT_FALSE(hasChild("PopListView")) << "a record that cannot come says nothing";
    recordingSession.replyWith(server);
    signIn();
    EXPECT_EQ(count(FRAME_CMD_HUB_RECORD), 2u) << "asked again";
    EXPECT_EQ(screen->getHubNameItem()->getString(), "Hall hub (server)");
    EXPECT_FALSE(screen->getSirenItem()->getState());
    EXPECT_FALSE(hasChild("loading"));
    signIn();
    EXPECT_EQ(count(FRAME_CMD_HUB_RECORD), 2u) << "once";

    recordingSession.replyWith(nullptr);
    // The page is open already; loading it again asks for the record once more, the third request.
    // It is lost while the page is shown, and the user goes back before the sign-in, so there is
    // no page left that needs it.
    screen->loadHubSettingLayout();
    ASSERT_EQ(count(FRAME_CMD_HUB_RECORD), 3u);
    dropConnection();
    screen->backCallback(nullptr);
    ASSERT_EQ(screen->getPageType(), HubLayout::kPageMain);
    recordingSession.replyWith(server);
    signIn();
    EXPECT_EQ(count(FRAME_CMD_HUB_RECORD), 3u) << "not for the main page";
    EXPECT_FALSE(hasChild("loading"));
    recordingSession.replyWith(nullptr); // the server above goes with this test
}

// The hub renamed elsewhere (and its volume changed) while this computer
// was away: the record a sign-in brings (the account store takes its
// "modeInfo"), or the settings a viewer sends through the hub service,
// reach the screen however it stands. The main page's title shows the new
// name at once; on the settings page the rows the user has not changed
// show the record, and Save sends the user's own change over it, never
// the name the page was opened with.
TEST_F(HubLayoutGLTest, ARecordChangedByAnotherRoadReachesTheTitleAndTheSettingsRows) {
    // Goes through the account store, not through the screen. The hub's record lies in "modeInfo"
    // under its "hubInfo" key, as in a real sign-in reply.
    const auto signIn = [](const std::string& name, const std::string& parameters) {
        MYJson::Value reply(MYJson::objectValue);
        reply["status"] = 1;
        reply["mode"] = 3;
        reply["modeInfo"] = QelUtils::getJsonFromString(hubObject("hubInfo", name, parameters));
        AccountData::getInstance()->saveLoginInfo(QelUtils::getFastString(reply));
    };
    // The service's road: the settings carry the parameters as a string and are applied to the
    // held record directly. No frame reaches the screen, which has to notice the change in the
    // record itself.
    const auto viewerSettings = [](const std::string& name, const std::string& parameters) {
        MYJson::Value settings(MYJson::objectValue);
        settings["hubId"] = kOwnHubId;
        settings["name"] = name;
        settings["parameters"] = parameters;
        hub::applyOwnHubSettings(QelUtils::getFastString(settings));
    };
    struct Road {
        const char* name;
        std::function<void(const std::string&, const std::string&)> change;
    };
    const std::vector<Road> roads = {{"a sign-in", signIn}, {"a viewer's settings", viewerSettings}};
    struct Case {
        const char* name;
        bool typeName;     // the user types "Attic hub"
        bool switchSiren;  // the user switches the siren off
        bool namePageOpen; // the Hub Name page is open at the change, then left by Return untouched
        const char* sentName;
        int sentSiren;
    };
    // The change brings "Stair hub", siren 1 and volume 9. A siren switched off is sent as 0
    // together with the new name; a typed "Attic hub" is sent with the record's siren 1; an
    // untouched page sends the record as it is.
    const std::vector<Case> cases = {
        {"only the siren switched", false, true, false, "Stair hub", 0},
        {"the name typed", true, false, false, "Attic hub", 1},
        {"nothing changed", false, false, false, "Stair hub", 1},
        {"the name page open and left untouched", false, false, true, "Stair hub", 1},
    };
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    for (const Road& road : roads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road.name) + ", " + c.name);
            // One screen runs through all eight combinations, and the last save may have left
            // another name behind. The record is set back first, by the same road.
            road.change("Hall hub", R"({"siren":1,"volume":7})");
            frame();
            ASSERT_EQ(screen->getPageType(), HubLayout::kPageMain);
            EXPECT_EQ(screen->getTopBar()->getTitleText()->getString(), "Hall hub");
            // On the main page: the title follows at once.
            road.change("Stair hub", R"({"siren":1,"volume":9})");
            frame();
            EXPECT_EQ(screen->getTopBar()->getTitleText()->getString(), "Stair hub");
            road.change("Hall hub", R"({"siren":1,"volume":7})");
            frame();

            tapOn(screen->getTopBar()->getRightButton());
            ASSERT_EQ(screen->getPageType(), HubLayout::kPageSettings);
            // Answers the page's own record request with the same values, so the overlay goes and
            // the rows start out unchanged by the user.
            deliver(screen, FRAME_CMD_HUB_RECORD, FRAME_CMD_RES, hubObject("info", "Hall hub", R"({"siren":1,"volume":7})"));
            frame();
            ASSERT_FALSE(hasChild("loading"));
            ASSERT_EQ(screen->getHubNameItem()->getString(), "Hall hub");
            if (c.typeName) {
                screen->getHubNameItem()->setString("Attic hub");
            }
            if (c.switchSiren) {
                tapOn(screen->getSirenItem()->getSwitch());
                ASSERT_FALSE(screen->getSirenItem()->getState());
            }

            if (c.namePageOpen) {
                tapOn(screen->getHubNameItem());
                step(0.1); // the page's field takes the keyboard
                ASSERT_NE(screen->getHubNameItem()->getOpenPage(), nullptr);
            }
            road.change("Stair hub", R"({"siren":1,"volume":9})");
            frame();
            if (c.namePageOpen) {
                // The field on the open page had not been edited, so it follows the record too.
                // Closing it with Return must then not count as typing, or Save would treat the
                // name as the user's own.
                EXPECT_EQ(std::string(screen->getHubNameItem()->getOpenPage()->getEditBox()->getText()), "Stair hub");
                IMEDispatcher::sharedDispatcher()->dispatchEditingKey(EventKeyboard::KeyCode::KEY_ENTER, 0);
                step(0.5);
                EXPECT_EQ(screen->getHubNameItem()->getOpenPage(), nullptr);
            }
            EXPECT_EQ(screen->getTopBar()->getTitleText()->getString(), "Stair hub");
            EXPECT_EQ(screen->getHubNameItem()->getString(), c.typeName ? "Attic hub" : "Stair hub");
            EXPECT_EQ(screen->getSirenItem()->getState(), !c.switchSiren);
            if (&road == &roads[0] && &c == &cases[0]) {
                screenshot("hub-settings-renamed-elsewhere.png");
            }

            // The same screen has saved in earlier rounds, so their frames are dropped to leave
            // exactly one save to look at.
            recordingSession.clear();
            screen->saveButtonCallback(nullptr);
            const std::vector<RecordingSession::Frame> saves = sentWith(queued(), FRAME_CMD_HUB_UPDATE);
            ASSERT_EQ(saves.size(), 1u);
            const MYJson::Value save = QelUtils::getJsonFromString(saves[0].payload);
            EXPECT_EQ(save["name"].asString(), c.sentName);
            const MYJson::Value parameters = QelUtils::getJsonFromString(save["parameters"].asString());
            EXPECT_EQ(parameters["siren"].asInt(), c.sentSiren);
            // A 7 here would mean that the save was built from the record the page was opened
            // with, and would undo the other device's change.
            EXPECT_EQ(parameters["volume"].asInt(), 9) << "the record's other parameters as held now";
            // The confirmation brings the main page back, which the next round expects to start
            // from.
            deliver(screen, FRAME_CMD_HUB_UPDATE, FRAME_CMD_RES, R"({"status":1})");
            frame();
            EXPECT_EQ(screen->getPageType(), HubLayout::kPageMain);
            EXPECT_EQ(screen->getTopBar()->getTitleText()->getString(), c.sentName);
        }
    }
}

// The main page keeps its rows; its title is the hub's name as held.
TEST_F(HubLayoutGLTest, ARecordOnTheMainPageUpdatesTheHolderAndTheTitle) {
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    // Sent as a push and not as the answer to a request, since the main page asks for no record.
    // It still updates the holder and the title.
    deliver(screen, FRAME_CMD_HUB_RECORD, FRAME_CMD_REQ, hubObject("info", "Renamed elsewhere", R"({"siren":0})"));
    EXPECT_EQ(ownHub()->getHubName(), "Renamed elsewhere");
    EXPECT_EQ(screen->getTopBar()->getTitleText()->getString(), "Renamed elsewhere");
    EXPECT_EQ(screen->getPageType(), HubLayout::kPageMain);
}

TEST_F(HubLayoutGLTest, TheEscapeKeyWithoutBackViewAsksToLeaveHubModeForTheChooser) {
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    EventKeyboard escape(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    director->getEventDispatcher()->dispatchEvent(&escape);
    frame();
    EXPECT_EQ(director->getRunningScene(), scene) << "no camera-mode page";
    // Found on the screen itself, so it goes with the screen. Asking sends nothing yet; the mode
    // is left when OK is pressed.
    auto* box = dynamic_cast<PopListView*>(screen->getChildByName("PopListView"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(shows(box, "Are you sure to exit hub mode?"));
    EXPECT_TRUE(sent().empty()) << "no camera edit, nothing at all yet";
    pressButton(box, "OK");
    frame();
    EXPECT_EQ(runningMark(), "mode chooser page");
    EXPECT_EQ(AccountData::getInstance()->getCurMode(), 0);
}

TEST_F(HubLayoutGLTest, EscapeOverTheExitQuestionClosesItAsCancelDoes) {
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    const auto questions = [screen] {
        // Counts the boxes instead of looking one up by name, which would find the first and hide
        // a second lying on top.
        return std::count_if(screen->getChildren().begin(), screen->getChildren().end(),
                             [](Node* child) { return dynamic_cast<PopListView*>(child) != nullptr; });
    };
    EventKeyboard escape(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    // The second round shows that closing the question by Escape leaves nothing behind that would
    // keep it from being asked again.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        director->getEventDispatcher()->dispatchEvent(&escape);
        frame();
        ASSERT_EQ(questions(), 1) << "Escape asks";
        EXPECT_TRUE(shows(screen->getChildByName("PopListView"), "Are you sure to exit hub mode?"));
        director->getEventDispatcher()->dispatchEvent(&escape);
        frame();
        EXPECT_EQ(questions(), 0) << "Escape over the question closes it, puts no second one on top";
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(AccountData::getInstance()->getCurMode(), 3);
        EXPECT_NE(HubContral::getRunningInstance(), nullptr);
        EXPECT_EQ(director->getRunningScene(), scene);
    }
}

TEST_F(HubLayoutGLTest, BackReturnsToTheBackViewItself) {
    ui::Layout* previous = ui::Layout::create();
    previous->setName("camera-mode page");
    scene->addChild(previous);
    HubLayout* screen = HubLayout::create(WINSIZE);
    ASSERT_NE(screen, nullptr);
    // Set before the screen goes on the stage, so the back button is there from the first frame.
    // The null that follows must not erase it, or the way back would be lost.
    screen->setBackView(previous);
    screen->setBackView(nullptr); // ignored
    EXPECT_EQ(screen->getBackView(), previous);
    Scene* hubScene = Scene::create();
    hubScene->addChild(screen);
    director->replaceScene(hubScene);
    frame();
    EXPECT_TRUE(screen->getTopBar()->getLeftButton()->isVisible());

    // In camera mode the back button stays after a visit to the settings page.
    AccountData::getInstance()->setCurMode(2);
    screen->loadHubSettingLayout();
    deliver(screen, FRAME_CMD_HUB_RECORD, FRAME_CMD_RES, hubObject("info", "Hall hub", R"({"siren":1})"));
    screen->backCallback(nullptr);
    EXPECT_EQ(screen->getPageType(), HubLayout::kPageMain);
    EXPECT_TRUE(screen->getTopBar()->getLeftButton()->isVisible());
    frame();

    tapOn(screen->getTopBar()->getLeftButton());
    frame();
    Scene* running = director->getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_NE(running, hubScene);
    EXPECT_EQ(running->getChildByName("camera-mode page"), previous) << "the very same object";
}

TEST_F(HubLayoutGLTest, RowTapsOpenTheCameraScreensWithThisScreenAsTheirWayBack) {
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    deliver(screen, FRAME_CMD_CAMERA_LIST, FRAME_CMD_RES, fiveCameras());
    frame(); // the list lays its rows out
    // Opening a camera takes the screen off its scene, as the null parent below shows. The test's
    // hold keeps its pointer valid whatever the camera page does with it.
    screen->retain(); // the test's hold across the scene changes

    tapOn(screen->getItemList()[0]); // type 1: the settings screen
    frame();
    auto* settings = onStage<CameraSettingView>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getCameraInfo().id, kOwnCamera);
    EXPECT_EQ(screen->getParent(), nullptr);

    // Clears the request of the first entry, so the one counted after the return was caused by
    // entering again.
    recordingSession.clear();
    settings->backCallback(nullptr);
    frame();
    EXPECT_EQ(screen->getParent(), director->getRunningScene()) << "the same screen, not rebuilt";
    EXPECT_EQ(sentWith(queued(), FRAME_CMD_CAMERA_LIST).size(), 1u) << "every entry asks again";
    // The rows are still there although the new request has not been answered: the old ones stay
    // until a new list comes.
    ASSERT_EQ(screen->getItemList().size(), 5u);

    tapOn(screen->getItemList()[2]); // type 2: the information editor
    frame();
    EXPECT_NE(onStage<UpdateCameraInfo>(), nullptr);
    EXPECT_EQ(screen->getParent(), nullptr);
    screen->release();
}

TEST_F(HubLayoutGLTest, ASecurityAlarmIsRaisedOnceOnTheMainPage) {
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    AlarmFlag* flag = AlarmFlag::latest;
    ASSERT_NE(flag, nullptr) << "the account store made the security state";
    // On the next frame the screen takes the flag over: it lowers it, marks the alarm in the
    // account store and has the shell show it, once.
    flag->alarm = true;
    frame();
    EXPECT_EQ(alarmsShown, 1);
    EXPECT_TRUE(AccountData::getInstance()->getIsAlarm());
    EXPECT_FALSE(flag->alarm);
    // Raised again while the account's own alarm mark still stands from the first time, so the
    // shell is not called a second time.
    flag->alarm = true;
    frame();
    EXPECT_EQ(alarmsShown, 1) << "not again while the overlay is up";
}

// ----- Network error, switch app and logout ---------------------------------

struct ErrorCase {
    // Becomes the ending of the test's name, so it may hold letters and digits but no spaces.
    const char* name;
    const char* payload;
    bool box;
    std::string opened;      // the scene the shell opened ("" none)
    // Compared with the session's reconnects. It also tells whether the log line is expected: the
    // screen writes it for the codes that make it reconnect and for no other case here.
    int disconnects;
};

class HubLayoutNetworkErrorGLTest : public HubLayoutGLTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(HubLayoutNetworkErrorGLTest, ActsOnTheCode) {
    const ErrorCase& given = GetParam();
    HubLayout* screen = openSignedIn();
    ASSERT_NE(screen, nullptr);
    // Begins after the screen is open and before the frame arrives, so the lines searched below
    // come from handling the code.
    LogCapture log;
    deliver(screen, FRAME_CMD_NET_ERROR, FRAME_CMD_REQ, given.payload);
    frame();
    EXPECT_EQ(hasChild("PopListView"), given.box);
    if (given.box) {
        EXPECT_TRUE(boxShows("Login error, please login again!"));
        // The box alone changes nothing. Pressing OK clears the mode, both the running one and the
        // saved one, and then opens the sign-in.
        EXPECT_EQ(AccountData::getInstance()->getCurMode(), 3) << "nothing before the box is closed";
        pressButton(director->getRunningScene()->getChildByName("PopListView"), "OK");
        frame();
        EXPECT_EQ(AccountData::getInstance()->getCurMode(), 0);
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Mode", -1), 0);
    }
    // A case without a scene must still be on the fixture's own one. Otherwise the mark must
    // match, and the mark found is printed on failure.
    EXPECT_EQ(given.opened.empty() ? director->getRunningScene() == scene : runningMark() == given.opened, true)
        << runningMark();
    EXPECT_EQ(recordingSession.reconnects(), given.disconnects);
    const int code = QelUtils::getJsonFromString(given.payload)["code"].asInt();
    const std::vector<std::string> lines = log.lines();
    const bool logged = std::any_of(lines.begin(), lines.end(), [code](const std::string& line) {
        return line.find("HubLayout: FRAME_CMD_NET_ERROR " + std::to_string(code)) != std::string::npos;
    });
    EXPECT_EQ(logged, given.disconnects > 0);
}

// Four kinds of outcome: 4, 5 and 7 tell the user first and then go to the sign-in; 3 signs in
// again without a box; 1 and 2 reconnect and stay; 8, a missing code and an unreadable payload do
// nothing.
INSTANTIATE_TEST_SUITE_P(Codes, HubLayoutNetworkErrorGLTest,
                         ::testing::Values(ErrorCase{"Code5", R"({"code":5})", true, "sign-in", 0},
                                           ErrorCase{"Code4", R"({"code":4})", true, "sign-in", 0},
                                           ErrorCase{"Code7", R"({"code":7})", true, "sign-in", 0},
                                           ErrorCase{"Code3", R"({"code":3})", false, "re-login", 0},
                                           ErrorCase{"Code2", R"({"code":2})", false, "", 1},
                                           ErrorCase{"Code1", R"({"code":1})", false, "", 1},
                                           ErrorCase{"Code8", R"({"code":8})", false, "", 0},
                                           ErrorCase{"NoCode", R"({})", false, "", 0},
                                           ErrorCase{"Unreadable", "not json", false, "", 0}),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST_F(HubLayoutGLTest, EscapeOverTheSignOutBoxCountsAsReadAsOnEveryScreen) {
    HubLayout* screen = openSignedIn();
    ASSERT_NE(screen, nullptr);
    deliver(screen, FRAME_CMD_NET_ERROR, FRAME_CMD_REQ, R"({"code":4})");
    frame();
    ASSERT_TRUE(boxShows("Login error, please login again!"));
    EventKeyboard escape(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    director->getEventDispatcher()->dispatchEvent(&escape);
    // Closing the box and changing the scene take place over several frames, so a few are let pass
    // before looking at the result.
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    EXPECT_EQ(runningMark(), "sign-in");
    EXPECT_EQ(AccountData::getInstance()->getCurMode(), 0);
    // Read once, as on the home page: the sign-in page does not tell it again.
    EXPECT_EQ(director->getRunningScene()->getChildByName("PopListView"), nullptr)
        << textsIn(director->getRunningScene()->getChildByName("PopListView"));
}

// The server's sign-out while the exit question is open: its box takes the
// question's place, as in camera mode, and its OK signs out.
TEST_F(HubLayoutGLTest, TheSignOutBoxTakesThePlaceOfTheOpenExitQuestion) {
    HubLayout* screen = openSignedIn();
    ASSERT_NE(screen, nullptr);
    EventKeyboard escape(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    director->getEventDispatcher()->dispatchEvent(&escape);
    frame();
    ASSERT_TRUE(shows(screen->getChildByName("PopListView"), "Are you sure to exit hub mode?"));
    deliver(screen, FRAME_CMD_NET_ERROR, FRAME_CMD_REQ, R"({"code":4})");
    frame();
    // The two boxes hang in different places: the question on the screen, the sign-out box on the
    // scene. Both checks are needed to see that one went and the other came.
    EXPECT_EQ(screen->getChildByName("PopListView"), nullptr) << "the question went";
    ASSERT_TRUE(boxShows("Login error, please login again!"));
    screenshot("hub-sign-out-over-the-exit-question.png");
    pressButton(director->getRunningScene()->getChildByName("PopListView"), "OK");
    frame();
    EXPECT_EQ(runningMark(), "sign-in");
    EXPECT_TRUE(sent().empty()) << "no mode switch: the question went unanswered";
}

TEST_F(HubLayoutGLTest, SwitchAppCancelledSendsNothing) {
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    screen->switchAppCallback(nullptr);
    frame();
    auto* box = dynamic_cast<PopListView*>(screen->getChildByName("PopListView"));
    ASSERT_NE(box, nullptr) << "the box is on the screen";
    EXPECT_TRUE(shows(box, "Are you sure to exit hub mode?"));
    pressButton(box, "Cancel");
    frame();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(AccountData::getInstance()->getCurMode(), 3);
    EXPECT_NE(HubContral::getRunningInstance(), nullptr);
    EXPECT_EQ(director->getRunningScene(), scene);
}

TEST_F(HubLayoutGLTest, SwitchAppConfirmedLeavesHubModeForTheChooser) {
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    screen->switchAppCallback(nullptr);
    frame();
    auto* box = dynamic_cast<PopListView*>(screen->getChildByName("PopListView"));
    ASSERT_NE(box, nullptr);
    pressButton(box, "OK");
    frame();
    // One direct send and no more: the switch to mode 0. The service is gone afterwards, because
    // leaving hub mode ends it, unlike the logout below.
    const std::vector<RecordingSession::Frame> switches = sent();
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0].cmd, FRAME_CMD_USER_SET_MODE);
    EXPECT_EQ(QelUtils::getJsonFromString(switches[0].payload)["mode"].asInt(), 0);
    EXPECT_EQ(switches[0].crypto, kCryptoAES);
    EXPECT_EQ(switches[0].destination, 0xFFFFFFFFu);
    EXPECT_EQ(AccountData::getInstance()->getCurMode(), 0);
    EXPECT_EQ(HubContral::getRunningInstance(), nullptr);
    EXPECT_EQ(runningMark(), "mode chooser page");
}

TEST_F(HubLayoutGLTest, LogoutSignsOutAndOpensTheChooserScene) {
    UserDefault::getInstance()->setIntegerForKey("Mode", 3);
    HubLayout* screen = open();
    ASSERT_NE(screen, nullptr);
    // Asks no question and acts at once. The logout goes out unencrypted, unlike the mode switch,
    // and the session is moved to the registration server.
    screen->logoutCallback(nullptr);
    frame();
    const std::vector<RecordingSession::Frame> logouts = sent();
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_EQ(logouts[0].cmd, FRAME_CMD_USER_LOGOUT);
    EXPECT_EQ(logouts[0].payload, "{}");
    EXPECT_EQ(logouts[0].crypto, kCryptoNone);
    EXPECT_EQ(recordingSession.registerServerChanges(), 1);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Mode", -1), 0);
    EXPECT_EQ(runningMark(), "mode chooser scene");
    EXPECT_NE(HubContral::getRunningInstance(), nullptr) << "logout leaves the service to its owner";
}

TEST_F(HubLayoutGLTest, TheRegistrationOpensTheScreenForTheShellAndCameraMode) {
    ASSERT_TRUE(shell::registry().hubModePage);
    Node* page = shell::registry().hubModePage(WINSIZE);
    EXPECT_NE(dynamic_cast<HubLayout*>(page), nullptr);
    ASSERT_TRUE(cameramode::hooks().hubPage);
    ui::Layout* back = ui::Layout::create();
    // Camera mode passes the width, the height and its own page. That page must become the back
    // view, or the screen would have no way back to it.
    auto* fromCamera = dynamic_cast<HubLayout*>(cameramode::hooks().hubPage(WINSIZE.width, WINSIZE.height, back));
    ASSERT_NE(fromCamera, nullptr);
    EXPECT_EQ(fromCamera->getBackView(), back);
}

TEST_F(HubLayoutGLTest, AHubModeSignInOpensTheScreenInASceneOfItsOwn) {
    // Mode 3 opens the hub screen in a new scene and without a back view, so Escape there asks
    // about leaving hub mode. Being entered, the screen has asked for its list once.
    signin::SignInServicesLive::getInstance()->openModeHome(3);
    frame();
    HubLayout* screen = onStage<HubLayout>();
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(director->getRunningScene(), scene);
    EXPECT_EQ(screen->getBackView(), nullptr);
    EXPECT_EQ(sentWith(queued(), FRAME_CMD_CAMERA_LIST).size(), 1u);
}

} // namespace
} // namespace tess::test
