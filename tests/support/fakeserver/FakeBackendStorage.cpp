// The account's cloud storage on the fake back end, as the service keeps
// it: the storage list (131: the account's own spaces, then the spaces of
// its purchase groups), a camera attached to or detached from a space
// (133; a camera holds one space at most, so attaching it releases any
// other), a subscription cancelled (132: the space runs on to its end date,
// "active" 0), a plan paid (134, answered with the script's "payment"
// status; 0 refuses it, and the client turns to the card payment), the
// card payment's client token (128) and its nonce (129), and the devices'
// end-to-end-encrypted storage (179). An accepted purchase (134 or 129)
// adds a space of the plan, free of cameras, for a month, and the store's
// purchase result (142, status 1) follows the reply, so the next 131 shows
// the new space. Every change is logged, one line each.
#include "tests/support/fakeserver/FakeBackend.h"

#include <chrono>
#include <ctime>

namespace fakeserver {

namespace {

constexpr int kBilledDays = 30; // a purchase runs a month
constexpr const char* kClientTokenPrefix = "fake-client-token-";

uint32_t unsignedOf(const Json::Value& request, const char* key) {
    if (!request.isObject()) {
        return 0;
    }
    const Json::Value& value = request[key];
    return value.isUInt() ? value.asUInt() : 0;
}

std::string textOf(const Json::Value& request, const char* key) {
    return request.isObject() && request[key].isString() ? request[key].asString() : std::string();
}

// The day `days` from now, as the storage list writes its dates.
std::string dayFromNow(int days) {
    const std::time_t when =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + std::chrono::hours(24 * days));
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT00:00:00", &parts);
    return text;
}

bool knowsPlan(const Account& account, const std::string& planId) {
    for (const Json::Value& plan : account.plans) {
        if (!planId.empty() && plan.get("plan_id", "").asString() == planId) {
            return true;
        }
    }
    return false;
}

bool holdsCamera(const Account& account, uint32_t cameraId) {
    for (const Json::Value& camera : account.cameras) {
        if (camera.get("id", 0).asUInt() == cameraId) {
            return true;
        }
    }
    return false;
}

// The space of that id among both lists, or null.
Json::Value* findSpace(Account& account, int id) {
    for (Json::Value* list : {&account.storageSpaces, &account.purchaseGroups}) {
        for (Json::Value& space : *list) {
            if (space.get("id", 0).asInt() == id) {
                return &space;
            }
        }
    }
    return nullptr;
}

// A new space of the plan: the next free id, no camera, billed a month.
int addPurchasedSpace(Account& account, const std::string& planId) {
    int id = 1;
    for (const Json::Value* list : {&account.storageSpaces, &account.purchaseGroups}) {
        for (const Json::Value& space : *list) {
            id = std::max(id, space.get("id", 0).asInt() + 1);
        }
    }
    Json::Value space(Json::objectValue);
    space["id"] = id;
    space["account_id"] = account.userId;
    space["camera_id"] = 0;
    space["active"] = 1;
    space["plan"] = planId;
    space["type"] = "General";
    space["billing_started"] = dayFromNow(0);
    space["billing_expired"] = dayFromNow(kBilledDays);
    space["subscription_id"] = "sub-" + std::to_string(id);
    account.storageSpaces.append(space);
    return id;
}

} // namespace

bool FakeBackend::loadStorage(const Json::Value& script, Account& loaded) {
    for (const char* name : {"purchaseGroups", "e2eeSpaces"}) {
        if (script.isMember(name) && !script[name].isArray()) {
            return false;
        }
    }
    if (script.isMember("purchaseGroups")) {
        for (const Json::Value& space : script["purchaseGroups"]) {
            if (!space.isObject() || !space["group_id"].isString() || space["group_id"].asString().empty()) {
                return false; // a purchase group's space names its group
            }
        }
        loaded.purchaseGroups = script["purchaseGroups"];
    }
    loaded.e2eeSpaces = script.get("e2eeSpaces", loaded.e2eeSpaces);
    if (script.isMember("payment") && !script["payment"].isInt()) {
        return false;
    }
    loaded.payment = script.get("payment", loaded.payment).asInt();
    return true;
}

Json::Value FakeBackend::answerStorageRequest(uint8_t cmd, const Json::Value& request, Json::Value* pushed) {
    Json::Value answer(Json::objectValue);
    answer["status"] = 0;
    std::string note;
    {
        std::lock_guard<std::mutex> lock(mutex);
        switch (cmd) {
        case FRAME_CMD_STORAGE_SPACES:
            answer["status"] = 1;
            answer["list"] = account.storageSpaces;
            for (const Json::Value& space : account.purchaseGroups) {
                answer["list"].append(space);
            }
            note = "storage list, " + std::to_string(answer["list"].size()) + " spaces";
            break;
        case FRAME_CMD_STORAGE_BIND: {
            const int billingId = request.isObject() ? request.get("billingId", 0).asInt() : 0;
            const uint32_t cameraId = unsignedOf(request, "cameraId");
            Json::Value* space = findSpace(account, billingId);
            if (space == nullptr) {
                answer["message"] = "No such storage space";
            } else if (cameraId != 0 && !holdsCamera(account, cameraId)) {
                answer["message"] = "No such camera";
            } else {
                for (Json::Value* list : {&account.storageSpaces, &account.purchaseGroups}) {
                    for (Json::Value& other : *list) {
                        if (cameraId != 0 && other.get("camera_id", 0).asUInt() == cameraId) {
                            other["camera_id"] = 0;
                        }
                    }
                }
                (*space)["camera_id"] = cameraId;
                answer["status"] = 1;
            }
            note = "space " + std::to_string(billingId) + " camera " + std::to_string(cameraId);
            break;
        }
        case FRAME_CMD_STORAGE_CANCEL: {
            const std::string subscription = textOf(request, "subscriptionId");
            answer["message"] = "No such subscription";
            for (Json::Value& space : account.storageSpaces) {
                if (!subscription.empty() && space.get("subscription_id", "").asString() == subscription) {
                    space["active"] = 0; // it runs on to its end date
                    answer["status"] = 1;
                    answer.removeMember("message");
                }
            }
            note = "cancelled subscription " + subscription;
            break;
        }
        case FRAME_CMD_PLAN_PAY:
        case FRAME_CMD_PAY_NONCE: {
            const std::string planId = textOf(request, "planId");
            const bool paid = cmd == FRAME_CMD_PLAN_PAY ? account.payment == 1
                                                        : !textOf(request, "payment_method_nonce").empty();
            if (!knowsPlan(account, planId)) {
                answer["message"] = "No such plan";
            } else if (!paid) {
                answer["message"] = "The payment was declined";
            } else {
                answer["status"] = 1;
                note = "space " + std::to_string(addPurchasedSpace(account, planId)) + " bought, ";
                if (pushed != nullptr) {
                    (*pushed)["status"] = 1;
                }
            }
            note += (cmd == FRAME_CMD_PLAN_PAY ? "plan payment " : "card payment ") + planId;
            break;
        }
        case FRAME_CMD_PAY_CLIENT_TOKEN: {
            const std::string planId = textOf(request, "planId");
            if (knowsPlan(account, planId)) {
                answer["status"] = 1;
                answer["client_token"] = kClientTokenPrefix + planId;
            } else {
                answer["message"] = "No such plan";
            }
            note = "client token for " + planId;
            break;
        }
        case FRAME_CMD_E2EE_LIST:
            answer["status"] = 1;
            answer["info"] = account.e2eeSpaces;
            note = "encrypted storage, " + std::to_string(account.e2eeSpaces.size()) + " devices";
            break;
        default:
            return Json::Value();
        }
    }
    logLine("storage: " + note + (answer["status"].asInt() == 1 ? "" : ", refused"));
    return answer;
}

bool FakeBackend::answerStorage(Connection& connection, const WireFrame& frame) {
    if (frame.type != FRAME_CMD_REQ || (frame.dst != kServerAddress && frame.dst != 0)) {
        return false;
    }
    Json::Value pushed;
    const Json::Value answer = answerStorageRequest(frame.cmd, parseJson(frame.payload), &pushed);
    if (answer.isNull()) {
        return false;
    }
    const uint8_t crypto = connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone;
    reply(connection, frame, crypto, compactJson(answer));
    if (!pushed.isNull()) {
        WireFrame result = frame;
        result.cmd = FRAME_CMD_STORE_PURCHASE;
        result.seq = 0;
        reply(connection, result, crypto, compactJson(pushed));
    }
    return true;
}

} // namespace fakeserver
