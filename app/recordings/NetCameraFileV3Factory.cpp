// The factory of the recorded-clip sources, kept out of the base class's
// own source: it alone knows every kind of source, and the kinds know only
// the base.
#include "app/recordings/NetCameraFileV3.h"

#include "app/recordings/NetCameraFileOtherClient.h"
#include "app/recordings/NetCameraFileService.h"

#include <new>

NetCameraFileV3* NetCameraFileV3::createFile(const std::string& host, const std::string& path, uint32_t srcAddrId,
                                             const std::string& serverKey, const std::string& cameraKey, int offset,
                                             int code, bool isp2p) {
    const int type = checkFileType(host + path, srcAddrId);
    NetCameraFileV3* made = nullptr;
    if (type == kFileTypeCloud || type == kFileTypeOwnStorage) {
        made = new (std::nothrow) NetCameraFileService(host, path, srcAddrId, serverKey, cameraKey, offset, code);
    } else if (type == kFileTypeOtherHub) {
        made = new (std::nothrow)
            NetCameraFileOtherClient(host, path, srcAddrId, serverKey, cameraKey, offset, code, isp2p);
    }
    if (made) {
        made->autorelease();
    }
    return made;
}
