/*
 * Draws a node tree through its cameras and steps the physics and navigation that belong to it.
 * The constructor makes the default camera and the projection listener, and an init function then
 * sets the size and, for createWithPhysics(), the worlds. For each frame render() takes the sorted
 * list from getCameras(), lets the tree queue its commands once per camera and flushes the
 * renderer before the next camera starts. Camera::_visitingCamera is shared static state that
 * names the camera being drawn while the tree is visited, and render() clears it when done.
 */
#include "engine/2d/Scene.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/Camera.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/StringUtils.h"
#include "engine/navmesh/NavMesh.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics3d/Physics3DWorld.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Renderer.h"

#include <algorithm>
#include <functional>
#include <new>

namespace tess {

namespace {
// Strict less-than, as std::stable_sort requires: with <= two cameras of equal order would each
// claim to come before the other.
bool camera_cmp(const Camera* a, const Camera* b) {
    return a->getRenderOrder() < b->getRenderOrder();
}
} // namespace

Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _cameraOrderDirty = true;
    FrameDirty::mark();

    // No world exists yet, so adding the camera here registers nothing with physics.
    _defaultCamera = Camera::create();
    addChild(_defaultCamera);

    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher()) {
        // The lambda holds a bare pointer to this scene, so the listener must be removed before
        // the scene is gone; the destructor does that.
        _event = dispatcher->addCustomEventListener(
            Director::EVENT_PROJECTION_CHANGED,
            [this](EventCustom* event) { onProjectionChanged(event); });
        if (_event) {
            _event->retain();
        }
    }
    Camera::_visitingCamera = nullptr;
}

Scene::~Scene() {
    // The 2-D world goes first, while the children still hold their bodies.
    delete _physicsWorld;
    _physicsWorld = nullptr;
    // 3D physics.
    if (_physics3DWorld) {
        _physics3DWorld->release();
        _physics3DWorld = nullptr;
    }
    if (_physics3DDebugCamera) {
        _physics3DDebugCamera->release();
        _physics3DDebugCamera = nullptr;
    }
    // Navigation.
    if (_navMesh) {
        _navMesh->release();
        _navMesh = nullptr;
    }
    if (_navMeshDebugCamera) {
        _navMeshDebugCamera->release();
        _navMeshDebugCamera = nullptr;
    }
    if (_event) {
        // The node's own dispatcher: the Director may be gone already.
        if (_eventDispatcher) {
            // The reference taken in the constructor keeps the listener alive during its removal
            // and is given back only afterwards.
            _eventDispatcher->removeEventListener(_event);
        }
        _event->release();
        _event = nullptr;
    }
}

Scene* Scene::create() {
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    // Reached when the allocation or init() failed; deleting a null pointer does nothing, so one
    // path serves both.
    delete scene;
    return nullptr;
}

Scene* Scene::createWithSize(const Size& size) {
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->initWithSize(size)) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Scene* Scene::createWithPhysics() {
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->initWithPhysics()) {
        scene->autorelease();
        return scene;
    }
    // A scene that failed halfway goes through the destructor, which frees the worlds it had
    // already made.
    delete scene;
    return nullptr;
}

void Scene::addChildToPhysicsWorld(Node* child) {
    if (_physicsWorld == nullptr) {
        return;
    }
    // Each node before its children.
    std::function<void(Node*)> addToWorld = [&](Node* node) {
        node->_physicsWorld = _physicsWorld;
        if (PhysicsBody* body = node->getPhysicsBody()) {
            _physicsWorld->addBody(body);
        }
        for (Node* grandChild : node->getChildren()) {
            addToWorld(grandChild);
        }
    };
    // The lambda calls itself through the std::function variable it captures by reference, which
    // is sound because the walk ends before this function returns.
    addToWorld(child);
}

bool Scene::init() {
    return initWithSize(Director::getInstance()->getWinSize());
}

bool Scene::initWithSize(const Size& size) {
    setContentSize(size);
    return true;
}

bool Scene::initWithPhysics() {
    Director* director = Director::getInstance();
    if (director == nullptr) {
        return false;
    }
    setContentSize(director->getWinSize());

    // The 2-D world.
    _physicsWorld = PhysicsWorld::construct(*this);
    if (_physicsWorld == nullptr) {
        return false;
    }

    // 3D physics.
    Physics3DWorldDes description;
    _physics3DWorld = Physics3DWorld::create(&description);
    if (_physics3DWorld == nullptr) {
        // The 2-D world stays in _physicsWorld here and is deleted with the scene that the caller
        // discards.
        return false;
    }
    _physics3DWorld->retain();
    return true;
}

void Scene::setPhysics3DDebugCamera(Camera* camera) {
    // The new camera is retained before the old one is released. With the same camera passed again
    // its count goes 1, 2, 1 instead of touching 0 and destroying it.
    if (camera) {
        camera->retain();
    }
    if (_physics3DDebugCamera) {
        _physics3DDebugCamera->release();
    }
    _physics3DDebugCamera = camera;
}

std::string Scene::getDescription() const {
    return StringUtils::format("<Scene | tag = %d>", _tag);
}

void Scene::addChild(Node* child, int localZOrder, int tag) {
    Node::addChild(child, localZOrder, tag);
    addChildToPhysicsWorld(child);
}

void Scene::addChild(Node* child, int localZOrder, const std::string& name) {
    Node::addChild(child, localZOrder, name);
    addChildToPhysicsWorld(child);
}

void Scene::removeAllChildren() {
    if (_defaultCamera) {
        // The child list holds the scene's only reference to this camera. With no other owner the
        // count goes 1, 2 here, 1 after the removal, 2 when it is added again and 1 after the
        // release.
        _defaultCamera->retain();
    }
    Node::removeAllChildren();
    if (_defaultCamera) {
        addChild(_defaultCamera);
        _defaultCamera->release();
    }
}

const std::vector<Camera*>& Scene::getCameras() {
    if (_cameraOrderDirty) {
        // Sorting waits until the list is read, so several order changes cost one sort. Cameras A,
        // B, C that joined with orders 0, 1, 0 come out as A, C, B.
        std::stable_sort(_cameras.begin(), _cameras.end(), camera_cmp);
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::render(Renderer* renderer) {
    Director* director = Director::getInstance();
    Camera* defaultCamera = nullptr;
    const Mat4& transform = getNodeToParentTransform();

    // A reference to the member list itself, not a copy, so the loop reads the current size on
    // each turn.
    const std::vector<Camera*>& cameras = getCameras();
    // By index: a pass may let a camera join or leave the list.
    for (size_t i = 0; i < cameras.size(); ++i) {
        Camera* camera = cameras[i];
        // A hidden camera neither draws nor becomes the fallback for the 3D debug lines.
        if (!camera->isVisible()) {
            continue;
        }
        Camera::_visitingCamera = camera;
        if (camera->getCameraFlag() == static_cast<unsigned short>(CameraFlag::DEFAULT)) {
            defaultCamera = camera;
        }

        // The push saves the caller's matrix and the pop after the flush restores it, so each path
        // through a pass must keep the two paired.
        director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION,
                             camera->getViewProjectionMatrix());
        camera->apply();
        camera->clearBackground();
        visit(renderer, transform, 0);
        // Navigation: the mesh's overlay in its debug camera's pass.
        if (_navMesh && camera == _navMeshDebugCamera) {
            _navMesh->debugDraw(renderer);
        }
        // The flush has to come before the pop and before the next camera, since the queued
        // commands belong to this camera's matrix and target.
        renderer->render();
        director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    }
    // 3D physics: the debug lines over every pass.
    // Without a camera to draw them with (none visible) they are skipped.
    Camera* physics3DCamera = _physics3DDebugCamera ? _physics3DDebugCamera : defaultCamera;
    if (_physics3DWorld && _physics3DWorld->isDebugDrawEnabled() && physics3DCamera) {
        director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION,
                             physics3DCamera->getViewProjectionMatrix());
        _physics3DWorld->debugDraw(renderer);
        // These lines were queued after the last camera's flush and need one of their own while
        // the debug matrix is loaded.
        renderer->render();
        director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    }

    Camera::_visitingCamera = nullptr;
    experimental::FrameBuffer::applyDefaultFBO();
}

bool Scene::hasSimulation() const {
    // The tests mirror those in stepPhysicsAndNavigation(): a 2-D world that is stepped by hand
    // does not count, while a 3D world or a mesh counts as soon as it exists.
    return (_physicsWorld != nullptr && _physicsWorld->isAutoStep()) || _physics3DWorld != nullptr ||
           _navMesh != nullptr;
}

void Scene::stepPhysicsAndNavigation(float deltaTime) {
    // The 2-D world.
    if (_physicsWorld && _physicsWorld->isAutoStep()) {
        _physicsWorld->update(deltaTime, false);
    }
    // 3D physics.
    if (_physics3DWorld) {
        _physics3DWorld->stepSimulate(deltaTime);
    }
    // Navigation, after the physics worlds.
    if (_navMesh) {
        _navMesh->update(deltaTime);
    }
}

// Navigation.
void Scene::setNavMesh(NavMesh* navMesh) {
    if (navMesh == _navMesh) {
        return;
    }
    if (navMesh) {
        navMesh->retain();
    }
    if (_navMesh) {
        _navMesh->release();
    }
    _navMesh = navMesh;
}

void Scene::setNavMeshDebugCamera(Camera* camera) {
    // Retained first for the same reason as in setPhysics3DDebugCamera(): the camera passed may be
    // the one already held.
    if (camera) {
        camera->retain();
    }
    if (_navMeshDebugCamera) {
        _navMeshDebugCamera->release();
    }
    _navMeshDebugCamera = camera;
}

void Scene::onProjectionChanged(EventCustom* /*event*/) {
    if (_defaultCamera) {
        _defaultCamera->initDefault();
    }
}

} // namespace tess
