// The installed device's settings form and the configuration editor in the
// design window, with a model of the test's own and the recording session:
// the rows each shows for devices of the shipped database, what a tap, a
// pick or a press sends, and how the replies and the hub's pushes change
// the screen.
#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSelectListStd.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopEditBox.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/zwave/devices/ZWaveDeviceSetConfiguration.h"
#include "app/zwave/devices/ZWaveDeviceSettings.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/IMEDispatcher.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NodeTexts.h"
#include "tests/support/RecordingSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace zwavesettingsgltest {

using tess::EventKeyboard;
using tess::Node;
using tess::Vec2;

constexpr int64_t kNowSeconds = 1700000000;
constexpr uint32_t kSwitch = 7001;     // a heavy-duty switch of the shipped database (list, on/off, entry, button)
constexpr uint32_t kMultisensor = 7010; // a multisensor of the shipped database (a bitset: free entry)
constexpr uint32_t kHub = 3001;

MYJson::Value configNode(int type, const MYJson::Value& value) { return zwavetest::valueNode(type, value, "P"); }

MYJson::Value switchParameters() {
    MYJson::Value p(MYJson::objectValue);
    p["generic"] = 16;
    p["manufacturerId"] = "0x0086";
    p["productType"] = "0x0003";
    p["productId"] = "0x004E";
    p["classes"]["1"]["37"]["0"] = zwavetest::valueNode(0, false);
    p["classes"]["1"]["112"]["3"] = configNode(4, "Disable");
    p["classes"]["1"]["112"]["90"] = configNode(0, true);
    p["classes"]["1"]["112"]["91"] = configNode(2, 50);
    return p;
}

MYJson::Value sensorParameters() {
    MYJson::Value p(MYJson::objectValue);
    p["generic"] = 33;
    p["manufacturerId"] = "0086";
    p["productType"] = "0002";
    p["productId"] = "0064";
    p["classes"]["1"]["112"]["48"] = configNode(1, 0);
    return p;
}

// The texts inside node, each followed by "|".
std::string textsIn(Node* node) { return tess::test::textsIn(node, "|"); }

std::string boxText(tess::Scene* scene) { return textsIn(scene->getChildByName("PopListView")); }

class ZWaveDeviceSettingsInputGLTest : public tess::test::DesignWindowGLTest {
protected:
    ZWaveDeviceSettingsInputGLTest() : DesignWindowGLTest(kNowSeconds, true) {}

    void SetUp() override {
        DesignWindowGLTest::SetUp();
        if (!window) {
            GTEST_SKIP() << "no GL window";
        }
        Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
        MYJson::Value list(MYJson::arrayValue);
        list.append(zwavetest::controllerObject(9001, kHub, 0xC0FFEE, "Hall hub"));
        scoped.model.initControllerList(list);
        scoped.model.updateDevice(kSwitch, switchDevice());
        scoped.model.updateDevice(kMultisensor, zwavetest::deviceObject(kMultisensor, 9, sensorParameters()));
    }

    // The switch's record as the server first gives it.
    static MYJson::Value switchDevice() {
        MYJson::Value sw = zwavetest::deviceObject(kSwitch, 2, switchParameters());
        MYJson::Value config(MYJson::objectValue);
        config["icon"] = 3;
        config["models"].append(1);
        config["sensor_type"] = 0;
        config["room"] = "hall";
        sw["custom_config"] = QelUtils::getFastString(config);
        return sw;
    }
    // A sign-in again whose reply brings these devices on the hall hub.
    void signInAgain(const std::vector<MYJson::Value>& devices) {
        MYJson::Value reply(MYJson::objectValue);
        reply["status"] = 1;
        reply["zwaveControllerList"].append(zwavetest::controllerObject(9001, kHub, 0xC0FFEE, "Hall hub"));
        reply["zwaveDeviceList"] = MYJson::Value(MYJson::arrayValue);
        for (const MYJson::Value& device : devices) {
            reply["zwaveDeviceList"].append(device);
        }
        deliver(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, QelUtils::getFastString(reply));
        frame();
    }
    // The form's "Configuration" row tapped: the editor's page takes the
    // form's place (the middle pane of the program), the form leaves.
    void openConfiguration(ZWaveDeviceSettings* form) {
        Node* configuration = form->getListView()->getChildByName(ZWaveDeviceSettings::kConfigurationRowName);
        ASSERT_NE(configuration, nullptr);
        tess::ui::Button* open = nullptr;
        for (Node* child : configuration->getChildren()) {
            open = open != nullptr ? open : dynamic_cast<tess::ui::Button*>(child);
        }
        ASSERT_NE(open, nullptr);
        tapOn(open);
        scene->removeChild(form);
        frame();
    }
    // The multisensor as another device of the account has left it.
    static MYJson::Value sensorDevice(const std::string& name, const std::string& customConfig) {
        MYJson::Value device = zwavetest::deviceObject(kMultisensor, 9, sensorParameters());
        device["name"] = name;
        device["custom_config"] = customConfig;
        return device;
    }

    template <typename Screen>
    Screen* show(Screen* screen) {
        EXPECT_NE(screen, nullptr);
        scene->addChild(screen);
        frame();
        return screen;
    }

    // The rows of a screen's list, in order.
    static std::vector<tess::ui::Widget*> rows(tess::ui::ListView* list) {
        std::vector<tess::ui::Widget*> out;
        for (tess::ui::Widget* item : list->getItems()) {
            out.push_back(item);
        }
        return out;
    }

    // The row of the editor whose label reads `label`.
    static tess::ui::Widget* rowOf(ZWaveDeviceSetConfiguration* editor, const std::string& label) {
        for (tess::ui::Widget* row : rows(editor->getListView())) {
            for (Node* child : row->getChildren()) {
                auto* text = dynamic_cast<tess::ui::Text*>(child);
                if (text != nullptr && text->getString() == label) {
                    return row;
                }
            }
        }
        return nullptr;
    }

    // The row's own button with that title, or null.
    static tess::ui::Button* buttonTitled(Node* row, const std::string& title) {
        for (Node* child : row->getChildren()) {
            if (auto* button = dynamic_cast<tess::ui::Button*>(child); button != nullptr && button->getTitleText() == title) {
                return button;
            }
        }
        return nullptr;
    }

    // Scrolls the list so that the row sits in its middle, as a person would.
    void bringIntoView(tess::ui::ListView* list, Node* row) {
        frame();
        const float height = list->getContentSize().height;
        const float inner = list->getInnerContainerSize().height;
        float y = height / 2 - row->getPosition().y - row->getContentSize().height / 2;
        y = std::max(height - inner, std::min(0.0f, y));
        list->setInnerContainerPosition(tess::Vec2(0, y));
        frame();
    }

    // A frame from the server onto the bus, delivered now to the model and
    // to what the screen on the stage asked for or hears.
    void deliver(uint8_t cmd, uint8_t type, const std::string& payload) {
        session.push(cmd, payload, type, kHub, 1);
        session.drain();
    }

    MYJson::Value lastPayload() { return QelUtils::getJsonFromString(session.last().payload); }

    // A list row's value button tapped and one of its labels picked.
    void pickOn(ZWaveDeviceSetConfiguration* editor, const std::string& rowLabel, const std::string& label) {
        tess::ui::Widget* row = rowOf(editor, rowLabel);
        ASSERT_NE(row, nullptr) << rowLabel;
        tapOn(row->getChildByName(ZWaveDeviceSetConfiguration::kValueButtonName));
        auto* list = dynamic_cast<PopListView*>(scene->getChildByName("select"));
        ASSERT_NE(list, nullptr);
        for (tess::ui::Widget* item : list->getItemList()) {
            if (item->getName() == label) {
                tapOn(item);
                step(0.5);
                return;
            }
        }
        ADD_FAILURE() << "no " << label << " in the list of " << rowLabel;
    }

    zwavetest::ScopedModel scoped{qel::EventCustonListenerManager::getInstance()};
    tess::test::RecordingSession session;
};

TEST_F(ZWaveDeviceSettingsInputGLTest, TheEditorShowsEveryWritableParameterWithItsCurrentValue) {
    ZWaveDeviceSetConfiguration* editor = show(ZWaveDeviceSetConfiguration::create(WINSIZE, kSwitch));
    // Every parameter of the product file is writable.
    ASSERT_EQ(rows(editor->getListView()).size(), editor->getConfigurationList().size());
    ASSERT_GE(rows(editor->getListView()).size(), 15u);
    struct Case {
        const char* label;
        const char* shown; // the value text the row holds
    };
    const std::vector<Case> cases = {
        {"Current Overload Protection", "Disable"}, // list: the current value is one of its labels
        {"LED Mode", "select"},                     // list: no current value
        {"Enable Wattage Reports", "On"},           // on/off: true is not "0"
        {"Wattage threshold", "50"},                // text entry
    };
    for (const Case& c : cases) {
        tess::ui::Widget* row = rowOf(editor, c.label);
        ASSERT_NE(row, nullptr) << c.label;
        EXPECT_NE(textsIn(row).find(std::string("|") + c.shown + "|"), std::string::npos)
            << c.label << ": " << textsIn(row);
    }
    EXPECT_NE(buttonTitled(rowOf(editor, "Default Group Reports"), "Button"), nullptr);
    EXPECT_EQ(scene->getChildByName("PopListView"), nullptr) << "no box for a known product";
    screenshot("zwave-configuration-switch.png");
}

// The switch's parameters set elsewhere while its editor is open: a
// sign-in or a device list brings them, and the rows show them, as a push
// of one value does. A sign-in without the device list says nothing of
// the device: the rows stay.
TEST_F(ZWaveDeviceSettingsInputGLTest, TheEditorsRowsShowTheValuesASignInOrADeviceListBrings) {
    const auto setElsewhere = [] {
        MYJson::Value sw = switchDevice();
        MYJson::Value parameters = switchParameters();
        MYJson::Value& classes = parameters["classes"]["1"]["112"];
        classes["3"]["value"] = "Enable";
        classes["90"]["value"] = 0;
        classes["91"]["value"] = 70;
        sw["parameters"] = QelUtils::getFastString(parameters);
        return sw;
    };
    struct Road {
        const char* name;
        std::function<void(const MYJson::Value& device)> bring;
        bool follows;
    };
    const std::vector<Road> roads = {
        {"a sign-in", [this](const MYJson::Value& sw) { signInAgain({sw}); }, true},
        {"the device list read",
         [this](const MYJson::Value& sw) {
             MYJson::Value reply(MYJson::objectValue);
             reply["status"] = 1;
             reply["accountDeviceList"] = true;
             reply["deviceList"].append(sw);
             deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, QelUtils::getFastString(reply));
             frame();
         },
         true},
        {"a sign-in without the device list",
         [this](const MYJson::Value&) {
             deliver(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, R"({"status":1})");
             frame();
         },
         false},
    };
    // A pick list open at the change: its parameter's changed, the list
    // goes with no pick; another's, it stays.
    struct Open {
        const char* label;
        bool changes;
    };
    for (const Road& road : roads) {
        for (const Open& open : {Open{"Current Overload Protection", true}, Open{"LED Mode", false}}) {
            SCOPED_TRACE(std::string(road.name) + ", the list of " + open.label + " open");
            signInAgain({switchDevice()});
            ZWaveDeviceSetConfiguration* editor = show(ZWaveDeviceSetConfiguration::create(WINSIZE, kSwitch));
            ASSERT_NE(textsIn(rowOf(editor, "Wattage threshold")).find("|50|"), std::string::npos);
            tapOn(rowOf(editor, open.label)->getChildByName(ZWaveDeviceSetConfiguration::kValueButtonName));
            ASSERT_NE(scene->getChildByName("select"), nullptr);
            road.bring(setElsewhere());
            frame();
            struct Shown {
                const char* label;
                const char* before;
                const char* after;
            };
            for (const Shown& row : {Shown{"Current Overload Protection", "Disable", "Enable"},
                                     Shown{"Enable Wattage Reports", "On", "Off"},
                                     Shown{"Wattage threshold", "50", "70"}}) {
                const std::string want = std::string("|") + (road.follows ? row.after : row.before) + "|";
                EXPECT_NE(textsIn(rowOf(editor, row.label)).find(want), std::string::npos)
                    << row.label << ": " << textsIn(rowOf(editor, row.label));
            }
            EXPECT_EQ(scene->getChildByName("select") == nullptr, road.follows && open.changes);
            removeOpenPickLists();
            step(0.5);
            EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_VALUE_SET), 0u) << "nothing the person did not choose";
            scene->removeChild(editor);
            frame();
        }
    }
}

TEST_F(ZWaveDeviceSettingsInputGLTest, APickSendsTheLabelAndAPushRebuildsTheRows) {
    ZWaveDeviceSetConfiguration* editor = show(ZWaveDeviceSetConfiguration::create(WINSIZE, kSwitch));
    tess::ui::Widget* row = rowOf(editor, "Current Overload Protection");
    ASSERT_NE(row, nullptr);
    tapOn(row->getChildByName(ZWaveDeviceSetConfiguration::kValueButtonName));
    auto* list = dynamic_cast<PopListView*>(scene->getChildByName("select"));
    ASSERT_NE(list, nullptr);
    screenshot("zwave-configuration-pick.png");
    Node* enable = nullptr;
    for (tess::ui::Widget* item : list->getItemList()) {
        if (item->getName() == "Enable") {
            enable = item;
        }
    }
    ASSERT_NE(enable, nullptr);
    tapOn(enable);
    step(0.5);
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_VALUE_SET), 1u);
    EXPECT_EQ(session.last().destination, kHub);
    EXPECT_EQ(session.last().crypto, kCryptoAES);
    EXPECT_EQ(session.last().payload,
              zwavetest::pythonCompact(
                  R"({"deviceId":7001,"nodeId":2,"instance":1,"classId":112,"index":3,"value":"Enable"})"));
    EXPECT_NE(scene->getChildByName("loading"), nullptr);

    deliver(FRAME_CMD_ZWAVE_VALUE_SET, FRAME_CMD_RES, R"({"status":0})");
    frame();
    frame();
    EXPECT_EQ(scene->getChildByName("loading"), nullptr);
    EXPECT_NE(boxText(scene).find("Your Camera/Z-Wave controller may be offline!"), std::string::npos);
    EXPECT_NE(textsIn(rowOf(editor, "Current Overload Protection")).find("|Disable|"), std::string::npos)
        << "refused: the row shows the device's value again";
    hideMessageBox();

    // A refusal that gives its reason says it.
    pickOn(editor, "Current Overload Protection", "Enable");
    deliver(FRAME_CMD_ZWAVE_VALUE_SET, FRAME_CMD_RES, R"({"status":0,"message":"No such value on this node"})");
    frame();
    frame();
    EXPECT_NE(boxText(scene).find("No such value on this node"), std::string::npos) << boxText(scene);
    EXPECT_EQ(boxText(scene).find("may be offline"), std::string::npos);
    EXPECT_NE(textsIn(rowOf(editor, "Current Overload Protection")).find("|Disable|"), std::string::npos);
    hideMessageBox();

    // Not sent at all (the link down): the box of the refused send, and the
    // device's value.
    session.setLinked(false);
    pickOn(editor, "Current Overload Protection", "Enable");
    frame();
    frame();
    EXPECT_NE(textsIn(rowOf(editor, "Current Overload Protection")).find("|Disable|"), std::string::npos);
    hideMessageBox();
    session.setLinked(true);

    // The hub reports another value: every row comes back from the model.
    const std::string push = R"({"type":2,"addrId":3001,"data":{"homeId":12648430,"nodeId":2,"instance":1,
        "classId":112,"index":20,"type":4,"value":"On"}})";
    deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, push);
    frame();
    EXPECT_NE(textsIn(rowOf(editor, "LED Mode")).find("|On|"), std::string::npos);
    EXPECT_NE(textsIn(rowOf(editor, "Current Overload Protection")).find("|Disable|"), std::string::npos)
        << "the unconfirmed pick gives way to the model's value";

    // Another instance, another node or another class: no rebuild.
    Node* before = rowOf(editor, "LED Mode");
    for (const char* other : {R"({"type":2,"addrId":3001,"data":{"homeId":12648430,"nodeId":2,"instance":2,"classId":112,"index":20,"value":"x"}})",
                              R"({"type":2,"addrId":3001,"data":{"homeId":12648430,"nodeId":3,"instance":1,"classId":112,"index":20,"value":"x"}})",
                              R"({"type":2,"addrId":3001,"data":{"homeId":1,"nodeId":2,"instance":1,"classId":112,"index":20,"value":"x"}})",
                              R"({"type":2,"addrId":3001,"data":{"homeId":12648430,"nodeId":2,"instance":1,"classId":37,"index":0,"value":true}})"}) {
        deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, other);
        EXPECT_EQ(rowOf(editor, "LED Mode"), before) << other;
    }

    // Off the stage it no longer watches the model.
    const size_t watching = scoped.model.watcherCount();
    editor->retain();
    scene->removeChild(editor);
    EXPECT_EQ(scoped.model.watcherCount(), watching - 1);
    deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, push);
    EXPECT_EQ(rowOf(editor, "LED Mode"), before) << "no rebuild off the stage";
    editor->release();
}

TEST_F(ZWaveDeviceSettingsInputGLTest, OnOffAndPressButtonSendTheirValues) {
    ZWaveDeviceSetConfiguration* editor = show(ZWaveDeviceSetConfiguration::create(WINSIZE, kSwitch));
    bringIntoView(editor->getListView(), rowOf(editor, "Enable Wattage Reports"));
    tapOn(rowOf(editor, "Enable Wattage Reports")->getChildByName(ZWaveDeviceSetConfiguration::kValueButtonName));
    auto* list = dynamic_cast<PopListView*>(scene->getChildByName("select"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItemList().size(), 2u);
    tapOn(list->getItemList()[1]); // "Off"
    step(0.5);
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_VALUE_SET), 1u);
    EXPECT_EQ(lastPayload()["value"].asString(), "0");
    EXPECT_TRUE(lastPayload()["value"].isString());
    EXPECT_EQ(lastPayload()["index"].asInt(), 90);
    HideLoading();
    session.clear();

    tess::ui::Widget* row = rowOf(editor, "Default Group Reports");
    tess::ui::Button* button = buttonTitled(row, "Button");
    ASSERT_NE(button, nullptr);
    bringIntoView(editor->getListView(), row);
    const tess::Vec2 centre = centreOf(button);
    touchBegin(centre);
    frame();
    EXPECT_EQ(button->getOpacity(), 100);
    touchEnd(centre);
    frame();
    EXPECT_EQ(button->getOpacity(), 255);
    touchBegin(centre);
    touchMove(tess::Vec2(centre.x, centre.y + 300));
    touchEnd(tess::Vec2(centre.x, centre.y + 300)); // ends outside: cancelled
    frame();
    EXPECT_EQ(button->getOpacity(), 255) << "a cancelled press is released too";
    const std::vector<tess::test::RecordingSession::Frame> sent = session.frames(FRAME_CMD_ZWAVE_VALUE_SET);
    ASSERT_EQ(sent.size(), 4u);
    const std::vector<bool> values = {true, false, true, false};
    for (size_t i = 0; i < sent.size(); ++i) {
        const MYJson::Value payload = QelUtils::getJsonFromString(sent[i].payload);
        EXPECT_TRUE(payload["value"].isBool());
        EXPECT_EQ(payload["value"].asBool(), values[i]) << i;
        EXPECT_EQ(payload["index"].asInt(), 100);
    }
    EXPECT_EQ(scene->getChildByName("loading"), nullptr) << "the press button waits for nothing";
}

TEST_F(ZWaveDeviceSettingsInputGLTest, ANumberRowRefusesWhatTheParameterCannotTakeAndSendsNothing) {
    tess::test::LogCapture log;
    ZWaveDeviceSetConfiguration* editor = show(ZWaveDeviceSetConfiguration::create(WINSIZE, kMultisensor));
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("       productId = "), std::string::npos) << "the index walk is not logged";
        EXPECT_EQ(line.find("stdType"), std::string::npos) << "nor every parameter";
        EXPECT_FALSE(line.find_first_not_of(" \n") == std::string::npos) << "no blank lines";
    }
    EXPECT_LT(log.lines().size(), 200u) << "not the whole database";
    tess::ui::Widget* row = rowOf(editor, "On time");
    ASSERT_NE(row, nullptr);
    ItemPopEditBox* cell = nullptr;
    for (Node* child : row->getChildren()) {
        cell = cell != nullptr ? cell : dynamic_cast<ItemPopEditBox*>(child);
    }
    ASSERT_NE(cell, nullptr);
    const std::string shown = cell->getString();
    // The database gives the multisensor's "On time" as a short of 10 to 3600.
    for (const char* refused : {"abc", "99999999", "9", "3601", "12.5"}) {
        tess::test::LogCapture boxes;
        cell->setString(refused);
        EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_VALUE_SET), 0u) << refused;
        EXPECT_TRUE(boxes.contains("PopListView: message box \"Please enter a whole number from 10 to 3600.\""))
            << refused;
        EXPECT_EQ(cell->getString(), shown) << "the device's value again";
        scene->removeChildByName("PopListView");
    }
    cell->setString("3600");
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_VALUE_SET), 1u);
    EXPECT_EQ(lastPayload()["value"].asString(), "3600");
    EXPECT_EQ(lastPayload()["index"].asInt(), 3);
    HideLoading();
}

TEST_F(ZWaveDeviceSettingsInputGLTest, AFreeEntryRowSubmitsItsTextAndUnknownProductsSayTheyCannotBeSet) {
    ZWaveDeviceSetConfiguration* editor = show(ZWaveDeviceSetConfiguration::create(WINSIZE, kMultisensor));
    tess::ui::Widget* row = rowOf(editor, "Enable/disable to send a report on Threshold");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getContentSize().height, 300) << "a free entry row is 100 taller";
    tess::ui::Button* submit = buttonTitled(row, "Submit");
    ASSERT_NE(submit, nullptr);
    bringIntoView(editor->getListView(), row);
    screenshot("zwave-configuration-multisensor.png");
    tapOn(submit);
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_VALUE_SET), 1u);
    EXPECT_EQ(lastPayload()["value"].asString(), "0");
    EXPECT_EQ(lastPayload()["index"].asInt(), 48);
    HideLoading();

    // A device the database does not know.
    scene->removeChild(editor);
    show(ZWaveDeviceSetConfiguration::create(WINSIZE, 4242));
    EXPECT_NE(boxText(scene).find("This configuration cannot be set."), std::string::npos);
}

TEST_F(ZWaveDeviceSettingsInputGLTest, LongLabelsWrapAndTheRowRulesHold) {
    // A product of the hand-made database (tests/app/zwave/inputs/database).
    tess::FileUtils::getInstance()->addSearchPath(tess::test::inputPath("app/zwave", "database/"), true);
    MYJson::Value parameters = QelUtils::getJsonFromString(
        R"({"generic":16,"manufacturerId":"86","productType":"8","productId":"1",
            "classes":{"1":{"37":{"0":{"type":0,"value":false}}}}})");
    scoped.model.updateDevice(4300, zwavetest::deviceObject(4300, 30, parameters));
    ZWaveDeviceSetConfiguration* editor = show(ZWaveDeviceSetConfiguration::create(WINSIZE, 4300));
    const std::vector<tess::ui::Widget*> shown = rows(editor->getListView());
    // "true" hides a row; "True" does not.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(rowOf(editor, "Read only"), nullptr);
    EXPECT_NE(rowOf(editor, "Capital read only"), nullptr);

    const float room = WINSIZE.width - 3 * UI_MARGIN;
    const std::vector<std::pair<size_t, float>> wrapped = {{0, 168}, {1, 268}}; // text entry, free entry
    for (const auto& [parameter, extra] : wrapped) {
        tess::ui::Text* measure =
            tess::ui::Text::create(editor->getConfigurationList()[parameter].label, FONT_Regular, app_size_large);
        ASSERT_NE(measure, nullptr);
        const int lines = static_cast<int>(measure->getContentSize().width / room);
        ASSERT_GE(lines, 2) << "the fixture's label runs over two widths";
        EXPECT_EQ(shown[parameter]->getContentSize().height, 32 * lines + extra) << parameter;
    }
    screenshot("zwave-configuration-long-labels.png");

    // A list without items shows "select" and opens an empty pick list.
    tess::ui::Widget* list = rowOf(editor, "A list without items");
    EXPECT_NE(textsIn(list).find("|select|"), std::string::npos);
    bringIntoView(editor->getListView(), list);
    tapOn(list->getChildByName(ZWaveDeviceSetConfiguration::kValueButtonName));
    auto* pick = dynamic_cast<PopListView*>(scene->getChildByName("select"));
    ASSERT_NE(pick, nullptr);
    EXPECT_TRUE(pick->getItemList().empty());
    pick->removeFromParent();

    // No type: a free entry row; a number that is not one is sent as 0.
    tess::ui::Widget* untyped = rowOf(editor, "No type and no number");
    ASSERT_NE(buttonTitled(untyped, "Submit"), nullptr);
    bringIntoView(editor->getListView(), untyped);
    tapOn(buttonTitled(untyped, "Submit"));
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_VALUE_SET), 1u);
    EXPECT_EQ(session.last().payload, zwavetest::pythonCompact(
                                          R"({"deviceId":4300,"nodeId":30,"instance":1,"classId":112,"index":0,"value":""})"));
}

TEST_F(ZWaveDeviceSettingsInputGLTest, TheSettingsFormSavesTheNameIconAndKeepsOtherKeys) {
    ZWaveDeviceSettings* form = show(ZWaveDeviceSettings::create(WINSIZE, kSwitch));
    const std::string texts = textsIn(form);
    for (const char* shown : {"SETTINGS", "Name", "Device 7001", "Hub", "Hall hub", "Icon", "On Off Light",
                              "Configuration", "set", "Remove device if failed"}) {
        EXPECT_NE(texts.find(std::string(shown) + "|"), std::string::npos) << shown << " in " << texts;
    }
    EXPECT_EQ(texts.find("Alarm Type"), std::string::npos) << "a switch has no alarm type";
    // The hub row only shows the hub: taps do nothing.
    auto* hub = dynamic_cast<UIEditCellButton*>(rows(form->getListView())[1]);
    ASSERT_NE(hub, nullptr);
    EXPECT_FALSE(hub->getButton()->isEnabled());
    // Class 16 offers the two switch presentations; icon 3 is the second.
    ASSERT_EQ(form->getGenericUIList().size(), 2u);
    EXPECT_EQ(form->getIconItem()->getState(), 1);
    screenshot("zwave-settings-switch.png");

    form->getNameItem()->setString("Hall heater");
    form->getIconItem()->setSelect(0);
    form->doneCallback(nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICE_SAVE), 1u);
    EXPECT_EQ(session.last().destination, netlink::kServerAddress);
    const MYJson::Value request = lastPayload();
    EXPECT_EQ(request["deviceId"].asUInt(), kSwitch);
    EXPECT_EQ(request["name"].asString(), "Hall heater");
    EXPECT_EQ(request["customConfig"].asString(),
              zwavetest::pythonCompact(R"({"icon":1,"models":[1],"sensor_type":2,"room":"hall"})"));
    EXPECT_NE(scene->getChildByName("loading"), nullptr);

    const std::string reply = R"({"status":1,"deviceId":7001,"name":"Hall heater","customConfig":"{\"icon\":1,\"models\":[1,100]}"})";
    deliver(FRAME_CMD_ZWAVE_DEVICE_SAVE, FRAME_CMD_RES, reply);
    frame();
    EXPECT_EQ(scene->getChildByName("loading"), nullptr);
    const ZWaveData::t_ZWaveDevice saved = scoped.model.getDeviceInfoFromDeviceId(kSwitch);
    EXPECT_EQ(saved.name, "Hall heater");
    EXPECT_EQ(saved.icon, 1u);
    EXPECT_EQ(saved.models, (std::vector<uint32_t>{1, 100}));
    EXPECT_NE(boxText(scene).find("Saved successfully!"), std::string::npos);
    EXPECT_TRUE(form->isSettingSaved());
}

// Done while the link is connected but has not signed in (between two
// sign-ins): the save waits for the sign-in in the session's queue under
// the overlay, rather than be written where no session reads it, and the
// answer after the sign-in saves it. On the registration server no sign-in
// is to come: it is not sent, and the form says so.
TEST_F(ZWaveDeviceSettingsInputGLTest, DoneBetweenTwoSignInsWaitsForTheSignInOrSaysItCannotGo) {
    struct Case {
        const char* name;
        bool registrationServer;
    };
    for (const Case& given : {Case{"between-sign-ins", false}, Case{"registration-server", true}}) {
        SCOPED_TRACE(given.name);
        session.clear();
        session.setLoginSuccess(false);
        session.setRegisterServer(given.registrationServer);
        ZWaveDeviceSettings* form = show(ZWaveDeviceSettings::create(WINSIZE, kSwitch));
        form->getNameItem()->setString("Hall heater");
        form->doneCallback(nullptr);
        frame();
        if (given.registrationServer) {
            EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICE_SAVE), 0u);
            EXPECT_NE(boxText(scene).find("Cannot connect to server. Please try again Later!"), std::string::npos);
            EXPECT_EQ(scene->getChildByName("loading"), nullptr);
            continue;
        }
        ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICE_SAVE), 1u);
        EXPECT_EQ(session.last().road, tess::test::RecordingSession::Road::QueuedIfLinked)
            << "queued for the sign-in, not written on the link now";
        EXPECT_NE(scene->getChildByName("loading"), nullptr);
        EXPECT_EQ(boxText(scene), "");
        session.setLoginSuccess(true);
        deliver(FRAME_CMD_ZWAVE_DEVICE_SAVE, FRAME_CMD_RES,
                R"({"status":1,"deviceId":7001,"name":"Hall heater","customConfig":"{\"icon\":3,\"models\":[1]}"})");
        frame();
        EXPECT_EQ(scoped.model.getDeviceInfoFromDeviceId(kSwitch).name, "Hall heater");
        EXPECT_NE(boxText(scene).find("Saved successfully!"), std::string::npos);
    }
}

TEST_F(ZWaveDeviceSettingsInputGLTest, EditsMadeBeforeOpeningConfigurationAreThereOnReturnAndSaved) {
    ZWaveDeviceSettings* form = show(ZWaveDeviceSettings::create(WINSIZE, kMultisensor));
    form->getNameItem()->setString("Cellar");
    form->getAlarmTypeItem()->setSelect(1);
    form->getIconItem()->setSelect(0);
    ASSERT_NO_FATAL_FAILURE(openConfiguration(form));

    // The editor's way back brings the edits; Done saves them.
    ZWaveDeviceSettings* back = show(ZWaveDeviceSettings::createResuming(WINSIZE, kMultisensor));
    EXPECT_EQ(back->getNameItem()->getString(), "Cellar");
    EXPECT_EQ(back->getAlarmTypeItem()->getState(), 1);
    EXPECT_EQ(back->getIconItem()->getState(), 0);
    screenshot("zwave-settings-after-configuration.png");
    back->doneCallback(nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICE_SAVE), 1u);
    EXPECT_EQ(lastPayload()["name"].asString(), "Cellar");
    const MYJson::Value config = QelUtils::getJsonFromString(lastPayload()["customConfig"].asString());
    EXPECT_EQ(config["sensor_type"].asInt(), 1);
    EXPECT_EQ(config["icon"].asUInt(), 8u);
    HideLoading();
    scene->removeChild(back);

    // Any other way in starts from the model, and the draft is gone.
    ZWaveDeviceSettings* fresh = show(ZWaveDeviceSettings::create(WINSIZE, kMultisensor));
    EXPECT_EQ(fresh->getNameItem()->getString(), "Device 7010");
    scene->removeChild(fresh);
    EXPECT_EQ(show(ZWaveDeviceSettings::createResuming(WINSIZE, kMultisensor))->getNameItem()->getString(),
              "Device 7010");
    // A draft of one device is not another's.
    EXPECT_EQ(show(ZWaveDeviceSettings::createResuming(WINSIZE, kSwitch))->getNameItem()->getString(), "Device 7001");
}

TEST_F(ZWaveDeviceSettingsInputGLTest, TheSettingsFormRefusesAnEmptyNameAndShowsTheAlarmTypeOfSensors) {
    // A stored alarm type past the list shows and saves the last entry.
    MYJson::Value device = zwavetest::deviceObject(kMultisensor, 9, sensorParameters());
    device["custom_config"] = R"({"icon":98,"models":[98,100],"sensor_type":7})";
    scoped.model.updateDevice(kMultisensor, device);
    ZWaveDeviceSettings* form = show(ZWaveDeviceSettings::create(WINSIZE, kMultisensor));
    EXPECT_TRUE(form->isSensor());
    EXPECT_NE(textsIn(form).find("Alarm Type|"), std::string::npos);
    EXPECT_EQ(form->getAlarmTypeItem()->getText(), "Alarm sensor");
    screenshot("zwave-settings-sensor.png");

    form->getNameItem()->setString("");
    form->doneCallback(nullptr);
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICE_SAVE), 0u);
    EXPECT_NE(boxText(scene).find("Name can't be empty"), std::string::npos);

    form->getNameItem()->setString("Cellar");
    form->doneCallback(nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICE_SAVE), 1u);
    const MYJson::Value config = QelUtils::getJsonFromString(lastPayload()["customConfig"].asString());
    EXPECT_EQ(config["sensor_type"].asInt(), 3);
    EXPECT_EQ(config["icon"].asUInt(), 98u);
    EXPECT_EQ(QelUtils::getFastString(config["models"]), "[98]\n") << "no battery panel: it reports none";
    HideLoading();

    // The same device reporting a battery keeps the panel.
    MYJson::Value withBattery = sensorParameters();
    withBattery["classes"]["2"]["128"]["0"] = zwavetest::valueNode(1, 87);
    device["parameters"] = QelUtils::getFastString(withBattery);
    scoped.model.updateDevice(kMultisensor, device);
    session.clear();
    form->doneCallback(nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICE_SAVE), 1u);
    EXPECT_EQ(QelUtils::getFastString(QelUtils::getJsonFromString(lastPayload()["customConfig"].asString())["models"]),
              "[98,100]\n");

    session.setLinked(false);
    HideLoading();
    form->doneCallback(nullptr);
    frame();
    EXPECT_NE(boxText(scene).find("Cannot connect to server. Please try again Later!"), std::string::npos);
    EXPECT_EQ(scene->getChildByName("loading"), nullptr);
}

TEST_F(ZWaveDeviceSettingsInputGLTest, AFailedDeviceIsTestedAndRemovedThroughItsHub) {
    ZWaveDeviceSettings* form = show(ZWaveDeviceSettings::create(WINSIZE, kSwitch));
    form->removeCallback(nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_NODE_FAILED_TEST), 1u);
    EXPECT_EQ(session.last().destination, kHub);
    EXPECT_EQ(session.last().payload, "{\"nodeId\":2}\n");
    EXPECT_NE(scene->getChildByName("loading"), nullptr);
    deliver(FRAME_CMD_ZWAVE_NODE_FAILED_TEST, FRAME_CMD_RES, R"({"status":1})");
    EXPECT_NE(scene->getChildByName("loading"), nullptr) << "the overlay waits for the progress";

    // Another hub's progress changes nothing.
    deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ,
            R"({"type":3,"addrId":3002,"data":{"command":6,"commandError":0,"commandStata":10}})");
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_NODE_FAILED_REMOVE), 0u);
    deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ,
            R"({"type":3,"addrId":3001,"data":{"command":6,"commandError":1,"commandStata":10}})");
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_NODE_FAILED_REMOVE), 0u) << "an error stops the dialogue";
    deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ,
            R"({"type":3,"addrId":3001,"data":{"command":6,"commandError":0,"commandStata":10}})");
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_NODE_FAILED_REMOVE), 1u);
    EXPECT_EQ(session.last().destination, kHub);
    EXPECT_EQ(session.last().payload, "{\"nodeId\":2}\n");

    deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, R"({"type":5,"deviceId":7001,"name":"Hall switch"})");
    frame();
    EXPECT_FALSE(scoped.model.getIsDevice(kSwitch));
    EXPECT_TRUE(scoped.model.getIsDevice(kMultisensor));
    EXPECT_NE(boxText(scene).find("The zwave Device(Hall switch) has been deleted"), std::string::npos)
        << boxText(scene);
}

TEST_F(ZWaveDeviceSettingsInputGLTest, TheRemovalBoxTakesThePlaceOfTheOpenIconList) {
    ZWaveDeviceSettings* form = show(ZWaveDeviceSettings::create(WINSIZE, kSwitch));
    tapOn(form->getIconItem());
    frame();
    ASSERT_NE(scene->getChildByName(UIEditCellButton::kListName), nullptr) << "the icon pick list";
    deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, R"({"type":5,"deviceId":7001,"name":"Hall switch"})");
    frame();
    EXPECT_EQ(scene->getChildByName(UIEditCellButton::kListName), nullptr)
        << "a list of the removed device's page: none of it shows round the box";
    EXPECT_NE(boxText(scene).find("The zwave Device(Hall switch) has been deleted"), std::string::npos)
        << boxText(scene);
}

// A sign-in whose reply no longer holds the form's device (its controller
// reset while the link was down, say) takes the form away as the hub's
// removal push does: its icon list first, then the removal box with the
// name the device last had, once; a sign-in that keeps the device leaves
// the form as it is.
TEST_F(ZWaveDeviceSettingsInputGLTest, ASignInWithoutTheDeviceTakesItsFormAwayAsARemoval) {
    const auto signIn = [this](std::initializer_list<uint32_t> ids) {
        MYJson::Value reply(MYJson::objectValue);
        reply["status"] = 1;
        reply["zwaveControllerList"].append(zwavetest::controllerObject(9001, kHub, 0xC0FFEE, "Hall hub"));
        reply["zwaveDeviceList"] = MYJson::Value(MYJson::arrayValue);
        for (uint32_t id : ids) {
            MYJson::Value device = zwavetest::deviceObject(id, id == kSwitch ? 2 : 9);
            device["name"] = id == kSwitch ? "Hall switch" : "Multisensor";
            reply["zwaveDeviceList"].append(device);
        }
        deliver(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, QelUtils::getFastString(reply));
        frame();
    };
    const std::string removed = "The zwave Device(Hall switch) has been deleted";
    ZWaveDeviceSettings* form = show(ZWaveDeviceSettings::create(WINSIZE, kSwitch));
    tapOn(form->getIconItem());
    frame();
    ASSERT_NE(scene->getChildByName(UIEditCellButton::kListName), nullptr) << "the icon pick list";

    signIn({kSwitch}); // the switch stays (renamed), the multisensor goes
    EXPECT_NE(scene->getChildByName(UIEditCellButton::kListName), nullptr) << "the form's device is still there";
    EXPECT_EQ(scene->getChildByName("PopListView"), nullptr);

    tess::test::LogCapture log;
    signIn({kMultisensor});
    EXPECT_EQ(scene->getChildByName(UIEditCellButton::kListName), nullptr)
        << "the icon list of a device that has gone does not stay round the box";
    EXPECT_NE(boxText(scene).find(removed), std::string::npos) << boxText(scene);
    EXPECT_TRUE(log.contains("ZWaveSettings: device 7001 is no longer the account's; its form goes"));

    scene->removeChildByName("PopListView", true);
    signIn({});
    EXPECT_EQ(scene->getChildByName("PopListView"), nullptr) << "told once";

    // A form that is not on the stage shows nothing for its device.
    signIn({kSwitch, kMultisensor});
    tess::RefPtr<ZWaveDeviceSettings> offStage(ZWaveDeviceSettings::create(WINSIZE, kMultisensor));
    signIn({kSwitch});
    EXPECT_EQ(scene->getChildByName("PopListView"), nullptr);
}

// The device renamed (and given another icon and alarm type) on another
// device of the account while its form is open here: the sign-in that
// follows shows the new values in the rows the user has not changed, and
// Done sends the user's changes over the record as the server holds it,
// never the name the form was opened with. A sign-in that changes only
// the icon and the alarm type (the model tells no list change for it)
// reaches Done all the same.
TEST_F(ZWaveDeviceSettingsInputGLTest, ARecordASignInChangedShowsInTheRowsLeftAndDoneSendsNoStaleField) {
    const std::string opened = R"({"icon":1,"models":[1],"sensor_type":0})";
    const std::string elsewhere = R"({"icon":8,"models":[8],"sensor_type":1,"room":"cellar"})";
    struct Case {
        const char* name;
        const char* renamed;                            // the name the sign-in brings
        std::function<void(ZWaveDeviceSettings*)> edit; // the user's, before the sign-in
        const char* nameShown;                          // after the sign-in, and sent
        int alarmShown;                                 // the alarm type row, and "sensor_type" sent
    };
    const std::vector<Case> cases = {
        {"nothing changed", "Cellar sensor", [](ZWaveDeviceSettings*) {}, "Cellar sensor", 1},
        {"the name typed", "Cellar sensor",
         [](ZWaveDeviceSettings* form) { form->getNameItem()->setString("Loft sensor"); }, "Loft sensor", 1},
        {"the alarm type picked", "Cellar sensor",
         [](ZWaveDeviceSettings* form) { form->getAlarmTypeItem()->setSelect(2); }, "Cellar sensor", 2},
        {"the icon and alarm type alone changed elsewhere", "Device 7010", [](ZWaveDeviceSettings*) {}, "Device 7010",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signInAgain({switchDevice(), sensorDevice("Device 7010", opened)});
        ZWaveDeviceSettings* form = show(ZWaveDeviceSettings::create(WINSIZE, kMultisensor));
        ASSERT_EQ(form->getNameItem()->getString(), "Device 7010");
        ASSERT_EQ(form->getGenericUIList()[static_cast<size_t>(form->getIconItem()->getState())].icon,
                  ZWaveDeviceSettings::kOtherDeviceIcon);
        c.edit(form);

        signInAgain({switchDevice(), sensorDevice(c.renamed, elsewhere)});
        ASSERT_EQ(scoped.model.getDeviceInfoFromDeviceId(kMultisensor).name, c.renamed);
        EXPECT_EQ(form->getNameItem()->getString(), c.nameShown);
        // The icon row shows the new icon, the alarm type row the new type
        // unless the user picked one.
        EXPECT_EQ(form->getAlarmTypeItem()->getState(), c.alarmShown);
        EXPECT_EQ(form->getGenericUIList()[static_cast<size_t>(form->getIconItem()->getState())].icon, 8u);
        if (&c == &cases[0]) {
            screenshot("zwave-settings-renamed-elsewhere.png");
        }
        EXPECT_EQ(scene->getChildByName("PopListView"), nullptr) << "nothing to say";

        session.clear();
        form->doneCallback(nullptr);
        ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICE_SAVE), 1u);
        EXPECT_EQ(lastPayload()["name"].asString(), c.nameShown);
        const MYJson::Value config = QelUtils::getJsonFromString(lastPayload()["customConfig"].asString());
        EXPECT_EQ(config["icon"].asUInt(), 8u) << "the icon the server holds, not the one opened with";
        EXPECT_EQ(config["sensor_type"].asInt(), c.alarmShown);
        EXPECT_EQ(config["room"].asString(), "cellar");
        EXPECT_EQ(form->getNameItem()->getString(), c.nameShown);
        HideLoading();
        scene->removeChild(form);
        frame();
    }
}

// The name page, the icon list or the alarm-type list open when a sign-in
// brings the device renamed (with another icon and alarm type) from
// another device of the account: the open page shows the new name, the
// open list ticks the new choice, and left without a keystroke or a pick,
// whichever way, the rows show the record and Done sends it as the server
// holds it. A name typed or a choice picked there, even the one the form
// opened with, is the person's and is sent.
TEST_F(ZWaveDeviceSettingsInputGLTest, APageOrListOpenAtASignInAndLeftUntouchedSendsNothingStale) {
    const std::string opened = R"({"icon":1,"models":[1],"sensor_type":0})";
    const std::string elsewhere = R"({"icon":8,"models":[8],"sensor_type":1,"room":"cellar"})";
    const auto escape = [this] {
        EventKeyboard key(EventKeyboard::KeyCode::KEY_ESCAPE, true);
        director->getEventDispatcher()->dispatchEvent(&key);
        frame();
    };
    const auto inputPage = [this]() -> PopEditBox* {
        for (Node* child : scene->getChildren()) {
            if (auto* page = dynamic_cast<PopEditBox*>(child)) {
                return page;
            }
        }
        return nullptr;
    };
    struct Opener {
        const char* name;
        std::function<tess::ui::Widget*(ZWaveDeviceSettings*)> row;
        bool page; // an input page, else a pick list
    };
    const std::vector<Opener> openers = {
        {"the name page", [](ZWaveDeviceSettings* form) { return form->getNameItem(); }, true},
        {"the icon list", [](ZWaveDeviceSettings* form) { return form->getIconItem(); }, false},
        {"the alarm-type list", [](ZWaveDeviceSettings* form) { return form->getAlarmTypeItem(); }, false},
    };
    struct Way {
        const char* name;
        std::function<void()> leave;
        bool forPage;
        bool forList;
    };
    const std::vector<Way> ways = {
        {"Return", [] { tess::IMEDispatcher::sharedDispatcher()->dispatchEditingKey(EventKeyboard::KeyCode::KEY_ENTER, 0); },
         true, false},
        {"the back arrow",
         [&] {
             TopBar* bar = nullptr;
             for (Node* child : inputPage()->getChildren()) {
                 bar = bar != nullptr ? bar : dynamic_cast<TopBar*>(child);
             }
             ASSERT_NE(bar, nullptr);
             tapOn(bar->getLeftButton()); // the page goes with its children
         },
         true, false},
        {"Escape", escape, true, true},
        {"a tap beside", [this] { tap(Vec2(10, 840)); }, true, true},
    };
    for (const Opener& opener : openers) {
        for (const Way& way : ways) {
            if (!(opener.page ? way.forPage : way.forList)) {
                continue;
            }
            SCOPED_TRACE(std::string(opener.name) + ", " + way.name);
            signInAgain({switchDevice(), sensorDevice("Device 7010", opened)});
            ZWaveDeviceSettings* form = show(ZWaveDeviceSettings::create(WINSIZE, kMultisensor));
            ASSERT_NE(form->getAlarmTypeItem(), nullptr);
            tapOn(opener.row(form));
            step(0.1); // the page's field takes the keyboard
            ASSERT_TRUE(opener.page ? inputPage() != nullptr : scene->getChildByName(UIEditCellButton::kListName) != nullptr);

            signInAgain({switchDevice(), sensorDevice("Cellar sensor", elsewhere)});
            if (opener.page) {
                EXPECT_EQ(std::string(inputPage()->getEditBox()->getText()), "Cellar sensor");
            } else {
                auto* list = dynamic_cast<PopListView*>(scene->getChildByName(UIEditCellButton::kListName));
                ASSERT_NE(list, nullptr);
                const int shown = dynamic_cast<ItemSelectListStd*>(opener.row(form))->getState();
                EXPECT_EQ(list->getCurSelItemIndex(), shown) << "the list ticks what its row shows";
            }
            way.leave();
            step(0.5);
            EXPECT_EQ(inputPage(), nullptr);
            EXPECT_EQ(scene->getChildByName(UIEditCellButton::kListName), nullptr);
            EXPECT_EQ(form->getNameItem()->getString(), "Cellar sensor");
            EXPECT_EQ(form->getAlarmTypeItem()->getState(), 1);
            EXPECT_EQ(form->getGenericUIList()[static_cast<size_t>(form->getIconItem()->getState())].icon, 8u);

            session.clear();
            form->doneCallback(nullptr);
            ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICE_SAVE), 1u);
            EXPECT_EQ(lastPayload()["name"].asString(), "Cellar sensor");
            const MYJson::Value config = QelUtils::getJsonFromString(lastPayload()["customConfig"].asString());
            EXPECT_EQ(config["icon"].asUInt(), 8u);
            EXPECT_EQ(config["sensor_type"].asInt(), 1);
            HideLoading();
            scene->removeChild(form);
            frame();
        }
    }

    // Typed or picked at the change: the person's, even the value opened with.
    signInAgain({switchDevice(), sensorDevice("Device 7010", opened)});
    ZWaveDeviceSettings* form = show(ZWaveDeviceSettings::create(WINSIZE, kMultisensor));
    tapOn(form->getNameItem());
    step(0.1);
    tess::IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    tess::IMEDispatcher::sharedDispatcher()->dispatchInsertText("0", 1); // "Device 7010" again, typed
    signInAgain({switchDevice(), sensorDevice("Cellar sensor", elsewhere)});
    EXPECT_EQ(std::string(inputPage()->getEditBox()->getText()), "Device 7010");
    tess::IMEDispatcher::sharedDispatcher()->dispatchEditingKey(EventKeyboard::KeyCode::KEY_ENTER, 0);
    step(0.5);
    tapOn(form->getAlarmTypeItem());
    auto* list = dynamic_cast<PopListView*>(scene->getChildByName(UIEditCellButton::kListName));
    ASSERT_NE(list, nullptr);
    tapOn(list->getItemList()[0]); // the alarm type the form opened with
    step(0.5);
    session.clear();
    form->doneCallback(nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICE_SAVE), 1u);
    EXPECT_EQ(lastPayload()["name"].asString(), "Device 7010");
    const MYJson::Value config = QelUtils::getJsonFromString(lastPayload()["customConfig"].asString());
    EXPECT_EQ(config["sensor_type"].asInt(), 0);
    EXPECT_EQ(config["icon"].asUInt(), 8u);
    HideLoading();
}

// The user's edits wait in the draft while the configuration editor is
// open; a sign-in meanwhile renames the device: back on the form, the
// rows the user left show the new record, and the user's edits stand.
TEST_F(ZWaveDeviceSettingsInputGLTest, ARenameWhileTheConfigurationIsOpenIsShownOnTheFormItReturnsTo) {
    ZWaveDeviceSettings* form = show(ZWaveDeviceSettings::create(WINSIZE, kMultisensor));
    form->getAlarmTypeItem()->setSelect(2);
    ASSERT_NO_FATAL_FAILURE(openConfiguration(form));

    signInAgain({switchDevice(), sensorDevice("Cellar sensor", R"({"icon":1,"models":[1],"sensor_type":0})")});
    ZWaveDeviceSettings* back = show(ZWaveDeviceSettings::createResuming(WINSIZE, kMultisensor));
    EXPECT_EQ(back->getNameItem()->getString(), "Cellar sensor");
    EXPECT_EQ(back->getAlarmTypeItem()->getState(), 2);
    back->doneCallback(nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICE_SAVE), 1u);
    EXPECT_EQ(lastPayload()["name"].asString(), "Cellar sensor");
    EXPECT_EQ(QelUtils::getJsonFromString(lastPayload()["customConfig"].asString())["sensor_type"].asInt(), 2);
}

TEST_F(ZWaveDeviceSettingsInputGLTest, AWorkingDeviceIsNotRemovedAndAbsentDevicesSendNothing) {
    ZWaveDeviceSettings* form = show(ZWaveDeviceSettings::create(WINSIZE, kSwitch));
    form->removeCallback(nullptr);
    deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ,
            R"({"type":3,"addrId":3001,"data":{"command":6,"commandError":0,"commandStata":9}})");
    frame();
    EXPECT_EQ(scene->getChildByName("loading"), nullptr);
    EXPECT_NE(boxText(scene).find("The device is working properly and cannot be deleted"), std::string::npos);
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_NODE_FAILED_REMOVE), 0u);
    deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ,
            R"({"type":3,"addrId":3001,"data":{"command":5,"commandError":0,"commandStata":8}})");
    frame();
    EXPECT_NE(boxText(scene).find("Delete failed, please try again."), std::string::npos);

    // A device the model does not hold: nothing goes to node 0 at destination 0.
    session.clear();
    scene->removeChild(form);
    ZWaveDeviceSettings* absent = show(ZWaveDeviceSettings::create(WINSIZE, 4242));
    absent->removeCallback(nullptr);
    EXPECT_EQ(session.size(), 0u);
    EXPECT_EQ(scene->getChildByName("loading"), nullptr);
}

} // namespace zwavesettingsgltest
