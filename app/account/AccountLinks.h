// What the account store reaches outside itself, each behind a narrow
// interface so the store can be built and tested on its own (its frames,
// datagrams and this computer's address go through the session,
// netlink::session()):
//   - AccountLink: the server link's per-tick work and the peer-to-peer
//     client's role;
//   - SecurityDataLink: the account's alarm-system state, which the
//     security-mode subsystem registers a maker for at start-up; without
//     one the store holds none (getSecurityData gives null);
//   - CameraData / HubData: this computer's own camera and hub records of
//     camera and hub mode; camera mode may register makers of its own
//     fuller records, otherwise the plain ones below are made;
//   - the camera live-view opener of the application shell, absent (does
//     nothing) until the shell registers it.
// The higher areas put their makers and the opener into the one
// AccountRegistry (account::registry()), from their register functions.
//
// Threads: the registry is filled on the main thread at start-up, before
// the store is first used and before the link's threads run; after that it
// is only read. AccountLink calls come from the thread that calls the store.
#pragma once

#include "app/net/NetRecords.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace account {

class AccountLink {
public:
    virtual ~AccountLink() = default;
    // The link's per-tick work (LinuxNetMgr::Process).
    virtual void process(float dt);
    // The peer-to-peer client's role, when the client exists: type 1 for
    // camera mode, 0 otherwise; stopP2P signs it off.
    virtual void setP2PType(uint8_t type);
    virtual void stopP2P();
};

// The process-wide link over LinuxNetMgr.
AccountLink& defaultLink();

class SecurityDataLink {
public:
    virtual ~SecurityDataLink() = default;
    // Joins the server-frame bus.
    virtual bool init() { return true; }
    // Back to the starting values, the alarm flag excepted.
    virtual void clearData() {}
    // The panel's arm level and status from the sign-in reply.
    virtual void updateSecurityStatus(int /*armLevel*/, int /*armStatus*/) {}
    // What the base scene and the home page read and drive: whether the
    // state is watched, the status request (command 49), the status name
    // ("disarmed", "armed_stay", ... ; "" before the first state) and the
    // pending-alarm flag.
    virtual void setActive(bool /*active*/) {}
    virtual void loadStatus() {}
    virtual std::string getAlermStatus() { return ""; }
    virtual bool getIsAlarm() { return false; }
    virtual void setIsAlarm(bool /*alarm*/) {}
    // Asks the panel for one of the modes "disarm", "arm_away" or "arm_stay"
    // (commands 50-52); any other name sends nothing.
    virtual void sendFrameByMappings(const std::string& /*mode*/) {}
};
using SecurityDataFactory = std::function<std::unique_ptr<SecurityDataLink>()>;
// Null while no maker is registered.
std::unique_ptr<SecurityDataLink> makeSecurityData();

// This computer's own camera record in camera mode. Copies are taken from
// any thread while the main thread replaces it, so each call holds the
// record's own lock.
class CameraData {
public:
    virtual ~CameraData() = default;
    virtual bool init() { return true; }
    virtual bool getGoogleDrive();
    virtual void setGoogleDrive(bool flag);
    // Fills the record from the "cameraInfo" object of a JSON object text.
    virtual void setCameraInfo(const std::string& text);
    virtual strTag_Camera_Info getCameraInfo();
    // Takes the server's values of one camera object text (a settings save,
    // an edit from the server); camera mode's record does, the plain one
    // keeps what the sign-in gave it.
    virtual void setCameraData(const std::string& /*text*/) {}

protected:
    std::mutex mutex; // guards info and googleDrive
    strTag_Camera_Info info;
    bool googleDrive = false;
};

// This computer's own hub record in hub mode.
class HubData {
public:
    virtual ~HubData() = default;
    virtual bool init() { return true; }
    // Keeps the "hubInfo" object of a JSON object text, as compact text.
    virtual void setHubInfo(const std::string& text);
    virtual std::string getHubInfo();

protected:
    std::mutex mutex; // guards hubInfo
    std::string hubInfo;
};

using CameraDataFactory = std::function<std::unique_ptr<CameraData>()>;
using HubDataFactory = std::function<std::unique_ptr<HubData>()>;
// The registered maker's record, or the plain one without a maker.
std::unique_ptr<CameraData> makeCameraData();
std::unique_ptr<HubData> makeHubData();

// GotoCameraPlayView of the application shell (opens the live view of the
// camera CAMERAID names); does nothing until the shell registers it.
void openCameraPlayView();

// What the areas above the account store register with it. Empty entries
// leave the store's plain behaviour (see above).
struct AccountRegistry {
    SecurityDataFactory securityData;   // the security-mode subsystem
    CameraDataFactory cameraData;       // camera mode
    HubDataFactory hubData;             // hub mode
    std::function<void()> openCameraPlayView; // the application shell
};
AccountRegistry& registry();

} // namespace account
