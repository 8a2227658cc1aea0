// tess::Camera: a node that decides how a scene is seen.
//
// A camera owns a projection matrix, derives its view matrix from its own
// place in the tree (the inverse of its node-to-world transform, recomputed
// only when that transform changed) and caches their product, the
// view-projection that the scene loads before visiting the tree for this
// camera. Its flag is matched against the nodes' camera masks; its depth
// and optional frame buffer fix its place in the scene's drawing order
// (render order = frame buffer id × 256, or 0x7F00 for the window, plus
// the signed depth); its background brush prepares the viewport before the
// pass.
//
// Two process-wide values live here: the camera whose pass is being drawn
// (null outside a pass) and the default viewport in pixels, set by the GL
// view, used by every camera that draws to the window.
//
// Main thread only. A point in the camera's plane handed to project, or a
// null pointer handed to unproject, is a logged refusal that answers zero.
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/2d/Node.h"
#include "engine/math/AABB.h"
#include "engine/math/Frustum.h"
#include "engine/platform/GLView.h"

#include <cstdint>

namespace tess {

class CameraBackgroundBrush;
class Scene;
namespace experimental {
class FrameBuffer;
}

enum class CameraFlag : uint16_t {
    DEFAULT = 1,
    USER1 = 1 << 1,
    USER2 = 1 << 2,
    USER3 = 1 << 3,
    USER4 = 1 << 4,
    USER5 = 1 << 5,
    USER6 = 1 << 6,
    USER7 = 1 << 7,
    USER8 = 1 << 8,
};

class Camera : public Node {
public:
    enum class Type {
        PERSPECTIVE = 1,
        ORTHOGRAPHIC = 2,
    };

    // Render order of a camera without a frame buffer, before its depth.
    static constexpr int kWindowRenderOrderBase = 0x7F00;

    // Follows the Director's projection; depth 0.
    static Camera* create();
    // Depth -1 (drawn before a scene's default camera).
    static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane,
                                     float farPlane);
    static Camera* createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);
    // The running scene's default camera; null when no scene runs.
    static Camera* getDefaultCamera();

    static const Camera* getVisitingCamera() { return _visitingCamera; }
    static const experimental::Viewport& getDefaultViewport() { return _defaultViewport; }
    static void setDefaultViewport(const experimental::Viewport& viewport) {
        _defaultViewport = viewport;
    }

    ~Camera() override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    // Turns the camera at its position towards the target.
    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0.0f, 1.0f, 0.0f));

    bool initDefault();
    bool initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    bool initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    Type getType() const { return _type; }
    const Mat4& getProjectionMatrix() const { return _projection; }
    const Mat4& getViewMatrix() const;
    const Mat4& getViewProjectionMatrix() const;
    // projection = matrix × projection.
    void setAdditionalProjection(const Mat4& matrix);

    // A world point to window points: origin top-left (project) or
    // bottom-left (projectGL). The point's depth is not returned.
    Vec2 project(const Vec3& src) const;
    Vec2 projectGL(const Vec3& src) const;
    // A window point with a depth in [0, 1] (0 the near plane) to the world.
    Vec3 unproject(const Vec3& src) const;
    void unproject(const Size& size, const Vec3* src, Vec3* dst) const;
    Vec3 unprojectGL(const Vec3& src) const;
    void unprojectGL(const Size& size, const Vec3* src, Vec3* dst) const;

    // False only when the box lies wholly outside one of the clip planes.
    bool isVisibleInFrustum(const AABB* aabb) const;
    // The distance of the transform's translation in front of the camera.
    float getDepthInView(const Mat4& transform) const;

    void setDepth(int8_t depth);
    int8_t getDepth() const { return _depth; }
    int getRenderOrder() const;
    unsigned short getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(CameraFlag flag) { _cameraFlag = static_cast<unsigned short>(flag); }
    float getFarPlane() const { return _farPlane; }
    float getNearPlane() const { return _nearPlane; }

    // Joins the scene's camera list (leaving the previous one's); null leaves.
    void setScene(Scene* scene);
    Scene* getRegisteredScene() const { return _scene; }

    // Whether this camera's own transform changed since its previous visit.
    bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }

    void setBackgroundBrush(CameraBackgroundBrush* brush);
    CameraBackgroundBrush* getBackgroundBrush() const { return _clearBrush.get(); }
    void clearBackground();

    // The render target of the pass; null draws to the window.
    void setFrameBufferObject(experimental::FrameBuffer* fbo);
    experimental::FrameBuffer* getFrameBufferObject() const { return _fbo.get(); }
    // Fractions of the frame buffer's size; used only with a frame buffer.
    void setViewport(const experimental::Viewport& viewport) {
        _viewport = viewport;
        FrameDirty::mark();
    }
    const experimental::Viewport& getViewport() const { return _viewport; }
    void applyFrameBufferObject();
    void applyViewport();
    void apply();

    static Camera* _visitingCamera;
    static experimental::Viewport _defaultViewport;

protected:
    Camera();

    friend class Scene;

    Scene* _scene = nullptr; // not retained
    Mat4 _projection;
    mutable Mat4 _view;
    mutable Mat4 _viewInv; // the node-to-world transform the view was computed from
    mutable Mat4 _viewProjection;
    Vec3 _up;
    Type _type = Type::PERSPECTIVE;
    float _fieldOfView = 0.0f;
    float _zoom[2] = {0.0f, 0.0f};
    float _aspectRatio = 0.0f;
    float _nearPlane = 0.0f;
    float _farPlane = 0.0f;
    mutable bool _viewProjectionDirty = true;
    bool _viewProjectionUpdated = false;
    unsigned short _cameraFlag = 1;
    mutable Frustum _frustum;
    mutable bool _frustumDirty = true;
    int8_t _depth = -1;
    RefPtr<CameraBackgroundBrush> _clearBrush;
    experimental::Viewport _viewport;
    RefPtr<experimental::FrameBuffer> _fbo;
};

} // namespace tess
