#include "app/zwave/security/SecurityData.h"

#include "app/account/AccountData.h"
#include "app/account/AccountSecrets.h"
#include "app/account/PanelReport.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/i18n/Language.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/NetErrorExit.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"

#include <cctype>

namespace {

// The panel's arm levels and arm statuses.
constexpr int kLevelDisarmed = 1;
constexpr int kLevelStay = 2;
constexpr int kLevelAway = 3;
constexpr int kStatusSteady = 0;
constexpr int kStatusExitDelay = 1;
constexpr int kStatusEntryDelay = 2;
constexpr int kStatusAlarm = 9;
constexpr int kPinLength = 4;
constexpr int kArmWaitSeconds = 120; // the busy overlay of an arm or disarm request
constexpr int kArmWaitTag = 0x5ec0; // that overlay among the scene's busy overlays

// The pages a change refreshes, in this order; no page of this client is
// shown as the first, which is kept for the server's other clients' sake.
constexpr const char* kRefreshedPages[] = {"SecurityDisarmedLayer", "SecurityLayer", "Main"};

void logParseError() { tess::log("\nsecurity_status parse error!!!!\n"); }

} // namespace

// What it hears: a command, of any type or answers only, and what takes it;
// only while active, but for the answers to its own arm and disarm
// requests, which may go out from a mode's alarm overlay with no base scene
// on screen.
struct SecurityData::Route {
    uint8_t cmd;
    bool answersOnly;
    void (SecurityData::*take)(const netlink::Reply&);
    bool alsoInactive = false;
};

SecurityData::~SecurityData() {
    m_subscriptions.clear();
    clearData();
}

bool SecurityData::init() {
    if (m_subscriptions.size() != 0) {
        return true;
    }
    qel::EventCustonListenerManager& bus = netlink::session().bus();
    for (const Route& route : routes()) {
        netlink::ReplyHandler handler = [this, route](const netlink::Reply& reply) {
            if (m_active || route.alsoInactive) {
                (this->*route.take)(reply);
            }
        };
        m_subscriptions.add(route.answersOnly ? bus.subscribe(route.cmd, FRAME_CMD_RES, std::move(handler))
                                              : bus.subscribe(route.cmd, std::move(handler)));
    }
    return true;
}

void SecurityData::clearData() {
    m_active = false;
    m_awaitedLevel = 0;
    m_requestPending = false;
    m_countdown = 0;
    m_status.clear();
    m_showWarning = false;
    m_armLevel = -1;
    m_armStatus = -1;
}

void SecurityData::loadStatus() {
    if (!m_active) {
        return;
    }
    m_requestPending = true;
    (void)netlink::session().sendFrame(FRAME_CMD_SECURITY_GET_STATUS, FRAME_CMD_REQ, "{}", kCryptoAES,
                                       netlink::kServerAddress);
}

bool SecurityData::sendFrameByMappings(const std::string& mode, const std::string& pin) {
    uint8_t cmd = 0;
    if (mode == "disarm") {
        cmd = FRAME_CMD_SECURITY_DISARM;
    } else if (mode == "arm_stay") {
        cmd = FRAME_CMD_SECURITY_STAY;
    } else if (mode == "arm_away") {
        cmd = FRAME_CMD_SECURITY_AWAY;
    } else {
        return false;
    }
    MYJson::Value request(MYJson::objectValue);
    request["pin"] = pin;
    tess::log("SecurityData: asks for %s", mode.c_str());
    return netlink::session().sendFrame(cmd, FRAME_CMD_REQ, QelUtils::getFastString(request), kCryptoAES,
                                        netlink::kServerAddress);
}

void SecurityData::sendFrameByMappings(const std::string& mode) { (void)sendWithDefaultPin(mode); }

void SecurityData::sendAwaitingAnswer(const std::string& mode) {
    // The security page's tiles: until the panel has taken the request the
    // user waits, so a second tap does not ask again.
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    if (!sendWithDefaultPin(mode) || scene == nullptr) {
        return;
    }
    endWait(nullptr); // one wait at a time: the newest request's
    LoadingLayer* wait = ShowLoading(false, true, kArmWaitSeconds);
    if (wait == nullptr) {
        return;
    }
    wait->setTag(kArmWaitTag);
    m_awaitedLevel = levelAskedBy(mode);
}

int SecurityData::levelAskedBy(const std::string& mode) {
    if (mode == "disarm") {
        return kLevelDisarmed;
    }
    if (mode == "arm_stay") {
        return kLevelStay;
    }
    return mode == "arm_away" ? kLevelAway : 0;
}

void SecurityData::endWait(const char* by) {
    m_awaitedLevel = 0;
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return;
    }
    // Its own overlay only, if it is still up: after its time-out another
    // page's may stand there.
    for (tess::Node* child : scene->getChildren()) {
        if (child->getTag() == kArmWaitTag && dynamic_cast<LoadingLayer*>(child) != nullptr) {
            if (by != nullptr) {
                tess::log("SecurityData: the wait ends with %s", by);
            }
            child->removeFromParentAndCleanup(true);
            return;
        }
    }
}

bool SecurityData::sendWithDefaultPin(const std::string& mode) {
    const bool known = mode == "disarm" || mode == "arm_stay" || mode == "arm_away";
    if (!known) {
        return false;
    }
    if (!sendFrameByMappings(mode, defaultPin())) {
        showBox(Language::GetShowStringByKey(kTextCannotConnect), nullptr);
        return false;
    }
    return true;
}

bool SecurityData::isPanelStatus(int armStatus) {
    switch (armStatus) {
    case kStatusSteady:
    case kStatusExitDelay:
    case kStatusEntryDelay:
    case kStatusAlarm:
        return true;
    default:
        return false;
    }
}

void SecurityData::updateSecurityStatus(int armLevel, int armStatus) {
    // A status the panel does not have says nothing of it: taken, it would
    // take a sounding alarm's overlay down. A level is taken as it comes.
    if (!isPanelStatus(armStatus)) {
        tess::log("SecurityData: arm level %d, arm status %d is no state of the panel, ignored", armLevel, armStatus);
        return;
    }
    if (m_awaitedLevel != 0 && armLevel == m_awaitedLevel) {
        // The panel has done what the page asked: the answer, lost or late,
        // could tell no more.
        endWait("the state asked for");
    }
    if (armLevel == m_armLevel && armStatus == m_armStatus) {
        return;
    }
    m_armLevel = armLevel;
    m_armStatus = armStatus;
    m_isAlarm = false;
    AccountData* account = AccountData::getInstance();
    const std::string before = m_status;
    if (armStatus == kStatusAlarm) {
        m_status = "alarm";
        if (account->getCurMode() != 0) {
            if (!account->getIsAlarm()) {
                account->setIsAlarm(true);
                if (const std::function<void()>& show = shell::registry().showAlarm) {
                    show();
                }
            }
        } else {
            m_isAlarm = true;
        }
    } else {
        if (account->getIsAlarm()) {
            account->setIsAlarm(false);
            if (const std::function<void()>& hide = shell::registry().hideAlarm) {
                hide();
            }
        }
        const std::string name = statusName(armLevel, armStatus);
        if (!name.empty()) {
            m_status = name;
        }
    }
    if (m_status != before) {
        tess::log("SecurityData: status %s (arm level %d, arm status %d)", m_status.c_str(), armLevel, armStatus);
    }
    for (const char* page : kRefreshedPages) {
        refreshPage(page);
    }
}

void SecurityData::onServerFrameEvent(EventCustonServerFrame* frame) {
    if (frame == nullptr) {
        return;
    }
    const netlink::Reply reply = netlink::Reply::read(*frame);
    for (const Route& route : routes()) {
        if ((m_active || route.alsoInactive) && route.cmd == reply.cmd && (!route.answersOnly || reply.isAnswer())) {
            (this->*route.take)(reply);
        }
    }
}

const std::vector<SecurityData::Route>& SecurityData::routes() {
    static const std::vector<Route> table = {
        {FRAME_CMD_NET_ERROR, false, &SecurityData::takeNetError},
        {FRAME_CMD_SECURITY_GET_STATUS, false, &SecurityData::takeStatusReply},
        {FRAME_CMD_SECURITY_STATUS_BROADCAST, false, &SecurityData::takePush},
        {FRAME_CMD_SECURITY_DISARM, true, &SecurityData::takeArmReply, true},
        {FRAME_CMD_SECURITY_AWAY, true, &SecurityData::takeArmReply, true},
        {FRAME_CMD_SECURITY_STAY, true, &SecurityData::takeArmReply, true},
    };
    return table;
}

void SecurityData::takeNetError(const netlink::Reply& reply) {
    shell::NetErrorActions actions;
    actions.showBox = [this](const std::string& message, const std::function<void(tess::Ref*)>& closed) {
        showBox(message, closed);
    };
    const MYJson::Value& error = reply.json;
    const int code = error.isObject() && error["code"].isInt() ? error["code"].asInt() : 0;
    shell::actOnNetError("SecurityData", code, actions);
}

void SecurityData::takeStatusReply(const netlink::Reply& answer) {
    // Whatever it says, a status request is no longer pending.
    m_requestPending = false;
    const MYJson::Value& reply = answer.json;
    if (!reply.isObject() || reply["status"].asInt() != 1) {
        return;
    }
    const MYJson::Value& carried = reply["security_status"];
    if (!carried.isNull() && !carried.isString()) {
        logParseError();
        return;
    }
    // A text that does not parse reads as a report without fields: (0, 0).
    account::PanelReport pair;
    if (!account::readPanelReport(QelUtils::getJsonFromWire(carried.asString()), &pair)) {
        logParseError();
        return;
    }
    updateSecurityStatus(pair.armLevel, pair.armStatus);
}

void SecurityData::takeArmReply(const netlink::Reply& reply) {
    if (m_awaitedLevel != 0) {
        endWait("its answer");
    }
    // An accepted request shows itself through the push of the new state; a
    // refused one (a wrong PIN) changes nothing on the panel, so it is told
    // here or the user could not tell it from a slow network.
    if (reply.ok()) {
        return;
    }
    const std::string& message = reply.message;
    tess::log("SecurityData: the panel refused request %d (%s)", reply.cmd, message.c_str());
    showBox(message.empty() ? "Error" : message, nullptr);
}

void SecurityData::takePush(const netlink::Reply& push) {
    m_requestPending = false;
    account::PanelReport pair;
    if (!account::readPanelReport(push.json, &pair)) {
        logParseError();
        return;
    }
    updateSecurityStatus(pair.armLevel, pair.armStatus);
}

void SecurityData::update(float dt) {
    if (m_requestPending) {
        return;
    }
    m_countdown -= dt;
    if (m_countdown <= 0) {
        loadStatus();
    }
}

std::string SecurityData::statusName(int armLevel, int armStatus) {
    if (armStatus == kStatusAlarm) {
        return "alarm";
    }
    if (armStatus == kStatusEntryDelay) {
        return "entry_delay";
    }
    if (armStatus == kStatusSteady) {
        switch (armLevel) {
        case kLevelDisarmed:
            return "disarmed";
        case kLevelStay:
            return "armed_stay";
        case kLevelAway:
            return "armed_away";
        default:
            return "";
        }
    }
    if (armStatus == kStatusExitDelay) {
        switch (armLevel) {
        case kLevelStay:
            return "exit_delay_stay";
        case kLevelAway:
            return "exit_delay_away";
        default:
            return "";
        }
    }
    return "";
}

bool SecurityData::isPin(const std::string& text) {
    if (text.size() != kPinLength) {
        return false;
    }
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return true;
}

std::string SecurityData::defaultPin() {
    const std::string stored = account::secrets::read(kPinSecret);
    return isPin(stored) ? stored : kDefaultPin;
}

bool SecurityData::setDefaultPin(const std::string& pin) {
    if (!isPin(pin)) {
        return false;
    }
    account::secrets::write(kPinSecret, pin);
    tess::log("SecurityData: the security PIN was changed");
    return true;
}

void SecurityData::refreshPage(const std::string& partType) { UpdateState(partType); }

void SecurityData::showBox(const std::string& message, const std::function<void(tess::Ref*)>& closed) {
    showMessageBox(message, "", closed);
}
