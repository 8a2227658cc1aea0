// The account's cameras (under m_cameraListLock) and hubs (main thread).
#include "app/account/AccountData.h"

#include "app/account/AccountJson.h"
#include "app/account/AccountLists.h"
#include "app/common/QelUtils.h"
#include "engine/base/Log.h"

using namespace account;
using account::lists::withId;

namespace {

MYJson::Value parametersOf(const strTag_Camera_Info& camera) {
    return QelUtils::getJsonFromWire(camera.parameters);
}

} // namespace

// ----- Cameras ---------------------------------------------------------------

void AccountData::setCameraList(MYJson::Value list) {
    AutoLinuxLock lock(&m_cameraListLock);
    (void)netrecords::fillCameraList(list, m_cameraList);
}

void AccountData::setCameraList(const std::string& reply) {
    const MYJson::Value root = QelUtils::getJsonFromWire(reply);
    if (!json::has(root, "list")) {
        return;
    }
    setCameraList(root["list"]);
}

void AccountData::updateCameraData(MYJson::Value info) {
    AutoLinuxLock lock(&m_cameraListLock);
    netrecords::updateCameraInList(info, m_cameraList);
}

void AccountData::removeCameraData(uint32_t id) {
    AutoLinuxLock lock(&m_cameraListLock);
    lists::eraseFirst(m_cameraList, withId(id));
}

std::list<strTag_Camera_Info> AccountData::getCameraList() {
    AutoLinuxLock lock(&m_cameraListLock);
    return m_cameraList;
}

strTag_Camera_Info AccountData::getCameraInfoByID(uint32_t id) {
    AutoLinuxLock lock(&m_cameraListLock);
    return lists::copyOfFirst(m_cameraList, withId(id));
}

strTag_Camera_Info AccountData::getCameraInfoByID(const std::string& serialNumber) {
    AutoLinuxLock lock(&m_cameraListLock);
    return lists::copyOfFirst(m_cameraList, [&serialNumber](const strTag_Camera_Info& camera) {
        return json::text(parametersOf(camera), "serial_number") == serialNumber;
    });
}

bool AccountData::checkCameraByIP(const std::string& address) {
    AutoLinuxLock lock(&m_cameraListLock);
    return lists::any(m_cameraList, [&address](const strTag_Camera_Info& camera) {
        const MYJson::Value parameters = parametersOf(camera);
        const MYJson::Value& ip = json::member(parameters, "cameraIP");
        return ip.isString() && ip.asString() == address;
    });
}

int AccountData::getAlertTypeById(uint32_t id) {
    AutoLinuxLock lock(&m_cameraListLock);
    for (const strTag_Camera_Info& camera : m_cameraList) {
        if (camera.id == id) {
            const MYJson::Value parameters = parametersOf(camera);
            const MYJson::Value& mode = json::member(parameters, "alarm_mode");
            return mode.isNumeric() ? mode.asInt() : 0;
        }
    }
    return 0;
}

bool AccountData::checkCameraRecordingType(uint32_t id) {
    const StorageSpaceData space = getStorageSpaceDataByCameraId(id);
    if (space.id > 0) {
        return space.is_const;
    }
    const strTag_Camera_Info own = getCameraInfo();
    if (own.id == id) {
        const int recordingType = json::integer(parametersOf(own), "recording_type");
        const uint64_t logged = (static_cast<uint64_t>(id) << 32) | static_cast<uint32_t>(recordingType + 1);
        if (m_loggedRecordingType.exchange(logged) != logged) {
            tess::log("recording_type:%d", recordingType);
            tess::log(recordingType == 1 ? "iCameraId:%u recording_type 1" : "iCameraId:%u recording_type 0", id);
        }
        return recordingType == 1;
    }
    AutoLinuxLock lock(&m_cameraListLock);
    for (const strTag_Camera_Info& camera : m_cameraList) {
        if (camera.id == id) {
            return json::integer(parametersOf(camera), "recording_type") == 1;
        }
    }
    return false;
}

// ----- Hubs --------------------------------------------------------------------

void AccountData::setHubList(MYJson::Value list) { (void)netrecords::fillHubList(list, m_hubList); }

void AccountData::setHubList(const std::string& reply) {
    const MYJson::Value root = QelUtils::getJsonFromWire(reply);
    if (!json::has(root, "list")) {
        return;
    }
    setHubList(root["list"]);
}

void AccountData::updateHubData(MYJson::Value info) { netrecords::updateHubInList(info, m_hubList); }

void AccountData::removeHubData(int id) { lists::eraseFirst(m_hubList, withId(id)); }

std::list<strTag_Hub_Info> AccountData::getHubList() { return m_hubList; }

strTag_Hub_Info AccountData::getHubInfoByID(int id) {
    strTag_Hub_Info none;
    none.id = -1;
    return lists::copyOfFirst(m_hubList, withId(id), none);
}

bool AccountData::checkHubCanDelete(int addrId) {
    // Walked under the lock like every other reader of the list.
    AutoLinuxLock lock(&m_cameraListLock);
    return !lists::any(m_cameraList, [addrId](const strTag_Camera_Info& camera) {
        return camera.addrId == static_cast<uint32_t>(addrId);
    });
}
