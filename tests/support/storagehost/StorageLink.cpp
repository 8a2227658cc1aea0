/*
 * Signs a program in to a back end on loopback and keeps its link running from the main thread.
 * The constructor points the process-wide singletons at one scheduler and at the loopback address
 * before it makes the link; signIn then sends the dispatch request and waits. The replies come
 * back over the event bus to a single listener, which switches servers, sends the login and raises
 * the flag signIn waits for. They are handled only while pump is called, so a caller must keep
 * pumping after the sign-in as well.
 */
#include "tests/support/storagehost/StorageLink.h"

#include "app/account/AccountArea.h"
#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/NetHooks.h"
#include "app/net/ServerChangeMgr.h"
#include "engine/base/SecretStore.h"
#include "engine/base/UserDefault.h"

#include <chrono>
#include <thread>

namespace tess::test {

namespace {

constexpr uint8_t kDispatch = 5;
constexpr uint8_t kLogin = 17;
constexpr uint8_t kRelogin = 18;
constexpr int kCryptoRsa = 255;

// Takes the sign-in road's replies off the bus as the sign-in page does.
class SignInReplies : public qel::EventCustomDelegate {
public:
    // Carries the sign-in forward one reply at a time. A reply whose status is not 1 changes
    // nothing, so a refused sign-in shows only as signIn running out of time.
    void onServerFrameEvent(EventCustonServerFrame* frame) override {
        if (frame->getType() != 1) {
            return;
        }
        const MYJson::Value reply = QelUtils::getJsonFromString(frame->getPayload());
        if (frame->getCmd() == kDispatch && reply["status"].asInt() == 1 && reply.isMember("serverInfo")) {
            // The mask keeps the low 16 bits, so the port always fits its range: 65537 would
            // become 1.
            ServerChangeMgr::getInstance()->changeServer(reply["serverInfo"]["server_ip"].asString(),
                                                         reply["serverInfo"]["server_port"].asUInt() & 0xFFFF);
            const std::string key = QelUtils::getRandKey(16);
            MYJson::Value login(MYJson::objectValue);
            login["publicKey"] = QelUtils::UserGetStringForKey("publicKey");
            login["email"] = reply["email"].asString();
            login["password"] = reply["password"].asString();
            login["timezone"] = Utils::getTimeZone();
            login["mode"] = mode;
            login["token"] = QelUtils::aToHexString(key);
            // The link gets the same key the login carries in hex, and gets it before the login is
            // sent, so it is in place when the answer arrives.
            netlink::account().setAESKey(key);
            ServerChangeMgr::getInstance()->sendFrame(kLogin, 0, MYJson::FastWriter().write(login), kCryptoRsa,
                                                      0xFFFFFFFF);
        } else if ((frame->getCmd() == kLogin || frame->getCmd() == kRelogin) && reply["status"].asInt() == 1) {
            AccountData::getInstance()->setContactNbr(reply["userId"].asInt()); // for the relogin
            netlink::account().setSessionKey("session");
            netlink::account().setCurMode(reply["mode"].asInt());
            netlink::account().setSocketId(reply["socketId"].asString());
            signedIn = true;
        }
    }
    int mode = 1;
    bool signedIn = false;
};

// One listener for the whole process. It is a static, so it outlives the StorageLink that puts it
// on the bus and takes it off.
SignInReplies& replies() {
    static SignInReplies instance;
    return instance;
}

} // namespace

StorageLink::StorageLink(uint16_t registrationPort, uint32_t address) {
    // All three get the scheduler that pump updates, ahead of the getInstance calls further down.
    qel::EventCustonListenerManager::setDefaultScheduler(&scheduler);
    AccountData::setDefaultScheduler(&scheduler);
    ServerChangeMgr::setDefaultScheduler(&scheduler);
    // Secrets in the settings folder's own file, not the desktop keyring.
    SecretStore::destroyInstance();
    UserDefault::getInstance()->setStringForKey(SecretStore::kBackendSettingKey, SecretStore::kBackendFile);
    account::registerAccountArea();
    // The registration address has to be in place before the link is made at the end of this
    // constructor, as the link connects to it.
    REGISTER_SERVERR_DOMAIN = "127.0.0.1";
    REGISTER_SERVERR_IP = "127.0.0.1";
    REGISTER_SERVERR_PORT = registrationPort;
    SRCADDRID = address;
    // The setting is a signed int, so an address above 2147483647 is stored as a negative number:
    // 4294967294 becomes -2.
    UserDefault::getInstance()->setIntegerForKey("SRC", static_cast<int>(address));
    UserDefault::getInstance()->setStringForKey("AppserverIp", "");
    UserDefault::getInstance()->setIntegerForKey("AppserverPort", 0);
    qel::EventCustonListenerManager::getInstance()->addEventCustonListener(&replies());
    // As the program does: the account store is made on this thread before
    // the link's threads start and reach it through the hooks.
    AccountData::getInstance();
    ServerChangeMgr::getInstance(); // makes the link too, which connects to the registration server
}

StorageLink::~StorageLink() {
    qel::EventCustonListenerManager::getInstance()->removeEventCustonListener(&replies());
    LinuxNetMgr::getInstance()->stopThreads();
}

// The time limit applies to each of the two waits, so with 30 seconds a call can take about 60
// before it returns false.
bool StorageLink::signIn(const std::string& email, const std::string& password, int signInMode, double seconds) {
    replies().mode = signInMode;
    // Cleared on each call, or an earlier sign-in would satisfy the second wait at once.
    replies().signedIn = false;
    ServerChangeMgr* session = ServerChangeMgr::getInstance();
    if (!pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }, seconds)) {
        return false;
    }
    MYJson::Value dispatch(MYJson::objectValue);
    dispatch["publicKey"] = QelUtils::UserGetStringForKey("publicKey");
    dispatch["email"] = email;
    dispatch["password"] = password;
    session->sendFrame(kDispatch, 0, QelUtils::getFastString(dispatch), kCryptoRsa, 0xFFFFFFFF);
    // Both are needed: the listener has seen an accepted login, and the link itself reports the
    // login as done.
    return pumpUntil([&] { return replies().signedIn && LinuxNetMgr::getInstance()->getIsLoginSuccess(); },
                     seconds);
}

void StorageLink::pump(float dt) {
    scheduler.update(dt);
    LinuxNetMgr::getInstance()->Process(dt);
}

bool StorageLink::pumpUntil(const std::function<bool()>& condition, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto last = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        const auto now = std::chrono::steady_clock::now();
        pump(std::chrono::duration<float>(now - last).count()); // the link's timers follow real time
        last = now;
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, for a condition that came true during the final sleep. With a limit of zero
    // or less this is the only check, and nothing is pumped.
    return condition();
}

} // namespace tess::test
