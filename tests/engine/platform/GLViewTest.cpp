// The GL view's fitting arithmetic and touch tracking, without a window:
// a bare view supplies the window operations, and the hooks record what
// would reach the director, the cameras and the event dispatcher.
#include "engine/base/EventTouch.h"
#include "engine/base/Touch.h"
#include "engine/platform/GLView.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tess {
namespace {

// Drives a windowless view through frame and design sizes, touch calls and pixel conversions, and
// compares the outcome with values worked out by hand. The hooks and the touch slots belong to
// GLView as a whole rather than to one view, so what a test installs or opens has to be undone
// before the next one runs. Touch tests use a fixture whose dispatcher copies events into a list
// and whose teardown cancels open contacts. Fitting tests make their own views, install their own
// hooks and reset them. The frame size is normally set before the design size, because a design
// set first is stored but not fitted.
class BareView : public GLView {
public:
    BareView() = default;
    void end() override {}
    bool isOpenGLReady() override { return false; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
    using GLView::touchTracking;
};

// Holds plain copies of a touch's values rather than a pointer, because an ended touch is released
// once its dispatch returns, while the tests read the record later.
struct SeenTouch {
    int id;
    float x;
    float y;
};

struct SeenEvent {
    EventTouch::EventCode code;
    std::vector<SeenTouch> touches;
};

class GLViewTest : public ::testing::Test {
protected:
    // The dispatcher captures this fixture, so it may not outlive it; TearDown replaces the hooks
    // for that reason.
    void SetUp() override {
        GLView::hooks().dispatchEvent = [this](Event* event) {
            // A failed ASSERT leaves only this lambda, so an event of another type is reported and
            // neither cast nor recorded, and the test body runs on.
            ASSERT_EQ(event->getType(), Event::Type::TOUCH);
            auto* touchEvent = static_cast<EventTouch*>(event);
            SeenEvent seen{touchEvent->getEventCode(), {}};
            for (Touch* touch : touchEvent->getTouches()) {
                seen.touches.push_back(
                    {touch->getID(), touch->getLocationInView().x, touch->getLocationInView().y});
            }
            // Appends one entry per dispatch, so the length of events is the number of dispatches
            // and the order is the order of the calls.
            events.push_back(seen);
        };
    }
    void TearDown() override {
        // The slots are process-wide: end whatever a test left open.
        std::vector<intptr_t> open;
        // The ids are copied out first because cancelling a contact changes this map, and changing
        // it during the loop could invalidate the iterator.
        for (auto& entry : BareView::touchTracking().idToSlot) {
            open.push_back(entry.first);
        }
        std::vector<float> zeros(open.size(), 0.0f);
        if (!open.empty()) {
            view.handleTouchesCancel(static_cast<int>(open.size()), open.data(), zeros.data(),
                                     zeros.data());
        }
        // Reset only after the cancel, which still goes through the installed dispatcher. A cancel
        // of open contacts therefore adds one more entry to events.
        GLView::hooks() = GLViewHooks();
    }

    // Takes the vectors by value so that data() gives the writable arrays the view's calls expect.
    // The count comes from ids alone, so xs and ys must be at least as long.
    void begin(std::vector<intptr_t> ids, std::vector<float> xs, std::vector<float> ys) {
        view.handleTouchesBegin(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
    void move(std::vector<intptr_t> ids, std::vector<float> xs, std::vector<float> ys) {
        view.handleTouchesMove(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
    void finish(std::vector<intptr_t> ids, std::vector<float> xs, std::vector<float> ys) {
        view.handleTouchesEnd(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }

    BareView view;
    std::vector<SeenEvent> events;
};

// One row of the fitting table: the inputs, then what the view must report. For a 525x700 frame
// and a 640x853 design the two candidate scales are 525/640 = 0.8203125 and 700/853 = 0.8206331;
// the policy decides which are used.
struct PolicyCase {
    const char* name;
    Size frame;
    Size design;
    ResolutionPolicy policy;
    // EXACT_FIT keeps both candidates, one per axis. SHOW_ALL takes the smaller for both axes,
    // NO_BORDER the larger, FIXED_WIDTH the horizontal one and FIXED_HEIGHT the vertical one.
    float scaleX, scaleY;
    // The scaled design area centred in the frame, so the origin is negative when the area is
    // larger. SHOW_ALL at 0.8203125 gives a height of 853 * 0.8203125 = 699.7265625, and half of
    // the remaining 0.2734375 lies below it.
    Rect viewport;
    // Differs from the design asked for only under the fixed policies, which recompute the free
    // side and round it up: FIXED_WIDTH gives 700 / 0.8203125 = 853.33, so 854, and the 1001x500
    // frame gives 1001 / 1.25 = 800.8, so 801.
    Size designAfter; // the design size after fitting
    // In design units. NO_BORDER shows only what the frame covers: 1000x500 at scale 1.5625 is
    // 640x320 of a 640x480 design. In the rows of the other policies it equals the fitted design
    // size.
    Size visibleSize;
    // Half of what NO_BORDER crops, in design units: (480 - 320) / 2 = 80. It is zero in the rows
    // of the other policies.
    Vec2 visibleOrigin;
};

// Worked by hand from the fitting rules (tolerance 1e-3 in the test).
const PolicyCase policyCases[] = {
    {"ExactFit640x853In525x700", {525, 700}, {640, 853}, ResolutionPolicy::EXACT_FIT,
     0.8203125f, 0.8206331f, {0, 0, 525, 700}, {640, 853}, {640, 853}, {0, 0}},
    {"ShowAll640x853In525x700", {525, 700}, {640, 853}, ResolutionPolicy::SHOW_ALL, 0.8203125f,
     0.8203125f, {0, 0.1367188f, 525, 699.7265625f}, {640, 853}, {640, 853}, {0, 0}},
    {"NoBorder640x853In525x700", {525, 700}, {640, 853}, ResolutionPolicy::NO_BORDER,
     0.8206331f, 0.8206331f, {-0.1025557f, 0, 525.2051582f, 700}, {640, 853}, {639.75f, 853},
     {0.125f, 0}},
    {"FixedHeight640x853In525x700", {525, 700}, {640, 853}, ResolutionPolicy::FIXED_HEIGHT,
     0.8206331f, 0.8206331f, {-0.1025557f, 0, 525.2051582f, 700}, {640, 853}, {640, 853},
     {0, 0}},
    {"FixedWidth640x853In525x700", {525, 700}, {640, 853}, ResolutionPolicy::FIXED_WIDTH,
     0.8203125f, 0.8203125f, {0, -0.2734375f, 525, 700.546875f}, {640, 854}, {640, 854}, {0, 0}},
    {"FixedHeightWidensTheDesign", {1001, 500}, {640, 400}, ResolutionPolicy::FIXED_HEIGHT,
     1.25f, 1.25f, {-0.125f, 0, 1001.25f, 500}, {801, 400}, {801, 400}, {0, 0}},
    {"NoBorderCropsTopAndBottom", {1000, 500}, {640, 480}, ResolutionPolicy::NO_BORDER, 1.5625f,
     1.5625f, {0, -125, 1000, 750}, {640, 480}, {640, 320}, {0, 80}},
    {"ShowAllInAWideWindowCentresHorizontally", {1280, 700}, {640, 853},
     ResolutionPolicy::SHOW_ALL, 0.8206331f, 0.8206331f, {377.3974f, 0, 525.2051582f, 700},
     {640, 853}, {640, 853}, {0, 0}},
    {"ExactFitDoubleSize", {1280, 1706}, {640, 853}, ResolutionPolicy::EXACT_FIT, 2, 2,
     {0, 0, 1280, 1706}, {640, 853}, {640, 853}, {0, 0}},
};

class GLViewPolicyTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(GLViewPolicyTest, FitsTheDesignAreaByThePolicy) {
    const PolicyCase& c = GetParam();
    std::vector<Size> directorSizes;
    // Installed before the frame size is set, so the later count of one also shows that
    // setFrameSize alone does not report a design size.
    GLView::hooks().designResolutionChanged = [&](const Size& size) { directorSizes.push_back(size); };
    BareView view;
    view.setFrameSize(c.frame.width, c.frame.height);
    view.setDesignResolutionSize(c.design.width, c.design.height, c.policy);
    // The hook refers to a local vector, so it is removed before the checks; the ASSERT below can
    // return early and would otherwise leave it installed.
    GLView::hooks() = GLViewHooks();

    constexpr float tolerance = 1e-3f;
    EXPECT_EQ(view.getResolutionPolicy(), c.policy);
    // The scales need a tighter tolerance than the rest: 0.8203125 and 0.8206331 differ by about
    // 0.0003, so 1e-3 would accept the wrong policy's scale.
    EXPECT_NEAR(view.getScaleX(), c.scaleX, 1e-6f);
    EXPECT_NEAR(view.getScaleY(), c.scaleY, 1e-6f);
    EXPECT_NEAR(view.getViewPortRect().origin.x, c.viewport.origin.x, tolerance);
    EXPECT_NEAR(view.getViewPortRect().origin.y, c.viewport.origin.y, tolerance);
    EXPECT_NEAR(view.getViewPortRect().size.width, c.viewport.size.width, tolerance);
    EXPECT_NEAR(view.getViewPortRect().size.height, c.viewport.size.height, tolerance);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, c.designAfter.width);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().height, c.designAfter.height);
    EXPECT_NEAR(view.getVisibleSize().width, c.visibleSize.width, tolerance);
    EXPECT_NEAR(view.getVisibleSize().height, c.visibleSize.height, tolerance);
    EXPECT_NEAR(view.getVisibleOrigin().x, c.visibleOrigin.x, tolerance);
    EXPECT_NEAR(view.getVisibleOrigin().y, c.visibleOrigin.y, tolerance);
    // The combined rectangle has to agree with the origin and size that are also read separately;
    // one field of each is compared.
    Rect visible = view.getVisibleRect();
    EXPECT_NEAR(visible.origin.x, c.visibleOrigin.x, tolerance);
    EXPECT_NEAR(visible.size.height, c.visibleSize.height, tolerance);
    // The frame itself never changes.
    EXPECT_FLOAT_EQ(view.getFrameSize().width, c.frame.width);
    EXPECT_FLOAT_EQ(view.getFrameSize().height, c.frame.height);
    // The director learns the fitted design size once.
    ASSERT_EQ(directorSizes.size(), 1u);
    EXPECT_FLOAT_EQ(directorSizes[0].width, c.designAfter.width);
    EXPECT_FLOAT_EQ(directorSizes[0].height, c.designAfter.height);
}

// The row's name becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores and needs each name to be unique. That is why these names have no spaces, unlike
// those passed to SCOPED_TRACE elsewhere.
INSTANTIATE_TEST_SUITE_P(Policies, GLViewPolicyTest, ::testing::ValuesIn(policyCases),
                         [](const ::testing::TestParamInfo<PolicyCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(GLViewFittingTest, NewViewHasUnitScalesNoSizesAndNoPolicy) {
    BareView view;
    EXPECT_FLOAT_EQ(view.getScaleX(), 1);
    EXPECT_FLOAT_EQ(view.getScaleY(), 1);
    EXPECT_FLOAT_EQ(view.getFrameSize().width, 0);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().height, 0);
    EXPECT_EQ(view.getResolutionPolicy(), ResolutionPolicy::UNKNOWN);
    EXPECT_EQ(view.getViewName(), "");
    EXPECT_FALSE(view.windowShouldClose());
    EXPECT_FLOAT_EQ(view.getFrameZoomFactor(), 1);
    EXPECT_EQ(view.getRetinaFactor(), 1);
    // The base view refuses a content scale: the call returns false and the factor stays at 1.
    EXPECT_FALSE(view.setContentScaleFactor(2));
    EXPECT_FLOAT_EQ(view.getContentScaleFactor(), 1);
    EXPECT_FALSE(view.isRetinaDisplay());
}

TEST(GLViewFittingTest, FrameSizeSetsTheDesignSizeButNotTheScales) {
    BareView view;
    view.setFrameSize(525, 700);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, 525);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().height, 700);
    EXPECT_FLOAT_EQ(view.getScaleX(), 1);
    // The viewport stays empty until a design size has been fitted; the frame size alone does not
    // fill it.
    EXPECT_FLOAT_EQ(view.getViewPortRect().size.width, 0);
}

TEST(GLViewFittingTest, ZeroSideOrUnknownPolicyChangesNothing) {
    test::LogCapture::expectBrokenPrecondition("should set resolutionPolicy");
    struct Case {
        const char* name;
        float width, height;
        ResolutionPolicy policy;
        // A zero side is ignored silently, so its expected log is empty, while the unknown policy
        // logs a failed assertion.
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"zero width", 0, 480, ResolutionPolicy::NO_BORDER, {}},
        {"zero height", 640, 0, ResolutionPolicy::SHOW_ALL, {}},
        {"unknown policy", 320, 240, ResolutionPolicy::UNKNOWN,
         {"Assert failed: should set resolutionPolicy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BareView view;
        view.setFrameSize(525, 700);
        // A successful fit comes first, so there are values other than the defaults that a
        // rejected call could visibly disturb.
        view.setDesignResolutionSize(640, 853, ResolutionPolicy::SHOW_ALL);
        // Starts after the valid fit, so the captured lines come from the rejected call alone.
        test::LogCapture log;
        view.setDesignResolutionSize(c.width, c.height, c.policy);
        EXPECT_EQ(log.lines(), c.log);
        EXPECT_EQ(view.getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
        EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, 640);
        EXPECT_FLOAT_EQ(view.getDesignResolutionSize().height, 853);
        // Still 525 / 640 from the first fit; neither the scale nor the viewport was recomputed
        // from the rejected arguments.
        EXPECT_FLOAT_EQ(view.getScaleX(), 0.8203125f);
        EXPECT_NEAR(view.getViewPortRect().origin.y, 0.1367188f, 1e-4f);
    }
}

// With a frame of 0x0 there is nothing to scale to, so the size is kept, the scale stays at 1 and
// the director hook is not called.
TEST(GLViewFittingTest, DesignSetBeforeTheFrameIsStoredButNotFitted) {
    int fits = 0;
    GLView::hooks().designResolutionChanged = [&](const Size&) { ++fits; };
    BareView view;
    view.setDesignResolutionSize(640, 853, ResolutionPolicy::SHOW_ALL);
    GLView::hooks() = GLViewHooks();
    EXPECT_EQ(fits, 0);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, 640);
    EXPECT_FLOAT_EQ(view.getScaleX(), 1);
}

// The fit gives scale 1.5625 and a viewport origin of (0, -125). A viewport in points is
// multiplied by the scale and then shifted by that origin.
TEST(GLViewFittingTest, ViewportInPointsBecomesTheCamerasDefaultInFrameUnits) {
    std::vector<experimental::Viewport> viewports;
    GLView::hooks().setDefaultViewport = [&](const experimental::Viewport& v) {
        viewports.push_back(v);
    };
    BareView view;
    view.setFrameSize(1000, 500);
    view.setDesignResolutionSize(640, 480, ResolutionPolicy::NO_BORDER);
    // The whole design area must map back onto the fitted viewport itself: 640 * 1.5625 = 1000 and
    // 480 * 1.5625 = 750.
    view.setViewPortInPoints(0, 0, 640, 480);
    view.setViewPortInPoints(10, 20, 100, 50);
    GLView::hooks() = GLViewHooks();
    ASSERT_EQ(viewports.size(), 2u);
    EXPECT_FLOAT_EQ(viewports[0]._left, 0);
    EXPECT_FLOAT_EQ(viewports[0]._bottom, -125);
    EXPECT_FLOAT_EQ(viewports[0]._width, 1000);
    EXPECT_FLOAT_EQ(viewports[0]._height, 750);
    EXPECT_FLOAT_EQ(viewports[1]._left, 15.625f);
    // 20 * 1.5625 = 31.25, then shifted down by 125 to -93.75. Only the position is shifted; the
    // width and height below are just scaled.
    EXPECT_FLOAT_EQ(viewports[1]._bottom, 31.25f - 125);
    EXPECT_FLOAT_EQ(viewports[1]._width, 156.25f);
    EXPECT_FLOAT_EQ(viewports[1]._height, 78.125f);
}

TEST(GLViewFittingTest, ContextAttributesDefaultAndAreReplacedWhole) {
    // The attributes are shared by all views, so the earlier ones are kept here and put back at
    // the end for the tests that follow.
    GLContextAttrs saved = GLView::getGLContextAttrs();
    // Filled by position: the fifth value, 24, is the only one that differs and has to come back
    // as depthBits.
    GLContextAttrs asked = {8, 8, 8, 8, 24, 8};
    GLView::setGLContextAttrs(asked);
    GLContextAttrs now = GLView::getGLContextAttrs();
    EXPECT_EQ(now.redBits, 8);
    EXPECT_EQ(now.alphaBits, 8);
    EXPECT_EQ(now.depthBits, 24);
    EXPECT_EQ(now.stencilBits, 8);
    GLView::setGLContextAttrs(saved);
}

TEST(GLViewFittingTest, ViewportRecordDefaultsToTheWholeTarget) {
    experimental::Viewport whole;
    EXPECT_FLOAT_EQ(whole._left, 0);
    EXPECT_FLOAT_EQ(whole._bottom, 0);
    EXPECT_FLOAT_EQ(whole._width, 1);
    EXPECT_FLOAT_EQ(whole._height, 1);
    experimental::Viewport given(1, 2, 3, 4);
    EXPECT_FLOAT_EQ(given._left, 1);
    EXPECT_FLOAT_EQ(given._height, 4);
}

TEST_F(GLViewTest, BeginConvertsFramePointsIntoTheDesignAreaAndDispatchesBegan) {
    view.setFrameSize(1000, 500);
    view.setDesignResolutionSize(640, 480, ResolutionPolicy::NO_BORDER);
    // The platform's id 77 is only a key; the touch reports its slot, 0. Across, 500 / 1.5625 =
    // 320, with no shift because the viewport starts at x = 0.
    begin({77}, {500}, {250});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, EventTouch::EventCode::BEGAN);
    ASSERT_EQ(events[0].touches.size(), 1u);
    EXPECT_EQ(events[0].touches[0].id, 0);
    EXPECT_FLOAT_EQ(events[0].touches[0].x, 320);
    EXPECT_FLOAT_EQ(events[0].touches[0].y, 240); // (250 + 125) / 1.5625
}

TEST_F(GLViewTest, ContactLivesThroughMovesAndEndsWithItsSlotFreed) {
    // No frame or design size is set here, so the scale is 1 and the origin 0, and coordinates
    // come through unchanged.
    begin({5}, {10}, {20});
    move({5}, {15}, {25});
    EXPECT_EQ(view.getAllTouches().size(), 1u);
    finish({5}, {16}, {26});
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].code, EventTouch::EventCode::MOVED);
    EXPECT_FLOAT_EQ(events[1].touches[0].x, 15);
    EXPECT_EQ(events[2].code, EventTouch::EventCode::ENDED);
    EXPECT_FLOAT_EQ(events[2].touches[0].y, 26);
    EXPECT_TRUE(view.getAllTouches().empty());
    // The id map and the slot record are separate and both must be cleared; a slot still marked as
    // used would be lost to later contacts.
    EXPECT_TRUE(BareView::touchTracking().idToSlot.empty());
    EXPECT_EQ(BareView::touchTracking().usedSlots, 0u);
}

TEST_F(GLViewTest, CancelDispatchesCancelled) {
    begin({1, 2}, {1, 2}, {1, 2});
    // The temporary vectors live until the end of this full expression, so their data stays valid
    // throughout the call.
    view.handleTouchesCancel(1, std::vector<intptr_t>{2}.data(), std::vector<float>{3}.data(),
                             std::vector<float>{4}.data());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].code, EventTouch::EventCode::CANCELLED);
    ASSERT_EQ(events[1].touches.size(), 1u);
    EXPECT_EQ(events[1].touches[0].id, 1);
    ASSERT_EQ(view.getAllTouches().size(), 1u);
    // Id 2 held slot 1 and is gone; id 1 in slot 0 is untouched by the cancel.
    EXPECT_EQ(view.getAllTouches()[0]->getID(), 0);
}

TEST_F(GLViewTest, SecondBeginOfAnActiveIdChangesAndDispatchesNothing) {
    begin({9}, {1}, {1});
    // Created after the first begin, so it captures only what the repeated one logs.
    test::LogCapture log;
    begin({9}, {50}, {50});
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"touchesBegan: size = 0"});
    ASSERT_EQ(view.getAllTouches().size(), 1u);
    // The coordinates are still those of the first begin, so the repeated id did not move the
    // touch to 50.
    EXPECT_FLOAT_EQ(view.getAllTouches()[0]->getLocationInView().x, 1);
}

TEST_F(GLViewTest, SixteenthContactIsRefusedAndAFreedSlotIsReused) {
    std::vector<intptr_t> ids;
    std::vector<float> xs;
    // Ids 100 to 114 take slots 0 to 14 in order and 115 finds none left. Each x equals the slot
    // number, so a mixed-up pairing would show.
    for (int i = 0; i < 16; ++i) {
        ids.push_back(100 + i);
        xs.push_back(static_cast<float>(i));
    }
    test::LogCapture log;
    begin(ids, xs, xs);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"The touches is more than MAX_TOUCHES, unusedIndex = -1"});
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].touches.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(events[0].touches[i].id, i);
        EXPECT_FLOAT_EQ(events[0].touches[i].x, static_cast<float>(i));
    }
    // The refused contact stays unknown for its whole life.
    log.clear();
    move({115}, {1}, {1});
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"if the index doesn't exist, it is an error",
                                                     "touchesMoved: size = 0"}));
    // Id 105 held slot 5, so freeing it makes 5 the only free slot, and the new id 200 must get
    // it.
    finish({105}, {0}, {0});
    begin({200}, {7}, {7});
    // Began, ended and began again; the move of the refused contact added nothing.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].touches[0].id, 5);
    EXPECT_EQ(view.getAllTouches().size(), 15u);
}

TEST_F(GLViewTest, UnknownIdsAreLoggedAndDispatchNothing) {
    struct Case {
        const char* name;
        // A pointer to member lets one loop run the three calls, which share a signature. End and
        // cancel also share the line they log when no touch is left to dispatch.
        void (GLView::*phase)(int, intptr_t[], float[], float[]);
        std::string emptyLine;
    };
    const Case cases[] = {
        {"move", &GLView::handleTouchesMove, "touchesMoved: size = 0"},
        {"end", &GLView::handleTouchesEnd, "touchesEnded or touchesCancel: size = 0"},
        {"cancel", &GLView::handleTouchesCancel, "touchesEnded or touchesCancel: size = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        intptr_t id = 4242;
        float x = 1, y = 1;
        (view.*c.phase)(1, &id, &x, &y);
        EXPECT_EQ(log.lines(),
                  (std::vector<std::string>{"if the index doesn't exist, it is an error", c.emptyLine}));
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(GLViewTest, UnknownIdAmongKnownOnesIsSkipped) {
    begin({1, 2}, {0, 0}, {0, 0});
    // Coordinates belong to the position in the arrays, not to the count of known ids: after 99 is
    // skipped, id 2 must still read the third value, 4.
    move({1, 99, 2}, {3, 3, 4}, {3, 3, 4});
    ASSERT_EQ(events.size(), 2u);
    ASSERT_EQ(events[1].touches.size(), 2u);
    EXPECT_EQ(events[1].touches[0].id, 0);
    EXPECT_EQ(events[1].touches[1].id, 1);
    EXPECT_FLOAT_EQ(events[1].touches[1].x, 4);
}

TEST_F(GLViewTest, EndedTouchIsReleasedAfterDispatchUnlessAListenerRetainedIt) {
    Touch* kept = nullptr;
    // Replaces the fixture's recorder and refers to a local. The contact has to be finished inside
    // the test, or TearDown's cancel would call this lambda after the local is gone.
    GLView::hooks().dispatchEvent = [&](Event* event) {
        auto* touchEvent = static_cast<EventTouch*>(event);
        if (touchEvent->getEventCode() == EventTouch::EventCode::ENDED) {
            kept = touchEvent->getTouches()[0];
            // During the dispatch the view holds the only reference. The retain below makes it 2,
            // and the count of 1 after finish shows that the view dropped its own.
            EXPECT_EQ(kept->getReferenceCount(), 1u);
            kept->retain();
        }
    };
    begin({3}, {1}, {2});
    finish({3}, {5}, {6});
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_FLOAT_EQ(kept->getLocationInView().x, 5);
    // The end call moves the touch before dispatching it: the begin position, 1, becomes the
    // previous one and 5 the current one.
    EXPECT_FLOAT_EQ(kept->getPreviousLocationInView().x, 1);
    // Gives back the reference taken in the listener, which is the last one.
    kept->release();
}

TEST_F(GLViewTest, WithoutADispatcherTheTrackingStillRuns) {
    // Removes the fixture's recorder, so there is no dispatchEvent to call; slots must still be
    // taken and freed.
    GLView::hooks() = GLViewHooks();
    begin({1}, {0}, {0});
    EXPECT_EQ(view.getAllTouches().size(), 1u);
    finish({1}, {0}, {0});
    EXPECT_TRUE(view.getAllTouches().empty());
}

// A contact mapped to a slot that holds no touch is a broken record; the
// contacts gathered before it in the same call must still go out, and an
// ended one must still leave its slot and be released.
TEST_F(GLViewTest, EmptySlotStopsTheCallButTheGatheredTouchesStillDispatch) {
    struct Case {
        const char* name;
        void (GLView::*phase)(int, intptr_t[], float[], float[]);
        EventTouch::EventCode code;
        std::string line;
    };
    const Case cases[] = {
        {"move", &GLView::handleTouchesMove, EventTouch::EventCode::MOVED,
         "Moving touches with id: 2 error"},
        {"end", &GLView::handleTouchesEnd, EventTouch::EventCode::ENDED,
         "Ending touches with id: 2 error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round leaves its own events here, along with the one from TearDown's
        // cancel, and the checks count from zero.
        events.clear();
        begin({1, 2, 3}, {0, 0, 0}, {0, 0, 0});
        GLView::TouchTracking& tracking = BareView::touchTracking();
        // Ids 1, 2 and 3 sit in slots 0, 1 and 2, so this is the touch of id 2. The pointer is
        // kept because nulling the slot does not release the touch and it has to go back in.
        Touch* broken = tracking.slots[1];
        tracking.slots[1] = nullptr;
        test::LogCapture log;
        std::vector<intptr_t> ids{1, 2, 3};
        std::vector<float> xs{8, 8, 8};
        (view.*c.phase)(3, ids.data(), xs.data(), xs.data());
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1].code, c.code);
        // Only id 1 was gathered. The call stops at id 2, so id 3 is not handled although its slot
        // is intact.
        ASSERT_EQ(events[1].touches.size(), 1u);
        EXPECT_EQ(events[1].touches[0].id, 0);
        EXPECT_FLOAT_EQ(events[1].touches[0].x, 8);
        // Mend the record so the fixture can end what is left.
        tracking.slots[1] = broken;
        // Cancels the contacts still open in this round. It also resets the hooks, so SetUp has to
        // install the recorder again before the next round.
        TearDown();
        SetUp();
        EXPECT_TRUE(view.getAllTouches().empty());
    }
}

// Design points to window pixels, rounded outwards and grown by the margin.
TEST(GLViewPixelsTest, ARectangleOfPointsCoversTheWindowPixelsRoundedOutwards) {
    struct Case {
        const char* name;
        Rect points;
        // In window pixels, not points: in the scaled case below a margin of 2 moves the left edge
        // from 15.625 to 13.625, not by 2 * 1.5625.
        float margin;
        FrameRect pixels;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Low edges round down and high edges round up: 10.2 to 40.3 becomes 10 to 41, a width of 31.
    // With a margin of 2 it is 8.2 to 42.3, so 8 to 43, a width of 35. A rectangle with a NaN
    // gives the empty one.
    const Case unscaled[] = {
        {"whole pixels, no margin", Rect(4, 6, 20, 10), 0.0f, FrameRect{4, 6, 20, 10}},
        {"fractions grow outwards", Rect(10.2f, 20.7f, 30.1f, 5), 0.0f, FrameRect{10, 20, 31, 6}},
        {"with a margin", Rect(10.2f, 20.7f, 30.1f, 5), 2.0f, FrameRect{8, 18, 35, 10}},
        {"not finite", Rect(nan, 0, 10, 10), 2.0f, FrameRect{}},
    };
    BareView view;
    // Without a design fit the scale is 1, so points and pixels coincide in these rows.
    view.setFrameSize(525, 700);
    for (const Case& c : unscaled) {
        EXPECT_EQ(view.windowPixelsOf(c.points, c.margin), c.pixels) << c.name;
    }

    // Scaled 1.5625 with the design area 125 pixels below the frame's bottom.
    BareView fitted;
    fitted.setFrameSize(1000, 500);
    fitted.setDesignResolutionSize(640, 480, ResolutionPolicy::NO_BORDER);
    // Across, 15.625 to 171.875 becomes 15 to 172. Upwards, -93.75 to -15.625 becomes -94 to -15,
    // so rounding is towards the lower number below zero too, not towards zero.
    EXPECT_EQ(fitted.windowPixelsOf(Rect(10, 20, 100, 50), 0.0f), (FrameRect{15, -94, 157, 79}));
    EXPECT_EQ(fitted.windowPixelsOf(Rect(10, 20, 100, 50), 2.0f), (FrameRect{13, -96, 161, 83}));
}

// The pixels a rectangle lights when drawn: those whose centres lie inside;
// a centre on an edge may go either way.
TEST(GLViewPixelsTest, ARectangleLightsThePixelsWhoseCentresLieInside) {
    struct Case {
        const char* name;
        Rect points;
        // Pixels whose centres are clearly inside. Those with a centre on an edge, or within
        // rounding of it, are left out here and counted in possible.
        FrameRect certain;
        FrameRect possible;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Pixel n has its centre at n + 0.5. From 10.5 to 20.5 the centres of pixels 10 and 20 lie on
    // the edges, so 11 to 19 are certain and 10 to 20 possible. From 3.6 to 4.4 there is no
    // centre, so the whole result is empty despite its height of 10.
    const Case unscaled[] = {
        {"whole pixels", Rect(4, 6, 20, 10), FrameRect{4, 6, 20, 10}, FrameRect{4, 6, 20, 10}},
        {"fractions away from the centres", Rect(10.2f, 20.7f, 30.1f, 5), FrameRect{10, 21, 30, 5},
         FrameRect{10, 21, 30, 5}},
        {"centres on the left and right edges", Rect(10.5f, 20, 10, 10), FrameRect{11, 20, 9, 10},
         FrameRect{10, 20, 11, 10}},
        {"a centre within rounding of the top", Rect(0, 0, 4, 7.501f), FrameRect{0, 0, 4, 7}, FrameRect{0, 0, 4, 8}},
        {"between two centres", Rect(3.6f, 0, 0.8f, 10), FrameRect{}, FrameRect{}},
        {"not finite", Rect(nan, 0, 10, 10), FrameRect{}, FrameRect{}},
    };
    BareView view;
    view.setFrameSize(525, 700);
    for (const Case& c : unscaled) {
        const PixelCoverage coverage = view.windowCoverageOf(c.points);
        EXPECT_EQ(coverage.certain, c.certain) << c.name;
        EXPECT_EQ(coverage.possible, c.possible) << c.name;
    }

    // Scaled 1.5625 with the design area 125 pixels below the frame's bottom:
    // 15.625..171.875 across, -93.75..-15.625 up.
    BareView fitted;
    fitted.setFrameSize(1000, 500);
    fitted.setDesignResolutionSize(640, 480, ResolutionPolicy::NO_BORDER);
    const PixelCoverage coverage = fitted.windowCoverageOf(Rect(10, 20, 100, 50));
    // The first centre across is 16.5 and the last 171.5, so 156 pixels. Upwards they run from
    // -93.5, which is pixel -94, to -16.5, which is pixel -17, so 78.
    EXPECT_EQ(coverage.certain, (FrameRect{16, -94, 156, 78}));
    EXPECT_EQ(coverage.possible, coverage.certain) << "no centre near an edge";
}

} // namespace
} // namespace tess
