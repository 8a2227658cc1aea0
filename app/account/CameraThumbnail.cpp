#include "app/account/CameraThumbnail.h"

#include "app/common/Globals.h"
#include "engine/platform/FileUtils.h"

std::string cameraThumbnailName(uint32_t cameraId, uint32_t addrId) {
    return ACCOUNT_ID + "_pub_" + std::to_string(cameraId) + "_" + std::to_string(addrId) + ".png";
}

std::string cameraThumbnailPath(uint32_t cameraId, uint32_t addrId) {
    return tess::FileUtils::getInstance()->getWritablePath() + cameraThumbnailName(cameraId, addrId);
}
