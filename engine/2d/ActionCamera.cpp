/*
 * Turns a node by building a look-at matrix from three vectors and handing it to the node as an
 * additional transform. Each setter stores its vector and rebuilds the matrix at once through
 * updateTransform(). The orbit works on top of this: its update() computes a new eye from radius
 * and angles and passes it to setEye(), so each step ends in one rebuild. Starting must come
 * before updating, because the start fills in NaN values and converts the start angles to the
 * radians that update() reads.
 */
#include "engine/2d/ActionCamera.h"

#include "engine/2d/Node.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/math/Mat4.h"

#include <cmath>
#include <new>

namespace tess {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kPi = 3.1415927f;

} // namespace

// ------------------------------------------------------------ ActionCamera

void ActionCamera::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
}

ActionCamera* ActionCamera::clone() const {
    return autoreleaseIfInitialised(new (std::nothrow) ActionCamera(), [](ActionCamera*) { return true; });
}

// OrbitCamera does not override this, so its reverse is a ReverseTime as well, not an orbit with
// negated deltas.
ActionInterval* ActionCamera::reverse() const {
    return ReverseTime::create(const_cast<ActionCamera*>(this));
}

void ActionCamera::restore() {
    _center.setZero();
    // Not zero: an eye lying on the centre would leave the look-at view without a direction.
    _eye.set(0.0f, 0.0f, FLT_EPSILON);
    _up.set(0.0f, 1.0f, 0.0f);
}

void ActionCamera::setEye(const Vec3& eye) {
    _eye = eye;
    updateTransform();
}

void ActionCamera::setEye(float x, float y, float z) {
    _eye.set(x, y, z);
    updateTransform();
}

void ActionCamera::setCenter(const Vec3& center) {
    _center = center;
    updateTransform();
}

void ActionCamera::setUp(const Vec3& up) {
    _up = up;
    updateTransform();
}

void ActionCamera::updateTransform() {
    // Without a target the vectors are merely stored; they take effect at the next rebuild that
    // has one.
    if (_target == nullptr) {
        return;
    }
    Mat4 lookupMatrix;
    Mat4::createLookAt(_eye.x, _eye.y, _eye.z, _center.x, _center.y, _center.z, _up.x, _up.y, _up.z,
                       &lookupMatrix);

    // Read at each rebuild, so a changed anchor point counts from the next set vector on.
    Vec2 anchor = _target->getAnchorPointInPoints();
    bool needsTranslation = !anchor.isZero();

    Mat4 mv = Mat4::IDENTITY;
    if (needsTranslation) {
        Mat4 t;
        Mat4::createTranslation(anchor.x, anchor.y, 0.0f, &t);
        mv = mv * t;
    }
    // The view sits between two opposite translations, which keeps the anchor point as the pivot.
    // For an anchor of (50, 20) they are (50, 20) and (-50, -20).
    mv = mv * lookupMatrix;
    if (needsTranslation) {
        Mat4 t;
        Mat4::createTranslation(-anchor.x, -anchor.y, 0.0f, &t);
        mv = mv * t;
    }
    _target->setAdditionalTransform(&mv);
}

// ------------------------------------------------------------- OrbitCamera

OrbitCamera* OrbitCamera::create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    return autoreleaseIfInitialised(new (std::nothrow) OrbitCamera(), [&](OrbitCamera* orbit) {
        return orbit->initWithDuration(t, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
    });
}

bool OrbitCamera::initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                   float angleX, float deltaAngleX) {
    if (!ActionInterval::initWithDuration(t)) {
        return false;
    }
    _radius = radius;
    _deltaRadius = deltaRadius;
    _angleZ = angleZ;
    _deltaAngleZ = deltaAngleZ;
    _angleX = angleX;
    _deltaAngleX = deltaAngleX;
    // The deltas can be converted now, but the start angles may still be NaN and wait for
    // startWithTarget().
    _radDeltaZ = deltaAngleZ * kDegreesToRadians;
    _radDeltaX = deltaAngleX * kDegreesToRadians;
    return true;
}

OrbitCamera* OrbitCamera::clone() const {
    return OrbitCamera::create(_duration, _radius, _deltaRadius, _angleZ, _deltaAngleZ, _angleX, _deltaAngleX);
}

void OrbitCamera::startWithTarget(Node* target) {
    ActionCamera::startWithTarget(target);

    float r = 0.0f;
    float zenith = 0.0f;
    float azimuth = 0.0f;
    // For the eye and centre at construction this yields radius 1, zenith 0 and azimuth 0.
    sphericalRadius(&r, &zenith, &azimuth);
    // Values given as NaN come from the eye, once.
    if (std::isnan(_radius)) {
        _radius = r;
    }
    if (std::isnan(_angleZ)) {
        _angleZ = zenith * kRadiansToDegrees;
    }
    if (std::isnan(_angleX)) {
        _angleX = azimuth * kRadiansToDegrees;
    }
    _radZ = _angleZ * kDegreesToRadians;
    _radX = _angleX * kDegreesToRadians;
}

void OrbitCamera::update(float time) {
    // A radius of 1 at angleZ 90 and angleX 0 puts the eye FLT_EPSILON from the centre along +x;
    // raising angleX to 90 carries it round to +y.
    float r = (_radius + _deltaRadius * time) * FLT_EPSILON;
    float za = _radZ + _radDeltaZ * time;
    float xa = _radX + _radDeltaX * time;

    float i = sinf(za) * cosf(xa) * r + _center.x;
    float j = sinf(za) * sinf(xa) * r + _center.y;
    float k = cosf(za) * r + _center.z;
    setEye(i, j, k);
}

void OrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth) {
    float ex = _eye.x - _center.x;
    float ey = _eye.y - _center.y;
    float ez = _eye.z - _center.z;

    float r = sqrtf(powf(ex, 2.0f) + powf(ey, 2.0f) + powf(ez, 2.0f));
    float s = sqrtf(powf(ex, 2.0f) + powf(ey, 2.0f));
    // An eye straight along z from the centre has no distance in the xy plane; the substitute
    // avoids 0/0 and makes the azimuth 0.
    if (s == 0.0f) {
        s = FLT_EPSILON;
    }
    if (r == 0.0f) {
        r = FLT_EPSILON;
    }

    *zenith = acosf(ez / r);
    // asinf only covers -90 to 90 degrees, so the half with negative x is mirrored. For ex = -1
    // and ey = 1, asinf gives 45 degrees and the azimuth becomes 135.
    if (ex < 0.0f) {
        *azimuth = kPi - asinf(ey / s);
    } else {
        *azimuth = asinf(ey / s);
    }
    *newRadius = r / FLT_EPSILON;
}

} // namespace tess
