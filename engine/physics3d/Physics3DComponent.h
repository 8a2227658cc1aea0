// tess::Physics3DComponent: ties one 3D physics object to the node that
// owns the component.
//
// When the node enters a scene with a 3D physics world the object joins
// that world and the component joins the world's component list, just
// before the first listed component of its nearest ancestor (or at the
// front). Before each step the node's world transform without scale, times
// the inverse offset, places the object; after it, the object's transform
// times the offset places the node (position and rotation; the scale
// stays). A node scaled to zero along an axis keeps a valid rotation: the
// missing axis is rebuilt from the other two.
//
// The component keeps the world it joined (retained), so disabling and
// enabling take the object out and put it back, and a node that leaves and
// enters again stays out until it is enabled (and the component re-added).
// A component never outlives its place in the list: leaving the scene or
// being destroyed erases it.
//
// Main thread only.
#pragma once

#include "engine/2d/Component.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Mat4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vec3.h"

#include <string>

namespace tess {

class Physics3DObject;
class Physics3DWorld;

class Physics3DComponent : public Component {
public:
    enum PhysicsSyncFlag {
        NONE = 0,
        NODE_TO_PHYSICS = 1,
        PHYSICS_TO_NODE = 2,
        BOTH_WAYS = 3,
    };

    [[nodiscard]] static Physics3DComponent* create(Physics3DObject* physicsObj,
                                                    const Vec3& translateInPhysics = Vec3::ZERO,
                                                    const Quaternion& rotInPhsyics = Quaternion::identity());
    // "___Physics3DComponent___".
    static const std::string& getPhysics3DComponentName();

    ~Physics3DComponent() override;
    bool init() override;

    void setPhysics3DObject(Physics3DObject* physicsObj);
    Physics3DObject* getPhysics3DObject() const { return _physics3DObj.get(); }

    // The node-to-object offset: the rotation, then the translation.
    void setTransformInPhysics(const Vec3& translateInPhysics, const Quaternion& rotInPhsyics);
    void setSyncFlag(PhysicsSyncFlag syncFlag) { _syncFlag = syncFlag; }
    PhysicsSyncFlag getSyncFlag() const { return _syncFlag; }

    void addToPhysicsWorld(Physics3DWorld* world);
    // The world the component joined, or null.
    Physics3DWorld* getJoinedWorld() const { return _joinedWorld.get(); }

    void preSimulate();
    void postSimulate();
    void syncNodeToPhysics();
    void syncPhysicsToNode();

    void onEnter() override;
    void onExit() override;
    void setEnabled(bool b) override;

protected:
    Physics3DComponent() = default;

    void leaveComponentList();

    Mat4 _transformInPhysics;
    Mat4 _invTransformInPhysics;
    RefPtr<Physics3DObject> _physics3DObj;
    PhysicsSyncFlag _syncFlag = BOTH_WAYS;
    RefPtr<Physics3DWorld> _joinedWorld;
};

} // namespace tess
