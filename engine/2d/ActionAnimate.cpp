// Animate: plays an Animation's frames on a sprite.
#include "engine/2d/ActionInterval.h"

#include "engine/2d/ActionSupport.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tess {

Animate* Animate::create(Animation* animation) {
    return autoreleaseIfInitialised(new (std::nothrow) Animate(),
                                    [&](Animate* animate) { return animate->initWithAnimation(animation); });
}

// Returns false for a null animation or when the base class refuses the duration. The action lasts
// for all loops together: a 0.5 s animation with 3 loops gives 1.5 s.
bool Animate::initWithAnimation(Animation* animation) {
    TESS_CHECK(animation != nullptr, "Animate: argument Animation must be non-nullptr", false);

    float singleDuration = animation->getDuration();
    if (!ActionInterval::initWithDuration(singleDuration * static_cast<float>(animation->getLoops()))) {
        return false;
    }
    _nextFrame = 0;
    setAnimation(animation);
    releaseAndClear(_origFrame);
    _executedLoops = 0;

    const Vector<AnimationFrame*>& frames = animation->getFrames();
    _splitTimes.reserve(static_cast<size_t>(frames.size()));
    float accumUnitsOfTime = 0.0f;
    // Seconds per delay unit. The division by singleDuration in the loop cancels the seconds
    // again, so each split time is a fraction of one loop, not of the whole action.
    float newUnitOfTimeValue = singleDuration / animation->getTotalDelayUnits();
    for (AnimationFrame* frame : frames) {
        // Taken before the frame's own delay is added, so it marks when the frame appears. Delays
        // of 1, 2 and 1 units give 0, 0.25 and 0.75.
        float value = (accumUnitsOfTime * newUnitOfTimeValue) / singleDuration;
        accumUnitsOfTime += frame->getDelayUnits();
        _splitTimes.push_back(value);
    }
    return true;
}

Animate::~Animate() {
    releaseAndClear(_animation);
    releaseAndClear(_origFrame);
    releaseAndClear(_frameDisplayedEvent);
}

// Replaces only the held animation; the duration and the split times stay as initWithAnimation()
// computed them.
void Animate::setAnimation(Animation* animation) {
    assignRetained(_animation, animation);
}

Animate* Animate::clone() const {
    if (_animation == nullptr) {
        return nullptr;
    }
    return Animate::create(_animation->clone());
}

// Clones the frames in reverse order, each keeping its own delay, and lets create() work out new
// split times. Delays of 1 and 2 units split at 0 and 1/3; reversed they split at 0 and 2/3.
Animate* Animate::reverse() const {
    if (_animation == nullptr) {
        return nullptr;
    }
    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    Vector<AnimationFrame*> reversedFrames(frames.size());
    for (auto it = frames.crbegin(); it != frames.crend(); ++it) {
        AnimationFrame* copy = (*it)->clone();
        if (copy == nullptr) {
            return nullptr;
        }
        reversedFrames.pushBack(copy);
    }
    Animation* reversed = Animation::create(reversedFrames, _animation->getDelayPerUnit(), _animation->getLoops());
    if (reversed == nullptr) {
        return nullptr;
    }
    // Animation::create() is not given this flag, so it has to be carried over separately.
    reversed->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return Animate::create(reversed);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    releaseAndClear(_origFrame);
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (sprite != nullptr && _animation != nullptr && _animation->getRestoreOriginalFrame()) {
        _origFrame = sprite->getSpriteFrame();
        if (_origFrame != nullptr) {
            // Retained because update() puts other frames on the sprite, and this one must last
            // until stop() hands it back.
            _origFrame->retain();
        }
    }
    _nextFrame = 0;
    _executedLoops = 0;
}

void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (_animation != nullptr && _animation->getRestoreOriginalFrame() && sprite != nullptr &&
        _origFrame != nullptr) {
        // Done before the base class stops, so the restore does not depend on what that does with
        // _target.
        sprite->setSpriteFrame(_origFrame);
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    // Frames go on sprites only: any other node is left alone.
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (sprite == nullptr || _animation == nullptr) {
        return;
    }
    // At exactly 1 the wrap is skipped: fmod would turn a whole number of loops into 0 and the
    // last loop's remaining frames would not be shown.
    if (t < 1.0f) {
        // With 2 loops and split times 0, 0.25 and 0.75, t = 0.625 becomes 1.25. Loop 1 begins,
        // _nextFrame returns to 0 and t becomes 0.25, so frames 0 and 1 are set and _nextFrame
        // ends at 2.
        t *= static_cast<float>(_animation->getLoops());
        // Truncation toward zero; t is not negative here.
        auto loopNumber = t > 0.0f ? static_cast<unsigned int>(t) : 0u;
        if (loopNumber > _executedLoops) {
            _nextFrame = 0;
            _executedLoops++;
        }
        t = std::fmod(t, 1.0f);
    }

    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    // The split times were taken at creation: frames added since are not shown.
    auto numberOfFrames = static_cast<int>(std::min<size_t>(static_cast<size_t>(frames.size()), _splitTimes.size()));
    // A long step sets each frame that has come due, in order, so the events of frames passed over
    // are still sent.
    for (int i = _nextFrame; i < numberOfFrames; i++) {
        float splitTime = _splitTimes[static_cast<size_t>(i)];
        // Negated so that a NaN split time ends the loop too.
        if (!(splitTime <= t)) {
            break;
        }
        AnimationFrame* frame = frames.at(i);
        SpriteFrame* spriteFrame = frame->getSpriteFrame();
        if (spriteFrame != nullptr) {
            sprite->setSpriteFrame(spriteFrame);
        }
        const ValueMap& userInfo = frame->getUserInfo();
        if (!userInfo.empty()) {
            if (_frameDisplayedEvent == nullptr) {
                _frameDisplayedEvent = new (std::nothrow) EventCustom(kFrameDisplayedEventName);
            }
            if (_frameDisplayedEvent != nullptr) {
                // The event and its info are reused for each frame, and userInfo points at the
                // frame's own map. A listener that needs the data later has to copy it.
                _frameDisplayedEventInfo.target = _target;
                _frameDisplayedEventInfo.userInfo = &userInfo;
                _frameDisplayedEvent->setUserData(&_frameDisplayedEventInfo);
                if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher()) {
                    dispatcher->dispatchEvent(_frameDisplayedEvent);
                }
            }
        }
        _nextFrame = i + 1;
    }
}

} // namespace tess
