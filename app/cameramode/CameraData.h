// This computer's own camera record in camera mode, and the frames that keep
// the service's copy of it current.
//
// The account store makes one on first use (registered through
// account::registry().cameraData) and hands it the sign-in reply's
// "modeInfo" text. setCameraInfo completes the server's camera object with
// what only this computer knows (credentials when it has none, its address
// on the server connection, the RTSP port, the peer id, default stream
// parameters) and sends it back; setCameraData takes the server's later
// values; the camera-mode page's changes (live switch, lens, capture sizes)
// are written into the kept camera object and sent with command 34.
//
// Two views of the camera are kept: the record (what the rest of the program
// reads through getCameraInfo, as the server last sent it) and the camera
// info text (the object as last built here, which the sends start from).
// They meet again when the server echoes a change through setCameraData.
//
// Sends go through the session (netlink::session().sendFrame); nothing
// waits for an answer. The camera password is never logged: the one log
// line with the object goes through the log's secret masking.
//
// Threads: the main thread changes the record; getCameraInfo and
// getAlertType copy it from any thread. Every access holds the record's
// lock; sends happen with it released.
#pragma once

#include "app/account/AccountLinks.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace MYJson {
class Value;
}

class CameraData : public account::CameraData {
public:
    // What the record reaches outside itself; tests replace it.
    // (Its frames go through the session, netlink::session().)
    struct Link {
        // AccountData::getPeerId.
        std::function<unsigned()> peerId;
        // Utils::checkSupportLight: whether the capture device has a torch.
        std::function<bool()> hasTorch;
    };
    // The link over the program's account store and capture device.
    static Link defaultLink();

    static constexpr int kDefaultRtspPort = 22345;
    static constexpr const char* kGeneratedUsername = "norvaleunit";
    static constexpr int kDefaultFrameRateChoice = 9;
    static constexpr int kDefaultBitRateChoice = 4;
    static constexpr int kNoHeightYet = 1000000;

    CameraData();
    explicit CameraData(Link link);
    ~CameraData() override = default;

    // ----- the store's operations
    bool init() override { return true; }
    // Completes and sends the own camera of a sign-in reply's text; nothing
    // without a "cameraInfo" member.
    void setCameraInfo(const std::string& text) override;
    strTag_Camera_Info getCameraInfo() override;

    // ----- the camera-mode page's and the settings page's operations
    // Replaces the record; nothing is sent.
    void setCameraInfo(const strTag_Camera_Info& record);
    // Takes the server's values of a camera object text into the record.
    void setCameraData(const std::string& text) override;
    // Sends the camera info text with "cameraId".
    void saveCameraInfo();
    // Refreshes "peerId" and sends; the argument plays no part.
    void saveCameraInfo(unsigned int unused);
    // Records the capture sizes ("width:height") and their starting choices
    // and sends; nothing when the back-camera list is empty.
    void saveCameraInfo(const std::vector<std::string>& backSizes, const std::vector<std::string>& frontSizes);
    // Live on or off: commands 34 (to the server) and 39 (to the devices);
    // the kept text stays as it was.
    void editCameraOnOff(bool live);
    // Back (true) or front camera.
    void editCameraBack(bool back);
    // Stores the port and sends the object with it; the kept text stays.
    void setRtspPort(int port);
    // A copy of the camera info text.
    std::string getCameraData();
    // "alarm_mode" of the record's parameters (0 when absent).
    int getAlertType();

private:
    // The record's fields but its id, and its flags, from a camera object
    // and its parsed parameters; under the lock.
    void takeRecord(const MYJson::Value& camera, const MYJson::Value& parameters);
    // Sends one camera object with "cameraId" set to the record's id.
    void send(uint8_t cmd, MYJson::Value object, uint32_t destination);
    // The kept object and its parsed parameters, under the lock.
    void keptObject(MYJson::Value* object, MYJson::Value* parameters);

    Link link;
    std::string cameraInfoText; // mutex
    bool saveLocal = false;     // mutex
    int32_t rtspPort = kDefaultRtspPort;
};
