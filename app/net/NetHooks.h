// The narrow ways by which the server link and the session manager reach
// the subsystems built above them: the account store (keys, sign-in values,
// the lists the server sends), the application shell (pages, the re-login
// and sign-in scenes, the confirm box, the browser), the recording store
// (Google Drive tokens, the FTP receiver check), the peer-to-peer client,
// the LAN discovery socket, the camera view and the video connection.
//
// All of them sit in one registry, `netlink::registry()`. Each hooks
// interface has a default that does nothing and reads as empty, used while
// its registry member is null; each maker is an empty function until an
// area fills it, and then no object is made. So the link works on its own.
// A higher area fills its members in its `registerXArea()` function (the
// account area: `account::registerAccountArea()`, the shell area:
// `shell::registerShellArea()`), which the program's main calls before the
// application runs and the tests call too; the objects it registers live
// for the rest of the process. Assigning null (or an empty function) puts
// the default back. The registry and the defaults are never destroyed, so
// a thread that still calls in while the process's static objects go finds
// them whole.
//
// Threads: the registry is written on the main thread only while no link
// runs (start-up, or a test before it makes the link and after it has
// destroyed it). Starting a link's threads orders that write before their
// reads, so the link's threads read the members without a lock; writing
// the registry while a link runs is a data race.
//
// The link calls the account hooks' key readers (getAESKey, getSessionKey,
// getSocketId, getContactNbr, getCurMode, setSocketId) from its receive and
// sender threads and the video connection's threads; the camera view on the
// video connection's receive thread and the peer-to-peer transport's
// thread; the FTP receiver check on the link's FTP-control thread; the LAN
// socket's sends on the sender's thread. The peer-to-peer and video makers
// run on the receive thread (after a connect, after a sign-in reply), the
// LAN maker where the link is started. Every other hook is called on the
// main thread.
#pragma once

#include "app/common/MYJson.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace netlink {

class Session;

class AccountHooks {
public:
    virtual ~AccountHooks() = default;
    // Key and sign-in values (any thread).
    virtual std::string getAESKey() { return ""; }
    virtual void setAESKey(const std::string& /*key*/) {}
    virtual std::string getSessionKey() { return ""; }
    virtual void setSessionKey(const std::string& /*key*/) {}
    virtual int getContactNbr() { return 0; }
    virtual int getCurMode() { return 0; }
    virtual void setCurMode(int /*mode*/) {}
    virtual void setSocketId(const std::string& /*id*/) {}
    // The socket id the sign-in reply gave the session (any thread).
    virtual std::string getSocketId() { return ""; }
    // Replies and broadcasts (main thread).
    virtual void saveLoginInfo(const std::string& /*payload*/) {}
    virtual void resetAccountData() {}
    virtual void setCameraScheduleData(const std::string& /*payload*/) {}
    virtual void updatePlanInfo(const std::string& /*payload*/) {}
    virtual void setCameraList(const std::string& /*payload*/) {}
    virtual void setStorageSpaceData(const std::string& /*payload*/) {}
    virtual void updateE2EEStorageSpaceList(const std::string& /*payload*/) {}
    virtual void setCurIosVersion(unsigned /*version*/) {}
    virtual unsigned getCurIosVersion() { return 0; }
    virtual void setCurAndroidVersion(unsigned /*version*/) {}
    virtual void setUpgradeUrl(const std::string& /*url*/) {}
    virtual std::string getUpgradeUrl() { return ""; }
    virtual void updateRegionServiceList(const MYJson::Value& /*regions*/) {}
    virtual void updateCameraData(const MYJson::Value& /*info*/) {}
    virtual void removeCameraData(int /*id*/) {}
    virtual void setCameraListChange(bool /*changed*/) {}
    virtual void updateScheduleData(const MYJson::Value& /*info*/) {}
    virtual void removeScheduleData(int /*id*/) {}
    virtual void updateHubData(const MYJson::Value& /*info*/) {}
    virtual void removeHubData(int /*id*/) {}
    virtual void updateStorageSpaceData(const MYJson::Value& /*info*/) {}
    virtual void updateE2EEStorageSpaceData(const MYJson::Value& /*info*/) {}
    virtual void setSecretAccessKey(const std::string& /*value*/) {}
    virtual void setAccessKeyId(const std::string& /*value*/) {}
    virtual void setS3UserName(const std::string& /*value*/) {}
    virtual void setS3Region(const std::string& /*value*/) {}
    virtual void setS3Bucket(const std::string& /*value*/) {}
};

class ShellHooks {
public:
    virtual ~ShellHooks() = default;
    // The part name of the pane frame shown now, "" when there is none.
    virtual std::string getCurPartName() { return ""; }
    virtual void GotoReloginScene() {}
    virtual void GotoLoginScene() {}
    // While a sign-out the server asked for is owed (its notice's box is
    // still up): does it now and answers true; otherwise false.
    virtual bool signOutIfAsked() { return false; }
    virtual void UpdateState(const std::string& /*partName*/) {}
    // The confirm box with the text of the given language tag, an empty
    // title and no parent; without a shell no box is shown and neither
    // button runs.
    virtual void showOKCancelBox(int /*messageTag*/,
                                 const std::function<void()>& /*onOk*/,
                                 const std::function<void()>& /*onCancel*/) {}
    // Opens a web address in the browser (checked by the caller with
    // tess::Application::isWebAddress).
    virtual void openURL(const std::string& /*url*/) {}
};

class StorageHooks {
public:
    virtual ~StorageHooks() = default;
    virtual void setGoogleToken(const std::string& /*token*/) {}
    virtual void setGoogleRefreshToken(const std::string& /*token*/) {}
    virtual void setCurFolderID(const std::string& /*id*/) {}
};

// The recording store's FTP receiver control: one pass a second on the
// link's FTP-control thread.
class FtpControlHooks {
public:
    virtual ~FtpControlHooks() = default;
    virtual void checkFtpConnect() {}
    // Once the link's FTP-control thread has ended: the receiver stops and
    // whatever it started is joined.
    virtual void stopFtp() {}
};

// The peer-to-peer client the link creates after a connect with an address id.
class P2PClientLink {
public:
    virtual ~P2PClientLink() = default;
    virtual void startConnect() = 0;
    virtual void stopConnect() = 0;
    virtual void update(float dt) = 0;
    virtual bool sendP2PData(uint32_t kind, const std::string& data) = 0;
    // The client's role (1 camera, 0 viewer or hub): a different type
    // restarts its registration with the rendezvous server.
    virtual void setP2PClient(uint8_t /*type*/) {}
    // Ends and joins the client's own threads for good (the process's end);
    // the object stays, and its sends still go out, but nothing is received.
    virtual void endThreads() {}
};

// The video connection to the same server, opened after every sign-in.
class VideoConnectionLink {
public:
    virtual ~VideoConnectionLink() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void Process(float dt) = 0;
    virtual bool sendFrame(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                           uint32_t destination) = 0;
    virtual int GetConnectState() = 0;
    virtual bool IsLoginSuccess() = 0;
};

// The local-network discovery socket the link creates at start-up.
class LanUdpLink {
public:
    virtual ~LanUdpLink() = default;
    virtual bool init() = 0;
    virtual void disConnect() = 0;
    virtual bool getIsIpv6() = 0;
    virtual void sendFrame(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload) = 0;
    virtual void sendFrame(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload,
                           const std::string& destination) = 0;
};

// The camera view that shows a stream: it registers itself with
// LinuxNetMgr::setVideoPlayView while it plays and unregisters before it
// goes away. The link calls it on the video connection's and the
// peer-to-peer transport's threads, with the registration held, so these
// calls must not register or unregister a view themselves.
class CameraViewLink {
public:
    virtual ~CameraViewLink() = default;
    // The id of the camera shown; packets of other cameras are not handed on.
    virtual int getCameraId() = 0;
    // One packet of the relayed stream (key packet or not).
    virtual void pushVideoPacket(const std::string& packet, bool isKey) = 0;
    // The stream header and the packets that come over the peer-to-peer link.
    virtual void pushP2PHeardPacket(const std::string& /*header*/) {}
    virtual void pushP2PVideoPacket(const std::string& /*packet*/, bool /*isKey*/) {}
    virtual bool sendP2PFrame2(uint32_t /*kind*/, const std::string& /*data*/) { return false; }
    // Leaves the direct local-network link for the server relay (main
    // thread, called with no registration held).
    virtual void switchServicePlay() {}
};

// The registration the video connection hands its packets through: the
// primary link holds the camera view, and the connection it owns reaches
// the view only through this, so the two need not know each other.
class CameraViewRegistration {
public:
    virtual ~CameraViewRegistration() = default;
    // Calls use(view) with the registered view (or null) while holding the
    // registration (LinuxNetMgr::withVideoPlayView).
    virtual void withCameraView(const std::function<void(CameraViewLink*)>& use) = 0;
};

// Makers of the two link objects. Without a peer-to-peer maker no client is
// made; without a video maker the link makes its own LinuxNetConnect.
using P2PClientFactory =
    std::function<std::unique_ptr<P2PClientLink>(const std::string& host, int port, int type)>;
using VideoConnectionFactory = std::function<std::unique_ptr<VideoConnectionLink>()>;
// Without a LAN maker the link has no discovery socket.
using LanUdpFactory = std::function<std::unique_ptr<LanUdpLink>()>;

struct NetRegistry {
    // ----- Hooks of the higher areas (null: the do-nothing default) --------

    // The account store: `account::registerAccountArea()`.
    AccountHooks* account = nullptr;
    // The application shell: `shell::registerShellArea()`.
    ShellHooks* shell = nullptr;
    // The recording store's Google Drive tokens.
    StorageHooks* storage = nullptr;
    // The recording store's FTP receiver control.
    FtpControlHooks* ftpControl = nullptr;
    // The session seam (Session.h): null, the one over the link's singletons;
    // tests put their recording session here.
    Session* session = nullptr;

    // ----- Makers of the link's objects ------------------------------------

    P2PClientFactory p2pClientFactory;
    VideoConnectionFactory videoConnectionFactory;
    LanUdpFactory lanUdpFactory;
};

// The process-wide registry, empty until the higher areas fill it.
NetRegistry& registry();

// The registered hooks, or the defaults while a member is null.
AccountHooks& account();
ShellHooks& shell();
StorageHooks& storage();
FtpControlHooks& ftpControl();

// Objects of the registered makers; null while a maker is empty.
std::unique_ptr<P2PClientLink> makeP2PClient(const std::string& host, int port, int type);
std::unique_ptr<VideoConnectionLink> makeVideoConnection();
std::unique_ptr<LanUdpLink> makeLanUdp();

} // namespace netlink
