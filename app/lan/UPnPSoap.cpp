// The SOAP port-mapping actions of UPnPPortMap.
#include "app/lan/UPnPPortMap.h"

#include "app/lan/UPnPText.h"
#include "engine/base/StdoutLog.h"

#include <cstdio>
#include <cstring>

std::string UPnPPortMap::buildRequest(const char* action, const std::string& body) const {
    std::string head = upnp::WANNIPConnectionHeaderFmtStr;
    upnp::replaceFirst(head, "[URL]", controlURL);
    upnp::replaceFirst(head, "[HostIP]", routerIP + ":" + routerPort);
    upnp::replaceFirst(head, "[Action]", action);
    upnp::replaceFirst(head, "[ContentLength]", std::to_string(static_cast<int>(body.size())));
    return head + body;
}

UPnPPortMap::Exchange UPnPPortMap::post(const char* action, const std::string& body, Reading reading) {
    return exchange(routerIP, routerPort, buildRequest(action, body), reading);
}

int UPnPPortMap::addPortMapping(PortMapInfo info) {
    if (!upnp::validPort(info.externalPort) || !upnp::validPort(info.localPort) || !upnp::validIPv4(info.localIP)) {
        tess::logToStdout("error : refused mapping %s -> %s:%s\n", upnp::xmlEscape(info.externalPort).c_str(),
               upnp::xmlEscape(info.localIP).c_str(), upnp::xmlEscape(info.localPort).c_str());
        return -1;
    }
    std::string body = upnp::addPortMappingBodyFmtStr;
    upnp::replaceFirst(body, "[PM_ExternalPort]", info.externalPort);
    upnp::replaceFirst(body, "[PM_ProtocolName]", upnp::xmlEscape(info.protocolName));
    upnp::replaceFirst(body, "[PM_LocalPort]", info.localPort);
    upnp::replaceFirst(body, "[PM_LocalIP]", info.localIP);
    upnp::replaceFirst(body, "Velloria", upnp::xmlEscape(info.description));
    const Exchange result = post(upnp::kAddPortMappingAction, body, Reading::UntilClosed);
    if (!result.written) {
        tess::logToStdout("error : %s\n", strerror(result.writeError));
        return -1;
    }
    if (result.lastRead < 0) {
        tess::logToStdout("error : %s\n", strerror(result.readError));
        return -1;
    }
    return upnp::succeeded(result.reply) ? 0 : -1;
}

int UPnPPortMap::deletePortMapping(PortMapInfo info) {
    if (!upnp::validPort(info.externalPort)) {
        tess::logToStdout("error : refused port %s\n", upnp::xmlEscape(info.externalPort).c_str());
        return -1;
    }
    std::string body = upnp::deletePortMappingBodyFmtStr;
    upnp::replaceFirst(body, "[PM_ExternalPort]", info.externalPort);
    upnp::replaceFirst(body, "[PM_ProtocolName]", upnp::xmlEscape(info.protocolName));
    const Exchange result = post(upnp::kDeletePortMappingAction, body, Reading::OneRead);
    if (!result.written) {
        tess::logToStdout("error : %s\n", strerror(result.writeError));
    }
    if (result.lastRead < 0) {
        tess::logToStdout("error : %s\n", strerror(result.readError));
    }
    return result.lastRead;
}

UPnPPortMap::PortMapInfo UPnPPortMap::getGenericPortMappingEntry(int index, bool& success) {
    success = false;
    PortMapInfo info;
    std::string body = upnp::getGenericPortMappingEntryBodyFmtStr;
    upnp::replaceFirst(body, "[PM_Index]", std::to_string(index));
    Exchange result = post(upnp::kGetGenericPortMappingEntryAction, body, Reading::UntilClosed);
    if (!result.written) {
        tess::logToStdout("error : %s\n", strerror(result.writeError));
    }
    if (upnp::succeeded(result.reply)) {
        success = true;
        fillPortMapInfoFromXMLString(result.reply, info);
    }
    return info;
}

std::list<UPnPPortMap::PortMapInfo> UPnPPortMap::getPortMappingList() {
    std::list<PortMapInfo> entries;
    for (int index = 0; index < kMaxListedEntries; ++index) {
        bool success = false;
        PortMapInfo entry = getGenericPortMappingEntry(index, success);
        if (!success) {
            break;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string UPnPPortMap::getExternalIPAddress() {
    const std::string request = buildRequest(upnp::kGetExternalIPAddressAction, upnp::getExternalIPAddressFmtStr);
    const Exchange result = exchange(routerIP, routerPort, request, Reading::UntilClosed);
    if (!result.written) {
        tess::logToStdout("error : %s\n", strerror(result.writeError));
    }
    tess::logToStdout("request : %s\n", request.c_str());
    tess::logToStdout("response : %s\n", result.reply.c_str());
    if (!upnp::succeeded(result.reply)) {
        return "";
    }
    return upnp::elementValue(result.reply, "NewExternalIPAddress");
}

void UPnPPortMap::fillPortMapInfoFromXMLString(std::string& text, PortMapInfo& info) {
    info.externalPort = getElementValueByName(text, "NewExternalPort");
    info.localPort = getElementValueByName(text, "NewInternalPort");
    info.localIP = getElementValueByName(text, "NewInternalClient");
    info.protocolName = getElementValueByName(text, "NewProtocol");
    info.description = getElementValueByName(text, "NewPortMappingDescription");
}

std::string UPnPPortMap::getElementValueByName(std::string& text, std::string name) {
    return upnp::elementValue(text, name);
}
