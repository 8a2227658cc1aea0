/*
 * Keeps a touch-blocking overlay with a turning picture on the screen until it is hidden, finished
 * or timed out. Entering the scene starts the tick, the touch listener and the picture, and
 * leaving undoes the tick, the listener and the turning. update adds up the ticks and decides what
 * happens past the time-out, while m_disable is read at each touch and again on leaving. The free
 * functions at the end create overlays and attach them to the running scene or to a given node.
 */
#include "app/widgets/LoadingLayer.h"

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/widgets/PopListView.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"

#include <algorithm>

namespace {
const char* const kOverlayName = "loading";
constexpr float kTurnSeconds = 1.0f;
constexpr float kTurnDegrees = 360.0f;
// Values of m_loadState; init sets 0, which stands until one of startLoad, finshLoad or stopLoad
// is called.
enum LoadState : int { kStarted = 1, kFinished = 3, kStopped = 4 };
} // namespace

LoadingLayer* LoadingLayer::create() {
    auto* layer = new LoadingLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LoadingLayer::init() {
    if (!Layout::init()) {
        return false;
    }
    m_noPopView = false;
    // Zeroed here and not in onEnter, so an overlay that leaves and enters again goes on counting
    // from where it stopped.
    m_elapsed = 0;
    m_disable = true;
    m_removeOnTimeout = true;
    m_timeout = kDefaultTimeout;
    m_loadState = 0;
    setContentSize(WINSIZE);
    setName(kOverlayName);
    return true;
}

void LoadingLayer::onEnter() {
    Layout::onEnter();
    schedule(TESS_SCHEDULE_SELECTOR(LoadingLayer::update));
    // Till its time-out the update only counts, so it lets the window
    // sleep between ticks; the time-out is taken at the first tick past its
    // seconds (the loop ticks at least every Application::kLongestIdleWait).
    if (tess::Scheduler* scheduler = getScheduler()) {
        scheduler->setTimersIdleWhen(this, [] { return true; });
    }
    registerEvent();
    loadLayout();
}

// The check comes before the base class call, while this overlay is still among its parent's
// children, which is why it has to skip itself. An overlay that lets touches through logs nothing.
void LoadingLayer::onExit() {
    // Told once the last overlay that takes the touches has gone, so that
    // whoever drives the window (a benchmark's press) knows it may press.
    if (m_disable) {
        tess::Node* parent = getParent();
        const bool othersBlock = parent != nullptr && std::any_of(parent->getChildren().begin(), parent->getChildren().end(), [this](tess::Node* child) {
            auto* other = dynamic_cast<LoadingLayer*>(child);
            // isRunning leaves out siblings that have already exited. When a parent with two
            // blocking overlays goes, the first to exit still sees the other running and stays
            // quiet, and the second writes the line.
            return other != nullptr && other != this && other->m_disable && other->isRunning();
        });
        if (!othersBlock) {
            tess::log("%s", kUncoveredLine);
        }
    }
    Layout::onExit();
    unschedule(TESS_SCHEDULE_SELECTOR(LoadingLayer::update));
    removeEvent();
    stoploadingAction();
}

void LoadingLayer::registerEvent() {
    auto* listener = tess::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Decided per touch, so setDisable works at once without registering again. A touch refused
    // here goes on to whatever lies beneath.
    listener->onTouchBegan = [this](tess::Touch*, tess::Event*) { return m_disable; };
    listener->onTouchMoved = [](tess::Touch*, tess::Event*) {};
    listener->onTouchEnded = [this](tess::Touch*, tess::Event*) {
        // Reached only by touches claimed while m_disable was true, so this removes the overlay
        // when setDisable(false) came between press and release.
        if (!m_disable) {
            removeFromParent();
        }
    };
    tess::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void LoadingLayer::removeEvent() {
    tess::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this, false);
}

void LoadingLayer::loadLayout() {
    if (m_loadingSprite) {
        return; // an overlay that enters again keeps its picture
    }
    m_loadingSprite = tess::ui::ImageView::create("Tools/loading.png", tess::ui::Widget::TextureResType::LOCAL);
    if (!m_loadingSprite) {
        return;
    }
    const tess::Size size = getContentSize();
    m_loadingSprite->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
    m_loadingSprite->setPosition(tess::Vec2(size.width / 2, size.height / 2));
    addChild(m_loadingSprite);
    loadingAction();
}

void LoadingLayer::loadingAction() {
    if (!m_loadingSprite) {
        return;
    }
    auto* turn = tess::RotateBy::create(kTurnSeconds, kTurnDegrees);
    // The nullptr ends the argument list of Sequence::create. A full turn ends at the angle it
    // began with, so the repetition shows no jump.
    m_loadingSprite->runAction(tess::RepeatForever::create(tess::Sequence::create(turn, nullptr)));
}

void LoadingLayer::stoploadingAction() {
    if (m_loadingSprite) {
        m_loadingSprite->stopAllActions();
    }
}

void LoadingLayer::update(float dt) {
    m_elapsed += dt;
    // Reaching the time-out exactly is not enough: at 15 s the overlay still waits, and the next
    // tick ends it.
    if (m_elapsed <= m_timeout) {
        return;
    }
    // Logs only if the overlay is about to go. One that stays comes through here at every later
    // tick and would repeat the line each time.
    if (!m_noPopView || m_removeOnTimeout) {
        tess::log("LoadingLayer: the overlay ends at its time-out of %g s", m_timeout);
    }
    if (!m_noPopView) {
        // The parent may hold the last reference, so the object is kept until the box has been
        // requested. Removal also unschedules update through onExit, so the box comes up once.
        retain();
        removeFromParent();
        showMessageBox(Language::getInstance()->getStringByKey(kTextOopsTryAgain), "", nullptr);
        release();
    } else if (m_removeOnTimeout) {
        removeFromParent();
    }
}

// Has no effect before the overlay first enters a scene, because loadLayout creates the picture
// then, in the centre.
void LoadingLayer::setLoadSpritePosition(tess::Vec2 position) {
    if (m_loadingSprite) {
        m_loadingSprite->setPosition(position);
    }
}

void LoadingLayer::startLoad() {
    if (m_loadState != kStarted) {
        m_loadState = kStarted;
    }
}

// Removes the overlay on the first call only; a repeated call finds kFinished and does nothing,
// unless startLoad or stopLoad changed the state in between.
void LoadingLayer::finshLoad() {
    if (m_loadState != kFinished) {
        m_loadState = kFinished;
        removeFromParent();
    }
}

void LoadingLayer::stopLoad() {
    if (m_loadState != kStopped) {
        m_loadState = kStopped;
    }
}

LoadingLayer* ShowLoading(bool noPopView, bool removeOnTimeout, int seconds) {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    TESS_CHECK(scene != nullptr, "ShowLoading needs a running scene", nullptr);
    LoadingLayer* layer = LoadingLayer::create();
    if (!layer) {
        return nullptr;
    }
    if (noPopView) {
        layer->setNoPopView();
    }
    layer->setTimeout(removeOnTimeout);
    // The cast picks the float overload; a plain int would be ambiguous between bool and float.
    // With 0 seconds the overlay ends at the first tick that has any length.
    layer->setTimeout(static_cast<float>(seconds));
    scene->addChild(layer, LoadingLayer::kLocalZOrder);
    return layer;
}

// Looks only at the scene's direct children and takes one per call, so two ShowLoading calls need
// two of these. An overlay put on another node by CreateLoading is not found.
void HideLoading() {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    if (scene) {
        scene->removeChildByName(kOverlayName, true);
    }
}

// Nothing is configured here, so this overlay ends after kDefaultTimeout with the message box.
void CreateLoading(tess::Node* node) {
    TESS_CHECK(node != nullptr, "CreateLoading needs a node");
    LoadingLayer* layer = LoadingLayer::create();
    if (layer) {
        node->addChild(layer, LoadingLayer::kLocalZOrder);
    }
}
