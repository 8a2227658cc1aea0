// The new-device form in the design window: its rows for a sensor and for
// other devices, the custom configuration its save sends, when it says
// "Saved successfully!", and the configuration step it carries.
#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSelectListStd.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/zwave/devices/ZWaveAddDeviceSetting.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/RecordingSession.h"

#include <gtest/gtest.h>

namespace zwaveaddsettinggltest {

// The JSON payloads further down spell these ids out as 7020 and 3001, so a change here has to be
// made in those strings too.
constexpr uint32_t kNewDevice = 7020;
constexpr uint32_t kHub = 3001;

// Walks the tree depth first, a node's own text before its children's, and ends each text with a
// bar. Two texts "A list" and "On" give "A list|On|". Searching for "|On|" therefore matches a
// whole text and not the start of "On Off Switch", but it needs some other text in front of it, as
// the first one found has no leading bar.
std::string textsIn(tess::Node* node) {
    std::string out;
    if (auto* text = dynamic_cast<tess::ui::Text*>(node)) {
        out += text->getString() + "|";
    }
    for (tess::Node* child : node->getChildren()) {
        out += textsIn(child);
    }
    return out;
}

// With no message box on the scene this gives an empty string, so a search for a message fails in
// the test's expectation instead of on a null node.
std::string boxText(tess::Scene* scene) {
    tess::Node* box = scene->getChildByName("PopListView");
    return box != nullptr ? textsIn(box) : std::string();
}

// Each test gets a model holding one hub and one new device, puts the form on the scene with
// show(), and plays the server with deliver(). What the form sends is read back from the recording
// session, and what it says from the message box on the scene.
class ZWaveAddDeviceSettingInputGLTest : public tess::test::DesignWindowGLTest {
protected:
    ZWaveAddDeviceSettingInputGLTest() : DesignWindowGLTest(1700000000, true) {}

    void SetUp() override {
        DesignWindowGLTest::SetUp();
        // The window exists only after the base SetUp has run. Skipping returns from here, and the
        // test body is then not run either.
        if (!window) {
            GTEST_SKIP() << "no GL window";
        }
        // The tests compare texts in English, so the language is fixed before any form is built.
        Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
        MYJson::Value list(MYJson::arrayValue);
        list.append(zwavetest::controllerObject(9001, kHub, 0xC0FFEE, "Hall hub"));
        scoped.model.initControllerList(list);
        MYJson::Value device = zwavetest::deviceObject(kNewDevice, 12);
        // The stored values differ from every choice the tests offer, which lets a saved
        // configuration show what was replaced and what was kept. The form has no row for "room";
        // it is there to prove that unrelated keys survive a save.
        device["custom_config"] = R"({"icon":5,"models":[7],"room":"cellar","sensor_type":1})";
        scoped.model.updateDevice(kNewDevice, device);
    }

    ZWaveAddDeviceSetting* show(std::vector<unsigned int> classes, std::vector<ZWaveAddDeviceSetting::m_tempUI> choices) {
        ZWaveAddDeviceSetting* form =
            ZWaveAddDeviceSetting::create(WINSIZE, kNewDevice, kHub, 0xC0FFEE, classes, choices);
        EXPECT_NE(form, nullptr);
        scene->addChild(form);
        frame();
        return form;
    }

    // A frame from the server onto the bus, delivered now to the model and
    // to what the screen on the stage asked for or hears.
    void deliver(uint8_t cmd, uint8_t type, const std::string& payload) {
        session.push(cmd, payload, type, kHub, 1);
        session.drain();
    }

    // customConfig is JSON text inside the JSON payload, hence the two parses. It reads the last
    // frame sent, so call it while the save is still the latest one.
    MYJson::Value savedConfig() {
        return QelUtils::getJsonFromString(
            QelUtils::getJsonFromString(session.last().payload)["customConfig"].asString());
    }

    // Declared ahead of the session, so it is built first and destroyed last.
    zwavetest::ScopedModel scoped{qel::EventCustonListenerManager::getInstance()};
    tess::test::RecordingSession session;
};

TEST_F(ZWaveAddDeviceSettingInputGLTest, ASensorOffersTheAlarmTypeAndSavesItsPick) {
    // The 0x20 in the class list sets this form apart from the ones below, which pass 0x10 alone
    // and get no alarm type row. The single choice supplies the icon, 2, and the models, 3 and 1,
    // expected in the save.
    ZWaveAddDeviceSetting* form = show({0x10, 0x20}, {{2, "Multiple Level Switch", {3, 1}}});
    EXPECT_EQ(form->getListView()->getItems().size(), 3u) << "name, hub, alarm type";
    const std::string texts = textsIn(form);
    EXPECT_NE(texts.find("ADD ZWAVE DEVICE|"), std::string::npos);
    EXPECT_NE(texts.find("Hall hub|"), std::string::npos);
    EXPECT_NE(texts.find("Perimeter sensor|"), std::string::npos) << "the stored type 1 is not the start";
    EXPECT_EQ(form->getNameItem()->getString(), "") << "the name starts empty";
    screenshot("zwave-add-device-sensor.png");

    // An empty name stops the save before anything is sent; the box is the only result.
    form->doneCallback(nullptr);
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICE_SAVE), 0u);
    EXPECT_NE(boxText(scene).find("Name can't be empty"), std::string::npos);

    form->getNameItem()->setString("Cellar sensor");
    form->getAlarmTypeItem()->setSelect(3);
    form->doneCallback(nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICE_SAVE), 1u);
    EXPECT_EQ(session.last().destination, netlink::kServerAddress);
    EXPECT_EQ(QelUtils::getJsonFromString(session.last().payload)["name"].asString(), "Cellar sensor");
    // Whole texts are compared, so a lost or additional key fails as well. Icon, models and
    // sensor_type have replaced the stored 5, [7] and 1, while "room" is unchanged.
    EXPECT_EQ(QelUtils::getFastString(savedConfig()),
              zwavetest::pythonCompact(R"({"icon":2,"models":[3,1],"room":"cellar","sensor_type":3})"));

    // Nothing to configure: the successful save is the last step.
    deliver(FRAME_CMD_ZWAVE_DEVICE_SAVE, FRAME_CMD_RES,
            R"({"status":1,"deviceId":7020,"name":"Cellar sensor","customConfig":"{\"icon\":2,\"models\":[3,1]}"})");
    frame();
    // The model takes the name and the models from the reply, whose customConfig is again a quoted
    // JSON text.
    EXPECT_EQ(scoped.model.getDeviceInfoFromDeviceId(kNewDevice).name, "Cellar sensor");
    EXPECT_EQ(scoped.model.getDeviceInfoFromDeviceId(kNewDevice).models, (std::vector<uint32_t>{3, 1}));
    EXPECT_NE(boxText(scene).find("Saved successfully!"), std::string::npos);
}

TEST_F(ZWaveAddDeviceSettingInputGLTest, OtherDevicesSaveBypassAndKeepTheStoredPresentationWithoutOneChoice) {
    // With two choices and neither picked, the form has no kind to apply: icon 5 and models [7]
    // stay as stored. Only sensor_type changes, from 1 to 2.
    ZWaveAddDeviceSetting* form = show({0x10}, {{1, "a", {1}}, {3, "b", {3}}});
    EXPECT_EQ(form->getListView()->getItems().size(), 2u) << "name and hub only";
    EXPECT_FALSE(form->isSensor());
    form->getNameItem()->setString("Lamp");
    form->doneCallback(nullptr);
    EXPECT_EQ(QelUtils::getFastString(savedConfig()),
              zwavetest::pythonCompact(R"({"icon":5,"models":[7],"room":"cellar","sensor_type":2})"));

    deliver(FRAME_CMD_ZWAVE_DEVICE_SAVE, FRAME_CMD_RES, R"({"status":0})");
    frame();
    EXPECT_NE(boxText(scene).find("Your Camera/Z-Wave controller may be offline!"), std::string::npos);
    EXPECT_FALSE(form->isSettingSaved());
    // The typed "Lamp" must not reach the model when the save is refused.
    EXPECT_EQ(scoped.model.getDeviceInfoFromDeviceId(kNewDevice).name, "Device 7020");
}

TEST_F(ZWaveAddDeviceSettingInputGLTest, TheConfigurationStepSendsThePickedItemsValue) {
    tess::FileUtils* files = tess::FileUtils::getInstance();
    // Has to come before loadConfiguration(), which reads the product files found through this
    // path.
    files->addSearchPath(tess::test::inputPath("app/zwave", "database/"), true);
    MYJson::Value parameters = QelUtils::getJsonFromString(R"({"generic":16,"manufacturerId":"0x86",
        "productType":"5","productId":"1","classes":{"1":{"112":{"1":{"type":4,"value":"On"},"3":{"type":4,"value":"One"}}}}})");
    // Replaces the device from SetUp before the form is created. Under class 112, parameter 1 is
    // now "On" and parameter 3 is "One", the current values the lists are matched against.
    scoped.model.updateDevice(kNewDevice, zwavetest::deviceObject(kNewDevice, 12, parameters));
    ZWaveAddDeviceSetting* form = show({0x10}, {});
    form->loadConfiguration();
    ASSERT_EQ(form->getConfigurationList().size(), 5u) << "the broken product file is skipped";
    // Both lists match their current value; the first in list order decides.
    EXPECT_EQ(form->getReportLabel(), "A list");
    EXPECT_EQ(form->getReportValue(), "On");

    // The row: the first parameter in list order whose current value matches.
    tess::Node* row = form->getListView()->getChildByName(ZWaveAddDeviceSetting::kConfigurationRowName);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(textsIn(row).find("|A list|"), std::string::npos) << textsIn(row);
    EXPECT_NE(textsIn(row).find("|On|"), std::string::npos) << textsIn(row);
    screenshot("zwave-add-device-configuration.png");

    // Help, then another item from the value list.
    tapOn(row->getChildByName(ZWaveAddDeviceSetting::kHelpAreaName));
    EXPECT_NE(boxText(scene).find("Picks the mode."), std::string::npos) << boxText(scene);
    // The help box has the same node name as the result box, so if left in place it would break
    // the later check that no box is shown.
    scene->getChildByName("PopListView")->removeFromParent();
    tapOn(row->getChildByName(ZWaveAddDeviceSetting::kValueButtonName));
    auto* values = dynamic_cast<PopListView*>(scene->getChildByName(ZWaveAddDeviceSetting::kValueListName));
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->getItemList().size(), 3u);
    tapOn(values->getItemList()[0]); // "Off"
    step(0.5);
    EXPECT_NE(textsIn(row).find("|Off|"), std::string::npos) << textsIn(row);

    // Done sends the pick (157) before the save (153).
    form->getNameItem()->setString("Thermostat");
    form->doneCallback(nullptr);
    const std::vector<tess::test::RecordingSession::Frame> sent = session.frames();
    // Exactly two frames also shows that picking "Off" in the list sent nothing by itself; the
    // value waits for Done.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].cmd, FRAME_CMD_ZWAVE_CONFIG_SET);
    EXPECT_EQ(sent[0].destination, kHub);
    // "Off" goes out as its value "0" for parameter 1, addressed to the hub, with 12 as the
    // device's node id.
    EXPECT_EQ(sent[0].payload, zwavetest::pythonCompact(R"({"nodeId":12,"param":"1","value":"0","size":"1"})"));
    EXPECT_EQ(sent[1].cmd, FRAME_CMD_ZWAVE_DEVICE_SAVE);
    EXPECT_FALSE(form->isConfigSaved());
    // The save is confirmed first and the configuration second. Success may be announced only once
    // both replies are in.
    deliver(FRAME_CMD_ZWAVE_DEVICE_SAVE, FRAME_CMD_RES, R"({"status":1,"deviceId":7020,"name":"Thermostat"})");
    frame();
    EXPECT_EQ(scene->getChildByName("PopListView"), nullptr) << "the configuration is not confirmed yet";
    deliver(FRAME_CMD_ZWAVE_CONFIG_SET, FRAME_CMD_RES, R"({"status":1})");
    frame();
    EXPECT_TRUE(form->isConfigSaved());
    EXPECT_NE(boxText(scene).find("Saved successfully!"), std::string::npos);

    // The step's own checks, with texts the row does not hold.
    session.clear();
    EXPECT_FALSE(form->sendConfiguration("select", "x"));
    EXPECT_NE(boxText(scene).find("lableTitel cannot be empty"), std::string::npos);
    EXPECT_FALSE(form->sendConfiguration("A list", "select"));
    EXPECT_NE(boxText(scene).find("lableValue cannot be empty"), std::string::npos);
    EXPECT_TRUE(form->sendConfiguration("A list", "No such item"));
    EXPECT_EQ(session.size(), 0u) << "an item no parameter has sends nothing";
}

TEST_F(ZWaveAddDeviceSettingInputGLTest, EveryPushTakesTheOverlayAwayAndTheReportCompletesTheSave) {
    ZWaveAddDeviceSetting* form = show({0x10}, {{1, "On Off Switch", {1}}});
    ShowLoading(false, true, 120);
    // The push names device 7001, not the form's 7020, and still has to remove the overlay.
    deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, R"({"type":1,"deviceId":7001})");
    frame();
    EXPECT_EQ(scene->getChildByName("loading"), nullptr) << "any push hides the overlay on this form";

    // The discovery reply is not this form's.
    deliver(FRAME_CMD_ZWAVE_DISCOVERY, FRAME_CMD_RES, R"({"status":1})");
    EXPECT_EQ(scene->getChildByName("PopListView"), nullptr);

    form->getNameItem()->setString("Switch");
    form->doneCallback(nullptr);
    deliver(FRAME_CMD_ZWAVE_DEVICE_SAVE, FRAME_CMD_RES,
            R"({"status":1,"deviceId":7020,"name":"Switch","customConfig":"{\"icon\":1,\"models\":[1]}"})");
    frame();
    EXPECT_NE(boxText(scene).find("Saved successfully!"), std::string::npos);
    // Without this removal the last check could find the first box and pass even if the report
    // showed nothing.
    scene->getChildByName("PopListView")->removeFromParent();
    frame();
    // A later value report shows it again.
    deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ,
            R"({"type":2,"addrId":3001,"data":{"index":3,"valueIndex":1,"label":"LED Mode","value":"On"}})");
    frame();
    EXPECT_NE(boxText(scene).find("Saved successfully!"), std::string::npos);
    // The label and value come straight from the pushed report; no configuration was loaded in
    // this test.
    EXPECT_EQ(form->getReportLabel(), "LED Mode");
    EXPECT_EQ(form->getReportValue(), "On");
}

} // namespace zwaveaddsettinggltest
