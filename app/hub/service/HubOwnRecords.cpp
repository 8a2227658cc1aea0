#include "app/hub/service/HubOwnRecords.h"

#include "app/account/AccountData.h"
#include "app/cameramode/HubData.h"
#include "app/common/QelUtils.h"

namespace hub {

namespace {

HubData* fullHolder() { return dynamic_cast<HubData*>(AccountData::getInstance()->getHubData()); }

} // namespace

strTag_Hub_Info ownHubRecord() {
    if (HubData* holder = fullHolder()) {
        return holder->getHubInfo2();
    }
    return netrecords::hubFromJson(QelUtils::getJsonFromWire(AccountData::getInstance()->getHubInfo()), false);
}

bool ownHubSirenEnabled() {
    if (HubData* holder = fullHolder()) {
        return holder->getSirenStatus();
    }
    const MYJson::Value parameters = QelUtils::getJsonFromWire(ownHubRecord().parameters);
    return !(parameters.isObject() && parameters.isMember("siren")) || parameters["siren"].asInt() == 1;
}

void applyOwnHubSettings(const std::string& text) {
    if (HubData* holder = fullHolder()) {
        holder->setHubInfo3(text);
    }
}

} // namespace hub
