#include "app/camerasettings/CameraRecordFollow.h"

#include "app/account/AccountData.h"

#include <algorithm>

namespace camerasettings {

bool sameListedFields(const strTag_Camera_Info& a, const strTag_Camera_Info& b) {
    return a.id == b.id && a.name == b.name && a.username == b.username && a.password == b.password &&
           a.ipAddress == b.ipAddress && a.rtspPort == b.rtspPort && a.parameters == b.parameters &&
           a.addrId == b.addrId && a.hubId == b.hubId;
}

void takeListedFields(const strTag_Camera_Info& listed, strTag_Camera_Info& copy) {
    copy.name = listed.name;
    copy.username = listed.username;
    copy.password = listed.password;
    copy.ipAddress = listed.ipAddress;
    copy.rtspPort = listed.rtspPort;
    copy.parameters = listed.parameters;
    copy.addrId = listed.addrId;
    copy.hubId = listed.hubId;
}

strTag_Camera_Info listedCamera(uint32_t id) {
    if (id == 0) {
        return strTag_Camera_Info();
    }
    strTag_Camera_Info listed = AccountData::getInstance()->getCameraInfoByID(id);
    if (listed.id != id) {
        return strTag_Camera_Info();
    }
    return listed;
}

int choiceShown(int index, int count) { return count <= 0 ? -1 : std::clamp(index, 0, count - 1); }

} // namespace camerasettings
