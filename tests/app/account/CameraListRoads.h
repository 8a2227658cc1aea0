// The roads by which the account's camera list changes while a page shows
// one of its cameras, for tests of the pages that follow the list: a
// sign-in's list and a camera-list read, each bringing `camera` as the
// account's one camera, and the "camera edit" notice bringing it as the
// camera edited. Main thread, as the account store's callers are.
#pragma once

#include "app/account/AccountData.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"

#include <vector>

namespace tess::test::cameraroads {

inline void signIn(const MYJson::Value& camera) {
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["mode"] = 1;
    reply["modeInfo"]["cameraList"].append(camera);
    AccountData::getInstance()->saveLoginInfo(QelUtils::getFastString(reply));
}

inline void listRead(const MYJson::Value& camera) {
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["list"].append(camera);
    AccountData::getInstance()->setCameraList(QelUtils::getFastString(reply));
}

inline void editNotice(const MYJson::Value& camera) { AccountData::getInstance()->updateCameraData(camera); }

struct Road {
    const char* name;
    void (*change)(const MYJson::Value& camera);
};

inline const Road kSignIn{"a sign-in", signIn};
inline const Road kListRead{"a camera list read", listRead};
inline const Road kEditNotice{"the camera edit notice", editNotice};

} // namespace tess::test::cameraroads
