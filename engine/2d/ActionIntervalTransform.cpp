// The geometry actions: rotate, move, skew, jump, Bezier and scale.
#include "engine/2d/ActionInterval.h"

#include "engine/2d/Node.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

#include <cmath>
#include <new>

namespace tess {

namespace {

// The shorter turn: a difference beyond half a turn goes the other way.
// Both tests are strict, so exactly +-180 stays.
float wrapHalfTurn(float difference) {
    if (difference > 180.0f) {
        difference -= 360.0f;
    }
    if (difference < -180.0f) {
        difference += 360.0f;
    }
    return difference;
}

// The remainder keeps the sign of the value; zero and negatives use -period.
float normaliseAngle(float value, float period) {
    return value > 0.0f ? std::fmod(value, period) : std::fmod(value, -period);
}

} // namespace

// ---------------------------------------------------------------- RotateTo

RotateTo* RotateTo::create(float duration, float dstAngle) {
    return create(duration, dstAngle, dstAngle);
}

RotateTo* RotateTo::create(float duration, float dstAngleX, float dstAngleY) {
    return autoreleaseIfInitialised(new (std::nothrow) RotateTo(), [&](RotateTo* action) {
        return action->initWithDuration(duration, dstAngleX, dstAngleY);
    });
}

RotateTo* RotateTo::create(float duration, const Vec3& dstAngle3D) {
    return autoreleaseIfInitialised(new (std::nothrow) RotateTo(),
                                    [&](RotateTo* action) { return action->initWithDuration(duration, dstAngle3D); });
}

bool RotateTo::initWithDuration(float duration, float dstAngleX, float dstAngleY) {
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _dstAngle.x = dstAngleX;
    _dstAngle.y = dstAngleY;
    return true;
}

bool RotateTo::initWithDuration(float duration, const Vec3& dstAngle3D) {
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _dstAngle = dstAngle3D;
    _is3D = true;
    return true;
}

RotateTo* RotateTo::clone() const {
    if (_is3D) {
        return RotateTo::create(_duration, _dstAngle);
    }
    return RotateTo::create(_duration, _dstAngle.x, _dstAngle.y);
}

RotateTo* RotateTo::reverse() const {
    assertFailed("RotateTo doesn't support the 'reverse' method");
    return nullptr;
}

void RotateTo::calculateAngles(float& startAngle, float& diffAngle, float dstAngle) {
    startAngle = normaliseAngle(startAngle, 360.0f);
    diffAngle = wrapHalfTurn(dstAngle - startAngle);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target == nullptr) {
        return;
    }
    if (_is3D) {
        _startAngle = _target->getRotation3D();
    } else {
        _startAngle.x = _target->getRotationSkewX();
        _startAngle.y = _target->getRotationSkewY();
    }
    calculateAngles(_startAngle.x, _diffAngle.x, _dstAngle.x);
    calculateAngles(_startAngle.y, _diffAngle.y, _dstAngle.y);
    calculateAngles(_startAngle.z, _diffAngle.z, _dstAngle.z);
}

namespace {

// The update shared by RotateTo and RotateBy.
void applyRotation(Node* target, bool is3D, const Vec3& start, const Vec3& difference, float t) {
    if (target == nullptr) {
        return;
    }
    if (is3D) {
        target->setRotation3D(Vec3(start.x + difference.x * t, start.y + difference.y * t,
                                   start.z + difference.z * t));
    } else if (start.x == start.y && difference.x == difference.y) {
        target->setRotation(start.x + difference.x * t);
    } else {
        target->setRotationSkewX(start.x + difference.x * t);
        target->setRotationSkewY(start.y + difference.y * t);
    }
}

} // namespace

void RotateTo::update(float time) {
    applyRotation(_target, _is3D, _startAngle, _diffAngle, time);
}

// ---------------------------------------------------------------- RotateBy

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    return autoreleaseIfInitialised(new (std::nothrow) RotateBy(),
                                    [&](RotateBy* action) { return action->initWithDuration(duration, deltaAngle); });
}

RotateBy* RotateBy::create(float duration, float deltaAngleZ_X, float deltaAngleZ_Y) {
    return autoreleaseIfInitialised(new (std::nothrow) RotateBy(), [&](RotateBy* action) {
        return action->initWithDuration(duration, deltaAngleZ_X, deltaAngleZ_Y);
    });
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D) {
    return autoreleaseIfInitialised(new (std::nothrow) RotateBy(), [&](RotateBy* action) {
        return action->initWithDuration(duration, deltaAngle3D);
    });
}

bool RotateBy::initWithDuration(float duration, float deltaAngle) {
    return initWithDuration(duration, deltaAngle, deltaAngle);
}

bool RotateBy::initWithDuration(float duration, float deltaAngleZ_X, float deltaAngleZ_Y) {
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _deltaAngle.x = deltaAngleZ_X;
    _deltaAngle.y = deltaAngleZ_Y;
    return true;
}

bool RotateBy::initWithDuration(float duration, const Vec3& deltaAngle3D) {
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _deltaAngle = deltaAngle3D;
    _is3D = true;
    return true;
}

RotateBy* RotateBy::clone() const {
    if (_is3D) {
        return RotateBy::create(_duration, _deltaAngle);
    }
    return RotateBy::create(_duration, _deltaAngle.x, _deltaAngle.y);
}

RotateBy* RotateBy::reverse() const {
    if (_is3D) {
        return RotateBy::create(_duration, -_deltaAngle);
    }
    return RotateBy::create(_duration, -_deltaAngle.x, -_deltaAngle.y);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target == nullptr) {
        return;
    }
    if (_is3D) {
        _startAngle = _target->getRotation3D();
    } else {
        _startAngle.x = _target->getRotationSkewX();
        _startAngle.y = _target->getRotationSkewY();
    }
}

void RotateBy::update(float time) {
    applyRotation(_target, _is3D, _startAngle, _deltaAngle, time);
}

// ------------------------------------------------------------------ MoveBy

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition) {
    return create(duration, Vec3(deltaPosition.x, deltaPosition.y, 0.0f));
}

MoveBy* MoveBy::create(float duration, const Vec3& deltaPosition) {
    return autoreleaseIfInitialised(new (std::nothrow) MoveBy(), [&](MoveBy* action) {
        return action->initWithDuration(duration, deltaPosition);
    });
}

bool MoveBy::initWithDuration(float duration, const Vec2& deltaPosition) {
    return initWithDuration(duration, Vec3(deltaPosition.x, deltaPosition.y, 0.0f));
}

bool MoveBy::initWithDuration(float duration, const Vec3& deltaPosition) {
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _positionDelta = deltaPosition;
    return true;
}

MoveBy* MoveBy::clone() const {
    return MoveBy::create(_duration, _positionDelta);
}

MoveBy* MoveBy::reverse() const {
    return MoveBy::create(_duration, -_positionDelta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target == nullptr) {
        return;
    }
    _previousPosition = _startPosition = target->getPosition3D();
}

void MoveBy::update(float t) {
    if (_target == nullptr) {
        return;
    }
    // Carry along whatever else moved the node since the last step.
    Vec3 currentPosition = _target->getPosition3D();
    Vec3 diff = currentPosition - _previousPosition;
    _startPosition = _startPosition + diff;
    Vec3 newPosition = _startPosition + _positionDelta * t;
    _target->setPosition3D(newPosition);
    _previousPosition = newPosition;
}

// ------------------------------------------------------------------ MoveTo

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return create(duration, Vec3(position.x, position.y, 0.0f));
}

MoveTo* MoveTo::create(float duration, const Vec3& position) {
    return autoreleaseIfInitialised(new (std::nothrow) MoveTo(),
                                    [&](MoveTo* action) { return action->initWithDuration(duration, position); });
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    return initWithDuration(duration, Vec3(position.x, position.y, 0.0f));
}

bool MoveTo::initWithDuration(float duration, const Vec3& position) {
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _endPosition = position;
    return true;
}

MoveTo* MoveTo::clone() const {
    return MoveTo::create(_duration, _endPosition);
}

MoveTo* MoveTo::reverse() const {
    assertFailed("reverse() not supported in MoveTo");
    return nullptr;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    if (target == nullptr) {
        return;
    }
    _positionDelta = _endPosition - target->getPosition3D();
}

// ------------------------------------------------------------------ SkewTo

SkewTo* SkewTo::create(float duration, float skewX, float skewY) {
    return autoreleaseIfInitialised(new (std::nothrow) SkewTo(),
                                    [&](SkewTo* action) { return action->initWithDuration(duration, skewX, skewY); });
}

bool SkewTo::initWithDuration(float duration, float skewX, float skewY) {
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _endSkewX = skewX;
    _endSkewY = skewY;
    return true;
}

SkewTo* SkewTo::clone() const {
    return SkewTo::create(_duration, _endSkewX, _endSkewY);
}

SkewTo* SkewTo::reverse() const {
    assertFailed("reverse() not supported in SkewTo");
    return nullptr;
}

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target == nullptr) {
        return;
    }
    // X is normalised by half a turn, Y by a whole turn.
    _startSkewX = normaliseAngle(target->getSkewX(), 180.0f);
    _deltaX = wrapHalfTurn(_endSkewX - _startSkewX);
    _startSkewY = normaliseAngle(target->getSkewY(), 360.0f);
    _deltaY = wrapHalfTurn(_endSkewY - _startSkewY);
}

void SkewTo::update(float t) {
    if (_target == nullptr) {
        return;
    }
    _target->setSkewX(_startSkewX + _deltaX * t);
    _target->setSkewY(_startSkewY + _deltaY * t);
}

// ------------------------------------------------------------------ SkewBy

SkewBy* SkewBy::create(float duration, float deltaSkewX, float deltaSkewY) {
    return autoreleaseIfInitialised(new (std::nothrow) SkewBy(), [&](SkewBy* action) {
        return action->initWithDuration(duration, deltaSkewX, deltaSkewY);
    });
}

bool SkewBy::initWithDuration(float duration, float deltaSkewX, float deltaSkewY) {
    if (!SkewTo::initWithDuration(duration, deltaSkewX, deltaSkewY)) {
        return false;
    }
    _skewX = deltaSkewX;
    _skewY = deltaSkewY;
    return true;
}

SkewBy* SkewBy::clone() const {
    return SkewBy::create(_duration, _skewX, _skewY);
}

SkewBy* SkewBy::reverse() const {
    return SkewBy::create(_duration, -_skewX, -_skewY);
}

void SkewBy::startWithTarget(Node* target) {
    SkewTo::startWithTarget(target);
    if (target == nullptr) {
        return;
    }
    _deltaX = _skewX;
    _deltaY = _skewY;
    _endSkewX = _startSkewX + _deltaX;
    _endSkewY = _startSkewY + _deltaY;
}

// ------------------------------------------------------------------ JumpBy

JumpBy* JumpBy::create(float duration, const Vec2& position, float height, int jumps) {
    return autoreleaseIfInitialised(new (std::nothrow) JumpBy(), [&](JumpBy* action) {
        return action->initWithDuration(duration, position, height, jumps);
    });
}

bool JumpBy::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
    TESS_CHECK(jumps >= 0, "Number of jumps must be >= 0", false);
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _delta = position;
    _height = height;
    _jumps = jumps;
    return true;
}

JumpBy* JumpBy::clone() const {
    return JumpBy::create(_duration, _delta, _height, _jumps);
}

JumpBy* JumpBy::reverse() const {
    return JumpBy::create(_duration, Vec2(-_delta.x, -_delta.y), _height, _jumps);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target == nullptr) {
        return;
    }
    _previousPosition = _startPosition = target->getPosition();
}

namespace {

// The stackable two-dimensional step of the position actions: moves by
// others since the last step shift the start; returns the new position.
Vec2 stackedPosition(Node* target, Vec2& startPosition, Vec2& previousPosition, const Vec2& offset) {
    Vec2 currentPosition = target->getPosition();
    Vec2 diff = currentPosition - previousPosition;
    startPosition = diff + startPosition;
    Vec2 newPosition = startPosition + offset;
    target->setPosition(newPosition);
    previousPosition = newPosition;
    return newPosition;
}

} // namespace

void JumpBy::update(float t) {
    if (_target == nullptr) {
        return;
    }
    float frac = std::fmod(t * static_cast<float>(_jumps), 1.0f);
    float y = _height * 4.0f * frac * (1.0f - frac);
    y += _delta.y * t;
    float x = _delta.x * t;
    stackedPosition(_target, _startPosition, _previousPosition, Vec2(x, y));
}

// ------------------------------------------------------------------ JumpTo

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return autoreleaseIfInitialised(new (std::nothrow) JumpTo(), [&](JumpTo* action) {
        return action->initWithDuration(duration, position, height, jumps);
    });
}

bool JumpTo::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
    TESS_CHECK(jumps >= 0, "Number of jumps must be >= 0", false);
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _endPosition = position;
    _height = height;
    _jumps = jumps;
    return true;
}

JumpTo* JumpTo::clone() const {
    return JumpTo::create(_duration, _endPosition, _height, _jumps);
}

JumpTo* JumpTo::reverse() const {
    assertFailed("reverse() not supported in JumpTo");
    return nullptr;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    if (target == nullptr) {
        return;
    }
    _delta.set(_endPosition.x - _startPosition.x, _endPosition.y - _startPosition.y);
}

// ------------------------------------------------------------------ Bezier

float bezierat(float a, float b, float c, float d, float t) {
    return (std::pow(1.0f - t, 3.0f) * a + 3.0f * t * std::pow(1.0f - t, 2.0f) * b +
            3.0f * std::pow(t, 2.0f) * (1.0f - t) * c + std::pow(t, 3.0f) * d);
}

BezierBy* BezierBy::create(float duration, const _tsBezierConfig& config) {
    return autoreleaseIfInitialised(new (std::nothrow) BezierBy(),
                                    [&](BezierBy* action) { return action->initWithDuration(duration, config); });
}

bool BezierBy::initWithDuration(float duration, const _tsBezierConfig& config) {
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _config = config;
    return true;
}

BezierBy* BezierBy::clone() const {
    return BezierBy::create(_duration, _config);
}

BezierBy* BezierBy::reverse() const {
    _tsBezierConfig reversed;
    reversed.endPosition = -_config.endPosition;
    reversed.controlPoint_1 = _config.controlPoint_2 + (-_config.endPosition);
    reversed.controlPoint_2 = _config.controlPoint_1 + (-_config.endPosition);
    return BezierBy::create(_duration, reversed);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target == nullptr) {
        return;
    }
    _previousPosition = _startPosition = target->getPosition();
}

void BezierBy::update(float time) {
    if (_target == nullptr) {
        return;
    }
    float x = bezierat(0.0f, _config.controlPoint_1.x, _config.controlPoint_2.x, _config.endPosition.x, time);
    float y = bezierat(0.0f, _config.controlPoint_1.y, _config.controlPoint_2.y, _config.endPosition.y, time);
    stackedPosition(_target, _startPosition, _previousPosition, Vec2(x, y));
}

BezierTo* BezierTo::create(float duration, const _tsBezierConfig& config) {
    return autoreleaseIfInitialised(new (std::nothrow) BezierTo(),
                                    [&](BezierTo* action) { return action->initWithDuration(duration, config); });
}

bool BezierTo::initWithDuration(float duration, const _tsBezierConfig& config) {
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _toConfig = config;
    return true;
}

BezierTo* BezierTo::clone() const {
    return BezierTo::create(_duration, _toConfig);
}

BezierTo* BezierTo::reverse() const {
    assertFailed("BezierTo doesn't support the 'reverse' method");
    return nullptr;
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    if (target == nullptr) {
        return;
    }
    _config.controlPoint_1 = _toConfig.controlPoint_1 - _startPosition;
    _config.controlPoint_2 = _toConfig.controlPoint_2 - _startPosition;
    _config.endPosition = _toConfig.endPosition - _startPosition;
}

// ----------------------------------------------------------------- ScaleTo

ScaleTo* ScaleTo::create(float duration, float scale) {
    return autoreleaseIfInitialised(new (std::nothrow) ScaleTo(),
                                    [&](ScaleTo* action) { return action->initWithDuration(duration, scale); });
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return autoreleaseIfInitialised(new (std::nothrow) ScaleTo(), [&](ScaleTo* action) {
        return action->initWithDuration(duration, scaleX, scaleY);
    });
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY, float scaleZ) {
    return autoreleaseIfInitialised(new (std::nothrow) ScaleTo(), [&](ScaleTo* action) {
        return action->initWithDuration(duration, scaleX, scaleY, scaleZ);
    });
}

bool ScaleTo::initWithDuration(float duration, float scale) {
    return initWithDuration(duration, scale, scale, scale);
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    return initWithDuration(duration, scaleX, scaleY, 1.0f);
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY, float scaleZ) {
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _endScaleX = scaleX;
    _endScaleY = scaleY;
    _endScaleZ = scaleZ;
    return true;
}

ScaleTo* ScaleTo::clone() const {
    return ScaleTo::create(_duration, _endScaleX, _endScaleY, _endScaleZ);
}

ScaleTo* ScaleTo::reverse() const {
    assertFailed("reverse() not supported in ScaleTo");
    return nullptr;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target == nullptr) {
        return;
    }
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    _startScaleZ = target->getScaleZ();
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
    _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float time) {
    if (_target == nullptr) {
        return;
    }
    _target->setScaleX(_startScaleX + _deltaX * time);
    _target->setScaleY(_startScaleY + _deltaY * time);
    _target->setScaleZ(_startScaleZ + _deltaZ * time);
}

// ----------------------------------------------------------------- ScaleBy

ScaleBy* ScaleBy::create(float duration, float scale) {
    return autoreleaseIfInitialised(new (std::nothrow) ScaleBy(),
                                    [&](ScaleBy* action) { return action->initWithDuration(duration, scale); });
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    return autoreleaseIfInitialised(new (std::nothrow) ScaleBy(), [&](ScaleBy* action) {
        return action->initWithDuration(duration, scaleX, scaleY, 1.0f);
    });
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY, float scaleZ) {
    return autoreleaseIfInitialised(new (std::nothrow) ScaleBy(), [&](ScaleBy* action) {
        return action->initWithDuration(duration, scaleX, scaleY, scaleZ);
    });
}

ScaleBy* ScaleBy::clone() const {
    return ScaleBy::create(_duration, _endScaleX, _endScaleY, _endScaleZ);
}

ScaleBy* ScaleBy::reverse() const {
    return ScaleBy::create(_duration, 1.0f / _endScaleX, 1.0f / _endScaleY, 1.0f / _endScaleZ);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    if (target == nullptr) {
        return;
    }
    _deltaX = _startScaleX * _endScaleX - _startScaleX;
    _deltaY = _startScaleY * _endScaleY - _startScaleY;
    _deltaZ = _startScaleZ * _endScaleZ - _startScaleZ;
}

} // namespace tess
