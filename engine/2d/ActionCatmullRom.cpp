/*
 * Moves a node along a smooth curve through a list of control points. PointArray owns the points,
 * and tsCardinalSplineAt() blends four neighbouring ones into a position. On each step
 * CardinalSplineTo::update() picks the segment for the time, evaluates the curve, adds outside
 * moves it notices and hands the result to updatePosition(). The By variant differs there, adding
 * the position at the start, and its reverse needs recomputed offsets instead of a reordered list.
 * The Catmull-Rom actions are the same splines with a fixed tension. An action has to be started
 * before it is updated, since the start sets the segment length and the reference positions.
 */
#include "engine/2d/ActionCatmullRom.h"

#include "engine/2d/ActionSupport.h"
#include "engine/2d/Node.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tess {

// -------------------------------------------------------------- PointArray

PointArray* PointArray::create(ssize_t capacity) {
    return autoreleaseIfInitialised(new (std::nothrow) PointArray(),
                                    [&](PointArray* points) { return points->initWithCapacity(capacity); });
}

// The capacity is ignored: the list starts empty and grows as needed. This has to run before
// points are added, because most methods use the vector without a null check.
bool PointArray::initWithCapacity(ssize_t /*capacity*/) {
    setControlPoints(new std::vector<Vec2*>());
    return true;
}

PointArray::~PointArray() {
    if (_controlPoints != nullptr) {
        for (Vec2* point : *_controlPoints) {
            delete point;
        }
        delete _controlPoints;
    }
}

// Takes ownership of the vector and of each point in it, and deletes the ones held before. Both
// must therefore come from new and must not be deleted by the caller.
void PointArray::setControlPoints(std::vector<Vec2*>* controlPoints) {
    TESS_CHECK(controlPoints != nullptr, "control points should not be nullptr");
    // The old vector is deleted below, so accepting the same one again would leave a dangling
    // pointer.
    TESS_CHECK(controlPoints != _controlPoints, "the array already holds these control points");
    if (_controlPoints != nullptr) {
        for (Vec2* point : *_controlPoints) {
            delete point;
        }
        delete _controlPoints;
    }
    _controlPoints = controlPoints;
}

// Stores a heap copy; the caller's value stays independent of the list.
void PointArray::addControlPoint(Vec2 controlPoint) {
    _controlPoints->push_back(new Vec2(controlPoint.x, controlPoint.y));
}

void PointArray::insertControlPoint(Vec2& controlPoint, ssize_t index) {
    // An index equal to count() is allowed and appends.
    TESS_CHECK(index >= 0 && index <= count(), "PointArray: insert index out of range");
    _controlPoints->insert(_controlPoints->begin() + index, new Vec2(controlPoint.x, controlPoint.y));
}

// Writes into the existing Vec2 and allocates nothing, so the pointer in the list stays the same.
void PointArray::replaceControlPoint(Vec2& controlPoint, ssize_t index) {
    TESS_CHECK(index >= 0 && index < count(), "PointArray: replace index out of range");
    Vec2* point = (*_controlPoints)[static_cast<size_t>(index)];
    point->x = controlPoint.x;
    point->y = controlPoint.y;
}

void PointArray::removeControlPointAtIndex(ssize_t index) {
    TESS_CHECK(index >= 0 && index < count(), "PointArray: remove index out of range");
    auto position = _controlPoints->begin() + index;
    // Fetched before the erase, which invalidates the iterator and removes only the pointer; the
    // point itself still has to be deleted.
    Vec2* removed = *position;
    _controlPoints->erase(position);
    delete removed;
}

// Clamps the index instead of refusing it, and the spline relies on that when it asks for
// neighbours beyond either end. With 4 points, index -1 gives point 0 and index 5 gives point 3.
// An empty list gives a zero vector.
Vec2 PointArray::getControlPointAtIndex(ssize_t index) {
    TESS_CHECK(count() > 0, "PointArray: no control points", Vec2::ZERO);
    index = std::min(count() - 1, std::max(index, static_cast<ssize_t>(0)));
    return *(*_controlPoints)[static_cast<size_t>(index)];
}

ssize_t PointArray::count() const {
    return _controlPoints != nullptr ? static_cast<ssize_t>(_controlPoints->size()) : 0;
}

// Builds a separate list with its own copies of the points; this one is unchanged.
PointArray* PointArray::reverse() const {
    PointArray* reversed = PointArray::create(0);
    if (reversed == nullptr) {
        return nullptr;
    }
    for (auto it = _controlPoints->rbegin(); it != _controlPoints->rend(); ++it) {
        reversed->addControlPoint(**it);
    }
    return reversed;
}

// Swaps coordinates, not pointers. With 5 points it exchanges 0 with 4 and 1 with 3, and the
// middle one stays.
void PointArray::reverseInline() {
    const ssize_t total = count();
    for (ssize_t i = 0; i < total / 2; ++i) {
        Vec2* low = (*_controlPoints)[static_cast<size_t>(i)];
        Vec2* high = (*_controlPoints)[static_cast<size_t>(total - 1 - i)];
        std::swap(low->x, high->x);
        std::swap(low->y, high->y);
    }
}

// A deep copy: edits to either list do not reach the other.
PointArray* PointArray::clone() const {
    PointArray* copy = PointArray::create(0);
    if (copy == nullptr) {
        return nullptr;
    }
    for (const Vec2* point : *_controlPoints) {
        copy->addControlPoint(*point);
    }
    return copy;
}

// ----------------------------------------------------------- spline point

Vec2 tsCardinalSplineAt(Vec2& p0, Vec2& p1, Vec2& p2, Vec2& p3, float tension, float t) {
    // The curve runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only shape the tangents. A tension
    // of 1 makes s zero, which removes their influence and leaves a straight path from p1 to p2.
    float t2 = t * t;
    float t3 = t2 * t;

    // The weights of the four points; they add up to 1.
    float s = (1 - tension) / 2;

    // For tension 0.5 and t = 0.5, s is 0.25 and the weights are -0.03125, 0.53125, 0.53125 and
    // -0.03125.
    float b1 = s * ((-t3 + (2 * t2)) - t);
    float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    float b4 = s * (t3 - t2);

    float x = (p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4);
    float y = (p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
    return Vec2(x, y);
}

// -------------------------------------------------------- CardinalSplineTo

namespace {
// Beyond this a segment index says nothing (and would not fit an integer).
constexpr float kLargestSegment = 1.0e15f;
} // namespace

CardinalSplineTo* CardinalSplineTo::create(float duration, PointArray* points, float tension) {
    return autoreleaseIfInitialised(new (std::nothrow) CardinalSplineTo(), [&](CardinalSplineTo* action) {
        return action->initWithDuration(duration, points, tension);
    });
}

// Refuses a null or empty list, so a successfully created action has at least one point to rest
// on.
bool CardinalSplineTo::initWithDuration(float duration, PointArray* points, float tension) {
    TESS_CHECK(points != nullptr && points->count() > 0,
               "Invalid configuration. It must at least have one control point", false);
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    setPoints(points);
    _tension = tension;
    return true;
}

CardinalSplineTo::~CardinalSplineTo() {
    releaseAndClear(_points);
}

// The list is shared, not copied: editing it afterwards changes the path of this action. clone()
// and reverse() give the new action a list of its own.
void CardinalSplineTo::setPoints(PointArray* points) {
    assignRetained(_points, points);
}

void CardinalSplineTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // One segment's share of the time; infinite for a single point.
    _deltaT = 1.0f / static_cast<float>(_points->count() - 1);
    if (target != nullptr) {
        // The reference for spotting outside moves. Without it the first update would take the
        // node's whole position for a move.
        _previousPosition = target->getPosition();
    }
    _accumulatedDiff = Vec2::ZERO;
}

CardinalSplineTo* CardinalSplineTo::clone() const {
    PointArray* points = _points->clone();
    return points != nullptr ? CardinalSplineTo::create(_duration, points, _tension) : nullptr;
}

// The points are absolute, so the same ones in opposite order are enough. The reversed path begins
// at the former last point, wherever the node is.
CardinalSplineTo* CardinalSplineTo::reverse() const {
    PointArray* reversed = _points->reverse();
    return reversed != nullptr ? CardinalSplineTo::create(_duration, reversed, _tension) : nullptr;
}

void CardinalSplineTo::update(float time) {
    if (_target == nullptr || _points == nullptr || _points->count() == 0) {
        return;
    }
    Vec2 newPos;
    if (_points->count() == 1) {
        // No segment to follow: the node rests on the point.
        newPos = _points->getControlPointAtIndex(0);
    } else {
        ssize_t p = 0;
        float lt = 0.0f;
        // Handled apart so that rounding cannot miss the end: p + 1 is clamped to the last point,
        // and lt = 1 puts the full weight on it.
        if (time == 1.0f) {
            p = _points->count() - 1;
            lt = 1.0f;
        } else {
            // With 5 points _deltaT is 0.25. Time 0.6 gives segment 2.4, so p is 2 and lt is (0.6
            // - 0.5) / 0.25 = 0.4: the node is between points 2 and 3, with 1 and 4 as neighbours.
            float segment = time / _deltaT;
            if (!std::isfinite(segment) || std::fabs(segment) > kLargestSegment) {
                return; // no segment for such a time
            }
            // The cast truncates toward zero, so a slightly negative time stays in the first
            // segment with a negative lt: with 5 points, -0.1 gives p = 0 and lt = -0.4.
            p = static_cast<ssize_t>(segment);
            lt = (time - _deltaT * static_cast<float>(p)) / _deltaT;
        }
        // At the ends the clamped lookup repeats the first or last point in place of the absent
        // neighbour.
        Vec2 pp0 = _points->getControlPointAtIndex(p - 1);
        Vec2 pp1 = _points->getControlPointAtIndex(p + 0);
        Vec2 pp2 = _points->getControlPointAtIndex(p + 1);
        Vec2 pp3 = _points->getControlPointAtIndex(p + 2);
        newPos = tsCardinalSplineAt(pp0, pp1, pp2, pp3, _tension, lt);
    }

    // Moves by others since the last step are added on the steps that see
    // them (a NaN difference counts as a move).
    Vec2 diff = _target->getPosition() - _previousPosition;
    if (!(diff.x == 0.0f) || !(diff.y == 0.0f)) {
        _accumulatedDiff = _accumulatedDiff + diff;
        newPos = newPos + _accumulatedDiff;
    }
    updatePosition(newPos);
}

void CardinalSplineTo::updatePosition(Vec2& newPos) {
    _target->setPosition(newPos);
    // Must hold exactly what was set on the node, or the next update would mistake the action's
    // own step for a move by others.
    _previousPosition = newPos;
}

// -------------------------------------------------------- CardinalSplineBy

namespace {

// The offsets of a By spline run backwards: element k is P(n-1-k) - P(n-1) -
// P0, so a node that ran the spline and then this one is back where it was.
PointArray* reversedOffsets(PointArray* points) {
    // Works on a copy, as the steps below overwrite points that the running action may still use.
    // For x values 5, 10, 30 the differences are 5, 5, 20, and the result is -5, -25, -30.
    PointArray* copyConfig = points->clone();
    if (copyConfig == nullptr) {
        return nullptr;
    }
    const ssize_t total = copyConfig->count();

    // Absolute offsets to differences between neighbours.
    Vec2 p = copyConfig->getControlPointAtIndex(0);
    for (ssize_t i = 1; i < total; ++i) {
        Vec2 current = copyConfig->getControlPointAtIndex(i);
        Vec2 diff = current - p;
        copyConfig->replaceControlPoint(diff, i);
        // Keeps the original value, since element i now holds a difference and the next round
        // needs the absolute offset.
        p = current;
    }

    PointArray* reversed = copyConfig->reverse();
    if (reversed == nullptr) {
        return nullptr;
    }
    // The first offset has no neighbour before it and landed at the end of the reversed list. It
    // moves to the front, negated, as the value the sums start from; in the example 20, 5, 5
    // becomes -5, 20, 5.
    p = reversed->getControlPointAtIndex(total - 1);
    reversed->removeControlPointAtIndex(total - 1);
    p = -p;
    reversed->insertControlPoint(p, 0);

    // Negated differences back to running offsets.
    for (ssize_t i = 1; i < total; ++i) {
        Vec2 current = -reversed->getControlPointAtIndex(i);
        Vec2 sum = current + p;
        reversed->replaceControlPoint(sum, i);
        // Carries the running sum on: -5, then -20 - 5 = -25, then -5 - 25 = -30.
        p = sum;
    }
    return reversed;
}

} // namespace

CardinalSplineBy* CardinalSplineBy::create(float duration, PointArray* points, float tension) {
    return autoreleaseIfInitialised(new (std::nothrow) CardinalSplineBy(), [&](CardinalSplineBy* action) {
        return action->initWithDuration(duration, points, tension);
    });
}

void CardinalSplineBy::startWithTarget(Node* target) {
    CardinalSplineTo::startWithTarget(target);
    if (target != nullptr) {
        // Taken anew at each start, so running the action again continues from wherever the node
        // is by then.
        _startPosition = target->getPosition();
    }
}

// Turns the spline's offset into a position. The sum, not the offset, goes into _previousPosition,
// because update() compares it with the node's actual position.
void CardinalSplineBy::updatePosition(Vec2& newPos) {
    Vec2 position = newPos + _startPosition;
    _target->setPosition(position);
    _previousPosition = position;
}

CardinalSplineBy* CardinalSplineBy::clone() const {
    PointArray* points = _points->clone();
    return points != nullptr ? CardinalSplineBy::create(_duration, points, _tension) : nullptr;
}

// Reordering alone would not lead back, because the points are offsets from the start;
// reversedOffsets() re-bases them on the far end.
CardinalSplineBy* CardinalSplineBy::reverse() const {
    PointArray* reversed = reversedOffsets(_points);
    return reversed != nullptr ? CardinalSplineBy::create(_duration, reversed, _tension) : nullptr;
}

// ------------------------------------------------------------ Catmull-Rom

namespace {
// Makes the factor s in tsCardinalSplineAt() equal to 0.25.
constexpr float kCatmullRomTension = 0.5f;
}

CatmullRomTo* CatmullRomTo::create(float duration, PointArray* points) {
    return autoreleaseIfInitialised(new (std::nothrow) CatmullRomTo(),
                                    [&](CatmullRomTo* action) { return action->initWithDuration(duration, points); });
}

bool CatmullRomTo::initWithDuration(float duration, PointArray* points) {
    return CardinalSplineTo::initWithDuration(duration, points, kCatmullRomTension);
}

// Overridden so that the copy is a CatmullRomTo and not the base type; the tension needs no
// copying, as initWithDuration() sets it.
CatmullRomTo* CatmullRomTo::clone() const {
    PointArray* points = _points->clone();
    return points != nullptr ? CatmullRomTo::create(_duration, points) : nullptr;
}

CatmullRomTo* CatmullRomTo::reverse() const {
    PointArray* reversed = _points->reverse();
    return reversed != nullptr ? CatmullRomTo::create(_duration, reversed) : nullptr;
}

CatmullRomBy* CatmullRomBy::create(float duration, PointArray* points) {
    return autoreleaseIfInitialised(new (std::nothrow) CatmullRomBy(),
                                    [&](CatmullRomBy* action) { return action->initWithDuration(duration, points); });
}

// Same checks and setup as the other splines: a null or empty list makes it return false.
bool CatmullRomBy::initWithDuration(float duration, PointArray* points) {
    return CardinalSplineTo::initWithDuration(duration, points, kCatmullRomTension);
}

CatmullRomBy* CatmullRomBy::clone() const {
    PointArray* points = _points->clone();
    return points != nullptr ? CatmullRomBy::create(_duration, points) : nullptr;
}

// Uses the re-based offsets like CardinalSplineBy::reverse(), and returns null if the list cannot
// be built.
CatmullRomBy* CatmullRomBy::reverse() const {
    PointArray* reversed = reversedOffsets(_points);
    return reversed != nullptr ? CatmullRomBy::create(_duration, reversed) : nullptr;
}

} // namespace tess
