/*
 * Supplies the default behaviour behind the store's outside interfaces. Link calls go on to
 * netlink, and the make functions ask the registry for a maker at the moment of the call, so a
 * maker has to be registered before the store first requests its record. The plain camera and hub
 * records parse incoming text first and then swap the result in under their own lock.
 */
#include "app/account/AccountLinks.h"

#include "app/common/QelUtils.h"
#include "app/net/NetHooks.h"
#include "app/net/ProcessLink.h"
#include "app/net/Session.h"

namespace account {

namespace {

// What the registered maker gives, or the plain record without one.
template <typename Record, typename Factory>
std::unique_ptr<Record> makeOrPlain(const Factory& factory) {
    // Both an empty factory and one that returns null end in the plain record, so callers may use
    // the result without a null check.
    std::unique_ptr<Record> made = factory ? factory() : nullptr;
    return made ? std::move(made) : std::make_unique<Record>();
}

} // namespace

// ----- The process-wide link ------------------------------------------------

void AccountLink::process(float dt) { netlink::processLink(dt); }

void AccountLink::setP2PType(uint8_t type) {
    // The client may not exist, in which case the role is not kept for later: the call simply does
    // nothing.
    if (netlink::P2PClientLink* client = netlink::p2pClient()) {
        client->setP2PClient(type);
    }
}

void AccountLink::stopP2P() {
    if (netlink::P2PClientLink* client = netlink::p2pClient()) {
        client->stopConnect();
    }
}

AccountLink& defaultLink() {
    // Built on the first call and kept until the program exits, so the reference stays valid for
    // callers that store it.
    static AccountLink link;
    return link;
}

AccountRegistry& registry() {
    static AccountRegistry registered;
    return registered;
}

// ----- Security state -------------------------------------------------------

std::unique_ptr<SecurityDataLink> makeSecurityData() {
    const SecurityDataFactory& factory = registry().securityData;
    return factory ? factory() : nullptr;
}

// ----- Own records ----------------------------------------------------------

bool CameraData::getGoogleDrive() {
    std::lock_guard<std::mutex> lock(mutex);
    return googleDrive;
}

void CameraData::setGoogleDrive(bool flag) {
    std::lock_guard<std::mutex> lock(mutex);
    googleDrive = flag;
}

// Replaces the whole record rather than merging into it; googleDrive is held apart and keeps its
// value.
void CameraData::setCameraInfo(const std::string& text) {
    const MYJson::Value root = QelUtils::getJsonFromWire(text);
    // Built before the lock is taken, so threads copying the record wait only for the move below,
    // not for the parsing.
    strTag_Camera_Info record = netrecords::cameraFromJson(root["cameraInfo"], netrecords::IdRead::Signed);
    std::lock_guard<std::mutex> lock(mutex);
    info = std::move(record);
}

strTag_Camera_Info CameraData::getCameraInfo() {
    std::lock_guard<std::mutex> lock(mutex);
    return info;
}

void HubData::setHubInfo(const std::string& text) {
    const MYJson::Value root = QelUtils::getJsonFromWire(text);
    const MYJson::Value& hub = root["hubInfo"];
    // A missing or non-object "hubInfo" gives empty text, which then replaces whatever was kept
    // before.
    std::string compact = hub.isObject() ? QelUtils::getFastString(hub) : std::string();
    std::lock_guard<std::mutex> lock(mutex);
    hubInfo = std::move(compact);
}

std::string HubData::getHubInfo() {
    std::lock_guard<std::mutex> lock(mutex);
    return hubInfo;
}

std::unique_ptr<CameraData> makeCameraData() { return makeOrPlain<CameraData>(registry().cameraData); }

std::unique_ptr<HubData> makeHubData() { return makeOrPlain<HubData>(registry().hubData); }

// ----- Shell ----------------------------------------------------------------

void openCameraPlayView() {
    // A copy, so the opener may be replaced while it runs.
    const std::function<void()> opener = registry().openCameraPlayView;
    if (opener) {
        opener();
    }
}

} // namespace account
