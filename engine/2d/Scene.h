// tess::Scene: the root of everything the window shows at one time.
//
// A scene is drawn through its cameras: it creates a default camera (a
// child that follows the Director's 2D or 3D projection and is rebuilt when
// that projection changes), keeps every camera that entered its tree in a
// list sorted stably by render order, and in render() visits its whole tree
// once per visible camera with that camera's view-projection loaded into
// the Director's projection stack, its frame buffer bound and its
// background brush drawn first.
//
// The camera list does not retain its cameras: a camera joins when it
// enters the scene and leaves when it exits. The projection listener is
// registered from construction to destruction.
//
// Main thread only. Nothing here fails at run time; create answers null
// only when initialisation fails.
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/2d/Node.h"

#include <string>
#include <vector>

namespace tess {

class Camera;
class EventCustom;
class EventListenerCustom;
class NavMesh;
class Physics3DWorld;
class PhysicsWorld;
class Renderer;

class Scene : public Node {
public:
    // A scene of the Director's window size, autoreleased.
    static Scene* create();
    static Scene* createWithSize(const Size& size);
    // A scene of the window's size with its physics worlds; null on failure.
    static Scene* createWithPhysics();

    ~Scene() override;

    // "<Scene | tag = %d>".
    std::string getDescription() const override;
    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    // Removes every child but keeps (re-adds) the default camera.
    void removeAllChildren() override;
    bool init() override;

    bool initWithSize(const Size& size);
    // The window's size and the physics worlds; false without a Director or
    // when a world cannot be made.
    bool initWithPhysics();

    // ---- 2-D physics ----
    // The scene's 2-D world (owned), or null for a scene without physics.
    PhysicsWorld* getPhysicsWorld() const { return _physicsWorld; }
    // Records the world in the node and its descendants and adds their
    // bodies to it; nothing without a world.
    void addChildToPhysicsWorld(Node* child);

    // The registered cameras in ascending render order, equal orders in the
    // order they joined; sorted here when the order was marked dirty.
    const std::vector<Camera*>& getCameras();
    Camera* getDefaultCamera() const { return _defaultCamera; }
    void setCameraOrderDirty() {
        _cameraOrderDirty = true;
        FrameDirty::mark();
    }
    bool isCameraOrderDirty() const { return _cameraOrderDirty; }

    // Draws the scene once per visible camera and executes the queued
    // commands after each pass; binds the default frame buffer at the end.
    void render(Renderer* renderer);
    // Steps, in this order, the 2-D world (while it steps automatically),
    // the 3D physics world and the navigation mesh, each when the scene has
    // one.
    void stepPhysicsAndNavigation(float deltaTime);
    // Whether a physics world or a navigation mesh moves things each frame.
    bool hasSimulation() const;

    // 3D physics: the world made by initWithPhysics (retained), and the
    // camera whose view-projection its debug lines are drawn with after all
    // camera passes (retained; null: the last default-flag camera drawn).
    Physics3DWorld* getPhysics3DWorld() const { return _physics3DWorld; }
    void setPhysics3DDebugCamera(Camera* camera);
    Camera* getPhysics3DDebugCamera() const { return _physics3DDebugCamera; }

    // Navigation: the scene's mesh, retained; stepped every frame after the
    // physics worlds. setNavMesh with the mesh it holds does nothing.
    NavMesh* getNavMesh() const { return _navMesh; }
    void setNavMesh(NavMesh* navMesh);
    // The camera in whose pass the mesh draws its debug overlay, retained.
    void setNavMeshDebugCamera(Camera* camera);
    Camera* getNavMeshDebugCamera() const { return _navMeshDebugCamera; }

    // The Director changed its projection: the default camera takes it.
    void onProjectionChanged(EventCustom* event);

protected:
    Scene();

    friend class Camera;

    std::vector<Camera*> _cameras; // not retained
    Camera* _defaultCamera = nullptr; // held through the child list
    bool _cameraOrderDirty = true;
    EventListenerCustom* _event = nullptr; // retained
    std::vector<Node*> _lights; // not retained
    PhysicsWorld* _physicsWorld = nullptr; // the 2-D world, owned

    // 3D physics.
    Physics3DWorld* _physics3DWorld = nullptr; // retained
    Camera* _physics3DDebugCamera = nullptr;   // retained

    // Navigation.
    NavMesh* _navMesh = nullptr;            // retained
    Camera* _navMeshDebugCamera = nullptr;  // retained
};

} // namespace tess
