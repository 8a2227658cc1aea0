// Server replies through the cloud storage screen's data: the storage
// spaces (the reply the screen hands the account store), the encrypted
// storage periods, the plan catalogue and the camera list, each through the
// store's own handler, and after each reply what the screen and its editors
// show of the store: every space's title, dates, recording type and type,
// the cameras each space offers, and for each encrypted device whose camera
// switches encrypted storage on the plan in force and its title. The first
// byte picks the reply (and, for the clock, the hour); the rest is it.
#include "app/account/AccountData.h"
#include "app/plans/StorageRules.h"
#include "tests/fuzz/FuzzHome.h"
#include "tests/fuzz/FuzzModels.h"
#include "tests/support/RecordingSession.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

tess::test::RecordingSession* session = nullptr;
AccountData* store = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::useTemporaryHome("tess-fuzz-plans");
    session = new tess::test::RecordingSession();
    store = tess::fuzz::quietAccountStore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    session->clear();
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0: store->setStorageSpaceData(reply); break;
    case 1: store->updateE2EEStorageSpaceList(reply); break;
    case 2: store->updatePlanInfo(reply); break;
    default: store->setCameraList(reply); break;
    }
    const std::list<strTag_Camera_Info> cameras = store->getCameraList();
    for (const StorageSpaceData& space : store->getStorageSpaceData()) {
        const std::string title = plans::shortenTitle(space.plan_label);
        if (title.size() > space.plan_label.size()) {
            std::abort();
        }
        (void)plans::storageDateText(space.billing_started);
        (void)plans::isFreeTrial(space.billing_expired);
        (void)plans::storageDateText(space.billing_expired);
        (void)plans::recordingTypeText(space.plan);
        (void)plans::spaceTypeText(space.type, space.sub_type);
        for (const strTag_Camera_Info& camera : cameras) {
            (void)plans::cameraOffered(space.type, space.sub_type, camera);
        }
        (void)store->getStorageSpaceDataByCameraId(space.camera_id);
    }
    const uint64_t now = 1800000000ULL + (data[0] / 4) * 3600ULL;
    for (const E2EEStorageSpaceData& record : store->getE2EEStorageSpaceList()) {
        const strTag_Camera_Info camera = store->getCameraInfoByID(record.DID);
        if (camera.id == 0 || !plans::e2eeStorageOn(camera.parameters)) {
            continue;
        }
        const std::string planId = plans::e2eePlanInForce(record, now);
        if (!planId.empty() && planId != record.const_plan_id && planId != record.motion_plan_id) {
            std::abort();
        }
        (void)plans::recordingTypeText(record.const_plan_id);
        (void)plans::shortenTitle(store->getPlanInfoById(planId).planName);
    }
    return 0;
}
