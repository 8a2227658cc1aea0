// The ways between the profile pages: each puts a new page into the middle
// pane of the base scene under its part type and name.
#include "app/common/Globals.h"
#include "app/profile/AddUsers.h"
#include "app/profile/DeviceAuthView.h"
#include "app/profile/ProfilePage.h"
#include "app/profile/UpdateAccountInfo.h"
#include "app/profile/UpdatePassword.h"
#include "app/profile/UserInfoList.h"
#include "app/profile/UserInfomation.h"
#include "app/shell/GlobalMethod.h"

namespace profile {

void openUserList() { LoadMiddlePart(UserInfoList::create(WINSIZE), "UserInfoList", "Contacts", true); }

void openAddUser() { LoadMiddlePart(AddUsers::create(WINSIZE), "AddUsers", "AddUsers", true); }

void openAccountInfo() { LoadMiddlePart(UpdateAccountInfo::create(WINSIZE), "UpdateAccountInfo", "Contact", true); }

void openContactInfo(int userId) {
    LoadMiddlePart(UpdateContactInfo::create(WINSIZE, userId), "UpdateContactInfo", "Contact", true);
}

void openPassword(int userId) {
    LoadMiddlePart(UpdatePassword::create(WINSIZE, userId), "UpdatePassword", "UpdatePassword", true);
}

void openDevices(int userId) {
    LoadMiddlePart(UpdateDeviceAuthView::create(WINSIZE, userId), "UpdateDeviceAuthView", "EditDeviceAuth", true);
}

} // namespace profile
