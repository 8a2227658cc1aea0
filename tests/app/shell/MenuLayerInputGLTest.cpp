#include "app/shell/MenuLayer.h"

#include "app/account/AccountData.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/Main.h"
#include "engine/base/UserDefault.h"
#include "engine/ui/UIListView.h"
#include "tests/app/shell/FrameState.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tess::test {
namespace {

std::vector<std::string> namesOf(const std::vector<MenuLayer::t_MenuItem>& items) {
    std::vector<std::string> names;
    for (const MenuLayer::t_MenuItem& item : items) {
        names.push_back(item.name);
    }
    return names;
}

void setRole(const std::string& role) {
    strUser_Data_REQ user;
    user.role = role;
    AccountData::getInstance()->setUserInfo(user);
}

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
    EXPECT_EQ(MenuLayer::menuItems("admin")[0].icon, "icon-multiview-white.png");
    EXPECT_EQ(MenuLayer::menuItems("admin")[12].icon, "icon-about-white.png");
}

class MenuLayerInputGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        // An address the browser opener refuses: nothing is started.
        UserDefault::getInstance()->setStringForKey(Main::kCommunityUrlSetting, "about:blank");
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
    void TearDown() override {
        UserDefault::getInstance()->deleteValueForKey(Main::kCommunityUrlSetting);
        setRole("");
        ShellWindowTest::TearDown();
    }
    BaseSceneControl* control() const { return GlobalMethod::getInstance()->getBaseSceneControl(); }
    MenuLayer* openMenu() {
        MenuLayer* menu = MenuLayer::create(Size(fMenuLayerWidth, WINSIZE.height));
        LoadLeftPart(menu, "MenuLayer", "");
        MoveToRightMiddlePart();
        runFor(0.625f);
        return menu;
    }
    ui::Widget* row(MenuLayer* menu, const std::string& name) const {
        auto* list = dynamic_cast<ui::ListView*>(menu->getChildren().at(0));
        for (ui::Widget* item : list->getItems()) {
            if (item->getName() == name) {
                return item;
            }
        }
        return nullptr;
    }

    std::vector<int> contactPages;
    int userLists = 0;
};

TEST_F(MenuLayerInputGLTest, DefaultMenuSizeIsAShareOfTheWindow) {
    MenuLayer* menu = MenuLayer::create();
    ASSERT_NE(menu, nullptr);
    EXPECT_FLOAT_EQ(menu->getMenuSize().width, WINSIZE.width * 0.38f);
    EXPECT_FLOAT_EQ(menu->getMenuSize().height, WINSIZE.height - 40);
    MenuLayer* sized = MenuLayer::create(Size(300, 500));
    EXPECT_TRUE(sized->getMenuSize().equals(Size(300, 500)));
}

TEST_F(MenuLayerInputGLTest, ListIsTallerThanTheWindowAndScrolls) {
    setRole("admin");
    MenuLayer* menu = openMenu();
    auto* list = dynamic_cast<ui::ListView*>(menu->getChildren().at(0));
    ASSERT_NE(list, nullptr);
    // spacer, header, separator, 13 rows each with a separator, footer
    EXPECT_EQ(list->getItems().size(), 3u + 26u + 1u);
    EXPECT_GE(list->getInnerContainerSize().height, 10 + 40 + 13 * 100 + 100);
    EXPECT_GT(list->getInnerContainerSize().height, list->getContentSize().height);
    ASSERT_NE(row(menu, "Accounts"), nullptr);
    EXPECT_EQ(row(menu, "Contact"), nullptr);
    screenshot("shell-menu-admin");
}

TEST_F(MenuLayerInputGLTest, RowsOpenTheirPagesAndSlideTheMiddleHome) {
    setRole("admin");
    MenuLayer* menu = openMenu();
    Node* home = control()->getMiddlePart()->getPage();
    clickOn(row(menu, "Home"));
    EXPECT_NE(control()->getMiddlePart()->getPage(), home) << "a newly built home page";
    EXPECT_NE(dynamic_cast<Main*>(control()->getMiddlePart()->getPage()), nullptr);
    EXPECT_FALSE(control()->getShowMenu());
    runFor(0.625f);
    EXPECT_EQ(control()->getMiddlePart()->getPositionX(), 0);
    EXPECT_FALSE(control()->getShowLeftPart());

    menu = openMenu();
    clickOn(row(menu, "Accounts"));
    EXPECT_EQ(userLists, 1);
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

TEST_F(MenuLayerInputGLTest, ChatClosesTheMenuAndKeepsTheMiddlePage) {
    Node* page = control()->getMiddlePart()->getPage();
    MenuLayer* menu = openMenu();
    menu->clickEvent(row(menu, "Chat"));
    EXPECT_EQ(control()->getMiddlePart()->getPage(), page);
    EXPECT_FALSE(control()->getShowMenu());
    runFor(0.625f);
    EXPECT_EQ(control()->getMiddlePart()->getPositionX(), 0);
}

TEST_F(MenuLayerInputGLTest, RowOfAnAreaNotBuiltLeavesTheMenuAndThePageAsTheyWere) {
    Node* page = control()->getMiddlePart()->getPage();
    MenuLayer* menu = openMenu();
    const FrameState before = FrameState::of(control());
    {
        LogCapture logs;
        clickOn(row(menu, "Trigger"));
        runFor(0.625f);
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

    menu->retain();
    auto* sender = ui::Button::create();
    sender->setName("No such row");
    menu->clickEvent(sender); // only slides the middle pane home
    EXPECT_EQ(control()->getCurPartName(), "Contact");
    menu->release();
}

} // namespace
} // namespace tess::test
