// The scene editor's Z-Wave operations: the values a device still offers
// to the scene, the value pick list that creates an operation with the
// device's live value, and the operation's row by its descriptor's kind:
// a list of named values (1), a slider between "min" and "max" (2, left
// end = max), or the device's own items (3). Kinds 0 and 4 have no editor
// of their own: their row shows the stored value and the delete image, so
// the operation can at least be seen and removed; so does the row of an
// operation whose model, value or device cannot be had at all (it is saved
// with the scene all the same).
#include "app/common/Globals.h"
#include "app/common/ShownText.h"
#include "app/common/QelUtils.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/zwave/scenes/SceneEditLayout.h"
#include "app/zwave/scenes/SceneScreens.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UIText.h"

namespace {

constexpr float kTitleY = 125;
constexpr float kSliderLabelY = 75;
constexpr float kSliderY = 25;
constexpr int kListRow = 1;
constexpr int kSliderRow = 2;
constexpr int kValueListRow = 3;
constexpr int kHighestKind = 4;

// A string is returned without the quotes that JSON text would put around it. Other values are
// written out as JSON, and the one line end the writer may add is cut off, since it would
// otherwise end up in a row's label: a number 42 written as "42" plus a line end comes back as
// "42".
std::string valueText(const MYJson::Value& value) {
    if (value.isString()) {
        return value.asString();
    }
    std::string text = QelUtils::getFastString(value);
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// The pick list of the texts; the close callback gets the picked row.
void popTexts(const std::vector<std::string>& texts, const std::vector<std::string>& names,
              std::function<void(tess::ui::Widget*)> picked) {
    std::vector<scenes::PickRow> rows;
    for (size_t i = 0; i < texts.size(); ++i) {
        // The tag is the position in texts, so a callback can index the data it captured. A
        // missing name falls back to the text: texts "Off" and "On" with no names give the rows
        // ("Off", "Off", 0) and ("On", "On", 1).
        rows.push_back({texts[i], i < names.size() ? names[i] : texts[i], static_cast<int>(i)});
    }
    scenes::openPickList(scenes::kScenePickList, rows, picked);
}

} // namespace

std::vector<ZWaveData::t_ZWaveSceneConfig> SceneEditLayout::getZWaveDeviceSceneConfig(unsigned int deviceId) const {
    return scenes::freeValues(*ZWaveData::getInstance(), deviceId, m_operations);
}

bool SceneEditLayout::isExsitZWaveConfig(unsigned int deviceId, ZWaveData::t_ZWaveSceneConfig config) const {
    return scenes::usesValue(m_operations, deviceId, config);
}

// A stored value that matches no entry is logged and answered with 0, so the caller can use the
// result as an index. This affects only what the row shows: the operation keeps its stored value
// until the user picks another.
int SceneEditLayout::getVlaueIndexinList(int valueType, MYJson::Value stored, MYJson::Value valueList) const {
    const int index = scenes::valueIndexInList(valueType, stored, valueList);
    if (index < 0) {
        tess::log("error 3982: ValueType error \n");
        return 0;
    }
    return index;
}

void SceneEditLayout::popZwaveScene(unsigned int deviceId) {
    const std::vector<ZWaveData::t_ZWaveSceneConfig> free = getZWaveDeviceSceneConfig(deviceId);
    std::vector<std::string> names;
    for (const ZWaveData::t_ZWaveSceneConfig& config : free) {
        names.push_back(config.valueName);
    }
    m_pickDevices = {{deviceId, std::nullopt}};
    // The callback keeps its own copy of the free values, because the row's tag is a position in
    // exactly this list. Computing the list again at the time of the pick could shift the
    // positions if operations had been added or removed meanwhile.
    popTexts(names, {}, [this, free, deviceId](tess::ui::Widget* row) {
        const size_t at = static_cast<size_t>(row->getTag());
        if (at >= free.size()) {
            return;
        }
        const ZWaveData::t_ZWaveSceneConfig& config = free[at];
        // The new operation starts from the value the device has now, not the one it had when the
        // list opened. With no such value nothing is added, as there would be nothing to store.
        const MYJson::Value live = ZWaveData::getValue(deviceId, config.instance, config.classId, config.index);
        if (live.isNull()) {
            tess::log("error 2938 : modleId error\n");
            return;
        }
        m_operations.push_back(scenes::zwaveOperation(deviceId, config, live));
        tess::log("SceneEditLayout: device %u value %s added", deviceId, config.valueName.c_str());
        loadLayout();
    });
}

void SceneEditLayout::addItemZWave(unsigned int index, t_SceneOperation operation) {
    const MYJson::Value& data = operation.data;
    // Data that is not an object gives 0 for each key. Model id 0 and device id 0 are both refused
    // below, so such an operation ends in a plain row.
    const auto read = [&data](const char* key) { return data.isObject() ? data[key].asUInt() : 0u; };
    const uint32_t deviceId = read("deviceId");
    const uint8_t instance = static_cast<uint8_t>(read("instance"));
    const uint8_t classId = static_cast<uint8_t>(read("classId"));
    const uint8_t valueIndex = static_cast<uint8_t>(read("index"));
    const uint32_t modelId = read("modelId");
    const ZWaveData* model = ZWaveData::getInstance();
    // An operation whose records cannot be had is still saved with the
    // scene, so it is drawn all the same: under its device's name (the last
    // one seen), with its stored value and the way to delete it.
    const ZWaveData::t_ZWaveSceneConfig* config = nullptr;
    // Captures config by reference, so the row gains the value's name as soon as a match has been
    // found: a failure on the model leaves the name empty, a later one shows it. The device's name
    // is used only if the returned record really has the asked id. Setting m_partialRows marks
    // that at least one row was drawn without its full records.
    const auto plainRow = [&](const char* failed) {
        tess::log("error 2938 : %s error\n", failed);
        const ZWaveData::t_ZWaveDevice device = m_seen.device(*model, deviceId);
        plainOperationRow(index, device.id == deviceId && deviceId != 0 ? device.name : m_seen.heading(deviceId),
                          config != nullptr ? config->valueName : "", data["value"]);
        m_partialRows = true;
    };
    // Held by value for the whole method because config will point into its sceneConfigs. The
    // lookup reports a miss through the record's id and not through a null, hence the comparison
    // with the id that was asked for.
    const ZWaveData::t_ZWaveModel record = m_seen.modelRecord(*model, modelId);
    if (record.id != modelId || modelId == 0) {
        plainRow("modelId");
        return;
    }
    for (const ZWaveData::t_ZWaveSceneConfig& candidate : record.sceneConfigs) {
        if (candidate.instance == instance && candidate.classId == classId && candidate.index == valueIndex) {
            config = &candidate; // the last match wins
        }
    }
    if (config == nullptr) {
        plainRow("config");
        return;
    }
    const ZWaveData::t_ZWaveDevice device = m_seen.device(*model, deviceId);
    if (device.id != deviceId || deviceId == 0) {
        plainRow("deviceId");
        return;
    }
    // Must come before the node is read: it establishes that the device has this value, so the
    // chain of keys below leads to a real entry.
    if (ZWaveData::getValue(device.parameters, instance, classId, valueIndex).isNull()) {
        plainRow("classId");
        return;
    }
    tess::log("parameters==> ## %s ##\n", QelUtils::getFastString(device.parameters).c_str());
    // The keys are decimal strings, not numbers: instance 1, class 37, index 0 is found under
    // "classes", "1", "37", "0".
    const MYJson::Value& node =
        device.parameters["classes"][std::to_string(instance)][std::to_string(classId)][std::to_string(valueIndex)];
    // The model and the device must agree on the type, because the editors below choose and store
    // values according to the model's valueType.
    if (node["type"].asInt() != static_cast<int>(config->valueType)) {
        plainRow("valueType");
        return;
    }
    // A config without a scene object counts as kind 0 and so gets the plain row from the default
    // branch. Unlike the failures above, that branch leaves m_partialRows alone, since here all
    // the records were found.
    const int kind = config->scene.isObject() ? config->scene["generateValueType"].asInt() : 0;
    if (kind < 0 || kind > kHighestKind) {
        plainRow("GenerateValueType");
        return;
    }
    switch (kind) {
    case kListRow:
        addItemZWaveList(index, operation, device, *config);
        return;
    case kSliderRow:
        addItemZWaveSlider(index, operation, device, *config);
        return;
    case kValueListRow:
        addItemZWaveValueList(index, operation, device, *config);
        return;
    default:
        // No editor for this kind: the stored value, and the way to delete it.
        plainOperationRow(index, device.name, config->valueName, data["value"]);
        return;
    }
}

void SceneEditLayout::plainOperationRow(unsigned int index, const std::string& heading, const std::string& valueName,
                                        const MYJson::Value& value) {
    tess::ui::Layout* row = operationRow(index, heading, kTitleY);
    if (row != nullptr) {
        row->setName("zwave");
        // The null callback leaves the area without an action: the value can be read but not
        // changed from this row.
        tapArea(row, valueName, valueText(value), nullptr);
        finishRow(row);
    }
}

void SceneEditLayout::addItemZWaveList(unsigned int index, t_SceneOperation operation, ZWaveData::t_ZWaveDevice device,
                                       ZWaveData::t_ZWaveSceneConfig config) {
    const MYJson::Value& valueList = config.scene["valueList"];
    const int current = getVlaueIndexinList(config.valueType, operation.data["value"], valueList);
    // The index may be 0 for an empty list, as getVlaueIndexinList falls back to 0, so it is
    // checked against the size before use; the text then stays empty.
    const std::string shown = valueList.isArray() && static_cast<MYJson::ArrayIndex>(current) < valueList.size()
                                  ? valueList[static_cast<MYJson::ArrayIndex>(current)]["valueName"].asString()
                                  : "";
    tess::ui::Layout* row = operationRow(index, device.name, kTitleY);
    if (row == nullptr) {
        return;
    }
    row->setName("zwave");
    // Config and the device id are captured by value: the parameters are gone by the time the row
    // is tapped.
    tapArea(row, config.valueName, shown, [this, index, config, deviceId = device.id](tess::Ref* sender) {
        // Holds the tapped area until the pick list lets go of its callback, even if the rows are
        // rebuilt while the list is open.
        tess::RefPtr<tess::Node> area(dynamic_cast<tess::Node*>(sender));
        m_pickDevices = {{deviceId, std::nullopt}};
        const MYJson::Value& list = config.scene["valueList"];
        std::vector<std::string> names;
        for (MYJson::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
            names.push_back(list[i]["valueName"].asString());
        }
        popTexts(names, {}, [this, index, config, area](tess::ui::Widget* picked) {
            t_SceneOperation* target = operationAt(index, scenes::kZWaveOperation);
            const MYJson::Value& elements = config.scene["valueList"];
            const MYJson::ArrayIndex at = static_cast<MYJson::ArrayIndex>(picked->getTag());
            // The operation may have gone while the list was open. The tag is checked as an
            // unsigned index, so a negative one turns into a huge number and fails the same test.
            if (target == nullptr || !elements.isArray() || at >= elements.size()) {
                return;
            }
            // The entry's "value" is stored, while its "valueName" is only shown: picking tag 1
            // from entries named "Off" and "On" stores the value of "On" and not that word.
            target->data["value"] = elements[at]["value"];
            tess::log("SceneEditLayout: operation %u set to %s", index, elements[at]["valueName"].asString().c_str());
            scenes::setTapValue(area.get(), elements[at]["valueName"].asString());
        });
    });
    finishRow(row);
}

void SceneEditLayout::addItemZWaveSlider(unsigned int index, t_SceneOperation operation,
                                         ZWaveData::t_ZWaveDevice device, ZWaveData::t_ZWaveSceneConfig config) {
    const float min = config.scene["min"].asFloat();
    const float max = config.scene["max"].asFloat();
    const bool isInt = config.scene["isInt"].asBool();
    const int percent = scenes::sliderPercentOf(operation.data["value"].asFloat(), min, max);
    tess::ui::Layout* row = operationRow(index, device.name, kTitleY);
    if (row == nullptr) {
        return;
    }
    row->setName("zwave");
    tess::ui::Text* name = tess::ui::Text::create(shown::bounded(config.valueName), FONT_Regular, app_size_large);
    if (name != nullptr) {
        name->setTextColor(AppFontColor4B);
        name->setAnchorPoint(tess::Vec2(0, 0.5f));
        name->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), kSliderLabelY));
        row->addChild(name);
    }
    const std::string text = scenes::builtSliderText(operation.data["value"].asFloat(), min, max);
    // Carries the child name "value", the one under which the security row finds its text, so the
    // text can be replaced while the ball moves.
    if (tess::ui::Text* shown = tess::ui::Text::create(text, FONT_Regular, app_size_large)) {
        shown->setName("value");
        shown->setTextColor(AppLineColor4B);
        shown->setAnchorPoint(tess::Vec2(1, 0.5f));
        shown->setPosition(tess::Vec2(WIN_WIDTH - static_cast<float>(UI_MARGIN), kSliderLabelY));
        row->addChild(shown);
        scenes::fitSliderName(name, shown, min, max, isInt);
    }
    if (tess::ui::Slider* slider = scenes::levelSlider(scenes::sliderPosition(percent), tess::Vec2(WIN_WIDTH * 0.5f, kSliderY))) {
        // The row is captured as a plain pointer, unlike in the pick lists, because the slider is
        // itself a child of that row and no list stays open between the event and its handling.
        slider->addEventListener([this, index, min, max, isInt, row](tess::Ref* sender,
                                                                     tess::ui::Slider::EventType type) {
            auto* moved = dynamic_cast<tess::ui::Slider*>(sender);
            if (moved == nullptr) {
                return;
            }
            // Touching the ball or cancelling changes neither text nor operation. Moves and the
            // release go on below.
            switch (type) {
            case tess::ui::Slider::EventType::BALL_DOWN:
                tess::log("slider down\n");
                return;
            case tess::ui::Slider::EventType::BALL_CANCELLED:
                tess::log("slider cancel\n");
                return;
            default:
                break;
            }
            const bool released = type == tess::ui::Slider::EventType::BALL_UP;
            // The index is resolved at each event rather than keeping a pointer, which would
            // dangle once m_operations grows or loses an element.
            t_SceneOperation* target = operationAt(index, scenes::kZWaveOperation);
            if (target == nullptr) {
                return;
            }
            const scenes::SliderReading reading = scenes::readSlider(moved->getPercent(), min, max, isInt);
            scenes::setTapValue(row, scenes::sliderText(reading, isInt, min, max));
            // Moves refresh the text only; the operation takes the value once, on release. Both
            // come from the same reading, so the text on release belongs to the value that is
            // stored.
            if (released) {
                target->data["value"] = scenes::sliderValue(reading, isInt);
                tess::log("slider up\n");
                tess::log("SceneEditLayout: operation %u set to %s", index,
                          valueText(target->data["value"]).c_str());
            } else {
                tess::log("slider precent:%d%%\n", moved->getPercent());
            }
        });
        row->addChild(slider);
    }
    finishRow(row);
}

void SceneEditLayout::addItemZWaveValueList(unsigned int index, t_SceneOperation operation,
                                            ZWaveData::t_ZWaveDevice device, ZWaveData::t_ZWaveSceneConfig config) {
    // The items are strings that the device itself offers, so this editor fits only values of the
    // list type. With another type the operation still gets a row, with its stored value and no
    // editor.
    if (config.valueType != ZWaveData::VALUE_LIST) {
        tess::log("error 1234 : valueType error\n");
        plainOperationRow(index, device.name, config.valueName, operation.data["value"]);
        return;
    }
    const MYJson::Value& node = device.parameters["classes"][std::to_string(config.instance)]
                                                 [std::to_string(config.classId)][std::to_string(config.index)];
    std::string current = node["value"].asString();
    // A copy, because the tap callback needs the items after the device record passed to this
    // method has been destroyed.
    const MYJson::Value items = node["items"];
    tess::log("value==>[%s]", operation.data["value"].asString().c_str());
    tess::log("items==>## %s ## \n", QelUtils::getFastString(items).c_str());
    // Until the operations count as loaded, the row shows the device's present choice; from then
    // on it shows what the scene has stored, which may differ from the device's state.
    if (m_operationsLoaded) {
        current = operation.data["value"].asString();
    }
    tess::ui::Layout* row = operationRow(index, device.name, kTitleY);
    if (row == nullptr) {
        return;
    }
    row->setName("zwave");
    tapArea(row, config.valueName, current, [this, index, items, deviceId = device.id](tess::Ref* sender) {
        tess::RefPtr<tess::Node> area(dynamic_cast<tess::Node*>(sender));
        m_pickDevices = {{deviceId, std::nullopt}};
        std::vector<std::string> texts;
        for (MYJson::ArrayIndex i = 0; items.isArray() && i < items.size(); ++i) {
            texts.push_back(items[i].asString());
        }
        // The texts are passed as names as well, so the picked row's name is the item itself. That
        // string is stored directly, and no index has to be checked against the items.
        popTexts(texts, texts, [this, index, area](tess::ui::Widget* picked) {
            t_SceneOperation* target = operationAt(index, scenes::kZWaveOperation);
            if (target == nullptr) {
                return;
            }
            target->data["value"] = picked->getName();
            tess::log("SceneEditLayout: operation %u set to %s", index, picked->getName().c_str());
            scenes::setTapValue(area.get(), picked->getName());
        });
    });
    finishRow(row);
}
