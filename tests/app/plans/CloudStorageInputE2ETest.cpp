// The cloud storage screen as a person reaches it in the program:
// ./tessaview signs in as a viewer against the fake back end; the camera's
// settings page's plan row offers more storage, which opens the screen;
// a storage space's editor attaches the camera, picked by clicking, and
// the refreshed list shows it; then it is detached again. Screenshots go
// to test-artifacts/.
#include "tests/app/camerasettings/SettingsProgramSteps.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <string>

namespace cloud_storage_e2e_test {

using settingstest::clickUntil;
using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
constexpr const char* kFrontDoorView = marks::kFrontDoorOpened;
const std::string kSettingsPage = marks::pageLoaded("CameraSettingView");
const std::string kSettingsList = marks::settingsListOf(501);
const std::string kStoragePage = marks::pageLoaded("CloudStorage");
constexpr const char* kListShown = "CloudStorage: the list shows 1 storage spaces and 0 encrypted devices";
constexpr const char* kEditor = "CloudStorage: the editor of storage space 8 shows";
constexpr const char* kAllKindsShown = "CloudStorage: the list shows 2 storage spaces and 1 encrypted devices";
constexpr const char* kGroupEditor = "CloudStorage: the editor of purchase-group space 9 shows";
constexpr const char* kEncrypted = "CloudStorage: the encrypted storage of TV1-0502 shows";
} // namespace logged

namespace design {
using marks::kTop;
const Vec2 kSettingsButton = marks::kCameraSettingsButton;
const Vec2 kFrontDoorTile = marks::kFirstTile;
const Vec2 kPlanRow(320, 170);
// The plan row's third choice, "More cloud storage".
const Vec2 kMoreStorage(320, 357);
// The same with two plans, four choices.
const Vec2 kMoreStorageOfFour(320, 322);
// The storage list's first row; in the editor, the camera row in its place.
const Vec2 kFirstRow(320, 729);
const Vec2 kSecondRow(320, 639);
const Vec2 kThirdRow(320, 549);
const Vec2 kBack(50, kTop - 35);
const Vec2 kSaveButton(508, 73);
// The camera row's pick list: "None", then "Front door"; once the camera
// is attached, "None" alone (the space's own camera is not offered).
const Vec2 kPickFrontDoor(320, 391);
const Vec2 kPickOnlyNone(320, 427);
// The editor's "Unsubscribe", and the "OK" of its question.
const Vec2 kUnsubscribe(545, kTop - 35);
const Vec2 kQuestionOk(188, 300);
} // namespace design

constexpr const char* kAccount = R"({"authCode":"",
  "cameras":[
    {"id":501,"name":"Front door","type":1,"addr_id":2001,"hub_id":0,
     "parameters":"{\"serial_number\":\"TV1-0501\",\"firmware\":\"002.002.030\",\"is_live\":1,\"ntsc_pal\":2,\"cameraVideoSizes\":[\"1280:720\"],\"video_size\":\"1280:720\"}"}],
  "storageSpaces":[{"id":8,"camera_id":0,"plan":"norvale_7d","type":"General","active":1,
                    "billing_expired":"2030-01-05T00:00:00","subscription_id":"sub-8"}],
  "plans":[{"plan_id":"norvale_7d","plan_name":"7 Days Video History","plan_period":168,
            "billing_circle":"Monthly","price":4.99,"amount":4.99,"currency":"USD"}]})";

class CloudStorageE2ETest : public tess::test::TempHomeTest {
protected:
    // The account script the back end serves.
    virtual std::string script() {
        const std::string path = home.file("account.json");
        EXPECT_TRUE(tess::test::writeFile(path, kAccount));
        return path;
    }
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb";
        ASSERT_TRUE(session.startBackend({"--account", script()})) << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signIn(logged::kHomeGrid));
    }
    tess::test::ProgramRunner& program() { return session.program(); }
    tess::test::ProgramRunner& backend() { return session.backend(); }

    // Opens the first space's editor, picks the item at `pick` from the
    // camera row and saves; the server's acceptance brings the list back.
    void saveCamera(Vec2 pick, const std::string& payload, const std::string& name) {
        clickUntil(session, design::kFirstRow, program(), logged::kEditor);
        const std::string editor = session.screenshot("storage-" + name + "-1-editor");
        session.click(design::kFirstRow);
        ASSERT_TRUE(session.showsOtherThan(editor, "storage-" + name + "-2-pick")) << "the pick list opens";
        session.click(pick);
        session.screenshot("storage-" + name + "-3-picked");
        const size_t saved = program().mark();
        const size_t sent = backend().mark();
        session.click(design::kSaveButton);
        ASSERT_TRUE(backend().waitFor("received 133 request", sent)) << backend().output();
        EXPECT_TRUE(backend().waitFor(payload, sent)) << backend().output();
        EXPECT_TRUE(backend().waitFor("received 131 request", sent)) << backend().output();
        ASSERT_TRUE(program().waitFor(logged::kListShown, saved)) << program().output();
        lastList = session.screenshot("storage-" + name + "-4-list");
    }

    // From the home page to the storage list, through Front door's settings.
    void openStorage(Vec2 moreStorage, const std::string& listLine) {
        clickUntil(session, design::kFrontDoorTile, program(), logged::kFrontDoorView);
        clickUntil(session, design::kSettingsButton, program(), logged::kSettingsPage);
        ASSERT_TRUE(program().waitFor(logged::kSettingsList)) << program().output();
        settingstest::dragAndStop(session, Vec2(320, 100), Vec2(320, 710));
        session.click(design::kPlanRow);
        session.capture("storage-plans");
        const size_t opened = program().mark();
        clickUntil(session, moreStorage, program(), logged::kStoragePage);
        ASSERT_TRUE(program().waitFor(listLine, opened)) << program().output();
    }

    std::string lastList;

    ProgramSession session{home};
};

TEST_F(CloudStorageE2ETest, ACameraIsAttachedToAStorageSpaceAndDetachedAgain) {
    const std::string home = session.capture("storage-00-home");
    clickUntil(session, design::kFrontDoorTile, program(), logged::kFrontDoorView);
    EXPECT_TRUE(session.showsOtherThan(home, "storage-01-camera-view"));
    clickUntil(session, design::kSettingsButton, program(), logged::kSettingsPage);
    ASSERT_TRUE(program().waitFor(logged::kSettingsList)) << program().output();
    settingstest::dragAndStop(session, Vec2(320, 100), Vec2(320, 710));
    const std::string list = session.screenshot("storage-02-settings");
    session.click(design::kPlanRow);
    // The plan choices come up when the program has drawn them, later on a busy machine.
    EXPECT_TRUE(session.showsOtherThan(list, "storage-03-plans"));

    const size_t opened = program().mark();
    const size_t asked = backend().mark();
    clickUntil(session, design::kMoreStorage, program(), logged::kStoragePage);
    EXPECT_TRUE(backend().waitFor("received 131 request", asked)) << backend().output();
    ASSERT_TRUE(program().waitFor(logged::kListShown, opened)) << program().output();
    const std::string before = session.screenshot("storage-04-list");

    // Attach: the space's editor, the camera picked from its row, Save.
    ASSERT_NO_FATAL_FAILURE(saveCamera(design::kPickFrontDoor, "{\"billingId\":8,\"cameraId\":501}", "attach"));
    EXPECT_TRUE(ProgramSession::differ(lastList, before)) << "the row names the camera now";
    // Detach: "None" in the same row.
    ASSERT_NO_FATAL_FAILURE(saveCamera(design::kPickOnlyNone, "{\"billingId\":8,\"cameraId\":0}", "detach"));
    EXPECT_FALSE(ProgramSession::differ(lastList, before)) << "the row shows None again";

    // Unsubscribe, confirmed: the back end ends the subscription, the list
    // comes back, and the editor then shows when the space ends.
    clickUntil(session, design::kFirstRow, program(), logged::kEditor);
    const std::string running = session.screenshot("storage-cancel-1-editor");
    session.click(design::kUnsubscribe);
    session.screenshot("storage-cancel-2-question");
    const size_t cancelled = program().mark();
    const size_t asked2 = backend().mark();
    session.click(design::kQuestionOk);
    ASSERT_TRUE(backend().waitFor("storage: cancelled subscription sub-8", asked2)) << backend().output();
    ASSERT_TRUE(program().waitFor(logged::kListShown, cancelled)) << program().output();
    clickUntil(session, design::kFirstRow, program(), logged::kEditor);
    const std::string ending = session.screenshot("storage-cancel-3-editor");
    EXPECT_TRUE(ProgramSession::differ(ending, running)) << "Subscription End, no Unsubscribe";
    EXPECT_TRUE(program().running());
}

// The account of tests/support/fakeserver/accounts/storage.json: a space of
// its own, one of a purchase group and a camera with encrypted storage.
class CloudStorageKindsE2ETest : public CloudStorageE2ETest {
protected:
    std::string script() override { return tess::test::sourceRoot() + "/tests/support/fakeserver/accounts/storage.json"; }
};

TEST_F(CloudStorageKindsE2ETest, EveryKindOfStorageHasItsRowAndItsPage) {
    ASSERT_NO_FATAL_FAILURE(openStorage(design::kMoreStorageOfFour, logged::kAllKindsShown));
    EXPECT_TRUE(backend().waitFor("storage: encrypted storage, 1 devices")) << backend().output();
    session.screenshot("storage-kinds-1-list");
    clickUntil(session, design::kSecondRow, program(), logged::kGroupEditor);
    session.screenshot("storage-kinds-2-group");
    clickUntil(session, design::kBack, program(), logged::kAllKindsShown);
    clickUntil(session, design::kThirdRow, program(), logged::kEncrypted);
    session.screenshot("storage-kinds-3-encrypted");
    EXPECT_TRUE(program().running());
}

} // namespace cloud_storage_e2e_test
