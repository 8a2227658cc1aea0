// The camera thumbnail's file name, shared by the player that saves it, the
// home page that shows it and the account store that deletes it.
#include "app/account/CameraThumbnail.h"

#include "app/common/Globals.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class CameraThumbnailTest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        savedAccount = ACCOUNT_ID;
        savedWritable = tess::FileUtils::getInstance()->getWritablePath();
    }
    void TearDown() override {
        ACCOUNT_ID = savedAccount;
        tess::FileUtils::getInstance()->setWritablePath(savedWritable);
    }

private:
    std::string savedAccount;
    std::string savedWritable;
};

TEST_F(CameraThumbnailTest, TheNameIsTheAccountThenTheCameraAndAddressIdsApart) {
    struct Case {
        const char* account;
        uint32_t camera;
        uint32_t address;
        const char* name;
    };
    const Case cases[] = {
        {"5001", 123, 45, "5001_pub_123_45.png"},
        {"5001", 12, 345, "5001_pub_12_345.png"},
        {"5001", 0, 0, "5001_pub_0_0.png"},
        // Ids are unsigned on the wire: the top of the range stays positive.
        {"7", 4294967295u, 2147483648u, "7_pub_4294967295_2147483648.png"},
        {"", 1, 2, "_pub_1_2.png"}, // before sign-in
    };
    for (const Case& c : cases) {
        ACCOUNT_ID = c.account;
        EXPECT_EQ(cameraThumbnailName(c.camera, c.address), c.name);
    }
}

TEST_F(CameraThumbnailTest, CamerasWhoseIdsRunTogetherGetDifferentFiles) {
    ACCOUNT_ID = "5001";
    struct Pair {
        uint32_t camera;
        uint32_t address;
    };
    // Within each group the two ids run together give the same digits.
    const Pair groups[][3] = {
        {{12, 345}, {123, 45}, {1, 2345}},
        {{1, 11}, {11, 1}, {111, 1}}, // "111", "111"; "1111" beside them
        {{10, 11}, {101, 1}, {1010, 11}},
    };
    for (const auto& group : groups) {
        std::set<std::string> names;
        for (const Pair& p : group) {
            names.insert(cameraThumbnailName(p.camera, p.address));
        }
        EXPECT_EQ(names.size(), 3u) << group[0].camera << "/" << group[0].address;
    }
    EXPECT_NE(cameraThumbnailName(12, 345), cameraThumbnailName(123, 45));
}

TEST_F(CameraThumbnailTest, ThePathIsTheNameInTheWritableFolder) {
    ACCOUNT_ID = "812";
    const std::string writable = home.file("writable/");
    tess::FileUtils::getInstance()->setWritablePath(writable);
    EXPECT_EQ(cameraThumbnailPath(37, 5), writable + "812_pub_37_5.png");
}

} // namespace
