#include "app/account/CameraEditHeld.h"

#include "app/common/QelUtils.h"

#include <cstdint>

namespace account {

namespace {

constexpr const char* kCameraIdKey = "cameraId";
constexpr const char* kParametersKey = "parameters";


bool parametersHeld(const MYJson::Value& sent, const MYJson::Value& listed) {
    if (!sent.isString()) {
        return true; // nothing of the parameters was sent
    }
    if (!listed.isString()) {
        return false;
    }
    const MYJson::Value sentParameters = QelUtils::getJsonFromWire(sent.asString());
    const MYJson::Value listedParameters = QelUtils::getJsonFromWire(listed.asString());
    if (!sentParameters.isObject() || !listedParameters.isObject()) {
        return sentParameters == listedParameters;
    }
    for (const std::string& key : sentParameters.getMemberNames()) {
        if (!listedParameters.isMember(key) || !QelUtils::sameJsonValue(sentParameters[key], listedParameters[key])) {
            return false;
        }
    }
    return true;
}

// The record bears every field of the edit (its camera id aside).
bool bearsEdit(const MYJson::Value& camera, const MYJson::Value& edit) {
    if (!camera.isObject()) {
        return false;
    }
    for (const std::string& key : edit.getMemberNames()) {
        if (key == kCameraIdKey || !camera.isMember(key)) {
            continue;
        }
        const bool held =
            key == kParametersKey ? parametersHeld(edit[key], camera[key]) : QelUtils::sameJsonValue(edit[key], camera[key]);
        if (!held) {
            return false;
        }
    }
    return parametersHeld(edit[kParametersKey], camera[kParametersKey]);
}

bool sameId(const MYJson::Value& camera, const MYJson::Value& id) {
    return camera.isObject() && camera["id"].isIntegral() && QelUtils::sameJsonValue(id, camera["id"]);
}

} // namespace

bool listHoldsCameraEdit(const MYJson::Value& cameras, const std::string& sentEdit, const MYJson::Value& before) {
    const MYJson::Value edit = QelUtils::getJsonFromWire(sentEdit);
    if (!edit.isObject() || !cameras.isArray()) {
        return false;
    }
    const MYJson::Value& id = edit[kCameraIdKey];
    const bool adds = !id.isIntegral() || id.asUInt64() == 0;
    for (MYJson::ArrayIndex i = 0; i < cameras.size(); ++i) {
        const MYJson::Value& camera = cameras[i];
        if (!adds) {
            if (sameId(camera, id)) {
                return bearsEdit(camera, edit);
            }
            continue;
        }
        if (!camera.isObject() || !camera["id"].isIntegral() || !bearsEdit(camera, edit)) {
            continue;
        }
        bool shownSoBefore = false;
        for (MYJson::ArrayIndex j = 0; before.isArray() && j < before.size(); ++j) {
            shownSoBefore = shownSoBefore || (sameId(before[j], camera["id"]) && bearsEdit(before[j], edit));
        }
        if (!shownSoBefore) {
            return true;
        }
    }
    return false;
}

} // namespace account
