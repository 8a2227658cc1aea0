// tess::NavMeshAgent: a component that walks its node over the scene's
// navigation mesh as a member of the mesh's crowd.
//
// The application makes it from a parameter record, adds it to a node and
// calls move with a destination. Each frame the mesh lets it copy the
// node's world position (and changed parameters) into its crowd agent and
// send a pending move request, steps the crowd, then lets it copy the crowd
// agent's position, state and (when enabled) heading back onto the node.
// Off-mesh connections: isOnOffMeshLink turns true while the crowd carries
// the agent across one; the application may take over with
// setAutoTraverseOffMeshLink(false), move the node itself to the end points
// getCurrentOffMeshLinkData names, and hand back with completeOffMeshLink.
//
// A node carries at most one agent (components are keyed by name). The agent
// registers when its node enters a running scene that has a mesh and leaves
// when it exits. Main thread only.
#pragma once

#include "engine/2d/Component.h"
#include "engine/math/Vec3.h"

#include <cstdint>
#include <functional>
#include <string>

class dtCrowd;
class dtNavMeshQuery;
struct dtCrowdAgentParams;

namespace tess {

struct NavMeshAgentParam {
    float radius = 0.6f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    // From the default radius; a later radius leaves them.
    float collisionRange = 12.0f * 0.6f;
    float pathOptimizeRange = 30.0f * 0.6f;
    float separationWeight = 2.0f;
    // Anticipate turns, obstacle avoidance, visibility and topology
    // optimisation; no separation.
    uint8_t crowdUpdateFlags = 27;
    uint8_t obstacleAvoidanceType = 3;
    uint8_t queryFilterIndex = 0;
};

struct OffMeshLinkData {
    Vec3 startPosition;
    Vec3 endPosition;
};

class NavMeshAgent : public Component {
public:
    enum SyncFlag : int32_t {
        NODE_TO_AGENT = 1,
        AGENT_TO_NODE = 2,
    };
    enum CrowdState : uint8_t {
        PAUSED = 0,
        WALKING = 1,
        ON_OFF_MESH_LINK = 2,
    };
    using MoveCallback = std::function<void(NavMeshAgent*, float)>;

    static NavMeshAgent* create(const NavMeshAgentParam& param);
    // "___NavMeshAgentComponent___".
    static const std::string& getNavMeshAgentComponentName();
    // Zeroes the record (a null user-data pointer) and copies the ten values.
    static void convertTodtAgentParam(const NavMeshAgentParam& param, dtCrowdAgentParams& out);

    ~NavMeshAgent() override;
    bool initWith(const NavMeshAgentParam& param);

    float getRadius() const { return _agentParam.radius; }
    void setRadius(float radius);
    float getHeight() const { return _agentParam.height; }
    void setHeight(float height);
    float getMaxAcceleration() const { return _agentParam.maxAcceleration; }
    void setMaxAcceleration(float maxAcceleration);
    float getMaxSpeed() const { return _agentParam.maxSpeed; }
    void setMaxSpeed(float maxSpeed);
    float getSeparationWeight() const { return _agentParam.separationWeight; }
    void setSeparationWeight(float weight);
    unsigned char getObstacleAvoidanceType() const { return _agentParam.obstacleAvoidanceType; }
    void setObstacleAvoidanceType(unsigned char type);
    const NavMeshAgentParam& getNavMeshAgentParam() const { return _agentParam; }

    // Sent to the crowd in the next pre-update (after an off-mesh crossing
    // ends). The callback is called every frame while not paused, with the
    // seconds since the request went out.
    void move(const Vec3& destination, const MoveCallback& callback = nullptr);
    void pause();
    void resume();
    void stop();
    void setAutoOrientation(bool enabled) { _autoOrient = enabled; }
    // The node's own axis that auto-orientation points along the motion.
    void setOrientationRefAxes(const Vec3& axis) { _forwardAxis = axis; }
    // The crowd agent's velocity; zero while not registered.
    Vec3 getVelocity() const;
    Vec3 getCurrentVelocity() const;

    bool isOnOffMeshLink() const { return _crowdState == ON_OFF_MESH_LINK; }
    void completeOffMeshLink();
    void setAutoTraverseOffMeshLink(bool enabled);
    // In the space of the node's parent; zeros when not on a connection.
    OffMeshLinkData getCurrentOffMeshLinkData();

    void onEnter() override;
    void onExit() override;

    // Used by the navigation mesh.
    void addTo(dtCrowd* crowd);
    void removeFrom(dtCrowd* crowd);
    void setNavMeshQuery(dtNavMeshQuery* query) { _navQuery = query; }
    void preUpdate(float dt);
    void postUpdate(float dt);
    void syncToAgent();
    void syncToNode();

    int getCrowdIndex() const { return _crowdIndex; }
    uint8_t getCrowdState() const { return _crowdState; }
    int32_t getSyncFlag() const { return _syncMode; }
    void setSyncFlag(int32_t mode) { _syncMode = mode; }
    const Vec3& getMoveTarget() const { return _moveTarget; }
    bool isMovePending() const { return _movePending; }

protected:
    NavMeshAgent();

private:
    MoveCallback _moveListener;
    NavMeshAgentParam _agentParam;
    int32_t _syncMode = NODE_TO_AGENT | AGENT_TO_NODE;
    Vec3 _moveTarget;
    Vec3 _forwardAxis = Vec3::UNIT_Z;
    uint8_t _crowdState = WALKING;
    bool _autoOrient = true;
    int32_t _crowdIndex = -1;
    bool _paramsDirty = true;
    bool _movePending = false;
    float _moveElapsed = 0.0f;
    dtCrowd* _ownerCrowd = nullptr;    // not owned
    dtNavMeshQuery* _navQuery = nullptr; // not owned
};

} // namespace tess
