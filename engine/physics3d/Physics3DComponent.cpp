/*
 * Ties a node to a 3-D physics object and copies transforms between them: preSimulate pushes the
 * node's to the object, postSimulate brings the object's back, each direction switched by its own
 * bit in _syncFlag. A fixed offset matrix and its cached inverse convert between the two frames,
 * with scale stripped on the way. Joining a world adds the object to it and enters the component
 * in that world's list of raw pointers, which exit and destruction must undo. The joined world is
 * remembered after exit, and enabling relies on it.
 */
#include "engine/physics3d/Physics3DComponent.h"

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/physics3d/Physics3DObject.h"
#include "engine/physics3d/Physics3DWorld.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tess {

namespace {

// Column-major storage: column c starts at element 4 * c, so c = 2 reads elements 8, 9 and 10.
Vec3 column(const Mat4& m, int c) {
    return Vec3(m.m[4 * c], m.m[4 * c + 1], m.m[4 * c + 2]);
}

void setColumn(Mat4& m, int c, const Vec3& v) {
    m.m[4 * c] = v.x;
    m.m[4 * c + 1] = v.y;
    m.m[4 * c + 2] = v.z;
}

Vec3 cross(const Vec3& a, const Vec3& b) {
    return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Divides each of the three basis columns by its length. A column of
// length zero (a node scaled to zero along that axis) is rebuilt as the
// cross product of the other two, so the basis stays a rotation; with two
// or more such columns the basis becomes the identity.
void removeScale(Mat4& m) {
    Vec3 columns[3];
    bool zero[3];
    int zeros = 0;
    for (int c = 0; c < 3; ++c) {
        columns[c] = column(m, c);
        const float length = columns[c].length();
        // The negated comparison also catches a NaN length. Scaling by the inverse of a zero, NaN
        // or infinite length would put NaN into the basis.
        zero[c] = !(length > 0.0f) || !std::isfinite(length);
        if (zero[c]) {
            ++zeros;
        } else {
            columns[c] = columns[c] * (1.0f / length);
        }
    }
    if (zeros == 1) {
        for (int c = 0; c < 3; ++c) {
            if (zero[c]) {
                // The wrapping indices keep the basis right-handed: for c = 1 this is column 2
                // cross column 0, and z cross x gives y. Both inputs are unit length by now but
                // need not be perpendicular, hence the normalize.
                columns[c] = cross(columns[(c + 1) % 3], columns[(c + 2) % 3]);
                columns[c].normalize();
            }
        }
    } else if (zeros > 1) {
        columns[0] = Vec3::UNIT_X;
        columns[1] = Vec3::UNIT_Y;
        columns[2] = Vec3::UNIT_Z;
    }
    // Only the basis is written back; the translation in elements 12 to 14 stays as it was.
    for (int c = 0; c < 3; ++c) {
        setColumn(m, c, columns[c]);
    }
}

// Scratch values shared by every component's copy to the node.
Vec3 s_scale;
Quaternion s_rotation;
Vec3 s_translation;

} // namespace

Physics3DComponent* Physics3DComponent::create(Physics3DObject* physicsObj, const Vec3& translateInPhysics,
                                               const Quaternion& rotInPhsyics) {
    return autoreleaseIfInitialised(new (std::nothrow) Physics3DComponent(), [&](Physics3DComponent* made) {
        if (!made->init()) {
            return false;
        }
        made->setPhysics3DObject(physicsObj);
        made->setTransformInPhysics(translateInPhysics, rotInPhsyics);
        return true;
    });
}

const std::string& Physics3DComponent::getPhysics3DComponentName() {
    static const std::string name = "___Physics3DComponent___";
    return name;
}

Physics3DComponent::~Physics3DComponent() {
    // Must run while _joinedWorld is still set, since the list is reached through it; otherwise
    // the world would keep a dangling pointer.
    leaveComponentList();
    // The object goes before the world, as when they were given up by hand.
    _physics3DObj = nullptr;
    _joinedWorld = nullptr;
}

bool Physics3DComponent::init() {
    setName(getPhysics3DComponentName());
    return Component::init();
}

void Physics3DComponent::setPhysics3DObject(Physics3DObject* physicsObj) {
    _physics3DObj = physicsObj;
}

// The matrix and its inverse must change together: one sync direction uses the first, the other
// the second.
void Physics3DComponent::setTransformInPhysics(const Vec3& translateInPhysics, const Quaternion& rotInPhsyics) {
    Mat4::createRotation(rotInPhsyics, &_transformInPhysics);
    _transformInPhysics.m[12] = translateInPhysics.x;
    _transformInPhysics.m[13] = translateInPhysics.y;
    _transformInPhysics.m[14] = translateInPhysics.z;
    _invTransformInPhysics = _transformInPhysics.getInversed();
}

void Physics3DComponent::addToPhysicsWorld(Physics3DWorld* world) {
    if (_physics3DObj == nullptr || world == nullptr) {
        return;
    }
    // Leaves the old world's list before the pointer is replaced, because leaveComponentList looks
    // in _joinedWorld.
    if (_joinedWorld != world) {
        leaveComponentList();
        _joinedWorld = world;
    }
    _physics3DObj->setPhysicsWorld(world);
    world->addPhysics3DObject(_physics3DObj.get());

    std::vector<Physics3DComponent*>& components = world->_physicsComponents;
    if (std::find(components.begin(), components.end(), this) != components.end()) {
        return;
    }
    // Goes in just before the component of the nearest listed ancestor, or at the front if there
    // is none: with P and Q listed, a child of P gives C, P, Q.
    Node* parent = _owner ? _owner->getParent() : nullptr;
    while (parent) {
        for (auto it = components.begin(); it != components.end(); ++it) {
            if ((*it)->getOwner() == parent) {
                components.insert(it, this);
                return;
            }
        }
        parent = parent->getParent();
    }
    components.insert(components.begin(), this);
}

// Keeps _joinedWorld, which setEnabled and onEnter still consult. Calling it again is harmless.
void Physics3DComponent::leaveComponentList() {
    if (_joinedWorld == nullptr) {
        return;
    }
    std::vector<Physics3DComponent*>& components = _joinedWorld->_physicsComponents;
    auto it = std::find(components.begin(), components.end(), this);
    if (it != components.end()) {
        components.erase(it);
    }
}

void Physics3DComponent::preSimulate() {
    if ((_syncFlag & NODE_TO_PHYSICS) && _physics3DObj && _owner) {
        syncNodeToPhysics();
    }
}

void Physics3DComponent::postSimulate() {
    if ((_syncFlag & PHYSICS_TO_NODE) && _physics3DObj && _owner) {
        syncPhysicsToNode();
    }
}

void Physics3DComponent::syncNodeToPhysics() {
    const Physics3DObject::ObjType type = _physics3DObj->getObjType();
    if (type != Physics3DObject::ObjType::RIGID_BODY && type != Physics3DObject::ObjType::COLLIDER) {
        return;
    }
    Mat4 transform = _owner->getNodeToWorldTransform();
    // Done before the offset is applied, or the node's scale would stretch it: an offset of 2 on a
    // node scaled by 3 would move the object by 6.
    removeScale(transform);
    // The node's frame is the object's times the offset, so the object's is the node's times the
    // inverse. A node at (5, 0, 0) with offset (0, 2, 0), unrotated, puts the object at (5, -2,
    // 0).
    transform = transform * _invTransformInPhysics;
    if (type == Physics3DObject::ObjType::RIGID_BODY) {
        btRigidBody* body = static_cast<Physics3DRigidBody*>(_physics3DObj.get())->getRigidBody();
        btMotionState* motionState = body->getMotionState();
        motionState->setWorldTransform(convertMat4TobtTransform(transform));
        // Setting the same motion state again makes Bullet read the transform from it at once. The
        // body must have a motion state.
        body->setMotionState(motionState);
    } else {
        static_cast<Physics3DCollider*>(_physics3DObj.get())
            ->getGhostObject()
            ->setWorldTransform(convertMat4TobtTransform(transform));
    }
}

void Physics3DComponent::syncPhysicsToNode() {
    const Physics3DObject::ObjType type = _physics3DObj->getObjType();
    if (type != Physics3DObject::ObjType::RIGID_BODY && type != Physics3DObject::ObjType::COLLIDER) {
        return;
    }
    Mat4 parentTransform;
    if (Node* parent = _owner->getParent()) {
        parentTransform = parent->getNodeToWorldTransform();
    }
    // Under an unrotated parent at the origin scaled by 2, an object at x = 10 gets local x = 5;
    // removeScale then resets the halved basis but leaves that 5.
    Mat4 local = parentTransform.getInversed() * _physics3DObj->getWorldTransform();
    removeScale(local);
    local = local * _transformInPhysics;
    // The scale is dropped: only position and rotation reach the node, which keeps its own scale.
    local.decompose(&s_scale, &s_rotation, &s_translation);
    _owner->setPosition3D(s_translation);
    s_rotation.normalize();
    _owner->setRotationQuat(s_rotation);
}

void Physics3DComponent::onEnter() {
    Component::onEnter();
    // A component that joined a world before stays out when its node comes
    // back: it is put back by enabling it and adding it to the world.
    if (_physics3DObj && _physics3DObj->getPhysicsWorld() == nullptr && _joinedWorld == nullptr && _owner) {
        Scene* scene = _owner->getScene();
        if (scene && scene->getPhysics3DWorld()) {
            addToPhysicsWorld(scene->getPhysics3DWorld());
        }
    }
}

void Physics3DComponent::onExit() {
    Component::onExit();
    setEnabled(false);
    leaveComponentList();
}

void Physics3DComponent::setEnabled(bool b) {
    // Read before the base class changes it, so that only a real change adds or removes the
    // object. Before any world is joined, just the flag changes; the component list is not touched
    // here.
    const bool oldBool = isEnabled();
    Component::setEnabled(b);
    if (_physics3DObj && _joinedWorld && oldBool != b) {
        if (b) {
            _physics3DObj->setPhysicsWorld(_joinedWorld.get());
            _joinedWorld->addPhysics3DObject(_physics3DObj.get());
        } else {
            _joinedWorld->removePhysics3DObject(_physics3DObj.get());
        }
    }
}

} // namespace tess
