// The camera view's named busy indicators, its message box, the play-time
// and connection texts, and the slider fitted to the played window.
#include "app/cameraview/VideoPlayView.h"

#include "app/common/SGTime.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/SliderLayout.h"
#include "engine/base/Log.h"
#include "engine/ui/UIText.h"

#include <algorithm>

namespace {
constexpr const char* kLoadingName = "loading";
constexpr int kIndicatorZOrder = 50;
} // namespace

void VideoPlayView::showVideoloading(std::string name) {
    hideVideoloading(kLoadingName);
    // An indicator of the same name is replaced, never stacked: a second
    // one would outlive the one hideVideoloading removes.
    hideVideoloading(name);
    LoadingLayer* overlay = LoadingLayer::create();
    if (overlay == nullptr) {
        return;
    }
    overlay->setDisable(false);
    overlay->setTimeout(false);
    overlay->setNoPopView();
    overlay->setName(name);
    overlay->setContentSize(getContentSize());
    addChild(overlay, kIndicatorZOrder);
}

void VideoPlayView::hideVideoloading(std::string name) {
    if (getChildByName(name) != nullptr) {
        removeChildByName(name, true);
    }
}

void VideoPlayView::showMessage(std::string text, std::string title) {
    tess::log("VideoPlayView: message \"%s\"", text.c_str());
    const auto closed = [](tess::Ref*) { tess::log("VideoPlayView: message closed"); };
    if (m_isLandscape) {
        showMessageBox2(text, title, this, closed);
    } else {
        showMessageBox(text, title, closed);
    }
}

void VideoPlayView::updateCurTimeText(std::string text) {
    if (m_curTimeText != nullptr) {
        m_curTimeText->setString(text);
    }
}

void VideoPlayView::updateConnectText(std::string text) {
    if (m_connectText == nullptr) {
        return;
    }
    if (!text.empty()) {
        tess::log("VideoPlayView: status \"%s\"", text.c_str());
    } else if (!m_connectText->getString().empty()) {
        tess::log("VideoPlayView: status cleared");
    }
    if (!text.empty() && m_videoPlayer != nullptr) {
        m_videoPlayer->stopAni();
    }
    m_connectText->setString(text);
}

void VideoPlayView::updateVideoProgress() {
    if (m_sliderLayout == nullptr) {
        return;
    }
    const int64_t start = m_curInterval.startTime;
    const int64_t end = std::min<int64_t>(m_curInterval.endTime, GetCurMillSecond());
    m_sliderLayout->setStartTime(start);
    m_sliderLayout->setEndTime(end);
    m_sliderLayout->setMaxPercent(static_cast<int>(end / 1000 - start / 1000));
    m_sliderLayout->setPercent(static_cast<int>(m_playTime / 1000 - start / 1000));
}
