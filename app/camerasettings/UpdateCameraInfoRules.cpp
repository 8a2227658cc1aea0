/*
 * Converts between camera records as the server sends them and the texts and keys an edit form
 * works with, in both directions. readCameraRecord fills a record, formShown turns it into form
 * values, missingFieldText looks for gaps, and buildSaveRequest merges the edited form back into
 * the stored parameters. The remaining functions work out plan lists, FTP and admin addresses, and
 * check port-mapping input. No state is kept between calls; what ties the functions together is
 * the parameters JSON text, whose keys formShown and buildSaveRequest must name alike.
 */
#include "app/camerasettings/UpdateCameraInfoRules.h"

#include "app/account/CameraParameters.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"

#include <arpa/inet.h>

#include <cstdlib>

namespace params = account::parameters;

namespace camerainfo {

namespace {

constexpr int kMaxPort = 65535;
constexpr const char* kNone = "None";
constexpr const char* kNotApplicable = "N/A";

// Text without a leading number gives 0, so an empty port field counts as port 0 wherever this is
// used.
int atoiOf(const std::string& text) { return std::atoi(text.c_str()); }

// Swaps arrays, strings, null and other non-objects for an empty object, so callers can look up
// keys by name whatever arrived.
MYJson::Value objectOf(const MYJson::Value& value) {
    return value.isObject() ? value : MYJson::Value(MYJson::objectValue);
}

bool validPort(const std::string& text) {
    // Five digits at most keeps the number at 99999 or below, so it fits an int before the range
    // test. "65535" passes, "65536" fails, and "00080" passes as 80.
    if (text.empty() || text.size() > 5) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    const int port = atoiOf(text);
    return port >= 1 && port <= kMaxPort;
}

} // namespace

int normaliseType(int type, int hubId) {
    if (type == kTypeWithoutHub || type == kTypeOnHub) {
        return type;
    }
    // Reached only for other types: type 1 with hub 7 becomes 2, and with hub -1 becomes 0. A
    // stored 0 is not overruled by a hub id.
    return hubId != kNoHub ? kTypeOnHub : kTypeWithoutHub;
}

void readCameraRecord(const MYJson::Value& reply, strTag_Camera_Info& camera) {
    const MYJson::Value info = objectOf(reply);
    camera.id = info["id"].asUInt();
    camera.cameraHandlerId = info["camera_handler_id"].asInt();
    camera.name = info["name"].asString();
    camera.username = info["username"].asString();
    camera.password = info["password"].asString();
    camera.parameters = info["parameters"].asString();
    camera.addrId = static_cast<uint32_t>(info["addr_id"].asInt());
    camera.hubId = info["hub_id"].asInt();
    camera.ipAddress = info["ip_address"].asString();
    camera.rtspPort = info["rtsp_port"].asInt();
    camera.httpPort = info["http_port"].asInt();
    // Has to follow the hubId assignment. Resolved earlier, an unlisted type would be judged by
    // the hub id the caller's record held before this reply.
    camera.type = normaliseType(info["type"].asInt(), camera.hubId);
}

std::vector<MobileCameraData> readMobileCameras(const MYJson::Value& list) {
    std::vector<MobileCameraData> cameras;
    if (!list.isArray()) {
        return cameras;
    }
    for (const MYJson::Value& entry : list) {
        const MYJson::Value device = objectOf(entry);
        if (device["type"].asInt() != 1) {
            continue;
        }
        MobileCameraData camera;
        camera.id = device["id"].asInt();
        camera.addr_id = device["addr_id"].asInt();
        camera.name = device["name"].asString();
        // The FTP address is not a field of the entry itself but sits inside the JSON text under
        // "parameters", hence the second parse. ftpServer later splits it into host and port.
        camera.ftpUrl = parametersOf(device["parameters"].asString())["ftpUrl"].asString();
        cameras.push_back(camera);
    }
    return cameras;
}

MYJson::Value parametersOf(const std::string& text) { return objectOf(QelUtils::getJsonFromWire(text)); }

FormShown formShown(const strTag_Camera_Info& camera) {
    constexpr int kDefaultSnapshotPort = 80;
    const MYJson::Value parameters = parametersOf(camera.parameters);
    const bool withoutHub = camera.type == kTypeWithoutHub;
    FormShown shown;
    shown.name = camera.name;
    // For a camera without a hub, buildSaveRequest may have put the public address and port into
    // the record's own fields. The camera's local ones survive only in the parameters, so they are
    // read from there.
    shown.cameraIP = withoutHub ? parameters["cameraIP"].asString() : camera.ipAddress;
    shown.cameraPort = std::to_string(withoutHub ? parameters["cameraPort"].asInt() : camera.rtspPort);
    const std::string protocol = parameters["video_protocol"].asString();
    // The match is exact and lower case, the spelling buildSaveRequest stores; a stored "RTSP"
    // would give the no-pick key.
    shown.protocolKey = protocol == "rtsp" ? "1" : protocol == "http" ? "2" : protocol == "https" ? "3" : kNoPick;
    shown.videoAddress = parameters["videoAddress"].asString();
    shown.username = camera.username;
    shown.password = camera.password;
    shown.flip = account::parameters::isFlipped(parameters);
    const int snapshotPort = parameters["snapshot_port"].asInt();
    // A stored 0 is shown as 80, so a form sent back unchanged stores 80 in its place.
    shown.snapshotPort = std::to_string(snapshotPort == 0 ? kDefaultSnapshotPort : snapshotPort);
    shown.snapshotUrl = parameters["snapshot_url"].asString();
    if (withoutHub) {
        shown.publicIP = parameters["cameraPublicIP"].asString();
        shown.publicPort = std::to_string(parameters["cameraPublicPort"].asInt());
    }
    shown.alarmModeKey = std::to_string(parameters["alarm_mode"].asInt());
    shown.sensorTypeKey = std::to_string(parameters["sensor_type"].asInt());
    shown.hubId = parameters["cameraHubId"].asInt();
    return shown;
}

int missingFieldText(const SaveForm& form) {
    // Stops at the first gap: with both name and port empty, the name's key is returned.
    if (form.name.empty()) {
        return kTextInputCameraName;
    }
    if (form.cameraIP.empty()) {
        return kTextInputVideoIPAddress;
    }
    if (form.cameraPort.empty()) {
        return kTextInputVideoPort;
    }
    return 0;
}

MYJson::Value buildSaveRequest(const strTag_Camera_Info& camera, const MobileCameraData& hub, const SaveForm& form) {
    MYJson::Value request(MYJson::objectValue);
    request["cameraId"] = camera.id;
    request["name"] = form.name;
    request["mac_address"] = "";
    request["username"] = form.username;
    request["password"] = form.password;
    request["http_port"] = 0;
    request["type"] = camera.type;
    request["hub_id"] = hub.id;

    // Starts from the stored parameters rather than an empty object, so keys the form knows
    // nothing about survive the save.
    MYJson::Value parameters = parametersOf(camera.parameters);
    struct Protocol {
        const char* shown;
        const char* stored;
    };
    constexpr Protocol kProtocols[] = {{"RTSP", "rtsp"}, {"HTTP", "http"}, {"HTTPS", "https"}};
    // A protocol text that equals none of the three leaves the stored "video_protocol" as it was.
    for (const Protocol& protocol : kProtocols) {
        if (form.protocolText == protocol.shown) {
            parameters["video_protocol"] = protocol.stored;
        }
    }
    parameters["videoAddress"] = form.videoAddress;
    parameters["video_url"] = form.videoAddress;
    parameters["snapshot_url"] = form.snapshotUrl;
    parameters["snapshot_port"] = atoiOf(form.snapshotPort);
    parameters["cameraHubSRC"] = hub.addr_id;
    // "No hub" is written in two ways: 0 here, but -1 in the request's "hub_id" above.
    parameters["cameraHubId"] = hub.id == kNoHub ? 0 : hub.id;

    std::string address = form.cameraIP;
    int port = atoiOf(form.cameraPort);
    if (camera.type == kTypeWithoutHub) {
        parameters["cameraPublicIP"] = form.publicIP;
        parameters["cameraPublicPort"] = atoiOf(form.publicPort);
        // The public address replaces the local one only when both its parts are filled in. With
        // local port 554 and public port 8554, "rtsp_port" becomes 8554; with the public port left
        // empty it stays 554, and the local IP is sent too.
        if (!form.publicIP.empty() && atoiOf(form.publicPort) > 0) {
            address = form.publicIP;
            port = atoiOf(form.publicPort);
        }
    }
    request["ip_address"] = address;
    request["rtsp_port"] = port;
    // Written from the form, not from address and port, so the local values are kept even when the
    // request carries the public ones. formShown depends on this for cameras without a hub.
    parameters["cameraIP"] = form.cameraIP;
    parameters["cameraPort"] = atoiOf(form.cameraPort);

    // Without this test, atoiOf would turn the no-pick key into -1 and overwrite the stored mode.
    if (form.alarmModeKey != kNoPick) {
        parameters["alarm_mode"] = atoiOf(form.alarmModeKey);
    }
    if (form.sensorTypeKey != kNoPick) {
        parameters["sensor_type"] = atoiOf(form.sensorTypeKey);
    }
    params::setFlipped(parameters, form.flip);
    parameters["recording_type"] = form.continuousRecording ? 1 : 0;
    // Serialised last, because the request receives a text: a parameter set after this line would
    // not be in it.
    request["parameters"] = QelUtils::getFastString(parameters);
    return request;
}

std::string planText(const StorageSpaceData& space, TextLookup text) {
    struct Label {
        const char* label;
        int key;
    };
    constexpr Label kLabels[] = {{"4 hours storage space", kText4HoursStorageSpace},
                                 {"24 hours storage space", kText24HoursStorageSpace},
                                 {"72 hours storage space", kText72HoursStorageSpace},
                                 {"10 days storage space", kText10DaysStorageSpace},
                                 {"30 days storage space", kText30DaysStorageSpace}};
    // A label missing from the table is shown as the server sent it, untranslated.
    std::string shown = space.plan_label;
    for (const Label& label : kLabels) {
        if (space.plan_label == label.label) {
            shown = text(label.key);
        }
    }
    // The number follows the label with no space between: a label shown as "Plan" with number 2
    // reads "Plan2". Zero adds nothing.
    if (space.label_number != 0) {
        shown += std::to_string(space.label_number);
    }
    return shown;
}

std::vector<PlanItem> planItems(const std::vector<StorageSpaceData>& spaces, uint32_t cameraId, TextLookup text,
                                StorageSpaceData* bound, std::string* boundKey) {
    std::vector<PlanItem> items;
    for (const StorageSpaceData& space : spaces) {
        const PlanItem item{std::to_string(space.id), planText(space, text)};
        // A camera_id of 0 marks an unbound space. One bound to this camera is listed whatever its
        // type, while one bound to another camera is left out entirely. Both output pointers may
        // be null.
        if (space.camera_id != 0) {
            if (space.camera_id == cameraId) {
                if (bound != nullptr) {
                    *bound = space;
                }
                if (boundKey != nullptr) {
                    *boundKey = item.key;
                }
                items.push_back(item);
            }
        } else if (space.type == kGeneralPlanType) {
            items.push_back(item);
        }
    }
    // Added even when there are no spaces, so the returned list has at least one entry.
    items.push_back({kMorePlansKey, text(kTextMoreCloudStorage)});
    return items;
}

std::string recordingTypeText(const std::string& planValue, const std::string& planKey,
                              const std::vector<StorageSpaceData>& spaces, TextLookup text) {
    if (planValue == kNone) {
        return kNotApplicable;
    }
    // Reverses planItems, which made each space's key by writing its id as text.
    const int id = atoiOf(planKey);
    for (const StorageSpaceData& space : spaces) {
        if (space.id == id) {
            return text(space.is_const ? kTextContinuous : kTextMotionAlert);
        }
    }
    return "";
}

std::string ftpUser(int accountId, uint32_t cameraId) {
    return std::to_string(accountId) + "-" + std::to_string(cameraId);
}

FtpServer ftpServer(const MobileCameraData& hub, const std::string& serviceHost, int servicePort) {
    if (hub.id == kNoHub) {
        return {serviceHost, std::to_string(servicePort)};
    }
    // Expects plain host and port: "host:2121" gives "host" and "2121". Pieces past the second are
    // dropped, and the port is not checked here.
    const std::vector<std::string> pieces = QelUtils::split(hub.ftpUrl, ":");
    if (pieces.size() < 2) {
        return {};
    }
    return {pieces[0], pieces[1]};
}

std::string adminAddress(const std::string& hostIP, const MYJson::Value& parameters) {
    const std::string cameraIP = parameters["cameraIP"].asString();
    const std::string publicIP = parameters["cameraPublicIP"].asString();
    // The public address is used only from a different network and only when there is one. The
    // result can still be empty if "cameraIP" is, and adminUrl then answers with an empty text.
    if (sameNetwork(hostIP, cameraIP) || publicIP.empty()) {
        return cameraIP;
    }
    return publicIP;
}

std::string adminUrl(const std::string& address) {
    // A host and, after it, an optional port and path: nothing that would
    // turn the text into another scheme, a user part or a second address.
    if (address.empty() || address.size() > 2048) {
        return "";
    }
    // When none of these characters occurs, hostEnd is npos and substr takes the whole address as
    // the host.
    const size_t hostEnd = address.find_first_of(":/?#");
    const std::string host = address.substr(0, hostEnd);
    if (host.empty()) {
        return "";
    }
    for (char c : host) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '-' || c == '_';
        if (!allowed) {
            return "";
        }
    }
    // Covers the whole address, since the path and query may hold characters the host may not,
    // such as "/" or "=", but still no spaces, control characters or non-ASCII bytes.
    for (unsigned char c : address) {
        if (c <= ' ' || c >= 0x7F || c == '@' || c == '\\' || c == '"' || c == '<' || c == '>') {
            return "";
        }
    }
    if (hostEnd != std::string::npos && address[hostEnd] == ':') {
        // For "cam:8080/view", hostEnd is 3 and portEnd 8, so the four characters "8080" are
        // checked. Text that already starts with "http:" and a slash fails here, because its port
        // part is empty.
        const size_t portEnd = address.find_first_of("/?#", hostEnd + 1);
        const std::string port = address.substr(hostEnd + 1, portEnd == std::string::npos ? std::string::npos
                                                                                          : portEnd - hostEnd - 1);
        if (!validPort(port)) {
            return "";
        }
    }
    return "http://" + address;
}

bool sameNetwork(const std::string& hostIP, const std::string& cameraIP) {
    return QelUtils::getHostIPNetWorkID(hostIP) == QelUtils::getHostIPNetWorkID(cameraIP);
}

std::string networkText(const std::string& cameraIP) { return QelUtils::getHostIPNetWorkID(cameraIP) + ".0"; }

bool validMappingValues(const std::string& localIP, const std::string& localPort, const std::string& externalPort) {
    in_addr parsed{};
    // Fifteen characters is the longest dotted IPv4 form. inet_pton returns 1 only for a
    // well-formed address; the parsed value itself is not used.
    if (localIP.empty() || localIP.size() > 15 || inet_pton(AF_INET, localIP.c_str(), &parsed) != 1) {
        return false;
    }
    return validPort(localPort) && validPort(externalPort);
}

} // namespace camerainfo
