// The recording timeline on a real window: its cell pool by height, its
// numbers and scroll range, the minute lines it reads from its owner, the
// thumbnail rule, drags and taps through the window's pointer, recycling,
// and thumbnails decoded on its worker thread from a real encoder's key
// frame (also when a cell is cleared or the timeline destroyed mid-decode).
#include "app/recordings/RecordingScrollView.h"

#include "app/recordings/ThumbnailDecoder.h"
#include "app/widgets/UITemplateLayout.h"
#include "engine/2d/Sprite.h"
#include "engine/base/DoubleClick.h"
#include "engine/renderer/Texture2D.h"
#include "tests/app/recordings/support/KeyFrame.h"
#include "tests/app/recordings/support/TimelineOwnerDouble.h"
#include "tests/app/widgets/FrameTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace tess::test {
namespace {

// 2026-12-14 10:07:30 UTC; the tests run in UTC.
constexpr int64_t kNow = 1797242850;
constexpr long kTenOClock = 1797242400; // 10:00:00 that day
constexpr float kTimelineHeight = 400;

std::string packetRecord(const std::string& payload, uint8_t flags = kVideoPacketKeyFrame, uint32_t time = 0) {
    std::string record(9, '\0');
    record[0] = static_cast<char>(flags);
    const uint32_t size = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) {
        record[1 + i] = static_cast<char>((time >> (24 - 8 * i)) & 0xff);
        record[5 + i] = static_cast<char>((size >> (24 - 8 * i)) & 0xff);
    }
    return record + payload;
}

class RecordingScrollViewTest : public WindowInputTest {
protected:
    RecordingScrollViewTest() : WindowInputTest(kNow, 16667) {}

    void SetUp() override {
        const char* tz = std::getenv("TZ");
        savedTz = tz != nullptr ? tz : "";
        hadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        WindowInputTest::SetUp();
    }
    void TearDown() override {
        WindowInputTest::TearDown();
        if (hadTz) {
            setenv("TZ", savedTz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    // The camera view's set-up: numbers at now rounded down to 600 s, the
    // newest end shown, real time on.
    RecordingScrollView* makeTimeline(float height = kTimelineHeight, bool onScene = true) {
        RecordingScrollView* timeline = RecordingScrollView::create();
        EXPECT_NE(timeline, nullptr);
        timeline->loadLayout(Size(kDesignWidth, height));
        const long rounded = static_cast<long>(kNow - kNow % 600);
        timeline->setNumber(rounded, 0, rounded);
        timeline->updateData();
        timeline->setRealTime(true);
        timeline->setPosition(Vec2(0, 200));
        if (onScene) {
            scene->addChild(timeline);
        }
        return timeline;
    }

    std::vector<ScrollCell*> cellsOf(RecordingScrollView* timeline) {
        const std::list<ScrollCell*> cells = timeline->getCells();
        return std::vector<ScrollCell*>(cells.begin(), cells.end());
    }

    // Frames until the condition holds, for work done on the decoder thread;
    // false after ten seconds of real time.
    bool framesUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            frame();
        }
        return true;
    }

    std::string keyFrame(int width, int height) {
        const std::string path = home.file("key.h264");
        EXPECT_TRUE(makeKeyFrame(width, height, path));
        return readFileBytes(path);
    }

    TempHome home;
    std::string savedTz;
    bool hadTz = false;
};

TEST_F(RecordingScrollViewTest, CellPoolFollowsTheViewHeight) {
    struct Case {
        float height;
        int cells;
    };
    for (const Case& c : {Case{400, 10}, Case{500, 10}, Case{580, 12}}) {
        RecordingScrollView* timeline = makeTimeline(c.height, false);
        ASSERT_NE(timeline, nullptr);
        EXPECT_EQ(timeline->getCellHeight(), 90) << c.height;
        EXPECT_EQ(timeline->getCellCount(), c.cells) << c.height;
        EXPECT_EQ(static_cast<int>(timeline->getCells().size()), c.cells) << c.height;
        EXPECT_FLOAT_EQ(SECONDS_HEIGHT, 0.15f);
        EXPECT_FLOAT_EQ(SCROLLCELL_SCALE, 1.0f);
        // Cell i centred at H - 90 i, showing the current number - 600 i.
        int index = 0;
        for (ScrollCell* cell : cellsOf(timeline)) {
            EXPECT_FLOAT_EQ(cell->getPositionY(), c.height - 90.0f * static_cast<float>(index));
            EXPECT_EQ(cell->getTime(), timeline->getCurNumber() - 600L * index);
            EXPECT_EQ(cell->getTag(), index);
            ++index;
        }
    }
}

TEST_F(RecordingScrollViewTest, NewTimelineShowsNowAndFollowsTheDrivingCalls) {
    RecordingScrollView* timeline = makeTimeline();
    frames(2);
    EXPECT_TRUE(timeline->getIsRealTime());
    EXPECT_FLOAT_EQ(timeline->getContainer()->getPositionY(), static_cast<float>(timeline->getMinPosY()));
    EXPECT_NEAR(static_cast<double>(timeline->getPlayTime()), static_cast<double>(kNow), 1.0);

    // Re-anchored at 10:07:30: cells 10:00, 9:50, ... from the top, 10:07:30
    // under the play line.
    timeline->resetLayoutByTime(static_cast<long>(kNow) - 1);
    const std::vector<ScrollCell*> cells = cellsOf(timeline);
    ASSERT_GE(cells.size(), 3u);
    EXPECT_EQ(cells[0]->getTime(), kTenOClock);
    EXPECT_EQ(cells[1]->getTime(), kTenOClock - 600);
    EXPECT_EQ(cells[2]->getTime(), kTenOClock - 1200);
    frames(2);
    EXPECT_NEAR(static_cast<double>(timeline->getPlayTime()), static_cast<double>(kNow - 1), 1.0);

    // A time in the future is ignored.
    const float before = timeline->getContainer()->getPositionY();
    timeline->setCurTime(static_cast<long>(tess::Clock::wallNow().seconds) + 1);
    EXPECT_FLOAT_EQ(timeline->getContainer()->getPositionY(), before);

    // The range reaches at least an hour below the top; 0 stays 0.
    timeline->setMinNumber(kTenOClock - 20 * 60);
    EXPECT_EQ(timeline->getMinNumber(), kTenOClock - 3600);
    timeline->setMinNumber(0);
    EXPECT_EQ(timeline->getMinNumber(), 0);

    // Step limits: three thousand seconds past now, six thousand before the minimum.
    timeline->setMinNumber(kTenOClock - 7200);
    const long max = timeline->getMaxNumber();
    const long min = timeline->getMinNumber();
    EXPECT_EQ(timeline->moveUp(max + 2400, 1), max + 3000);
    EXPECT_EQ(timeline->moveUp(max + 2401, 1), -1);
    EXPECT_EQ(timeline->moveDown(min - 5400, 1), min - 6000);
    EXPECT_EQ(timeline->moveDown(min - 5401, 1), -1);
}

TEST_F(RecordingScrollViewTest, MinuteLinesFollowTheOwnersRecordings) {
    RecordingScrollView* timeline = makeTimeline(kTimelineHeight, false);
    TimelineOwnerDouble owner;
    timeline->setVideoPlayView(&owner);
    ScrollCell* cell = cellsOf(timeline).front();
    cell->setTime(kTenOClock);
    EXPECT_EQ(cell->getTimeText()->getString(), "10:00 AM");

    // Lines from the top: 10:05 recorded, 10:04 expired, 10:03 motion,
    // 10:02 offline, 10:01 nothing, 10:00 recorded (the centre line),
    // 9:59 offline (the centre's neighbour) ...
    owner.addRecording(kTenOClock + 300, kTenOClock + 360);
    owner.addRecording(kTenOClock + 240, kTenOClock + 300).isExpired = true;
    VideoRecordData& motion = owner.addRecording(kTenOClock + 180, kTenOClock + 240, (kTenOClock + 170) * 1000LL);
    owner.addOffline(kTenOClock + 120, kTenOClock + 180);
    owner.addRecording(kTenOClock, kTenOClock + 60);
    owner.addOffline(kTenOClock - 60, kTenOClock);

    EXPECT_EQ(timeline->updateCell(cell, false), 2);
    std::vector<long> expectedLookups;
    for (int i = 0; i < 10; ++i) {
        expectedLookups.push_back(kTenOClock + 300 - 60 * i);
    }
    EXPECT_EQ(owner.lookups, expectedLookups);
    EXPECT_EQ(owner.checked.size(), 4u);

    struct Line {
        int tag;
        float width;
        Color3B colour;
    };
    const Color3B expired(100, 100, 100);
    for (const Line& line : {Line{1, 50, Color3B::GRAY}, Line{2, 50, expired}, Line{3, 150, Color3B::GRAY},
                             Line{4, 8, Color3B::BLACK}, Line{5, 8, Color3B::GRAY}, Line{6, 60, Color3B::GRAY},
                             Line{7, 8, Color3B::BLACK}, Line{8, 8, Color3B::GRAY}}) {
        UITemplateLayout* drawn = cell->getLine(line.tag);
        ASSERT_NE(drawn, nullptr);
        EXPECT_SIZE_EQ(line.width, 8, drawn->getContentSize());
        EXPECT_EQ(drawn->getBackGroundColor(), line.colour) << "line " << line.tag;
    }
    // The offline centre line and the motion line's place.
    cell->updateType(6, RECORDING_TYPE_OFFLINE);
    EXPECT_SIZE_EQ(18, 8, cell->getLine(6)->getContentSize());
    cell->updateType(6, RECORDING_TYPE_MOTION);
    EXPECT_SIZE_EQ(150, 8, cell->getLine(6)->getContentSize());
    cell->updateType(11, RECORDING_TYPE_RECORD);
    cell->updateType(6, static_cast<RecordingType>(7));
    EXPECT_SIZE_EQ(150, 8, cell->getLine(6)->getContentSize());

    // The first motion minute is line 2 (10:03): the thumbnail stands at
    // its height, 80 % of the cell, and the motion index is 8.
    EXPECT_EQ(cell->getMotionLine(), 2);
    EXPECT_EQ(cell->getMotionIndex(), 8);
    EXPECT_FLOAT_EQ(cell->getMotionSprite()->getPositionY(), 90 * 0.8f);
    EXPECT_EQ(cell->getMotionData().eventTime, (kTenOClock + 170) * 1000LL);

    // A thumbnail the cell fetched goes with the owner's recording.
    const std::string record = packetRecord("thumbnail bytes");
    cell->getMotionVideoDataCallback(nullptr, record);
    EXPECT_TRUE(motion.motionData.empty());
    timeline->updateCell(cell, false);
    EXPECT_EQ(motion.motionData, record);

    // With no motion minute the thumbnail goes off.
    cell->setShowMotion(true);
    cell->setTime(kTenOClock - 6000);
    EXPECT_EQ(timeline->updateCell(cell, false), 1);
    EXPECT_FALSE(cell->getShowMotion());
}

// The timeline sets every minute line again at each tick: one that keeps
// its colour and length asks for no new frame, so a camera view at rest
// (or between two pictures of its live stream) draws nothing; a change in
// the owner's recordings is drawn at the next tick.
TEST_F(RecordingScrollViewTest, ATimelineLeftAloneAsksForNoFrameAndAChangeIsDrawnAtOnce) {
    director->setFrameCheck(false); // whatever the environment asks: it draws every frame
    RecordingScrollView* timeline = makeTimeline();
    TimelineOwnerDouble owner;
    timeline->setVideoPlayView(&owner);
    owner.addRecording(kTenOClock - 600, kTenOClock + 300);
    frames(3); // the lines take the recordings' colours and lengths
    const auto tick = [&] {
        Clock::advance(16667);
        return director->mainLoopIfChanged();
    };
    const unsigned int before = director->getTotalFrames();
    for (int i = 0; i < 120; ++i) {
        (void)tick();
    }
    EXPECT_LE(director->getTotalFrames() - before, 1u) << "two seconds of ticks at rest draw at most one frame";

    owner.addOffline(kTenOClock + 300, kTenOClock + 420);
    EXPECT_TRUE(tick()) << "the lines of a new offline period are drawn in the next tick";
    bool offlineShown = false;
    for (ScrollCell* cell : cellsOf(timeline)) {
        for (int tag = 1; tag <= 10; ++tag) {
            offlineShown = offlineShown || cell->getLine(tag)->getBackGroundColor() == Color3B::BLACK;
        }
    }
    EXPECT_TRUE(offlineShown);
    EXPECT_FALSE(tick()) << "and then nothing more";
}

TEST_F(RecordingScrollViewTest, ThumbnailRuleKeepsNeighbouringThumbnailsApart) {
    RecordingScrollView* timeline = makeTimeline();
    TimelineOwnerDouble owner;
    frames(3); // the column settles at its newest end first
    timeline->setVideoPlayView(&owner);
    const std::vector<ScrollCell*> cells = cellsOf(timeline);
    // Cells 1 and 2 (below the top one) both have motion on their line 4.
    const long first = cells[1]->getTime();
    const long second = cells[2]->getTime();
    owner.addRecording(first + 300 - 240, first + 300 - 180, (first + 65) * 1000LL);
    owner.addRecording(second + 300 - 240, second + 300 - 180, (second + 65) * 1000LL);
    frame();
    EXPECT_TRUE(cells[1]->getShowMotion());
    EXPECT_FALSE(cells[2]->getShowMotion());
    EXPECT_FALSE(cells[0]->getShowMotion());
    // It stays so frame after frame.
    frames(3);
    EXPECT_TRUE(cells[1]->getShowMotion());
    EXPECT_FALSE(cells[2]->getShowMotion());
}

TEST_F(RecordingScrollViewTest, DragMovesTheColumnAndTapPlaysTheThumbnail) {
    RecordingScrollView* timeline = makeTimeline();
    TimelineOwnerDouble owner;
    timeline->setVideoPlayView(&owner);
    int started = 0;
    int ended = 0;
    int speed = 0;
    timeline->setStartTouchMoveCallback([&](Ref*) { ++started; });
    timeline->setTouchEndedCallback([&](Ref*) { ++ended; });
    timeline->setMoveSpeedEndedCallback([&](Ref*) { ++speed; });
    timeline->setStartMoveSpeedCallback([&](Ref*) { ++speed; });
    frame();

    // A drag toward newer times past the newest end: it stops there and
    // stands for live video.
    const Vec2 start(320, 400);
    press(start);
    moveTo(Vec2(320, 399));
    EXPECT_EQ(started, 0) << "a one-point step is not a drag";
    for (int y = 395; y >= 360; y -= 5) {
        moveTo(Vec2(320, static_cast<float>(y)));
    }
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(timeline->getIsTouchMoving());
    EXPECT_TRUE(timeline->getIsRealTime()) << "clamped at the newest end";
    EXPECT_NEAR(timeline->getContainer()->getPositionY(), timeline->getMinPosY(), 0.5);
    moveTo(Vec2(320, 370));
    EXPECT_FALSE(timeline->getIsRealTime()) << "the next movement away clears it";
    release(Vec2(320, 370));
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(timeline->getIsTouchMoving());

    // Upward: toward older times; the top cell goes to the bottom once its
    // origin is 225 points above the view's top.
    ScrollCell* top = cellsOf(timeline).front();
    const long topTime = top->getTime();
    press(Vec2(320, 300));
    for (int y = 310; y <= 700; y += 10) {
        moveTo(Vec2(320, static_cast<float>(y)));
    }
    release(Vec2(320, 700));
    EXPECT_EQ(started, 2);
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(timeline->getIsRealTime());
    const std::vector<ScrollCell*> moved = cellsOf(timeline);
    EXPECT_NE(moved.front(), top);
    EXPECT_EQ(top->getTime(), topTime - 600L * timeline->getCellCount());
    for (size_t i = 1; i < moved.size(); ++i) {
        EXPECT_EQ(moved[i]->getTime(), moved[i - 1]->getTime() - 600) << i;
    }
    EXPECT_EQ(speed, 0);
    EXPECT_NEAR(static_cast<double>(timeline->getPlayTime()),
                static_cast<double>(kNow) - (timeline->getContainer()->getPositionY() - timeline->getMinPosY()) / 0.15,
                1.0);

    // A tap that hits no thumbnail does nothing.
    click(Vec2(320, 300));
    EXPECT_TRUE(owner.plays.empty());
    EXPECT_EQ(ended, 2);
}

// The owner plays the time under the line when it hears that a drag ended:
// a finger lifted in the frame of its last movement (a busy machine hands
// both over in one poll) plays from where it let go, as one lifted a frame
// later does, not from where the column stood a movement before.
TEST_F(RecordingScrollViewTest, ADragEndsAtTheTimeUnderTheLineWhereTheFingerLetGo) {
    struct Case {
        const char* name;
        bool frameBeforeTheLift;
    };
    for (const Case& c : {Case{"lifted a frame after its last movement", true},
                          Case{"lifted in the frame of its last movement", false}}) {
        SCOPED_TRACE(c.name);
        RecordingScrollView* timeline = makeTimeline();
        TimelineOwnerDouble owner;
        timeline->setVideoPlayView(&owner);
        long heard = 0;
        timeline->setTouchEndedCallback([&](Ref*) { heard = timeline->getPlayTime(); });
        frame();
        // Upward, toward older times, 40 points (four and a half minutes) a
        // movement.
        press(Vec2(320, 260));
        for (int y = 300; y <= 420; y += 40) {
            moveTo(Vec2(320, static_cast<float>(y)));
        }
        pointerTo(Vec2(320, 460));
        if (c.frameBeforeTheLift) {
            frame();
        }
        leftButton(false);
        pace.released(Vec2(320, 460));
        frame();
        ASSERT_NE(heard, 0) << "the drag's end was heard";
        EXPECT_EQ(heard, timeline->getPlayTime()) << "the time the line shows once the column rests";
        EXPECT_NEAR(static_cast<double>(heard), static_cast<double>(kNow) - 200 / 0.15, 5.0)
            << "200 points of drag below the newest end";
        timeline->removeFromParent();
        frame();
    }
}

TEST_F(RecordingScrollViewTest, TapOnThumbnailPlaysFromTheEventOrTheLine) {
    RecordingScrollView* timeline = makeTimeline();
    TimelineOwnerDouble owner;
    timeline->setVideoPlayView(&owner);
    // The owner re-anchors the timeline when it plays, as the camera view does.
    owner.onPlay = [&](long t) { timeline->resetLayoutByTime(t); };
    frames(3);
    const long lineTime = kTenOClock + 180; // line 2: 10:03 of the 10:00 cell
    struct Case {
        long recordingStart;
        long eventTime;
        long expectedPlay;
    };
    // The camera view shows a line as recorded when a recording starts
    // within seconds after it: the tap plays from that recording's start,
    // the first second any recording holds.
    for (const Case& c : {Case{lineTime - 200, lineTime - 120, lineTime - 120},
                          Case{lineTime - 200, lineTime + 20, lineTime},
                          Case{lineTime + 6, lineTime + 16, lineTime + 6}}) {
        SCOPED_TRACE("recording from line " + std::to_string(c.recordingStart - lineTime) + " s, event at " +
                     std::to_string(c.eventTime - lineTime) + " s");
        owner.spans.clear();
        owner.plays.clear();
        for (ScrollCell* each : cellsOf(timeline)) {
            each->clearMotionData();
        }
        // Looked up over the line before it, as the view's tolerance does.
        owner.addRecording(lineTime - 200, lineTime + 60, c.eventTime * 1000LL).startTime = c.recordingStart * 1000LL;
        frame();
        // The 10:00 cell, in sight near the play line.
        ScrollCell* cell = nullptr;
        for (ScrollCell* each : cellsOf(timeline)) {
            if (each->getTime() == kTenOClock) {
                cell = each;
            }
        }
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(cell->getShowMotion());
        ASSERT_EQ(cell->getMotionIndex(), 8);
        click(centreOf(cell->getMotionSprite()));
        ASSERT_EQ(owner.plays.size(), 1u);
        EXPECT_EQ(owner.plays[0], c.expectedPlay);
        timeline->resetLayoutByTime(static_cast<long>(kNow));
        frame();
    }
}

// A thumbnail's tap starts its recording: the second click of a double
// click, on the thumbnail still under the pointer while the start goes on,
// starts nothing more.
TEST_F(RecordingScrollViewTest, ADoubleClickOnAThumbnailPlaysItOnce) {
    RecordingScrollView* timeline = makeTimeline();
    TimelineOwnerDouble owner;
    timeline->setVideoPlayView(&owner);
    frames(3);
    const long lineTime = kTenOClock + 180;
    owner.addRecording(lineTime - 200, lineTime + 60, (lineTime - 120) * 1000LL).startTime =
        (lineTime - 200) * 1000LL;
    frame();
    auto thumbnail = [&]() -> Vec2 {
        for (ScrollCell* each : cellsOf(timeline)) {
            if (each->getTime() == kTenOClock && each->getShowMotion()) {
                return centreOf(each->getMotionSprite());
            }
        }
        ADD_FAILURE() << "the 10:00 cell shows its thumbnail";
        return Vec2::ZERO;
    };
    for (const int64_t apart : {int64_t{80000}, int64_t{300000}}) {
        SCOPED_TRACE(apart);
        owner.plays.clear();
        const Vec2 at = thumbnail();
        doubleClick(at, apart);
        EXPECT_EQ(owner.plays, (std::vector<long>{lineTime - 120}));
        runFor(DoubleClick::kSeconds);
        click(thumbnail());
        EXPECT_EQ(owner.plays.size(), 2u) << "a tap of its own plays again";
        runFor(DoubleClick::kSeconds);
    }
}

TEST_F(RecordingScrollViewTest, DisabledTimelineDoesNoFrameWorkAndTakesNoTouch) {
    RecordingScrollView* timeline = makeTimeline();
    TimelineOwnerDouble owner;
    timeline->setVideoPlayView(&owner);
    frame();
    const long playTime = timeline->getPlayTime();
    timeline->setDisable(true);
    owner.lookups.clear();
    timeline->setContainerPosY(static_cast<float>(timeline->getMinPosY() + 900));
    frames(2);
    EXPECT_TRUE(owner.lookups.empty());
    EXPECT_EQ(timeline->getPlayTime(), playTime);
    int started = 0;
    timeline->setStartTouchMoveCallback([&](Ref*) { ++started; });
    press(Vec2(320, 400));
    moveTo(Vec2(320, 450));
    release(Vec2(320, 450));
    EXPECT_EQ(started, 0);
    timeline->setDisable(false);
    frame();
    EXPECT_FALSE(owner.lookups.empty());
    EXPECT_NE(timeline->getPlayTime(), playTime);
}

TEST_F(RecordingScrollViewTest, ThumbnailIsDecodedOnTheWorkerAndShown) {
    const std::string key = keyFrame(640, 360);
    ASSERT_FALSE(key.empty());
    RecordingScrollView* timeline = makeTimeline();
    TimelineOwnerDouble owner;
    timeline->setVideoPlayView(&owner);
    frame();
    ScrollCell* cell = cellsOf(timeline)[1];
    const long lineTime = cell->getTime() + 180;
    // The thumbnail was fetched before: it travels with the recording.
    owner.addRecording(lineTime - 30, lineTime + 60, (lineTime - 10) * 1000LL).motionData = packetRecord(key);
    ASSERT_TRUE(framesUntil([&] {
        Texture2D* texture = cell->getMotionSprite()->getTexture();
        return texture != nullptr && texture->getPixelsWide() == 640;
    }));
    EXPECT_EQ(cell->getMotionState(), 2);
    EXPECT_EQ(cell->getMotionSprite()->getTexture()->getPixelsHigh(), 360);
    EXPECT_FLOAT_EQ(cell->getMotionSprite()->getScale(), 100.0f / cell->getMotionSprite()->getContentSize().height);
    screenshot("recording-timeline-thumbnail");

    // Dropping the motion data puts the placeholder back, hidden, at scale 1.
    cell->clearMotionData();
    EXPECT_EQ(cell->getMotionSprite()->getTexture()->getPixelsWide(), 160);
    EXPECT_FLOAT_EQ(cell->getMotionSprite()->getScale(), 1.0f);
    EXPECT_FALSE(cell->getMotionSprite()->isVisible());
    EXPECT_EQ(cell->getMotionState(), 0);
}

TEST_F(RecordingScrollViewTest, CellClearedWhileDecodingKeepsItsPlaceholder) {
    const std::string key = keyFrame(1280, 720);
    RecordingScrollView* timeline = makeTimeline(kTimelineHeight, false);
    timeline->retain();
    ScrollCell* cell = cellsOf(timeline)[1];
    cell->setShowMotion(true);
    for (int round = 0; round < 20; ++round) {
        cell->getMotionVideoDataCallback(nullptr, packetRecord(key));
        // Wait until the worker has taken the packet, then clear the cell
        // while it decodes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (cell->checkVideoPacket() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        cell->clearMotionData();
        cell->setShowMotion(true);
        cell->updateMotionSprite();
        EXPECT_EQ(cell->getMotionSprite()->getTexture()->getPixelsWide(), 160) << round;
    }
    timeline->release();
}

TEST_F(RecordingScrollViewTest, TimelineDestroyedMidDecodeWaitsForItsWorker) {
    const std::string key = keyFrame(1920, 1080);
    for (int round = 0; round < 5; ++round) {
        RecordingScrollView* timeline = makeTimeline(kTimelineHeight, false);
        timeline->retain();
        for (ScrollCell* cell : cellsOf(timeline)) {
            cell->getMotionVideoDataCallback(nullptr, packetRecord(key));
        }
        timeline->release(); // joins the worker before any cell goes
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

TEST_F(RecordingScrollViewTest, TimelineDestroyedWhileItsWorkerWaitsForAPacketWakesAndJoinsIt) {
    const std::string key = keyFrame(320, 240);
    for (int round = 0; round < 3; ++round) {
        RecordingScrollView* timeline = makeTimeline(kTimelineHeight, false);
        timeline->retain();
        ScrollCell* cell = cellsOf(timeline)[0];
        cell->setShowMotion(true);
        cell->getMotionVideoDataCallback(nullptr, packetRecord(key));
        // Once the only packet's frame is shown the worker has gone back to
        // waiting for the next one.
        ASSERT_TRUE(framesUntil([&] {
            cell->updateMotionSprite();
            return cell->getMotionSprite()->getTexture()->getPixelsWide() == 320;
        })) << round;
        timeline->release(); // returns only once the waiting worker was woken and joined
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

// A 2 x 2 frame, as the decoder hands one over.
VideoDataFrame lateFrame() {
    VideoDataFrame frame;
    frame.width = 2;
    frame.height = 2;
    frame.data.assign(16, '\x7f');
    return frame;
}

// The width of the texture the cell shows once the frame was handed over.
int shownWidthAfter(ScrollCell* cell, const VideoDataFrame& frame) {
    cell->updateFrameData(frame);
    cell->setShowMotion(true);
    cell->updateMotionSprite();
    return cell->getMotionSprite()->getTexture()->getPixelsWide();
}

TEST_F(RecordingScrollViewTest, AnEmptyTakeAfterAClearWantsNoFrame) {
    // The decoder finds a waiting packet and takes it in two steps; a clear
    // between the two leaves it an empty packet, and no frame is wanted.
    RecordingScrollView* timeline = makeTimeline(kTimelineHeight, false);
    ScrollCell* cell = ScrollCell::create();
    ASSERT_NE(cell, nullptr);
    (void)timeline;
    cell->clearMotionData();
    const t_VideoPacket empty = cell->getVideoPacket();
    EXPECT_EQ(empty.data, nullptr);
    const VideoDataFrame late = lateFrame();
    EXPECT_EQ(shownWidthAfter(cell, late), 160) << "the placeholder stays";
}

TEST_F(RecordingScrollViewTest, FrameArrivingAfterClearIsDropped) {
    RecordingScrollView* timeline = makeTimeline(kTimelineHeight, false);
    ScrollCell* cell = cellsOf(timeline)[0];
    // Handed over by hand, as the worker does: take, clear, deliver.
    cell->getMotionVideoDataCallback(nullptr, packetRecord(std::string("\x00\x00\x00\x01\x65", 5)));
    t_VideoPacket taken{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The worker may take it first (and fail to decode it); either way the
    // cell must not show a late frame after the clear.
    if (cell->checkVideoPacket()) {
        taken = cell->getVideoPacket();
    }
    while (cell->checkVideoPacket() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    std::free(taken.data);
    cell->clearMotionData();
    const VideoDataFrame late = lateFrame();
    EXPECT_EQ(shownWidthAfter(cell, late), 160) << "the placeholder stays";

    // Still wanted: the frame becomes the thumbnail's texture.
    cell->getMotionVideoDataCallback(nullptr, packetRecord("xyz"));
    if (cell->checkVideoPacket()) {
        taken = cell->getVideoPacket();
        std::free(taken.data);
    } else {
        ASSERT_TRUE(framesUntil([&] { return !cell->checkVideoPacket(); }));
    }
    EXPECT_EQ(shownWidthAfter(cell, late), 2);
    EXPECT_FLOAT_EQ(cell->getMotionSprite()->getScale(), 100.0f / cell->getMotionSprite()->getContentSize().height);
}

TEST_F(RecordingScrollViewTest, PacketRecordsAreCheckedBeforeTheyWait) {
    RecordingScrollView* timeline = makeTimeline(kTimelineHeight, false);
    // The worker stays away from a cell that is not in the timeline.
    ScrollCell* cell = ScrollCell::create();
    ASSERT_NE(cell, nullptr);
    LogCapture log;
    struct Case {
        std::string record;
        bool waits;
        int state;
    };
    std::string declaresMore = packetRecord(std::string(11, 'x'));
    declaresMore[8] = 100; // 20 bytes, 100 declared
    const std::vector<Case> cases = {
        {declaresMore, false, 0},
        {std::string("\x02\x00\x00", 3), false, 0},
        {packetRecord("payload"), true, 2},
    };
    for (const Case& c : cases) {
        cell->clearMotionData();
        log.clear();
        cell->getMotionVideoDataCallback(nullptr, c.record);
        EXPECT_EQ(cell->checkVideoPacket(), c.waits) << c.record.size();
        EXPECT_EQ(cell->getMotionState(), c.state) << c.record.size();
        if (!c.waits) {
            EXPECT_TRUE(log.contains("VideoPlayView::videoReadPacket error strData.size()" +
                                     std::to_string(c.record.size())));
        }
    }
    // A record arriving while one waits is ignored; the waiting one is whole.
    cell->getMotionVideoDataCallback(nullptr, packetRecord("other"));
    t_VideoPacket waiting = cell->getVideoPacket();
    ASSERT_NE(waiting.data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(waiting.data), waiting.data_size), "payload");
    EXPECT_EQ(waiting.type, kVideoPacketKeyFrame);
    std::free(waiting.data);
    EXPECT_EQ(cell->getMotionData().motionData, packetRecord("payload"));

    // Empty data ends the fetch without a picture.
    cell->clearMotionData();
    log.clear();
    cell->getMotionVideoDataCallback(nullptr, "");
    EXPECT_EQ(cell->getMotionState(), 2);
    EXPECT_TRUE(log.contains("getMotionVideoData error"));

    // A record whose event time is 0 never asks.
    cell->clearMotionData();
    cell->setShowMotion(true);
    VideoRecordData noEvent;
    noEvent.startTime = 1000;
    cell->setMotionData(noEvent, 3);
    cell->updateMotion(1.0f);
    EXPECT_EQ(cell->getMotionState(), 0);
    (void)timeline;
}

} // namespace
} // namespace tess::test
