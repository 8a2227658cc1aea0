/*
 * Turns server answers and hub pushes into model changes, message boxes and a result for the
 * calling form. The functions keep no state of their own; they work on the shared ZWaveData model
 * and the running scene. followProgress reports a failed node through its return value and leaves
 * the next request to the caller. removePushedDevice edits the model and then hands over to
 * showDeviceRemoved, which can also be called alone when the model has already lost the device.
 */
#include "app/zwave/devices/ZWaveSettingsReplies.h"

#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/zwave/controllers/ZWaveControllerCommands.h"
#include "app/zwave/devices/ZWaveSettingsCommon.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"

#include <string>

namespace zwave::settings {

namespace {

// Gives the ids for the log lines around a removal: devices 4 and 9 become "4 9 ", and an empty
// list gives empty text.
std::string deviceIds(const std::vector<ZWaveData::t_ZWaveDevice>& devices) {
    std::string ids;
    for (const ZWaveData::t_ZWaveDevice& device : devices) {
        ids += std::to_string(device.id) + " ";
    }
    return ids;
}

} // namespace

void applySavedDevice(const MYJson::Value& reply) {
    const uint32_t deviceId = reply["deviceId"].asUInt();
    const std::string name = readText(reply["name"]);
    // The configuration travels as JSON inside a text, so it is read as text first and then
    // parsed.
    const MYJson::Value config = QelUtils::getJsonFromWire(readText(reply["customConfig"]));
    std::vector<uint32_t> models;
    // Without "models" the loop adds nothing, and the device is given an empty list of models.
    for (const MYJson::Value& model : config["models"]) {
        models.push_back(model.asUInt());
    }
    (void)ZWaveData::getInstance()->applyDeviceSettings(deviceId, name, config["icon"].asUInt(), models);
}

bool followProgress(const MYJson::Value& push, const ZWaveData::t_ZWaveDevice& device, bool hideOverlayWhenWorking) {
    bool nodeFailed = false;
    const MYJson::Value& data = push["data"];
    const unsigned command = data["command"].asUInt();
    const int error = data["commandError"].asInt();
    // The key must stay spelled "commandStata", as the push has it. A key that is not there reads
    // as 0, which matches none of the states below.
    const int state = data["commandStata"].asInt();
    if (push["addrId"].asUInt() == device.addrId) {
        if (isControllerCommand(command, ControllerCommand::HasNodeFailed) && error == 0) {
            if (state == kStateStarting) {
                tess::log("Get ready to start.");
            } else if (state == kStateNodeOK) {
                if (hideOverlayWhenWorking) {
                    HideLoading();
                }
                showMessageBox(text(kTextDeviceWorksCannotDelete), "", nullptr);
            } else if (state == kStateNodeFailed) {
                // No box here, as the result speaks for it: state 10 with error 0 returns true,
                // while the same state with any other error returns false.
                nodeFailed = true;
            }
        }
        if (isControllerCommand(command, ControllerCommand::RemoveFailedNode) && error == 0) {
            if (state == kStateStarting) {
                tess::log("Ready to start.\n");
            } else if (state == kStateInProgress) {
                tess::log("Ready to complete.\n");
            } else if (state == kStateCompleted) {
                // Completion is just logged; the box about a removed device comes from
                // showDeviceRemoved.
                tess::log("Delete completed.");
            } else if (state == kStateFailed) {
                showMessageBox(text(kTextDeleteFailedTryAgain), "", nullptr);
            }
        }
    }
    tess::log("command:%d\n", static_cast<int>(command));
    tess::log("commandError:%d\n", error);
    tess::log("commandStata:%d\n", state);
    return nodeFailed;
}

void reportNodeRequest(const netlink::Reply& reply) {
    if (reply.ok()) {
        tess::log("The request is successful!");
    } else {
        showMessageBox(text(kTextCannotConnect), "", nullptr);
    }
}

void removePushedDevice(const MYJson::Value& push) {
    ZWaveData* model = ZWaveData::getInstance();
    // The ids are logged before and after the erase, so the log shows whether the model held the
    // device. The erase result is ignored, and the box appears either way.
    tess::log("remove1:%s\n", deviceIds(model->deviceList()).c_str());
    const uint32_t deviceId = push["deviceId"].asUInt();
    (void)model->eraseFirstDevice(deviceId);
    tess::log("remove2:%s\n", deviceIds(model->deviceList()).c_str());
    // The name is taken from the push because the model's record may be gone by now.
    showDeviceRemoved(readText(push["name"]));
}

void showDeviceRemoved(const std::string& name) {
    const std::string message = text(kTextTheZwaveDevice) + "(" + name + ")" + text(kTextHasBeenDeleted);
    // A pick list of the gone device's form (its icon, say) is left with
    // nothing to set: the box takes its place instead of standing in it.
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    // The list is looked up under the running scene, not under the form, so taking the form away
    // would not remove it.
    if (scene != nullptr && scene->getChildByName(UIEditCellButton::kListName) != nullptr) {
        tess::log("ZWaveSettings: the open pick list goes with the removed device");
        scene->removeChildByName(UIEditCellButton::kListName, true);
    }
    // The close handler captures nothing, so it still works if the form that led here is destroyed
    // before the box is closed.
    showMessageBox(message, "", [](tess::Ref*) { GotoMainView(); });
}

void logValueReport(const MYJson::Value& push) {
    const MYJson::Value& data = push["data"];
    // Writing the values as JSON lets the log take whatever type the hub reports; a text appears
    // with its quotes.
    std::string index = QelUtils::getFastString(data["index"]);
    std::string valueIndex = QelUtils::getFastString(data["valueIndex"]);
    tess::log("param:%s\n", index.c_str());
    tess::log("value:%s\n", valueIndex.c_str());
}

} // namespace zwave::settings
