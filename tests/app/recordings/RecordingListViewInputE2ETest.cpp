// A camera's cloud recording list against the fake back end on loopback:
// the screen the camera view's recordings action opens, in a real window,
// with the program's own server link signed in to the fake back end, whose
// recording list (82) answers from the account script. The day's
// recordings come newest first with their storage time, and a row opens
// the camera view one second before the recording. (The camera view binds
// no control to the action, so no person's click reaches this screen in
// the program; the test opens it as the action does.)
#include "app/account/AccountData.h"
#include "app/recordings/RecordingListView.h"
#include "app/shell/ShellRegistry.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"
#include "tests/app/widgets/FrameTestSupport.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/Wait.h"
#include "tests/support/fakeserver/FakeBackend.h"
#include "tests/support/storagehost/StorageLink.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tess::test {
namespace {

constexpr uint32_t kFrontDoor = 501; // the fake back end's "Front door"

struct Opened {
    uint32_t cameraId = 0;
    bool history = false;
    long long start = -1;
};

int64_t nowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

class RecordingListViewE2E : public WindowInputTest {
protected:
    RecordingListViewE2E() : WindowInputTest(nowSeconds(), 16667) {}

    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        WindowInputTest::SetUp();
        shell::registry().videoPlayView = [this](const Size&, const strTag_Camera_Info& camera, bool history,
                                                 long long start, bool) -> Node* {
            opened.push_back({camera.id, history, start});
            return nullptr;
        };
        // Three recordings of today (UTC), spread between midnight and now,
        // and one of another camera.
        const int64_t now = nowSeconds();
        const int64_t midnight = now - now % 86400;
        Json::Value script;
        for (int i = 1; i <= 3; ++i) {
            starts.push_back((midnight + (now - midnight) * i / 4) * 1000);
            script["recordings"].append(item(kFrontDoor, starts.back(), (now + i * 86400) * 1000));
        }
        script["recordings"].append(item(502, starts[1] + 1000, (now + 86400) * 1000));
        ASSERT_TRUE(registration.loadAccount(Json::FastWriter().write(script)));
        ASSERT_TRUE(application.loadAccount(Json::FastWriter().write(script)));
        application.setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            backendLog += line + "\n";
        });
        application.shareAccountWith(registration);
        ASSERT_TRUE(registration.start());
        ASSERT_TRUE(application.start());
        registration.setAppServer("127.0.0.1", application.port());
        link = std::make_unique<StorageLink>(registration.port(), 0);
        ASSERT_TRUE(link->signIn("user@example.com", "secret", 1));
        MYJson::Value cameras(MYJson::arrayValue);
        cameras[0]["id"] = kFrontDoor;
        cameras[0]["name"] = "Front door";
        cameras[0]["type"] = 1;
        AccountData::getInstance()->setCameraList(cameras);
    }
    void TearDown() override {
        link.reset();
        AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
        WindowInputTest::TearDown();
        unsetenv("TZ");
        tzset();
    }

    static Json::Value item(uint32_t camera, int64_t startMs, int64_t expiryMs) {
        Json::Value value;
        value["camera_id"] = camera;
        value["camera_type"] = 1;
        value["start_time"] = static_cast<Json::Int64>(startMs);
        value["end_time"] = static_cast<Json::Int64>(startMs + 60000);
        value["storage_type"] = "S3";
        value["bucket"] = "s3bkt";
        value["filename"] = "clip-" + std::to_string(startMs) + ".fm";
        value["expired_time"] = static_cast<Json::Int64>(expiryMs);
        return value;
    }

    // Frames and the link's main-thread work, back to back, until the
    // condition holds (true) or 30 s of real time pass.
    bool runUntil(const std::function<bool()>& condition) {
        return condition() || waitUntil(condition, std::chrono::seconds(30), [this] {
            frame();
            link->pump(0.0167f);
        }, std::chrono::milliseconds(0));
    }

    std::string received() {
        std::lock_guard<std::mutex> lock(logMutex);
        return backendLog;
    }

    static std::vector<std::string> textsOf(Node* row) {
        std::vector<std::string> texts;
        for (Node* child : row->getChildren()) {
            if (auto* text = dynamic_cast<ui::Text*>(child)) {
                texts.push_back(text->getString());
            }
        }
        return texts;
    }

    fakeserver::FakeBackend registration;
    fakeserver::FakeBackend application;
    std::unique_ptr<StorageLink> link;
    std::mutex logMutex;
    std::string backendLog;
    std::vector<int64_t> starts;
    ScopedRegistration<shell::ShellRegistry> savedShell{shell::registry()};
    std::vector<Opened> opened;
};

TEST_F(RecordingListViewE2E, TheDaysRecordingsComeNewestFirstAndARowOpensTheCameraView) {
    RecordingListView* screen = RecordingListView::createLayout(WINSIZE, kFrontDoor, 1);
    ASSERT_NE(screen, nullptr);
    scene->addChild(screen);
    ASSERT_TRUE(runUntil([&] { return screen->getEventDataList().size() == 3 && !screen->getIsLoading(); }))
        << received();
    const std::string asked = received();
    EXPECT_NE(asked.find("received 82 request"), std::string::npos) << asked;
    EXPECT_NE(asked.find("\"tag\":\"RecordingListView\""), std::string::npos) << asked;
    EXPECT_NE(asked.find("\"start\":" + std::to_string(screen->dayStartMs())), std::string::npos) << asked;
    ASSERT_TRUE(runUntil([&] { return screen->getListView()->getItems().size() == 3; }));
    frames(3);

    const auto& rows = screen->getListView()->getItems();
    for (ssize_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows.at(i)->getName(), std::to_string(starts[2 - i])) << "newest first";
        const std::vector<std::string> texts = textsOf(rows.at(i));
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_NE(texts[1].find(" TTL:"), std::string::npos) << texts[1];
    }
    screenshot("recording-list-e2e");

    clickOn(rows.at(0));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].cameraId, kFrontDoor);
    EXPECT_TRUE(opened[0].history);
    EXPECT_EQ(opened[0].start, starts[2] - 1000);
}

} // namespace
} // namespace tess::test
