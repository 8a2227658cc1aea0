// The sign-in reply: the account model filled from the server's answer to a
// sign-in, and the follow-up requests the account needs.
#include "app/account/AccountData.h"

#include "app/account/AccountJson.h"
#include "app/account/AccountSecrets.h"
#include "app/account/PanelReport.h"
#include "app/common/Globals.h"
#include "app/common/MD5.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

#include <algorithm>
#include <exception>
#include <list>

using namespace account;

namespace {

AccountRecordingType recordingTypeOf(const std::string& text, AccountRecordingType current) {
    if (text == "s3_remote") {
        return RECORDING_TYPE_S3_REMOTE;
    }
    if (text == "b2") {
        return RECORDING_TYPE_B2;
    }
    if (text == "s3_local") {
        return RECORDING_TYPE_S3_LOCAL;
    }
    return current;
}

strUser_Data_REQ userFromJson(const MYJson::Value& user) {
    strUser_Data_REQ record;
    record.auth_key = json::text(user, "auth_key");
    record.id = json::integer(user, "id");
    record.account_id = json::integer(user, "account_id");
    record.is_activated = json::integer(user, "is_activated");
    record.role = json::text(user, "role");
    record.first_name = json::text(user, "first_name");
    record.last_name = json::text(user, "last_name");
    record.have_password = json::integer(user, "password") != 0;
    record.username = json::text(user, "username");
    record.mobile = json::text(user, "mobile");
    record.phone = json::text(user, "phone");
    record.email = json::text(user, "email");
    record.contact_email = json::text(user, "contact_email");
    record.is_verify = json::integer(user, "is_verify");
    record.date_created = json::text(user, "date_created");
    record.date_updated = json::text(user, "date_updated");
    return record;
}

bool sameCamera(const strTag_Camera_Info& a, const strTag_Camera_Info& b) {
    // The record's text holds every member the server sent.
    return a.id == b.id && a.name == b.name && a.addrId == b.addrId && a.json == b.json;
}

bool sameHub(const strTag_Hub_Info& a, const strTag_Hub_Info& b) {
    return a.id == b.id && a.accountId == b.accountId && a.type == b.type && a.name == b.name &&
           a.parameters == b.parameters && a.addrId == b.addrId && a.isActivated == b.isActivated &&
           a.siren == b.siren;
}

template <typename Record, typename Same>
bool sameRecords(const std::list<Record>& a, const std::list<Record>& b, Same same) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}

} // namespace

std::string AccountData::supportIdentifier(int accountId) {
    const std::string id = QelUtils::itoa(accountId, 0);
    return id + "_" + md5(id + kSupportSalt);
}

void AccountData::saveLoginInfo(const std::string& reply, const std::string& username,
                                const std::string& password) {
    saveUsername(username, password);
    saveLoginInfo(reply);
}

void AccountData::parseAccountInfo(const std::string& reply) {
    const MYJson::Value value = QelUtils::getJsonFromWire(reply);
    if (json::text(value, "status") == "success") {
        (void)json::member(value, "result").isObject();
    }
}

void AccountData::saveLoginInfo(const std::string& reply) {
    // A reply that breaks off is not used at all, not even the part read.
    MYJson::Value root;
    MYJson::Reader reader(MYJson::Features::commentsRefused());
    if (!reader.parse(reply, root, true) || !root.isObject()) {
        return;
    }
    setSocketId(json::text(root, "socketId"));

    tess::UserDefault* settings = tess::UserDefault::getInstance();
    settings->setIntegerForKey("Mode", json::integer(root, "mode"));
    secrets::write("Token", json::text(root, "token"));
    settings->setIntegerForKey("UserId", json::integer(root, "userId"));
    settings->flush();

    FTPSERVERIP = json::text(root, "ftp_server");
    FTPSERVERPORT = json::integer(root, "ftp_port");
    setUserId(json::integer(root, "userId"));
    setContactNbr(json::integer(root, "userId"));

    const MYJson::Value& accountInfo = json::member(root, "accountInfo");
    if (accountInfo.isObject()) {
        setAccountId(json::integer(accountInfo, "id"));
        setAccountName(json::text(accountInfo, "name"));
        setAddress(json::text(accountInfo, "address_line1"));
        setAddress2(json::text(accountInfo, "address_line2"));
        setState(json::text(accountInfo, "state"));
        setCountry(json::text(accountInfo, "country"));
        setZipCode(json::text(accountInfo, "post_code"));
        setCreateDate(json::text(accountInfo, "date_created"));
        setUpdateDate(json::text(accountInfo, "date_updated"));
        setServerKey(QelUtils::HexStringtoString(json::text(accountInfo, "server_key")));
        setFtpPassword(json::text(accountInfo, "ftp_password"));
        setRegionId(json::text(accountInfo, "region"));
        setRecordingType(recordingTypeOf(json::text(accountInfo, "recording_type"), getRecordingType()));
    }

    const MYJson::Value& userInfo = json::member(root, "userInfo");
    if (userInfo.isObject()) {
        setUserAuthKey(json::text(userInfo, "auth_key"));
        strUser_Data_REQ user = userFromJson(userInfo);
        setSessionKey(secrets::read("Token"));
        setUserInfo(user);
    }

    const MYJson::Value& planList = json::member(root, "planList");
    if (planList.isArray()) {
        m_planInfoList.clear();
        for (MYJson::ArrayIndex i = 0; i < planList.size(); ++i) {
            m_planInfoList.push_back(netrecords::planFromJson(planList[i]));
        }
        if (!m_planInfoList.empty()) {
            onPlanCatalogueFilled();
        }
    }

    // The panel's report: its members read as every member of this reply
    // (a boolean as 1 or 0, a text or a null as 0); a report that is no
    // object, or holds a number beyond an int, is dropped as the status push
    // and reply drop it.
    try {
        const MYJson::Value panel = QelUtils::getJsonFromWire(json::text(json::member(root, "panel"), "status"));
        account::PanelReport report;
        if (!account::readPanelReport(panel, &report, account::PanelMembers::AsTheAccountStoreReads)) {
            tess::log("\npanel status parse error!!!!\n");
        } else if (m_securityData) {
            m_securityData->updateSecurityStatus(report.armLevel, report.armStatus);
        }
    } catch (const std::exception&) {
        tess::log("\npanel status parse error!!!!\n");
    }

    const std::string accountId = QelUtils::itoa(getAccountId(), 0);
    ACCOUNT_ID = accountId;

    if (json::has(root, "modeInfo")) {
        const MYJson::Value& modeInfo = root["modeInfo"];
        if (json::member(modeInfo, "cameraInfo").isObject()) {
            setCameraData(QelUtils::getFastString(modeInfo));
        }
        if (json::member(modeInfo, "hubInfo").isObject()) {
            setHubInfo(QelUtils::getFastString(modeInfo));
        }
        // A sign-in brings the lists whole, changed or not: the home page
        // is told of a change (it rebuilds its tiles when next told to
        // refresh), and a relogin that brings the lists it had changes
        // nothing there.
        if (json::has(modeInfo, "cameraList")) {
            const std::list<strTag_Camera_Info> before = getCameraList();
            setCameraList(modeInfo["cameraList"]);
            if (!sameRecords(before, getCameraList(), sameCamera)) {
                setCameraListChange(true);
            }
        }
        if (json::has(modeInfo, "hubList")) {
            const std::list<strTag_Hub_Info> before = getHubList();
            setHubList(modeInfo["hubList"]);
            if (!sameRecords(before, getHubList(), sameHub)) {
                setCameraListChange(true);
            }
        }
    }

    Utils::initSupport(supportIdentifier(getAccountId()));

    if (m_planInfoList.empty()) {
        requestPlanCatalogue();
    }
    sendToServer(FRAME_CMD_SCHEDULE_LIST, "{}");
    sendToServer(FRAME_CMD_FIRMWARE_VERSIONS, "{}");
    const int mode = getCurMode();
    if (mode == 2) {
        sendToServer(FRAME_CMD_STORAGE_SPACES, "{}");
        sendToServer(FRAME_CMD_CAMERA_LIST, "{}");
        MYJson::Value request(MYJson::objectValue);
        request["cameraId"] = MYJson::Value(static_cast<MYJson::UInt>(getCameraInfo().id));
        sendToServer(FRAME_CMD_IAM_GET_KEY, QelUtils::getFastString(request));
    } else if (mode == 1) {
        sendToServer(FRAME_CMD_E2EE_LIST, "{}");
    }
}
