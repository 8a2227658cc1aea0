// The user list with more users than a few screens hold: the page builds
// the cells on view, takes the back arrow and Escape in the next frames,
// and every user is still reached by scrolling, in the list's order, with
// the cell's own text and tap.
#include "app/profile/UserInfomation.h"
#include "app/profile/DeviceAuthView.h"
#include "app/profile/ProfileArea.h"
#include "app/profile/UserInfoList.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/Main.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/UIEditCellButton.h"
#include "tests/app/profile/ProfileTestSupport.h"
#include "tests/support/NodeTexts.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tess::test {
namespace {

// With the signed-in user added, 600 users make 601 rows of 101 each, so the whole list is 60701
// high and can't fit on a few screens.
constexpr int kUsers = 600;
// Users 0, 7, 14 ... are administrators: the list shows them first, after
// the signed-in one.
bool isAdmin(int i) { return i % 7 == 0; }
// Ids run from 1000 to 1599 and come back as the tags of the cells, so a tag tells which user a
// cell stands for: userId(7) is 1007.
int userId(int i) { return 1000 + i; }
std::string nameOf(int i) { return "First" + std::to_string(i) + " Last"; }

// Fills the service with the users before a page opens and works out the expected order on its
// own, so the tests compare the page with something the page did not produce.
class ManyUsersInputGLTest : public ProfileWindowTest {
protected:
    void SetUp() override {
        ProfileWindowTest::SetUp();
        Json::Value users(Json::arrayValue);
        for (int i = 0; i < kUsers; ++i) {
            Json::Value user;
            user["id"] = userId(i);
            user["first_name"] = "First" + std::to_string(i);
            user["last_name"] = "Last";
            user["role"] = isAdmin(i) ? "admin" : "user";
            user["username"] = "u" + std::to_string(i);
            user["is_activated"] = 1;
            users.append(user);
        }
        service.setUsers(users);
        // The server lists the signed-in administrator first, then these.
        expectedOrder.push_back(kSignedInUser);
        // Two passes over the same indexes group the users without disturbing their order: first
        // the 86 administrators 0, 7 ... 595, then the other 514. The last entry is user 599,
        // since 599 % 7 is 4.
        for (const bool admins : {true, false}) {
            for (int i = 0; i < kUsers; ++i) {
                if (isAdmin(i) == admins) expectedOrder.push_back(userId(i));
            }
        }
    }
    // Returns null when the list is not the page on view, so callers assert on the result before
    // using it.
    UserInfoList* openList() {
        LoadMiddlePart(shell::registry().userListPage(WINSIZE), "UserInfoList", "Contacts", true);
        settle();
        return page<UserInfoList>();
    }
    // Lines between the cells fail the cast and are left out; the cells keep the order of the
    // items. The result holds just what is built at this moment, so it has to be fetched again
    // after each scroll.
    static std::vector<UIEditCellButton*> builtCells(ui::ListView* list) {
        std::vector<UIEditCellButton*> cells;
        for (ui::Widget* item : list->getItems()) {
            if (auto* cell = dynamic_cast<UIEditCellButton*>(item)) cells.push_back(cell);
        }
        return cells;
    }
    // Press and release both go in before the single frame runs, so the page meets a complete key
    // stroke in that frame.
    void key(int glfwKey) {
        GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), glfwKey, 0, GLFW_PRESS, 0);
        GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), glfwKey, 0, GLFW_RELEASE, 0);
        frame();
    }
    std::vector<int> expectedOrder;
};

TEST_F(ManyUsersInputGLTest, TheListIsAsLongAsItsUsersButBuildsOnlyTheCellsOnView) {
    UserInfoList* list = openList();
    ASSERT_NE(list, nullptr);
    ui::ListView* rows = list->getListView();
    // A cell and its line per user: the list's length and scroll are whole.
    EXPECT_FLOAT_EQ(rows->getInnerContainerSize().height, expectedOrder.size() * 101.0f);
    const std::vector<UIEditCellButton*> cells = builtCells(rows);
    // Whole rows that fit the view, plus one for a row cut off at the edge: a view 1000 high gives
    // 9 + 1 = 10, so between 10 and 40 cells may be built.
    const size_t screen = static_cast<size_t>(rows->getContentSize().height / 101) + 1;
    EXPECT_GE(cells.size(), screen) << "the first screen shows its cells";
    EXPECT_LE(cells.size(), 4 * screen) << "a few screens are built, not every user";
    // Items count the lines as well as the cells, two for each user, hence twice the limit used
    // for the cells alone.
    EXPECT_LE(rows->getItems().size(), 8 * screen) << "and the list holds little more";
    // The first cells are the list's first items, each followed by its line.
    ASSERT_GE(rows->getItems().size(), 4u);
    EXPECT_EQ(rows->getItems().at(0), cells.at(0));
    EXPECT_EQ(rows->getItems().at(2), cells.at(1));
    // The line takes 1 of the 101 counted for each user, which leaves 100 for the cell.
    EXPECT_FLOAT_EQ(rows->getItems().at(1)->getContentSize().height, 1.0f);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.front()->getTag(), expectedOrder.front());
    EXPECT_EQ(cells.at(1)->getTag(), userId(0));
    EXPECT_TRUE(nodeShows(cells.at(1), nameOf(0)));
}

TEST_F(ManyUsersInputGLTest, EveryUserIsReachedByScrollingInOrderAndTheirCellsOpenTheirPages) {
    UserInfoList* list = openList();
    ASSERT_NE(list, nullptr);
    ui::ListView* rows = list->getListView();
    const size_t screen = static_cast<size_t>(rows->getContentSize().height / 101) + 1;
    std::vector<int> seen;
    // Neighbouring steps can show the same cell again. This set lets a tag into the sequence the
    // first time only, while the vector keeps the order of meeting.
    std::set<int> met;
    size_t mostBuilt = 0;
    // A screen a step from the top to the bottom, as a drag would move it.
    const float step = rows->getContentSize().height;
    // The guard just ends the loop if the bottom is never reached. For a view 1000 high about 60
    // steps cover the list, far fewer than 1200.
    for (int guard = 0; guard < 2 * kUsers; ++guard) {
        // Cells are collected before the check for the bottom, so those of the last screen are
        // counted too.
        for (UIEditCellButton* cell : builtCells(rows)) {
            if (met.insert(cell->getTag()).second) seen.push_back(cell->getTag());
        }
        mostBuilt = std::max(mostBuilt, static_cast<size_t>(rows->getItems().size()));
        // The container's y is negative while rows remain below the view and climbs to 0 at the
        // bottom: a view 1000 high starts at 1000 - 60701 = -59701.
        if (rows->getInnerContainerPosition().y >= 0) break;
        rows->scrollChildren(0, step);
        // The list gets a frame to build the cells of its new position before the next round reads
        // them.
        frame();
    }
    EXPECT_EQ(seen, expectedOrder) << "every user once, administrators first, in the server's order";
    EXPECT_LE(mostBuilt, 12 * screen) << "cells scrolled away are given back";
    // Building cells and giving them back along the way must not change the length: it is still
    // 60701.
    EXPECT_FLOAT_EQ(rows->getInnerContainerSize().height, expectedOrder.size() * 101.0f);

    // The last cell, now on view, is the last user's and opens their page.
    const std::vector<UIEditCellButton*> cells = builtCells(rows);
    ASSERT_FALSE(cells.empty());
    UIEditCellButton* last = cells.back();
    EXPECT_EQ(last->getTag(), expectedOrder.back());
    EXPECT_TRUE(nodeShows(last, nameOf(kUsers - 1)));
    clickOn(last);
    frames(2);
    auto* contact = page<UpdateContactInfo>();
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->getUserId(), expectedOrder.back());
}

TEST_F(ManyUsersInputGLTest, AUserOfManyDevicesHasTheRowsOnViewAndEveryOneReachedAndRemovable) {
    constexpr int kDevices = 400;
    Json::Value devices(Json::arrayValue);
    // The addr_id values 5000 to 5399 become the tags of the rows. They rise in the server's
    // order, and the collecting loop further down depends on that.
    for (int i = 0; i < kDevices; ++i) {
        Json::Value device;
        device["user_id"] = kSignedInUser;
        device["addr_id"] = 5000 + i;
        device["is_activated"] = 1;
        device["last_login"] = 1700000000 + i;
        device["last_ip"] = "10.0.0." + std::to_string(i % 250);
        device["name"] = "Device " + std::to_string(i);
        devices.append(device);
    }
    service.setLoggedInDevices(devices);
    profile::openDevices(kSignedInUser);
    settle();
    // The local variable hides the fixture's template of the same name from its own initialiser
    // onwards, so the call needs this-> to find the member.
    auto* page = this->page<UpdateDeviceAuthView>();
    ASSERT_NE(page, nullptr);
    ui::ListView* list = page->getListView();
    ASSERT_EQ(page->getDeviceList().size(), size_t(kDevices));
    const size_t screen = static_cast<size_t>(list->getContentSize().height / 100) + 1;
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, kDevices * 100.0f);
    EXPECT_LE(list->getItems().size(), 4 * screen) << "a few screens of rows, not every device";
    // Looks the rows up anew on each call, because scrolling and removing change which ones exist.
    auto rows = [&] {
        std::vector<DeviceAuthItem*> found;
        for (ui::Widget* item : list->getItems()) {
            if (auto* row = dynamic_cast<DeviceAuthItem*>(item)) found.push_back(row);
        }
        return found;
    };
    std::vector<int> seen;
    for (int guard = 0; guard < kDevices; ++guard) {
        for (DeviceAuthItem* row : rows()) {
            // A row counts as new when its tag is above the last one kept. One that turned up out
            // of order would be skipped, and the total would then fall short of 400.
            if (seen.empty() || row->getTag() > seen.back()) seen.push_back(row->getTag());
        }
        EXPECT_LE(list->getItems().size(), 8 * screen);
        if (list->getInnerContainerPosition().y >= 0) break;
        list->scrollChildren(0, list->getContentSize().height);
        frame();
    }
    ASSERT_EQ(seen.size(), size_t(kDevices)) << "every device once, in the server's order";
    // The last device, on view at the bottom, is removed by its own button.
    DeviceAuthItem* last = rows().back();
    ASSERT_EQ(last->getTag(), 5000 + kDevices - 1);
    clickOn(last->getDeleteButton());
    settle();
    EXPECT_EQ(seam.count(FRAME_CMD_USER_DEVICE_REMOVE), 1u);
    // The page drops the device from its data as well as from view: 399 remain, the height falls
    // to 39900 and the last tag becomes 5398.
    ASSERT_EQ(page->getDeviceList().size(), size_t(kDevices - 1));
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, (kDevices - 1) * 100.0f);
    EXPECT_EQ(rows().back()->getTag(), 5000 + kDevices - 2) << "the list keeps its place at the bottom";
}

enum class Leave { BackArrow, Escape };

// Joins the seeded list with a parameter, so both ways out are tried on a page of 601 users.
class ManyUsersLeaveTest : public ManyUsersInputGLTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(ManyUsersLeaveTest, ThePageIsLeftInTheFramesAfterThePress) {
    UserInfoList* list = openList();
    ASSERT_NE(list, nullptr);
    if (GetParam() == Leave::BackArrow) {
        clickOn(list->getTopBar()->getLeftButton());
    } else {
        key(GLFW_KEY_ESCAPE);
    }
    // Two frames are all the page gets to close, with no settling, so a press that had to wait for
    // the remaining cells would fail here.
    frames(2);
    EXPECT_EQ(page<UserInfoList>(), nullptr);
    EXPECT_NE(page<Main>(), nullptr) << "the home page in its place";
}

INSTANTIATE_TEST_SUITE_P(BackArrowAndEscape, ManyUsersLeaveTest, ::testing::Values(Leave::BackArrow, Leave::Escape));

} // namespace
} // namespace tess::test
