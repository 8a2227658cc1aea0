// How one run of the live player ended (app/video/LiveStream.h), as the
// camera view hears of it: the notice it shows follows the reason.
#pragma once

namespace video {

enum class StreamEnd {
    Stopped,     // the player's stop flag ended it; nothing to tell
    Unreachable, // the camera's address did not open
    Silent,      // the stream came and then stopped coming
    Undecodable, // the stream comes but cannot be played
};

} // namespace video
