// A form's row open on its input page or its pick list when the record it
// shows changes by another road (the row follows it with followCell, as the
// forms do), in a real window and driven as a person would. The open page
// shows the record's new value, the open list ticks it; left without a
// keystroke or a pick, by any way out, nothing changes: the row keeps the
// record's value and the field is not the person's. What the person typed
// or picked is theirs, even the value the row opened with.
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSelectListStd.h"
#include "app/widgets/PopEditBox.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/RecordField.h"
#include "app/widgets/UIEditCellButton.h"
#include "tests/app/widgets/FrameTestSupport.h"

#include <functional>

namespace tess::test {
namespace {

class FormKitOpenAtAChangeInputGLTest : public FrameInputTest {
protected:
    PopEditBox* page() const {
        return onScene<PopEditBox>();
    }
    PopListView* list() const {
        return dynamic_cast<PopListView*>(scene->getChildByName(UIEditCellButton::kListName));
    }
    // The rows of the open list that show a tick, by index.
    std::vector<size_t> ticked() const {
        std::vector<size_t> out;
        const std::vector<ui::Widget*> rows = list()->getItemList();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (auto* row = dynamic_cast<PopListItem*>(rows[i]); row != nullptr && row->getSelStatus()) {
                out.push_back(i);
            }
        }
        return out;
    }
    // The rows stand low on the screen, clear of the list's box in the
    // middle of the window: a press on a row with its list open lands
    // beside the list.
    template <typename Row>
    Row* place(Row* row) {
        row->setPosition(Vec2(0, 40));
        screen->addChild(row);
        frame();
        return row;
    }
    void backArrow() {
        for (Node* child : page()->getChildren()) {
            if (auto* bar = dynamic_cast<TopBar*>(child)) {
                clickOn(bar->getLeftButton());
                return;
            }
        }
        ADD_FAILURE() << "no title bar on the input page";
    }
};

TEST_F(FormKitOpenAtAChangeInputGLTest, AnInputPageFollowsItsRowUntilTypedAndIsLeftWithoutAChangeByEveryWayOut) {
    struct Way {
        const char* name;
        std::function<void()> leave;
    };
    const std::vector<Way> ways = {
        {"Return", [this] { key(GLFW_KEY_ENTER); }},
        {"the back arrow", [this] { backArrow(); }},
        {"Escape", [this] { key(GLFW_KEY_ESCAPE); }},
        {"a click beside the field", [this] { click(Vec2(320, 400)); }},
    };
    struct Case {
        const char* name;
        std::function<void()> typing; // the person's keys, before the change
        const char* pageShows;        // after the change
        const char* rowShows;         // once left
        bool persons;                 // the field is the person's then
    };
    const std::vector<Case> cases = {
        {"nothing typed", [] {}, "Stair switch", "Stair switch", false},
        {"a letter typed", [this] { type("s"); }, "Hall switchs", "Hall switchs", true},
        {"typed back to the name it opened with",
         [this] {
             key(GLFW_KEY_BACKSPACE);
             type("h");
         },
         "Hall switch", "Hall switch", true},
    };
    for (const Way& way : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            std::vector<std::string> told;
            ItemPopEditBox* row = place(ItemPopEditBox::createItem("Name", "Hall switch", ""));
            row->setCallback([&told](std::string value) { told.push_back(value); });
            widgets::RecordField<std::string> field("Hall switch");
            clickOn(row);
            ASSERT_NE(page(), nullptr);
            EXPECT_EQ(row->getOpenPage(), page());
            runFor(0.25); // the field takes the keyboard
            key(GLFW_KEY_END);
            c.typing();

            // Renamed elsewhere while the page is open.
            EXPECT_TRUE(widgets::followCell(field, row, "Stair switch"));
            EXPECT_EQ(std::string(page()->getEditBox()->getText()), c.pageShows);
            told.clear();

            way.leave();
            runFor(0.5);
            EXPECT_EQ(page(), nullptr);
            EXPECT_EQ(row->getOpenPage(), nullptr);
            EXPECT_EQ(row->getString(), c.rowShows);
            EXPECT_EQ(field.edited(row->getString()), c.persons);
            EXPECT_EQ(told, c.persons ? std::vector<std::string>{c.rowShows} : std::vector<std::string>{})
                << "only what the person typed comes back, once";
            EXPECT_TRUE(screen->calls.empty()) << "the screen under the page stays";
            screen->calls.clear();
            row->removeFromParent();
            frame();
        }
    }
}

TEST_F(FormKitOpenAtAChangeInputGLTest, APickListFollowsItsRowUntilPickedAndIsLeftWithoutAChangeByEveryWayOut) {
    const std::vector<std::string> icons = {"On Off Light", "Dimmer", "Sensor"};
    // The two rows of the kit that open a pick list, each followed as its
    // forms follow it: the value it shows as an index of its choices.
    struct Kind {
        const char* name;
        std::function<ui::Widget*(std::function<void()> told)> make;
        std::function<int(ui::Widget*)> shown;
        std::function<void(ui::Widget*, int)> follow; // the record's new choice reaches the row
    };
    widgets::RecordField<int> field;
    const std::vector<Kind> kinds = {
        {"the select-list row",
         [&](std::function<void()> told) {
             field = widgets::RecordField<int>(0);
             return place(ItemSelectListStd::createItem(
                 "Icon", [told](Ref*) { told(); }, icons, 0, true));
         },
         [](ui::Widget* row) { return static_cast<ItemSelectListStd*>(row)->getState(); },
         [&](ui::Widget* row, int choice) {
             EXPECT_TRUE(widgets::followCell(field, static_cast<ItemSelectListStd*>(row), choice));
         }},
        {"the name/value pick cell",
         [&](std::function<void()> told) {
             UIEditCellButton* cell = UIEditCellButton::create3(Size(600, 100), "Icon", "", nullptr, true);
             std::vector<PopItemData> entries;
             for (size_t i = 0; i < icons.size(); ++i) {
                 entries.push_back(PopItemData{std::to_string(i), icons[i]});
             }
             cell->setPopItemData(entries);
             cell->setSelectPopItem("0");
             cell->addClickCallback([told](Ref*) { told(); });
             return place(cell);
         },
         [](ui::Widget* cell) { return std::stoi(static_cast<UIEditCellButton*>(cell)->getPopItemData().key); },
         [](ui::Widget* cell, int choice) {
             static_cast<UIEditCellButton*>(cell)->setSelectPopItem(std::to_string(choice));
         }},
    };
    struct Way {
        const char* name;
        std::function<void(ui::Widget* row)> leave;
    };
    const std::vector<Way> ways = {
        {"a tap beside the list", [this](ui::Widget*) { click(Vec2(10, 840)); }},
        {"Escape", [this](ui::Widget*) { key(GLFW_KEY_ESCAPE); }},
        {"a second press on the row", [this](ui::Widget* row) { clickOn(row); }},
    };
    for (const Kind& kind : kinds) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
            int told = 0;
            ui::Widget* row = kind.make([&told] { ++told; });
            clickOn(row);
            ASSERT_NE(list(), nullptr);
            EXPECT_EQ(ticked(), std::vector<size_t>{0});
            kind.follow(row, 2); // the icon changed elsewhere
            EXPECT_EQ(ticked(), std::vector<size_t>{2}) << "the open list ticks what its row shows";
            const int toldBefore = told;
            way.leave(row);
            runFor(0.5);
            EXPECT_EQ(list(), nullptr);
            EXPECT_EQ(kind.shown(row), 2) << "nothing picked: the record's choice stands";
            if (std::string(kind.name) == "the select-list row") {
                EXPECT_EQ(told, toldBefore) << "no pick, no callback";
                EXPECT_FALSE(field.edited(kind.shown(row)));
            }
            row->removeFromParent();
            frame();
        }
        // A pick is the person's, even of the choice the row opened with.
        SCOPED_TRACE(std::string(kind.name) + ", a pick");
        int told = 0;
        ui::Widget* row = kind.make([&told] { ++told; });
        clickOn(row);
        ASSERT_NE(list(), nullptr);
        kind.follow(row, 2);
        clickOn(list()->getItemList()[0]);
        EXPECT_EQ(ticked(), std::vector<size_t>{0});
        runFor(0.5);
        EXPECT_EQ(list(), nullptr);
        EXPECT_EQ(kind.shown(row), 0);
        EXPECT_EQ(told, 1);
        if (std::string(kind.name) == "the select-list row") {
            EXPECT_TRUE(field.edited(kind.shown(row)));
        }
        row->removeFromParent();
        frame();
    }
}

} // namespace
} // namespace tess::test
