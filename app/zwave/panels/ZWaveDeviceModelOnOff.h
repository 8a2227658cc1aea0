// The device panels of one on/off value: a picture at (150, 100) and two
// buttons at the right, the one that names the value's present state drawn
// with "zwave_device/zwave_device_bt_on.png", the other with
// "zwave_device/zwave_device_bt_off.png"; 0.9 x WIN_WIDTH by 200.
//
//   panel            model  value      upper / lower button    sends to
//   ZWaveModelSwitch      1  1/37/0     "ON" true / "OFF" false  server
//   ZWaveModelGarageDoor  9  1/37/0     "Open" true / "Close"    server
//                                       false
//   ZWaveModelLight       3  1/37/0     "ON" / "OFF"; the bulb   hub
//                                       yellow when on, white off
//   ZWaveModelBasic      99  1/32/0     "ON" 255 / "OFF" 0       hub
//   ZWaveModelTamper      -  1/32/0     as the basic panel       hub
//   ZWaveModelLock        -  1/98/0     "Unlock" false / "Lock"  hub
//                                       true, each only when it
//                                       changes the shown state
// A tap sends the button's value (a JSON boolean, or the basic panels'
// integer) every time unless said; the look changes with the push only.
// Every member takes the replies to 152.
//
// ZWaveModelBattery (model 100) is one line, 50 high: "Battery Level" and
// the level of 1/128/0 with "%"; its setValue (nothing calls it) goes to
// the server.
//
// Main thread only.
#pragma once

#include "app/zwave/panels/ZWaveDeviceModel.h"

#include <cstdint>
#include <string>

namespace tess::ui {
class Button;
class ImageView;
class Text;
} // namespace tess::ui

// What tells one on/off panel from another.
struct ZWaveOnOffLook {
    zwave::ValueAddress address;
    const char* offPicture = "";     // also the picture init loads
    const char* onPicture = nullptr; // null: the picture never changes
    bool tint = false;               // yellow on, white off (the light)
    const char* upperTitle = "ON";
    const char* lowerTitle = "OFF";
    bool upperMeansOn = true;        // the upper button names the true state
    bool byteValue = false;          // 255 / 0 as integers instead of true / false
    bool toServer = false;           // the set request goes to the server
    bool onlyOnChange = false;       // a tap sends only when it changes the shown state
    const char* name = "";           // the log's name of the panel
};

class ZWaveOnOffModel : public ZWaveDeviceModel {
public:
    static constexpr const char* kButtonOn = "zwave_device/zwave_device_bt_on.png";
    static constexpr const char* kButtonOff = "zwave_device/zwave_device_bt_off.png";
    static constexpr float kHeight = 200;

    bool init() override;
    void loadModel(unsigned int deviceId);
    // Draws the picture and the buttons from m_value.
    void updateValue();
    // The set-value command for the value as a tap on "on" (true) or "off"
    // (false) sends it.
    void setValue(bool on);
    void onValuePush(const MYJson::Value& push) override;

    bool isOn() const { return m_value != 0; }
    uint8_t getValue() const { return m_value; }
    tess::ui::ImageView* getPicture() const { return m_picture; }
    tess::ui::Button* getUpperButton() const { return m_upperButton; }
    tess::ui::Button* getLowerButton() const { return m_lowerButton; }
    // The files last given to the picture and to the buttons' normal look.
    const std::string& pictureFile() const { return m_pictureFile; }
    const std::string& upperFile() const { return m_upperFile; }
    const std::string& lowerFile() const { return m_lowerFile; }
    const ZWaveOnOffLook& look() const { return m_look; }

protected:
    explicit ZWaveOnOffModel(const ZWaveOnOffLook& look) : m_look(look) {}
    // The tap on the upper (true) or lower (false) button.
    virtual void tapped(bool upper);
    // A stored or pushed value as m_value holds it.
    uint8_t read(const MYJson::Value& value) const;
    // The value address's push: true when it was taken.
    bool takeValuePush(const MYJson::Value& push);
    // The picture and buttons for the state (true: the look's "on").
    void draw(bool on);

    const ZWaveOnOffLook& m_look;
    uint8_t m_value = 0; // 0 off; the low 8 bits of a byte value, else 0 or 1
    tess::ui::ImageView* m_picture = nullptr; // child
    tess::ui::Button* m_upperButton = nullptr; // child
    tess::ui::Button* m_lowerButton = nullptr; // child
    std::string m_pictureFile;
    std::string m_upperFile;
    std::string m_lowerFile;
};

class ZWaveModelSwitch : public ZWaveModelPanel<ZWaveModelSwitch, ZWaveOnOffModel> {
public:
    ZWaveModelSwitch();
};

class ZWaveModelGarageDoor : public ZWaveModelPanel<ZWaveModelGarageDoor, ZWaveOnOffModel> {
public:
    ZWaveModelGarageDoor();
};

class ZWaveModelLight : public ZWaveModelPanel<ZWaveModelLight, ZWaveOnOffModel> {
public:
    ZWaveModelLight();
};

class ZWaveModelBasic : public ZWaveModelPanel<ZWaveModelBasic, ZWaveOnOffModel> {
public:
    ZWaveModelBasic();
};

class ZWaveModelTamper : public ZWaveModelPanel<ZWaveModelTamper, ZWaveOnOffModel> {
public:
    ZWaveModelTamper();
};

class ZWaveModelLock : public ZWaveModelPanel<ZWaveModelLock, ZWaveOnOffModel> {
public:
    ZWaveModelLock();
};

class ZWaveModelBattery : public ZWaveModelPanel<ZWaveModelBattery> {
public:
    static constexpr float kHeight = 50;

    bool init() override;
    void loadModel(unsigned int deviceId);
    void updateValue();
    // 152 for 1/128/0 with the integer, to the server.
    void setValue(int value);
    void onValuePush(const MYJson::Value& push) override;

    uint8_t getValue() const { return m_value; }
    tess::ui::Text* getLevelText() const { return m_levelText; }

private:
    uint8_t m_value = 0;
    tess::ui::Text* m_titleText = nullptr; // child
    tess::ui::Text* m_levelText = nullptr; // child
};
