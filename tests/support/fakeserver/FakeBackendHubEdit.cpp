// A hub's settings (114: {"hubId", "name", "parameters" as JSON text}), as
// the viewer app's edit-hub page sends them:
// - to the server (AES): the account's hub record with that id takes the
//   name and the parameters, and the server answers {"status":1}; a hub the
//   account does not have, or a form without a name or parameters text,
//   gets {"status":0};
// - plain to the address id of one of the account's hubs that no
//   connection holds: the scripted hub does the same and answers from its
//   own address, plain, as a hub-mode computer's service does.
// Each applied change is logged ("hub 601 settings: name ..., parameters
// ..."). A 114 to any other id, or not a request, is left to the rest.
// The hub record request (115: {"hubId"}) to the server, as a hub-mode
// computer's settings page sends it, is answered with {"status":1,"info":
// the account's record of that hub}, or {"status":0} for a hub the account
// does not have.
#include "tests/support/fakeserver/FakeBackend.h"

#include <sstream>

namespace fakeserver {
namespace {

constexpr uint8_t kHubSettings = 114;
constexpr uint8_t kHubRecord = 115;

} // namespace

bool FakeBackend::answerHubSettings(Connection& connection, const WireFrame& frame) {
    const bool toServer = frame.dst == kServerAddress;
    const Json::Value request = parseJson(frame.payload);
    if (frame.cmd == kHubRecord && frame.type == FRAME_CMD_REQ && toServer) {
        Json::Value answer(Json::objectValue);
        answer["status"] = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (const Json::Value& hub : account.hubs) {
                if (request.isObject() && request["hubId"].isIntegral() &&
                    hub.get("id", 0).asInt() == request["hubId"].asInt()) {
                    answer["status"] = 1;
                    answer["info"] = hub;
                }
            }
        }
        reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compactJson(answer));
        return true;
    }
    if (frame.cmd != kHubSettings || frame.type != FRAME_CMD_REQ) {
        return false;
    }
    const bool form = request.isObject() && request["hubId"].isIntegral() && request["name"].isString() &&
                      request["parameters"].isString();
    int status = 0;
    std::string changed;
    {
        std::lock_guard<std::mutex> lock(mutex);
        Json::Value* target = nullptr;
        for (Json::Value& hub : account.hubs) {
            const bool named = toServer ? form && hub.get("id", 0).asInt() == request["hubId"].asInt()
                                        : hub.get("addr_id", 0).asUInt() == frame.dst;
            if (named) {
                target = &hub;
            }
        }
        if (!toServer && target == nullptr) {
            return false; // not a hub of the account: the scripted device's
        }
        if (target != nullptr && form && target->get("id", 0).asInt() == request["hubId"].asInt()) {
            (*target)["name"] = request["name"];
            (*target)["parameters"] = request["parameters"];
            status = 1;
            changed = "hub " + std::to_string(request["hubId"].asInt()) + " settings: name " +
                      request["name"].asString() + ", parameters " + request["parameters"].asString();
        }
    }
    if (!changed.empty()) {
        std::shared_ptr<const std::function<void(const std::string&)>> sink;
        {
            std::lock_guard<std::mutex> lock(mutex);
            sink = logSink;
        }
        if (sink != nullptr && *sink) {
            (*sink)(changed);
        }
    }
    Json::Value answer(Json::objectValue);
    answer["status"] = status;
    if (toServer) {
        reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compactJson(answer));
    } else {
        reply(connection, frame, kCryptoNone, compactJson(answer), frame.dst);
    }
    return true;
}

} // namespace fakeserver
