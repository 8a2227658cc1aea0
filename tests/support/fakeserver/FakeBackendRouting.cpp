// The fake back end's address ids and its forwarding of frames by
// destination address id (see FakeBackend.h). Serve thread only.
#include "tests/support/fakeserver/FakeBackend.h"

#include <json/json.h>

namespace fakeserver {

namespace {

bool isStorageFrame(uint8_t cmd) {
    return cmd == FRAME_CMD_PLAYER_CAMERA_CHANNEL || cmd == FRAME_CMD_RECORD_REPLY;
}

// Whether one of the account's device records (cameras, hubs, devices in
// camera mode) carries the address id.
bool isDeviceAddress(const Account& account, uint32_t id) {
    for (const Json::Value* list : {&account.cameras, &account.hubs, &account.mobileCameras}) {
        for (const Json::Value& record : *list) {
            const Json::Value& addr = record["addr_id"];
            if (addr.isIntegral() && addr.asLargestInt() == static_cast<int64_t>(id)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool FakeBackend::addressInUse(const Account& current, uint32_t id) const {
    if (id == 0 || id == kServerAddress || id == current.addressId || isDeviceAddress(current, id)) {
        return true;
    }
    for (const auto& registration : registrations) {
        if (registration.second == id) {
            return true;
        }
    }
    for (const Connection& c : connections) {
        if (c.addressId == id) {
            return true;
        }
    }
    return false;
}

uint32_t FakeBackend::freshAddress(const Account& current) {
    while (addressInUse(current, nextFreshAddress)) {
        ++nextFreshAddress;
    }
    return nextFreshAddress++;
}

uint32_t FakeBackend::registeredAddress(const Account& current, const Json::Value& request) {
    const std::string key = request.isObject() && request["publicKey"].isString() ? request["publicKey"].asString() : "";
    const auto found = registrations.find(key);
    if (found != registrations.end()) {
        return found->second;
    }
    uint32_t id = current.addressId;
    if (!registrations.empty()) { // the account's own id went to the first install
        id = current.addressId + 1;
        while (addressInUse(current, id)) {
            ++id;
        }
    }
    registrations[key] = id;
    return id;
}

void FakeBackend::takeAddress(Connection& connection, const WireFrame& signIn, const Account& current) {
    const uint32_t wanted = signIn.src;
    if (wanted == 0 || wanted == kServerAddress) {
        connection.addressId = freshAddress(current);
        return;
    }
    // The newest sign-in with an id holds it (a client that reconnects
    // before its old connection is seen closed); an older connection that
    // held it is left with an id of its own that nothing addresses.
    connection.addressId = wanted;
    for (Connection& other : connections) {
        if (&other != &connection && other.addressId == wanted) {
            other.addressId = freshAddress(current);
        }
    }
}

bool FakeBackend::route(Connection& from, const WireFrame& frame) {
    if (from.addressId == 0 || frame.dst == 0 || frame.dst == kServerAddress || frame.dst == from.addressId) {
        return false;
    }
    Connection* to = nullptr;
    for (Connection& c : connections) {
        if (c.role == Role::Primary && c.addressId == frame.dst && !c.broken) {
            to = &c;
        }
    }
    if (to == nullptr) {
        if (!isStorageFrame(frame.cmd)) {
            return false; // the scripted device answers
        }
        // Nobody holds the id: a request is answered by the server itself,
        // which ends the requester's fetch; a reply is dropped.
        if (frame.type == FRAME_CMD_REQ) {
            reply(from, frame, from.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, "{\"status\":0}",
                  kServerAddress);
        }
        return true;
    }
    if (frame.type == FRAME_CMD_RES && losesAnswer(frame.cmd)) {
        return true; // a device's answer, lost on its way to the requester
    }
    WireFrame forwarded = frame;
    forwarded.src = from.addressId;
    forwarded.crypto = frame.crypto != kCryptoNone && to->aesKey.size() == 16 ? kCryptoAES : kCryptoNone;
    ++routed; // counted first: a test reads it once the frame has arrived
    sendTo(*to, encode(forwarded, to->aesKey));
    return true;
}

} // namespace fakeserver
