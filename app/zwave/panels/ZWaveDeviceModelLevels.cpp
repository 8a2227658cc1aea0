/*
 * Drives the dimmer-style panels, keeping a requested level apart from the level the device
 * reports. A tap or a released ball goes through setValue, which moves the control slider, starts
 * the display slider gliding after it and sends the command. m_value, the bulb's tint and the
 * button pictures stay as they were until a push arrives; onValuePush then stores the level and
 * updateValue stops the glide and puts both sliders on it. loadModel draws the stored level by the
 * same updateValue, after init has built the children.
 */
#include "app/zwave/panels/ZWaveDeviceModelLevels.h"

#include "app/common/Globals.h"
#include "app/zwave/panels/ZWaveDeviceModelOnOff.h"
#include "app/zwave/panels/ZWaveDeviceModelRules.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UISlider.h"

#include <cstdlib>

namespace {

constexpr zwave::ValueAddress kLevelValue{1, zwave::kClassSwitchMultilevel, 0};
constexpr float kButtonInset = 150;

tess::ui::Slider* levelSlider(const char* bar, const char* ball, float x) {
    tess::ui::Slider* slider = tess::ui::Slider::create();
    if (slider != nullptr) {
        slider->loadBarTexture(bar);
        slider->loadSlidBallTextures(ball, "", "");
        // The maximum must equal the top level for the mirror to work: percent 0 is level 99 and
        // percent 99 is level 0.
        slider->setMaxPercent(zwave::kLevelMax);
        slider->setPosition(tess::Vec2(x, 25));
    }
    return slider;
}

} // namespace

// A child that cannot be created is left null and the panel still comes up, which is why the other
// methods test each pointer before use. The children belong to the panel through addChild; the
// members only point at them.
bool ZWaveLevelModel::init() {
    if (!initPanel(kHeight)) {
        return false;
    }
    const float width = getContentSize().width;
    m_lightImage = tess::ui::ImageView::create("zwave_device/zwave_device_light.png");
    if (m_lightImage != nullptr) {
        m_lightImage->setPosition(tess::Vec2(150, 150));
        addChild(m_lightImage);
    }
    // The pictures of level 0, matching the initial m_value until loadModel draws the stored
    // level.
    m_upperFile = ZWaveOnOffModel::kButtonOff;
    m_lowerFile = ZWaveOnOffModel::kButtonOn;
    m_topButton = titledButton(ZWaveOnOffModel::kButtonOff, "ON", tess::Vec2(width - kButtonInset, 200));
    if (m_topButton != nullptr) {
        m_topButton->addClickEventListener([this](tess::Ref*) { onTapped(); });
        addChild(m_topButton);
    }
    m_bottomButton = titledButton(ZWaveOnOffModel::kButtonOn, "OFF", tess::Vec2(width - kButtonInset, 100));
    if (m_bottomButton != nullptr) {
        m_bottomButton->addClickEventListener([this](tess::Ref*) { offTapped(); });
        addChild(m_bottomButton);
    }
    m_slider = levelSlider("zwave_device/zwave_device_dimmer_line.png", "zwave_device/zwave_device_dimmer_line_bt.png",
                           width / 2);
    if (m_slider != nullptr) {
        m_slider->addEventListener([this](tess::Ref*, tess::ui::Slider::EventType type) {
            // Only the release counts, so a drag across many levels sends one command rather than
            // one for each step.
            if (type == tess::ui::Slider::EventType::BALL_UP) {
                sliderReleased();
            }
        });
        addChild(m_slider);
    }
    m_displaySlider = levelSlider("zwave_device/zwave_device_dimmer_line_display.png",
                                  "zwave_device/zwave_device_dimmer_line_display_bt.png", width / 2);
    if (m_displaySlider != nullptr) {
        // Both sliders stand at the same point, so this one must leave the touches to the control
        // slider.
        m_displaySlider->setTouchEnabled(false);
        addChild(m_displaySlider);
    }
    return true;
}

void ZWaveLevelModel::loadModel(unsigned int deviceId) {
    const ZWaveData::t_ZWaveDevice device = loadDevice(deviceId);
    m_value = zwave::readDimmerLevel(zwave::storedValue(device.parameters, kLevelValue));
    if (m_slider != nullptr) {
        m_slider->setPercent(zwave::levelPercent(m_value));
    }
    updateValue();
}

void ZWaveLevelModel::updateValue() {
    // Clamped before anything is drawn, so that the tint, the percent and the level logged
    // afterwards all agree.
    if (m_value > zwave::kLevelMax) {
        m_value = zwave::kLevelMax;
    }
    if (m_lightImage != nullptr) {
        m_lightImage->setColor(zwave::levelTint(m_value));
    }
    const int percent = zwave::levelPercent(m_value);
    if (m_slider != nullptr) {
        m_slider->setPercent(percent);
    }
    if (m_displaySlider != nullptr) {
        m_displaySlider->setPercent(percent);
    }
    // A glide left running would go on setting the display ball from its own start and count,
    // pulling it off the level just drawn.
    if (isScheduled(kMoveKey)) {
        unschedule(kMoveKey);
    }
    m_upperFile = m_value != 0 ? ZWaveOnOffModel::kButtonOn : ZWaveOnOffModel::kButtonOff;
    m_lowerFile = m_value != 0 ? ZWaveOnOffModel::kButtonOff : ZWaveOnOffModel::kButtonOn;
    if (m_topButton != nullptr) {
        m_topButton->loadTextureNormal(m_upperFile);
    }
    if (m_bottomButton != nullptr) {
        m_bottomButton->loadTextureNormal(m_lowerFile);
    }
}

void ZWaveLevelModel::onTapped() {
    // 99 stands for nothing remembered, and then full level is sent whatever the slider shows.
    if (m_offPercent == zwave::kLevelMax) {
        setValue(zwave::kLevelMax);
        return;
    }
    // Say the slider stood at 59 (level 40) when "OFF" was tapped: it is now at 99, so "ON" sends
    // 99 - 59 = 40. That puts the slider back at 59, and a second "ON" sends nothing. The
    // remembered percent is kept, not cleared.
    if (m_slider != nullptr && m_slider->getPercent() != m_offPercent) {
        setValue(static_cast<unsigned char>(zwave::percentLevel(m_offPercent)));
    }
}

void ZWaveLevelModel::offTapped() {
    // At the off end there is no level worth remembering; going on would replace the remembered
    // percent with 99.
    if (m_slider == nullptr || m_slider->getPercent() == zwave::kLevelMax) {
        return;
    }
    m_offPercent = static_cast<uint8_t>(m_slider->getPercent());
    tess::log("num = %d", m_offPercent);
    setValue(0);
}

void ZWaveLevelModel::sliderReleased() {
    if (m_slider != nullptr) {
        setValue(static_cast<unsigned char>(zwave::percentLevel(m_slider->getPercent())));
    }
}

// The slider has to be moved before falseMove, which takes its target from it: level 40 puts it at
// 59. The result of the send is dropped because a refused send has already shown its box.
void ZWaveLevelModel::setValue(unsigned char level) {
    const int value = level > zwave::kLevelMax ? zwave::kLevelMax : level;
    if (m_slider != nullptr) {
        m_slider->setPercent(zwave::levelPercent(value));
    }
    falseMove();
    (void)sendSetValue(kLevelValue, MYJson::Value(value));
}

void ZWaveLevelModel::falseMove() {
    // A glide still running stops first, so the new one starts from where
    // the display ball stands now.
    if (isScheduled(kMoveKey)) {
        unschedule(kMoveKey);
    }
    if (m_slider == nullptr || m_displaySlider == nullptr) {
        return;
    }
    const int start = m_displaySlider->getPercent();
    const int target = m_slider->getPercent();
    // Starts from zero for each glide, since the ball's place is computed as start plus or minus
    // this count.
    m_moveCount = 0;
    if (start == target) {
        return;
    }
    const int step = target > start ? 1 : -1;
    // From 59 to 99 the step is 1 and the distance 40, about 1.2 s at 0.03 s a tick. The repeat
    // count bounds the glide even if the control slider is dragged away meanwhile.
    schedule(
        [this, start, step](float) {
            ++m_moveCount;
            m_displaySlider->setPercent(start + step * m_moveCount);
            // Compares with the control slider as it stands at this tick, so the glide also ends
            // if the user has moved that ball to where the display ball now is.
            if (m_displaySlider->getPercent() == m_slider->getPercent()) {
                unschedule(kMoveKey);
            }
        },
        kTick, static_cast<unsigned int>(std::abs(target - start)), 0.0f, kMoveKey);
}

void ZWaveLevelModel::onValuePush(const MYJson::Value& push) {
    // A push for another address changes nothing here, not even a running glide.
    if (const std::optional<MYJson::Value> value = valueAt(push, kLevelValue)) {
        m_value = zwave::readDimmerLevel(*value);
        updateValue();
        logRedraw(m_name, std::to_string(m_value));
    }
}

void ZWaveLevelModel::onSetReply(const netlink::Reply& reply) {
    takeSetReply(reply, m_replyMessage);
}
