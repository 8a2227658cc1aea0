/*
 * Runs two scenes at once on behalf of the Director and passes control to the incoming one at the
 * end. initWithDuration fixes the pair and the draw order, onEnter starts them, and a derived
 * class then animates them through runOwnAction. The animation ends in finish, whose timer leads
 * to setNewScene and so to replaceScene. _handedOver records whether that point was reached, and
 * onExit and cleanup treat the incoming scene accordingly.
 */
#include "engine/2d/TransitionScene.h"

#include "engine/2d/Action.h"
#include "engine/2d/ActionInstant.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"

#include <new>

namespace tess {

TransitionScene* TransitionScene::create(float t, Scene* scene) {
    auto* transition = new (std::nothrow) TransitionScene();
    if (transition && transition->initWithDuration(t, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

// Also clears up after a failed initWithDuration, where either scene may still be null.
TransitionScene::~TransitionScene() {
    stopOwnActions();
    if (_inScene) {
        _inScene->release();
    }
    if (_outScene) {
        _outScene->release();
    }
}

bool TransitionScene::initWithDuration(float t, Scene* scene) {
    TESS_CHECK(scene != nullptr, "Argument scene must be non-nil", false);
    if (!Scene::init()) {
        return false;
    }
    _duration = t;
    _inScene = scene;
    _inScene->retain();
    _outScene = Director::getInstance()->getRunningScene();
    if (!_outScene) {
        _outScene = Scene::create();
        if (!_outScene) {
            return false;
        }
    }
    // Retained before the check below, so a failure there leaves one reference on each scene for
    // the destructor to release.
    _outScene->retain();
    TESS_CHECK(_inScene != _outScene, "Incoming scene must be different from the outgoing scene", false);
    // Virtual, and called after construction, so a derived override takes effect. It runs before
    // TransitionSceneOriented stores _orientation and cannot depend on it.
    sceneOrder();
    return true;
}

void TransitionScene::sceneOrder() {
    _inSceneOnTop = true;
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Scene::draw(renderer, transform, flags);
    if (_inSceneOnTop) {
        _outScene->visit(renderer, transform, flags);
        _inScene->visit(renderer, transform, flags);
    } else {
        _inScene->visit(renderer, transform, flags);
        _outScene->visit(renderer, transform, flags);
    }
}

void TransitionScene::finish() {
    for (Scene* scene : {_inScene, _outScene}) {
        scene->setVisible(scene == _inScene);
        scene->setPosition(0.0f, 0.0f);
        scene->setScale(1.0f);
        scene->setRotation(0.0f);
        scene->setAdditionalTransform(static_cast<const Mat4*>(nullptr));
    }
    // finishCall runs finish inside an action on one of the scenes, so the change of scene waits
    // for a tick. setNewScene unschedules itself, which makes the timer fire once.
    schedule(TESS_SCHEDULE_SELECTOR(TransitionScene::setNewScene), 0.0f);
}

void TransitionScene::setNewScene(float /*dt*/) {
    unschedule(TESS_SCHEDULE_SELECTOR(TransitionScene::setNewScene));
    Director* director = Director::getInstance();
    // Both fields are set before replaceScene, so that the onExit and cleanup that follow can rely
    // on them.
    _cleanupOutScene = director->isSendCleanupToScene();
    _handedOver = true;
    director->replaceScene(_inScene);
    // Undoes the hiding in finish: a scene that stays on the stack after pushScene must be visible
    // when it returns.
    _outScene->setVisible(true);
}

void TransitionScene::hideOutShowIn() {
    _inScene->setVisible(true);
    _outScene->setVisible(false);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    _handedOver = false;
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher()) {
        dispatcher->setEnabled(false);
    }
    // The empty scene made when nothing ran has never entered; its actions
    // would stay paused.
    if (!_outScene->isRunning()) {
        _outScene->onEnter();
    }
    _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
}

void TransitionScene::onExit() {
    Scene::onExit();
    // Whatever this transition still runs would call back into it.
    stopOwnActions();
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher()) {
        dispatcher->setEnabled(true);
    }
    _outScene->onExit();
    // The incoming scene had its onEnter when the transition entered, so after a hand-over it
    // needs just the finishing call.
    if (_handedOver) {
        _inScene->onEnterTransitionDidFinish();
    } else if (_inScene->isRunning()) {
        // Replaced before the end: the incoming scene never took over.
        _inScene->onExit();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (!_handedOver) {
        // Replaced before the end: both scenes leave with the transition
        // when it leaves the scene stack.
        _cleanupOutScene = Director::getInstance()->isSendCleanupToScene();
        // After a hand-over the incoming scene stays in use, so it is cleaned up only on this
        // path.
        if (_cleanupOutScene) {
            _inScene->cleanup();
        }
    }
    if (_cleanupOutScene) {
        _outScene->cleanup();
    }
}

void TransitionScene::runOwnAction(Node* target, Action* action) {
    if (!target || !action) {
        return;
    }
    target->retain();
    // The extra references keep both pointers valid for stopOwnActions, even when the action has
    // ended and its node has let go of it.
    action->retain();
    _ownActions.emplace_back(target, action);
    target->runAction(action);
}

FiniteTimeAction* TransitionScene::finishCall() {
    return CallFunc::create([this]() { finish(); });
}

void TransitionScene::stopOwnActions() {
    std::vector<std::pair<Node*, Action*>> actions;
    // Emptying the member first means a repeated call finds nothing to do, as when the destructor
    // runs after onExit.
    actions.swap(_ownActions);
    for (auto& [target, action] : actions) {
        if (!action->isDone()) {
            target->stopAction(action);
        }
        action->release();
        target->release();
    }
}

// ---- oriented ----

TransitionSceneOriented* TransitionSceneOriented::create(float t, Scene* scene, Orientation orientation) {
    auto* transition = new (std::nothrow) TransitionSceneOriented();
    if (transition && transition->initWithDuration(t, scene, orientation)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

bool TransitionSceneOriented::initWithDuration(float t, Scene* scene, Orientation orientation) {
    if (!TransitionScene::initWithDuration(t, scene)) {
        return false;
    }
    _orientation = orientation;
    return true;
}

} // namespace tess
