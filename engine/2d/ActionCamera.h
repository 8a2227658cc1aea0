// Camera actions: turn a node in 3-D by looking at it from a movable eye.
//
// ActionCamera keeps an eye, a centre and an up direction and installs the
// look-at view from them, pivoted on the node's anchor point, as the node's
// additional transform whenever one of them is set. OrbitCamera moves the
// eye over a sphere around the centre: radius (in units of FLT_EPSILON, the
// distance of the initial eye), polar angle from +z and azimuth from +x,
// each running linearly over the duration. A radius or angle given as NaN is
// taken from the eye when the action first starts. Nothing undoes the
// transform when the action ends; whoever ran it clears it.
//
// The setters need the action's target: use them while it runs. Threads:
// main thread only.
#pragma once

#include "engine/2d/ActionInterval.h"
#include "engine/math/Vec3.h"

#include <cfloat>

namespace tess {

class ActionCamera : public ActionInterval {
public:
    // Only records the target: the node is not touched until a vector is set.
    void startWithTarget(Node* target) override;
    // A new camera action in its state at construction; nothing is copied.
    ActionCamera* clone() const override;
    // Plays a copy of this action backwards in time.
    ActionInterval* reverse() const override;

    void setEye(const Vec3& eye);
    void setEye(float x, float y, float z);
    const Vec3& getEye() const { return _eye; }
    void setCenter(const Vec3& center);
    const Vec3& getCenter() const { return _center; }
    void setUp(const Vec3& up);
    const Vec3& getUp() const { return _up; }

    // Back to the vectors at construction; the transform is not rebuilt.
    void restore();
    // Installs the look-at view about the anchor point on the target.
    void updateTransform();

protected:
    ActionCamera() = default;

    Vec3 _center{0.0f, 0.0f, 0.0f};
    Vec3 _eye{0.0f, 0.0f, FLT_EPSILON};
    Vec3 _up{0.0f, 1.0f, 0.0f};
};

class OrbitCamera : public ActionCamera {
public:
    // Angles in degrees.
    static OrbitCamera* create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);

    // The eye relative to the centre: radius (units of FLT_EPSILON), zenith
    // and azimuth (radians).
    void sphericalRadius(float* newRadius, float* zenith, float* azimuth);

    // Carries values filled in at a start, not the NaNs given.
    OrbitCamera* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    [[nodiscard]] bool initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                        float angleX, float deltaAngleX);

protected:
    OrbitCamera() = default;

    float _radius = 0.0f;
    float _deltaRadius = 0.0f;
    float _angleZ = 0.0f;
    float _deltaAngleZ = 0.0f;
    float _angleX = 0.0f;
    float _deltaAngleX = 0.0f;
    float _radZ = 0.0f;
    float _radDeltaZ = 0.0f;
    float _radX = 0.0f;
    float _radDeltaX = 0.0f;
};

} // namespace tess
