// Firmware version checks, camera thumbnails and camera mode's newest
// picture (m_snapshotLock).
#include "app/account/AccountData.h"
#include "app/account/CameraThumbnail.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "engine/base/Log.h"

#include <array>
#include <climits>
#include <cstdlib>

namespace {

using Version = std::array<int, 3>;

// The leading decimal number of one dotted field, as atoi reads it, clamped to int.
int leadingNumber(const std::string& field) {
    const long value = std::strtol(field.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// "a.b.c" as three numbers; any other number of parts reads as 0.0.0.
Version versionOf(const std::string& text) {
    const std::vector<std::string> parts = QelUtils::split(text, ".");
    if (parts.size() != 3) {
        return {0, 0, 0};
    }
    return {leadingNumber(parts[0]), leadingNumber(parts[1]), leadingNumber(parts[2])};
}

} // namespace

bool AccountData::checkCameraVersionByValue(const std::string& version, const std::string& minimum) {
    if (minimum.empty() || version.empty()) {
        return false;
    }
    const Version low = versionOf(minimum);
    const Version have = versionOf(version);
    tess::log(">>>>%d,%d,%d---%d,%d,%d", low[0], low[1], low[2], have[0], have[1], have[2]);
    for (size_t i = 0; i < 2; ++i) {
        if (have[i] != low[i]) {
            return have[i] > low[i];
        }
    }
    return have[2] >= low[2];
}

int AccountData::checkCameraVersion(const std::string& version, const std::string& kind) {
    if (!Current_Firmware.isObject() || version.empty()) {
        return 0;
    }
    const MYJson::Value& announced = Current_Firmware;
    const Version latest = versionOf(announced[kind].asString());
    const Version current = versionOf(version);
    // Which number the camera would gain by updating: only a newer
    // announced version asks for an update, never an older one.
    for (size_t i = 0; i < 3; ++i) {
        if (latest[i] != current[i]) {
            return latest[i] > current[i] ? static_cast<int>(i) + 1 : 0;
        }
    }
    return 0;
}

void AccountData::removeCameraImage(unsigned int cameraId, unsigned int addrId) {
    (void)QelUtils::removeFilePath(cameraThumbnailPath(cameraId, addrId).c_str());
}

void AccountData::setSnapshotData(const unsigned char* bytes, uint32_t length, int width, int height) {
    TESS_CHECK(bytes != nullptr || length == 0, "setSnapshotData needs the frame's bytes", );
    AutoLinuxLock lock(&m_snapshotLock);
    if (length == 0) {
        m_snapshotData.clear();
    } else {
        m_snapshotData.assign(reinterpret_cast<const char*>(bytes), length);
    }
    m_snapshotWidth = width;
    m_snapshotHeight = height;
}

std::string AccountData::getSnapshotData(int* width, int* height) {
    TESS_CHECK(width != nullptr && height != nullptr, "getSnapshotData needs both size pointers", std::string());
    AutoLinuxLock lock(&m_snapshotLock);
    *width = m_snapshotWidth;
    *height = m_snapshotHeight;
    return m_snapshotData;
}
