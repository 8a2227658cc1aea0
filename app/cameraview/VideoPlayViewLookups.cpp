// The camera view's recording lookups by second, path and index, the status
// text of a second, and the refresh of the played window's copy
// (RecordingLookups does the searching).
#include "app/cameraview/VideoPlayView.h"

#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/recordings/RecordingScrollView.h"
#include "app/widgets/SliderLayout.h"

namespace {
} // namespace

VideoRecordData* VideoPlayView::getRecording(long t, int* offline) {
    return m_recordingLookups.getRecording(t, offline);
}

void VideoPlayView::upateCurRecordingStatus(long t) {
    const RecordingLookups::Status status = m_recordingLookups.recordingStatus(t);
    if (status == RecordingLookups::Status::Playable) {
        updateConnectText("");
        return;
    }
    const int text = status == RecordingLookups::Status::Expired   ? kTextExpired
                     : status == RecordingLookups::Status::Offline ? kTextOfflineLabel
                                                                   : kTextStandby;
    updateConnectText(Language::GetShowStringByKey(text));
    if (m_videoPlayer != nullptr) {
        m_videoPlayer->setVisible(false);
    }
}

VideoRecordData* VideoPlayView::getCurValidRecording(long long t, int* index, int* offline) {
    return m_recordingLookups.getCurValidRecording(t, index, offline);
}

int VideoPlayView::getRecordingList() {
    if (m_recordingScrollView == nullptr) {
        return 0;
    }
    const RecordingLookups::Refresh refresh =
        m_recordingLookups.refreshPlayWindow(m_recordingScrollView->getPlayTime(), m_recordingWindows);
    if (refresh.copyReplaced && m_sliderLayout != nullptr) {
        m_sliderLayout->clearMotion();
    }
    return refresh.result;
}

VideoRecordData* VideoPlayView::getRecordingByTime(long t) {
    return m_recordingLookups.getRecordingByTime(t);
}

int VideoPlayView::getFileDateByName(std::string path) {
    return m_recordingLookups.getFileDateByName(path);
}

VideoRecordData* VideoPlayView::getFileDateByIndex(int index) {
    return m_recordingLookups.getFileDateByIndex(index);
}
