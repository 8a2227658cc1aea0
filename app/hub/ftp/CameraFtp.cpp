/*
 * Takes camera uploads over FTP and passes each finished one to a recorder. The server callbacks
 * wired in setFtpServerCallback open a session, create its cache file, append the chunks and mark
 * the end. checkFtpConnect does the rest and has to be called repeatedly: it runs the server
 * according to the account's mode, keeps the announced address current, turns ended sessions into
 * recorders and drops recorders that are done. Both sides meet in m_ftpConnectList under
 * m_ftpLock. Once a session's bUploadEnd is set, only checkFtpConnect takes it off the list.
 */
#include "app/hub/ftp/CameraFtp.h"

#include "app/hub/ftp/AlarmRecorder.h"

#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/net/Session.h"
#include "app/net/FrameCommands.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <openssl/crypto.h>

#include <chrono>
#include <cstdlib>

namespace hub {

namespace {

// Leading blanks, an optional sign and the leading digits; 0 without digits.
int leadingNumber(const std::string& text) {
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    // strtoll stops at the first character that is no digit, so "12abc" gives 12, and it clamps
    // huge numbers to the ends of long long, which this test then turns into 0.
    if (value > INT32_MAX || value < INT32_MIN) {
        return 0;
    }
    return static_cast<int>(value);
}

bool sameSecret(const std::string& a, const std::string& b) {
    // The sizes are compared first because CRYPTO_memcmp reads the same count from both buffers;
    // its running time does not depend on where the contents differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The reason a login is refused, or null when it may proceed.
const char* loginRefusal(const std::string& userName, const std::string& password, int* cameraId) {
    // The user name is the account id and the camera id joined by a dash: "1234-56" means camera
    // 56 of account 1234. Further pieces are ignored.
    std::vector<std::string> pieces = QelUtils::split(userName, "-");
    if (pieces.size() < 2) {
        return "Data error";
    }
    AccountData* account = AccountData::getInstance();
    if (leadingNumber(pieces[0]) != account->getAccountId()) {
        return "Username error";
    }
    if (!sameSecret(password, account->getFtpPassword())) {
        return "Password error";
    }
    int camera = leadingNumber(pieces[1]);
    strTag_Camera_Info info = account->getCameraInfoByID(static_cast<uint32_t>(camera));
    // The id is compared again because the lookup returns a record by value, whether or not it
    // found one. Requiring more than 0 keeps a piece without digits from matching a record whose
    // id is 0.
    bool known = camera > 0 && info.id == static_cast<uint32_t>(camera);
    // In mode 3 the camera must also be assigned to this hub, not just belong to the account.
    if (known && account->getCurMode() == 3) {
        MYJson::Value hubRecord = QelUtils::getJsonFromWire(account->getHubInfo());
        known = info.hubId == hubRecord["id"].asInt();
    }
    if (!known) {
        return "Camera error";
    }
    *cameraId = camera;
    return nullptr;
}

// The client's extension when it is short and plain, else "".
std::string plainExtension(const std::string& fileName) {
    // Searching for the slash as well makes sure the dot lies in the last path component:
    // "a.b/clip" ends the search at the slash and gives no extension.
    size_t dot = fileName.find_last_of("./");
    // The limit of 8 includes the dot, so ".mp4" passes and anything beyond seven characters after
    // the dot is dropped whole, not shortened.
    if (dot == std::string::npos || fileName[dot] != '.' || fileName.size() - dot > 8) {
        return "";
    }
    std::string extension = fileName.substr(dot);
    for (size_t i = 1; i < extension.size(); ++i) {
        if (!isalnum(static_cast<unsigned char>(extension[i]))) {
            return "";
        }
    }
    // A name that ends in a bare dot has passed the loop without a single check and counts as
    // having no extension.
    return extension.size() > 1 ? extension : "";
}

} // namespace

std::string CameraFtpLink::getHostIP() { return netlink::session().hostIP(); }

bool CameraFtpLink::getIsIpv6() { return netlink::session().isIpv6(); }

std::unique_ptr<CameraFtpRecorder> CameraFtpLink::makeRecorder(const std::string& path, int cameraId,
                                                              uint64_t loginTime) {
    // The login time becomes the recorder's end time, from which it counts back the clip's length
    // to find the start.
    return std::make_unique<RecordCameraFtpFile>(path, static_cast<unsigned>(cameraId), loginTime);
}

CameraFtp::CameraFtp(std::shared_ptr<CameraFtpLink> link, int firstPort)
    : m_link(std::move(link)), m_ftpPort(firstPort) {}

CameraFtp::~CameraFtp() { stopFtp(); }

void CameraFtp::stopFtp() {
    // No callback may come once the sessions go.
    if (m_ftpServer) {
        m_ftpServer->shutdownServer();
    }
    {
        // Closes files of uploads that were still arriving. The lock is released before the
        // recorders are cleared, since joining their threads can take a while.
        AutoLinuxLock lock(&m_ftpLock);
        for (auto& session : m_ftpConnectList) {
            if (session->pFile) {
                fclose(session->pFile);
                session->pFile = nullptr;
            }
        }
    }
    // Each recorder stops its reads and its wait for the server, then is joined.
    m_ftpRecordList.clear();
}

// Applies the same rules as newUserConnect, but answers only yes or no and throws the camera id
// away.
bool CameraFtp::checkLogin(const std::string& userName, const std::string& password) {
    int cameraId = 0;
    return loginRefusal(userName, password, &cameraId) == nullptr;
}

void CameraFtp::setFtpServerCallback() {
    if (!m_ftpServer) {
        return;
    }
    // The callbacks capture this, which is why stopFtp shuts the server down before it touches the
    // sessions. Both error callbacks end in ftpConnectError, so a failed transfer and a failed
    // connection are cleaned up alike.
    FtpServer& server = *m_ftpServer;
    server.setLoginCheck(&CameraFtp::checkLogin);
    server.setsessionOpenCallback(
        [this](int id, std::string& user, std::string& password) { newUserConnect(id, user, password); });
    server.setsessionCloseCallback([this](int id) { disconnectFtp(id); });
    server.setsessionErrCallback([this](int id) { ftpConnectError(id); });
    server.setErrPutCallback([this](int id) { ftpConnectError(id); });
    server.setStartPutCallback([this](int id, std::string& name) { return startRecvFile(id, name); });
    server.setEndPutCallback([this](int id) { endRecvFile(id); });
    server.setDoingPutCallback(
        [this](int id, std::string& bytes, int length) { return recvingFile(id, bytes, length); });
}

void CameraFtp::newUserConnect(int iFtpId, std::string& userName, std::string& password) {
    // Whole seconds expressed in milliseconds; the value goes into the file name and later becomes
    // the clip's end time.
    uint64_t now = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count()) * 1000;
    int cameraId = 0;
    // The login is checked again here because this is where the camera id is needed, and the
    // callback brings only the name and password.
    if (const char* refusal = loginRefusal(userName, password, &cameraId)) {
        tess::log("%s", refusal);
        return;
    }
    // Raised at login, before any file arrives and before the lock is taken.
    m_link->pushCameraAlarm(cameraId);
    auto session = std::make_unique<FTP_CONNECT_DATA>();
    session->iFtpId = iFtpId;
    session->strUserName = userName;
    session->strPassword = password;
    session->llLoginTime = now;
    session->iCameraId = cameraId;
    // The session is filled in completely beforehand, so the lock is held only for the insertion.
    AutoLinuxLock lock(&m_ftpLock);
    m_ftpConnectList.push_back(std::move(session));
}

// Call it with m_ftpLock held and keep holding it while the pointer is in use: the session belongs
// to the list, and another call may erase it once the lock is free.
FTP_CONNECT_DATA* CameraFtp::getFtpConnect(int iFtpId) {
    for (auto& session : m_ftpConnectList) {
        if (session->iFtpId == iFtpId) {
            return session.get();
        }
    }
    return nullptr;
}

bool CameraFtp::startRecvFile(int iFtpId, std::string& strFileName) {
    AutoLinuxLock lock(&m_ftpLock);
    FTP_CONNECT_DATA* session = getFtpConnect(iFtpId);
    if (!session) {
        return false;
    }
    // Our own name: the camera's account and id, the session and the
    // login time; only a plain extension is taken from the client.
    std::string name = QelUtils::itoa(AccountData::getInstance()->getAccountId(), 0) + "-" +
                       QelUtils::itoa(session->iCameraId, 0) + "-" + QelUtils::itoa(iFtpId, 0) + "-" +
                       std::to_string(session->llLoginTime) + plainExtension(strFileName);
    // A session may start another file before the last one was ended; the earlier handle is closed
    // here so that it does not leak.
    if (session->pFile) {
        fclose(session->pFile);
        session->pFile = nullptr;
    }
    // For account 1234, camera 56, session 3 and login time 5000, "clip.mp4" is stored as
    // "1234-56-3-5000.mp4". The path stays in the session, since the later clean-up and the
    // recorder both work from it.
    session->strFilePath = tess::FileUtils::getInstance()->getWritablePath() + "cache/" + name;
    session->pFile = fopen(session->strFilePath.c_str(), "wb+");
    session->iRecvSize = 0;
    tess::log("LinuxNetMgr::startRecvFile(int iFtpId: %d  strFileName:%s", iFtpId, strFileName.c_str());
    if (!session->pFile) {
        tess::log("CameraFtp: %s cannot be created", session->strFilePath.c_str());
        return false;
    }
    return true;
}

bool CameraFtp::recvingFile(int iFtpId, std::string& fileContent, int length) {
    tess::log("LinuxNetMgr::recvingFile(int iFtpId,std::string& fileContent size:%lu,int length:%d",
              static_cast<unsigned long>(fileContent.size()), length);
    // A chunk whose stated length differs from its content is turned away before the session is
    // looked up, and nothing of it is written.
    if (length < 0 || fileContent.size() != static_cast<size_t>(length)) {
        return false;
    }
    AutoLinuxLock lock(&m_ftpLock);
    FTP_CONNECT_DATA* session = getFtpConnect(iFtpId);
    if (!session || !session->pFile) {
        return false;
    }
    size_t written = fwrite(fileContent.data(), 1, fileContent.size(), session->pFile);
    session->iRecvSize += static_cast<int>(written);
    // fwrite may only fill the buffer, so flushing after each chunk makes a full disk show up
    // here, while the server can still be told, and not at the final close.
    if (written != fileContent.size() || fflush(session->pFile) != 0) {
        tess::log("CameraFtp: writing %s failed", session->strFilePath.c_str());
        return false;
    }
    return true;
}

void CameraFtp::endRecvFile(int iFtpId) {
    tess::log("Ftp 上传文件结束");
    removeFtpConnect(iFtpId, true);
}

void CameraFtp::disconnectFtp(int iFtpId) {
    tess::log("Ftp 断开连接");
    removeFtpConnect(iFtpId, false);
}

void CameraFtp::ftpConnectError(int iFtpId) {
    tess::log("Ftp 错误");
    removeFtpConnect(iFtpId, false);
}

// Ends a session's transfer in one of two ways. A finished upload is marked and stays listed for
// checkFtpConnect; a broken one is reported as motion, its file is deleted and the session is
// erased.
void CameraFtp::removeFtpConnect(int iFtpId, bool uploadEnded) {
    tess::log(uploadEnded ? "LinuxNetMgr::removeFtpConnect(int iFtpId:%d  成功"
                          : "LinuxNetMgr::removeFtpConnect(int iFtpId:%d  失败",
              iFtpId);
    AutoLinuxLock lock(&m_ftpLock);
    for (auto it = m_ftpConnectList.begin(); it != m_ftpConnectList.end();) {
        FTP_CONNECT_DATA& session = **it;
        if (session.iFtpId != iFtpId) {
            ++it;
            continue;
        }
        // Closed in both cases, so the data is complete on disk before a recorder opens the file
        // by its path.
        if (session.pFile) {
            fclose(session.pFile);
            session.pFile = nullptr;
        }
        if (uploadEnded) {
            session.bUploadEnd = true;
            // A disconnect or error that comes after the upload has ended takes the last branch
            // below and changes nothing, so the finished file survives the client's leaving.
            ++it;
        } else if (!session.bUploadEnd) {
            MYJson::Value event;
            event["cameraId"] = static_cast<MYJson::UInt>(session.iCameraId);
            event["type"] = 1;
            (void)netlink::session().sendFrame(FRAME_CMD_EVENT_PRODUCE, FRAME_CMD_REQ, QelUtils::getFastString(event),
                                               kCryptoNone, netlink::kServerAddress);
            // The path is empty when the client left without starting a file; the motion event
            // above is sent all the same.
            if (!session.strFilePath.empty()) {
                QelUtils::removeFilePath(session.strFilePath.c_str());
            }
            // Has to come last, because session refers into the element that is erased here.
            it = m_ftpConnectList.erase(it);
        } else {
            ++it;
        }
    }
}

size_t CameraFtp::sessionCount() {
    AutoLinuxLock lock(&m_ftpLock);
    return m_ftpConnectList.size();
}

// Tells the server where the FTP service can be reached. Returns true when the request was sent,
// or when onlyWhenChanged is set and the hub record already holds this address.
bool CameraFtp::announce(const std::string& host, bool onlyWhenChanged) {
    MYJson::Value hubRecord = QelUtils::getJsonFromWire(AccountData::getInstance()->getHubInfo());
    // The parameters are JSON text held inside the hub's JSON record. They are unpacked, changed
    // in one entry and packed again, so the other parameters go back to the server unchanged.
    MYJson::Value parameters = QelUtils::getJsonFromWire(hubRecord["parameters"].asString());
    std::string address = host + ":" + QelUtils::itoa(m_ftpPort, 0);
    if (onlyWhenChanged && parameters["ftpUrl"].isString() && parameters["ftpUrl"].asString() == address) {
        return true;
    }
    parameters["ftpUrl"] = address;
    hubRecord["parameters"] = QelUtils::getFastString(parameters);
    MYJson::Value request;
    request["hubId"] = hubRecord["id"];
    request["name"] = hubRecord["name"];
    request["parameters"] = hubRecord["parameters"];
    return netlink::session().sendFrame(FRAME_CMD_HUB_UPDATE, FRAME_CMD_REQ, QelUtils::getFastString(request),
                                        kCryptoAES, netlink::kServerAddress);
}

void CameraFtp::checkFtpConnect() {
    if (!m_ftpServer) {
        return;
    }
    int mode = AccountData::getInstance()->getCurMode();
    // Only modes 2 and 3 keep the server up; any other mode stops it if it runs. Sessions and
    // recorders are still looked after below.
    if (mode != 2 && mode != 3) {
        if (m_ftpServer->getIsRuning()) {
            m_ftpServer->shutdownServer();
        }
    } else if (!m_ftpServer->getIsRuning()) {
        std::string host = m_link->getHostIP();
        if (m_ftpServer->startServer(host, m_ftpPort,
                                     m_link->getIsIpv6() ? SocketDelegate::IPV6 : SocketDelegate::IPV4) == 0) {
            announce(host, true);
        } else {
            // The start is not repeated here: the next call tries the following port, so a taken
            // 2121 leads to 2122 one pass later. Because the announced address contains the port,
            // the server learns of the change.
            ++m_ftpPort;
        }
    } else {
        std::string host = m_link->getHostIP();
        // The new address is stored only once the announcement went out. After a failed send the
        // two still differ, so the next call announces again.
        if (m_ftpServer->getAddress() != host && announce(host, false)) {
            m_ftpServer->setAddress(host);
        }
    }

    {
        AutoLinuxLock lock(&m_ftpLock);
        for (auto it = m_ftpConnectList.begin(); it != m_ftpConnectList.end();) {
            FTP_CONNECT_DATA& session = **it;
            // Sessions still receiving stay where they are; only a marked one has a closed,
            // complete file to hand over.
            if (!session.bUploadEnd) {
                ++it;
                continue;
            }
            std::unique_ptr<CameraFtpRecorder> recorder =
                m_link->makeRecorder(session.strFilePath, session.iCameraId, session.llLoginTime);
            if (recorder) {
                // From here the recorder is responsible for the file at this path and removes it
                // when done.
                recorder->start();
                m_ftpRecordList.push_back(std::move(recorder));
            } else {
                tess::log("CameraFtp: no recorder for %s; the upload is dropped", session.strFilePath.c_str());
                // Without a recorder nobody else would delete the upload, so it is removed here.
                QelUtils::removeFilePath(session.strFilePath.c_str());
            }
            it = m_ftpConnectList.erase(it);
        }
    }
    // Erasing a recorder joins its thread, which is short here because the flag is cleared as the
    // thread's last step. A recorder added above survives this pass because start() raises the
    // flag before the thread begins.
    m_ftpRecordList.remove_if([](const std::unique_ptr<CameraFtpRecorder>& recorder) { return !recorder->IsRuning(); });
}

} // namespace hub
