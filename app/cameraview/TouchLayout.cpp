#include "app/cameraview/TouchLayout.h"

#include "app/cameraview/VideoPlayView.h"
#include "app/common/Globals.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Log.h"
#include "engine/base/Touch.h"

#include <cmath>

TouchLayout* TouchLayout::create() { return tess::initAutoreleased(new (std::nothrow) TouchLayout()); }

bool TouchLayout::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    setContentSize(WINSIZE);
    m_iCurTouchNum = 0;
    return true;
}

void TouchLayout::onEnter() {
    tess::ui::Layout::onEnter();
    registerEvent();
}

void TouchLayout::onExit() {
    tess::ui::Layout::onExit();
    removeEvent();
}

void TouchLayout::registerEvent() {
    auto* listener = tess::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<tess::Touch*>& touches, tess::Event* event) {
        touchesBegan(touches, event);
    };
    listener->onTouchesMoved = [this](const std::vector<tess::Touch*>& touches, tess::Event* event) {
        touchesMoved(touches, event);
    };
    listener->onTouchesEnded = [this](const std::vector<tess::Touch*>& touches, tess::Event* event) {
        touchesEnded(touches, event, "onTouchesEnded");
    };
    listener->onTouchesCancelled = [this](const std::vector<tess::Touch*>& touches, tess::Event* event) {
        touchesEnded(touches, event, "onTouchesCancelled");
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void TouchLayout::removeEvent() { getEventDispatcher()->removeEventListenersForTarget(this, false); }

void TouchLayout::touchesBegan(const std::vector<tess::Touch*>& touches, tess::Event* event) {
    if (m_videoPlayView != nullptr && touches.size() == 1) {
        (void)m_videoPlayView->onTouchBegan(touches[0], event);
    }
}

void TouchLayout::touchesMoved(const std::vector<tess::Touch*>& touches, tess::Event* event) {
    if (m_videoPlayView == nullptr) {
        return;
    }
    if (touches.size() == 2) {
        m_videoPlayView->cancelPendingTap();
        if (!m_videoPlayView->checkTouchesIn(touches[0], touches[1])) {
            return;
        }
        const float previous = touches[0]->getPreviousLocation().getDistance(touches[1]->getPreviousLocation());
        const float current = touches[0]->getLocation().getDistance(touches[1]->getLocation());
        if (std::fabs(current - previous) > kPinchThreshold) {
            if (!m_isZoomCenterSet) {
                m_videoPlayView->setTheZoomCenter(touches[0], touches[1]);
                m_isZoomCenterSet = true;
            }
            m_videoPlayView->setLayoutScale(m_videoPlayView->getLayoutScale() * current / previous);
        }
    } else if (touches.size() == 1) {
        m_isZoomCenterSet = false;
        m_videoPlayView->touchesEnded();
        if (m_videoPlayView->checkTouchesIn(touches[0], nullptr)) {
            m_videoPlayView->onTouchMoved(touches[0], event);
        }
    }
}

void TouchLayout::touchesEnded(const std::vector<tess::Touch*>& touches, tess::Event* event, const char* phase) {
    tess::log("%s m_iCurTouchNum %d", phase, m_iCurTouchNum);
    if (m_videoPlayView == nullptr || touches.size() != 1) {
        return;
    }
    if (!m_isZoomCenterSet) {
        m_videoPlayView->onTouchEnded(touches[0], event);
    }
    m_isZoomCenterSet = false;
    m_videoPlayView->touchesEnded();
}
