/*
 * Checks the side menu's list of rows, how it is drawn, and what a click on a row does to the
 * panes around it. The fixture fills the shell registry with counting page builders, starts the
 * base scene, and hands each test a menu that has finished sliding in. Tests then act on a row
 * through real presses or by calling the menu's clickEvent directly, and read the result from the
 * BaseSceneControl, the log or the window's pixels. The user's role, the language, the registry
 * and the user defaults are shared beyond a single test, so a test sets the role before it opens
 * the menu. Slides take time, so position checks come after runFor.
 */
#include "app/shell/MenuLayer.h"

#include "app/account/AccountData.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/Main.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/HairLine.h"
#include "engine/base/UserDefault.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIScale9Sprite.h"
#include "tests/app/shell/FrameState.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tess::test {
namespace {

// Keeps the rows' order, so comparing the result with a list checks order, count and wording at
// once.
std::vector<std::string> namesOf(const std::vector<MenuLayer::t_MenuItem>& items) {
    std::vector<std::string> names;
    for (const MenuLayer::t_MenuItem& item : items) {
        names.push_back(item.name);
    }
    return names;
}

// Stores a fresh user record in which nothing but the role is filled in, so anything else held in
// the previous record is replaced too.
void setRole(const std::string& role) {
    strUser_Data_REQ user;
    user.role = role;
    AccountData::getInstance()->setUserInfo(user);
}

// The role is matched by its exact text: "Admin" with a capital and "admin " with a trailing space
// both get Contact at index 7, where "admin" gets Accounts. The other twelve names are the same
// for every role tried.
TEST(MenuLayerRowsTest, ThirteenRowsWithAccountsOnlyForTheExactAdminRole) {
    const std::vector<std::string> admin = {"Home",    "Security",        "Events",   "Notifications", "Zwave Device",
                                            "Scene",   "Trigger",         "Accounts", "System Messages",
                                            "Settings", "Chat",           "Tutorial", "About"};
    EXPECT_EQ(namesOf(MenuLayer::menuItems("admin")), admin);
    std::vector<std::string> others = admin;
    others[7] = "Contact";
    for (const char* role : {"Admin", "", "user", "admin "}) {
        EXPECT_EQ(namesOf(MenuLayer::menuItems(role)), others) << "role \"" << role << "\"";
    }
    // Indexes 0 and 12 are the first and last of the thirteen rows.
    EXPECT_EQ(MenuLayer::menuItems("admin")[0].icon, "icon-multiview-white.png");
    EXPECT_EQ(MenuLayer::menuItems("admin")[12].icon, "icon-about-white.png");
}

// Fixture for the tests that need a running window. Its stub pages are empty layouts; what the
// tests look at is how often a builder ran and what it was given.
class MenuLayerInputGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        // An address the browser opener refuses: nothing is started.
        UserDefault::getInstance()->setStringForKey(Main::kCommunityUrlSetting, "about:blank");
        // The builders are in place before the base scene starts. They capture this, so they write
        // into the fixture's own members.
        shell::registry().contactPage = [this](const Size&, int contactNbr) -> Node* {
            contactPages.push_back(contactNbr);
            return ui::Layout::create();
        };
        shell::registry().userListPage = [this](const Size&) -> Node* {
            ++userLists;
            return ui::Layout::create();
        };
        run(Scene::create());
        GotoBaseSence();
        frames(4);
    }
    // Removes the stored address and empties the role before the base class tears down, so that
    // neither carries over into a later test.
    void TearDown() override {
        UserDefault::getInstance()->deleteValueForKey(Main::kCommunityUrlSetting);
        setRole("");
        ShellWindowTest::TearDown();
    }
    BaseSceneControl* control() const { return GlobalMethod::getInstance()->getBaseSceneControl(); }
    // Builds the menu at the current language's width, puts it in the left part and slides the
    // middle pane aside, then waits 0.625 s for the slide to end. Set the role first: whether the
    // list holds Accounts or Contact is settled when the menu is built. The pointer returned is
    // not retained here.
    MenuLayer* openMenu() {
        MenuLayer* menu = MenuLayer::create(Size(fMenuLayerWidth, WINSIZE.height));
        LoadLeftPart(menu, "MenuLayer", "");
        MoveToRightMiddlePart();
        runFor(0.625f);
        return menu;
    }
    // Finds a row by its widget name, which is the untranslated name such as "Scene". The list
    // must be the menu's first child. Returns null when the current role has no such row, which
    // some tests rely on.
    ui::Widget* row(MenuLayer* menu, const std::string& name) const {
        auto* list = dynamic_cast<ui::ListView*>(menu->getChildren().at(0));
        for (ui::Widget* item : list->getItems()) {
            if (item->getName() == name) {
                return item;
            }
        }
        return nullptr;
    }

    // Scrolls the menu's list so the row shows whole in the window.
    void showWhole(MenuLayer* menu, ui::Widget* item) {
        auto* list = dynamic_cast<ui::ListView*>(menu->getChildren().at(0));
        ASSERT_NE(list, nullptr);
        // Tries 21 positions, 0 to 100 percent in steps of 5, and stops at the first where both
        // edges of the row lie inside the window. The frame after each jump lets the list settle
        // before the row is measured.
        for (int percent = 0; percent <= 100; percent += 5) {
            list->jumpToPercentVertical(static_cast<float>(percent));
            frame();
            const float bottom = item->convertToWorldSpace(Vec2(0, 0)).y;
            const float top = item->convertToWorldSpace(Vec2(0, item->getContentSize().height)).y;
            if (bottom >= 0 && top <= WINSIZE.height) {
                return;
            }
        }
        // A failure that does not end the test: the caller carries on with the row wherever it was
        // left.
        ADD_FAILURE() << item->getName() << " never shows whole";
    }

    // The contact number passed to each contact page built, in order, so its size is also the
    // number of builds.
    std::vector<int> contactPages;
    int userLists = 0;
};

// Without a size the menu takes 38 percent of the window's width, 243.2 units for a width of 640,
// and the window's height less 40. A size passed in is kept unchanged.
TEST_F(MenuLayerInputGLTest, DefaultMenuSizeIsAShareOfTheWindow) {
    MenuLayer* menu = MenuLayer::create();
    ASSERT_NE(menu, nullptr);
    EXPECT_FLOAT_EQ(menu->getMenuSize().width, WINSIZE.width * 0.38f);
    EXPECT_FLOAT_EQ(menu->getMenuSize().height, WINSIZE.height - 40);
    MenuLayer* sized = MenuLayer::create(Size(300, 500));
    EXPECT_TRUE(sized->getMenuSize().equals(Size(300, 500)));
}

// The role is set before the menu opens, so the list has the admin rows: Accounts is found and
// Contact is not.
TEST_F(MenuLayerInputGLTest, ListIsTallerThanTheWindowAndScrolls) {
    setRole("admin");
    MenuLayer* menu = openMenu();
    auto* list = dynamic_cast<ui::ListView*>(menu->getChildren().at(0));
    ASSERT_NE(list, nullptr);
    // spacer, header, separator, 13 rows each with a separator, footer
    EXPECT_EQ(list->getItems().size(), 3u + 26u + 1u);
    // A lower limit of 1450: 10 for the spacer, 40 for the header, 13 rows of 100 and 100 for the
    // footer. The separators' own height may add to it.
    EXPECT_GE(list->getInnerContainerSize().height, 10 + 40 + 13 * 100 + 100);
    EXPECT_GT(list->getInnerContainerSize().height, list->getContentSize().height);
    ASSERT_NE(row(menu, "Accounts"), nullptr);
    EXPECT_EQ(row(menu, "Contact"), nullptr);
    screenshot("shell-menu-admin");
}

// The menu is one panel as wide as the menu: its background covers it, and
// every row's title stands inside its row, above a separator that runs the
// row's width; each separator shows on the window wherever the list is
// scrolled to. In each language's menu width.
TEST_F(MenuLayerInputGLTest, BackgroundSeparatorsAndTitlesSpanTheMenuWidth) {
    const Rgba kMenuColour{0x16, 0x21, 0x2B, 255}; // the menu background's colour
    struct Case {
        const char* name;
        Language::LanguageType language;
        float width; // of the menu, in the 640-unit window
        float margin; // that a title leaves before the menu's edge
    };
    const Case cases[] = {
        // The English titles are the product's wording, the longest
        // ("System Messages") just inside the edge; a translation keeps clear.
        {"English", Language::LANGUAGE_ENGLISH, 360, 0},
        {"Japanese", Language::LANGUAGE_JAPANESE, 360, float(UI_MARGIN)},
        {"Chinese", Language::LANGUAGE_CHINESE, 320, float(UI_MARGIN)},
    };
    setRole("admin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reaches each case's language from a different one, so that the next call is a real
        // change: English comes from Chinese, the other two from English.
        Language::getInstance()->setLanguageType(c.language == Language::LANGUAGE_ENGLISH
                                                     ? Language::LANGUAGE_CHINESE
                                                     : Language::LANGUAGE_ENGLISH);
        Language::getInstance()->setLanguageType(c.language); // sets the menu's width
        ASSERT_FLOAT_EQ(fMenuLayerWidth, c.width);
        MenuLayer* menu = openMenu();
        auto* list = dynamic_cast<ui::ListView*>(menu->getChildren().at(0));
        ASSERT_NE(list, nullptr);
        const float width = menu->getMenuSize().width;
        ASSERT_FLOAT_EQ(width, c.width);
        ASSERT_NE(list->getBackGroundImage(), nullptr);
        const Rect background = list->getBackGroundImage()->getBoundingBox();
        EXPECT_FLOAT_EQ(background.getMinX(), 0);
        EXPECT_FLOAT_EQ(background.getMaxX(), width);
        EXPECT_FLOAT_EQ(background.getMinY(), 0);
        EXPECT_FLOAT_EQ(background.getMaxY(), list->getContentSize().height);

        // Held in list order and used again by the pixel checks below. There should be 14: one
        // under the header and one for each of the 13 rows.
        std::vector<HairLine*> separators;
        for (ui::Widget* item : list->getItems()) {
            if (auto* line = dynamic_cast<HairLine*>(item)) {
                separators.push_back(line);
                EXPECT_FLOAT_EQ(line->getBoundingBox().getMinX(), 0) << "separator " << separators.size();
                EXPECT_FLOAT_EQ(line->getBoundingBox().getMaxX(), width) << "separator " << separators.size();
                ASSERT_NE(line->getPicture(), nullptr);
                EXPECT_EQ(line->getPicture()->getVirtualRendererSize().width, 244) << "the menu's line picture";
            }
            auto* button = dynamic_cast<ui::Button*>(item);
            if (button == nullptr) {
                continue;
            }
            // Takes a text that is a direct child of the button, since a search through the tree
            // could otherwise return one nested deeper.
            ui::Text* title =
                findInTree<ui::Text>(button, [button](ui::Text* text) { return text->getParent() == button; });
            ASSERT_NE(title, nullptr) << button->getName();
            EXPECT_EQ(title->getFontName(), FONT_Regular) << button->getName();
            EXPECT_FLOAT_EQ(title->getFontSize(), app_size_large - 1) << button->getName();
            // With the English margin of 0 a title may reach 360 exactly; the other languages must
            // stop UI_MARGIN short of the menu's width.
            EXPECT_LE(title->getBoundingBox().getMaxX(), width - c.margin) << button->getName() << " runs into the edge: " << title->getBoundingBox().getMaxX();
        }
        ASSERT_EQ(separators.size(), 14u);

        // The pixels of the separators near the menu's right edge, past the
        // longest title's end, with the list scrolled a fraction at a time.
        const float toPixels = static_cast<float>(kWindowHeight) / WINSIZE.height;
        const float scrollable = list->getInnerContainerSize().height - list->getContentSize().height;
        for (int step = 0; step < 6; ++step) {
            const float offset = static_cast<float>(step) * 0.2f;
            // At -scrollable the top of the content meets the top of the view. The six steps add 0
            // to 1.0 unit in steps of 0.2, so the separators land on different fractions of a
            // pixel, where a thin line could drop out.
            list->getInnerContainer()->setPositionY(-scrollable + offset);
            // The capture has to be asked for before the frame that it records. The first step
            // alone names a picture file.
            view->captureNextFrame(step == 0 ? artifactPath(std::string("shell-menu-width-") + c.name + ".png")
                                             : "");
            frame();
            ASSERT_TRUE(view->captured());
            // The menu's own colour at both its edges, beside a row's middle.
            ui::Widget* scene = row(menu, "Scene");
            const float rowMiddle = scene->convertToWorldSpace(Vec2(0, scene->getContentSize().height / 2)).y;
            for (const float edgeX : {4.0f, width - 4}) {
                const Rgba plain =
                    view->pixelAt(static_cast<int>(edgeX * toPixels), static_cast<int>(rowMiddle * toPixels));
                // Each channel may be off by 4, so red, 0x16 or 22, passes from 18 to 26.
                EXPECT_TRUE(std::abs(plain.r - kMenuColour.r) <= 4 && std::abs(plain.g - kMenuColour.g) <= 4 &&
                            std::abs(plain.b - kMenuColour.b) <= 4)
                    << "at x " << edgeX << " the menu shows " << plain;
            }
            const int x = static_cast<int>((width - 12) * toPixels);
            for (size_t k = 0; k < separators.size(); ++k) {
                const float y = separators[k]->convertToWorldSpace(Vec2(0, 0)).y;
                // Skips separators scrolled out of the window or within 2 units of its edge.
                if (y < 2 || y > WINSIZE.height - 2) {
                    continue;
                }
                const int edge = static_cast<int>(y * toPixels);
                int brightest = 0;
                // Looks through eight pixel rows around the separator's lower edge and keeps the
                // brightest, so the line may round to either side of it.
                for (int pixelRow = edge - 3; pixelRow <= edge + 4; ++pixelRow) {
                    const Rgba pixel = view->pixelAt(x, pixelRow);
                    brightest = std::max(brightest, pixel.r + pixel.g + pixel.b);
                }
                // The row's plain background, 12 pixels below the edge and so outside the rows
                // searched above.
                const Rgba below = view->pixelAt(x, edge - 12);
                // Brightness is the sum of the three channels. The menu colour gives 22 + 33 + 43
                // = 98, so over that background a line must exceed 128.
                EXPECT_GT(brightest, below.r + below.g + below.b + 30)
                    << "scrolled " << offset << ": separator " << k << " at pixel " << y * toPixels
                    << " is not drawn";
            }
        }
        // Closes the menu and waits for the slide before the next language opens its own, as a
        // menu still on its way out would block it.
        HideLeftPart();
        ResetMiddlePart();
        runFor(0.625f);
    }
    // The language is held by a singleton, so it is set back to English for the tests that follow.
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

TEST_F(MenuLayerInputGLTest, RowsOpenTheirPagesAndSlideTheMiddleHome) {
    setRole("admin");
    MenuLayer* menu = openMenu();
    Node* home = control()->getMiddlePart()->getPage();
    clickOn(row(menu, "Home"));
    // Home replaces the page even when a home page is already showing.
    EXPECT_NE(control()->getMiddlePart()->getPage(), home) << "a newly built home page";
    EXPECT_NE(dynamic_cast<Main*>(control()->getMiddlePart()->getPage()), nullptr);
    EXPECT_FALSE(control()->getShowMenu());
    runFor(0.625f);
    EXPECT_EQ(control()->getMiddlePart()->getPositionX(), 0);
    EXPECT_FALSE(control()->getShowLeftPart());

    menu = openMenu();
    clickOn(row(menu, "Accounts"));
    EXPECT_EQ(userLists, 1);
    // Three different texts belong to this one row: "Accounts" is its name, "Contacts" the part's
    // name and "UserInfoList" the part's type.
    EXPECT_EQ(control()->getCurPartName(), "Contacts");
    EXPECT_EQ(control()->getMiddlePart()->getPartType(), "UserInfoList");
    runFor(0.625f); // a menu still sliding out takes no new menu of its type

    // The rows below the window's edge, as the menu's handler gets them.
    struct Lower {
        const char* row;
        const char* partName;
    };
    for (const Lower lower : {Lower{"Settings", "Settings"}, Lower{"About", "About"}}) {
        menu = openMenu();
        menu->clickEvent(row(menu, lower.row));
        EXPECT_EQ(control()->getCurPartName(), lower.partName) << lower.row;
        runFor(0.625f);
        EXPECT_EQ(control()->getMiddlePart()->getPositionX(), 0) << lower.row;
    }
    Node* about = control()->getMiddlePart()->getPage();
    menu = openMenu();
    menu->clickEvent(row(menu, "System Messages"));
    EXPECT_EQ(control()->getCurPartName(), "About") << "the messages page is not built yet";
    EXPECT_EQ(control()->getMiddlePart()->getPage(), about);
}

// A person's double click on a row, the second press the given time after
// the first was let go: the row's page is built and loaded once (the
// community page is opened once).
TEST_F(MenuLayerInputGLTest, ADoubleClickOnARowOpensItsPageOnce) {
    int built = 0;
    // Each builder below holds a copy of stub, but all the copies refer to the same counter.
    auto stub = [&built]() -> Node* {
        ++built;
        return ui::Layout::create();
    };
    shell::ShellRegistry& pages = shell::registry();
    pages.securityPage = [stub](const Size&) { return stub(); };
    pages.eventListPage = [stub](const Size&) { return stub(); };
    pages.notificationsPage = [stub](const Size&) { return stub(); };
    pages.zwaveControllerPage = [stub](const Size&) { return stub(); };
    pages.sceneListPage = [stub](const Size&, int) { return stub(); };
    pages.triggerListPage = [stub](const Size&) { return stub(); };
    pages.messagePage = [stub]() { return stub(); };
    pages.tutorialPage = [stub](const Size&, bool) { return stub(); };

    struct Row {
        const char* name;
        const char* opened; // the log line of its one opening
    };
    const Row rows[] = {
        {"Home", "BaseSceneControl: Main page loaded"},
        {"Security", "BaseSceneControl: SecurityLayer page loaded"},
        {"Events", "BaseSceneControl: EventListScene page loaded"},
        {"Notifications", "BaseSceneControl: Notifications page loaded"},
        {"Zwave Device", "BaseSceneControl: Zwave Device page loaded"},
        {"Scene", "BaseSceneControl: Scene page loaded"},
        {"Trigger", "BaseSceneControl: Trigger page loaded"},
        {"Accounts", "BaseSceneControl: UserInfoList page loaded"},
        {"System Messages", "BaseSceneControl: MessageView page loaded"},
        {"Settings", "BaseSceneControl: Settings page loaded"},
        {"Chat", "openURL: not an http or https address; nothing opened"},
        {"Tutorial", "BaseSceneControl: TutorialScene page loaded"},
        {"About", "BaseSceneControl: About page loaded"},
    };
    setRole("admin");
    // Both gaps are shorter than the 625 ms allowed for a slide. With two gaps and 13 rows the
    // body runs 26 times, each with a newly opened menu.
    for (const int64_t apartMicros : {80000, 300000}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + ", " + std::to_string(apartMicros / 1000) + " ms apart");
            MenuLayer* menu = openMenu();
            ui::Widget* button = row(menu, r.name);
            ASSERT_NE(button, nullptr);
            showWhole(menu, button);
            // Created once the menu is open and scrolled, so the count below covers what the
            // clicks log and not the opening.
            LogCapture log;
            const int builtBefore = built;
            const Size size = button->getContentSize();
            // Worked out once: the second press goes to the same point of the window even if the
            // row has moved by then.
            const Vec2 at = button->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
            pace.before(at);
            press(at);
            frame();
            release(at);
            // A single frame of the chosen length stands for the pause between the first release
            // and the second press.
            frame(apartMicros);
            press(at);
            frame();
            release(at);
            pace.released(at);
            frame();
            runFor(0.625f);
            const std::vector<std::string> lines = log.lines();
            EXPECT_EQ(std::count(lines.begin(), lines.end(), r.opened), 1);
            // At most one rather than exactly one, because rows such as Accounts do not use these
            // builders and leave the counter alone. For those the log line above carries the
            // check.
            EXPECT_LE(built - builtBefore, 1) << "no second page built";
            EXPECT_FALSE(control()->getShowMenu());
            HideLoading(); // the settings page's busy overlay, which would take the next row's clicks
        }
    }
}

// The row was built for an admin, but the role changes before the click. The click follows the new
// role, so it opens the contact page with the account's own number and builds no user list.
TEST_F(MenuLayerInputGLTest, AccountsRowReadsTheRoleAgainWhenTapped) {
    setRole("admin");
    MenuLayer* menu = openMenu();
    ui::Widget* accounts = row(menu, "Accounts");
    ASSERT_NE(accounts, nullptr);
    setRole("user");
    clickOn(accounts);
    EXPECT_EQ(userLists, 0);
    EXPECT_EQ(contactPages, std::vector<int>{AccountData::getInstance()->getContactNbr()});
    EXPECT_EQ(control()->getCurPartName(), "Contact");
    EXPECT_EQ(control()->getMiddlePart()->getPartType(), "UpdateContactInfo");
}

// The address set in SetUp is refused by the opener, yet the menu still closes and the middle pane
// slides back to 0 with its page untouched.
TEST_F(MenuLayerInputGLTest, ChatClosesTheMenuAndKeepsTheMiddlePage) {
    Node* page = control()->getMiddlePart()->getPage();
    MenuLayer* menu = openMenu();
    menu->clickEvent(row(menu, "Chat"));
    EXPECT_EQ(control()->getMiddlePart()->getPage(), page);
    EXPECT_FALSE(control()->getShowMenu());
    runFor(0.625f);
    EXPECT_EQ(control()->getMiddlePart()->getPositionX(), 0);
}

// The fixture installs no trigger page builder, so this row has nothing to open.
TEST_F(MenuLayerInputGLTest, RowOfAnAreaNotBuiltLeavesTheMenuAndThePageAsTheyWere) {
    Node* page = control()->getMiddlePart()->getPage();
    MenuLayer* menu = openMenu();
    const FrameState before = FrameState::of(control());
    {
        LogCapture logs;
        clickOn(row(menu, "Trigger"));
        runFor(0.625f);
        // Compared after the wait, so a slide that the click had started would show up as a
        // difference.
        EXPECT_EQ(FrameState::of(control()), before);
        EXPECT_TRUE(logs.contains("Trigger is not available"));
    }
    EXPECT_EQ(control()->getCurPartName(), "Home");
    EXPECT_EQ(control()->getMiddlePart()->getPage(), page);
    EXPECT_TRUE(control()->getShowMenu()) << "the menu stays open for another row";
    EXPECT_EQ(control()->getMiddlePart()->getPositionX(), fMenuLayerWidth);

    // A row whose page has landed still opens it from the same menu.
    clickOn(row(menu, "Contact"));
    EXPECT_EQ(contactPages.size(), 1u);
    EXPECT_EQ(control()->getCurPartName(), "Contact");

    // The extra reference keeps the menu alive through the direct call below; the release at the
    // end balances it.
    menu->retain();
    auto* sender = ui::Button::create();
    sender->setName("No such row");
    menu->clickEvent(sender); // only slides the middle pane home
    EXPECT_EQ(control()->getCurPartName(), "Contact");
    menu->release();
}

} // namespace
} // namespace tess::test
