// Page 1 of the editor following the camera's record while the editor is
// open: each row the person has not changed shows the record as the
// account lists it now, so Done carries the person's changes over that
// record.
#include "app/camerasettings/CameraRecordFollow.h"
#include "app/camerasettings/UpdateCameraInfo.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/RecordField.h"
#include "app/widgets/UIEditCellButton.h"
#include "engine/base/Log.h"

#include <string>

using namespace camerasettings;

namespace {

constexpr const char* kHubCellName = "Select Mobile Camera";

std::string textOf(const ItemPopEditBox* row) { return row != nullptr ? row->getString() : std::string(); }
std::string keyOf(UIEditCellButton* cell) {
    return cell != nullptr ? cell->getPopItemData().key : std::string(camerainfo::kNoPick);
}

} // namespace

void UpdateCameraInfo::update(float /*dt*/) { followCameraRecord(); }

void UpdateCameraInfo::followCameraRecord() {
    const strTag_Camera_Info listed = listedCamera(m_cameraId);
    if (listed.id == 0 || sameListedFields(listed, m_listedSeen)) {
        return;
    }
    m_listedSeen = listed;
    if (!recordMatches() || sameListedFields(listed, m_cameraInfo)) {
        return; // the record read is not in yet, or is the one listed
    }
    takeListedFields(listed, m_cameraInfo); // its type, which shapes page 1, stays
    tess::log("UpdateCameraInfo: camera %u as the account lists it now", m_cameraId);
    followRows();
}

void UpdateCameraInfo::seedRecordFields() {
    RecordFields& f = m_fields;
    f.name = widgets::RecordField<std::string>(textOf(m_pCameraName));
    f.cameraIP = widgets::RecordField<std::string>(textOf(m_pCameraIP));
    f.cameraPort = widgets::RecordField<std::string>(textOf(m_pCameraPort));
    f.videoAddress = widgets::RecordField<std::string>(textOf(m_pVideoAddress));
    f.username = widgets::RecordField<std::string>(textOf(m_pUsername));
    f.password = widgets::RecordField<std::string>(textOf(m_pPassword));
    f.snapshotPort = widgets::RecordField<std::string>(textOf(m_pSnapshotPort));
    f.snapshotUrl = widgets::RecordField<std::string>(textOf(m_pSnapshotUrl));
    f.publicIP = widgets::RecordField<std::string>(textOf(m_pPublicIP));
    f.publicPort = widgets::RecordField<std::string>(textOf(m_pPublicPort));
    f.protocol = widgets::RecordField<std::string>(keyOf(m_pProtocol));
    f.alarmMode = widgets::RecordField<std::string>(keyOf(m_pAlarmMode));
    f.sensorType = widgets::RecordField<std::string>(keyOf(m_pSensorType));
    auto* hub = m_pLayout1 != nullptr ? dynamic_cast<UIEditCellButton*>(m_pLayout1->getChildByName(kHubCellName))
                                      : nullptr;
    f.hub = widgets::RecordField<std::string>(keyOf(hub));
    f.flip = widgets::RecordField<bool>(m_pFlipSwitch != nullptr && m_pFlipSwitch->getState());
    m_listedSeen = listedCamera(m_cameraId);
}

void UpdateCameraInfo::followRows() {
    if (m_pLayout1 == nullptr || m_pCameraName == nullptr) {
        return; // page 1 is built from the record as it is then
    }
    const camerainfo::FormShown record = camerainfo::formShown(m_cameraInfo);
    RecordFields& f = m_fields;
    int shown = 0; // rows that now show the record's new value
    shown += widgets::followCell(f.name, m_pCameraName, record.name);
    shown += widgets::followCell(f.cameraIP, m_pCameraIP, record.cameraIP);
    shown += widgets::followCell(f.cameraPort, m_pCameraPort, record.cameraPort);
    shown += widgets::followCell(f.videoAddress, m_pVideoAddress, record.videoAddress);
    shown += widgets::followCell(f.username, m_pUsername, record.username);
    shown += widgets::followCell(f.password, m_pPassword, record.password);
    shown += widgets::followCell(f.snapshotPort, m_pSnapshotPort, record.snapshotPort);
    shown += widgets::followCell(f.snapshotUrl, m_pSnapshotUrl, record.snapshotUrl);
    shown += widgets::followCell(f.publicIP, m_pPublicIP, record.publicIP);
    shown += widgets::followCell(f.publicPort, m_pPublicPort, record.publicPort);
    shown += widgets::followCell(f.flip, m_pFlipSwitch, record.flip);
    shown += widgets::followCell(f.protocol, m_pProtocol, record.protocolKey);
    shown += widgets::followCell(f.alarmMode, m_pAlarmMode, record.alarmModeKey);
    shown += widgets::followCell(f.sensorType, m_pSensorType, record.sensorTypeKey);
    // The hub cell takes no taps: it shows the hub the record names, and
    // the save sends that one.
    if (auto* hub = dynamic_cast<UIEditCellButton*>(m_pLayout1->getChildByName(kHubCellName))) {
        if (widgets::followCell(f.hub, hub, std::to_string(record.hubId))) {
            buttonCallback(hub);
            ++shown;
        }
    }
    tess::log("UpdateCameraInfo: %d rows of camera %u show the record's new values", shown, m_cameraId);
}
