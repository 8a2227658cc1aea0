// The camera view's page: init and entry.
#include "app/cameraview/VideoPlayView.h"

#include "app/net/LinuxNetMgr.h"

bool VideoPlayView::init(tess::Size /*size*/, strTag_Camera_Info cameraInfo, bool history, long long startTime,
                         bool callMode) {
    if (!BaseLayout::init()) {
        return false;
    }
    m_isPlayHistory = history;
    m_playTime = startTime;
    m_cameraInfo = cameraInfo;
    m_isCallMode = callMode;
    return true;
}

void VideoPlayView::onEnter() {
    BaseLayout::onEnter();
    LinuxNetMgr::getInstance()->setVideoPlayView(this);
    qel::EventCustonListenerManager::getInstance()->addEventCustonListener(this);
}

void VideoPlayView::onAcceleration(tess::Acceleration* /*acceleration*/, tess::Event* /*event*/) {}
bool VideoPlayView::onTouchBegan(tess::Touch* /*touch*/, tess::Event* /*event*/) { return true; }
void VideoPlayView::onTouchMoved(tess::Touch* /*touch*/, tess::Event* /*event*/) {}
void VideoPlayView::onTouchEnded(tess::Touch* /*touch*/, tess::Event* /*event*/) {}
void VideoPlayView::onTouchCancelled(tess::Touch* /*touch*/, tess::Event* /*event*/) { m_isTouchMoved = false; }
void VideoPlayView::setIsRealTime(bool live) { m_isRealTime = live; }
void VideoPlayView::setOnOffItemSelect(bool /*on*/) {}
void VideoPlayView::saveVideoButtonCallback(tess::Ref* /*sender*/) {}
void VideoPlayView::videoOnOffButtonCallback(tess::Ref* /*sender*/) {}
void VideoPlayView::settingButtonCallback(tess::Ref* /*sender*/) {}
void VideoPlayView::eventButtonCallback(tess::Ref* /*sender*/) {}
void VideoPlayView::soundButtonCallback(tess::Ref* /*sender*/) {}
void VideoPlayView::actionCallback(tess::Ref* /*sender*/) {}
void VideoPlayView::actionChangeCallback(tess::Ref* /*sender*/) {}
void VideoPlayView::left1Callback(tess::Ref* /*sender*/) {}
void VideoPlayView::left2Callback(tess::Ref* /*sender*/) {}
void VideoPlayView::speedPlay(tess::Ref* /*sender*/) {}
void VideoPlayView::right2Callback(tess::Ref* /*sender*/) {}
void VideoPlayView::right1Callback(tess::Ref* /*sender*/) {}
void VideoPlayView::microphoneButtonCallback(tess::Ref* /*sender*/) {}
void VideoPlayView::setStartTouchMoveCallback(tess::Ref* /*sender*/) {}
void VideoPlayView::setStartMoveSpeedCallback(tess::Ref* /*sender*/) {}
void VideoPlayView::setTouchEndedCallback(tess::Ref* /*sender*/) {}
void VideoPlayView::setMoveSpeedEndedCallback(tess::Ref* /*sender*/) {}
void VideoPlayView::checkServicePlay(float /*dt*/) {}
void VideoPlayView::controlShownCallback(tess::Node* /*sender*/) { m_isControlMoving = false; }
void VideoPlayView::controlHiddenCallback(tess::Node* /*sender*/) { m_isControlMoving = false; }
void VideoPlayView::updateControlStatus(float /*dt*/) {}
void VideoPlayView::playerControlCallback(tess::Ref* /*sender*/) {}
bool VideoPlayView::checkCanTouchMove() { return false; }
bool VideoPlayView::checkTouchesIn(tess::Touch* /*first*/, tess::Touch* /*second*/) { return false; }
void VideoPlayView::setTheZoomCenter(tess::Vec2 /*point*/) {}
void VideoPlayView::setTheZoomCenter(tess::Touch* /*first*/, tess::Touch* /*second*/) {}
void VideoPlayView::rangeOfMotionControl() {}
void VideoPlayView::touchesEnded() { m_edgeAnchorCount = 0; }
void VideoPlayView::setLayoutScale(float /*scale*/) {}
void VideoPlayView::sendFramePanTilt() {}
void VideoPlayView::showMoveCamera() {}
void VideoPlayView::removeMoveCamera() {}
void VideoPlayView::showOrientationLayout() { m_isLandscape = false; }
void VideoPlayView::showOKCancelBoxVideo(const std::string& /*message*/, const std::string& /*title*/,
                                         const std::function<void(tess::Ref*, PopListView::ButtonType)>& /*left*/,
                                         const std::function<void(tess::Ref*, PopListView::ButtonType)>& /*right*/) {}
void VideoPlayView::applyOrientation(float /*dt*/) {}
