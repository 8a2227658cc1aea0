// Follow: keeps a followed node at the centre of the screen.
#include "engine/2d/Action.h"

#include "engine/2d/ActionSupport.h"
#include "engine/2d/Node.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"

#include <new>

namespace tess {

Follow* Follow::create(Node* followedNode, const Rect& rect) {
    return autoreleaseIfInitialised(new (std::nothrow) Follow(),
                                    [&](Follow* follow) { return follow->initWithTarget(followedNode, rect); });
}

bool Follow::initWithTarget(Node* followedNode, const Rect& rect) {
    TESS_CHECK(followedNode != nullptr, "FollowedNode can't be NULL", false);
    assignRetained(_followedNode, followedNode);
    _worldRect = rect;
    // A rectangle equal to Rect::ZERO means that there is no boundary.
    _boundarySet = !rect.equals(Rect::ZERO);
    _boundaryFullyCovered = false;

    // The screen size is copied once here, so a later change does not reach this action.
    const Size& winSize = Director::getInstance()->getWinSize();
    _fullScreenSize.set(winSize.width, winSize.height);
    _halfScreenSize = _fullScreenSize * 0.5f;

    if (_boundarySet) {
        // The boundaries limit the position of the target, not of the followed node. With an 800
        // wide screen and a world from 0 to 2000, x may run from -1200 to 0.
        _leftBoundary = -((rect.origin.x + rect.size.width) - _fullScreenSize.x);
        _rightBoundary = -rect.origin.x;
        _topBoundary = -rect.origin.y;
        _bottomBoundary = -((rect.origin.y + rect.size.height) - _fullScreenSize.y);

        // A world narrower (or lower) than the screen: centre it.
        if (_rightBoundary < _leftBoundary) {
            // A world 600 wide on that screen gives left 200 and right 0, which both become 100:
            // an equal margin on each side.
            _rightBoundary = _leftBoundary = (_leftBoundary + _rightBoundary) / 2.0f;
        }
        if (_topBoundary < _bottomBoundary) {
            _topBoundary = _bottomBoundary = (_topBoundary + _bottomBoundary) / 2.0f;
        }
        if (_topBoundary == _bottomBoundary && _leftBoundary == _rightBoundary) {
            _boundaryFullyCovered = true;
        }
    }
    return true;
}

Follow::~Follow() {
    releaseAndClear(_followedNode);
}

Follow* Follow::clone() const {
    // Goes through create, so the boundaries are worked out again from the current screen size.
    return Follow::create(_followedNode, _worldRect);
}

Follow* Follow::reverse() const {
    return clone();
}

bool Follow::isDone() const {
    // There is no duration; the action ends when the followed node stops running.
    return _followedNode == nullptr || !_followedNode->isRunning();
}

void Follow::stop() {
    _target = nullptr;
    Action::stop();
}

void Follow::step(float /*dt*/) {
    if (_target == nullptr || _followedNode == nullptr) {
        return;
    }
    if (_boundarySet) {
        if (_boundaryFullyCovered) {
            return;
        }
        // The target moves against the followed node: with half a screen of 400, a node at 1900
        // asks for -1500, which is clamped to -1200.
        Vec2 tempPos = _halfScreenSize - _followedNode->getPosition();
        _target->setPosition(clampf(tempPos.x, _leftBoundary, _rightBoundary),
                             clampf(tempPos.y, _bottomBoundary, _topBoundary));
    } else {
        _target->setPosition(_halfScreenSize - _followedNode->getPosition());
    }
}

} // namespace tess
