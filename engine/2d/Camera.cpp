/*
 * Turns the camera node's placement and projection into the matrices, point conversions and GL
 * state of a drawing pass. The init methods set the projection and raise two dirty flags;
 * getViewMatrix raises the same flags when it finds the node has moved, and the view-projection
 * and the frustum are each rebuilt by the next request that finds their own flag up. Projecting
 * and unprojecting go through getViewProjectionMatrix, so they see a move at once. setScene keeps
 * the scene's list of cameras in step with _scene, which depth and frame buffer changes use to
 * have that list's order renewed.
 */
#include "engine/2d/Camera.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/CameraBackgroundBrush.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vec4.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace tess {

Camera* Camera::_visitingCamera = nullptr;
experimental::Viewport Camera::_defaultViewport(0.0f, 0.0f, 0.0f, 0.0f);

Camera::Camera() : _viewport(0.0f, 0.0f, 0.0f, 0.0f) {
    _frustum.setClipZ(true);
    // 1.0 is the far plane in window depth; clearBackground recognises this brush and can skip it
    // when the window's depth is already there.
    _clearBrush = CameraBackgroundBrush::createDepthBrush(1.0f);
}

Camera::~Camera() {
    _fbo.reset();
    _clearBrush.reset();
}

Camera* Camera::create() {
    auto* camera = new (std::nothrow) Camera();
    if (!camera) {
        return nullptr;
    }
    camera->initDefault();
    camera->autorelease();
    // The field starts at -1, so this lifts the camera above those made by the other two
    // factories.
    camera->setDepth(0);
    return camera;
}

Camera* Camera::createPerspective(float fieldOfView, float aspectRatio, float nearPlane,
                                  float farPlane) {
    auto* camera = new (std::nothrow) Camera();
    if (!camera) {
        return nullptr;
    }
    camera->initPerspective(fieldOfView, aspectRatio, nearPlane, farPlane);
    camera->autorelease();
    return camera;
}

Camera* Camera::createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane) {
    auto* camera = new (std::nothrow) Camera();
    if (!camera) {
        return nullptr;
    }
    camera->initOrthographic(zoomX, zoomY, nearPlane, farPlane);
    camera->autorelease();
    return camera;
}

Camera* Camera::getDefaultCamera() {
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? scene->getDefaultCamera() : nullptr;
}

bool Camera::initDefault() {
    Director* director = Director::getInstance();
    const Size size = director->getWinSize();
    switch (director->getProjection()) {
    case Director::Projection::_2D:
        // The view box starts at the camera's origin, so with the camera at (0, 0, 0) one world
        // unit is one window point and z from -1024 to 1024 is in range.
        initOrthographic(size.width, size.height, -1024.0f, 1024.0f);
        setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
        setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
        break;
    case Director::Projection::_3D: {
        const float zeye = director->getZEye();
        // The far plane lies half a window height behind the z = 0 plane: with a height of 640 and
        // zeye 554 it is 554 + 320 = 874 from the eye.
        initPerspective(60.0f, size.width / size.height, 10.0f, zeye + size.height / 2.0f);
        const Vec3 eye(size.width / 2.0f, size.height / 2.0f, zeye);
        const Vec3 center(size.width / 2.0f, size.height / 2.0f, 0.0f);
        const Vec3 up(0.0f, 1.0f, 0.0f);
        // The position has to be set before lookAt, which derives its direction from it.
        setPosition3D(eye);
        lookAt(center, up);
        break;
    }
    default:
        log("unrecognized projection");
        break;
    }
    return true;
}

bool Camera::initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane) {
    _fieldOfView = fieldOfView;
    _aspectRatio = aspectRatio;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    Mat4::createPerspective(_fieldOfView, _aspectRatio, _nearPlane, _farPlane, &_projection);
    _type = Type::PERSPECTIVE;
    _viewProjectionDirty = true;
    FrameDirty::mark();
    _frustumDirty = true;
    return true;
}

// The zooms are the right and top edges of the view box in world units, with left and bottom at 0.
// The camera's position is therefore the lower left corner of what it shows, not the centre.
bool Camera::initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane) {
    _zoom[0] = zoomX;
    _zoom[1] = zoomY;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    Mat4::createOrthographicOffCenter(0.0f, _zoom[0], 0.0f, _zoom[1], _nearPlane, _farPlane,
                                      &_projection);
    _type = Type::ORTHOGRAPHIC;
    _viewProjectionDirty = true;
    FrameDirty::mark();
    _frustumDirty = true;
    return true;
}

// Compares the current world transform byte for byte with the one behind the cached view and
// inverts only on a difference. The result is a reference to the member, so a later call can
// change what an earlier caller holds.
const Mat4& Camera::getViewMatrix() const {
    Mat4 viewInv(getNodeToWorldTransform());
    static constexpr size_t kMatrixBytes = sizeof(viewInv.m);
    if (std::memcmp(viewInv.m, _viewInv.m, kMatrixBytes) != 0) {
        _viewProjectionDirty = true;
        FrameDirty::mark();
        _frustumDirty = true;
        _viewInv = viewInv;
        _view = viewInv.getInversed();
    }
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const {
    // Must come before the flag is tested, because this call is what raises it after a move.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

void Camera::setAdditionalProjection(const Mat4& matrix) {
    FrameDirty::mark();
    // Multiplied onto the current projection, so repeated calls accumulate; initPerspective or
    // initOrthographic starts again from a plain one.
    _projection = matrix * _projection;
    _viewProjectionDirty = true;
    FrameDirty::mark();
    _frustumDirty = true;
    getViewProjectionMatrix();
}

// Builds an orthonormal basis and stores it as a rotation. The target must differ from the
// position and up must not be parallel to the line between them, or a cross product or
// normalisation has no direction to work with. From (0, 0, 10) towards the origin with up (0, 1,
// 0) the axes come out as x (1, 0, 0), y (0, 1, 0), z (0, 0, 1): no rotation.
void Camera::lookAt(const Vec3& lookAtPos, const Vec3& up) {
    Vec3 upv = up;
    upv.normalize();
    // Points from the target back to the camera, since the camera looks along its negative z axis.
    Vec3 zaxis = getPosition3D() - lookAtPos;
    zaxis.normalize();

    Vec3 xaxis;
    Vec3::cross(upv, zaxis, &xaxis);
    xaxis.normalize();
    Vec3 yaxis;
    // Recomputed from the other two axes, so an up vector that is not perpendicular to the view
    // direction still gives a right-angled basis.
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    Mat4 rotation;
    // Column-major storage: each axis fills one column.
    rotation.m[0] = xaxis.x;
    rotation.m[1] = xaxis.y;
    rotation.m[2] = xaxis.z;
    rotation.m[3] = 0.0f;
    rotation.m[4] = yaxis.x;
    rotation.m[5] = yaxis.y;
    rotation.m[6] = yaxis.z;
    rotation.m[7] = 0.0f;
    rotation.m[8] = zaxis.x;
    rotation.m[9] = zaxis.y;
    rotation.m[10] = zaxis.z;
    rotation.m[11] = 0.0f;

    Quaternion quaternion;
    Quaternion::createFromRotationMatrix(rotation, &quaternion);
    quaternion.normalize();
    setRotationQuat(quaternion);
}

namespace {
// Normalised device x and y of a world point, or false when it lies in the
// camera's plane.
bool toNDC(const Mat4& viewProjection, const Vec3& src, float* ndcX, float* ndcY) {
    Vec4 clipPos;
    viewProjection.transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clipPos);
    // Leaves before the divisions below. Under a plain orthographic projection w stays 1, so this
    // concerns perspective cameras.
    TESS_CHECK(clipPos.w != 0.0f, "clipPos.w can't be 0.0f!", false);
    *ndcX = clipPos.x / clipPos.w;
    *ndcY = clipPos.y / clipPos.w;
    return true;
}
} // namespace

Vec2 Camera::project(const Vec3& src) const {
    const Size viewport = Director::getInstance()->getWinSize();
    float ndcX = 0.0f;
    float ndcY = 0.0f;
    if (!toNDC(getViewProjectionMatrix(), src, &ndcX, &ndcY)) {
        return Vec2::ZERO;
    }
    Vec2 screenPos;
    screenPos.x = (ndcX + 1.0f) * 0.5f * viewport.width;
    // Flips y for the top-left origin: at a height of 640, ndcY 0.5 gives (1 - 0.75) * 640 = 160,
    // where projectGL gives 480.
    screenPos.y = (1.0f - (ndcY + 1.0f) * 0.5f) * viewport.height;
    return screenPos;
}

Vec2 Camera::projectGL(const Vec3& src) const {
    const Size viewport = Director::getInstance()->getWinSize();
    float ndcX = 0.0f;
    float ndcY = 0.0f;
    if (!toNDC(getViewProjectionMatrix(), src, &ndcX, &ndcY)) {
        return Vec2::ZERO;
    }
    Vec2 screenPos;
    screenPos.x = (ndcX + 1.0f) * 0.5f * viewport.width;
    screenPos.y = (ndcY + 1.0f) * 0.5f * viewport.height;
    return screenPos;
}

Vec3 Camera::unproject(const Vec3& src) const {
    Vec3 dst;
    unproject(Director::getInstance()->getWinSize(), &src, &dst);
    return dst;
}

Vec3 Camera::unprojectGL(const Vec3& src) const {
    Vec3 dst;
    unprojectGL(Director::getInstance()->getWinSize(), &src, &dst);
    return dst;
}

namespace {
// Takes x, y and depth as fractions from 0 to 1, stretches them to the -1 to 1 clip cube and sends
// them through the inverse view-projection. The matrix is inverted on every call, which adds up
// when many points are converted.
void unprojectNormalised(const Mat4& viewProjection, Vec4 screen, Vec3* dst) {
    screen.x = screen.x * 2.0f - 1.0f;
    screen.y = screen.y * 2.0f - 1.0f;
    screen.z = screen.z * 2.0f - 1.0f;
    viewProjection.getInversed().transformVector(screen, &screen);
    // Undoes the perspective scaling; with w at 0 the coordinates are passed on undivided.
    if (screen.w != 0.0f) {
        screen.x /= screen.w;
        screen.y /= screen.w;
        screen.z /= screen.w;
    }
    dst->x = screen.x;
    dst->y = screen.y;
    dst->z = screen.z;
}
} // namespace

void Camera::unproject(const Size& viewport, const Vec3* src, Vec3* dst) const {
    TESS_CHECK(src != nullptr && dst != nullptr, "vec3 can not be null");
    // The inverse of the flip in project: y 160 at a height of 640 becomes 0.75, which the helper
    // maps to 0.5.
    const Vec4 screen(src->x / viewport.width, (viewport.height - src->y) / viewport.height,
                      src->z, 1.0f);
    unprojectNormalised(getViewProjectionMatrix(), screen, dst);
}

void Camera::unprojectGL(const Size& viewport, const Vec3* src, Vec3* dst) const {
    TESS_CHECK(src != nullptr && dst != nullptr, "vec3 can not be null");
    const Vec4 screen(src->x / viewport.width, src->y / viewport.height, src->z, 1.0f);
    unprojectNormalised(getViewProjectionMatrix(), screen, dst);
}

bool Camera::isVisibleInFrustum(const AABB* aabb) const {
    TESS_CHECK(aabb != nullptr, "aabb can not be null", false);
    // Notices a move since the view was last asked for.
    getViewMatrix();
    // The frustum has its own flag because getViewProjectionMatrix may already have cleared the
    // other one for a different caller; sharing one would leave stale planes here.
    if (_frustumDirty) {
        _frustum.initFrustum(getViewProjectionMatrix());
        _frustumDirty = false;
    }
    return !_frustum.isOutOfFrustum(*aabb);
}

// Applies only the third row of the view matrix to the translation and negates it, as points in
// front have negative view z. An unrotated camera at z = 10 and a transform at z = 4 give -(4 -
// 10) = 6. The inverse is computed afresh, so the cached view and its flags stay untouched.
float Camera::getDepthInView(const Mat4& transform) const {
    const Mat4 camWorldMat = getNodeToWorldTransform();
    const Mat4 viewMat = camWorldMat.getInversed();
    return -(viewMat.m[2] * transform.m[12] + viewMat.m[6] * transform.m[13] +
             viewMat.m[10] * transform.m[14] + viewMat.m[14]);
}

void Camera::setDepth(int8_t depth) {
    FrameDirty::mark();
    if (_depth != depth) {
        _depth = depth;
        if (_scene) {
            _scene->setCameraOrderDirty();
        }
    }
}

// The shift leaves 256 values per frame buffer id, enough for any signed 8-bit depth without
// overlapping the next id. Id 3 at depth -1 gives 768 - 1 = 767; the window at depth -1 gives
// 32512 - 1 = 32511.
int Camera::getRenderOrder() const {
    int result = 0;
    if (_fbo) {
        result = static_cast<int>(static_cast<uint32_t>(_fbo->getFID()) << 8);
    } else {
        result = kWindowRenderOrderBase;
    }
    return result + _depth;
}

// Edits the scene's camera vector directly, so it must not be called while that vector is being
// iterated.
void Camera::setScene(Scene* scene) {
    FrameDirty::mark();
    if (_scene == scene) {
        return;
    }
    if (_scene) {
        std::vector<Camera*>& cameras = _scene->_cameras;
        auto it = std::find(cameras.begin(), cameras.end(), this);
        if (it != cameras.end()) {
            // Erasing keeps the remaining cameras in their relative order, so no new sort is
            // requested.
            cameras.erase(it);
        }
        _scene = nullptr;
    }
    if (scene) {
        _scene = scene;
        std::vector<Camera*>& cameras = _scene->_cameras;
        // Guards against a second entry, which would list the same camera twice.
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
            _scene->setCameraOrderDirty();
        }
    }
}

void Camera::onEnter() {
    // A scene assigned through setScene before entering is kept; otherwise the camera joins the
    // one it sits in.
    if (_scene == nullptr) {
        if (Scene* scene = getScene()) {
            setScene(scene);
        }
    }
    Node::onEnter();
}

void Camera::onExit() {
    // Also drops a scene that was assigned by hand; on re-entry the camera joins the scene of its
    // tree.
    setScene(nullptr);
    Node::onExit();
}

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Copied before Node::visit runs, so it records the flag as it stood on arrival.
    _viewProjectionUpdated = _transformUpdated;
    Node::visit(renderer, parentTransform, parentFlags);
}

void Camera::setBackgroundBrush(CameraBackgroundBrush* brush) { FrameDirty::mark(); _clearBrush = brush; }

void Camera::clearBackground() {
    // The first pass into the window after the frame's clear finds the
    // depth at the far plane: a depth brush at 1.0 would write it again.
    const bool intoWindow = _fbo == nullptr || _fbo->isDefaultFBO();
    Renderer* renderer = Director::getInstance()->getRenderer();
    // Asked before the brush is looked at, so a window camera without a brush makes this call too.
    // The short circuit keeps cameras with an off-screen target from making it.
    const bool depthAtFar = intoWindow && renderer != nullptr && renderer->takeDepthAtFar();
    if (_clearBrush == nullptr) {
        return;
    }
    // The type test has to come first, as it is what makes the downcast valid.
    if (depthAtFar && _clearBrush->getBrushType() == CameraBackgroundBrush::BrushType::DEPTH &&
        static_cast<CameraBackgroundDepthBrush*>(_clearBrush.get())->getDepth() >= 1.0f) {
        return;
    }
    if (renderer != nullptr) {
        renderer->flushDeferredClear(); // the brush draws over the frame's clear
    }
    _clearBrush->drawBackground(this);
}

void Camera::setFrameBufferObject(experimental::FrameBuffer* fbo) {
    FrameDirty::mark();
    // The frame buffer id is part of the render order, so a new target can move the camera within
    // its scene.
    _fbo = fbo;
    if (_scene) {
        _scene->setCameraOrderDirty();
    }
}

void Camera::applyFrameBufferObject() {
    if (_fbo) {
        _fbo->applyFBO();
    } else {
        experimental::FrameBuffer::applyDefaultFBO();
    }
}

// The default viewport is already in pixels, while _viewport is scaled by the target's size: left
// 0.5 and width 0.5 on a 512-wide buffer give x 256 and width 256. The casts drop any fraction of
// a pixel.
void Camera::applyViewport() {
    if (_fbo == nullptr) {
        glViewport(static_cast<GLint>(_defaultViewport._left),
                   static_cast<GLint>(_defaultViewport._bottom),
                   static_cast<GLsizei>(_defaultViewport._width),
                   static_cast<GLsizei>(_defaultViewport._height));
    } else {
        const float width = static_cast<float>(_fbo->getWidth());
        const float height = static_cast<float>(_fbo->getHeight());
        glViewport(static_cast<GLint>(_viewport._left * width),
                   static_cast<GLint>(_viewport._bottom * height),
                   static_cast<GLsizei>(_viewport._width * width),
                   static_cast<GLsizei>(_viewport._height * height));
    }
}

// The GL viewport belongs to the context and does not follow the bound frame buffer, so both are
// set together on a change of target.
void Camera::apply() {
    applyFrameBufferObject();
    applyViewport();
}

} // namespace tess
