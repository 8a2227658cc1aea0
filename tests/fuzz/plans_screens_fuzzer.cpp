// Server replies through the cloud storage screen (CloudStorage) in the
// program's window, over the fake back end's storage account (its cameras,
// storage spaces, encrypted-storage periods and plans, read at start-up from
// the account script into the account store): the storage spaces (131),
// the binding, cancelling and paying replies (133, 132, 129, 134, 128), a
// store purchase (142) and a camera edit (34). Each reply goes through the
// session's server-frame bus to the screen, which is then drawn. The first
// byte picks the reply (see PageRotation); the rest is it.
#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/net/FrameCommands.h"
#include "app/plans/CloudStorage.h"
#include "app/plans/PlansArea.h"
#include "tests/fuzz/FuzzAccounts.h"
#include "tests/fuzz/FuzzWindow.h"

#include <cstdint>

namespace {

using tess::fuzz::PageRotation;

void loadAccount() {
    const MYJson::Value script = tess::fuzz::accountScript("storage");
    AccountData* account = AccountData::getInstance();
    account->setCameraList(tess::fuzz::listReply(script["cameras"]));
    account->updatePlanInfo(tess::fuzz::listReply(script["plans"]));
    account->setStorageSpaceData(tess::fuzz::listReply(script["storageSpaces"]));
    account->updateE2EEStorageSpaceList(tess::fuzz::listReply(script["e2eeSpaces"], "info"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::startPages("tess-fuzz-plans-screens");
    plans::registerPlansArea();
    loadAccount();
    tess::fuzz::setPages({
        {"CloudStorage", [] { return CloudStorage::create(WINSIZE); },
         {{FRAME_CMD_STORAGE_SPACES, FRAME_CMD_RES}, {FRAME_CMD_STORAGE_BIND, FRAME_CMD_RES},
          {FRAME_CMD_STORAGE_CANCEL, FRAME_CMD_RES}, {FRAME_CMD_PAY_NONCE, FRAME_CMD_RES},
          {FRAME_CMD_PLAN_PAY, FRAME_CMD_RES}, {FRAME_CMD_PAY_CLIENT_TOKEN, FRAME_CMD_RES},
          {FRAME_CMD_STORE_PURCHASE, FRAME_CMD_RES}, {FRAME_CMD_CAMERA_EDIT, FRAME_CMD_RES},
          {FRAME_CMD_STORAGE_SPACES, FRAME_CMD_RES}}},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tess::fuzz::takeInput(data, size);
    return 0;
}
