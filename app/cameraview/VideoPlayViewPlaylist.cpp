// What the page asks of the shared recorded-video playlist and of the
// recording and event screens. Those areas are not part of this build yet:
// until they are, the view has no playlist (nothing to preview or stop) and
// the events button logs that its page is missing.
#include "app/cameraview/VideoPlayView.h"

#include "engine/base/Log.h"

void VideoPlayView::clearPlaylistCallback() {}

void VideoPlayView::handPlaylistKeys() {}

void VideoPlayView::previewRecording(const VideoRecordData& /*recording*/, int /*offset*/) {}

void VideoPlayView::openEventList() {
    tess::log("VideoPlayView::eventButtonCallback: the camera's event list is not available");
}
