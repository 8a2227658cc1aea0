// SecurityData: this client's copy of the account's alarm-system state as
// the server reports it, and the one sender of arm and disarm requests.
//
// The account store makes the one instance at start-up (through the maker
// that registerZWaveArea puts into account::registry().securityData) and
// hands it out as AccountData::getSecurityData(). It stays on the
// server-frame bus for the life of the store, but acts on the state's
// frames only while the base scene is on screen (setActive). Each reported
// pair (arm level, arm status) becomes a status name the screens read:
//
//   arm level  arm status  status name
//   any        9           "alarm"
//   1          0           "disarmed"
//   2          0           "armed_stay"
//   3          0           "armed_away"
//   2          1           "exit_delay_stay"
//   3          1           "exit_delay_away"
//   any        2           "entry_delay"
//
// A pair whose status is one of the panel's (0, 1, 2 or 9) is taken
// whatever its level; a pair outside the table keeps the name it had. A
// pair of any other status is logged and ignored. A report is read by
// account::readPanelReport: a missing member reads 0, a real its whole
// part; a report whose level or status is no number (a boolean, a text, a
// null, an array, an object) or a number beyond an int is logged as a
// parse error and dropped.
// An alarm raises the full-screen alarm overlay once
// (shell::registry().showAlarm), or, while no mode is chosen yet, waits in
// the pending-alarm flag for a mode's main screen; a pair of any other of
// the panel's statuses takes it down, (1, 1) and (0, 0) too. Every change
// asks the
// pages "SecurityDisarmedLayer", "SecurityLayer" and "Main" to refresh.
//
// Requests (49 status, 50 disarm, 51 away, 52 stay) go out on the link now
// (the session seam's sendFrame), AES, to the server; the new state comes
// with the server's push (48) or the next status reply, whoever asked for
// it. Nothing waits for the answer, but the security page's own requests
// wait under the busy overlay (a second tap asks nothing) until the answer
// or a report of the arm level they ask for, whichever comes first. An arm
// or disarm answered with a status other than 1 (a wrong PIN) shows the
// answer's "message" ("Error" when it has none), in every mode: the alarm
// overlay disarms in camera and hub mode too, with no base scene shown.
// The PIN of arm and disarm requests is a secret-store value (kPinSecret)
// whose default is "3916"; it is never logged.
//
// What it hears of the bus, by command (each frame read once by the bus):
// the network error (0), the status push (48) and reply (49), whatever
// their type, while active, and the answers to arm and disarm (50 to 52)
// at any time. The tokens are taken by init and end with the state. Its
// views are the pages it asks to refresh; they read the status name.
//
// Main thread only.
#pragma once

#include "app/account/AccountLinks.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/Reply.h"

#include <functional>
#include <string>
#include <vector>

namespace tess {
class Ref;
}

class SecurityData : public account::SecurityDataLink {
public:
    // The secret-store entry of the PIN and its default.
    static constexpr const char* kPinSecret = "SecurityPin";
    static constexpr const char* kDefaultPin = "3916";

    SecurityData() = default;
    ~SecurityData() override;
    SecurityData(const SecurityData&) = delete;
    SecurityData& operator=(const SecurityData&) = delete;

    // Subscribes to its commands on the session's server-frame bus (once);
    // true.
    bool init() override;
    // Starting values again, the pending-alarm flag excepted (sign-out).
    void clearData() override;

    // One frame as the bus would hand it over (a frame of a command it does
    // not hear changes nothing).
    void onServerFrameEvent(EventCustonServerFrame* frame);

    bool getShowWarning() const { return m_showWarning; }
    void setShowWarning(bool show) { m_showWarning = show; }
    bool getActive() const { return m_active; }
    void setActive(bool active) override { m_active = active; }
    bool getIsAlarm() override { return m_isAlarm; }
    void setIsAlarm(bool alarm) override { m_isAlarm = alarm; }

    // The status request (49), only while active.
    void loadStatus() override;
    // The request of a mode name ("disarm" 50, "arm_stay" 52, "arm_away"
    // 51) with that PIN; false when the name is none of them or the link
    // refuses the frame.
    bool sendFrameByMappings(const std::string& mode, const std::string& pin);
    // The same with the PIN of the secret store; a request the link refuses
    // shows "Cannot connect to server" (611). Nothing waits for the answer
    // (the alarm overlay's disarm).
    void sendFrameByMappings(const std::string& mode) override;
    // As sendFrameByMappings, and one that went waits under the busy overlay
    // until the panel has taken it: its answer, or a report of the arm
    // level it asked for (the answer may be lost while the push of the new
    // state comes); 120 s at most, then "Oops! Please Try Again.". The
    // security page's tiles and questions.
    void sendAwaitingAnswer(const std::string& mode);
    // Applies a reported pair (see the table above); a pair of a status the
    // panel does not have is logged and changes nothing.
    void updateSecurityStatus(int armLevel, int armStatus) override;
    std::string getAlermStatus() override { return m_status; }

    // Counts the refresh countdown down while no request is pending and
    // asks for the state when it runs out. Nothing drives it today.
    void update(float dt);
    static bool checkString(const std::string& a, const std::string& b) { return a == b; }

    // Whether the arm status is one of the panel's: 0 steady, 1 exit
    // delay, 2 entry delay, 9 alarm.
    static bool isPanelStatus(int armStatus);
    // The status name of a pair, "" outside the table.
    static std::string statusName(int armLevel, int armStatus);
    // The PIN arm and disarm requests carry (the default while none is
    // stored), and a new one: four decimal digits, anything else refused.
    static std::string defaultPin();
    static bool setDefaultPin(const std::string& pin);
    static bool isPin(const std::string& text);

    int getArmLevel() const { return m_armLevel; }
    int getArmStatus() const { return m_armStatus; }
    bool isRequestPending() const { return m_requestPending; }

protected:
    // UpdateState(partType) of the base scene's panes.
    virtual void refreshPage(const std::string& partType);
    // The message box without a title over the running scene; `closed` runs
    // when it is closed (may be empty).
    virtual void showBox(const std::string& message, const std::function<void(tess::Ref*)>& closed);

private:
    // What it hears and what takes each (see the class comment).
    struct Route;
    static const std::vector<Route>& routes();
    void takeNetError(const netlink::Reply& reply);
    void takeStatusReply(const netlink::Reply& reply);
    void takePush(const netlink::Reply& push);
    // The answer to an arm or disarm request: a refusal shows its message.
    void takeArmReply(const netlink::Reply& reply);
    // The one-argument send; false when nothing went (the 611 box shown for
    // a refusal).
    bool sendWithDefaultPin(const std::string& mode);
    // The arm level a mode name asks for (0 for none).
    static int levelAskedBy(const std::string& mode);
    // No request awaited any more: its busy overlay goes, if still up;
    // `by` (may be null) names what ended it in the log.
    void endWait(const char* by);

    bool m_showWarning = false;
    bool m_active = false;
    bool m_isAlarm = false; // an alarm waiting for a mode's main screen
    std::string m_status;
    bool m_requestPending = false;
    float m_countdown = 0;
    int m_armLevel = -1;
    int m_armStatus = -1;
    // The arm level the awaited request asks for (0: none awaited).
    int m_awaitedLevel = 0;
    netlink::Subscriptions m_subscriptions; // taken by init
};
