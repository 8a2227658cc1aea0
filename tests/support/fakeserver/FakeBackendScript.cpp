// What the fake back end's replies carry when the account script names it:
// the web server's address ("webDomain", sent as https with the
// registration server's address and key replies, as the service's servers
// send it); in the accepted sign-in's reply the FTP server for the
// cameras' alarm uploads ("ftpServer", "ftpPort"); the plan catalogue
// ("plans": "plan_id", "plan_name", "plan_period" ...), the reply to 135.
// Unnamed, they are left out and 135 goes unanswered, as before.
#include "tests/support/fakeserver/FakeBackend.h"

namespace fakeserver {

void loadServiceAddresses(const Json::Value& script, Account& account) {
    account.webDomain = script.get("webDomain", account.webDomain).asString();
    account.ftpServer = script.get("ftpServer", account.ftpServer).asString();
    account.ftpPort = script.get("ftpPort", account.ftpPort).asInt();
    if (script.isMember("plans") && script["plans"].isArray()) {
        account.plans = script["plans"];
    }
}

void addWebAddress(const Account& account, Json::Value& answer) {
    if (!account.webDomain.empty()) {
        answer["web_protocol"] = "https";
        answer["web_domain"] = account.webDomain;
    }
}

void addSignInRecords(const Account& account, Json::Value& answer) {
    if (!account.ftpServer.empty()) {
        answer["ftp_server"] = account.ftpServer;
        answer["ftp_port"] = account.ftpPort;
    }
}

bool answerPlanList(const Account& account, Json::Value& answer) {
    if (account.plans.empty()) {
        return false;
    }
    answer["status"] = 1;
    answer["list"] = account.plans;
    return true;
}

} // namespace fakeserver
