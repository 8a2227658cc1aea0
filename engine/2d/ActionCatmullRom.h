// Point arrays and the spline actions that move a node through them.
//
// PointArray is a reference-counted list of 2-D control points (each point
// allocated on its own and owned by the array). tsCardinalSplineAt evaluates
// one segment of a cardinal spline; the drawing code draws curves with it.
// CardinalSplineTo moves its node along the spline through the points over
// its duration; the By form reads the points as offsets from where the node
// was when it started; the Catmull-Rom forms fix the tension at 0.5. The
// actions share the caller's array (later changes reach a running action);
// their clones copy it.
//
// Indices out of range are broken preconditions: logged, no effect (a read
// answers the origin). getControlPointAtIndex clamps its index into the
// list. A spline over a single point rests on it.
//
// Threads: main thread only. Failure: create returns null for an empty
// array.
#pragma once

#include "engine/2d/ActionInterval.h"
#include "engine/math/Vec2.h"

#include <sys/types.h>

#include <vector>

namespace tess {

class PointArray : public Ref, public Clonable {
public:
    // An empty array; the capacity is not used.
    static PointArray* create(ssize_t capacity);

    bool initWithCapacity(ssize_t capacity);
    ~PointArray() override;

    // Appends a copy.
    void addControlPoint(Vec2 controlPoint);
    // The copy ends up at index (0..count; count appends).
    void insertControlPoint(Vec2& controlPoint, ssize_t index);
    // Overwrites the point at index (0..count - 1) in place.
    void replaceControlPoint(Vec2& controlPoint, ssize_t index);
    // Removes and frees the point at index (0..count - 1).
    void removeControlPointAtIndex(ssize_t index);
    // A copy of the point at index clamped into the list.
    Vec2 getControlPointAtIndex(ssize_t index);
    ssize_t count() const;

    // A new array with copies of the points in reverse order.
    PointArray* reverse() const;
    // Reverses the values in place; the point objects stay.
    void reverseInline();

    PointArray* clone() const override;

    // The list itself: whoever changes it changes the array.
    const std::vector<Vec2*>* getControlPoints() const { return _controlPoints; }
    // Frees the current points and adopts the list and its points.
    void setControlPoints(std::vector<Vec2*>* controlPoints);

protected:
    PointArray() = default;

    std::vector<Vec2*>* _controlPoints = nullptr; // owned, with its points
};

// The point at local time t of the segment from p1 to p2 of the cardinal
// spline through p0..p3: p1 at t = 0, p2 at t = 1.
Vec2 tsCardinalSplineAt(Vec2& p0, Vec2& p1, Vec2& p2, Vec2& p3, float tension, float t);

class CardinalSplineTo : public ActionInterval {
public:
    static CardinalSplineTo* create(float duration, PointArray* points, float tension);

    PointArray* getPoints() { return _points; }
    // Retains the new array before releasing the old one.
    void setPoints(PointArray* points);

    CardinalSplineTo* clone() const override;
    CardinalSplineTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;
    // Puts the node at the spline position and remembers it.
    virtual void updatePosition(Vec2& newPos);

    [[nodiscard]] bool initWithDuration(float duration, PointArray* points, float tension);
    ~CardinalSplineTo() override;

protected:
    CardinalSplineTo() = default;

    PointArray* _points = nullptr; // one reference
    float _deltaT = 0.0f;
    float _tension = 0.0f;
    Vec2 _previousPosition;
    Vec2 _accumulatedDiff;
};

class CardinalSplineBy : public CardinalSplineTo {
public:
    static CardinalSplineBy* create(float duration, PointArray* points, float tension);

    CardinalSplineBy* clone() const override;
    CardinalSplineBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void updatePosition(Vec2& newPos) override;

protected:
    CardinalSplineBy() = default;

    Vec2 _startPosition;
};

class CatmullRomTo : public CardinalSplineTo {
public:
    static CatmullRomTo* create(float duration, PointArray* points);

    CatmullRomTo* clone() const override;
    CatmullRomTo* reverse() const override;

    [[nodiscard]] bool initWithDuration(float duration, PointArray* points);

protected:
    CatmullRomTo() = default;
};

class CatmullRomBy : public CardinalSplineBy {
public:
    static CatmullRomBy* create(float duration, PointArray* points);

    CatmullRomBy* clone() const override;
    CatmullRomBy* reverse() const override;

    [[nodiscard]] bool initWithDuration(float duration, PointArray* points);

protected:
    CatmullRomBy() = default;
};

} // namespace tess
