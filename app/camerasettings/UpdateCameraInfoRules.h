// The camera information editor's rules that need no window: the records
// it works with, the type a camera record is edited as, the device list's
// mobile cameras, the save request with its rebuilt parameters, the plan
// list, the alarm-trigger page's values and the router-mapping checks.
//
// Pure functions over plain values; any thread. Parameters texts that do
// not parse as a JSON object read as an empty object.
#pragma once

#include "app/account/StorageRecords.h"
#include "app/common/MYJson.h"
#include "app/net/NetRecords.h"

#include <string>
#include <vector>

// One camera vendor; nothing fills the editor's list of them.
struct VendorData {
    int id = -1;
    std::string name;
};

// One camera handler; the texts travel with the record and nothing reads them.
struct CameraHandlerData {
    int id = -1;
    std::string text1, text2, text3, text4, text5, text6, text7;
    int number = 0;
    std::string text8, text9, text10, text11, text12, text13, text14, text15;
};

// A device of the account running in camera mode, as the device list has it.
struct MobileCameraData {
    int id = -1;
    int addr_id = 0;
    std::string name;
    std::string ftpUrl;
};

// A pick list entry of the plan cell.
struct PlanItem {
    std::string key;
    std::string text;
};

namespace camerainfo {

constexpr int kTypeWithoutHub = 0;
constexpr int kTypeOnHub = 2;
constexpr int kNoHub = -1;
constexpr const char* kNoPick = "-1";
constexpr const char* kMorePlansKey = "0";
constexpr const char* kGeneralPlanType = "General";

// A type of 0 or 2 stays; any other becomes 2 on a hub, 0 without one.
[[nodiscard]] int normaliseType(int type, int hubId);

// The record "info" of a camera-record reply, copied over the fields it
// names; the others keep what camera held.
void readCameraRecord(const MYJson::Value& info, strTag_Camera_Info& camera);

// The entries of type 1 of a device-list reply's "list", in order.
[[nodiscard]] std::vector<MobileCameraData> readMobileCameras(const MYJson::Value& list);

// A camera's parameters text as an object (empty when it is none).
[[nodiscard]] MYJson::Value parametersOf(const std::string& text);

// What the rows of page 1 show for a camera record (its type normalised):
// the edit rows' texts, the pick cells' keys ("-1" for no choice in the
// motion alert and alarm type cells when the record's value is not
// offered; the hub cell's key is the id of the hub named, offered or not)
// and the flip switch.
struct FormShown {
    std::string name;
    std::string cameraIP;
    std::string cameraPort;
    std::string protocolKey; // "1" RTSP, "2" HTTP, "3" HTTPS, else "-1"
    std::string videoAddress;
    std::string username;
    std::string password;
    bool flip = false;
    std::string snapshotPort; // 80 for none
    std::string snapshotUrl;
    std::string publicIP;   // type 0 only
    std::string publicPort; // type 0 only
    std::string alarmModeKey;
    std::string sensorTypeKey;
    int hubId = 0; // "cameraHubId"
};
[[nodiscard]] FormShown formShown(const strTag_Camera_Info& camera);

// What the form holds when Done is pressed.
struct SaveForm {
    std::string name;
    std::string username;
    std::string password;
    std::string cameraIP;
    std::string cameraPort;
    std::string videoAddress;
    std::string snapshotUrl;
    std::string snapshotPort;
    std::string protocolText; // the protocol cell's shown value
    std::string alarmModeKey; // "-1" when nothing is picked
    std::string sensorTypeKey;
    std::string publicIP;     // type 0 only
    std::string publicPort;
    bool flip = false;
    bool continuousRecording = false; // the bound plan records continuously
};

// The first empty required field's text key (name 384, video IP 395,
// video port 396), or 0 when the form can be sent.
[[nodiscard]] int missingFieldText(const SaveForm& form);

// The camera-edit request's payload: the record's keys from the form and
// the camera's stored parameters with the form's keys set over them. A
// pick cell without a pick keeps the stored alarm mode and sensor type;
// "recording_type" is 1 for a continuously recording plan, else 0.
[[nodiscard]] MYJson::Value buildSaveRequest(const strTag_Camera_Info& camera, const MobileCameraData& hub,
                                             const SaveForm& form);

// The shown text of a storage space in the plan list, before its number.
using TextLookup = std::string (*)(int key);
[[nodiscard]] std::string planText(const StorageSpaceData& space, TextLookup text);

// The plan list for a camera: the spaces bound to it and the unbound
// "General" ones, then "More cloud storage"; bound is set to the space
// bound to this camera (the last one found), and untouched when none is.
[[nodiscard]] std::vector<PlanItem> planItems(const std::vector<StorageSpaceData>& spaces, uint32_t cameraId,
                                              TextLookup text, StorageSpaceData* bound, std::string* boundKey);

// The Type cell's value for the plan cell's shown value and picked key:
// "N/A" for "None", 294 for a continuous plan, 333 for another, "" when
// the key names no space.
[[nodiscard]] std::string recordingTypeText(const std::string& planValue, const std::string& planKey,
                                            const std::vector<StorageSpaceData>& spaces, TextLookup text);

// The FTP user of the alarm-trigger page: "<account>-<camera>".
[[nodiscard]] std::string ftpUser(int accountId, uint32_t cameraId);

// The FTP host and port: the service's without a mobile camera, else the
// first two ":"-pieces of its ftpUrl (both empty with fewer).
struct FtpServer {
    std::string host;
    std::string port;
};
[[nodiscard]] FtpServer ftpServer(const MobileCameraData& hub, const std::string& serviceHost, int servicePort);

// The camera's admin address: "cameraIP" when this computer is in its
// /24 or it has no "cameraPublicIP", else "cameraPublicIP".
[[nodiscard]] std::string adminAddress(const std::string& hostIP, const MYJson::Value& parameters);

// The link the admin row opens: "http://" and the address, or "" when
// that is no http URL with a host (nothing is opened then).
[[nodiscard]] std::string adminUrl(const std::string& address);

// The router mapping's check of this computer's and the camera's /24.
[[nodiscard]] bool sameNetwork(const std::string& hostIP, const std::string& cameraIP);
// The camera's network as the message shows it: "<a.b.c>.0".
[[nodiscard]] std::string networkText(const std::string& cameraIP);

// Whether the texts of a port mapping are sound before anything is sent:
// a dotted IPv4 address and ports in 1-65535, digits only.
[[nodiscard]] bool validMappingValues(const std::string& localIP, const std::string& localPort,
                                      const std::string& externalPort);

} // namespace camerainfo
