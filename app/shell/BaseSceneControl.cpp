#include "app/shell/BaseSceneControl.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/widgets/BaseLayout.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Log.h"
#include "engine/base/Touch.h"
#include "engine/ui/UIImageView.h"

#include <cmath>
#include <memory>

namespace {

// A reference held for as long as a pending action may run: released when
// the action runs its callback and lets go, or when the action is dropped
// unrun (its scene went away).
template <typename T>
std::shared_ptr<T> keepAlive(T* object) {
    object->retain();
    return std::shared_ptr<T>(object, [](T* held) { held->release(); });
}

// A page whose area has not landed comes as null: the panes stay as they
// are, so the page shown goes on working, and the log says what is missing.
bool pageAvailable(const tess::Node* page, const std::string& partType) {
    if (page != nullptr) {
        return true;
    }
    tess::log("%s is not available", partType.c_str());
    return false;
}

account::SecurityDataLink* securityState() {
    return AccountData::getInstance()->getSecurityData();
}

} // namespace

// ---------------------------------------------------------------------------
// PartFunc

PartFunc* PartFunc::create() {
    auto* pane = new (std::nothrow) PartFunc();
    if (pane != nullptr && pane->tess::ui::Layout::init()) {
        pane->autorelease();
        return pane;
    }
    delete pane;
    return nullptr;
}

tess::Node* PartFunc::getPage() const {
    return getChildByTag(BaseSceneControl::kPageTag);
}

// ---------------------------------------------------------------------------
// BaseSceneTouchLayout

BaseSceneTouchLayout* BaseSceneTouchLayout::create() {
    auto* layer = new (std::nothrow) BaseSceneTouchLayout();
    if (layer != nullptr && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool BaseSceneTouchLayout::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    setContentSize(WINSIZE);
    return true;
}

void BaseSceneTouchLayout::onEnter() {
    tess::ui::Layout::onEnter();
    registerEvent();
}

void BaseSceneTouchLayout::onExit() {
    tess::ui::Layout::onExit();
    removeEvent();
}

void BaseSceneTouchLayout::registerEvent() {
    auto* listener = tess::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](tess::Touch* touch, tess::Event* event) {
        return curOrderView != nullptr && curOrderView->onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [this](tess::Touch* touch, tess::Event* event) {
        if (curOrderView != nullptr) {
            curOrderView->onTouchMoved(touch, event);
        }
    };
    listener->onTouchEnded = [this](tess::Touch* touch, tess::Event* event) {
        if (curOrderView != nullptr) {
            curOrderView->onTouchEnded(touch, event);
        }
    };
    listener->onTouchCancelled = listener->onTouchEnded;
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void BaseSceneTouchLayout::removeEvent() {
    getEventDispatcher()->removeEventListenersForTarget(this);
}

// ---------------------------------------------------------------------------
// BaseSceneControl: set-up

BaseSceneControl* BaseSceneControl::create() {
    auto* control = new (std::nothrow) BaseSceneControl();
    if (control != nullptr && control->init()) {
        control->autorelease();
        return control;
    }
    delete control;
    return nullptr;
}

bool BaseSceneControl::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    setContentSize(WINSIZE);
    BaseSceneTouchLayout* touchLayer = BaseSceneTouchLayout::create();
    if (touchLayer == nullptr) {
        return false;
    }
    touchLayer->setCurOrderView(this);
    addChild(touchLayer, kTouchLayerZ);
    initPart();
    return true;
}

void BaseSceneControl::initPart() {
    const float width = WINSIZE.width;
    const float height = WINSIZE.height;
    const float bar = fTopBarHeight;

    tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround);
    if (background != nullptr) {
        background->setPosition(tess::Vec2(width / 2, height / 2));
        addChild(background, -1);
    }

    struct PaneSpec {
        PartFunc** pane;
        tess::Size size;
        tess::Vec2 anchor;
        tess::Vec2 position;
        int z;
    };
    const PaneSpec panes[] = {
        {&topPart, tess::Size(width, bar), tess::Vec2(0, 1), tess::Vec2(0, height), 30},
        {&middlePart, tess::Size(width, height - bar), tess::Vec2(0, 0), tess::Vec2(0, 0), 0},
        {&middlePart2, tess::Size(width, height - bar / 2), tess::Vec2(0, 0), tess::Vec2(0, 0), 0},
        {&rightPart, tess::Size(width / 2, height - bar), tess::Vec2(0, 0), tess::Vec2(width, 0), 10},
        {&leftPart, tess::Size(width / 2, height - bar), tess::Vec2(0, 0), tess::Vec2(-width / 2, 0), 10},
        {&leftSupportPart, tess::Size(width / 2, height - bar), tess::Vec2(0, 0), tess::Vec2(-width / 2, 0), 20},
    };
    for (const PaneSpec& spec : panes) {
        PartFunc* pane = PartFunc::create();
        pane->setContentSize(spec.size);
        pane->setAnchorPoint(spec.anchor);
        pane->setPosition(spec.position);
        addChild(pane, spec.z);
        *spec.pane = pane;
    }
}

void BaseSceneControl::onEnter() {
    tess::ui::Layout::onEnter();
    if (account::SecurityDataLink* security = securityState()) {
        security->setActive(true);
        security->loadStatus();
    }
}

void BaseSceneControl::onExit() {
    tess::ui::Layout::onExit();
    if (account::SecurityDataLink* security = securityState()) {
        security->setActive(false);
    }
}

void BaseSceneControl::update(float) {}

float BaseSceneControl::menuWidth() const { return fMenuLayerWidth; }

bool BaseSceneControl::leftFullyHidden() const {
    return leftPart->getPositionX() <= -leftPart->getContentSize().width;
}

bool BaseSceneControl::rightFullyHidden() const {
    return rightPart->getPositionX() >= WINSIZE.width;
}

bool BaseSceneControl::rightShown() const {
    return rightPart->getPositionX() == WINSIZE.width - rightPart->getContentSize().width;
}

bool BaseSceneControl::getShowLeftPart() const { return leftPart->getPositionX() == 0.0f; }

// ---------------------------------------------------------------------------
// Loading pages

void BaseSceneControl::loadPart(PartFunc* pane, tess::Node* page, const std::string& partType) {
    if (pane == nullptr || page == nullptr || page->getParent() != nullptr) {
        return;
    }
    pane->removeAllChildrenWithCleanup(true);
    pane->setPartType(partType);
    pane->addChild(page, 0, kPageTag);
    tess::log("BaseSceneControl: %s page loaded", partType.c_str());
}

void BaseSceneControl::loadTopPart(tess::Node* page, const std::string& partType) {
    if (!pageAvailable(page, partType)) {
        return;
    }
    loadPart(topPart, page, partType);
}

void BaseSceneControl::loadMiddlePart(tess::Node* page, const std::string& partType, const std::string& partName,
                                      bool hideSides) {
    if (!pageAvailable(page, partType)) {
        return;
    }
    middlePart->setPartName(partName);
    middlePart2->removeAllChildrenWithCleanup(true);
    middlePart2->setVisible(false);
    curPartName = partName;
    middlePart->setVisible(true);
    middlePart->removeAllChildrenWithCleanup(true);
    loadPart(middlePart, page, partType);
    if (hideSides && getShowLeftPart()) {
        hideLeftPart(false);
        hideRightPart();
    }
}

void BaseSceneControl::loadMiddlePart2(tess::Node* page, const std::string& partType, const std::string& partName) {
    if (!pageAvailable(page, partType)) {
        return;
    }
    middlePart2->setPartName(partName);
    middlePart->removeAllChildrenWithCleanup(true);
    middlePart->setVisible(false);
    middlePart2->setVisible(true);
    curPartName = partName;
    middlePart2->removeAllChildrenWithCleanup(true);
    loadPart(middlePart2, page, partType);
    hideLeftPart(false);
    hideRightPart();
}

void BaseSceneControl::slideIn(PartFunc* pane, const tess::Vec2& target, const std::function<void()>& done) {
    auto finish = tess::CallFuncN::create([pane, target, done](tess::Node*) {
        pane->setPosition(target);
        tess::log("BaseSceneControl: %s slid in", pane->getPartType().c_str());
        if (done) {
            done();
        }
    });
    pane->runAction(tess::Sequence::create(tess::MoveTo::create(kSlideSeconds, target), finish, nullptr));
}

void BaseSceneControl::swapLater(PartFunc* pane, tess::Node* page, const std::string& partType,
                                 const std::function<void()>& slide) {
    std::shared_ptr<tess::Node> heldPage = page != nullptr ? keepAlive(page) : nullptr;
    std::shared_ptr<BaseSceneControl> heldFrame = keepAlive(this);
    auto swap = [pane, heldPage, heldFrame, partType, slide](tess::Node*) mutable {
        pane->removeAllChildrenWithCleanup(true);
        heldFrame->loadPart(pane, heldPage.get(), partType);
        heldPage.reset();
        slide();
    };
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        swap(nullptr);
        return;
    }
    scene->runAction(tess::Sequence::create(tess::DelayTime::create(kSlideSeconds), tess::CallFuncN::create(swap),
                                            nullptr));
}

void BaseSceneControl::loadLeftPart(tess::Node* page, const std::string& partType, const std::string& partName) {
    if (!pageAvailable(page, partType)) {
        return;
    }
    leftPart->setPartName(partName);
    stopRemovePart();
    const bool isMenu = partType == kMenuPartType;
    auto markMenu = [this, isMenu] {
        if (isMenu) {
            menuShown = true;
        }
    };
    if (leftFullyHidden()) {
        loadPart(leftPart, page, partType);
        slideIn(leftPart, tess::Vec2(0, 0), markMenu);
        return;
    }
    if (leftPart->getPartType() == partType) {
        return;
    }
    hideLeftPart(false);
    swapLater(leftPart, page, partType, [this, markMenu] { slideIn(leftPart, tess::Vec2(0, 0), markMenu); });
}

void BaseSceneControl::loadRightPart(tess::Node* page, const std::string& partType, const std::string& partName) {
    if (!pageAvailable(page, partType)) {
        return;
    }
    rightPart->setPartName(partName);
    const tess::Vec2 shown(WINSIZE.width - rightPart->getContentSize().width, 0);
    if (rightFullyHidden()) {
        hideLeftPart(false);
        loadPart(rightPart, page, partType);
        slideIn(rightPart, shown, nullptr);
        return;
    }
    if (rightPart->getPartType() == partType) {
        return;
    }
    hideRightPart();
    swapLater(rightPart, page, partType, [this, shown] { slideIn(rightPart, shown, nullptr); });
}

void BaseSceneControl::loadLeftSupportPart(tess::Node* page, const std::string& partType,
                                           const std::string& partName) {
    if (!pageAvailable(page, partType)) {
        return;
    }
    leftSupportPart->setPartName(partName);
    if (leftSupportPart->getPositionX() <= -leftSupportPart->getContentSize().width) {
        loadPart(leftSupportPart, page, partType);
        slideIn(leftSupportPart, tess::Vec2(0, 0), nullptr);
        leftSupportShown = true;
        return;
    }
    swapLater(leftSupportPart, page, partType, [this] {
        slideIn(leftSupportPart, tess::Vec2(0, 0), nullptr);
        leftSupportShown = true;
    });
}

// ---------------------------------------------------------------------------
// Slides

void BaseSceneControl::hideLeftPart(bool immediately) {
    leftPart->stopAllActions();
    const tess::Vec2 rest(-menuWidth(), 0);
    if (immediately) {
        leftPart->setPosition(rest);
    } else {
        PartFunc* pane = leftPart;
        auto finish = tess::CallFuncN::create(
            [pane](tess::Node*) { tess::log("BaseSceneControl: %s slid out", pane->getPartType().c_str()); });
        leftPart->runAction(tess::Sequence::create(tess::MoveTo::create(kSlideSeconds, rest), finish, nullptr));
    }
    menuShown = false;
}

void BaseSceneControl::hideRightPart() {
    rightPart->stopAllActions();
    rightPart->runAction(tess::MoveTo::create(kSlideSeconds, tess::Vec2(WINSIZE.width, 0)));
}

void BaseSceneControl::hideLeftSupportPart() {
    leftSupportPart->stopAllActions();
    tess::log("hideLeftSupportPart stopAllActions");
    const tess::Vec2 rest(-menuWidth(), 0);
    PartFunc* pane = leftSupportPart;
    auto finish = tess::CallFuncN::create([pane, rest](tess::Node*) {
        pane->setPosition(rest);
        tess::log("hideLeftSupportPart runAction end");
    });
    pane->runAction(tess::Sequence::create(tess::MoveTo::create(kSlideSeconds, rest), finish, nullptr));
    tess::log("hideLeftSupportPart runAction");
    leftSupportShown = false;
}

void BaseSceneControl::moveToRightMiddlePart() {
    middlePart->stopAllActions();
    middlePart->runAction(tess::MoveTo::create(kSlideSeconds, tess::Vec2(menuWidth(), 0)));
}

void BaseSceneControl::resetMiddlePart(bool immediately) {
    middlePart->stopAllActions();
    if (immediately) {
        middlePart->setPosition(tess::Vec2(0, 0));
    } else {
        middlePart->runAction(tess::MoveTo::create(kSlideSeconds, tess::Vec2(0, 0)));
    }
}

void BaseSceneControl::moveMiddlePart() {
    if (WINSIZE.width <= WINSIZE.height) {
        return;
    }
    middlePart->stopAllActions();
    middlePart->runAction(tess::MoveTo::create(kSlideSeconds, tess::Vec2(-0.2f * WINSIZE.width, 0)));
}

void BaseSceneControl::moveToLeftMiddlePart() {
    if (WINSIZE.width <= WINSIZE.height) {
        return;
    }
    middlePart->stopAllActions();
    middlePart->runAction(tess::MoveTo::create(kSlideSeconds, tess::Vec2(-menuWidth(), 0)));
}

void BaseSceneControl::moveTopPart(bool show, float duration) {
    if (WINSIZE.width <= WINSIZE.height) {
        return;
    }
    topPart->stopAllActions();
    if (show) {
        topPart->runAction(tess::MoveTo::create(duration, tess::Vec2(0, WINSIZE.height)));
        return;
    }
    if (!holdTopPart && rightPart->getPositionX() == WINSIZE.width && leftPart->getPositionX() == -menuWidth()) {
        topPart->runAction(
            tess::MoveTo::create(duration, tess::Vec2(0, WINSIZE.height + topPart->getContentSize().height)));
        return;
    }
    // Hidden only once nothing holds it and both side panes are closed.
    auto retry = tess::CallFuncN::create([this, duration](tess::Node*) { moveTopPart(false, duration); });
    topPart->runAction(tess::Sequence::create(tess::DelayTime::create(kTopPartRetrySeconds), retry, nullptr));
}

void BaseSceneControl::removeLeftPart(float) { removePart(leftPart); }

void BaseSceneControl::removeRightPart(float) { removePart(rightPart); }

void BaseSceneControl::removePart(PartFunc* pane) {
    if (pane != nullptr) {
        pane->removeAllChildrenWithCleanup(true);
    }
}

void BaseSceneControl::stopRemovePart() { unschedule(kRemoveLeftKey); }

// ---------------------------------------------------------------------------
// Refreshing pages

void BaseSceneControl::updateState(PartFunc* pane) {
    if (pane == nullptr) {
        return;
    }
    if (auto* page = dynamic_cast<BaseLayout*>(pane->getPage())) {
        page->updateState();
    }
}

void BaseSceneControl::updateState(const std::string& partType) {
    for (PartFunc* pane : {topPart, middlePart, leftPart, rightPart, middlePart2}) {
        if (pane->getPartType() == partType) {
            updateState(pane);
            return;
        }
    }
}

void BaseSceneControl::updateAllState() {
    for (PartFunc* pane : {topPart, middlePart, leftPart, rightPart, middlePart2}) {
        updateState(pane);
    }
}

// ---------------------------------------------------------------------------
// Touches

bool BaseSceneControl::onTouchBegan(tess::Touch* touch, tess::Event*) {
    const tess::Vec2 point = convertToNodeSpace(touch->getLocation());
    touchTracking = true;
    touchStartPoint = point;
    if (leftSupportPart->getBoundingBox().containsPoint(point)) {
        return false;
    }
    if (leftSupportShown) {
        return true;
    }
    if (leftPart->getBoundingBox().containsPoint(point) || rightPart->getBoundingBox().containsPoint(point) ||
        topPart->getBoundingBox().containsPoint(point)) {
        return false;
    }
    return leftPart->getPositionX() > -leftPart->getContentSize().width;
}

void BaseSceneControl::closeMenuByTouch() {
    hideLeftPart(false);
    scheduleOnce([this](float dt) { removeLeftPart(dt); }, kSlideSeconds, kRemoveLeftKey);
    resetMiddlePart(false);
}

void BaseSceneControl::closeRightByTouch() {
    hideRightPart();
    scheduleOnce([this](float dt) { removeRightPart(dt); }, kSlideSeconds, kRemoveRightKey);
    resetMiddlePart(false);
}

void BaseSceneControl::onTouchMoved(tess::Touch* touch, tess::Event*) {
    const tess::Vec2 point = convertToNodeSpace(touch->getLocation());
    const tess::Vec2 displacement = point - touchStartPoint;
    if (touch->getDelta().x * displacement.x < 0) {
        touchTracking = false;
    }
    if (!touchTracking || std::fabs(displacement.x) <= kDragAcross || std::fabs(displacement.y) >= kDragDownLimit) {
        return;
    }
    if (leftSupportShown) {
        if (displacement.x < 0) {
            hideLeftSupportPart();
        }
        return;
    }
    if (displacement.x < 0 && getShowLeftPart()) {
        closeMenuByTouch();
    }
    if (displacement.x > 0 && rightShown()) {
        closeRightByTouch();
    }
}

void BaseSceneControl::onTouchEnded(tess::Touch* touch, tess::Event*) {
    const tess::Vec2 point = convertToNodeSpace(touch->getLocation());
    const tess::Vec2 displacement = point - touchStartPoint;
    if (std::fabs(displacement.x) >= kTapLimit || std::fabs(displacement.y) >= kTapLimit) {
        return;
    }
    if (leftSupportShown) {
        if (!leftSupportPart->getBoundingBox().containsPoint(point) &&
            point.y <= leftSupportPart->getContentSize().height) {
            hideLeftSupportPart();
        }
        return;
    }
    if (!leftPart->getBoundingBox().containsPoint(point) && getShowLeftPart()) {
        closeMenuByTouch();
    }
    if (!rightPart->getBoundingBox().containsPoint(point) && rightShown()) {
        closeRightByTouch();
    }
}
