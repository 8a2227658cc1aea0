// The fake back end's side of the hub store: the account record the
// sign-in reply carries, the B2 upload address (176) and the S3 keys (177)
// from the account script, each answered with the request's own sequence
// number as the service's servers do. The alarm clips (67) are answered in
// FakeBackend.cpp; every received frame is recorded there.
#include "tests/support/fakeserver/FakeBackend.h"

#include <json/json.h>

#include <sstream>

namespace fakeserver {

bool FakeBackend::loadHubStore(const Json::Value& script, Account& loaded) {
    for (const char* name : {"accountInfo", "b2Upload", "s3Keys"}) {
        if (script.isMember(name) && !script[name].isObject() && !script[name].isNull()) {
            return false;
        }
    }
    loaded.accountInfo = script.get("accountInfo", loaded.accountInfo);
    loaded.b2Upload = script.get("b2Upload", loaded.b2Upload);
    loaded.s3Keys = script.get("s3Keys", loaded.s3Keys);
    return true;
}

void FakeBackend::addAccountInfo(const Account& current, Json::Value& signInAnswer) const {
    if (current.accountInfo.isObject()) {
        // The script's members join what the sign-in already carries.
        for (const std::string& name : current.accountInfo.getMemberNames()) {
            signInAnswer["accountInfo"][name] = current.accountInfo[name];
        }
    }
}

bool FakeBackend::answerHubStore(Connection& connection, const WireFrame& frame, const Account& current) {
    if (frame.type != FRAME_CMD_REQ || frame.dst != kServerAddress ||
        (frame.cmd != FRAME_CMD_B2_UPLOAD_URL && frame.cmd != FRAME_CMD_IAM_GET_KEY)) {
        return false;
    }
    const Json::Value& scripted = frame.cmd == FRAME_CMD_B2_UPLOAD_URL ? current.b2Upload : current.s3Keys;
    Json::Value answer(Json::objectValue);
    answer["status"] = scripted.isObject() ? 1 : 0;
    if (scripted.isObject()) {
        for (const std::string& name : scripted.getMemberNames()) {
            answer[name] = scripted[name];
        }
    }
    const Json::Value request = parseJson(frame.payload);
    if (request.isObject() && request.isMember("cameraId")) {
        answer["cameraId"] = request["cameraId"];
    }
    WireFrame reply;
    reply.crypto = connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone;
    reply.seq = frame.seq; // the client matches the answer by it
    reply.src = 0;
    reply.dst = frame.src;
    reply.cmd = frame.cmd;
    reply.type = FRAME_CMD_RES;
    reply.payload = compactJson(answer);
    if (!losesAnswer(frame.cmd)) {
        sendTo(connection, encode(reply, connection.aesKey));
    }
    return true;
}

std::vector<WireFrame> FakeBackend::receivedOf(uint8_t cmd) const {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<WireFrame> found;
    for (const WireFrame& frame : log) {
        if (frame.cmd == cmd) {
            found.push_back(frame);
        }
    }
    return found;
}

} // namespace fakeserver
