/*
 * Builds the side menu as a scrolling list and turns a tap on a row into a page change. Creating a
 * menu only fixes its size; loadLayer makes the list when the menu enters the stage, with rows
 * taken from menuItems. Each row button carries its item's name, and clickEvent matches that name
 * to choose a page, mostly from the shell registry, and hands it to the middle pane.
 * toggleSideMenu opens and closes the menu from outside, going by what the base scene control says
 * is shown.
 */
#include "app/shell/MenuLayer.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/About.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/ContactsScene.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/Main.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/HairLine.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

#include <new>

namespace {

// Matched exactly, case included, by both menuItems and isAdmin: a role of "Admin" gets the
// ordinary user's row.
constexpr const char* kAdminRole = "admin";
constexpr const char* kSeparator = "menu_line.png";

std::string text(int key) { return Language::GetShowStringByKey(key); }

// Reads the role at every call, so a tap is judged by the account as it is then, not as it was
// when the rows were built.
bool isAdmin() { return AccountData::getInstance()->getUserInfo().role == kAdminRole; }

// A separator under a row: the line picture stretched to the row's width,
// so that it runs under the whole row whatever the menu's width is, and
// drawn at least one pixel thick.
tess::ui::Widget* separator(float width) { return HairLine::createWithPicture(kSeparator, width); }

} // namespace

// A failed allocation gives null instead of throwing, and a menu whose init fails is deleted here.
// The menu returned is autoreleased, so the caller must give it a parent or retain it.
MenuLayer* MenuLayer::create() {
    auto* menu = new (std::nothrow) MenuLayer();
    if (menu != nullptr && menu->init()) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

// Replacing the size after init is early enough, because nothing is laid out until onEnter. It
// must happen before the menu is added to a running scene.
MenuLayer* MenuLayer::create(tess::Size size) {
    MenuLayer* menu = create();
    if (menu != nullptr) {
        menu->menuSize = size;
    }
    return menu;
}

tess::Scene* MenuLayer::createScene() {
    tess::Scene* scene = tess::Scene::create();
    MenuLayer* menu = create();
    if (scene != nullptr && menu != nullptr) {
        scene->addChild(menu);
    }
    return scene;
}

bool MenuLayer::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    // The default size, used unless create is given one: a window of 1000 by 700 gives a menu of
    // 380 by 660.
    menuSize = tess::Size(WINSIZE.width * kRowWidthShare, WINSIZE.height - 40);
    return true;
}

void MenuLayer::onEnter() {
    tess::ui::Layout::onEnter();
    loadLayer(menuSize);
}

// The name is the key clickEvent compares, while the text is the translated label. A name changed
// here must be changed there too, or the row opens nothing.
std::vector<MenuLayer::t_MenuItem> MenuLayer::menuItems(const std::string& role) {
    std::vector<t_MenuItem> items = {
        {"icon-multiview-white.png", text(kTextHome), "Home"},
        {"icon-arm-away-white.png", text(kTextSecurity), "Security"},
        {"icon-activity-white.png", text(kTextEvents), "Events"},
        {"icon-notifications-white.png", text(kTextNotifications), "Notifications"},
        {"icon-zwave-white.png", text(kTextZwaveDevice), "Zwave Device"},
        {"icon-zwave-white.png", text(kTextScene), "Scene"},
        {"icon-zwave-white.png", text(kTextTrigger), "Trigger"},
    };
    // Either branch adds one row, so each role gets 7 + 1 + 5 = 13 rows and this one stays the
    // eighth.
    if (role == kAdminRole) {
        items.push_back({"icon-account-white.png", text(kTextAccounts), "Accounts"});
    } else {
        items.push_back({"icon-account-white.png", text(kTextContact), "Contact"});
    }
    items.push_back({"icon-activity-white.png", text(kTextSystemMessages), "System Messages"});
    items.push_back({"icon-setting-white.png", text(kTextSettings), "Settings"});
    items.push_back({"icon-contacts-white.png", text(kTextChat), "Chat"});
    items.push_back({"icon-tutorial-white.png", text(kTextTutorial), "Tutorial"});
    items.push_back({"icon-about-white.png", text(kTextAbout), "About"});
    return items;
}

// Fills the list from top to bottom: blank space for the status bar, the header, a separator, then
// each row followed by its own separator, and blank space at the end.
void MenuLayer::loadLayer(tess::Size size) {
    tess::ui::ListView* list = tess::ui::ListView::create();
    if (list == nullptr) {
        return;
    }
    list->setDirection(tess::ui::ScrollView::Direction::VERTICAL);
    list->setContentSize(size);
    // Stretched to the menu, so that it covers the menu at every width.
    list->setBackGroundImageScale9Enabled(true);
    list->setBackGroundImage("menu_bg.png");
    list->setPosition(tess::Vec2(0, 0));
    addChild(list);

    // Widget makers can give null; such an item is left out and the rest of the list is still
    // built.
    auto append = [list](tess::ui::Widget* item) {
        if (item != nullptr) {
            list->pushBackCustomItem(item);
        }
    };
    append(UIUtils::createLayout(tess::Size(size.width, STATUS_BAR_HEIGHT + 10)));
    if (UITemplateLayout* header = UITemplateLayout::create()) {
        header->loadLeftLayout4(tess::Size(size.width, kHeaderHeight), text(kTextMenu), 0);
        header->setLeftLabelSize(static_cast<int>(app_size_large - 2));
        append(header);
    }
    append(separator(size.width));

    const std::string role = AccountData::getInstance()->getUserInfo().role;
    for (const t_MenuItem& item : menuItems(role)) {
        // The callback holds a bare pointer to this menu. The button sits in the list, which is a
        // child of the menu, so the row belongs to the menu it calls.
        tess::ui::Button* row = createMenuItemButton([this](tess::Ref* sender) { clickEvent(sender); },
                                                     tess::Size(size.width, kHeaderHeight), item.icon, item.text,
                                                     item.name, 0);
        // Each row opens a page (or the browser): the second press of a
        // double click must not build and load it again.
        if (row != nullptr) {
            row->setTakesSinglePress(true);
        }
        append(row);
        append(separator(size.width));
    }
    if (tess::ui::Layout* footer = tess::ui::Layout::create()) {
        footer->setContentSize(tess::Size(list->getContentSize().width, kFooterHeight));
        append(footer);
    }
}

// Only the width of size is used: rows are kRowHeight (100) high, even though loadLayer passes
// kHeaderHeight. An empty callback gives a row without a click listener.
tess::ui::Button* MenuLayer::createMenuItemButton(const std::function<void(tess::Ref*)>& callback, tess::Size size,
                                                  const std::string& icon, const std::string& label,
                                                  const std::string& name, int level) {
    tess::ui::Button* button = tess::ui::Button::create();
    if (button == nullptr) {
        return nullptr;
    }
    button->setScale9Enabled(true);
    button->setContentSize(tess::Size(size.width, kRowHeight));
    if (callback) {
        button->addClickEventListener(callback);
    }
    // clickEvent receives just the sender, so this name is its sole means of telling the rows
    // apart.
    button->setName(name);

    // Each level shifts icon and label by 6% of the row width: level 2 in a row 500 wide gives 60.
    // The menu's own rows are all level 0, with no shift.
    const float indent = size.width * kLevelIndent * static_cast<float>(level);
    float iconWidth = 0;
    if (tess::ui::ImageView* image = tess::ui::ImageView::create(icon)) {
        image->setAnchorPoint(tess::Vec2(0, 0.5f));
        image->setPosition(tess::Vec2(UI_MARGIN + 5 + indent, kRowHeight / 2));
        button->addChild(image);
        iconWidth = image->getContentSize().width;
    }
    // Both anchors are at the left edge, so the label starts 15 to the right of the icon's end. If
    // the picture cannot be made, iconWidth stays 0 and the label moves left to UI_MARGIN + 20.
    if (tess::ui::Text* title = tess::ui::Text::create(label, FONT_Regular, app_size_large - 1)) {
        title->setAnchorPoint(tess::Vec2(0, 0.5f));
        title->setPosition(tess::Vec2(UI_MARGIN + 20 + iconWidth + indent, 0.48f * kRowHeight));
        button->addChild(title);
    }
    return button;
}

// Works on locals and free functions and touches no member of the menu, which matters because
// putting a page into the middle pane closes the menu while this call is still running.
void MenuLayer::clickEvent(tess::Ref* sender) {
    auto* node = dynamic_cast<tess::Node*>(sender);
    const std::string name = node != nullptr ? node->getName() : std::string();
    shell::ShellRegistry& pages = shell::registry();
    // A row whose page has not landed leaves the menu and the page as they are.
    bool opened = true;
    // A null page is still passed on, but it clears opened, so the slide at the end is skipped.
    auto open = [&opened](tess::Node* page, const char* partType, const char* partName) {
        opened = page != nullptr;
        LoadMiddlePart(page, partType, partName, true);
    };
    // Shared by the "Contact" row and by "Accounts" for a user who is not an administrator. As
    // with the other registry entries, the maker is tested first, because calling an empty
    // std::function throws.
    auto openContact = [&pages, &open] {
        open(pages.contactPage ? pages.contactPage(WINSIZE, AccountData::getInstance()->getContactNbr()) : nullptr,
             "UpdateContactInfo", "Contact");
    };

    if (name == "Home") {
        open(Main::create(WINSIZE), "Main", "Home");
    } else if (name == "Security") {
        open(pages.securityPage ? pages.securityPage(WINSIZE) : nullptr, "SecurityLayer", "Security");
    } else if (name == "Events") {
        open(pages.eventListPage ? pages.eventListPage(WINSIZE) : nullptr, "EventListScene", "Events");
    } else if (name == "Notifications") {
        open(pages.notificationsPage ? pages.notificationsPage(WINSIZE) : nullptr, "Notifications",
             "Notifications");
    } else if (name == "Zwave Device") {
        open(pages.zwaveControllerPage ? pages.zwaveControllerPage(WINSIZE) : nullptr, "Zwave Device",
             "Zwave Device");
    } else if (name == "Scene") {
        open(pages.sceneListPage ? pages.sceneListPage(WINSIZE, 0) : nullptr, "Scene", "Scene");
    } else if (name == "Trigger") {
        open(pages.triggerListPage ? pages.triggerListPage(WINSIZE) : nullptr, "Trigger", "Trigger");
    } else if (name == "Accounts") {
        // The role may have changed since the rows were built. An "Accounts" row tapped after the
        // user stopped being an administrator opens the contact page instead of the user list.
        if (isAdmin()) {
            open(pages.userListPage ? pages.userListPage(WINSIZE) : nullptr, "UserInfoList", "Contacts");
        } else {
            openContact();
        }
    } else if (name == "Contact") {
        openContact();
    } else if (name == "System Messages") {
        open(pages.messagePage ? pages.messagePage() : nullptr, "MessageView", "MessageView");
    } else if (name == "Settings") {
        open(ContactsScene::create(WINSIZE), "Settings", "Settings");
    } else if (name == "Chat") {
        // No page goes into the middle pane here, so the menu has to be closed explicitly.
        HideLeftPart();
        Main::openCommunityPage();
    } else if (name == "Tutorial") {
        open(pages.tutorialPage ? pages.tutorialPage(WINSIZE, true) : nullptr, "TutorialScene", "Tutorial");
    } else if (name == "About") {
        open(About::create(WINSIZE), "About", "About");
    }
    // opened is still true after "Chat", which never calls open, so the middle pane slides back in
    // that case as well.
    if (!opened) {
        return;
    }
    ResetMiddlePart();
}

// The result of sending the logout frame is ignored, so the account is reset on this device even
// when the frame does not go out.
void MenuLayer::signoutCallback(tess::Ref*) {
    (void)netlink::session().sendFrame(FRAME_CMD_USER_LOGOUT, FRAME_CMD_REQ, "{}", kCryptoNone, netlink::kServerAddress);
    AccountData::getInstance()->resetAccountData();
    netlink::session().changeRegisterServer();
    shell::ShellRegistry& pages = shell::registry();
    tess::Scene* scene = pages.changeModeScene ? pages.changeModeScene() : nullptr;
    // This test comes before the base scene control is cleared: without a new scene the old one
    // keeps running, and toggleSideMenu still looks its control up.
    if (scene == nullptr) {
        return;
    }
    // Signing out leaves the viewer: its frame is let go with its scene.
    GlobalMethod::getInstance()->setBaseSceneControl(nullptr);
    tess::Director::getInstance()->replaceScene(scene);
}

// The choice rests on the control's getShowMenu, not on the button's name, which is only set here.
// Without a control the menu counts as closed and the opening path is taken.
void toggleSideMenu(tess::Node* button) {
    BaseSceneControl* control = GlobalMethod::getInstance()->getBaseSceneControl();
    if (control != nullptr && control->getShowMenu()) {
        HideLeftPart();
        if (button != nullptr) {
            button->setName("hide");
        }
        ResetMiddlePart();
        return;
    }
    // A fresh menu is made at each opening, so its labels and its role-dependent row follow the
    // current language and account.
    LoadLeftPart(MenuLayer::create(tess::Size(fMenuLayerWidth, WINSIZE.height)), "MenuLayer", "");
    if (button != nullptr) {
        button->setName("hideTwo");
    }
    MoveToRightMiddlePart();
}
