// What wakes the window while an endless fade or pulse of one node runs
// (a blinking tile, the alarm's icon): the actions ask for their next step
// after their smooth step, fifteen times a second, and nothing else keeps
// the loop at the frame interval.
#pragma once

#include "engine/2d/Action.h"
#include "engine/2d/ActionManager.h"
#include "engine/base/Director.h"
#include "engine/platform/Application.h"

#include <gtest/gtest.h>

namespace tess::test {

inline void expectWakesAtTheSmoothStep() {
    Director* director = Director::getInstance();
    EXPECT_FLOAT_EQ(kSmoothStepSeconds,
                    director->getActionManager()->secondsUntilActionsStep(Application::kLongestIdleWait));
    const float wait = director->secondsUntilNextTick(Application::kLongestIdleWait);
    EXPECT_GT(wait, 0.0f) << "nothing keeps the window at the frame interval";
    EXPECT_LE(wait, kSmoothStepSeconds);
}

} // namespace tess::test
