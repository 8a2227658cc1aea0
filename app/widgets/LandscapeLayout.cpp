#include "app/widgets/LandscapeLayout.h"

#include "app/common/Globals.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerAcceleration.h"

namespace {
constexpr float kTurnLeft = -90.0f;
constexpr float kTurnRight = 90.0f;
} // namespace

bool LandscapeLayout::init() {
    if (!Layout::init()) {
        return false;
    }
    tess::Director* director = tess::Director::getInstance();
    const tess::Size window = director->getWinSize();
    m_landscapeSize = tess::Size(window.height, window.width);
    setContentSize(m_landscapeSize);
    setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
    setPosition(tess::Vec2(window.width * 0.5f, window.height * 0.5f));
    setRotation(isHomeButtonLeft ? kTurnLeft : kTurnRight);
    auto* listener = tess::EventListenerAcceleration::create(
        [this](tess::Acceleration* acceleration, tess::Event* event) { onAcceleration(acceleration, event); });
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void LandscapeLayout::onEnter() {
    Layout::onEnter();
}

void LandscapeLayout::onExit() {
    Layout::onExit();
}

void LandscapeLayout::onAcceleration(tess::Acceleration* acceleration, tess::Event*) {
    if (!acceleration) {
        return;
    }
    const double x = acceleration->x;
    if (!isHomeButtonLeft && x > kTurnThreshold) {
        isHomeButtonLeft = true;
        setRotation(kTurnLeft);
    } else if (isHomeButtonLeft && x < -kTurnThreshold) {
        isHomeButtonLeft = false;
        setRotation(kTurnRight);
    }
}
