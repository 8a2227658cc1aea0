/*
 * Steers the server link between a registration server and an application server, and holds
 * outgoing frames until the server reached can take them. A timer calls update(), which advances
 * m_eStatus from connect through the key exchange to ready and then hands over the head of
 * m_frameList, one frame a tick. Replies come back through onServerFrameEvent(), which stores
 * keys, addresses and account data and may move the status on. Owed frames wait in m_owedFrames
 * for a sign-in. Relogins have timers and counters of their own for a missing answer, a refusal or
 * an answer naming another server.
 */
#include "app/net/ServerChangeMgr.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/i18n/Texts.h"
#include "app/net/ConnectState.h"
#include "app/net/FrameCommands.h"
#include "app/net/JsonMember.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/NetHooks.h"
#include "app/net/ServerFrame.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/SecretStore.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/Application.h"

#include <algorithm>
#include <iterator>

ServerChangeMgr* ServerChangeMgr::instance = nullptr;

namespace {

// A relogin answered with this code ends the session: the account data is reset and the sign-in
// page opens. Other refusals are tried again.
constexpr int kReloginResetCode = 102;

// Read when getInstance() builds the manager, so setting it afterwards does not give an existing
// manager a timer.
tess::Scheduler* defaultScheduler = nullptr;

// Wall-clock seconds, so the waits in this class are counted in whole seconds.
int64_t now() {
    return tess::Clock::wallNow().seconds;
}

// A setting that was not saved reads as 0, which the callers treat as not set.
int setting(const char* key) {
    return tess::UserDefault::getInstance()->getIntegerForKey(key, 0);
}

using netjson::intOf;

// A missing member, a member of another type and an empty string all give "", so callers cannot
// tell them apart.
std::string textOf(const MYJson::Value& value, const char* name) {
    if (!value.isObject() || !value.isMember(name) || !value[name].isString()) {
        return "";
    }
    return value[name].asString();
}

// Hands back a shared null value for a missing member, so lookups can be chained as in
// memberOf(memberOf(reply, "versionInfo"), "ios"). Otherwise the reference points into the given
// value and lasts no longer than that does.
const MYJson::Value& memberOf(const MYJson::Value& value, const char* name) {
    static const MYJson::Value null;
    return value.isObject() && value.isMember(name) ? value[name] : null;
}

// A port as a reply gives it: the low 16 bits of a whole number.
uint16_t portOf(const MYJson::Value& value, const char* name) {
    const MYJson::Value& port = memberOf(value, name);
    // Going through uint64_t keeps the low bits of a negative number too: -1 gives 65535, and
    // 65537 gives 1.
    if (port.isInt64()) {
        return static_cast<uint16_t>(static_cast<uint64_t>(port.asInt64()) & 0xFFFFu);
    }
    // Reached by numbers too large for a signed 64-bit integer; anything that is not a whole
    // number gives port 0.
    return port.isUInt64() ? static_cast<uint16_t>(port.asUInt64() & 0xFFFFu) : 0;
}

// The saved sign-in token lives in the secret store; an older run may have
// left it in the plain settings.
std::string savedToken() {
    std::string token;
    tess::SecretStore* secrets = tess::SecretStore::getInstance();
    // An empty entry in the store counts as none, so the plain settings are still looked at.
    if (secrets != nullptr && secrets->get("Token", &token) && !token.empty()) {
        return token;
    }
    return tess::UserDefault::getInstance()->getStringForKey("Token", "");
}

} // namespace

// Builds the manager on first use. The destructor clears the pointer, so a call after that builds
// a new one.
ServerChangeMgr* ServerChangeMgr::getInstance() {
    if (instance == nullptr) {
        instance = new ServerChangeMgr(defaultScheduler, LinuxNetMgr::getInstance(),
                                       qel::EventCustonListenerManager::getInstance());
    }
    return instance;
}

void ServerChangeMgr::setDefaultScheduler(tess::Scheduler* scheduler) {
    defaultScheduler = scheduler;
}

// Registers with the timer, the bus and the link, then picks the server to start on. With a saved
// application server it goes there and, if a sign-in was saved as well, queues a relogin;
// otherwise it starts on the registration server. A null scheduler leaves the manager without
// ticks, so queued frames would wait.
ServerChangeMgr::ServerChangeMgr(tess::Scheduler* scheduler, LinuxNetMgr* link,
                                 qel::EventCustonListenerManager* bus)
    : scheduler(scheduler), link(link), bus(bus) {
    TESS_ASSERT(link != nullptr, "ServerChangeMgr needs the server link");
    if (scheduler != nullptr) {
        // The key and this together name the timer; the destructor takes it off with the same
        // pair.
        scheduler->schedule([this](float dt) { update(dt); }, this, kTickInterval, false, kTimerKey);
    }
    if (bus != nullptr) {
        bus->addEventCustonListener(this);
    }
    if (link != nullptr) {
        link->setServerSignOutHandler(scheduler, [this] { changeRegisterServer(); });
        // Relogins the link sent before this point are counted as seen, so watchRelogin() does not
        // start a wait for them.
        m_reloginsSeen = link->reloginsSent();
    }

    const std::string host = tess::UserDefault::getInstance()->getStringForKey("AppserverIp", "");
    const int port = setting("AppserverPort");
    // Port 0 means nothing was saved; port 1 is turned down along with it.
    if (host.empty() || port < 2) {
        changeRegisterServer();
        return;
    }
    setServerEndpoint(host, static_cast<uint16_t>(port & 0xFFFF));
    cleanQueue();
    setChangeStatus(APP_SERVER_CONNECT);
    // The link may have reached the registration server before this moved
    // the endpoint: it must not wait there for its idle time-out.
    reconnectIfElsewhere();

    const int mode = setting("Mode");
    const int userId = setting("UserId");
    const std::string token = savedToken();
    // A relogin needs the mode, the user and the token together. Without one of them the link
    // still goes to the saved server, but nothing is queued to sign in.
    if (mode == 0 || userId == 0 || token.empty()) {
        return;
    }
    MYJson::Value request(MYJson::objectValue);
    const std::string publicKey = QelUtils::UserGetStringForKey("publicKey");
    request["publicKey"] = publicKey;
    request["userId"] = userId;
    request["token"] = token;
    request["mode"] = mode;
    tess::log("publickey:%s", publicKey.c_str());
    // The token is kept as hex text, and its decoded bytes become the account's AES key. That is
    // set before the relogin is queued, so the key is in place by the time an answer can come.
    netlink::account().setAESKey(QelUtils::HexStringtoString(token));
    // This only queues the relogin. It leaves from update() once the application server's key is
    // known, as it is protected with that key.
    sendFrame(FRAME_CMD_USER_RELOGIN, FRAME_CMD_REQ, QelUtils::getFastString(request), kCryptoRSA,
              serverframe::kNoDestination);
}

// Undoes what the constructor registered, since the timer, the bus and the sign-out handler all
// hold this pointer. Frames still waiting are discarded without ending their asks.
ServerChangeMgr::~ServerChangeMgr() {
    if (scheduler != nullptr) {
        scheduler->unschedule(kTimerKey, this);
    }
    if (bus != nullptr) {
        bus->removeEventCustonListener(this);
    }
    if (link != nullptr) {
        link->setServerSignOutHandler(nullptr, nullptr);
        // An empty host and port 0 lift a hold that onReloginRefused() may have left on the link.
        link->holdRelogins("", 0);
    }
    m_frameList.clear();
    m_owedFrames.clear();
    // A manager built directly rather than by getInstance() must leave the shared pointer alone.
    if (instance == this) {
        instance = nullptr;
    }
}

// Stamps a frame with the time its expiry is counted from and with the ask that is being sent at
// this moment. The ask has to be taken here, because the frame may leave many ticks later, when
// the bus is busy with another.
ServerChangeMgr::t_Frame ServerChangeMgr::frameNow(uint8_t cmd, uint8_t type, const std::string& data, int cry,
                                                   uint32_t dst) const {
    t_Frame frame;
    frame.cmd = cmd;
    frame.type = type;
    frame.data = data;
    frame.cry = cry;
    frame.dst = dst;
    frame.time = now();
    frame.ask = bus != nullptr ? bus->getAskBeingSent() : 0;
    return frame;
}

// Puts the frame at the end of the queue; true means it was queued, not that it was sent. Whoever
// waits for it learns the outcome through the ask: askWentOut() when the link takes it,
// endUnanswered() when it is dropped.
bool ServerChangeMgr::sendFrame(uint8_t cmd, uint8_t type, const std::string& data, int cry,
                                uint32_t dst, const std::string& /*unused*/) {
    tess::log("sendFrame[cmd=%d,type=%d]\n", cmd, type);
    m_frameList.push_back(frameNow(cmd, type, data, cry, dst));
    if (m_bProgramEnds) {
        letOutAtTheEnd(); // no tick follows
    }
    return true;
}

// For requests that are pointless later: it refuses them while the link is down or about to drop.
// An accepted one still goes through the queue and waits for the server to be ready.
bool ServerChangeMgr::sendFrameIfLinked(uint8_t cmd, uint8_t type, const std::string& data, int cry,
                                        uint32_t dst) {
    TESS_CHECK(link != nullptr, "ServerChangeMgr has no link", false);
    if (link->CheckIsDisconnect() || link->GetConnectState() != netlink::kConnected) {
        tess::log("sendFrame[cmd=%d,type=%d]: the link is down, not queued", cmd, type);
        return false;
    }
    return sendFrame(cmd, type, data, cry, dst);
}

// Passes the queue by, so neither the status nor the sign-in is checked, nothing is kept for a
// later try, and the result is the link's own.
bool ServerChangeMgr::sendFrameImmediate(uint8_t cmd, uint8_t type, const std::string& data, int cry,
                                         uint32_t dst) {
    TESS_CHECK(link != nullptr, "ServerChangeMgr has no link", false);
    return link->sendFrame(cmd, type, data, cry, dst);
}

// The condition for an owed frame to go: application server ready, link up, not marked for
// dropping, and the sign-in accepted on it. A link marked for dropping may still report itself
// connected, which is why both are asked.
bool ServerChangeMgr::signedInHere() {
    return m_eStatus == APP_SERVER_READY && link != nullptr && !link->CheckIsDisconnect() &&
           link->GetConnectState() == netlink::kConnected && link->getIsLoginSuccess();
}

// For frames that must reach the server under the account that made them, even if that takes a
// reconnect. Dropped means it will not go, Kept means it waits in m_owedFrames, and Sent means it
// was queued on a signed-in link, or written when the program is ending.
netlink::OwedRequest ServerChangeMgr::sendWhenSignedIn(uint8_t cmd, uint8_t type, const std::string& data, int cry,
                                                       uint32_t dst) {
    t_Frame frame = frameNow(cmd, type, data, cry, dst);
    // The flag stays on the frame in either list. It is what lets cleanQueue() and the expiry in
    // update() put the frame back among the owed instead of dropping it.
    frame.owed = true;
    // Remembers whose frame it is, so that a different account signing in later does not send it.
    frame.owedTo = netlink::account().getContactNbr();
    if (frame.owedTo <= 0) {
        // Signed out already: there is no session for it to go to.
        dropOwed(frame, "no account is signed in");
        return netlink::OwedRequest::Dropped;
    }
    if (m_bProgramEnds) {
        // No next sign-in comes: written now, or not at all.
        letOutAtTheEnd(); // what was queued before it goes first
        return writeAtTheEnd(frame) ? netlink::OwedRequest::Sent : netlink::OwedRequest::Dropped;
    }
    if (signedInHere()) {
        tess::log("sendFrame[cmd=%d,type=%d]\n", cmd, type);
        m_frameList.push_back(frame);
        return netlink::OwedRequest::Sent;
    }
    tess::log("ServerChangeMgr: Frame[cmd=%d,type=%d] goes once the link is signed in again", cmd, type);
    m_owedFrames.push_back(frame);
    return netlink::OwedRequest::Kept;
}

// Moves a frame from the queue back to waiting. The caller takes the original out of m_frameList,
// or the frame would go twice.
void ServerChangeMgr::keepOwed(const t_Frame& frame) {
    tess::log("ServerChangeMgr: Frame[cmd=%d,type=%d] is kept; it goes once the link is signed in again", frame.cmd,
              frame.type);
    m_owedFrames.push_back(frame);
}

// Logs the reason and ends the frame's ask as dropped. The frame is not taken out of a list here;
// that is the caller's part.
void ServerChangeMgr::dropOwed(const t_Frame& frame, const char* why) {
    tess::log("ServerChangeMgr: Frame[cmd=%d,type=%d] is not sent: %s", frame.cmd, frame.type, why);
    dropped(frame);
}

// Goes through both lists, because an owed frame may already have been moved to the send queue.
// Frames that are not owed stay where they are.
void ServerChangeMgr::dropAllOwed(const char* why) {
    for (std::list<t_Frame>* frames : {&m_owedFrames, &m_frameList}) {
        for (auto owed = frames->begin(); owed != frames->end();) {
            if (!owed->owed) {
                ++owed;
                continue;
            }
            dropOwed(*owed, why);
            owed = frames->erase(owed);
        }
    }
}

// Drops owed frames whose account is no longer the one signed in, from both lists. With contact
// number 7 on a frame and 0 or 9 signed in now, the frame goes; with 7 again, it stays.
void ServerChangeMgr::dropOwedOfSignedOut() {
    // The store forgets the contact number at a sign-out (the server's
    // sign-in again, code 3, keeps it: the same account signs in).
    const int signedIn = netlink::account().getContactNbr();
    auto signedOut = [signedIn](const t_Frame& frame) { return frame.owed && frame.owedTo != signedIn; };
    for (std::list<t_Frame>* frames : {&m_owedFrames, &m_frameList}) {
        for (auto owed = frames->begin(); owed != frames->end();) {
            if (!signedOut(*owed)) {
                ++owed;
                continue;
            }
            dropOwed(*owed, "the account it was owed to has signed out");
            owed = frames->erase(owed);
        }
    }
}

// Moves the waiting frames to the end of the send queue, in the order they were made, once the
// link is signed in. Until then they stay put.
void ServerChangeMgr::releaseOwed() {
    dropOwedOfSignedOut(); // what is left is the signed-in account's
    if (m_owedFrames.empty() || !signedInHere()) {
        return;
    }
    for (t_Frame& frame : m_owedFrames) {
        tess::log("ServerChangeMgr: Frame[cmd=%d,type=%d] owed since before the sign-in goes now", frame.cmd,
                  frame.type);
        // A fresh time is needed: a frame may have waited longer than kFrameExpiry, and with its
        // old time the next tick would take it out again.
        frame.time = now();
        m_frameList.push_back(std::move(frame));
    }
    m_owedFrames.clear();
}

// The last chance for queued and owed frames, as no tick follows. What the link can take is
// written at once and the rest is dropped, so that no ask is left waiting. A repeated call does
// not switch the link over again.
void ServerChangeMgr::endWithTheProgram() {
    TESS_CHECK(link != nullptr, "ServerChangeMgr has no link", );
    if (!m_bProgramEnds) {
        m_bProgramEnds = true;
        link->writeFramesAtOnce();
    }
    releaseOwed(); // drops what the signed-out owed first
    letOutAtTheEnd();
    for (const t_Frame& frame : m_owedFrames) {
        dropOwed(frame, "the program ends before the link is signed in again");
    }
    m_owedFrames.clear();
}

// The same conditions that update() applies to the head of the queue, put into one test for the
// end of the program. An owed frame needs a signed-in application server, even when the
// registration server is ready.
bool ServerChangeMgr::mayGoNow(const t_Frame& frame) {
    if (frame.owed) {
        return signedInHere();
    }
    if (link->CheckIsDisconnect() || link->GetConnectState() != netlink::kConnected) {
        return false;
    }
    return m_eStatus == REGISTER_SERVER_READY ||
           (m_eStatus == APP_SERVER_READY && (link->getIsLoginSuccess() || !checkNeedLoginFrame(frame.cmd)));
}

// Returns true only if the link took the frame. In the other cases the frame's ask has been ended
// by the time this returns, so the caller has nothing left to clean up.
bool ServerChangeMgr::writeAtTheEnd(const t_Frame& frame) {
    // The link writes it before its send answers (writeFramesAtOnce).
    const bool mayGo = mayGoNow(frame);
    if (mayGo && link->sendFrame(frame.cmd, frame.type, frame.data, frame.cry, frame.dst)) {
        tess::log("ServerChangeMgr: Frame[cmd=%d,type=%d] goes before the program ends", frame.cmd, frame.type);
        if (bus != nullptr) {
            bus->askWentOut(frame.ask);
        }
        return true;
    }
    if (mayGo) {
        // The link was up, but the socket did not take it in the end's time.
        dropOwed(frame, "it was not written before the program ends");
    } else if (frame.owed) {
        dropOwed(frame, "the program ends before the link is signed in again");
    } else {
        tess::log("清空Frame[cmd=%d,type=%d]", frame.cmd, frame.type);
        dropped(frame);
    }
    return false;
}

// Empties the queue in order, trying to write each frame once. A frame the link refuses is dropped
// and does not hold up those behind it, unlike in sendHead().
void ServerChangeMgr::letOutAtTheEnd() {
    std::list<t_Frame> queued;
    // The queue is taken over first, so a frame queued while this loop runs is not added to the
    // list being walked; sendFrame() lets that one out itself.
    queued.swap(m_frameList);
    for (const t_Frame& frame : queued) {
        if (frame.cmd == FRAME_CMD_USER_RELOGIN) {
            // The session ends with the program: it is not signed in again.
            tess::log("清空Frame[cmd=%d,type=%d]", frame.cmd, frame.type);
            dropped(frame);
            continue;
        }
        (void)writeAtTheEnd(frame);
    }
}

// Records a sign-in request that went out without passing through sendHead(), so that
// watchSignIn() can watch over it as well.
void ServerChangeMgr::noteSentOnTheLink(uint8_t cmd, uint8_t type, const std::string& data, int cry,
                                         uint32_t dst) {
    // Only a request protected with a key learned on an earlier connection is at risk of being
    // unreadable to the server. With a key from this connection, silence has another cause and
    // sending again would not help.
    if (!isSignInRequest(cmd) || cry != kCryptoRSA || m_bKeyOfThisConnection) {
        return;
    }
    m_unansweredSignIn = frameNow(cmd, type, data, cry, dst);
    m_tSignInSentAt = m_unansweredSignIn.time;
}

// Empties the queue when the server changes. Owed frames move to m_owedFrames, and the others are
// dropped with their asks ended.
void ServerChangeMgr::cleanQueue() {
    for (const t_Frame& frame : m_frameList) {
        if (frame.owed) {
            keepOwed(frame);
            continue;
        }
        tess::log("清空Frame[cmd=%d,type=%d]", frame.cmd, frame.type);
        dropped(frame);
    }
    m_frameList.clear();
}

// Tells the bus that the ask behind this frame gets no answer, so that whoever made it does not
// wait on.
void ServerChangeMgr::dropped(const t_Frame& frame) {
    if (bus != nullptr) {
        bus->endUnanswered(frame.ask, netlink::Unanswered::Dropped);
    }
}

// A change of status clears the timers that belong to the step just left. Setting the same status
// again keeps them, so a step that repeats its request does not restart its own waits. Code that
// stamps m_tStatusTime must do so after this call.
void ServerChangeMgr::setChangeStatus(Status status) {
    if (status != m_eStatus) {
        m_eStatus = status;
        m_tStatusTime = 0;
        m_waitingLoggedAt = 0;
        m_tKeyWaitSince = 0;
    }
}

// Limits the waiting messages to one per kWaitingLogInterval, since update() would otherwise log
// one each tick. A true answer also records the time, so call it only when about to log.
bool ServerChangeMgr::waitingLogDue() {
    const int64_t current = now();
    if (m_waitingLoggedAt != 0 && current - m_waitingLoggedAt < kWaitingLogInterval) {
        return false;
    }
    m_waitingLoggedAt = current;
    return true;
}

// Goes by where the link really is, not by where it should go. During a switch the two differ
// until the reconnect.
bool ServerChangeMgr::isRegisterServer() {
    TESS_CHECK(link != nullptr, "ServerChangeMgr has no link", false);
    std::string host = link->getCurrentHost();
    unsigned port = link->getCurrentPort();
    if (host.empty()) {
        // No connect attempt yet: the pending connection goes where the
        // endpoint points.
        host = getServerIp();
        port = SERVERPORT;
    }
    return (host == REGISTER_SERVERR_DOMAIN || host == REGISTER_SERVERR_IP) && port == REGISTER_SERVERR_PORT;
}

// Drops a connection that is on another server than the endpoint, so that the next connect uses
// the endpoint. With no connect attempt made yet there is nothing to drop.
void ServerChangeMgr::reconnectIfElsewhere() {
    TESS_CHECK(link != nullptr, "ServerChangeMgr has no link", );
    const std::string endpoint = getServerIp();
    const std::string connected = link->getCurrentHost();
    if (connected.empty() || (connected == endpoint && link->getCurrentPort() == SERVERPORT)) {
        return;
    }
    tess::log("ServerChangeMgr: the link is on %s:%u, not on %s:%u; reconnecting", connected.c_str(),
              link->getCurrentPort(), endpoint.c_str(), static_cast<unsigned>(SERVERPORT));
    link->setIsDisConnect(true);
}

bool ServerChangeMgr::isServerWorking(const std::string& host, uint16_t port) {
    TESS_CHECK(link != nullptr, "ServerChangeMgr has no link", false);
    return link->getCurrentHost() == host && link->getCurrentPort() == port &&
           link->GetConnectState() == netlink::kConnected;
}

// False for the commands that may go before a sign-in is accepted, as they fetch the key, find a
// server or do the signing in. A command not listed here waits at the head of the queue until the
// link is signed in.
bool ServerChangeMgr::checkNeedLoginFrame(uint8_t cmd) {
    switch (cmd) {
    case FRAME_CMD_GET_SERVER_KEY:
    case FRAME_CMD_DISPATCH:
    case FRAME_CMD_REGISTER:
    case FRAME_CMD_SOCIAL_LOGIN:
    case FRAME_CMD_USER_LOGIN:
    case FRAME_CMD_USER_RELOGIN:
    case FRAME_CMD_USER_FORGOT_PASSWORD:
        return false;
    default:
        return true;
    }
}

// Moves to another server. The endpoint is set before the link is told to drop, so that the
// reconnect finds the new address. Frames queued for the old server are discarded, which means
// frames for the new one must be queued after this call.
bool ServerChangeMgr::changeServer(const std::string& host, uint16_t port) {
    if (isServerWorking(host, port)) {
        tess::log("warning 2356: Because the Server is working, the server is not switched.");
        return true;
    }
    setServerEndpoint(host, port);
    cleanQueue();
    tess::log("ServerChangeMgr::changeServer");
    if (link != nullptr) {
        link->setIsDisConnect(true);
    }
    setChangeStatus(APP_SERVER_CONNECT);
    return true;
}

// Goes back to the registration server. Unlike changeServer(), it first sends what is already
// allowed to go, and it makes the version check due again.
bool ServerChangeMgr::changeRegisterServer() {
    // Working means the link is on the registration server and stays there:
    // with the endpoint moved elsewhere (a saved application server at
    // start) a reconnect there is pending, so the switch is made after all.
    const std::string endpoint = getServerIp();
    const bool endpointIsRegistration = (endpoint == REGISTER_SERVERR_DOMAIN || endpoint == REGISTER_SERVERR_IP) &&
                                        SERVERPORT == REGISTER_SERVERR_PORT;
    if (isRegisterServer() && endpointIsRegistration) {
        tess::log("warning 2848: Because the RegisterServer is working, the server is not switched.");
        return true;
    }
    setServerEndpoint(REGISTER_SERVERR_DOMAIN, REGISTER_SERVERR_PORT);
    tess::log("changeRegisterServer to %s", REGISTER_SERVERR_DOMAIN.c_str());
    m_bVersionChecked = false;
    // What the last step queued for this server (a sign-out) goes out
    // before the link leaves it; the drop would discard it.
    const bool linked = link != nullptr && !link->CheckIsDisconnect() &&
                        link->GetConnectState() == netlink::kConnected;
    if (linked && m_eStatus == APP_SERVER_READY) {
        // Stops at the first frame that needs a sign-in the link does not have, because frames are
        // sent in order and not picked out from behind it.
        while (!m_frameList.empty() &&
               (link->getIsLoginSuccess() || !checkNeedLoginFrame(m_frameList.front().cmd))) {
            const size_t before = m_frameList.size();
            sendHead("(App)发送Frame[cmd=%d,type=%d]");
            // A queue of the same length means the link refused the head. Without this check the
            // loop would try the same frame for ever.
            if (m_frameList.size() == before) {
                break;
            }
        }
    }
    cleanQueue();
    tess::log("ServerChangeMgr:changeRegisterServer");
    if (link != nullptr) {
        if (linked) {
            (void)link->SendFrame();
        }
        link->setIsDisConnect(true);
    }
    setChangeStatus(REGISTER_SERVER_CONNECT);
    return true;
}

// An id of 0 means none was given, so an id saved earlier is not overwritten with it.
void ServerChangeMgr::saveSrcAddrId() {
    const uint32_t id = SRCADDRID;
    if (id == 0) {
        return;
    }
    tess::UserDefault::getInstance()->setIntegerForKey("SRC", static_cast<int>(id));
    tess::UserDefault::getInstance()->flush();
}

// Returns JSON as text. reqGetSrcAddrId() puts it into its request as a string member, so it ends
// up as JSON within JSON.
std::string ServerChangeMgr::versionExtra() {
    MYJson::Value extra(MYJson::objectValue);
    extra["deviceName"] = Utils::getDeviceName();
    extra["deviceModel"] = Utils::getDeviceModel();
    extra["deviceSystemName"] = Utils::getDeviceSystemName();
    extra["deviceSystemVersion"] = Utils::getDeviceSystemVersion();
    extra["version_0"] = QelUtils::itoa(setting("version_0"), 0);
    extra["version_1"] = QelUtils::itoa(setting("version_1"), 0);
    extra["version_2"] = QelUtils::itoa(setting("version_2"), 0);
    return QelUtils::getFastString(extra);
}

// Asks the registration server for a source address id. It is sent straight on the link and
// unencrypted, because the reply is what brings the server's public key.
void ServerChangeMgr::reqGetSrcAddrId() {
    if (!isRegisterServer()) {
        tess::log("error 2446\n");
        return;
    }
    setChangeStatus(REGISTER_SERVER_GET_ADDR_ID);
    // Stamped after setChangeStatus(), which zeroes it on a change. Without the stamp update()
    // would ask again on the next tick rather than after kAddrIdRetry.
    m_tStatusTime = now();
    MYJson::Value request(MYJson::objectValue);
    request["publicKey"] = QelUtils::UserGetStringForKey("publicKey");
    request["type"] = PLATFORM_TYPE;
    request["name"] = Utils::getDeviceName();
    request["uuid"] = Utils::getUUID();
    request["extra"] = versionExtra();
    link->sendFrame(FRAME_CMD_GET_ADDR_ID, FRAME_CMD_REQ, QelUtils::getFastString(request), kCryptoNone,
                    serverframe::kNoDestination);
}

// Asks the connected server for its public key, unencrypted since there is no key to use yet. The
// status is set before the checks, so it stands even when the request is not sent and update()
// then tries again.
void ServerChangeMgr::reqGetRsaKey(bool registration) {
    setChangeStatus(registration ? REGISTER_SERVER_GET_RSA_KEY : APP_SERVER_GET_RSA_KEY);
    if (registration && !isRegisterServer()) {
        tess::log("error 2450\n");
        return;
    }
    // The application server's key must not be asked of the registration server. The link is moved
    // on if it is not where the endpoint points, and a later tick asks again.
    if (!registration && isRegisterServer()) {
        if (waitingLogDue()) {
            tess::log("error 2449\n");
        }
        reconnectIfElsewhere();
        return;
    }
    m_tStatusTime = now();
    MYJson::Value request(MYJson::objectValue);
    request["addrId"] = 0;
    request["version_0"] = QelUtils::itoa(setting("version_0"), 0);
    request["version_1"] = QelUtils::itoa(setting("version_1"), 0);
    request["version_2"] = QelUtils::itoa(setting("version_2"), 0);
    link->sendFrame(FRAME_CMD_GET_SERVER_KEY, FRAME_CMD_REQ, QelUtils::getFastString(request), kCryptoNone,
                    serverframe::kNoDestination);
}

// Compares the program's version with the one last reported. If it is older, a box offers the
// upgrade, and m_bVersionChecked stays false until one of its buttons is pressed. While it is
// false, update() does not go to ready on a key it already has.
void ServerChangeMgr::checkVersion() {
    if (static_cast<unsigned>(setting("version_0")) >= netlink::account().getCurIosVersion()) {
        m_bVersionChecked = true;
        return;
    }
    std::string url = netlink::account().getUpgradeUrl() + "?device_type=ios";
    for (const char* key : {"version_0", "version_1", "version_2"}) {
        url += std::string("&") + key + "=" + QelUtils::itoa(setting(key), 0);
    }
    // The box is answered after this function has returned, so the address is captured by copy.
    // Both buttons set the flag, because declining the upgrade must not hold the program back.
    netlink::shell().showOKCancelBox(
        kTextNewVersionUpdateNow,
        [this, url] {
            m_bVersionChecked = true;
            // Only a web address goes to the browser.
            if (tess::Application::isWebAddress(url)) {
                netlink::shell().openURL(url);
            } else {
                tess::log("ServerChangeMgr: the upgrade address is not http or https, not opened");
            }
        },
        [this] { m_bVersionChecked = true; });
}

// Tries to hand the first queued frame to the link; the queue must not be empty. The frame leaves
// the queue when it is sent, or when it is a relogin that must not go now; if the link refuses it,
// it stays. Callers that loop rely on the size to tell the difference.
void ServerChangeMgr::sendHead(const char* logFormat) {
    // A reference into the list, valid until pop_front(), so what is needed from the frame later
    // is copied out before that.
    const t_Frame& head = m_frameList.front();
    if (head.cmd == FRAME_CMD_USER_RELOGIN && m_bHeldUntilTryAgain) {
        // Queued by the attempt that ended (a late answer of its own, say).
        tess::log("ServerChangeMgr: the re-login page waits for Try Again; the relogin is not sent");
        dropped(head);
        m_frameList.pop_front();
        return;
    }
    if (head.cmd == FRAME_CMD_USER_RELOGIN && link->isSignOutOwed()) {
        tess::log("ServerChangeMgr: the server's sign-out is owed; the relogin is not sent, the account signs out");
        dropped(head);
        m_frameList.pop_front();
        // The sign-out is left to the next update(), since this may be running inside
        // changeRegisterServer().
        m_bSignOutDue = true;
        return;
    }
    // A frame the link refuses (dropping, or no key to protect it with)
    // stays at the head until it is accepted or expires.
    if (!link->sendFrame(head.cmd, head.type, head.data, head.cry, head.dst)) {
        return;
    }
    tess::log(logFormat, head.cmd, head.type);
    if (bus != nullptr) {
        bus->askWentOut(head.ask);
    }
    if (head.cmd == FRAME_CMD_USER_RELOGIN) {
        // Kept for followNamedServer(), which has to repeat a relogin made by the re-login page,
        // of which the link itself holds no session.
        m_lastRelogin = head.data;
        m_tReloginSentAt = now();
        m_reloginOwedOn = 0;
        m_reloginResentOn = 0;
        // Only a relogin sent at or after its appointed time uses up the turn. If the retry is due
        // at 100 and one goes out at 95, the retry at 100 still stands.
        if (m_tReloginRetryAt != 0 && m_tReloginRetryAt <= m_tReloginSentAt) {
            m_tReloginRetryAt = 0; // the try of this turn is out
            m_reloginRetryOutOn = link->connectionNumber();
        }
    }
    // A key from an earlier connection may no longer be the server's, so a copy of the request is
    // kept to send again under a new key. With a key from this connection no copy is needed.
    if (isSignInRequest(head.cmd) && !m_bKeyOfThisConnection) {
        m_unansweredSignIn = head;
        m_tSignInSentAt = now();
    }
    m_frameList.pop_front();
}

// Watches for a relogin that gets no answer. After kReloginAnswerWait seconds it asks for the
// server's key again, on the chance that the server could not read the relogin. Silence under a
// key of this connection counts as a refusal as well.
void ServerChangeMgr::watchRelogin(int64_t current, bool connected) {
    const uint64_t sent = link->reloginsSent();
    // The link also sends relogins of its own, which do not pass through sendHead(). A change in
    // its counter is how they are noticed, and the wait starts from this tick.
    if (sent != m_reloginsSeen) {
        m_reloginsSeen = sent;
        m_tReloginSentAt = current;
    }
    if (m_tReloginSentAt == 0) {
        return;
    }
    if (!connected || link->getIsLoginSuccess()) {
        // Lost with the connection (the next connect sends another), or accepted.
        m_tReloginSentAt = 0;
        return;
    }
    if (current - m_tReloginSentAt <= kReloginAnswerWait) {
        return;
    }
    if (m_bHeldUntilTryAgain) {
        m_tReloginSentAt = 0; // its attempt has ended: not sent again
        return;
    }
    if (m_bKeyOfThisConnection) {
        // The server reads this connection (it answered the key on it) and
        // leaves the relogin unanswered: as good as a refusal.
        countUnansweredRelogin();
        m_keyBeforeRelearning.clear();
    } else {
        // Under a key of an earlier connection: whether the server could
        // read it shows when it gives its key again (a replaced server
        // gives a new one).
        m_keyBeforeRelearning = getServerRsaKey();
    }
    // Done in both cases: a fresh key costs one exchange, and the relogin is queued again behind
    // it.
    relearnServerKey();
}

// The count belongs to one server. Two refusals by one host followed by one from another leave the
// count at 1, not 3.
void ServerChangeMgr::countRefusalInARow() {
    if (!endpointRefusedRelogins()) {
        m_reloginRefusals = 0;
        m_reloginRefuserHost = getServerIp();
        m_reloginRefuserPort = SERVERPORT;
    }
    ++m_reloginRefusals;
}

// Silence on the registration server is not counted, as that server does not hold the session.
void ServerChangeMgr::countUnansweredRelogin() {
    if (isRegisterServer()) {
        return;
    }
    countRefusalInARow();
    tess::log("ServerChangeMgr: the relogin got no answer from a server that answers the link; counted as refused "
              "(%d in a row)",
              m_reloginRefusals);
    openReloginPageIfRefusedEnough();
}

void ServerChangeMgr::openReloginPageIfRefusedEnough() {
    // The page opens once the limit is reached, and not a second time until a sign-in clears
    // m_bReloginPageShown. Mode 0 means the program does not show itself as signed in, so there is
    // no need for it.
    if (m_reloginRefusals < kReloginRefusalsForPage || m_bReloginPageShown || netlink::account().getCurMode() == 0) {
        return;
    }
    // Shown as signed in, the program is not: the page says so and
    // offers to try again.
    m_bReloginPageShown = true;
    tess::log("ServerChangeMgr: the relogin was refused %d times in a row; the silent re-login page opens",
              m_reloginRefusals);
    netlink::shell().GotoReloginScene();
}

// Turned on while the re-login page waits for its button, and off when an attempt may run again.
// Holding stops relogins from every source here: the link's own, the queued ones, the owed one and
// the planned retries. Setting the same value twice does nothing.
void ServerChangeMgr::holdReloginsUntilTryAgain(bool hold) {
    if (hold == m_bHeldUntilTryAgain) {
        return;
    }
    m_bHeldUntilTryAgain = hold;
    if (link != nullptr) {
        link->holdReloginsForPage(hold);
    }
    if (!hold) {
        tess::log("ServerChangeMgr: the re-login page's hold on the relogins ends");
        return;
    }
    tess::log("ServerChangeMgr: the re-login page shows Try Again; nothing of its attempt goes until it is pressed");
    // With these cleared, a relogin already on its way is no longer timed, and none is put in its
    // place when a key arrives.
    m_tReloginSentAt = 0;
    m_reloginOwedOn = 0;
    m_reloginResentOn = 0;
    // The rounds' wait has ended with its box: a re-login page opened after
    // this (a notice's sign-in again, a restored window) waits afresh
    // rather than give up at once with a second box for the same end.
    endReloginRounds();
    stopReloginTries();
    dropQueuedRelogins([](const t_Frame& frame) { tess::log("清空Frame[cmd=%d,type=%d]", frame.cmd, frame.type); });
}

// Removes the queued relogins and ends their asks. The caller's function is called first, while
// the frame still exists, to log why.
void ServerChangeMgr::dropQueuedRelogins(const std::function<void(const t_Frame&)>& say) {
    for (auto queued = m_frameList.begin(); queued != m_frameList.end();) {
        if (queued->cmd != FRAME_CMD_USER_RELOGIN) {
            ++queued;
            continue;
        }
        say(*queued);
        dropped(*queued);
        queued = m_frameList.erase(queued);
    }
}

// What is left of the commands allowed before a sign-in, without the key request and the relogin:
// dispatch, register, both kinds of login and the forgotten password. The relogin has its own
// watch in watchRelogin().
bool ServerChangeMgr::isSignInRequest(uint8_t cmd) {
    return !checkNeedLoginFrame(cmd) && cmd != FRAME_CMD_GET_SERVER_KEY && cmd != FRAME_CMD_USER_RELOGIN;
}

// Does for a sign-in request what watchRelogin() does for a relogin. If no answer comes in time,
// the stored key is taken to be out of date, it is fetched anew and the same request is queued
// again.
void ServerChangeMgr::watchSignIn(int64_t current, bool connected) {
    if (m_tSignInSentAt == 0) {
        return;
    }
    if (!connected) {
        // Lost with the connection; the page's own wait decides what follows.
        m_tSignInSentAt = 0;
        return;
    }
    if (current - m_tSignInSentAt <= kReloginAnswerWait) {
        return;
    }
    tess::log("ServerChangeMgr: the request of command %d got no answer in %lld s; the server's key is asked for again",
              m_unansweredSignIn.cmd, static_cast<long long>(kReloginAnswerWait));
    m_tSignInSentAt = 0;
    // The key must be emptied: update() takes a stored key as good and would go to ready without
    // asking the server.
    setServerRsaKey("");
    // Ahead of what waits, and as young as when it was first queued: its
    // ask keeps waiting for it.
    m_frameList.push_front(m_unansweredSignIn);
    // The bus was told earlier that this ask went out; it now has to count it as waiting in the
    // queue again.
    if (bus != nullptr) {
        bus->askWaitsAgain(m_unansweredSignIn.ask);
    }
    // The status goes back to before the key step. On the registration server that passes through
    // the address id, which is skipped when one is already known.
    if (isRegisterServer()) {
        setChangeStatus(REGISTER_SERVER_GET_ADDR_ID);
    } else {
        setChangeStatus(APP_SERVER_GET_RSA_KEY);
    }
}

// Forgets the server's key, goes back to the step that asks for it and queues the relogin again to
// follow. The connection itself is kept.
void ServerChangeMgr::relearnServerKey() {
    tess::log("ServerChangeMgr: the relogin got no answer in %lld s; the server's key is asked for again",
              static_cast<long long>(kReloginAnswerWait));
    m_tReloginSentAt = 0;
    setServerRsaKey("");
    // Cleared with the key, so that a request sent before the new key arrives is treated as being
    // under an unproven key.
    m_bKeyOfThisConnection = false;
    // Owed until one goes under the new key, however long that takes: the
    // one queued here may expire first.
    m_reloginOwedOn = link->connectionNumber();
    const std::string relogin = LinuxNetMgr::reloginPayload();
    if (!relogin.empty()) {
        // Ahead of the frames that wait for the sign-in it resumes.
        sendFrame(FRAME_CMD_USER_RELOGIN, FRAME_CMD_REQ, relogin, kCryptoRSA, serverframe::kNoDestination);
        // The frame just queued is the last one, and splice moves it to the front without copying.
        // Behind a frame that needs a sign-in it would wait for the very sign-in it brings.
        m_frameList.splice(m_frameList.begin(), m_frameList, std::prev(m_frameList.end()));
        // The connection number tells dropResentRelogin() whether a late answer and this second
        // relogin belong to the same connection.
        m_reloginResentOn = link->connectionNumber();
    }
    if (isRegisterServer()) {
        setChangeStatus(REGISTER_SERVER_GET_ADDR_ID);
    } else {
        setChangeStatus(APP_SERVER_GET_RSA_KEY);
    }
}

// Called when an answer to a relogin arrives. If a second one was queued on this connection
// because the first seemed lost, it is taken out again.
void ServerChangeMgr::dropResentRelogin() {
    if (m_reloginResentOn == 0) {
        return;
    }
    const bool sameConnection = m_reloginResentOn == link->connectionNumber();
    m_reloginResentOn = 0;
    if (!sameConnection) {
        return; // the next connection resumes the sign-in itself
    }
    // The relogin taken for unread was read after all: the one queued in
    // its place would be a second sign-in.
    m_reloginOwedOn = 0;
    dropQueuedRelogins([](const t_Frame&) {
        tess::log("ServerChangeMgr: the relogin that went unanswered for %lld s is answered; the one queued again "
                  "is not sent",
                  static_cast<long long>(kReloginAnswerWait));
    });
}

// Runs when the application server is ready, and sends the relogin that was put off until its key
// was known. The debt holds for the connection it was noted on and is cleared here in every case,
// so it is settled once.
void ServerChangeMgr::resumeOwedRelogin() {
    if (m_reloginOwedOn == 0) {
        return;
    }
    if (m_bHeldUntilTryAgain) {
        m_reloginOwedOn = 0; // its attempt has ended
        return;
    }
    if (m_reloginOwedOn != link->connectionNumber() || link->getIsLoginSuccess()) {
        // Left with its connection (the next connect resumes the sign-in
        // itself), or signed in meanwhile.
        m_reloginOwedOn = 0;
        return;
    }
    m_reloginOwedOn = 0;
    const std::string relogin = LinuxNetMgr::reloginPayload();
    // A relogin may already be queued, from relearnServerKey() or by the re-login page. That one
    // is then moved to the front and no second one is made.
    const bool queued = std::any_of(m_frameList.begin(), m_frameList.end(),
                                    [](const t_Frame& frame) { return frame.cmd == FRAME_CMD_USER_RELOGIN; });
    if (!queued && relogin.empty()) {
        // The page that signs in again sends its own.
        tess::log("ServerChangeMgr: the server's key is known again; the link holds no session of its own to "
                  "sign in again");
        return;
    }
    tess::log("ServerChangeMgr: the server's key is known again; the relogin goes now");
    queueReloginFirst(relogin);
}

// Makes sure a relogin is first in the queue, by moving the one already there or by adding one.
// True means a new one was added; an empty payload can only move an existing one.
bool ServerChangeMgr::queueReloginFirst(const std::string& relogin) {
    // Ahead of the frames that wait for the sign-in it resumes.
    for (auto queued = m_frameList.begin(); queued != m_frameList.end(); ++queued) {
        if (queued->cmd == FRAME_CMD_USER_RELOGIN) {
            m_frameList.splice(m_frameList.begin(), m_frameList, queued);
            return false;
        }
    }
    if (relogin.empty()) {
        return false;
    }
    sendFrame(FRAME_CMD_USER_RELOGIN, FRAME_CMD_REQ, relogin, kCryptoRSA, serverframe::kNoDestination);
    m_frameList.splice(m_frameList.begin(), m_frameList, std::prev(m_frameList.end()));
    return true;
}

// The wait doubles with each refusal in a row and stops growing at the limit. One refusal gives
// kReloginRetryFirst, two give twice that, three give four times that, as long as
// kReloginRetryLimit is not passed.
int64_t ServerChangeMgr::reloginRetryWait(int refusals) {
    int64_t wait = kReloginRetryFirst;
    // The loop also ends once the limit is reached, so a long run of refusals cannot overflow the
    // wait.
    for (int doubled = 1; doubled < refusals && wait < kReloginRetryLimit; ++doubled) {
        wait *= 2;
    }
    return std::min(wait, kReloginRetryLimit);
}

// Cancels the planned and the running try and lifts the hold on the link, but keeps the count of
// refusals. A further refusal by the same server therefore goes on with the longer waits.
void ServerChangeMgr::stopReloginTries() {
    m_tReloginRetryAt = 0;
    m_reloginRetryOutOn = 0;
    if (m_bReloginsHeld) {
        m_bReloginsHeld = false;
        link->holdRelogins("", 0);
    }
}

// Also forgets the count and the server, so the next refusal starts again at the shortest wait.
void ServerChangeMgr::endReloginRetries() {
    stopReloginTries();
    m_reloginRefusals = 0;
    m_reloginRefuserHost.clear();
    m_reloginRefuserPort = 0;
}

// False once the endpoint has moved to another host or port, which makes the refusals counted so
// far irrelevant.
bool ServerChangeMgr::endpointRefusedRelogins() const {
    return !m_reloginRefuserHost.empty() && getServerIp() == m_reloginRefuserHost &&
           SERVERPORT == m_reloginRefuserPort;
}

// Plans the next try after a refusal and holds back the link's own relogins to that server until
// then. The log line gives the reason found in the reply, and enough refusals open the re-login
// page.
void ServerChangeMgr::onReloginRefused(const MYJson::Value& reply) {
    if (isRegisterServer()) {
        return; // the session is the application server's to take back
    }
    if (m_bHeldUntilTryAgain) {
        tess::log("ServerChangeMgr: the relogin was refused; the re-login page waits for Try Again, not tried again");
        return;
    }
    countRefusalInARow();
    const int64_t wait = reloginRetryWait(m_reloginRefusals);
    // The retry is a point in time, so it survives a reconnect; retryRefusedRelogin() looks at it
    // on later ticks.
    m_tReloginRetryAt = now() + wait;
    m_reloginRetryOutOn = 0;
    // A server that closes the connection after refusing is not asked
    // again on each new one: the next relogin waits for its turn.
    link->holdRelogins(m_reloginRefuserHost, m_reloginRefuserPort);
    m_bReloginsHeld = true;
    std::string why = "no code";
    if (!reply.isObject()) {
        why = "an answer that is not a JSON object";
    } else if (reply.isMember("server_ip")) {
        // Replies naming a different server are sorted out before this by namesAnotherServer(), so
        // an address found here is the current one.
        why = "it names the server in use";
    } else if (reply.isMember("code")) {
        why = "code " + QelUtils::getFastString(reply["code"]);
        // The JSON writer may end its text with a newline, which would break the log line.
        while (!why.empty() && why.back() == '\n') {
            why.pop_back();
        }
    }
    tess::log("ServerChangeMgr: the relogin was refused (%s, %d in a row); it goes again in %lld s", why.c_str(),
              m_reloginRefusals, static_cast<long long>(wait));
    openReloginPageIfRefusedEnough();
}

// Carries out the tries planned by onReloginRefused(). m_tReloginRetryAt is the time the next one
// is due, and m_reloginRetryOutOn the connection on which one was sent and is not yet answered. An
// accepted sign-in ends everything to do with refusals, rounds and the re-login page.
void ServerChangeMgr::retryRefusedRelogin(int64_t current, bool connected) {
    const bool signedIn = link->getIsLoginSuccess();
    // Acts on the change from signed out to signed in. While the sign-in lasts the rounds are not
    // cleared again on each tick.
    if (signedIn && !m_bSignInSeen) {
        endReloginRounds(); // a sign-in accepted since the last tick
    }
    m_bSignInSeen = signedIn;
    if (signedIn) {
        endReloginRetries();
        m_keyBeforeRelearning.clear();
        holdReloginsUntilTryAgain(false);
        m_bReloginPageShown = false;
        return;
    }
    if (m_tReloginRetryAt == 0 && m_reloginRetryOutOn == 0) {
        return;
    }
    // Only the waits and the hold are dropped, since a refusal by the new server resets the count
    // anyway.
    if (!endpointRefusedRelogins()) {
        // The link goes to another server now (the re-login page, a sign-out).
        stopReloginTries();
        return;
    }
    if (m_reloginRetryOutOn != 0) {
        if (connected && !link->CheckIsDisconnect() && link->connectionNumber() == m_reloginRetryOutOn) {
            return; // it waits for its answer
        }
        // Left unanswered with its connection: it goes on the next one.
        m_reloginRetryOutOn = 0;
        // Due at once: the wait for this try was already served before it was sent.
        m_tReloginRetryAt = current;
    }
    if (current < m_tReloginRetryAt) {
        return;
    }
    const std::string relogin = LinuxNetMgr::reloginPayload();
    if (relogin.empty()) {
        // With no session left to resume, the count is of no use either.
        endReloginRetries(); // signed out meanwhile
        return;
    }
    // Queued until the server is ready on the connection of the moment,
    // whichever that is; queued again should it expire first.
    if (queueReloginFirst(relogin)) {
        tess::log("ServerChangeMgr: the refused relogin goes again");
    }
}

// Saves the server a sign-in was accepted on, so that the next start goes straight there. The
// connection number limits this to one look per connection.
void ServerChangeMgr::keepSignedInServer(bool connected) {
    if (!connected || !link->getIsLoginSuccess() || link->connectionNumber() == m_serverKeptOn) {
        return;
    }
    m_serverKeptOn = link->connectionNumber();
    const std::string host = link->getCurrentHost();
    const uint16_t port = static_cast<uint16_t>(link->getCurrentPort());
    // If the endpoint has been moved during the connection, its old server must not be saved over
    // the new choice.
    if (isRegisterServer() || host != getServerIp() || port != SERVERPORT) {
        return; // leaving it already
    }
    tess::UserDefault* settings = tess::UserDefault::getInstance();
    if (settings->getStringForKey("AppserverIp", "") == host && setting("AppserverPort") == port) {
        return;
    }
    tess::log("ServerChangeMgr: signed in on %s:%u, the application server of the next start", host.c_str(),
              static_cast<unsigned>(port));
    settings->setStringForKey("AppserverIp", host);
    settings->setIntegerForKey("AppserverPort", port);
}

// Limits the whole wait for a key, over all the repeated requests. The first call starts the
// clock; true means the limit has passed and the link was told to reconnect, so the caller must
// not ask for the key on this connection.
bool ServerChangeMgr::keyWaitEnded(int64_t current) {
    if (m_tKeyWaitSince == 0) {
        m_tKeyWaitSince = current;
        return false;
    }
    if (current - m_tKeyWaitSince <= kKeyWaitLimit) {
        return false;
    }
    tess::log("ServerChangeMgr: no answer with the server's key in %lld s; connecting again",
              static_cast<long long>(kKeyWaitLimit));
    m_tKeyWaitSince = 0;
    link->setIsDisConnect(true);
    return true;
}

// One step of the manager. It settles sign-outs and expired frames, then follows a named server
// and watches the relogins and sign-ins, and last moves the status on or sends one frame. The
// order matters: the earlier parts may change the queue, the status or the endpoint that the later
// ones read.
void ServerChangeMgr::update(float /*dt*/) {
    TESS_CHECK(link != nullptr, "ServerChangeMgr has no link", );
    const int64_t current = now();
    // Where a relogin would have gone while the server's sign-out is owed.
    if (link->takeSignOutDue() || m_bSignOutDue) {
        // Both sources are settled by one call, and the flag is cleared first so that a sign-out
        // noted during the call is kept for the next tick.
        m_bSignOutDue = false;
        (void)netlink::shell().signOutIfAsked();
    }
    // Comes before the sending part, so a frame owed to a signed-out account cannot leave on this
    // tick.
    dropOwedOfSignedOut();
    // Only the head is examined, and one frame at most leaves this way per tick. Frames behind it
    // may be past their time and still wait until they come to the front.
    if (!m_frameList.empty() && current - m_frameList.front().time > kFrameExpiry) {
        if (m_frameList.front().owed) {
            keepOwed(m_frameList.front());
        } else {
            tess::log("超时Frame[cmd=%d,type=%d]", m_frameList.front().cmd, m_frameList.front().type);
            dropped(m_frameList.front());
        }
        m_frameList.pop_front();
    }
    // The answer that named the server came in through onServerFrameEvent(); the switch itself is
    // made here, on a tick.
    followNamedServer();
    watchRelogin(current, link->GetConnectState() == netlink::kConnected);
    watchSignIn(current, link->GetConnectState() == netlink::kConnected);
    retryRefusedRelogin(current, link->GetConnectState() == netlink::kConnected);
    keepSignedInServer(link->GetConnectState() == netlink::kConnected);
    // The link puts off a relogin when it has no key for it and reports the connection number.
    // resumeOwedRelogin() settles it once the server is ready.
    if (const uint64_t owed = link->takeReloginOwed(); owed != 0) {
        m_reloginOwedOn = owed;
    }
    if (link->GetConnectState() != netlink::kConnected) {
        // The next connection may lead to a server with another key, so the stored one counts as
        // unproven until a reply confirms it.
        m_bKeyOfThisConnection = false;
        m_tKeyWaitSince = 0;
        if (m_tStatusTime == 0) {
            m_tStatusTime = current;
        }
        // A lost link sends any later step back to the connect step of the server it was on.
        // Before the first connect attempt there is no host, and the status stays as it was set.
        if (m_eStatus != REGISTER_SERVER_CONNECT && m_eStatus != APP_SERVER_CONNECT &&
            !link->getCurrentHost().empty()) {
            if (isRegisterServer()) {
                tess::log("ServerChangeMgr::Status::REGISTER_SERVER_CONNECT...");
                setChangeStatus(REGISTER_SERVER_CONNECT);
            } else {
                tess::log("ServerChangeMgr::Status::APP_SERVER_CONNECT...");
                setChangeStatus(APP_SERVER_CONNECT);
            }
        }
        return;
    }
    // A time of 0 means nothing was asked in this step yet, so the request goes out on its first
    // tick.
    auto recentlyAsked = [&](int64_t limit) { return m_tStatusTime != 0 && current - m_tStatusTime < limit; };
    switch (m_eStatus) {
    case REGISTER_SERVER_CONNECT:
        if (isRegisterServer()) {
            tess::log("已连接注册服务器...");
            setChangeStatus(REGISTER_SERVER_GET_ADDR_ID);
        } else {
            // Connected, but not to the registration server. A time of 0 counts as long past, so
            // the switch is made at once in that case and then repeated after every
            // kRegisterWatchdog seconds.
            if (current - m_tStatusTime > kRegisterWatchdog && getServerIp() == REGISTER_SERVERR_DOMAIN) {
                changeRegisterServer();
                m_tStatusTime = current;
            }
            if (waitingLogDue()) {
                tess::log("等待链接注册服务器(%s)...", getServerIp().c_str());
            }
        }
        break;
    case REGISTER_SERVER_GET_ADDR_ID:
        // An id that is already known needs no new request, and only the key is fetched.
        if (SRCADDRID != 0) {
            setChangeStatus(REGISTER_SERVER_GET_RSA_KEY);
        } else if (recentlyAsked(kAddrIdRetry)) {
            if (waitingLogDue()) {
                tess::log("等待获取原地址...");
            }
        } else {
            reqGetSrcAddrId();
        }
        break;
    case REGISTER_SERVER_GET_RSA_KEY:
    case APP_SERVER_GET_RSA_KEY: {
        const bool registration = m_eStatus == REGISTER_SERVER_GET_RSA_KEY;
        // The key may come from an earlier connection. It is used without asking, which is why
        // watchRelogin() and watchSignIn() look out for requests that stay unanswered.
        if (!getServerRsaKey().empty()) {
            m_tKeyWaitSince = 0;
            if (m_bVersionChecked) {
                tess::log(registration ? "注册服务器已就绪" : "APP服务器已就绪");
                setChangeStatus(registration ? REGISTER_SERVER_READY : APP_SERVER_READY);
            }
        } else if (keyWaitEnded(current)) {
            break;
        } else if (recentlyAsked(kKeyRetry)) {
            if (waitingLogDue()) {
                tess::log(registration ? "等待获取RegisterServer的RSAKey..." : "等待获取AppServer的RSAKey...");
            }
        } else {
            reqGetRsaKey(registration);
        }
        break;
    }
    case REGISTER_SERVER_READY:
        // One frame a tick, in the order they were queued; on this server no sign-in is needed.
        if (!m_frameList.empty()) {
            sendHead("(Reg)发送Frame[cmd=%d,type=%d]");
        }
        break;
    case APP_SERVER_CONNECT:
        if (link->GetConnectState() == netlink::kConnected) {
            tess::log("已连接APP服务器...");
            setChangeStatus(APP_SERVER_GET_RSA_KEY);
        } else if (waitingLogDue()) {
            tess::log("等待链接APP服务器(%s)...", getServerIp().c_str());
        }
        break;
    case APP_SERVER_READY:
        // Before the frames are looked at, so that an owed relogin is at the head when the next
        // lines pick one.
        resumeOwedRelogin();
        releaseOwed();
        // A head that needs a sign-in blocks the whole queue until it is accepted or the frame
        // expires. For this reason relogins are moved to the front.
        if (!m_frameList.empty() &&
            (link->getIsLoginSuccess() || !checkNeedLoginFrame(m_frameList.front().cmd))) {
            sendHead("(App)发送Frame[cmd=%d,type=%d]");
        }
        break;
    }
}

// ---------------------------------------------------------------------------
// Replies

void ServerChangeMgr::applyWebAddress(const MYJson::Value& reply) {
    // A reply without the protocol leaves the known web address as it is.
    if (reply.isObject() && reply.isMember("web_protocol")) {
        WEBSERVERIP = textOf(reply, "web_protocol") + "://" + textOf(reply, "web_domain");
    }
}

// The version and the upgrade address are stored first, because checkVersion() reads them from the
// account.
void ServerChangeMgr::applyVersionInfo(const MYJson::Value& reply) {
    const MYJson::Value& info = memberOf(reply, "versionInfo");
    auto number = [](const MYJson::Value& value, const char* name) {
        return static_cast<unsigned>(intOf(value, name));
    };
    netlink::account().setCurIosVersion(number(memberOf(info, "ios"), "ios_current_version_number"));
    netlink::account().setCurAndroidVersion(number(memberOf(info, "android"), "android_current_version_number"));
    netlink::account().setUpgradeUrl(textOf(info, "app_upgrade_url"));
    checkVersion();
}

// Takes the address id and the public key from one reply, so the status goes straight to ready and
// the separate key request is skipped. A reply without status 1 changes nothing, and update() asks
// again after kAddrIdRetry.
void ServerChangeMgr::onAddrIdReply(const MYJson::Value& reply) {
    if (intOf(reply, "status") != 1) {
        return;
    }
    SRCADDRID = static_cast<uint32_t>(reply.isObject() && reply.isMember("addrId") ? reply["addrId"].asUInt() : 0);
    setServerRsaKey(textOf(reply, "publicKey"));
    // The key came over this very connection, so a request left unanswered under it is not blamed
    // on the key.
    m_bKeyOfThisConnection = true;
    applyWebAddress(reply);
    saveSrcAddrId();
    applyVersionInfo(reply);
    setChangeStatus(REGISTER_SERVER_READY);
}

// Takes a server's public key and the settings that come with it. The key is turned down while the
// manager waits for a connection, but the web address, versions, regions and time-outs are applied
// either way.
void ServerChangeMgr::onServerKeyReply(const MYJson::Value& reply) {
    if (intOf(reply, "status") != 1) {
        return;
    }
    // While the manager waits for a connection (a switch to another server,
    // or the link down) a key reply can only come from the connection left
    // behind: taken, it would stand for the next server's key, and that
    // server could read nothing sent to it under the key.
    if (m_eStatus == REGISTER_SERVER_CONNECT || m_eStatus == APP_SERVER_CONNECT) {
        tess::log("ServerChangeMgr: a server key from the server left behind is not taken");
    } else {
        setServerRsaKey(textOf(memberOf(reply, "info"), "public_key"));
        m_bKeyOfThisConnection = true;
        // The same key as before means the server had been able to read the relogin and chose not
        // to answer it, so that counts as a refusal. A different key means the relogin was
        // unreadable, and nothing is counted.
        if (!m_keyBeforeRelearning.empty() && m_keyBeforeRelearning == getServerRsaKey()) {
            // The same server: the relogin it left unanswered was readable.
            countUnansweredRelogin();
        }
        m_keyBeforeRelearning.clear();
    }
    applyWebAddress(reply);
    applyVersionInfo(reply);
    netlink::account().updateRegionServiceList(memberOf(reply, "regionName"));
    // Divided by 1000 with the fraction cut off: 15000 gives 15, and 999 gives 0. Zero, which a
    // missing member leads to as well, leaves the link's present value alone.
    const int socketTimeout = intOf(reply, "socketTimeout") / 1000;
    const int heartBeatTimeout = intOf(reply, "heartBeatTimeout") / 1000;
    if (socketTimeout > 0) {
        link->setSocketTimeout(socketTimeout);
    }
    if (heartBeatTimeout > 0) {
        link->setHeartBeatTimeout(heartBeatTimeout);
    }
    // Only a manager that was waiting for the key moves to ready. In other states the reply renews
    // the key and nothing more.
    if (m_eStatus == REGISTER_SERVER_GET_RSA_KEY) {
        setChangeStatus(REGISTER_SERVER_READY);
    } else if (m_eStatus == APP_SERVER_GET_RSA_KEY) {
        setChangeStatus(APP_SERVER_READY);
    }
}

bool ServerChangeMgr::namesServerInUse(const MYJson::Value& reply) {
    return textOf(reply, "server_ip") == getServerIp() && portOf(reply, "server_port") == SERVERPORT;
}

bool ServerChangeMgr::namesAnotherServer(const MYJson::Value& reply) {
    // True for a refusal with an address that differs from the endpoint in host or port. An empty
    // address also counts as different, and onReloginNamesServer() then treats it as naming none.
    return reply.isObject() && reply.isMember("server_ip") && intOf(reply, "status") != 1 && !namesServerInUse(reply);
}

// Forgets the rounds and a named server not yet followed, so that the next answer naming one
// begins a new count.
void ServerChangeMgr::endReloginRounds() {
    m_tReloginRoundsSince = 0;
    m_reloginRounds = 0;
    m_namedHost.clear();
    m_namedPort = 0;
}

// Handles a relogin answered with the address of another server. It only notes the server;
// followNamedServer() goes there on the next tick. The rounds share one time limit, so servers
// that keep naming each other cannot send the program to and fro without end.
void ServerChangeMgr::onReloginNamesServer(const MYJson::Value& reply) {
    if (m_bHeldUntilTryAgain) {
        tess::log("ServerChangeMgr: the relogin names a server; the re-login page waits for Try Again, not followed");
        return;
    }
    endReloginRetries();
    const int64_t current = now();
    // The clock starts with the first round and is not restarted by later ones, so the limit
    // covers them all together.
    if (m_tReloginRoundsSince == 0) {
        m_tReloginRoundsSince = current;
        m_reloginRounds = 0;
    }
    ++m_reloginRounds;
    const std::string host = textOf(reply, "server_ip");
    const uint16_t port = portOf(reply, "server_port");
    // Emptied before the checks below, so that leaving early leaves no server to follow.
    m_namedHost.clear();
    if (current - m_tReloginRoundsSince > kReloginRoundsWait) {
        // The re-login page has given up (or is about to): its Try Again
        // starts afresh, not this answer.
        tess::log("ServerChangeMgr: the relogin names %s:%u (round %d), past the re-login page's wait; not followed",
                  host.c_str(), static_cast<unsigned>(port), m_reloginRounds);
        return;
    }
    if (host.empty()) {
        tess::log("ServerChangeMgr: the relogin names no server (round %d); the re-login page's wait goes on",
                  m_reloginRounds);
    } else {
        tess::log("ServerChangeMgr: the relogin names %s:%u (round %d); the relogin goes there", host.c_str(),
                  static_cast<unsigned>(port), m_reloginRounds);
        m_namedHost = host;
        m_namedPort = port;
    }
    if (netlink::account().getCurMode() != 0 && !m_bReloginPageShown) {
        // Shown as signed in, the program is not: the page waits for the
        // named server's sign-in and offers to try again.
        m_bReloginPageShown = true;
        netlink::shell().GotoReloginScene();
    }
}

// Switches to the server noted by onReloginNamesServer() and queues the relogin for it.
void ServerChangeMgr::followNamedServer() {
    if (m_namedHost.empty()) {
        return;
    }
    const std::string host = m_namedHost;
    const uint16_t port = m_namedPort;
    // Cleared before the switch, so one answer is followed once.
    m_namedHost.clear();
    m_namedPort = 0;
    // The signed-in session's relogin, or the one the re-login page sent.
    std::string relogin = LinuxNetMgr::reloginPayload();
    if (relogin.empty()) {
        relogin = m_lastRelogin;
    }
    // Has to come before the relogin is queued, because changeServer() empties the queue.
    changeServer(host, port);
    if (relogin.empty()) {
        tess::log("ServerChangeMgr: no relogin to send to %s:%u", host.c_str(), static_cast<unsigned>(port));
        return;
    }
    // The link's own relogin on the new connection waits for the key
    // there, and then this one goes instead: one relogin a round.
    sendFrame(FRAME_CMD_USER_RELOGIN, FRAME_CMD_REQ, relogin, kCryptoRSA, serverframe::kNoDestination);
}

// Sorts the answer to a signed-in session's relogin into three cases: accepted, signed out by the
// server, or refused for now and tried again. The first two end the retries and the rounds.
void ServerChangeMgr::onReloginResult(const MYJson::Value& reply, const std::string& payload) {
    if (intOf(reply, "status") == 1) {
        endReloginRetries();
        endReloginRounds();
        m_bReloginPageShown = false;
        // Takes the reply as it arrived, not the parsed form.
        netlink::account().saveLoginInfo(payload);
        netlink::shell().UpdateState("Main");
    } else if (intOf(reply, "code") == kReloginResetCode) {
        endReloginRetries();
        endReloginRounds();
        holdReloginsUntilTryAgain(false);
        netlink::account().resetAccountData();
        netlink::shell().GotoLoginScene();
    } else {
        // Any other refusal, or an answer that does not read: signed out
        // behind its home page, the program tries again and then says so.
        onReloginRefused(reply);
    }
}

// Applies a change the server announces on its own to the stored lists and refreshes the page that
// shows them. Both info and type must be present; a type not listed here is ignored.
void ServerChangeMgr::onBroadcast(const MYJson::Value& reply) {
    if (!reply.isObject() || !reply.isMember("info") || !reply.isMember("type")) {
        return;
    }
    const MYJson::Value& info = reply["info"];
    const std::string type = textOf(reply, "type");
    netlink::AccountHooks& account = netlink::account();
    // Also used for hub changes, since the main page and the camera list are refreshed together.
    auto refreshCameras = [&] {
        account.setCameraListChange(true);
        netlink::shell().UpdateState("Main");
    };
    if (type == "camera edit" || type == "camera add") {
        account.updateCameraData(info);
        refreshCameras();
    } else if (type == "camera remove") {
        account.removeCameraData(intOf(info, "id"));
        refreshCameras();
    } else if (type == "schedule edit" || type == "schedule add") {
        account.updateScheduleData(info);
        netlink::shell().UpdateState("SchedulesList");
    } else if (type == "schedule remove") {
        account.removeScheduleData(intOf(info, "id"));
        netlink::shell().UpdateState("SchedulesList");
    } else if (type == "hub edit" || type == "hub add") {
        account.updateHubData(info);
        refreshCameras();
    } else if (type == "hub remove") {
        account.removeHubData(intOf(info, "id"));
        refreshCameras();
    } else if (type == "billing edit") {
        account.updateStorageSpaceData(info);
    } else if (type == "Add E2EE_Plan") {
        account.updateE2EEStorageSpaceData(info);
    }
}

void ServerChangeMgr::onFirmwareVersions(const MYJson::Value& reply) {
    // Accepts a reply whose type is absent or an empty string. The second part of the test is
    // needed because textOf() gives "" for a type that is not a string.
    if (intOf(reply, "status") != 1 || !textOf(reply, "type").empty() ||
        (reply.isMember("type") && !reply["type"].isString())) {
        return;
    }
    MYJson::Value result;
    const MYJson::Value& versions = memberOf(reply, "versions");
    if (versions.isArray()) {
        for (MYJson::ArrayIndex i = 0; i < versions.size(); ++i) {
            // Builds a table from device type to version number. If a type appears twice, the
            // later entry stands.
            result[textOf(versions[i], "type")] = textOf(versions[i], "version_number");
        }
    }
    // Replaces the table as a whole, so types missing from this reply are gone; without a versions
    // array it becomes null.
    Current_Firmware = result;
}

// Entry point for the frames the bus delivers. Relogin answers come first, as they may change the
// account and the server; then the pushes and lists handed on unparsed; last the replies that are
// read here by their fields.
void ServerChangeMgr::onServerFrameEvent(EventCustonServerFrame* frame) {
    TESS_CHECK(frame != nullptr, "onServerFrameEvent needs a frame", );
    const uint8_t cmd = frame->getCmd();
    const bool reply = frame->getType() == FRAME_CMD_RES;
    const std::string payload = frame->getPayload();
    netlink::AccountHooks& account = netlink::account();
    // Handled before the reply test, so a list the server sends unasked is taken as well.
    if (cmd == FRAME_CMD_SCHEDULE_LIST) {
        account.setCameraScheduleData(payload);
        return;
    }
    if (cmd == FRAME_CMD_USER_RELOGIN) {
        if (reply) {
            m_tReloginSentAt = 0; // the server read it, whatever it answered
            m_reloginRetryOutOn = 0;
            // Answered: no longer one the key asked anew could show unanswered.
            m_keyBeforeRelearning.clear();
            dropResentRelogin();
            // The link's own relogin of this connection may be answered
            // before a tick has seen it go: it is not waited for after this.
            m_reloginsSeen = link->reloginsSent();
        }
        const bool signedIn = account.getCurMode() != 0;
        // Only a refusal names a server or carries a code: a large accepted
        // answer is not parsed here unless the session takes it.
        if (signedIn || (reply && (payload.find("server_ip") != std::string::npos ||
                                   payload.find("code") != std::string::npos))) {
            const MYJson::Value answer = QelUtils::getJsonFromWire(payload);
            if (namesAnotherServer(answer)) {
                // Followed from here whatever the mode, so that one place
                // counts the rounds; the re-login page only waits.
                onReloginNamesServer(answer);
                return;
            }
            if (reply && intOf(answer, "status") != 1 && intOf(answer, "code") == kReloginResetCode) {
                // The server has signed the account out, whichever page's
                // relogin it answers (the re-login page keeps the saved
                // sign-in and goes to the sign-in page itself).
                dropAllOwed("the account it was owed to has signed out");
            }
            // When the program is not shown as signed in, the answer belongs to the page that sent
            // the relogin, and it is left alone here.
            if (signedIn) {
                onReloginResult(answer, payload);
                return;
            }
        }
    }
    // Stops the wait in watchSignIn(). The command has to match, so that a reply to a different
    // request does not count as the answer.
    if (reply && isSignInRequest(cmd) && cmd == m_unansweredSignIn.cmd) {
        m_tSignInSentAt = 0; // the server read it, whatever it answered
    }
    if (cmd == FRAME_CMD_PLAN_LIST && reply) {
        account.updatePlanInfo(payload);
        return;
    }
    // Broadcasts are not replies, so they are handled before other frames that are not replies are
    // turned away.
    if (cmd == FRAME_CMD_EVENT_BROADCAST) {
        onBroadcast(QelUtils::getJsonFromWire(payload));
        return;
    }
    if (!reply) {
        return;
    }
    // Lets through only the commands read below, so that the parse is not spent on the rest. A
    // command added to the second switch must be added here too.
    switch (cmd) {
    case FRAME_CMD_GET_ADDR_ID:
    case FRAME_CMD_GET_SERVER_KEY:
    case FRAME_CMD_DISPATCH:
    case FRAME_CMD_CAMERA_LIST:
    case FRAME_CMD_GOOGLE_DRIVE:
    case FRAME_CMD_STORAGE_SPACES:
    case FRAME_CMD_IAM_GET_KEY:
    case FRAME_CMD_FIRMWARE_VERSIONS:
    case FRAME_CMD_E2EE_LIST:
        break;
    default:
        return; // not read here: a large reply (a sign-in's) is not parsed once more
    }
    const MYJson::Value json = QelUtils::getJsonFromWire(payload);
    const bool ok = intOf(json, "status") == 1;
    switch (cmd) {
    case FRAME_CMD_GET_ADDR_ID:
        onAddrIdReply(json);
        break;
    case FRAME_CMD_GET_SERVER_KEY:
        onServerKeyReply(json);
        break;
    case FRAME_CMD_DISPATCH:
        // Only saves the application server for later use; the link is not moved by this reply.
        if (ok && json.isMember("serverInfo")) {
            const MYJson::Value& info = json["serverInfo"];
            tess::UserDefault::getInstance()->setStringForKey("AppserverIp", textOf(info, "server_ip"));
            tess::UserDefault::getInstance()->setIntegerForKey("AppserverPort", intOf(info, "server_port") & 0xFFFF);
        }
        break;
    case FRAME_CMD_CAMERA_LIST:
        // The whole payload is handed on, and status 1 is required so that an error reply does not
        // replace the list.
        if (ok) {
            account.setCameraList(payload);
        }
        break;
    case FRAME_CMD_GOOGLE_DRIVE:
        if (ok) {
            // A field missing from the reply is stored as an empty string, replacing the value
            // held before.
            netlink::storage().setGoogleToken(textOf(json, "accessToken"));
            netlink::storage().setGoogleRefreshToken(textOf(json, "refreshToken"));
            netlink::storage().setCurFolderID(textOf(json, "folderId"));
        }
        break;
    case FRAME_CMD_STORAGE_SPACES:
        if (ok) {
            account.setStorageSpaceData(payload);
        }
        break;
    case FRAME_CMD_IAM_GET_KEY:
        // The storage credentials are replaced as a set, and only on success, so a failed request
        // leaves the earlier set in use.
        if (ok) {
            account.setSecretAccessKey(textOf(json, "SecretAccessKey"));
            account.setAccessKeyId(textOf(json, "AccessKeyId"));
            account.setS3UserName(textOf(json, "UserName"));
            account.setS3Region(textOf(json, "region"));
            account.setS3Bucket(textOf(json, "bucket"));
        }
        break;
    case FRAME_CMD_FIRMWARE_VERSIONS:
        onFirmwareVersions(json);
        break;
    case FRAME_CMD_E2EE_LIST:
        if (ok) {
            account.updateE2EEStorageSpaceList(payload);
        }
        break;
    default:
        break;
    }
}
