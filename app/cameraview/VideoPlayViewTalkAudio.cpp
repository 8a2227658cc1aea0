// The microphone side of two-way talk. The audio controller of the camera
// mode area is not part of this build yet: until it is, talk runs without a
// microphone (the button, the sound switching and the end frame work, and
// no sound frames go out).
#include "app/cameraview/VideoPlayView.h"

void VideoPlayView::startTalkAudio() {}

void VideoPlayView::stopTalkAudio() {}
