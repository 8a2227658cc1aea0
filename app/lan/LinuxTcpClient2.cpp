#include "app/lan/LinuxTcpClient2.h"

#include "app/account/AccountData.h"
#include "app/account/AccountJson.h"
#include "app/common/QelUtils.h"
#include "app/lan/LanStream.h"
#include "engine/base/Log.h"

#include <cstring>

namespace {
constexpr int kWifiDone = 3;
constexpr int kAddCameraDone = 2;
} // namespace

LinuxTcpClient2::LinuxTcpClient2(AccountData* store) : store(store != nullptr ? store : AccountData::getInstance()) {}

LinuxTcpClient2::~LinuxTcpClient2() {
    tess::log("~LinuxTcpClient2 1");
    stopWorker();
}

bool LinuxTcpClient2::init(std::string host, int port) {
    m_isAddCameraStep = false;
    m_isWifiSetting = false;
    m_address = host;
    m_host = std::move(host);
    m_port = port;
    return true;
}

bool LinuxTcpClient2::init(std::string host, int port, std::string wifiSetting) {
    m_isWifiSetting = true;
    m_address = host;
    m_host = std::move(host);
    m_wifiSetting = std::move(wifiSetting);
    m_port = port;
    return true;
}

void LinuxTcpClient2::Run() {
    m_strlastBuffer.clear();
    startWorker();
}

void LinuxTcpClient2::connectAttempt() {
    if (m_host.empty()) {
        return;
    }
    m_strlastBuffer.clear();
    if (!Connect(m_host.c_str(), static_cast<unsigned int>(m_port))) {
        if (!m_isWifiSetting) {
            m_host.clear(); // the add-camera dialogue makes one attempt
        }
        return;
    }
    tess::log("ConnectIpv4 connect m_nConnectState:%d", GetConnectState());
    const std::string command =
        m_isWifiSetting ? std::string(kWifiCommand) + m_wifiSetting : std::string(kAddCameraCommand);
    Send(command.data(), static_cast<unsigned int>(command.size()));
    m_host.clear();
}

void LinuxTcpClient2::onSocketData(const std::string& data) {
    m_strlastBuffer += data;
    std::string reply;
    if (lanstream::takeReply(m_strlastBuffer, reply)) {
        takeReply(reply);
    }
    if (m_strlastBuffer.size() > kMaxBuffered) {
        tess::log("LinuxTcpClient2: more than %lu unread bytes end the dialogue",
                  static_cast<unsigned long>(kMaxBuffered));
        m_strlastBuffer.clear();
        Disconnect();
    }
}

void LinuxTcpClient2::takeReply(const std::string& reply) {
    tess::log("m_strlastBuffer : %s", reply.c_str());
    const MYJson::Value root = QelUtils::getJsonFromWire(reply);
    const MYJson::Value object = root.isObject() ? root : MYJson::Value(MYJson::objectValue);
    if (m_isWifiSetting || m_isAddCameraStep) {
        if (account::json::integer(object, "status") == 1) {
            if (m_isWifiSetting) {
                store->setSettingWifiStatus(kWifiDone);
            } else {
                store->setAddCameraStatus(kAddCameraDone);
            }
        }
        return;
    }
    const std::string publicKey = account::json::text(object, "publickey");
    if (!publicKey.empty()) {
        NorvaleHubData device;
        device.address = m_address;
        device.publicKey = publicKey;
        device.association = account::json::flag(object, "association");
        device.serialNumber = account::json::text(object, "serial_number");
        store->updateNorvaleData(device);
        AutoLinuxLock lock(&m_hubLock);
        m_hubData = device;
    }
    m_isAddCameraStep = true;
}

void LinuxTcpClient2::updateHubData() {
    NorvaleHubData device;
    {
        AutoLinuxLock lock(&m_hubLock);
        device = m_hubData;
    }
    if (device.address.empty()) {
        return;
    }
    store->updateNorvaleData(device);
}
