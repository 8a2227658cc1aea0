/*
 * Decides whether a peer address is one of the account's cameras, asking checkCameraByIP first and
 * then comparing the listed cameras' ipAddress texts.
 */
#include "app/hub/OwnDevices.h"

#include "app/account/AccountData.h"

namespace hub {

bool isOwnCameraAddress(const std::string& address) {
    if (address.empty()) {
        return false;
    }
    AccountData* account = AccountData::getInstance();
    if (account->checkCameraByIP(address)) {
        return true;
    }
    for (const strTag_Camera_Info& camera : account->getCameraList()) {
        if (camera.ipAddress == address) {
            return true;
        }
    }
    return false;
}

} // namespace hub
