// The trigger editor's conditions: the values a device offers to
// triggers, the value pick list that starts a fresh condition, and the
// condition rows with their shared head (device name, settings image that
// opens the device list again): fixed, list, slider and temperature, the
// last two with the compare block (greater than / less than as a radio
// group). Kinds 3 and 4 build no row.
//
// While the condition is fresh (not the server's), a row's build writes
// the descriptor's values into it; a loaded condition is shown as it is.
#include "app/common/Globals.h"
#include "app/common/ShownText.h"
#include "app/common/QelUtils.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/zwave/scenes/SceneRules.h"
#include "app/zwave/scenes/SceneScreens.h"
#include "app/zwave/triggers/TriggerEditLayout.h"
#include "app/zwave/triggers/TriggerRules.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UIText.h"

namespace {

constexpr const char* kScreen = "TriggerEditLayout";
// One compare line and the height of its button. The fixed offsets of 25 and 75 further down are
// half a line and one and a half lines, so they have to change along with it.
constexpr float kLineHeight = 50;
constexpr float kMarkScale = 0.7f;
constexpr const char* kMarked = "tool-select-icon.png";
constexpr const char* kUnmarked = "tool-unselect-icon.png";

// Gives nullptr when the text cannot be created, so callers test the result before they place or
// add it. In the initializer shown:: still means the namespace, because a name before :: is looked
// up without regard to variables.
tess::ui::Text* label(const std::string& text, float size, const tess::Color4B& colour) {
    tess::ui::Text* shown = tess::ui::Text::create(shown::bounded(text), FONT_Regular, size);
    if (shown != nullptr) {
        shown->setTextColor(colour);
    }
    return shown;
}

// The device's value at the descriptor's address (each number cut to a
// byte), in the record the row is drawn from.
MYJson::Value liveValueOf(const ZWaveData::t_ZWaveDevice& device, const MYJson::Value& trigger) {
    return ZWaveData::getValue(device.parameters, static_cast<uint8_t>(triggers::member(trigger, "instance").asUInt()),
                               static_cast<uint8_t>(triggers::member(trigger, "classId").asUInt()),
                               static_cast<uint8_t>(triggers::member(trigger, "index").asUInt()));
}

// Takes any node, as a child looked up by tag comes back as a plain one. A null pointer or a node
// that is no sprite fails the cast and is passed over, so callers need no test of their own.
void mark(tess::Node* sprite, bool marked) {
    if (auto* image = dynamic_cast<tess::Sprite*>(sprite)) {
        image->setTexture(marked ? kMarked : kUnmarked);
    }
}

} // namespace

std::vector<ZWaveData::t_ZWaveTriggerConfig> TriggerEditLayout::getZWaveDeviceTriggerConfig(
    unsigned int deviceId) const {
    return triggers::deviceValues(*ZWaveData::getInstance(), deviceId);
}

// Lists the device's values by name and starts a fresh condition from the one picked. Each row
// carries its index in values as its tag, and the callback keeps its own copy of values, so the
// index still fits when the pick comes after this method has returned.
void TriggerEditLayout::popZwaveTrigger(unsigned int deviceId) {
    const std::vector<ZWaveData::t_ZWaveTriggerConfig> values = getZWaveDeviceTriggerConfig(deviceId);
    std::vector<scenes::PickRow> rows;
    for (size_t i = 0; i < values.size(); ++i) {
        rows.push_back({values[i].valueName, "", static_cast<int>(i)});
    }
    m_pickDevices = {{deviceId, std::nullopt}};
    scenes::openPickList(scenes::kTriggerPickList, rows, [this, values, deviceId](tess::ui::Widget* picked) {
        // The cast lets one comparison cover both ends: a tag of -1 becomes the largest size_t and
        // is turned away like an index past the end.
        if (static_cast<size_t>(picked->getTag()) >= values.size()) {
            return;
        }
        const ZWaveData::t_ZWaveTriggerConfig& config = values[static_cast<size_t>(picked->getTag())];
        // The row builders below read this flag. Left true, they would take the fresh condition
        // for a loaded one and not write the descriptor's values into it. The flag, the condition
        // and the picked descriptor are all set before the layout is loaded again.
        m_conditionLoaded = false;
        // Logged before the assignment, so the line shows the condition that is about to be
        // replaced.
        tess::log("m_condition==>[%s]\n", QelUtils::getFastString(m_condition).c_str());
        m_condition = triggers::freshCondition(deviceId, config.modelId);
        m_pickedConfig = config;
        tess::log("%s: condition on device %u value %s", kScreen, deviceId, config.valueName.c_str());
        loadLayout();
    });
}

// Builds the part that all condition rows share. headY is the middle of the head line, measured
// from the row's bottom edge. The result is nullptr only when the row itself cannot be created; a
// missing name or image just leaves a gap. The caller adds its own parts and then hands the row to
// finishRow().
tess::ui::Layout* TriggerEditLayout::conditionRow(const ZWaveData::t_ZWaveDevice& device, float height, float headY) {
    const float width = getContentSize().width;
    tess::ui::Layout* row = tess::ui::Layout::create();
    if (row == nullptr) {
        return nullptr;
    }
    row->setName("condition");
    row->setContentSize(tess::Size(width, height));
    // Keeps the name as the device has it, while the label below is bounded and then fitted to the
    // space it has.
    m_heading = device.name;
    tess::ui::Text* name = label(device.name, app_size_large, AppFontColor4B);
    if (name != nullptr) {
        name->setName("heading");
        name->setAnchorPoint(tess::Vec2(0, 0.5f));
        name->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), headY));
        row->addChild(name);
    }
    // The name may run to the right margin unless the settings image is there to stop it sooner.
    float nameEnd = width - static_cast<float>(UI_MARGIN);
    if (tess::ui::ImageView* settings = tess::ui::ImageView::create("zwave_device_bt_settings.png")) {
        settings->setName("settings");
        settings->setTouchEnabled(true);
        settings->setAnchorPoint(tess::Vec2(1, 0.5f));
        settings->setPosition(tess::Vec2(width - static_cast<float>(UI_MARGIN), headY));
        settings->addClickEventListener([this](tess::Ref* sender) { conditionCallback(sender); });
        row->addChild(settings);
        // Read after the anchor and position are set, since the box follows from both. With the
        // anchor on the right edge, its smallest x is the image's left edge, where the name has to
        // end.
        nameEnd = settings->getBoundingBox().getMinX();
    }
    // The device's name stops short of its settings image.
    scenes::fitNameBefore(name, nameEnd);
    return row;
}

// A fixed condition offers no choice, so the row only shows the value's name and, if the value is
// a string, its text; any other type leaves that text empty.
void TriggerEditLayout::addItemZWaveFixed(ZWaveData::t_ZWaveDevice device, ZWaveData::t_ZWaveTriggerConfig config) {
    if (!m_conditionLoaded) {
        // Done before the row is built, so a fresh condition holds the fixed value even when the
        // row cannot be created.
        triggers::writeFixed(m_condition, config.trigger);
    }
    const MYJson::Value& value = triggers::member(config.trigger, "value");
    tess::ui::Layout* row = conditionRow(device, scenes::kOperationRowHeight, 125);
    if (row == nullptr) {
        return;
    }
    scenes::addTapArea(row, getContentSize().width, config.valueName, value.isString() ? value.asString() : "");
    finishRow(row);
}

// Shows one tap area that opens a pick list of the descriptor's choices. The condition gets a
// choice at two points: the first one when a fresh row is built, and later whichever one the user
// picks.
void TriggerEditLayout::addItemZWaveList(ZWaveData::t_ZWaveDevice device, ZWaveData::t_ZWaveTriggerConfig config) {
    tess::ui::Layout* row = conditionRow(device, scenes::kOperationRowHeight, 125);
    if (row == nullptr) {
        return;
    }
    tess::log("m_condition==>[%s]\n", QelUtils::getFastString(m_condition).c_str());
    const MYJson::Value& valueList = triggers::member(config.trigger, "valueList");
    // A null value stands in when the list is missing, is not an array or is empty, so element 0
    // is read only when it exists.
    const MYJson::Value first = valueList.isArray() && !valueList.empty() ? valueList[0u] : MYJson::Value();
    if (!m_conditionLoaded) {
        triggers::writeListChoice(m_condition, first);
    }
    tess::ui::Button* tap = scenes::addTapArea(row, getContentSize().width, config.valueName,
                                             triggers::member(first, "valueName").asString());
    if (tap != nullptr) {
        // Both device and config are parameters that end with this call, while the tap comes
        // later. The listener therefore holds its own copies of the descriptor and the device id.
        tap->addClickEventListener([this, config, deviceId = device.id](tess::Ref* sender) {
            // The counted pointer keeps the tapped button alive while the pick list is open, so
            // its text can still be set after the pick even if the row has been removed from the
            // screen by then.
            tess::RefPtr<tess::Node> area(dynamic_cast<tess::Node*>(sender));
            m_pickDevices = {{deviceId, std::nullopt}};
            const MYJson::Value& elements = triggers::member(config.trigger, "valueList");
            std::vector<scenes::PickRow> rows;
            // The array test stands in the loop condition, ahead of size(), so a descriptor
            // without a list gives an empty pick list. The tag is the element's index, which the
            // callback uses to find the same element again.
            for (MYJson::ArrayIndex i = 0; elements.isArray() && i < elements.size(); ++i) {
                rows.push_back({triggers::member(elements[i], "valueName").asString(), "", static_cast<int>(i)});
            }
            scenes::openPickList(scenes::kTriggerPickList, rows, [this, config, area](tess::ui::Widget* picked) {
                const MYJson::Value& choices = triggers::member(config.trigger, "valueList");
                if (!choices.isArray() || static_cast<MYJson::ArrayIndex>(picked->getTag()) >= choices.size()) {
                    return;
                }
                const MYJson::Value& element = choices[static_cast<MYJson::ArrayIndex>(picked->getTag())];
                // The condition and the text on the row are both taken from this element, so what
                // is shown matches what is stored.
                triggers::writeListChoice(m_condition, element);
                tess::log("%s: condition test %s", kScreen, triggers::member(element, "valueName").asString().c_str());
                scenes::setTapValue(area.get(), triggers::member(element, "valueName").asString());
            });
        });
    }
    finishRow(row);
}

// Besides building no row, this kind and the next leave m_condition as it is, even when it is
// fresh.
void TriggerEditLayout::addItemZWaveValueList(ZWaveData::t_ZWaveDevice, ZWaveData::t_ZWaveTriggerConfig) {}

void TriggerEditLayout::addItemZWaveEditBox(ZWaveData::t_ZWaveDevice, ZWaveData::t_ZWaveTriggerConfig) {}

// Builds the row from the bottom up: the slider, the line with name and threshold, the compare
// lines, then the head. The threshold lives in the first test of m_condition; the slider and the
// text are only views of it.
void TriggerEditLayout::addItemZWaveSlider(ZWaveData::t_ZWaveDevice device, ZWaveData::t_ZWaveTriggerConfig config) {
    const MYJson::Value& trigger = config.trigger;
    const float min = triggers::member(trigger, "min").asFloat();
    const float max = triggers::member(trigger, "max").asFloat();
    const bool isInt = triggers::member(trigger, "isInt").asBool();
    if (!m_conditionLoaded) {
        // Has to come before the percent is worked out, because the slider and the text read the
        // threshold back from the condition. That way fresh and loaded conditions take the same
        // path from here on.
        triggers::writeFresh(m_condition, trigger, liveValueOf(device, trigger));
    }
    const int percent =
        scenes::sliderPercentOf(triggers::member(triggers::firstTest(m_condition), "value").asFloat(), min, max);
    const float lines = static_cast<float>(triggers::compareLines(triggers::member(trigger, "compareValueType")));
    // The head stays at the top of the row and the compare lines run down
    // from below it to the value line, however many lines there are (one
    // line: the head at 175, the line at 125).
    const float height = 150 + kLineHeight * lines;
    // With two compare lines the height is 250: the head is at 225, the compare lines at 175 and
    // 125, the name and value at 75 and the slider at 25. A further line adds 50 at the top and
    // moves nothing below it.
    tess::ui::Layout* row = conditionRow(device, height, height - 25);
    if (row == nullptr) {
        return;
    }
    row->setName("condition");
    tess::ui::Text* name = label(config.valueName, app_size_large, AppFontColor4B);
    if (name != nullptr) {
        name->setAnchorPoint(tess::Vec2(0, 0.5f));
        name->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), 75));
        row->addChild(name);
    }
    const std::string text =
        triggers::sliderRowText(triggers::member(triggers::firstTest(m_condition), "value"), min, max);
    if (tess::ui::Text* shown = label(text, app_size_large, AppLineColor4B)) {
        shown->setName("value");
        shown->setAnchorPoint(tess::Vec2(1, 0.5f));
        shown->setPosition(tess::Vec2(WIN_WIDTH - static_cast<float>(UI_MARGIN), 75));
        row->addChild(shown);
        // Done once the value text is in place, since the name is fitted against it. Without that
        // text the name keeps its full length.
        scenes::fitSliderName(name, shown, min, max, isInt);
    }
    if (tess::ui::Slider* slider = scenes::levelSlider(scenes::sliderPosition(percent), tess::Vec2(WIN_WIDTH * 0.5f, 25))) {
        // The range and isInt are copied, as config is gone by the time the slider moves. row is a
        // plain pointer to the layout that the slider is added to below.
        slider->addEventListener([this, min, max, isInt, row](tess::Ref* sender, tess::ui::Slider::EventType type) {
            auto* moved = dynamic_cast<tess::ui::Slider*>(sender);
            if (moved == nullptr) {
                return;
            }
            if (type == tess::ui::Slider::EventType::BALL_DOWN) {
                tess::log("slider down\n");
                return;
            }
            if (type == tess::ui::Slider::EventType::BALL_CANCELLED) {
                tess::log("slider cancel\n");
                return;
            }
            // Touching down and cancelling have returned by now. What is left is movement and
            // release, and both update the text from the same reading.
            const scenes::SliderReading reading = scenes::readSlider(moved->getPercent(), min, max, isInt);
            scenes::setTapValue(row, scenes::sliderText(reading, isInt, min, max));
            // Only the release writes to the condition. While the ball moves, the text runs ahead
            // and the stored threshold keeps its earlier value.
            if (type == tess::ui::Slider::EventType::BALL_UP) {
                triggers::firstTestForWriting(m_condition)["value"] = scenes::sliderValue(reading, isInt);
                tess::log("slider up\n");
                tess::log("%s: threshold %s", kScreen, scenes::sliderText(reading, isInt, min, max).c_str());
            } else {
                tess::log("slider precent:%d%%\n", moved->getPercent());
            }
        });
        row->addChild(slider);
    }
    // The block marks the compare code stored in the condition, so it is built after a fresh
    // condition has been written. It is placed at 150, but its lowest button is centred at -25
    // inside it, which makes 125 in the row, one line above the name and value.
    if (tess::ui::Layout* block = addItemChooseWay(config)) {
        block->setPosition(tess::Vec2(0, 150));
        row->addChild(block);
    }
    finishRow(row);
}

// Like the slider row, but the threshold is a whole number changed by a plus and a minus button.
// These share the bottom line with the value's name, so the row is 50 lower than a slider row with
// as many compare lines.
void TriggerEditLayout::addItemZWaveTemperature(ZWaveData::t_ZWaveDevice device,
                                                ZWaveData::t_ZWaveTriggerConfig config) {
    const MYJson::Value& trigger = config.trigger;
    const float min = triggers::member(trigger, "min").asFloat();
    const float max = triggers::member(trigger, "max").asFloat();
    if (!m_conditionLoaded) {
        triggers::writeFresh(m_condition, trigger, liveValueOf(device, trigger));
    }
    // Worked out for display only. The number in the condition is not replaced by the shown one
    // until a step button is tapped.
    const int shownThreshold = triggers::temperatureShown(triggers::member(triggers::firstTest(m_condition), "value"), min, max);
    const float lines = static_cast<float>(triggers::compareLines(triggers::member(trigger, "compareValueType")));
    const float height = 100 + kLineHeight * lines; // as the slider row: head on top, lines below it
    // With two compare lines the height is 200: the head is at 175, the compare lines at 125 and
    // 75, and the name, threshold and buttons at 25.
    tess::ui::Layout* row = conditionRow(device, height, height - 25);
    if (row == nullptr) {
        return;
    }
    tess::ui::Text* name = label(config.valueName, app_size_large, AppFontColor4B);
    if (name != nullptr) {
        name->setAnchorPoint(tess::Vec2(0, 0.5f));
        name->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), 25));
        row->addChild(name);
    }
    tess::ui::Text* threshold = label(std::to_string(shownThreshold), app_size_large, AppLineColor4B);
    if (threshold != nullptr) {
        threshold->setName("value");
        threshold->setPosition(tess::Vec2(WIN_WIDTH * 0.8f, 25));
        row->addChild(threshold);
    }
    // Makes either step button; step is 1 or -1. The button is returned without a parent, so the
    // caller has to add it to the row. The threshold label is created first because the click
    // listener keeps a pointer to it.
    const auto stepButton = [this, min, max, threshold](const char* image, int step, float x) {
        tess::ui::Button* button =
            tess::ui::Button::create(std::string("zwave_device/") + image, "", "");
        if (button == nullptr) {
            // The cast gives both return statements the same type. A bare nullptr has a type of
            // its own, and the lambda's result could not be deduced.
            return static_cast<tess::ui::Button*>(nullptr);
        }
        button->setPosition(tess::Vec2(x, 25));
        button->addClickEventListener([this, min, max, threshold, step](tess::Ref*) {
            // Each tap starts from the stored threshold and not from the label, so repeated taps
            // add up, and they work even when the label could not be created.
            const int t = triggers::temperatureStep(triggers::member(triggers::firstTest(m_condition), "value"), min,
                                                    max, step);
            triggers::firstTestForWriting(m_condition)["value"] = t;
            if (threshold != nullptr) {
                threshold->setString(std::to_string(t));
            }
            tess::log("%s: threshold %d", kScreen, t);
        });
        return button;
    };
    if (tess::ui::Button* plus = stepButton("zwave_device_thermostat_temperature_add.png", 1,
                                            WIN_WIDTH * 0.6f + 2.0f * static_cast<float>(UI_MARGIN))) {
        plus->setName("plus");
        row->addChild(plus);
        scenes::fitNameBefore(name, plus->getBoundingBox().getMinX()); // the value name stops short of "+"
    } else {
        // Without the plus button the threshold is the next thing to the right of the name, and
        // without that the name may run to the window's edge.
        scenes::fitNameBefore(name, threshold != nullptr ? threshold->getBoundingBox().getMinX() : WIN_WIDTH);
    }
    if (tess::ui::Button* minus = stepButton("zwave_device_thermostat_temperature_sub.png", -1,
                                             WIN_WIDTH - 2.0f * static_cast<float>(UI_MARGIN))) {
        minus->setName("minus");
        row->addChild(minus);
    }
    if (tess::ui::Layout* block = addItemChooseWay(config)) {
        // The lowest compare button is centred at -25 in the block, so it lands at 75 in the row,
        // just above the line with the buttons.
        block->setPosition(tess::Vec2(0, 100));
        row->addChild(block);
    }
    finishRow(row);
}

// Builds the compare lines in one of two forms. A single code gives one button that is already
// decided, while an array gives a radio group in two columns. The row must reserve its height with
// the same compareLines() count, or the lines would run into the head or leave a gap. Returns
// nullptr only when the block itself cannot be created.
tess::ui::Layout* TriggerEditLayout::addItemChooseWay(ZWaveData::t_ZWaveTriggerConfig config) {
    const MYJson::Value& compare = triggers::member(config.trigger, "compareValueType");
    const float lines = static_cast<float>(triggers::compareLines(compare));
    tess::ui::Layout* block = tess::ui::Layout::create();
    if (block == nullptr) {
        return nullptr;
    }
    block->setName("compare");
    block->setContentSize(tess::Size(getContentSize().width, kLineHeight * lines));
    // Adds the button to the block before handing it back, so it has its parent however the caller
    // goes on. No image is given: the button is a touch area half the window wide and one line
    // high, and the mark and text are its children.
    const auto makeButton = [block](tess::Vec2 at) {
        tess::ui::Button* button = tess::ui::Button::create();
        if (button == nullptr) {
            return static_cast<tess::ui::Button*>(nullptr);
        }
        button->setScale9Enabled(true);
        button->setContentSize(tess::Size(WIN_WIDTH * 0.5f, kLineHeight));
        button->setPosition(at);
        block->addChild(button);
        return button;
    };
    // Every mark starts out unselected; mark() switches it later. The result may be null, which
    // mark() accepts.
    const auto addMark = [](tess::ui::Button* button) {
        tess::Sprite* sprite = tess::Sprite::create(kUnmarked);
        if (sprite != nullptr) {
            sprite->setScale(kMarkScale);
            sprite->setPosition(tess::Vec2(WIN_WIDTH * 0.1f, kLineHeight / 2));
            button->addChild(sprite);
        }
        return sprite;
    };
    const auto addText = [](tess::ui::Button* button) {
        tess::ui::Text* shown = label("", app_size_large, AppFontColor4B);
        if (shown != nullptr) {
            shown->setPosition(tess::Vec2(WIN_WIDTH * 0.3f, kLineHeight / 2));
            button->addChild(shown);
        }
        return shown;
    };
    if (!compare.isArray()) {
        // For one line this gives 50 - 75 = -25, the same height that the first line of an array
        // gets in a block of one line.
        tess::ui::Button* button = makeButton(tess::Vec2(WIN_WIDTH * 0.25f, kLineHeight * lines - 75));
        if (button == nullptr) {
            return block;
        }
        button->setName("than");
        tess::Sprite* sprite = addMark(button);
        if (sprite != nullptr) {
            sprite->setName("sprite");
        }
        tess::ui::Text* shown = addText(button);
        if (shown != nullptr) {
            shown->setName("text1");
        }
        const uint32_t code = compare.asUInt();
        // With a single code there is nothing to choose, so it goes straight into the condition
        // and the button gets no listener. Any other code leaves the condition alone, the mark off
        // and the text empty.
        if (code == triggers::kGreaterThan || code == triggers::kLessThan) {
            triggers::firstTestForWriting(m_condition)["compare"] = static_cast<int>(code);
            mark(sprite, true);
            if (shown != nullptr) {
                shown->setString(triggers::compareName(code));
            }
        }
        return block;
    }
    const std::vector<uint32_t> codes = triggers::compareCodes(compare);
    // Read once, before the buttons are made, to decide which mark starts selected. If the stored
    // code matches none of them, all marks start off.
    const uint32_t stored = triggers::member(triggers::firstTest(m_condition), "compare").asUInt();
    for (size_t i = 0; i < codes.size(); ++i) {
        const int line = static_cast<int>((i + 2) / 2); // (i + 1) / 2 rounded up
        const int column = static_cast<int>(i % 2);
        // Even indexes go to the left half, centred at a quarter of the window, and odd ones to
        // the right half, at three quarters. In a block of two lines, indexes 0 and 1 get y = 100
        // - 75 = 25 and index 2 gets 100 - 125 = -25.
        tess::ui::Button* button =
            makeButton(tess::Vec2(WIN_WIDTH * (0.5f * static_cast<float>(column) + 0.25f),
                                  kLineHeight * lines - (kLineHeight * static_cast<float>(line) + 25)));
        if (button == nullptr) {
            continue;
        }
        // The tags let the click listener find its neighbours: i is the button in the block, i +
        // 10 its mark and i + 20 its text. Marks and texts are children of their button, so they
        // are looked up there and not in the block.
        button->setTag(static_cast<int>(i));
        tess::Sprite* sprite = addMark(button);
        if (sprite != nullptr) {
            sprite->setTag(static_cast<int>(i) + 10);
        }
        tess::ui::Text* shown = addText(button);
        if (shown != nullptr) {
            shown->setTag(static_cast<int>(i) + 20);
        }
        const uint32_t code = codes[i];
        // A code that is neither of the two keeps its place in the grid, so later buttons do not
        // move up, but it has no text, no selected mark and no listener.
        if (code != triggers::kGreaterThan && code != triggers::kLessThan) {
            tess::log("CompareValueType does not exist.");
            continue;
        }
        if (shown != nullptr) {
            shown->setString(triggers::compareName(code));
        }
        mark(sprite, stored == code);
        const size_t count = codes.size();
        // Everything is copied: the code, the count in place of the whole vector, and pointers to
        // the block and to this button's own mark.
        button->addClickEventListener([this, code, count, block, sprite](tess::Ref* sender) {
            auto* tapped = dynamic_cast<tess::Node*>(sender);
            triggers::firstTestForWriting(m_condition)["compare"] = static_cast<int>(code);
            // Clears the marks of all the other buttons, whichever was selected, so no record of
            // the last choice is needed. Buttons that could not be created are missing from the
            // block and are skipped.
            for (size_t other = 0; other < count; ++other) {
                tess::Node* otherButton = block->getChildByTag(static_cast<int>(other));
                if (otherButton != nullptr && otherButton != tapped) {
                    mark(otherButton->getChildByTag(static_cast<int>(other) + 10), false);
                }
            }
            // Comes after the clearing, so the tapped button ends up selected in any case. Tapping
            // the selected one again leaves it selected, as a radio group should.
            mark(sprite, true);
            tess::log("%s: compare %u", kScreen, code);
        });
    }
    return block;
}
