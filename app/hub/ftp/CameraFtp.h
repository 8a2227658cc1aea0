// CameraFtp, the owner of the camera FTP receiver: it checks each camera's
// login, raises the camera's alarm, writes the upload under "cache/" with a
// name of our own, hands a finished upload to an alarm clip recorder and
// reports a session that ends without an upload as a motion event (65).
// Once a second, on the link's FTP-control thread, checkFtpConnect keeps
// the receiver running in camera and hub mode (from port 12101, one higher
// after each failed start), stops it in other modes, announces its address
// as the hub record's "ftpUrl" (114) and frees finished recorders.
//
// Threads: the receiver's work thread calls newUserConnect and
// startRecvFile, its reactor thread the other handlers, the FTP-control
// thread checkFtpConnect. m_ftpLock guards the session list and every
// session; the recorder list and m_ftpPort belong to the control thread.
#pragma once

#include "app/common/LinuxLock.h"
#include "app/hub/ftp/CameraFtpRecorder.h"
#include "app/hub/ftp/FtpServer.h"
#include "app/net/NetHooks.h"

#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <string>

namespace hub {

// One camera FTP session.
struct FTP_CONNECT_DATA {
    int iFtpId = -1;
    std::string strUserName;
    std::string strPassword;
    std::string strFilePath;
    uint64_t llLoginTime = 0; // ms since 1970, whole seconds
    int iCameraId = 0;
    FILE* pFile = nullptr;
    bool bUploadEnd = false;
    int iRecvSize = 0;
};

// What the sessions need of the rest of the program besides the frames,
// which go through netlink::session(); the defaults reach the server link,
// the account store and the hub-mode service.
class CameraFtpLink {
public:
    virtual ~CameraFtpLink() = default;
    virtual std::string getHostIP();
    virtual bool getIsIpv6();
    virtual void pushCameraAlarm(int /*cameraId*/) {}
    // A recorder for the finished upload; null: the upload is not recorded.
    virtual std::unique_ptr<CameraFtpRecorder> makeRecorder(const std::string& path, int cameraId,
                                                            uint64_t loginTime);
};

class CameraFtp : public netlink::FtpControlHooks {
public:
    static constexpr int kFirstPort = 12101;

    explicit CameraFtp(std::shared_ptr<CameraFtpLink> link = std::make_shared<CameraFtpLink>(),
                       int firstPort = kFirstPort);
    ~CameraFtp() override;
    CameraFtp(const CameraFtp&) = delete;
    CameraFtp& operator=(const CameraFtp&) = delete;

    FtpServer* getFtpServer() const { return m_ftpServer.get(); }
    void setFtpServer(std::unique_ptr<FtpServer> server) { m_ftpServer = std::move(server); }
    void setFtpServerCallback();

    // True when the user name is "<account>-<camera>" of the signed-in
    // account, naming one of its cameras (in hub mode one of this hub's),
    // and the password is the account's FTP password.
    static bool checkLogin(const std::string& userName, const std::string& password);

    void newUserConnect(int iFtpId, std::string& userName, std::string& password);
    // False when the session has no file to store into (the receiver
    // then answers 451), or the bytes could not be written.
    bool startRecvFile(int iFtpId, std::string& strFileName);
    bool recvingFile(int iFtpId, std::string& fileContent, int length);
    void endRecvFile(int iFtpId);
    void disconnectFtp(int iFtpId);
    void ftpConnectError(int iFtpId);
    void removeFtpConnect(int iFtpId, bool uploadEnded);
    // The first session with the id; call with m_ftpLock held.
    FTP_CONNECT_DATA* getFtpConnect(int iFtpId);
    void checkFtpConnect() override;
    // Stops the receiver, ends the sessions and joins every recorder.
    void stopFtp() override;

    int ftpPort() const { return m_ftpPort; }
    size_t sessionCount();
    size_t recorderCount() const { return m_ftpRecordList.size(); }

private:
    // Sends 114 with "ftpUrl" = host:m_ftpPort; with onlyWhenChanged, not
    // when the record already holds that address. The send's result.
    bool announce(const std::string& host, bool onlyWhenChanged);

    std::shared_ptr<CameraFtpLink> m_link;
    std::unique_ptr<FtpServer> m_ftpServer;
    int m_ftpPort = kFirstPort;
    std::list<std::unique_ptr<FTP_CONNECT_DATA>> m_ftpConnectList; // m_ftpLock
    std::list<std::unique_ptr<CameraFtpRecorder>> m_ftpRecordList;
    LinuxLock m_ftpLock;
};

} // namespace hub
