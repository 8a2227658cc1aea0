#include "app/hub/ftp/ClipHandover.h"

#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/net/FtpUpload.h"
#include "app/net/Session.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace hub {

namespace {

constexpr size_t kChunkBytes = 1024;
constexpr uint32_t kLastFtpFileId = 20000;
constexpr int kAcceptPolls = 15;

std::mutex ftpFileIdLock;
uint32_t uftpFileId = 1; // ftpFileIdLock

} // namespace

uint32_t nextFtpFileId() {
    std::lock_guard<std::mutex> lock(ftpFileIdLock);
    uint32_t id = uftpFileId;
    if (++uftpFileId > kLastFtpFileId) {
        uftpFileId = 1;
    }
    return id;
}

void sendFtpFile(const std::string& path, unsigned cameraId, uint64_t startTime, uint64_t endTime) {
    sendFtpFile(netlink::session(), path, cameraId, startTime, endTime);
}

void sendFtpFile(netlink::Session& session, const std::string& path, unsigned cameraId, uint64_t startTime,
                 uint64_t endTime, const std::function<bool()>& keepWaiting) {
    netlink::Session* link = &session;
    uint32_t fileId = nextFtpFileId();
    unsigned long long size = 0;
    unsigned char* bytes = QelUtils::b_readFileData(path.c_str(), "rb", &size);
    std::string clip;
    if (bytes) {
        clip.assign(reinterpret_cast<const char*>(bytes), size);
        delete[] bytes;
    }
    size_t chunks = (clip.size() + kChunkBytes - 1) / kChunkBytes;
    MYJson::Value description;
    description["cameraId"] = static_cast<MYJson::UInt>(cameraId);
    description["type"] = 1;
    description["startTime"] = static_cast<MYJson::UInt64>(startTime);
    description["endTime"] = static_cast<MYJson::UInt64>(endTime);
    description["md5"] = "";
    description["totle"] = static_cast<MYJson::UInt64>(chunks);
    std::string opening = QelUtils::uint16ToNetworkString(static_cast<unsigned short>(fileId)) +
                          QelUtils::uint16ToNetworkString(0) + QelUtils::getFastString(description);

    FTP_UPLOAD_DATA record;
    record.fileId = fileId;
    record.path = path;
    link->pushUploadFile(&record);
    if (link->sendFrame(FRAME_CMD_FTP_FILE, FRAME_CMD_REQ, opening, kCryptoNone, netlink::kServerAddress)) {
        for (int poll = 0; poll < kAcceptPolls; ++poll) {
            int status = record.status.load();
            if (status == 1) {
                unsigned short sequence = 1;
                for (size_t offset = 0; offset < clip.size(); offset += kChunkBytes, ++sequence) {
                    std::string chunk = QelUtils::uint16ToNetworkString(static_cast<unsigned short>(fileId)) +
                                        QelUtils::uint16ToNetworkString(sequence) +
                                        clip.substr(offset, kChunkBytes);
                    if (!link->sendFrame(FRAME_CMD_FTP_FILE, FRAME_CMD_REQ, chunk, kCryptoNone, netlink::kServerAddress)) {
                        break;
                    }
                }
                break;
            }
            if (status == -1 || (keepWaiting && !keepWaiting())) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    link->removeUploadFile(static_cast<int>(fileId));
}

} // namespace hub
