// Boxes and pick lists on the running scene over a page that leaves the
// stage while they are up, as when an answer or a notice loads the next
// page: a question of the page goes with it and nothing of it answers any
// more; a box that only tells stays, and its OK closes it without its
// callback. Boxes of a page that stays keep answering. Screenshots go to
// test-artifacts/.
#include "app/widgets/ItemSelectListStd.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/UIEditCellButton.h"
#include "tests/app/widgets/FrameTestSupport.h"
#include "tests/support/LogCapture.h"

#include <algorithm>
#include <memory>

namespace tess::test {
namespace {

class PopListViewPageLeavesTest : public FrameInputTest {
public:
    // For the cases below, which open their boxes through the fixture.
    using FrameInputTest::clickOn;
    using FrameInputTest::frame;
    using FrameInputTest::screen;

    // The boxes and lists on the running scene, in child order.
    std::vector<PopListView*> views() const {
        std::vector<PopListView*> found;
        for (Node* child : scene->getChildren()) {
            if (auto* view = dynamic_cast<PopListView*>(child)) {
                found.push_back(view);
            }
        }
        return found;
    }
    PopListView* topView() const {
        const std::vector<PopListView*> shown = views();
        return shown.empty() ? nullptr : shown.back();
    }
    // The screen replaced by the next one, as the frame loads a page: the
    // one that leaves is freed.
    void replaceScreen(const std::string& next) {
        scene->removeChild(screen, true);
        screen = RecordingScreen::create(next);
        scene->addChild(screen);
        frame();
    }
    // A callback that notes what reached it.
    std::function<void(Ref*, PopListView::ButtonType)> note(const std::string& who) {
        return [heard = heard, who](Ref*, PopListView::ButtonType) { heard->push_back(who); };
    }
    std::function<void(Ref*)> noteClosed(const std::string& who) {
        return [heard = heard, who](Ref*) { heard->push_back(who); };
    }
    // Held by the callbacks, which may outlive the test's frames.
    std::shared_ptr<std::vector<std::string>> heard = std::make_shared<std::vector<std::string>>();
};

// What the page opened and where a person presses on it afterwards.
struct Opened {
    Vec2 press;       // its button, or a row of a list
    Vec2 secondPress; // the other button, or the same point
};

struct Case {
    const char* name;
    // Opens the box or list over the screen; the test's helpers note answers.
    std::function<Opened(PopListViewPageLeavesTest&)> open;
    bool onlyTells;
};

void PrintTo(const Case& which, std::ostream* out) { *out << which.name; }

Vec2 middleOf(Node* node) {
    const Size size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

Opened buttonsOf(PopListView* box) {
    ui::Button* right = box->getRightButton();
    return {middleOf(box->getLeftButton()), middleOf(right != nullptr ? right : box->getLeftButton())};
}

class PageLeavesWithItsBox : public PopListViewPageLeavesTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PageLeavesWithItsBox, NothingOfTheBoxReachesThePageOnceItHasLeft) {
    const Case& which = GetParam();
    const Opened opened = which.open(*this);
    frame();
    ASSERT_EQ(views().size(), 1u) << which.name;
    PopListView* shown = topView();
    EXPECT_EQ(shown->getPage(), screen) << "opened for the page on top";
    screenshot(std::string("page-leaves-") + which.name + "-open");

    replaceScreen("Home");
    screenshot(std::string("page-leaves-") + which.name + "-left");
    if (which.onlyTells) {
        ASSERT_EQ(views().size(), 1u) << "a box that only tells stays where it was put";
        EXPECT_EQ(topView()->getPage(), nullptr);
        click(opened.press);
        EXPECT_TRUE(views().empty()) << "its OK closes it";
    } else {
        EXPECT_TRUE(views().empty()) << "the question went with its page";
        click(opened.press);
        click(opened.secondPress);
    }
    runFor(0.5); // past a pick's close
    EXPECT_TRUE(heard->empty()) << which.name << ": " << (heard->empty() ? "" : heard->front());
    EXPECT_TRUE(screen->calls.empty()) << "the next page got nothing either";
}

const Case kCases[] = {
    {"ok-cancel",
     [](PopListViewPageLeavesTest& test) {
         showOKCancelBox("Are you sure to delete this schedule?", "", nullptr, test.note("ok"), test.note("cancel"));
         return buttonsOf(test.topView());
     },
     false},
    {"ok-cancel-2",
     [](PopListViewPageLeavesTest& test) {
         showOKCancelBox2("Reboot the camera?", "", nullptr, test.note("reboot"), "Reboot", test.note("keep"), "Keep");
         return buttonsOf(test.topView());
     },
     false},
    {"message-box-3-answered",
     [](PopListViewPageLeavesTest& test) {
         PopListView* box = showMessageBox3("Unsubscribe?", "");
         box->addLeftButtonCallback(test.note("cancel"));
         box->addRightButtonCallback(test.note("ok"));
         return buttonsOf(box);
     },
     false},
    {"message-box-4-with-callback",
     [](PopListViewPageLeavesTest& test) {
         showMessageBox4("The SD card needs to be formatted!", "", test.note("format"), "Format");
         return buttonsOf(test.topView());
     },
     false},
    {"select-row-pick-list",
     [](PopListViewPageLeavesTest& test) {
         ItemSelectListStd* row =
             ItemSelectListStd::createItem("Icon", test.noteClosed("picked"), {"Lamp", "Plug", "Sensor"}, 0, true);
         row->setPosition(Vec2(0, 400));
         test.screen->addChild(row);
         test.frame();
         test.clickOn(row);
         PopListView* list = test.topView();
         return Opened{middleOf(list->getItemList().at(2)), middleOf(list->getItemList().at(1))};
     },
     false},
    {"cell-pick-list",
     [](PopListViewPageLeavesTest& test) {
         UIEditCellButton* cell = UIEditCellButton::create3(Size(640, 100), "Quality", "", nullptr, true);
         std::vector<PopItemData> entries = {{"1", "Low"}, {"2", "High"}};
         cell->setPopItemData(entries);
         cell->setPosition(Vec2(0, 400));
         test.screen->addChild(cell);
         cell->showCallback(nullptr);
         PopListView* list = test.topView();
         list->addmonitorRemoveEvent(test.noteClosed("list closed"));
         return Opened{middleOf(list->getItemList().at(1)), middleOf(list->getItemList().at(0))};
     },
     false},
    {"message-box-with-callback",
     [](PopListViewPageLeavesTest& test) {
         showMessageBox("Saved", "", test.noteClosed("closed"));
         return buttonsOf(test.topView());
     },
     true},
    {"message-box-4-without-callback",
     [](PopListViewPageLeavesTest& test) {
         showMessageBox4("Add Success", "", nullptr, "OK");
         return buttonsOf(test.topView());
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Boxes, PageLeavesWithItsBox, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 if (*c != '-') {
                                     name += *c;
                                 }
                             }
                             return name;
                         });

// What the log says of a box that only tells as its page leaves: that it
// stays, only when it does. A box whose own OK or Escape runs its callback,
// and the callback loads the next page ("Add Success" back to the list),
// closes: no line. A box over a page that another step replaces stays, and
// says so once; its OK then closes it without its callback.
TEST_F(PopListViewPageLeavesTest, OnlyABoxThatStaysIsLoggedAsStaying) {
    const std::string stays = "PopListView: the page of \"PopListView\" has left the stage; the box stays, its callback dropped";
    enum class Ends { ByOk, ByEscape, ByThePageLeaving };
    struct Row {
        const char* name;
        Ends ends;
        size_t staysLines;
        std::vector<std::string> heard;
    };
    const Row rows[] = {
        {"closed by OK", Ends::ByOk, 0, {"Add Success"}},
        {"closed by Escape", Ends::ByEscape, 0, {"Add Success"}},
        {"its page leaving", Ends::ByThePageLeaving, 1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        heard->clear();
        showMessageBox("Add Success", "", [this](Ref*) {
            heard->push_back("Add Success");
            replaceScreen("Trigger"); // the callback goes back to the list
        });
        frame();
        PopListView* box = topView();
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->getPage(), screen);
        const Vec2 ok = middleOf(box->getLeftButton());
        LogCapture log;
        switch (row.ends) {
        case Ends::ByOk:
            click(ok);
            break;
        case Ends::ByEscape:
            key(GLFW_KEY_ESCAPE);
            break;
        case Ends::ByThePageLeaving:
            replaceScreen("Home");
            EXPECT_EQ(views().size(), 1u) << "the box stays";
            click(ok);
            break;
        }
        frame();
        EXPECT_TRUE(views().empty()) << "the box is closed";
        EXPECT_EQ(*heard, row.heard);
        const std::vector<std::string> lines = log.lines();
        EXPECT_EQ(static_cast<size_t>(std::count(lines.begin(), lines.end(), stays)), row.staysLines);
        EXPECT_TRUE(screen->calls.empty()) << "the next page got nothing";
    }
}

// A page entered earlier (a pane beside the one on top) leaving takes
// nothing of the page on top: its question stays and answers.
TEST_F(PopListViewPageLeavesTest, AQuestionStaysAndAnswersWhileOnlyAnotherPageLeaves) {
    RecordingScreen* top = RecordingScreen::create("Settings");
    scene->addChild(top);
    frame();
    showOKCancelBox("Delete this contact?", "", nullptr, note("ok"), note("cancel"));
    PopListView* box = topView();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getPage(), top);
    const Opened opened = buttonsOf(box);

    scene->removeChild(screen, true); // the page under it
    screen = nullptr;
    frame();
    ASSERT_EQ(views().size(), 1u);
    click(opened.press);
    EXPECT_EQ(*heard, std::vector<std::string>{"ok"});
    EXPECT_TRUE(views().empty());
    screen = top;
}

// A question opened from a box's answer is for the page that box was
// opened for, even when another page has come on top meanwhile.
TEST_F(PopListViewPageLeavesTest, AQuestionOpenedFromABoxsAnswerGoesWithThatBoxsPage) {
    showMessageBox4("The SD card needs to be formatted!", "",
                    [this](Ref*, PopListView::ButtonType) {
                        showOKCancelBox("Format the SD card?", "", nullptr, note("format"), note("keep"));
                    },
                    "Format");
    PopListView* first = topView();
    ASSERT_NE(first, nullptr);
    RecordingScreen* over = RecordingScreen::create("Camera");
    scene->addChild(over);
    frame();
    clickOn(first->getLeftButton());
    PopListView* question = topView();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getPage(), screen) << "not the page that came on top";
    const Opened opened = buttonsOf(question);

    scene->removeChild(screen, true);
    screen = over;
    frame();
    EXPECT_TRUE(views().empty());
    click(opened.press);
    EXPECT_TRUE(heard->empty());
}

// A box opened while no page is on the stage answers for none and stays.
TEST_F(PopListViewPageLeavesTest, ABoxOpenedWithNoPageOnTheStageIsNobodysAndStays) {
    scene->removeChild(screen, true);
    screen = nullptr;
    frame();
    showOKCancelBox("Exit the program?", "", nullptr, note("ok"), note("cancel"));
    PopListView* box = topView();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getPage(), nullptr);
    screen = RecordingScreen::create("Home");
    scene->addChild(screen);
    frame();
    scene->removeChild(screen, true);
    screen = RecordingScreen::create("Home");
    scene->addChild(screen);
    frame();
    ASSERT_EQ(views().size(), 1u);
    clickOn(box->getLeftButton());
    EXPECT_EQ(*heard, std::vector<std::string>{"ok"});
}

} // namespace
} // namespace tess::test
