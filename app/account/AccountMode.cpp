// The account's mode, this computer's own camera and hub records, and the
// profile's password flag.
#include "app/account/AccountData.h"

void AccountData::setCurMode(int mode) {
    m_curMode = mode;
    if (mode == 0) {
        m_link->stopP2P();
    } else {
        m_link->setP2PType(mode == 2 ? 1 : 0);
    }
    // Queued, so a request made while the link is still connecting is sent
    // once the server is ready instead of being dropped.
    if (mode == 2) {
        sendQueuedToServer(FRAME_CMD_STORAGE_SPACES, "{}");
        sendQueuedToServer(FRAME_CMD_CAMERA_LIST, "{}");
    } else if (mode == 3) {
        // A hub's recorders hand their clips over by the cameras' storage
        // spaces: without them it would record nothing until a camera's
        // page happened to ask.
        sendQueuedToServer(FRAME_CMD_STORAGE_SPACES, "{}");
    } else if (mode == 1) {
        sendQueuedToServer(FRAME_CMD_E2EE_LIST, "{}");
    }
}

account::CameraData* AccountData::getCameraData() {
    std::lock_guard<std::mutex> lock(m_ownRecordLock);
    if (!m_cameraData) {
        m_cameraData = account::makeCameraData();
        m_cameraData->init();
    }
    return m_cameraData.get();
}

account::HubData* AccountData::getHubData() {
    std::lock_guard<std::mutex> lock(m_ownRecordLock);
    if (!m_hubData) {
        m_hubData = account::makeHubData();
        m_hubData->init();
    }
    return m_hubData.get();
}

void AccountData::setCameraData(std::string text) { getCameraData()->setCameraInfo(text); }

void AccountData::setHubInfo(std::string text) { getHubData()->setHubInfo(text); }

strTag_Camera_Info AccountData::getCameraInfo() { return getCameraData()->getCameraInfo(); }

std::string AccountData::getHubInfo() { return getHubData()->getHubInfo(); }

void AccountData::setUserHavePassword() {
    m_UserInfo.change([](strUser_Data_REQ& user) { user.have_password = true; });
}
