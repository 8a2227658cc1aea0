/*
 * Couples a scene node to one slot of a Detour crowd, copying position, parameters and state
 * between them around each crowd step. addTo takes the slot and removeFrom gives it up; in
 * between, preUpdate has to run before the crowd steps and postUpdate after it. Parameter setters,
 * pause and resume only edit local fields and raise _paramsDirty, which syncToAgent later sends
 * and clears; move defers its request in the same way through _movePending. The crowd works in
 * world coordinates, so whatever is written back to the node is first converted to its parent's
 * space.
 */
#include "engine/navmesh/NavMeshAgent.h"

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/math/Mat4.h"
#include "engine/math/Quaternion.h"
#include "engine/navmesh/NavMesh.h"

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace tess {

namespace {

// The crowd keeps its off-mesh crossing records to itself in this Detour;
// a member pointer named through an explicit instantiation (where access is
// not checked) reaches them without relying on the class layout.
struct CrowdAnimations {
    using type = dtCrowdAgentAnimation* dtCrowd::*;
    // Declared as a friend here so that argument-dependent lookup on the tag finds it; the body
    // comes from MemberOf, whose explicit instantiation below defines it with the member pointer
    // filled in.
    friend type crowdAnimations(CrowdAnimations);
};
template <typename Tag, typename Tag::type Member>
struct MemberOf {
    friend typename Tag::type crowdAnimations(Tag) { return Member; }
};
template struct MemberOf<CrowdAnimations, &dtCrowd::m_agentAnims>;

// The crowd's animation records run parallel to its agent slots, so one index serves both.
// getAgentCount gives the crowd's capacity, so passing the range check shows that the slot exists,
// not that an agent occupies it.
dtCrowdAgentAnimation* editableAgentAnim(dtCrowd* crowd, int index) {
    if (!crowd || index < 0 || index >= crowd->getAgentCount()) {
        return nullptr;
    }
    dtCrowdAgentAnimation* records = crowd->*crowdAnimations(CrowdAnimations());
    return records ? &records[index] : nullptr;
}

Vec3 worldPosition(const Node* node) {
    const Mat4 m = node->getNodeToWorldTransform();
    return Vec3(m.m[12], m.m[13], m.m[14]);
}

// A node without a parent has its position in world space already, hence the identity.
Mat4 parentWorldToNode(const Node* node) {
    return node->getParent() ? node->getParent()->getWorldToNodeTransform() : Mat4::IDENTITY;
}

// The rotation that turns `from` onto `to` (both unit length): the cosine
// is clamped, and opposite directions turn half a circle about an axis
// square to `from` (up when it can be).
Quaternion rotationBetween(const Vec3& from, const Vec3& to) {
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN.
    const float cosine = std::clamp(Vec3::dot(from, to), -1.0f, 1.0f);
    Vec3 axis;
    Vec3::cross(from, to, &axis);
    // From (0,0,1) to (1,0,0) the cross product is (0,1,0) and the cosine 0, giving a quarter turn
    // about +Y. A near-zero cross product means the directions are parallel or opposite, which the
    // cosine's sign tells apart below.
    if (axis.length() > 1e-6f) {
        return Quaternion(axis, std::acos(cosine));
    }
    if (cosine > 0) {
        return Quaternion();
    }
    Vec3 up(0, 1, 0);
    // Removing the part along `from` leaves a vector square to it: (0,1,0) for `from` (0,0,1). For
    // `from` (0,1,0) nothing is left, so the X axis is used instead.
    Vec3 square = up - from * Vec3::dot(from, up);
    if (square.length() < 1e-3f) {
        const Vec3 side(1, 0, 0);
        square = side - from * Vec3::dot(from, side);
    }
    return Quaternion(square, 3.14159265f);
}

} // namespace

NavMeshAgent::NavMeshAgent() = default;
NavMeshAgent::~NavMeshAgent() = default;

NavMeshAgent* NavMeshAgent::create(const NavMeshAgentParam& param) {
    return autoreleaseIfInitialised(new (std::nothrow) NavMeshAgent(),
                                    [&](NavMeshAgent* agent) { return agent->initWith(param); });
}

const std::string& NavMeshAgent::getNavMeshAgentComponentName() {
    static const std::string name = "___NavMeshAgentComponent___";
    return name;
}

void NavMeshAgent::convertTodtAgentParam(const NavMeshAgentParam& param, dtCrowdAgentParams& out) {
    std::memset(&out, 0, sizeof(out));
    out.radius = param.radius;
    out.height = param.height;
    out.maxAcceleration = param.maxAcceleration;
    out.maxSpeed = param.maxSpeed;
    out.collisionQueryRange = param.collisionRange;
    out.pathOptimizationRange = param.pathOptimizeRange;
    out.separationWeight = param.separationWeight;
    out.updateFlags = param.crowdUpdateFlags;
    out.obstacleAvoidanceType = param.obstacleAvoidanceType;
    out.queryFilterType = param.queryFilterIndex;
}

bool NavMeshAgent::initWith(const NavMeshAgentParam& param) {
    _agentParam = param;
    setName(getNavMeshAgentComponentName());
    return true;
}

// Like the setters below, this takes effect at the next syncToAgent, which copies the whole
// record; several changes in one frame therefore cost a single copy.
void NavMeshAgent::setRadius(float radius) {
    _agentParam.radius = radius;
    _paramsDirty = true;
}

void NavMeshAgent::setHeight(float height) {
    _agentParam.height = height;
    _paramsDirty = true;
}

void NavMeshAgent::setMaxAcceleration(float maxAcceleration) {
    _agentParam.maxAcceleration = maxAcceleration;
    _paramsDirty = true;
}

void NavMeshAgent::setMaxSpeed(float maxSpeed) {
    _agentParam.maxSpeed = maxSpeed;
    _paramsDirty = true;
}

void NavMeshAgent::setSeparationWeight(float weight) {
    _agentParam.separationWeight = weight;
    _paramsDirty = true;
}

void NavMeshAgent::setObstacleAvoidanceType(unsigned char type) {
    _agentParam.obstacleAvoidanceType = type;
    _paramsDirty = true;
}

// Calling this again before the request has gone out replaces both target and callback, so only
// the last destination reaches the crowd.
void NavMeshAgent::move(const Vec3& destination, const MoveCallback& callback) {
    _moveTarget = destination;
    _moveListener = callback;
    _movePending = true;
    _paramsDirty = true;
}

// The state reaches the crowd through the dirty flag. Elapsed time and the move callback stand
// still while paused.
void NavMeshAgent::pause() {
    if (_crowdState != PAUSED) {
        _crowdState = PAUSED;
        _paramsDirty = true;
    }
}

void NavMeshAgent::resume() {
    if (_crowdState == PAUSED) {
        _crowdState = WALKING;
        _paramsDirty = true;
    }
}

// Nothing is cancelled: target, callback and any pending request stay as they are, and resume
// undoes it.
void NavMeshAgent::stop() {
    pause();
}

Vec3 NavMeshAgent::getVelocity() const {
    if (!_ownerCrowd || _crowdIndex < 0 || _crowdIndex >= _ownerCrowd->getAgentCount()) {
        return Vec3::ZERO;
    }
    const dtCrowdAgent* ag = _ownerCrowd->getAgent(_crowdIndex);
    return ag ? Vec3(ag->vel[0], ag->vel[1], ag->vel[2]) : Vec3::ZERO;
}

Vec3 NavMeshAgent::getCurrentVelocity() const {
    return getVelocity();
}

// Ends a crossing locally; the next syncToAgent hands WALKING to the crowd agent, after which a
// move held back during the crossing can go out.
void NavMeshAgent::completeOffMeshLink() {
    if (_ownerCrowd && isOnOffMeshLink()) {
        _crowdState = WALKING;
        _paramsDirty = true;
    }
}

void NavMeshAgent::setAutoTraverseOffMeshLink(bool enabled) {
    if (!_ownerCrowd || !isOnOffMeshLink()) {
        return;
    }
    // Detour advances a crossing only while its record is active, so clearing the flag leaves
    // moving the agent to the application.
    if (dtCrowdAgentAnimation* anim = editableAgentAnim(_ownerCrowd, _crowdIndex)) {
        anim->active = enabled;
    }
}

OffMeshLinkData NavMeshAgent::getCurrentOffMeshLinkData() {
    OffMeshLinkData data;
    if (!_ownerCrowd || !isOnOffMeshLink() || !_owner) {
        return data;
    }
    const dtCrowdAgentAnimation* anim = editableAgentAnim(_ownerCrowd, _crowdIndex);
    if (!anim) {
        return data;
    }
    // The record holds world positions; in the parent's space they can be passed directly to the
    // node's setPosition3D.
    const Mat4 m = parentWorldToNode(_owner);
    m.transformPoint(Vec3(anim->startPos[0], anim->startPos[1], anim->startPos[2]), &data.startPosition);
    m.transformPoint(Vec3(anim->endPos[0], anim->endPos[1], anim->endPos[2]), &data.endPosition);
    return data;
}

void NavMeshAgent::onEnter() {
    // An index other than -1 means the agent already holds a crowd slot, so entering again must
    // not claim a second one.
    if (_crowdIndex != -1) {
        return;
    }
    Component::onEnter();
    Scene* scene = _owner ? _owner->getScene() : nullptr;
    if (scene && scene->getNavMesh()) {
        scene->getNavMesh()->addNavMeshAgent(this);
    }
}

void NavMeshAgent::onExit() {
    if (_crowdIndex == -1) {
        return;
    }
    Component::onExit();
    Scene* scene = _owner ? _owner->getScene() : nullptr;
    if (scene && scene->getNavMesh()) {
        scene->getNavMesh()->removeNavMeshAgent(this);
    }
}

void NavMeshAgent::addTo(dtCrowd* crowd) {
    _ownerCrowd = crowd;
    if (!crowd || !_owner) {
        _crowdIndex = -1;
        return;
    }
    dtCrowdAgentParams params;
    convertTodtAgentParam(_agentParam, params);
    const Vec3 p = worldPosition(_owner);
    const float pos[3] = {p.x, p.y, p.z};
    // addAgent returns -1 when the crowd has no free slot; the sync methods and getVelocity then
    // do nothing or return zero because of their range checks.
    _crowdIndex = crowd->addAgent(pos, &params);
}

void NavMeshAgent::removeFrom(dtCrowd* crowd) {
    if (crowd && _crowdIndex >= 0) {
        crowd->removeAgent(_crowdIndex);
    }
    _ownerCrowd = nullptr;
    _crowdIndex = -1;
}

// The order matters: the callback runs first, so a pause or parameter change made in it is sent by
// syncToAgent in the same frame, and the move request follows once the agent's position is up to
// date.
void NavMeshAgent::preUpdate(float dt) {
    if (_crowdState != PAUSED) {
        _moveElapsed += dt;
    }
    if (_moveListener && _crowdState != PAUSED) {
        // A copy: the listener may replace itself through move.
        MoveCallback listener = _moveListener;
        listener(this, _moveElapsed);
    }
    if (_syncMode & NODE_TO_AGENT) {
        syncToAgent();
    }
    // During an off-mesh crossing the request stays pending and is tried again each frame until
    // the state changes.
    if (_movePending && _ownerCrowd && _navQuery && _crowdState != ON_OFF_MESH_LINK) {
        _crowdState = WALKING;
        // The clock restarts when the request is sent, not when move is called: with a dt of 0.016
        // the next frame's callback receives 0.016.
        _moveElapsed = 0;
        dtPolyRef ref = 0;
        float nearest[3] = {0, 0, 0};
        const float target[3] = {_moveTarget.x, _moveTarget.y, _moveTarget.z};
        // Snaps the destination to the closest point on the mesh within the crowd's search
        // extents, since the crowd needs a polygon reference along with the position.
        _navQuery->findNearestPoly(target, _ownerCrowd->getQueryExtents(), _ownerCrowd->getFilter(0), &ref,
                                   nearest);
        _ownerCrowd->requestMoveTarget(_crowdIndex, ref, nearest);
        _movePending = false;
    }
}

void NavMeshAgent::postUpdate(float /*dt*/) {
    if (_syncMode & AGENT_TO_NODE) {
        syncToNode();
    }
}

void NavMeshAgent::syncToAgent() {
    if (!_ownerCrowd || !_owner || _crowdIndex < 0 || _crowdIndex >= _ownerCrowd->getAgentCount()) {
        return;
    }
    dtCrowdAgent* ag = _ownerCrowd->getEditableAgent(_crowdIndex);
    if (!ag) {
        return;
    }
    const Vec3 p = worldPosition(_owner);
    // Written every frame, so a node moved by other code carries its crowd agent along.
    ag->npos[0] = p.x;
    ag->npos[1] = p.y;
    ag->npos[2] = p.z;
    // State is sent only together with changed parameters; otherwise the crowd's own state
    // transitions would be overwritten each frame.
    if (_paramsDirty) {
        convertTodtAgentParam(_agentParam, ag->params);
        // CrowdState's values 0, 1 and 2 equal Detour's invalid, walking and off-mesh states, so
        // no translation is needed. Keep them equal when editing the enum.
        ag->state = _crowdState;
        _paramsDirty = false;
    }
}

void NavMeshAgent::syncToNode() {
    if (!_ownerCrowd || !_owner || _crowdIndex < 0 || _crowdIndex >= _ownerCrowd->getAgentCount()) {
        return;
    }
    const dtCrowdAgent* ag = _ownerCrowd->getAgent(_crowdIndex);
    if (!ag) {
        return;
    }
    const Mat4 m = parentWorldToNode(_owner);
    Vec3 position;
    m.transformPoint(Vec3(ag->npos[0], ag->npos[1], ag->npos[2]), &position);
    _owner->setPosition3D(position);
    // Adopts the crowd's state; this is how the start and end of a crossing become visible to
    // isOnOffMeshLink.
    _crowdState = ag->state;
    // Below 0.3 on every axis the heading is left alone, so a nearly still agent does not twitch
    // with small velocity changes.
    if (_autoOrient &&
        (std::fabs(ag->vel[0]) > 0.3f || std::fabs(ag->vel[1]) > 0.3f || std::fabs(ag->vel[2]) > 0.3f)) {
        Vec3 forward = _forwardAxis;
        Vec3 heading;
        // transformVector leaves out the translation, as befits a direction. The parent's space is
        // used because the node's rotation is relative to its parent.
        m.transformVector(Vec3(ag->vel[0], ag->vel[1], ag->vel[2]), &heading);
        if (forward.length() > 0 && heading.length() > 0) {
            forward.normalize();
            heading.normalize();
            _owner->setRotationQuat(rotationBetween(forward, heading));
        }
    }
}

} // namespace tess
