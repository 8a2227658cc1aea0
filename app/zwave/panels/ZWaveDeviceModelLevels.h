// The level panels of the multilevel value 1/38/0 (levels 0 to 99): a
// bulb tinted by the level (white off, yellow at 99), "ON" and "OFF" and
// two sliders under them, 0.9 x WIN_WIDTH by 250. Both sliders run 0 to 99
// percent, the mirror of the level (percent = 99 - level: full at the left
// end). The user drags the control slider; releasing its ball sends that
// level. The display slider, which takes no touches, glides one percent
// every 0.03 s toward the control slider after a request ("falseMove"),
// until the hub's push puts both on the device's level.
//
// "OFF" remembers the control slider's percent (unless it is already at
// off) and sends 0; "ON" sends the remembered level, or 99 when nothing is
// remembered, and nothing when the control slider stands at the remembered
// percent. Every request goes to the hub; none is above 99.
//
//   ZWaveModelMultipleSwitch (model 2) and ZWaveModelMultipleLight (model 4):
//     a refused reply to 152 shows 431;
//   ZWaveModelDimmer (made by nothing): it shows the reply's "message".
//
// Main thread only.
#pragma once

#include "app/zwave/panels/ZWaveDeviceModel.h"

#include <cstdint>
#include <string>

namespace tess::ui {
class Button;
class ImageView;
class Slider;
} // namespace tess::ui

class ZWaveLevelModel : public ZWaveDeviceModel {
public:
    static constexpr float kHeight = 250;
    static constexpr float kTick = 0.03f;
    static constexpr const char* kMoveKey = "falseMove";

    bool init() override;
    void loadModel(unsigned int deviceId);
    void updateValue();
    // Requests the level (above 99: 99).
    void setValue(unsigned char level);
    // Starts the display slider toward the control slider.
    void falseMove();
    void onValuePush(const MYJson::Value& push) override;
    void onSetReply(const netlink::Reply& reply) override;

    // The buttons' and slider's actions, as the touches run them.
    void onTapped();
    void offTapped();
    void sliderReleased();

    uint8_t getValue() const { return m_value; }
    uint8_t getOffPercent() const { return m_offPercent; }
    tess::ui::Slider* getSlider() const { return m_slider; }
    tess::ui::Slider* getDisplaySlider() const { return m_displaySlider; }
    tess::ui::ImageView* getLightImage() const { return m_lightImage; }
    tess::ui::Button* getUpperButton() const { return m_topButton; }
    tess::ui::Button* getLowerButton() const { return m_bottomButton; }
    const std::string& upperFile() const { return m_upperFile; }
    const std::string& lowerFile() const { return m_lowerFile; }

protected:
    ZWaveLevelModel(const char* name, bool replyMessage) : m_name(name), m_replyMessage(replyMessage) {}

private:
    const char* m_name;
    bool m_replyMessage;
    uint8_t m_moveCount = 0;
    uint8_t m_offPercent = 99; // 99: nothing remembered
    uint8_t m_value = 0;
    tess::ui::Slider* m_slider = nullptr;        // child
    tess::ui::Slider* m_displaySlider = nullptr; // child
    tess::ui::ImageView* m_lightImage = nullptr; // child
    tess::ui::Button* m_topButton = nullptr;     // child
    tess::ui::Button* m_bottomButton = nullptr;  // child
    std::string m_upperFile;
    std::string m_lowerFile;
};

class ZWaveModelMultipleSwitch : public ZWaveModelPanel<ZWaveModelMultipleSwitch, ZWaveLevelModel> {
public:
    ZWaveModelMultipleSwitch() : ZWaveModelPanel("ZWaveModelMultipleSwitch", false) {}
};

class ZWaveModelMultipleLight : public ZWaveModelPanel<ZWaveModelMultipleLight, ZWaveLevelModel> {
public:
    ZWaveModelMultipleLight() : ZWaveModelPanel("ZWaveModelMultipleLight", false) {}
};

class ZWaveModelDimmer : public ZWaveModelPanel<ZWaveModelDimmer, ZWaveLevelModel> {
public:
    ZWaveModelDimmer() : ZWaveModelPanel("ZWaveModelDimmer", true) {}
};
