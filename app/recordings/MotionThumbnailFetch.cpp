#include "app/recordings/MotionThumbnailFetch.h"

#include "app/recordings/NetCameraEventsV3.h"

bool requestMotionThumbnail(uint32_t addressId, const std::string& host, const std::string& url, int offset,
                            std::function<void(NetCameraFileV3*, std::string)> callback) {
    return NetCameraEventsV3::getInstance()->getMotionVideoData(addressId, host, url, 0, offset, std::move(callback),
                                                                false);
}
