#include "app/profile/ProfileArea.h"

#include "app/profile/UserInfoList.h"
#include "app/profile/UserInfomation.h"
#include "app/shell/ShellRegistry.h"

namespace profile {

void registerProfileArea() {
    shell::ShellRegistry& pages = shell::registry();
    pages.userListPage = [](const tess::Size& size) -> tess::Node* { return UserInfoList::create(size); };
    pages.contactPage = [](const tess::Size& size, int contactNbr) -> tess::Node* {
        return UpdateContactInfo::create(size, contactNbr);
    };
}

} // namespace profile
