// The orientation-following layout: its swapped size, place and first
// turn, and the accelerometer readings that turn it over.
#include "app/widgets/LandscapeLayout.h"
#include "engine/base/EventAcceleration.h"
#include "engine/base/EventDispatcher.h"
#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

using LandscapeLayoutGLTest = WidgetsGLTest;

// The asserts follow a dispatch with no frame between, so the layout must have turned by the time
// dispatchEvent returns.
TEST_F(LandscapeLayoutGLTest, ItIsTheWindowTurnedAQuarterAndFollowsStrongReadingsOnly) {
    isHomeButtonLeft = true;
    auto* layout = new LandscapeLayout();
    ASSERT_TRUE(layout->init());
    layout->autorelease();
    EXPECT_SIZE_EQ(960, 640, layout->getContentSize());
    EXPECT_SIZE_EQ(960, 640, layout->getLandscapeSize());
    // A 960 x 640 layout turned a quarter about its middle at (320, 480) covers 320 ± 320 across
    // and 480 ± 480 up, which is 0 to 640 by 0 to 960.
    EXPECT_EQ(layout->getPosition(), Vec2(320, 480));
    EXPECT_EQ(layout->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(layout->getRotation(), -90);
    scene->addChild(layout);
    frame();

    auto reading = [&](double x) {
        Acceleration value;
        value.x = x;
        EventAcceleration event(value);
        director->getEventDispatcher()->dispatchEvent(&event);
    };
    reading(0.95);
    EXPECT_FLOAT_EQ(layout->getRotation(), -90);
    EXPECT_TRUE(isHomeButtonLeft);
    reading(-0.95);
    EXPECT_FLOAT_EQ(layout->getRotation(), 90);
    EXPECT_FALSE(isHomeButtonLeft);
    // 0.9 is tried while the layout stands at 90, because at -90 a positive reading would change
    // nothing either way. It leaves the turn alone and 0.91 flips it, so the limit itself does not
    // count as strong.
    reading(0.9);
    EXPECT_FLOAT_EQ(layout->getRotation(), 90);
    reading(0.91);
    EXPECT_FLOAT_EQ(layout->getRotation(), -90);

    // The flag is shared state that outlives a layout: init() reads it for the first turn and
    // strong readings write it. It is put back to true at the end.
    isHomeButtonLeft = false;
    auto* later = new LandscapeLayout();
    ASSERT_TRUE(later->init());
    later->autorelease();
    EXPECT_FLOAT_EQ(later->getRotation(), 90) << "a later layout starts where the flag stands";
    isHomeButtonLeft = true;
}

} // namespace
} // namespace tess::test
