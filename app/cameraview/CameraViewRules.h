// The camera view's decisions that need no page: the start time's unit,
// what a camera record's options allow, the firmware offer, the camera
// switch's edit record, the orientation code of a reading, the kind of a
// tap, the direction of a swipe and the pan-tilt step. Pure functions: any
// thread.
#pragma once

#include "app/net/NetRecords.h"
#include "app/net/Session.h"

#include <cstdint>
#include <string>

// Directions of a swipe on the live picture, as command 40 carries them.
enum PanTiltDirection : int32_t { NONE_Dt = 0, UP_Dt = 1, DOWN_Dt = 2, LEFT_Dt = 3, RIGHT_Dt = 4 };

namespace cameraview {

// A start time other than 0 below 5,000,000,000 is in seconds: it becomes
// milliseconds. Larger values (and 0) stay.
constexpr long long kSecondsBelow = 5000000000LL;
[[nodiscard]] long long startTimeInMs(long long startTime);

// What the camera record's type and parameters allow the page.
struct CameraOptions {
    bool canPanTilt = false;     // a drag on the unzoomed live picture may move the camera
    bool fullDuplexTalk = false; // playback sound stays on while talking
    bool panTiltModel = false;   // the model takes pan-tilt steps
    bool savesLocally = false;   // "video_save_local" 1: the camera records on its own card
    std::string firmware;
};
[[nodiscard]] CameraOptions cameraOptions(int32_t type, const std::string& parameters);

// The model key of a serial number: its text before the first "-", or ""
// when it has none.
[[nodiscard]] std::string modelOfSerial(const std::string& serialNumber);

// The firmware offer's text (texts 366 and 367 around the two versions).
[[nodiscard]] std::string firmwareMessage(const std::string& current, const std::string& latest);
// The answer of the version check that shows the offer.
constexpr int kFirmwareOfferAnswer = 2;

// The camera edit record (command 34) that switches the camera on or off:
// the camera's whole record as the server listed it, its "parameters" text
// with "is_live" 1 or 0, and "cameraId" a copy of "id".
[[nodiscard]] std::string cameraSwitchPayload(const std::string& cameraJson, bool on);

// A request the server relays to the camera at addrId (DeviceFrames.h):
// queued while the link is up, in the devices' crypto form.
[[nodiscard]] netlink::Request cameraRequest(uint8_t cmd, std::string payload, uint32_t addrId);

// The orientation code of a reading: 1 and 2 landscape, 3 upside down, 4
// portrait; 0 for a reading that says nothing (the device lies flat).
[[nodiscard]] int orientationCode(double x, double y);

// What a tap is, by the time since the last counted tap (seconds).
enum class TapKind { First, TooLate, Double, Bounce };
[[nodiscard]] TapKind tapKind(double sinceLastTap);

// The pan-tilt direction of a swipe's first step (node space, y upwards):
// the horizontal sense follows the finger, the vertical one is reversed;
// 0 when both parts are equal.
[[nodiscard]] int32_t swipeDirection(float dx, float dy);

// The pan-tilt step (command 40): {"cameraId", "direction"}.
[[nodiscard]] std::string panTiltPayload(uint32_t cameraId, int32_t direction);

// The relayed live stream's failures in a row: a refused start, a refused
// keep-alive (the relay no longer holds the stream, as after the link
// signed in again), a relayed stream that stopped coming, or a start left
// unanswered (its stream header did not follow, or the video connection it
// waits for did not sign in). Each asks for the stream again until
// kStreamFailuresBeforeGiveUp come in a row; then the page says the camera
// cannot be reached, and every failure after that is ignored until live
// play is started anew (the user taps the picture, the relay signals a
// stream, the link signs in again), so a relay that refuses everything is
// asked no more. A refusal with code 144 gives up at once. The answer to a
// stop is not about the stream. A stream or a start that ended while the
// link itself was not signed in failed for the link, not for the relay: it
// asks again without counting, and the page waits for the link. An
// accepted keep-alive ends the row. A keep-alive's answer, refusal or
// acceptance, counts only when the current start has sent a keep-alive
// itself: the answers to an earlier stream's, held up by a late server or a
// link that came back, are not about this one. Main thread.
constexpr int kStreamFailuresBeforeGiveUp = 3;

class StreamFailures {
public:
    enum class Answer {
        Ignore,   // not about the current stream
        AskAgain, // ask for the stream again
        GiveUp,   // say the camera cannot be reached
    };
    // Live play (re)started: no keep-alive of this start yet, and the link
    // has not been seen down since. A start after the give-up begins a new
    // row.
    void started() {
        m_keepAliveSent = false;
        m_linkWasDown = false;
        m_hasGivenUp = false;
    }
    void keepAliveSent() { m_keepAliveSent = true; }
    void keepAliveAccepted() {
        if (m_keepAliveSent) {
            m_inRow = 0;
        }
    }
    // The link is not signed in now: whatever the current start meets is
    // the link's doing.
    void linkDown() { m_linkWasDown = true; }
    // Failures before a new sign-in, or before the user asked again, are
    // about a link or a try that is over: a fresh row.
    void startAfresh() { *this = StreamFailures(); }
    // A stream control reply with a status other than 1.
    [[nodiscard]] Answer refused(int command, unsigned code);
    // The relayed stream stopped coming.
    [[nodiscard]] Answer streamStopped();
    // The start had no answer in its time: no stream header, or no signed-in
    // video connection to send it on.
    [[nodiscard]] Answer startUnanswered();
    [[nodiscard]] int inRow() const { return m_inRow; }
    // The row gave up, and no start was made since.
    [[nodiscard]] bool hasGivenUp() const { return m_hasGivenUp; }

private:
    Answer silence();
    Answer counted();
    Answer giveUp();

    int m_inRow = 0;
    bool m_keepAliveSent = false;
    bool m_linkWasDown = false;
    bool m_hasGivenUp = false;
};

} // namespace cameraview
