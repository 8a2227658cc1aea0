#include "app/account/AccountLinks.h"

#include "app/common/QelUtils.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/NetHooks.h"
#include "app/net/ServerChangeMgr.h"

namespace account {

namespace {

std::mutex registryMutex; // guards the makers and the opener
SecurityDataFactory securityFactory;
CameraDataFactory cameraFactory;
HubDataFactory hubFactory;
std::function<void()> cameraPlayViewOpener;
UdpSender udpSender;

template <typename Value>
Value copyUnderRegistry(const Value& value) {
    std::lock_guard<std::mutex> lock(registryMutex);
    return value;
}

} // namespace

// ----- The process-wide link ------------------------------------------------

bool AccountLink::sendFrame(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                            uint32_t destination) {
    return LinuxNetMgr::getInstance()->sendFrame(cmd, type, payload, crypto, destination);
}

bool AccountLink::sendQueuedFrame(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                                  uint32_t destination) {
    return ServerChangeMgr::getInstance()->sendFrame(cmd, type, payload, crypto, destination);
}

void AccountLink::sendUDPFrame(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload,
                               const std::string& address) {
    UdpSender sender = copyUnderRegistry(udpSender);
    if (sender) {
        sender(cmd, type, crypto, payload, address);
    }
}

std::string AccountLink::getHostIP() { return LinuxNetMgr::getInstance()->getHostIP(); }

void AccountLink::process(float dt) { LinuxNetMgr::getInstance()->Process(dt); }

void AccountLink::setP2PType(uint8_t type) {
    if (netlink::P2PClientLink* client = LinuxNetMgr::getInstance()->getP2PClient()) {
        client->setP2PClient(type);
    }
}

void AccountLink::stopP2P() {
    if (netlink::P2PClientLink* client = LinuxNetMgr::getInstance()->getP2PClient()) {
        client->stopConnect();
    }
}

AccountLink& defaultLink() {
    static AccountLink link;
    return link;
}

void setUdpSender(UdpSender sender) {
    std::lock_guard<std::mutex> lock(registryMutex);
    udpSender = std::move(sender);
}

// ----- Security state -------------------------------------------------------

void setSecurityDataFactory(SecurityDataFactory factory) {
    std::lock_guard<std::mutex> lock(registryMutex);
    securityFactory = std::move(factory);
}

std::unique_ptr<SecurityDataLink> makeSecurityData() {
    SecurityDataFactory factory = copyUnderRegistry(securityFactory);
    return factory ? factory() : nullptr;
}

// ----- Own records ----------------------------------------------------------

bool CameraData::getGoogleDrive() {
    std::lock_guard<std::mutex> lock(mutex);
    return googleDrive;
}

void CameraData::setGoogleDrive(bool flag) {
    std::lock_guard<std::mutex> lock(mutex);
    googleDrive = flag;
}

void CameraData::setCameraInfo(const std::string& text) {
    const MYJson::Value root = QelUtils::getJsonFromString(text);
    strTag_Camera_Info record = netrecords::cameraFromJson(root["cameraInfo"], netrecords::IdRead::Signed);
    std::lock_guard<std::mutex> lock(mutex);
    info = std::move(record);
}

strTag_Camera_Info CameraData::getCameraInfo() {
    std::lock_guard<std::mutex> lock(mutex);
    return info;
}

void HubData::setHubInfo(const std::string& text) {
    const MYJson::Value root = QelUtils::getJsonFromString(text);
    const MYJson::Value& hub = root["hubInfo"];
    std::string compact = hub.isObject() ? QelUtils::getFastString(hub) : std::string();
    std::lock_guard<std::mutex> lock(mutex);
    hubInfo = std::move(compact);
}

std::string HubData::getHubInfo() {
    std::lock_guard<std::mutex> lock(mutex);
    return hubInfo;
}

void setCameraDataFactory(CameraDataFactory factory) {
    std::lock_guard<std::mutex> lock(registryMutex);
    cameraFactory = std::move(factory);
}

void setHubDataFactory(HubDataFactory factory) {
    std::lock_guard<std::mutex> lock(registryMutex);
    hubFactory = std::move(factory);
}

std::unique_ptr<CameraData> makeCameraData() {
    CameraDataFactory factory = copyUnderRegistry(cameraFactory);
    std::unique_ptr<CameraData> made = factory ? factory() : nullptr;
    return made ? std::move(made) : std::make_unique<CameraData>();
}

std::unique_ptr<HubData> makeHubData() {
    HubDataFactory factory = copyUnderRegistry(hubFactory);
    std::unique_ptr<HubData> made = factory ? factory() : nullptr;
    return made ? std::move(made) : std::make_unique<HubData>();
}

// ----- Shell ----------------------------------------------------------------

void setCameraPlayViewOpener(std::function<void()> opener) {
    std::lock_guard<std::mutex> lock(registryMutex);
    cameraPlayViewOpener = std::move(opener);
}

void openCameraPlayView() {
    std::function<void()> opener = copyUnderRegistry(cameraPlayViewOpener);
    if (opener) {
        opener();
    }
}

} // namespace account
