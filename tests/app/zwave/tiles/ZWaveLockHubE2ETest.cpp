// The lock tile signed in through the real link and session manager
// against the fake back end's Z-Wave hub (the checked-in account script),
// read on the hub's side: the tile asks for the lock's state when it is
// built and after every lock event the hub pushes, and the state itself
// asks nothing. The tile draws with the Director in the shared GL window.
#include "app/zwave/tiles/ZWaveIconLocks.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "tests/app/zwave/ZWaveHubFixture.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/RecordingSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

// Named, not anonymous: the test files of a program are built together.
namespace lock_hub_test {

using tess::test::RecordingSession;

constexpr uint32_t kHub = 3001;
constexpr uint32_t kLock = 7005; // node 6, stored locked

class ZWaveLockHubE2ETest : public zwavetest::ZWaveHubFixture {
protected:
    void SetUp() override {
        ZWaveHubFixture::SetUp();
        tess::test::GLTestWindow* window = tess::test::GLTestWindow::shared();
        ASSERT_NE(window, nullptr) << tess::test::GLTestWindow::lastError();
        window->makeCurrent();
        director = tess::Director::getInstance();
        tess::test::DirectorHooks::install();
        director->setOpenGLView(tess::test::NullView::create(64, 64));
        tess::FileUtils::getInstance()->addSearchPath(tess::test::buildRoot() + "/resources/");
        scene = tess::Scene::create();
        director->runWithScene(scene);
        director->mainLoop();
    }
    void TearDown() override {
        if (director != nullptr) {
            director->end();
            director->mainLoop();
        }
        tess::PoolManager::getInstance()->getCurrentPool()->clear();
        ZWaveHubFixture::TearDown();
    }

    std::vector<fakeserver::WireFrame> asked() const { return application.receivedOf(FRAME_CMD_ZWAVE_VALUE_GET); }

    tess::Director* director = nullptr;
    tess::Scene* scene = nullptr;
};

TEST_F(ZWaveLockHubE2ETest, TheHubIsAskedAtBuildAndAfterEachLockEvent) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(pumpUntil([&] { return scoped->model.getIsDevice(kLock); }));
    ZWaveIconLockAll* lock = ZWaveIconLockAll::craeteIcon(kLock);
    ASSERT_NE(lock, nullptr);
    scene->addChild(lock);
    EXPECT_TRUE(lock->m_value) << "stored locked";

    const std::string state = "{\"classId\":98,\"deviceId\":7005,\"index\":0,\"instance\":1,\"nodeId\":6}\n";
    ASSERT_TRUE(pumpUntil([&] { return asked().size() == 1; }));
    EXPECT_EQ(asked()[0].payload, state);
    EXPECT_EQ(asked()[0].dst, kHub);
    EXPECT_EQ(asked()[0].type, FRAME_CMD_REQ);
    EXPECT_EQ(asked()[0].crypto, kCryptoAES);

    struct Event {
        int value;
        bool locked;
    };
    size_t count = 1;
    for (const Event event : {Event{2, false}, Event{1, true}, Event{6, true}}) {
        SCOPED_TRACE(event.value);
        ASSERT_TRUE(application.pushZWaveValue(kLock, 1, 113, 9, Json::Value(event.value)));
        ++count;
        ASSERT_TRUE(pumpUntil([&] { return asked().size() == count; }));
        EXPECT_EQ(asked().back().payload, state);
        EXPECT_EQ(lock->m_value, event.locked);
    }

    // The state pushed asks nothing; a marker push after it shows it came.
    ASSERT_TRUE(application.pushZWaveValue(kLock, 1, 98, 0, Json::Value(false)));
    ASSERT_TRUE(application.pushZWaveValue(7001, 1, 37, 0, Json::Value(true)));
    ASSERT_TRUE(pumpUntil([&] { return ZWaveData::getValue(7001u, 1, 37, 0).asBool(); }));
    EXPECT_FALSE(lock->m_value);
    EXPECT_EQ(asked().size(), count);
    EXPECT_TRUE(scoped->screen.messages.empty());
}

} // namespace lock_hub_test
