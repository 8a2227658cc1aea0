#include "app/hub/HubArea.h"

#include "app/hub/upload/B2Upload.h"

#include "app/hub/ftp/CameraFtp.h"
#include "app/hub/screens/HubLayout.h"
#include "app/hub/screens/ModeScreensArea.h"
#include "app/hub/service/HubServiceArea.h"
#include "app/hub/upload/DriveQueue.h"
#include "app/hub/store/RecordingStore.h"
#include "app/net/NetHooks.h"
#include "app/recordings/RecordingHooks.h"

namespace hub {

namespace {

// Reads through the process-wide store, made on the first read.
class StoreReader : public LocalStorageReader {
public:
    LocalStorageRead getStorage(const std::string& fileName, int64_t offset, int64_t length) override {
        return LocalStorage::getInstance()->getStorage(fileName, offset, length);
    }
    LocalStorageRange getStorageRange(const std::string& fileName, int64_t offset, int64_t length) override {
        return LocalStorage::getInstance()->getStorageRange(fileName, offset, length);
    }
};

// The Drive tokens of the server's replies, kept in memory by the store.
class StoreTokens : public netlink::StorageHooks {
public:
    void setGoogleToken(const std::string& token) override { LocalStorage::getInstance()->setGoogleToken(token); }
    void setGoogleRefreshToken(const std::string& token) override {
        LocalStorage::getInstance()->setGoogleRefreshToken(token);
    }
    void setCurFolderID(const std::string& id) override { LocalStorage::getInstance()->setCurFolderID(id); }
};

} // namespace

void registerHubArea() {
    static StoreReader reader;
    static StoreTokens tokens;
    setLocalStorageReader(&reader);
    netlink::registry().storage = &tokens;
    static ProviderUploader uploader;
    registry().cloudUploader = &uploader;
    // The store's Google Drive queue, idle until Drive mode is switched on.
    registry().makeDriveQueue = [] { return std::make_unique<GoogleDriveQueue>(); };

    // The camera FTP receiver: held from here on, started by the link's
    // FTP-control thread while this computer is in camera or hub mode.
    static CameraFtp* cameraFtp = [] {
        auto* sessions = new CameraFtp(makeServiceFtpLink());
        sessions->setFtpServer(std::make_unique<FtpServer>());
        sessions->setFtpServerCallback();
        return sessions;
    }();
    netlink::registry().ftpControl = cameraFtp;
    registerHubService();
    registerHubScreen();
    registerModeScreens();
}

} // namespace hub
