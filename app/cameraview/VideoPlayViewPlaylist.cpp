// What the page asks of the shared recorded-video playlist and of the
// recording and event screens.
#include "app/cameraview/VideoPlayView.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/recordings/NetCameraEventsV3.h"
#include "app/recordings/VideoEventListScene.h"
#include "app/shell/GlobalMethod.h"

void VideoPlayView::clearPlaylistCallback() {
    if (m_netCameraEvents != nullptr) {
        m_netCameraEvents->setCallback(nullptr);
    }
}

void VideoPlayView::handPlaylistKeys() {
    if (m_netCameraEvents == nullptr) {
        return;
    }
    m_netCameraEvents->setServerKey(AccountData::getInstance()->getServerKey());
    m_netCameraEvents->setCameraKey(m_cameraKey);
}

void VideoPlayView::previewRecording(const VideoRecordData& recording, int offset) {
    if (m_netCameraEvents == nullptr) {
        return;
    }
    const std::vector<VideoRecordData> recordings = m_curInterval.recordings;
    m_netCameraEvents->getVideoData(
        recordings, SRCADDRID, recording.host, recording.url, m_curRecordIndex + 1, offset,
        [this](NetCameraFileV3* file, std::string record) { getVideoDataCallback2(file, std::move(record)); },
        false);
}

void VideoPlayView::openEventList() {
    LoadMiddlePart(VideoEventListScene::createLayout(WINSIZE, m_cameraInfo.id, m_cameraInfo.type),
                   "VideoEventListScene", "Video Events", true);
}
