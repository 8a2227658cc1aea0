// The camera view's recording-list replies filed into its windows, the
// offline periods spread over them, and the timeline's two corrections of
// loaded recordings (ArchiveReplies does the work).
#include "app/cameraview/VideoPlayView.h"

void VideoPlayView::updateRecordingList(std::string text) {
    const bool holdsPlayTime = m_archiveReplies.updateRecordingList(text, m_playTime);
    // A start that waits for the older window's list tries again with each
    // list that comes in (loaded or refused) while nothing else has started.
    const bool startAwaits = m_isStartAwaitingOlderList && !m_isVideoStarted && !getIsRealTime() &&
                             (m_isPlayHistory || m_isSpeedPlay);
    if (holdsPlayTime || startAwaits) {
        updateCurVideoPlay(false);
    }
}

void VideoPlayView::updateRecordingOfflineData() {
    m_archiveReplies.updateRecordingOfflineData();
}

void VideoPlayView::checkRecording(VideoRecordData* record) {
    m_archiveReplies.checkRecording(record);
}

bool VideoPlayView::updateMotionData(VideoRecordData data) {
    return m_archiveReplies.updateMotionData(data);
}
