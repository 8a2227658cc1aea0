// A settings page as the screens build one: a list view stacked from every
// kind of standard row (a heading strip, the switch row, the select-list
// row, pop-up edit rows in clear and masked, the name/value pick cell with
// a long list, the multi-select row, the labelled edit-box cell, the
// picture toggle, a row derived from the standard row base carrying the
// draggable switch, and the button row). A person clicks, drags and types
// through the real window; every value is read back through the rows'
// getters, and a masked value never reaches the log.
#include "app/widgets/BGTextLayout.h"
#include "app/widgets/ItemButtonStd.h"
#include "app/widgets/ItemLayoutStd.h"
#include "app/widgets/ItemMutilSelectOneListStd.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSelectListStd.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/ListViewForSelectList.h"
#include "app/widgets/PopEditBox.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/SelectItem.h"
#include "app/widgets/SwitchButton.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UIEditInfoCellLayout.h"
#include "app/widgets/UIUtils.h"
#include "tests/app/widgets/FrameTestSupport.h"
#include "tests/support/LogCapture.h"

#include <functional>
#include <map>

namespace tess::test {
namespace {

// A user row as the profile screens make it: the standard row base with a
// title and the draggable switch.
class UserRow : public ItemLayoutStd {
public:
    static UserRow* create(const std::function<void(Ref*)>& callback) {
        auto* row = new UserRow();
        if (!row->init()) {
            delete row;
            return nullptr;
        }
        row->autorelease();
        ui::Text* title = ui::Text::create("Share with Anna", FONT_Regular, app_size_large);
        title->setAnchorPoint(Vec2(0, 0.5f));
        title->setPosition(Vec2(static_cast<float>(UI_MARGIN), 50));
        row->addChild(title);
        row->toggle = SwitchButton::create(callback, false, "ON", "OFF", "ListView/SwitchButton_BG.png",
                                           "ListView/SwitchButton_Btn.png");
        row->toggle->setPosition(Vec2(0.7f * WIN_WIDTH, 50));
        row->addChild(row->toggle);
        return row;
    }
    SwitchButton* toggle = nullptr;
};

class SettingsPageTest : public RowsWindowTest {
protected:
    void SetUp() override {
        RowsWindowTest::SetUp();
        if (!view) {
            return;
        }
        list = UIUtils::createList(Rect(0, 0, kDesignWidth, kDesignHeight), 0);
        scene->addChild(list);

        list->pushBackCustomItem(BGTextLayout::create4(Size(640, 80), AppButtonColor, 200, "Camera", 22, 0));
        alarm = ItemSwitchButtonStd::createItem("Motion alarm", note("alarm"), false, "YES", "NO",
                                                "ListView/SwitchButton_BG.png", "ListView/SwitchButton_Btn.png");
        list->pushBackCustomItem(alarm);
        quality = ItemSelectListStd::createItem("Video quality", note("quality"), {"Low", "Mid", "High"}, 1, true);
        list->pushBackCustomItem(quality);
        name = ItemPopEditBox::createItem("Camera name", "Front door", " ");
        name->setCallback([this](std::string value) { values.push_back(value); });
        list->pushBackCustomItem(name);
        password = ItemPopEditBox::createItem("Password", "secret1", "");
        password->setPasswordShow(true);
        password->setIsShowPassword(false);
        password->setPasswordMode(true);
        password->setCallback([this](std::string) { ++passwordChanges; });
        list->pushBackCustomItem(password);
        zone = UIEditCellButton::create3(Size(640, 100), "Time zone", "", note("zone"), true);
        std::vector<PopItemData> zones;
        for (int i = 0; i < 60; ++i) {
            zones.push_back(PopItemData{"z" + std::to_string(i), "Zone " + std::to_string(i)});
        }
        zone->setPopItemData(zones);
        zone->setSelectPopItem("z0");
        list->pushBackCustomItem(zone);
        models = ItemMutilSelectOneListStd::createItem("Capabilities", note("models"), {"Switch", "Dimmer", "Sensor"},
                                                       {{2}, {1}, {}}, {1, 2, 3}, {0});
        list->pushBackCustomItem(models);
        port = UIEditInfoCellLayout::create6(Size(640, 100), "Port", "Port", "554", "pub-null-bg-icon.png");
        port->addEditBoxReturnCallback(note("port"));
        list->pushBackCustomItem(port);
        show = SelectItem::create(Size(576, 60), "Show Password", false, "schedule-unselect-icon.png",
                                  "schedule-select-icon.png");
        show->addButtonCallback([this](Ref* sender) {
            calls["show"]++;
            auto* item = static_cast<SelectItem*>(sender);
            item->setSelStatus(!item->getSelStatus());
        });
        list->pushBackCustomItem(show);
        user = UserRow::create(note("user"));
        list->pushBackCustomItem(user);
        about = ItemButtonStd::createItem(note("about"), "About", "");
        list->pushBackCustomItem(about);
        list->refreshView();
        frame();
    }
    std::function<void(Ref*)> note(const std::string& what) {
        return [this, what](Ref*) { calls[what]++; };
    }
    // Empties the open input page's field and types the text, then Return.
    void retype(size_t oldLength, const std::string& text) {
        runFor(0.1); // the field takes the keyboard just after the page shows
        key(GLFW_KEY_END);
        for (size_t i = 0; i < oldLength; ++i) {
            key(GLFW_KEY_BACKSPACE);
        }
        type(text);
        key(GLFW_KEY_ENTER);
        runFor(0.5);
    }

    ui::ListView* list = nullptr;
    ItemSwitchButtonStd* alarm = nullptr;
    ItemSelectListStd* quality = nullptr;
    ItemPopEditBox* name = nullptr;
    ItemPopEditBox* password = nullptr;
    UIEditCellButton* zone = nullptr;
    ItemMutilSelectOneListStd* models = nullptr;
    UIEditInfoCellLayout* port = nullptr;
    SelectItem* show = nullptr;
    UserRow* user = nullptr;
    ItemButtonStd* about = nullptr;
    std::map<std::string, int> calls;
    std::vector<std::string> values;
    int passwordChanges = 0;
};

TEST_F(SettingsPageTest, APersonChangesEveryRowAndTheGettersReadItBack) {
    LogCapture log;
    // The masked password: one dot per byte, the value itself kept whole.
    EXPECT_EQ(password->getValueText()->getString(), "●●●●●●●");
    EXPECT_EQ(password->getString(), "secret1");
    screenshot("settings_page_top");

    // The switch row's picture.
    clickOn(alarm->getSwitch());
    EXPECT_TRUE(alarm->getState());
    EXPECT_EQ(calls["alarm"], 1);

    // The select-list row: its pick list, then the third choice.
    clickOn(quality);
    auto* picks = dynamic_cast<PopListView*>(scene->getChildByName(UIEditCellButton::kListName));
    ASSERT_NE(picks, nullptr);
    ASSERT_EQ(picks->getItemList().size(), 3u);
    EXPECT_EQ(picks->getItemList()[0]->getName(), "0");
    screenshot("settings_page_quality_list");
    clickOn(picks->getItemList()[2]);
    runFor(0.3);
    EXPECT_EQ(scene->getChildByName(UIEditCellButton::kListName), nullptr);
    EXPECT_EQ(quality->getState(), 2);
    EXPECT_EQ(quality->getText(), "High");
    EXPECT_EQ(calls["quality"], 1);

    // The name: typed on the input page.
    clickOn(name);
    PopEditBox* page = onScene<PopEditBox>();
    ASSERT_NE(page, nullptr);
    screenshot("settings_page_name_input");
    retype(std::string("Front door").size(), "Back door");
    EXPECT_EQ(onScene<PopEditBox>(), nullptr);
    EXPECT_EQ(name->getString(), "Back door");
    EXPECT_EQ(name->getValueText()->getString(), "Back door");
    EXPECT_EQ(values, std::vector<std::string>{"Back door"});

    // The password: typed masked, shown as dots, never logged.
    clickOn(password);
    ASSERT_NE(onScene<PopEditBox>(), nullptr);
    retype(std::string("secret1").size(), "hunter22");
    EXPECT_EQ(password->getString(), "hunter22");
    EXPECT_EQ(password->getValueText()->getString(), "●●●●●●●●");
    EXPECT_EQ(passwordChanges, 1);

    // The pick cell with a long list: built 20 rows a frame, then a pick.
    clickOn(zone);
    picks = dynamic_cast<PopListView*>(scene->getChildByName(UIEditCellButton::kListName));
    ASSERT_NE(picks, nullptr);
    EXPECT_EQ(picks->getRowCount(), 20u);
    EXPECT_TRUE(dynamic_cast<PopListItem*>(picks->getItemList()[0]) != nullptr);
    runFor(0.1);
    EXPECT_EQ(picks->getRowCount(), 60u);
    clickOn(picks->getItemList()[3]);
    runFor(0.3);
    EXPECT_EQ(zone->getPopItemData().key, "z3");
    EXPECT_EQ(zone->getTextValue(), "Zone 3");
    EXPECT_EQ(calls["zone"], 1);

    // Further down the page.
    list->jumpToBottom();
    frame();

    // The multi-select row: "Sensor" ticked beside the chosen "Switch".
    clickOn(models);
    auto* overlay = onScene<ListViewForSelectList>();
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->getListView()->getItems().size(), 3u);
    clickOn(overlay->getListView()->getItems().at(2));
    screenshot("settings_page_models");
    clickOn(overlay->getDoneButton());
    runFor(0.2);
    EXPECT_EQ(onScene<ListViewForSelectList>(), nullptr);
    EXPECT_EQ(models->getSelectedIndexes(), (std::vector<int>{0, 2}));
    EXPECT_EQ(calls["models"], 1);

    // The labelled edit-box cell: typed into, Return calls back.
    clickOn(port->getEditBox());
    key(GLFW_KEY_END);
    type("1");
    key(GLFW_KEY_ENTER);
    EXPECT_EQ(port->getEditBoxText(), "5541");
    EXPECT_EQ(calls["port"], 1);
    EXPECT_EQ(port->getText().value, ""); // the stored record is apart from typing

    // The picture toggle: the owner flips it.
    clickOn(show);
    EXPECT_TRUE(show->getSelStatus());
    EXPECT_EQ(calls["show"], 1);

    // The draggable switch of the custom row: dragged from its right end to the left.
    SwitchButton* toggle = user->toggle;
    const float knob = toggle->getKnob()->getContentSize().width;
    const Vec2 right = toggle->convertToWorldSpace(Vec2(toggle->getContentSize().width - knob / 2, 20));
    press(right);
    moveTo(right + Vec2(-15, 0));
    moveTo(right + Vec2(-30, 0));
    release(right + Vec2(-30, 0));
    EXPECT_TRUE(toggle->getState());
    EXPECT_EQ(calls["user"], 1);

    // The button row.
    clickOn(about);
    EXPECT_EQ(calls["about"], 1);
    screenshot("settings_page_bottom");

    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("secret1"), std::string::npos) << line;
        EXPECT_EQ(line.find("hunter22"), std::string::npos) << line;
    }
}

TEST_F(SettingsPageTest, AStandardRowThatChangesSizeLaysItsListOutAgain) {
    auto innerHeight = [this]() { return list->getInnerContainer()->getContentSize().height; };
    const float before = innerHeight();
    user->setContentSize(Size(640, 150));
    EXPECT_FLOAT_EQ(innerHeight(), before + 50); // laid out again at once
    user->setContentSize(Size(640, 150));        // the same size: nothing to do
    EXPECT_FLOAT_EQ(innerHeight(), before + 50);

    // Wrapped in one container inside the list: the same.
    ui::Layout* box = UIUtils::createLayout(Size(640, 100));
    UserRow* wrapped = UserRow::create(nullptr);
    box->addChild(wrapped);
    list->pushBackCustomItem(box);
    list->refreshView();
    const float withBox = innerHeight();
    box->setContentSize(Size(640, 200)); // a plain layout refreshes nothing
    EXPECT_FLOAT_EQ(innerHeight(), withBox);
    wrapped->setContentSize(Size(640, 120));
    EXPECT_FLOAT_EQ(innerHeight(), withBox + 100);

    // Deeper down: nothing is refreshed.
    ui::Layout* outer = UIUtils::createLayout(Size(640, 100));
    ui::Layout* inner = UIUtils::createLayout(Size(640, 100));
    UserRow* deep = UserRow::create(nullptr);
    inner->addChild(deep);
    outer->addChild(inner);
    list->pushBackCustomItem(outer);
    list->refreshView();
    const float withOuter = innerHeight();
    outer->setContentSize(Size(640, 300));
    deep->setContentSize(Size(640, 120));
    EXPECT_FLOAT_EQ(innerHeight(), withOuter);
    screenshot("settings_page_resized_rows");
}

} // namespace
} // namespace tess::test
